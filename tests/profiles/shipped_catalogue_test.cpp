/*
 * Checks the profile catalogue the application actually ships: SetUp loads it from
 * applicationFolder and stops the test if that fails. The tests check the starting profile, that
 * every file in each group loads and that list_index positions match the file count. They check
 * that every parameter value belongs to a known set or passes a lookup, and that the nine
 * disc-limited profiles come first in the current group, followed by the listed HD profiles in
 * order.
 */
#include "profiles/frame_sizes.h"
#include "profiles/profile_catalogue.h"

#include "core/app_paths.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace pictavo {
namespace {

// The catalogue the build copies into the application folder.
class ShippedCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp skips the test body, so later tests may rely on a loaded
        // catalogue.
        loaded_ = catalogue_.load(applicationFolder());
        ASSERT_TRUE(loaded_) << "catalogue under " << applicationFolder();
    }

    bool loaded_ = false;
    ProfileCatalogue catalogue_;
};

// Accepts only non-empty runs of digits without a leading zero: "768" passes, while "0", "0768"
// and "1.5" fail.
bool isWholeNumber(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
           text[0] != '0';
}

// The catalogue's current profile at start must be MPEG-2 video at 720x480 with MP2 audio in an
// mpg file and an NTSC frame rate.
TEST_F(ShippedCatalogueTest, StartsWithDvdNtsc)
{
    const OutputProfile* profile = catalogue_.currentProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->ext(), "mpg");
    EXPECT_EQ(profile->currentText(ProfileParameterId::VideoCodec), "mpeg2video");
    EXPECT_EQ(profile->currentText(ProfileParameterId::VideoSize), "720x480");
    EXPECT_EQ(profile->currentText(ProfileParameterId::AudioCodec), "mp2");
    EXPECT_EQ(frameRateTiming(profile->currentText(ProfileParameterId::VideoFrameRate)),
              FrameRateTiming::Ntsc);
}

// profileFileNames lists the files of the group's folder, and each of them must load on its own.
// The group must hold as many profiles as files, and profileAt(i) must have list_index i, so no
// two files share a position and none is left out.
TEST_F(ShippedCatalogueTest, EveryProfileFileIsInItsGroupInListOrder)
{
    for (const ProfileGroup& group : catalogue_.groups()) {
        SCOPED_TRACE(group.folderPath());
        const auto names = ProfileGroup::profileFileNames(group.folderPath());
        for (const std::string& name : names) {
            OutputProfile profile;
            EXPECT_TRUE(profile.loadFile(joinPath(group.folderPath(), name))) << name;
        }
        // No profile is left out by its list_index and each position is used once.
        ASSERT_EQ(group.profileCount(), static_cast<int>(names.size()));
        for (int i = 0; i < group.profileCount(); ++i) {
            EXPECT_EQ(group.profileAt(i)->listIndex(), i);
        }
    }
}

// The sets below are the only texts accepted for each parameter. Sizes are checked against the
// frame-size table instead, and bit rates with isWholeNumber.
TEST_F(ShippedCatalogueTest, EveryValueIsUsable)
{
    // Codec texts the encoder can turn into an encoder of the system's FFmpeg.
    const std::set<std::string> videoCodecs = {"mpeg2video", "mpeg1video", "mpeg4",   "libx264",
                                               "xvid",       "h263",       "libx265", "libsvtav1"};
    const std::set<std::string> audioCodecs = {"mp2", "aac", "mp3", "libopus"};
    const std::set<std::string> sampleRates = {"22050", "44100", "48000"};
    const std::set<std::string> channels = {"1", "2"};
    const std::set<std::string> extensions = {"mpg", "mp4", "avi", "3gp", "webm"};
    // Rates the disc and older profiles use pick a TV system; the HD profiles also offer whole
    // rates, which render that many frames per second of slideshow time.
    const std::set<std::string> wholeRates = {"30", "50"};
    const std::set<std::string> ntscFamilyRates = {"59.94"};

    for (const ProfileGroup& group : catalogue_.groups()) {
        for (const OutputProfile& profile : group.profiles()) {
            SCOPED_TRACE(profile.descL());
            EXPECT_FALSE(profile.descL().empty());
            EXPECT_EQ(extensions.count(profile.ext()), 1u) << profile.ext();
            // Visits every parameter id by casting each number below kProfileParameterCount.
            for (int p = 0; p < kProfileParameterCount; ++p) {
                const auto id = static_cast<ProfileParameterId>(p);
                const ProfileParameter& parameter = profile.parameter(id);
                SCOPED_TRACE(p);
                // The value in force is the list entry its list_index names.
                ASSERT_FALSE(parameter.values().empty());
                EXPECT_EQ(parameter.valueListCount(), static_cast<int>(parameter.values().size()));
                ASSERT_GE(parameter.current().index, 0);
                ASSERT_LT(parameter.current().index, static_cast<int>(parameter.values().size()));
                EXPECT_EQ(
                    parameter.currentText(),
                    parameter.values()[static_cast<std::size_t>(parameter.current().index)].text);
                for (const ProfileValue& value : parameter.values()) {
                    const std::string& text = value.text;
                    switch (id) {
                    case ProfileParameterId::VideoCodec:
                        EXPECT_EQ(videoCodecs.count(text), 1u) << text;
                        break;
                    case ProfileParameterId::VideoSize:
                        EXPECT_NE(findFrameSize(text), nullptr) << text;
                        break;
                    case ProfileParameterId::VideoBitrate:
                    case ProfileParameterId::AudioBitrate:
                        EXPECT_TRUE(isWholeNumber(text)) << text;
                        break;
                    case ProfileParameterId::VideoFrameRate:
                        // Disc-limited profiles may only use rates that pick a TV system. Other
                        // profiles may also use the whole rates or 59.94.
                        if (profile.discLimit())
                            EXPECT_NE(frameRateTiming(text), FrameRateTiming::Unchanged) << text;
                        else
                            EXPECT_TRUE(frameRateTiming(text) != FrameRateTiming::Unchanged ||
                                        wholeRates.count(text) || ntscFamilyRates.count(text))
                                << text;
                        break;
                    case ProfileParameterId::AudioCodec:
                        EXPECT_EQ(audioCodecs.count(text), 1u) << text;
                        break;
                    case ProfileParameterId::AudioSampleRate:
                        EXPECT_EQ(sampleRates.count(text), 1u) << text;
                        break;
                    case ProfileParameterId::AudioChannels:
                        EXPECT_EQ(channels.count(text), 1u) << text;
                        break;
                    }
                }
            }
        }
    }
}

// The current group holds nine profiles with the disc limit first, followed by the HD profiles in
// exactly the order of hd.
TEST_F(ShippedCatalogueTest, HdProfilesFollowTheOriginalOnesWithoutDiscLimit)
{
    const ProfileGroup* group = catalogue_.currentGroup();
    ASSERT_NE(group, nullptr);
    const std::vector<std::string> hd = {
        "HD 720p (H.264, AAC) MP4",
        "Full HD 1080p (H.264, AAC) MP4",
        "Full HD 1080p (H.265/HEVC, AAC) MP4",
        "4K UHD (H.265/HEVC, AAC) MP4",
        "Full HD 1080p (AV1 with SVT-AV1, Opus) WebM",
        "Phone portrait 1080x1920 (H.264, AAC) MP4",
        "Square 1080x1080 (H.264, AAC) MP4",
    };
    ASSERT_EQ(group->profileCount(), 9 + static_cast<int>(hd.size()));
    // Every one of the first nine profiles must carry the disc limit and a current frame size no
    // taller than 576 lines.
    for (int i = 0; i < 9; ++i) {
        // Every original profile keeps the disc limit and a frame rate that picks a TV system.
        EXPECT_TRUE(group->profileAt(i)->discLimit()) << group->profileAt(i)->descL();
        EXPECT_LE(
            findFrameSize(group->profileAt(i)->currentText(ProfileParameterId::VideoSize))->height,
            576);
    }
    // Each HD profile's short description must match its list entry, and it must carry no disc
    // limit. Its long description must contain the current size text and the current rate followed
    // by " fps".
    for (std::size_t k = 0; k < hd.size(); ++k) {
        const OutputProfile* profile = group->profileAt(9 + static_cast<int>(k));
        EXPECT_EQ(profile->descS(), hd[k]);
        EXPECT_FALSE(profile->discLimit()) << hd[k];
        // The long description names the frame size and the frame rate in force.
        EXPECT_NE(profile->descL().find(profile->currentText(ProfileParameterId::VideoSize)),
                  std::string::npos)
            << profile->descL();
        EXPECT_NE(profile->descL().find(profile->currentText(ProfileParameterId::VideoFrameRate) +
                                        " fps"),
                  std::string::npos)
            << profile->descL();
    }
}

} // namespace
} // namespace pictavo
