/*
 * Builds inputs for model tests: photo items that exist only in memory, one-colour picture files,
 * and a minimal output profile catalogue on disk. Each helper stands alone, and both file writers
 * report failure as false rather than stopping the test.
 */
#include "model_fixtures.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QImage>

namespace pictavo::test {

std::unique_ptr<PhotoItem> memoryPhoto(const std::string& name, int displaySeconds,
                                       int transitionSeconds, VideoStandard standard)
{
    auto photo = std::make_unique<PhotoItem>();
    // The /nowhere path is never created, so these photos suit only checks that read no file.
    photo->originalPath = photo->workingPath = "/nowhere/" + name;
    photo->displayName = name;
    photo->settings.videoStandard = standard;
    photo->settings.effect.displaySeconds = displaySeconds;
    photo->settings.effect.transitionSeconds = transitionSeconds;
    return photo;
}

bool writePicture(const std::string& path, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // Qt picks the writer from the extension; false when no writer fits or saving fails.
    return image.save(QString::fromStdString(path));
}

bool writeCatalogue(const std::string& applicationFolder, int videoKbps, int audioKbps,
                    const std::string& formatExtra)
{
    const std::string base = applicationFolder + "/profile/avoutput";
    // mkpath creates profile, avoutput and players in one step, and fails if any of them cannot be
    // made.
    if (!QDir().mkpath(QString::fromStdString(base + "/players")))
        return false;
    const std::string group = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                              "<av_output_profile_group count=\"1\">\r\n"
                              "<group id=\"0\" desc=\"Players\" folder=\"players\"/>\r\n"
                              "</av_output_profile_group>\r\n";
    // Each parameter is a one-entry value list whose only entry is selected (list_index 0).
    auto parameter = [](const std::string& tag, const std::string& value) {
        return "<" + tag + " value=\"" + value + "\" list_index=\"0\" value_list_count=\"1\">\r\n" +
               "<value_list value=\"" + value + "\"/>\r\n</" + tag + ">\r\n";
    };
    // Lines end with CRLF; only the two bit rates and formatExtra vary, and formatExtra is spliced
    // into the format element without escaping.
    const std::string profile =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<output_profile>\r\n"
        "<format format=\"dvd\" ext=\"mpg\" desc_s=\"Test\" desc_l=\"Test profile\" "
        "list_index=\"0\"" +
        formatExtra + "/>\r\n<parameters>\r\n<video>\r\n" + parameter("codec", "mpeg2video") +
        parameter("size", "720x576") + parameter("bitrate", std::to_string(videoKbps)) +
        parameter("framerate", "25") + "</video>\r\n<audio>\r\n" + parameter("codec", "mp2") +
        parameter("bitrate", std::to_string(audioKbps)) + parameter("samplerate", "48000") +
        parameter("channel", "2") + "</audio>\r\n</parameters>\r\n</output_profile>\r\n";
    // The profile is written only when the group file was written.
    return writeFile(base + "/profile_group.xml", group) &&
           writeFile(base + "/players/test.xml", profile);
}

} // namespace pictavo::test
