/*
 * Loads one output profile from its XML file and answers questions about the values in force.
 * loadFile walks a forward-only cursor: output_profile, then the format attributes, then
 * parameters, then the four video elements and the four audio elements. Each element is read by
 * ProfileParameter::load, which takes its attributes and value_list children. The parameters sit
 * in one array in ProfileParameterId order, the audio ones after the video ones, so applyChoices
 * and currentText index them by that enum. expectedVideoKbps combines the current size, codec and
 * rate texts with the HD quality tables.
 */
#include "profiles/output_profile.h"

#include "core/xml_document.h"
#include "profiles/hd_encoding.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace pictavo {

namespace {

// Parameter element names under "video" and under "audio", in file order.
constexpr std::array<std::string_view, 4> kVideoElements = {"codec", "size", "bitrate",
                                                            "framerate"};
// The audio entries are stored at offset 4, after the video ones, so their array positions match
// ProfileParameterId.
constexpr std::array<std::string_view, 4> kAudioElements = {"codec", "bitrate", "samplerate",
                                                            "channel"};

// Finds the named element after the current one and loads it into the parameter.
bool loadParameterElement(XmlDocument& document, std::string_view name, ProfileParameter& parameter)
{
    // Because findElement only searches forward, the elements must appear in the file in the order
    // of these arrays.
    return document.findElement(name) && parameter.load(document);
}

} // namespace

FrameRateTiming frameRateTiming(std::string_view frameRateText)
{
    // The match is exact: "29.970" or " 25" leave the timing Unchanged.
    if (frameRateText == "29.97") {
        return FrameRateTiming::Ntsc;
    }
    if (frameRateText == "25") {
        return FrameRateTiming::Pal;
    }
    return FrameRateTiming::Unchanged;
}

bool readProfileDocument(const std::string& path, XmlDocument& document)
{
    std::string text;
    std::size_t byteCount = 0;
    if (!readXmlFile(path, text, &byteCount)) {
        return false;
    }
    // The text ends at its first zero character (a UTF-16 file without its mark stops after
    // its first character and then fails the length check).
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }
    if (!passesLengthCheck(text, byteCount)) {
        return false;
    }
    return document.setText(text);
}

void ProfileParameter::selectByText(std::string_view text)
{
    if (values_.empty()) {
        return;
    }
    for (const ProfileValue& value : values_) {
        if (value.text == text) {
            current_ = value;
            return;
        }
    }
    // For example, the text "999" against the list {"128", "192"} makes "192" current.
    current_ = values_.back();
}

bool ProfileParameter::load(XmlDocument& document)
{
    current_.index = decimalValue(document.attribute("list_index"));
    current_.text = document.attribute("value");
    valueListCount_ = decimalValue(document.attribute("value_list_count"));
    values_.clear();
    // A negative count fails before the cursor enters the element, so values_ stays empty.
    if (valueListCount_ < 0) {
        return false;
    }
    if (!document.enterElement()) {
        return false;
    }
    // The search never goes back, so once an entry is missing all later ones are too; stopping
    // there keeps a huge announced count from spinning.
    for (int i = 0; i < valueListCount_; ++i) {
        if (!document.findElement("value_list")) {
            break;
        }
        values_.push_back(ProfileValue{i, document.attribute("value")});
    }
    // Leaving returns the cursor to the parameter element, so the caller's next findElement
    // continues among its siblings.
    return document.leaveElement();
}

bool OutputProfile::loadFile(const std::string& path)
{
    XmlDocument document;
    if (!readProfileDocument(path, document)) {
        return false;
    }
    if (!document.findElement("output_profile") || !document.enterElement()) {
        return false;
    }
    if (!document.findElement("format")) {
        return false;
    }
    format_ = document.attribute("format");
    ext_ = document.attribute("ext");
    descS_ = document.attribute("desc_s");
    descL_ = document.attribute("desc_l");
    listIndex_ = decimalValue(document.attribute("list_index"));
    // Any value other than exactly "none" keeps the disc limit.
    discLimit_ = document.attribute("disc_limit") != "none";

    if (!document.findElement("parameters") || !document.enterElement()) {
        return false;
    }
    if (!document.findElement("video") || !document.enterElement()) {
        return false;
    }
    for (std::size_t i = 0; i < kVideoElements.size(); ++i) {
        if (!loadParameterElement(document, kVideoElements[i], parameters_[i])) {
            return false;
        }
    }
    // The cursor must leave video before audio can be found among the siblings of video.
    if (!document.leaveElement()) {
        return false;
    }
    if (!document.findElement("audio") || !document.enterElement()) {
        return false;
    }
    for (std::size_t i = 0; i < kAudioElements.size(); ++i) {
        if (!loadParameterElement(document, kAudioElements[i],
                                  parameters_[kVideoElements.size() + i])) {
            return false;
        }
    }
    // The audio element is not left, because nothing after it is read.
    return true;
}

void OutputProfile::applyChoices(const std::array<std::string, kProfileParameterCount>& texts)
{
    for (int i = 0; i < kProfileParameterCount; ++i) {
        // Position i of texts goes to the parameter whose ProfileParameterId value is i.
        parameters_[i].selectByText(texts[i]);
    }
}

int OutputProfile::videoBitrateValue() const
{
    return decimalValue(currentText(ProfileParameterId::VideoBitrate));
}

int OutputProfile::expectedVideoKbps() const
{
    const int cap = videoBitrateValue();
    int width = 0, height = 0;
    char tail = 0;
    const std::string& size = currentText(ProfileParameterId::VideoSize);
    // sscanf returns 2 only when nothing follows the height; a text like "720x480i" fills tail,
    // returns 3 and falls back to the cap.
    if (std::sscanf(size.c_str(), "%dx%d%c", &width, &height, &tail) != 2 || width <= 0 ||
        height <= 0)
        return cap;
    const hd::QualityTarget target = hd::qualityTargetOf(
        hd::encoderOf(currentText(ProfileParameterId::VideoCodec)), width, height);
    const double fps = std::atof(currentText(ProfileParameterId::VideoFrameRate).c_str());
    // atof returns 0 for non-numeric text, and !(fps > 0) also rejects NaN. For example, x264 at
    // 1920x1080 and 25 fps gives about 1.48 * 2073600^0.75 * 25 / 1000, about 2020 kbps, which
    // stays below an 8000 cap.
    if (!target.targeted() || !(fps > 0))
        return cap;
    return static_cast<int>(std::lround(hd::expectedVideoKbps(target, width, height, fps, cap)));
}

int OutputProfile::audioBitrateValue() const
{
    return decimalValue(currentText(ProfileParameterId::AudioBitrate));
}

} // namespace pictavo
