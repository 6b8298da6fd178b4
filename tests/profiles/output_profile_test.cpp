/*
 * Checks how OutputProfile reads a profile file and how its parameters are chosen, together with
 * the frame-rate and frame-size lookups it relies on. Each test takes the fixture text from
 * profileText, edits it with replaceFirst or swapped, writes it to a temporary file and loads it
 * through the fixture's load. The assertions then read the header fields, the eight parameters
 * with their current values and value lists, and the rates derived from them. Selection tests load
 * first and then change the current value through selectByText or applyChoices.
 */
#include "profiles/frame_sizes.h"
#include "profiles/output_profile.h"

#include "profile_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace pictavo {
namespace {

using test::profileText;
using test::replaceFirst;

// Collects the entry texts in list order, so a whole value list can be compared with one
// EXPECT_EQ.
std::vector<std::string> texts(const ProfileParameter& parameter)
{
    std::vector<std::string> result;
    for (const ProfileValue& value : parameter.values()) {
        result.push_back(value.text);
    }
    return result;
}

// The text with the block from startA up to endA and the later block from startB up to endB
// (both ends included) exchanged.
std::string swapped(const std::string& text, std::string_view startA, std::string_view endA,
                    std::string_view startB, std::string_view endB)
{
    // Each search begins where the previous block ended, so the B block must come after the A
    // block. For text "P[A]M[B]S" the result is "P[B]M[A]S", with the prefix, middle and suffix
    // kept in place.
    const std::size_t a = text.find(startA);
    const std::size_t aEnd = text.find(endA, a) + endA.size();
    const std::size_t b = text.find(startB, aEnd);
    const std::size_t bEnd = text.find(endB, b) + endB.size();
    return text.substr(0, a) + text.substr(b, bEnd - b) + text.substr(aEnd, b - aEnd) +
           text.substr(a, aEnd - a) + text.substr(bEnd);
}

// Gives each test its own temporary folder and one OutputProfile that every load call fills again.
class OutputProfileTest : public ::testing::Test {
protected:
    // Writes the text to a file and loads it into profile_.
    bool load(const std::string& bytes)
    {
        const std::string path = dir_.file("profile.xml");
        // A non-fatal check lets the load still run, while a failed write still fails the test.
        EXPECT_TRUE(test::writeFile(path, bytes));
        // A fresh profile for each load keeps values from an earlier case in the same loop out of
        // the next result.
        profile_ = OutputProfile();
        return profile_.loadFile(path);
    }

    test::TempDir dir_;
    OutputProfile profile_;
};

// The fixture text takes the long description and the list index as arguments, so the header
// checks can prove both values come from the file.
TEST_F(OutputProfileTest, LoadsHeaderAndAllEightParameters)
{
    ASSERT_TRUE(load(profileText("Phones and players", 3)));
    EXPECT_EQ(profile_.format(), "mp4");
    EXPECT_EQ(profile_.ext(), "mp4");
    EXPECT_EQ(profile_.descS(), "short");
    EXPECT_EQ(profile_.descL(), "Phones and players");
    EXPECT_EQ(profile_.listIndex(), 3);

    // One row per parameter: the current index and text the file sets, and the texts its value
    // list holds.
    struct Expected {
        ProfileParameterId id;
        int index;
        const char* text;
        std::vector<std::string> values;
    };
    const Expected expected[] = {
        {ProfileParameterId::VideoCodec, 0, "mpeg4", {"mpeg4", "libx264"}},
        {ProfileParameterId::VideoSize, 1, "320x240", {"176x144", "320x240"}},
        {ProfileParameterId::VideoBitrate, 1, "768", {"512", "768", "1000"}},
        {ProfileParameterId::VideoFrameRate, 0, "29.97", {"29.97", "25"}},
        {ProfileParameterId::AudioCodec, 0, "aac", {"aac", "mp3"}},
        {ProfileParameterId::AudioBitrate, 0, "128", {"128", "192"}},
        {ProfileParameterId::AudioSampleRate, 0, "44100", {"44100", "48000"}},
        {ProfileParameterId::AudioChannels, 0, "2", {"2", "1"}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text);
        const ProfileParameter& parameter = profile_.parameter(e.id);
        EXPECT_EQ(parameter.current().index, e.index);
        EXPECT_EQ(parameter.currentText(), e.text);
        EXPECT_EQ(parameter.valueListCount(), static_cast<int>(e.values.size()));
        EXPECT_EQ(texts(parameter), e.values);
        // Each entry's index must equal its position in the list, counting from 0.
        for (std::size_t k = 0; k < parameter.values().size(); ++k) {
            EXPECT_EQ(parameter.values()[k].index, static_cast<int>(k));
        }
    }
    // The numeric bit rates are the current texts "768" and "128" read as numbers.
    EXPECT_EQ(profile_.videoBitrateValue(), 768);
    EXPECT_EQ(profile_.audioBitrateValue(), 128);
}

// The current value comes from the parameter element's own value and list_index attributes. It is
// not checked against the list: 640x480 at index 7 is kept although the list has only two entries.
TEST_F(OutputProfileTest, CurrentValueIsTakenAsWrittenEvenWhenNotInTheList)
{
    const std::string text = replaceFirst(profileText(), "<size value=\"320x240\" list_index=\"1\"",
                                          "<size value=\"640x480\" list_index=\"7\"");
    // Proves the replacement took place, so the test cannot pass on the unchanged fixture.
    ASSERT_NE(text, profileText());
    ASSERT_TRUE(load(text));
    const ProfileParameter& size = profile_.parameter(ProfileParameterId::VideoSize);
    EXPECT_EQ(size.currentText(), "640x480");
    EXPECT_EQ(size.current().index, 7);
    EXPECT_EQ(texts(size), (std::vector<std::string>{"176x144", "320x240"}));
}

// valueListCount reports the count as written, while the list holds only the value_list entries
// actually present. The fixture uses CRLF line ends, so the search text includes "\r\n".
TEST_F(OutputProfileTest, ValueListHoldsOnlyTheEntriesPresent)
{
    // Three and two billion announced, two present: the list holds the two.
    for (const char* count : {"3", "2000000000"}) {
        SCOPED_TRACE(count);
        const std::string text = replaceFirst(
            profileText(), "value_list_count=\"2\">\r\n<value_list value=\"176x144\"",
            std::string("value_list_count=\"") + count + "\">\r\n<value_list value=\"176x144\"");
        ASSERT_TRUE(load(text));
        const ProfileParameter& size = profile_.parameter(ProfileParameterId::VideoSize);
        // The announced count is kept as written even when it is far above the real number of
        // entries.
        EXPECT_EQ(size.valueListCount(), std::stoi(count));
        EXPECT_EQ(texts(size), (std::vector<std::string>{"176x144", "320x240"}));
        // The next parameter is still found after the short list.
        EXPECT_EQ(profile_.currentText(ProfileParameterId::VideoBitrate), "768");
    }
}

// The bit-rate list in the fixture has three entries; announcing one keeps only "512". The
// frame-rate check after it shows the reader steps over the two unread entries instead of taking
// them as the next parameter.
TEST_F(OutputProfileTest, AnnouncedCountLimitsTheList)
{
    const std::string text =
        replaceFirst(profileText(), "value_list_count=\"3\"", "value_list_count=\"1\"");
    ASSERT_TRUE(load(text));
    EXPECT_EQ(texts(profile_.parameter(ProfileParameterId::VideoBitrate)),
              std::vector<std::string>{"512"});
    EXPECT_EQ(profile_.currentText(ProfileParameterId::VideoFrameRate), "29.97");
}

// A missing ext, a non-numeric list_index ("first") and a codec element with no attributes all
// load. Missing text reads as "", and a missing or unreadable number reads as 0.
TEST_F(OutputProfileTest, HandEditedAttributesReadAsEmptyOrZero)
{
    std::string text = replaceFirst(profileText(), " ext=\"mp4\"", "");
    text = replaceFirst(text, "list_index=\"0\"/>", "list_index=\"first\"/>");
    text = replaceFirst(text, "<codec value=\"mpeg4\" list_index=\"0\" value_list_count=\"2\">",
                        "<codec>");
    text = replaceFirst(text, "<value_list value=\"mpeg4\"/>", "<value_list/>");
    ASSERT_TRUE(load(text));
    EXPECT_EQ(profile_.ext(), "");
    EXPECT_EQ(profile_.listIndex(), 0);
    const ProfileParameter& codec = profile_.parameter(ProfileParameterId::VideoCodec);
    EXPECT_EQ(codec.currentText(), "");
    EXPECT_EQ(codec.current().index, 0);
    // No announced count: no entries are read.
    EXPECT_EQ(codec.valueListCount(), 0);
    // The value_list elements are still in the file, but with a count of 0 none of them is taken.
    EXPECT_TRUE(codec.values().empty());
}

// Unknown elements are inserted before parameters, before size and inside the bit-rate list. The
// list keeps exactly 512, 768 and 1000, so "other" is not counted as an entry.
TEST_F(OutputProfileTest, ElementsOfOtherNamesAreSkipped)
{
    std::string text = replaceFirst(profileText(), "<parameters>", "<note/>\r\n<parameters>");
    text = replaceFirst(text, "<size ", "<comment>x</comment>\r\n<size ");
    text = replaceFirst(text, "<value_list value=\"1000\"/>",
                        "<other value=\"9\"/>\r\n<value_list value=\"1000\"/>");
    ASSERT_TRUE(load(text));
    EXPECT_EQ(profile_.currentText(ProfileParameterId::VideoSize), "320x240");
    EXPECT_EQ(texts(profile_.parameter(ProfileParameterId::VideoBitrate)),
              (std::vector<std::string>{"512", "768", "1000"}));
}

// Every case must make loadFile return false. Besides damaged bytes and missing elements, the two
// swapped cases show that video must come before audio and codec before size.
TEST_F(OutputProfileTest, BrokenFilesFail)
{
    const std::string good = profileText();
    // Bytes are held in a std::string so that the UTF-16 and zero-byte cases keep every byte.
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"not XML", "just some text, no elements at all\r\n"},
        {"other root", replaceFirst(replaceFirst(good, "<output_profile>", "<profile>"),
                                    "</output_profile>", "</profile>")},
        {"no format", replaceFirst(good, "<format ", "<formats ")},
        {"no parameters", replaceFirst(replaceFirst(good, "<parameters>", "<params>"),
                                       "</parameters>", "</params>")},
        {"no video", replaceFirst(replaceFirst(good, "<video>", "<vid>"), "</video>", "</vid>")},
        {"no audio", replaceFirst(replaceFirst(good, "<audio>", "<aud>"), "</audio>", "</aud>")},
        {"no frame rate",
         replaceFirst(replaceFirst(good, "<framerate ", "<rate "), "</framerate>", "</rate>")},
        {"no channel",
         replaceFirst(replaceFirst(good, "<channel ", "<chan "), "</channel>", "</chan>")},
        {"negative value_list_count",
         replaceFirst(good, "value_list_count=\"3\"", "value_list_count=\"-1\"")},
        {"audio before video", swapped(good, "<video>", "</video>\r\n", "<audio>", "</audio>\r\n")},
        {"size before codec",
         swapped(good, "<codec value=\"mpeg4\"", "</codec>\r\n", "<size ", "</size>\r\n")},
        {"UTF-16 without mark", test::utf16Bytes(good, false)},
        {"zero byte inside", replaceFirst(good, "<parameters>", std::string("<par\0ameters>", 13))},
    };
    // SCOPED_TRACE names the case in any failure message, because all cases share one EXPECT line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(load(c.bytes));
    }
    // Both a path that does not exist and a path that names a folder must fail to load.
    EXPECT_FALSE(profile_.loadFile(dir_.file("missing.xml")));
    EXPECT_FALSE(profile_.loadFile(dir_.path()));
}

// With a byte-order mark, UTF-16 text loads with the same header and parameter values as the
// narrow text it was built from; the broken cases show that without the mark it fails.
TEST_F(OutputProfileTest, Utf16WithMarkLoadsLikeItsNarrowTwin)
{
    ASSERT_TRUE(load(test::utf16Bytes(profileText("Twin", 2), true)));
    EXPECT_EQ(profile_.descL(), "Twin");
    EXPECT_EQ(profile_.listIndex(), 2);
    EXPECT_EQ(profile_.currentText(ProfileParameterId::AudioChannels), "2");
    EXPECT_EQ(texts(profile_.parameter(ProfileParameterId::VideoBitrate)),
              (std::vector<std::string>{"512", "768", "1000"}));
}

// A second "512" is inserted after "768", and the count is raised to 4 so "1000" stays in the
// list. selectByText takes the first exact match, else the last entry. For example, "2000" matches
// nothing and gives index 3, "1000".
TEST_F(OutputProfileTest, SelectByTextPicksFirstMatchElseLastEntry)
{
    std::string text =
        replaceFirst(profileText(), "<value_list value=\"512\"/>\r\n<value_list value=\"768\"/>",
                     "<value_list value=\"512\"/>\r\n<value_list value=\"768\"/>\r\n<value_list "
                     "value=\"512\"/>");
    // Without this, a count of 3 would stop the list before "1000".
    text = replaceFirst(text, "value_list_count=\"3\"", "value_list_count=\"4\"");
    ASSERT_TRUE(load(text));
    ProfileParameter& bitrate = profile_.parameter(ProfileParameterId::VideoBitrate);
    ASSERT_EQ(texts(bitrate), (std::vector<std::string>{"512", "768", "512", "1000"}));

    struct Case {
        const char* text;
        int index;
        const char* current;
    };
    const Case cases[] = {
        {"768", 1, "768"},    {"512", 0, "512"}, // the first of two equal entries
        {"1000", 3, "1000"},                     // the last entry
        {"2000", 3, "1000"},                     // no match: the last entry
        {"", 3, "1000"},                         // no match: the last entry
        {" 768", 3, "1000"},                     // exact comparison only
        {"768kb", 3, "1000"},                    // exact comparison only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bitrate.selectByText(c.text);
        EXPECT_EQ(bitrate.current().index, c.index);
        EXPECT_EQ(bitrate.currentText(), c.current);
    }
}

// With a count of 0 the list is empty, so selectByText("mp3") leaves the written value "aac" at
// index 0. "MPEG4" does not equal "mpeg4", so it falls to the last entry, "libx264".
TEST_F(OutputProfileTest, SelectByTextIsCaseSensitiveAndKeepsCurrentOnEmptyList)
{
    std::string text =
        replaceFirst(profileText(),
                     "<codec value=\"aac\" list_index=\"0\" "
                     "value_list_count=\"2\">",
                     "<codec value=\"aac\" list_index=\"0\" value_list_count=\"0\">");
    ASSERT_TRUE(load(text));
    ProfileParameter& audioCodec = profile_.parameter(ProfileParameterId::AudioCodec);
    ASSERT_TRUE(audioCodec.values().empty());
    audioCodec.selectByText("mp3");
    EXPECT_EQ(audioCodec.currentText(), "aac");
    EXPECT_EQ(audioCodec.current().index, 0);

    ProfileParameter& videoCodec = profile_.parameter(ProfileParameterId::VideoCodec);
    videoCodec.selectByText("MPEG4");
    EXPECT_EQ(videoCodec.currentText(), "libx264");
}

// The eight choices are given in parameter order from VideoCodec to AudioChannels, and each one
// selects its matching entry. The final "25" frame rate then maps to Pal.
TEST_F(OutputProfileTest, ApplyChoicesSelectsEveryParameterInOrder)
{
    ASSERT_TRUE(load(profileText()));
    profile_.applyChoices({"libx264", "176x144", "1000", "25", "mp3", "192", "48000", "1"});
    const std::pair<ProfileParameterId, int> expected[] = {
        {ProfileParameterId::VideoCodec, 1},      {ProfileParameterId::VideoSize, 0},
        {ProfileParameterId::VideoBitrate, 2},    {ProfileParameterId::VideoFrameRate, 1},
        {ProfileParameterId::AudioCodec, 1},      {ProfileParameterId::AudioBitrate, 1},
        {ProfileParameterId::AudioSampleRate, 1}, {ProfileParameterId::AudioChannels, 1},
    };
    for (const auto& [id, index] : expected) {
        const ProfileParameter& parameter = profile_.parameter(id);
        EXPECT_EQ(parameter.current().index, index);
        EXPECT_EQ(parameter.currentText(),
                  parameter.values()[static_cast<std::size_t>(index)].text);
    }
    EXPECT_EQ(profile_.videoBitrateValue(), 1000);
    EXPECT_EQ(profile_.audioBitrateValue(), 192);
    EXPECT_EQ(frameRateTiming(profile_.currentText(ProfileParameterId::VideoFrameRate)),
              FrameRateTiming::Pal);
}

// Only the exact texts "29.97" and "25" pick a TV system. Texts with the same numeric value, such
// as "25.0" or "29.970", and the empty text leave the timing unchanged.
TEST(ProfileValues, FrameRateSelectsTheTvSystemOnlyForExactTexts)
{
    const std::pair<const char*, FrameRateTiming> cases[] = {
        {"29.97", FrameRateTiming::Ntsc},       {"25", FrameRateTiming::Pal},
        {"30", FrameRateTiming::Unchanged},     {"25.0", FrameRateTiming::Unchanged},
        {"29.970", FrameRateTiming::Unchanged}, {"", FrameRateTiming::Unchanged},
    };
    for (const auto& [text, timing] : cases) {
        EXPECT_EQ(frameRateTiming(text), timing) << '"' << text << '"';
    }
}

// Every table text is "<width>x<height>" built from its own numbers. findFrameSize must return the
// address of that very table entry.
TEST(FrameSizes, VocabularyTextsNameTheirOwnSizes)
{
    // The original 22 sizes keep their places; the HD, upright and square sizes follow.
    ASSERT_EQ(kFrameSizes.size(), 29u);
    EXPECT_EQ(kFrameSizes.front().text, "720x480");
    EXPECT_EQ(kFrameSizes[21].text, "160x112");
    EXPECT_EQ(kFrameSizes[22].text, "1280x720");
    EXPECT_EQ(kFrameSizes.back().text, "1080x1080");
    for (const FrameSize& size : kFrameSizes) {
        EXPECT_EQ(size.text, std::to_string(size.width) + "x" + std::to_string(size.height));
        EXPECT_EQ(findFrameSize(size.text), &size);
    }
}

// Lookup matches exact text only. Upper-case X, surrounding spaces, another separator and sizes
// not in the table all give nullptr.
TEST(FrameSizes, LookUpIsByExactText)
{
    const FrameSize* qcif = findFrameSize("176x144");
    ASSERT_NE(qcif, nullptr);
    EXPECT_EQ(qcif->width, 176);
    EXPECT_EQ(qcif->height, 144);
    const FrameSize* upright = findFrameSize("1080x1920");
    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(upright->width, 1080);
    EXPECT_EQ(upright->height, 1920);
    for (const char* text : {"720X480", " 720x480", "720x480 ", "720*480", "1920X1080", "1920x1088",
                             "4096x2160", ""}) {
        EXPECT_EQ(findFrameSize(text), nullptr) << text;
    }
}

// Each case edits the codec, size, bit rate and frame rate in the fixture, then checks
// expectedVideoKbps within 2 kb/s.
TEST(OutputProfileRate, HdProfilesExpectWhatTheirQualityTakesAtMostTheirBitRate)
{
    // The rate the size estimate counts with: the profile's bit rate, except for HD videos of
    // the constant-quality encoders, where it is what their quality took on slideshow material
    // (for H.264 at 1280x720 and 29.97 fps about 1320 kb/s), never above the bit rate (the cap).
    struct Case {
        const char* codec;
        const char* size;
        const char* bitrate;
        const char* rate;
        int expected;
    };
    const Case cases[] = {
        {"mpeg4", "320x240", "768", "29.97", 768},      // fixed rate
        {"libx264", "640x360", "1500", "25", 1500},     // below HD: the profile's rate
        {"libx264", "1280x720", "5000", "29.97", 1319}, // the measured quality
        {"h264", "1280x720", "5000", "29.97", 1319},    // the same encoder by another name
        {"libx264", "1280x720", "1000", "29.97", 1000}, // capped
        {"libx264", "720", "5000", "29.97", 5000},      // unreadable size: the profile's rate
        {"libx264", "1280x720", "5000", "", 5000},      // unreadable frame rate
    };
    // One folder serves every case; rate.xml is overwritten each time and loaded into a fresh
    // profile.
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codec << " " << c.size << " " << c.bitrate);
        std::string text = test::profileText();
        text = test::replaceFirst(text, "<codec value=\"mpeg4\"",
                                  std::string("<codec value=\"") + c.codec + "\"");
        text = test::replaceFirst(text, "<size value=\"320x240\"",
                                  std::string("<size value=\"") + c.size + "\"");
        text = test::replaceFirst(text, "<bitrate value=\"768\"",
                                  std::string("<bitrate value=\"") + c.bitrate + "\"");
        text = test::replaceFirst(text, "<framerate value=\"29.97\"",
                                  std::string("<framerate value=\"") + c.rate + "\"");
        const std::string path = dir.file("rate.xml");
        ASSERT_TRUE(test::writeFile(path, text));
        OutputProfile profile;
        ASSERT_TRUE(profile.loadFile(path));
        EXPECT_NEAR(profile.expectedVideoKbps(), c.expected, 2);
    }
}

} // namespace
} // namespace pictavo
