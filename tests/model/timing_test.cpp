/*
 * Checks how a slideshow turns each photo's display and transition seconds into frame counts and
 * start times, how music tracks are placed end to end, and how a project sums its slideshows into
 * a size estimate that warns past 4000 MB and refuses past 4500 MB. The photo tests read
 * Slideshow's own retiming after each append, move, removal or duration edit. The project tests go
 * through a fixture that installs a recording notifier and links the project to a profile
 * catalogue before any slideshow is added. sizeCheck runs before the project totals are read.
 */
#include "core/notifier.h"
#include "model/project.h"
#include "model_fixtures.h"
#include "profiles/profile_catalogue.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <limits>

namespace pictavo {
namespace {

using test::memoryPhoto;

// Collects each photo's startSeconds in order, so a whole timing can be compared as one vector.
std::vector<int> startsOf(const Slideshow& slideshow)
{
    std::vector<int> starts;
    for (int i = 0; i < slideshow.photoCount(); ++i)
        starts.push_back(slideshow.photo(i)->startSeconds);
    return starts;
}

// memoryPhoto takes display seconds then transition seconds, so each photo lasts (3 + 2) x 25 =
// 125 frames. Starts fall at the running totals 0, 125 and 250 frames over 25. The total is 375 +
// 25 - 125 = 275: the one-second opening is added and the last photo's frames are taken off.
TEST(SlideshowTiming, ThreePalPhotos)
{
    Slideshow slideshow("Show", "");
    for (const char* name : {"a", "b", "c"})
        slideshow.appendPhoto(memoryPhoto(name, 3, 2, kVideoStandardPal));
    // recomputeTiming returns the same total that totalFrames then reports.
    EXPECT_EQ(slideshow.recomputeTiming(), 275);
    EXPECT_EQ(slideshow.totalFrames(), 275);
    EXPECT_EQ(startsOf(slideshow), (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(slideshow.photo(2)->startText, "00:00:10");
    // totalSeconds is the frame total over the PAL rate: 275 / 25 = 11.
    EXPECT_DOUBLE_EQ(slideshow.totalSeconds(), 11.0);
}

TEST(SlideshowTiming, ThreeNtscPhotosTruncateStartsAndTotal)
{
    Slideshow slideshow("Show", "");
    // Each NTSC photo is 5 x 29.97 = 149.85 frames, truncated to 149 as it joins the running
    // total.
    slideshow.appendPhoto(memoryPhoto("a", 3, 2, kVideoStandardNtsc));
    EXPECT_EQ(slideshow.totalFrames(), 28); // 149 + 29.97 -> 178, - 149.85 -> 28
    slideshow.appendPhoto(memoryPhoto("b", 3, 2, kVideoStandardNtsc));
    slideshow.appendPhoto(memoryPhoto("c", 3, 2, kVideoStandardNtsc));
    // Running totals 149, 298, 447 give starts 0, 4 (149 / 29.97) and 9 (298 / 29.97).
    EXPECT_EQ(startsOf(slideshow), (std::vector<int>{0, 4, 9}));
    EXPECT_EQ(slideshow.totalFrames(), 326);
    // 326 frames / 29.97 = 10.877 s, kept as a fraction rather than truncated like the starts.
    EXPECT_NEAR(slideshow.totalSeconds(), 10.877, 0.001);
}

TEST(SlideshowTiming, SinglePrecisionNtscRate)
{
    // 100 s at the float rate 29.9699993... gives 2996 frames, not 2997. With a second photo
    // of 0 s the last transition and the first display fall out: 2996 + 29.97 - 0 -> 3025,
    // and the second photo starts at trunc(2996 / 29.97) = 99 s.
    Slideshow slideshow("Show", "");
    slideshow.appendPhoto(memoryPhoto("a", 0, 100, kVideoStandardNtsc));
    slideshow.appendPhoto(memoryPhoto("b", 0, 0, kVideoStandardNtsc));
    EXPECT_EQ(slideshow.photo(1)->startSeconds, 99);
    EXPECT_EQ(slideshow.totalFrames(), 3025);
}

TEST(SlideshowTiming, EmptyAndSinglePhoto)
{
    Slideshow slideshow("Show", "");
    // With no photos nothing is added or taken off, so the total is 0, not the 25-frame opening.
    EXPECT_EQ(slideshow.recomputeTiming(), 0);
    EXPECT_EQ(slideshow.totalSeconds(), 0.0);
    slideshow.appendPhoto(memoryPhoto("a", 3, 2, kVideoStandardPal));
    EXPECT_EQ(slideshow.totalFrames(), 25); // 125, +25 = 150, - 5 x 25 = 25
    // Removing the only photo retimes the slideshow back to 0 frames.
    EXPECT_EQ(slideshow.removePhoto(0), 0);
    EXPECT_EQ(slideshow.totalFrames(), 0);
}

TEST(SlideshowTiming, RateFollowsTheFirstPhoto)
{
    Slideshow slideshow("Show", "");
    slideshow.appendPhoto(memoryPhoto("a", 3, 2, kVideoStandardPal));
    slideshow.appendPhoto(memoryPhoto("b", 3, 2, kVideoStandardNtsc));
    // The first, PAL photo fixes the rate at 25: 125 + 25, with the last photo's 125 dropped,
    // gives 150.
    EXPECT_EQ(slideshow.totalFrames(), 150);
    std::vector<int> first{0};
    // After the move the NTSC photo is first, so both photos are timed at 29.97 whatever their own
    // standard.
    slideshow.movePhotos(first, 1, false);
    EXPECT_EQ(slideshow.photo(0)->displayName, "b");
    EXPECT_EQ(slideshow.totalFrames(), 177); // 298 + 29.97 -> 327, - 149.85 -> 177
}

TEST(SlideshowTiming, DurationEditsRetime)
{
    Slideshow slideshow("Show", "");
    for (const char* name : {"a", "b", "c"})
        slideshow.appendPhoto(memoryPhoto(name, 3, 2, kVideoStandardPal));
    // Photo 1 now lasts 10 + 2 = 12 s, which pushes photo 2 to 5 + 12 = 17 s. The total is 125 +
    // 300 + 25 = 450.
    slideshow.setDisplaySeconds({1, 7}, 10); // 7 is not a photo and is passed over
    EXPECT_EQ(startsOf(slideshow), (std::vector<int>{0, 5, 17}));
    EXPECT_EQ(slideshow.totalFrames(), 450);
    slideshow.setTransitionSeconds({2}, 0);
    EXPECT_EQ(slideshow.totalFrames(), 450); // the last transition is not counted
    // Photo 0 grows to (3 + 4) x 25 = 175 frames: 175 + 300 + 25 = 500.
    slideshow.setTransitionSeconds({0}, 4);
    EXPECT_EQ(slideshow.totalFrames(), 500);
}

TEST(SlideshowTiming, AbsurdDurationsStayInRange)
{
    // Durations as a hand-edited project file may hold them: counts stop at the int range.
    const int huge = std::numeric_limits<int>::max();
    Slideshow slideshow("Show", "");
    // Photo 0's frame count stops at INT_MAX, so photo 1 starts at INT_MAX / 25 seconds.
    slideshow.appendPhoto(memoryPhoto("a", huge, huge, kVideoStandardPal));
    slideshow.appendPhoto(memoryPhoto("b", 3, 2, kVideoStandardPal));
    EXPECT_EQ(slideshow.photo(1)->startSeconds, huge / 25);
    // The start text does not wrap hours at a day: 85899345 s is 23860 h 55 min 45 s.
    EXPECT_EQ(slideshow.photo(1)->startText, "23860:55:45");
    EXPECT_LT(slideshow.totalFrames(), 0);
}

TEST(MusicTiming, TracksStartAfterTheOnesBefore)
{
    Slideshow slideshow("Show", "");
    for (int seconds : {200, 180, 61}) {
        AudioTrack track;
        track.durationSeconds = seconds;
        slideshow.music().push_back(track);
    }
    // Tracks pushed straight into music() get their starts only from this explicit call.
    slideshow.recomputeMusicTimes();
    std::vector<std::string> starts;
    for (const AudioTrack& track : slideshow.music())
        starts.push_back(track.startText);
    EXPECT_EQ(starts, (std::vector<std::string>{"00:00:00", "00:03:20", "00:06:20"}));
    // Each start is the sum of the tracks before it: 200 + 180 = 380, shown as 00:06:20.
    EXPECT_EQ(slideshow.music()[2].startSeconds, 380);
}

TEST(SizeEstimate, BitRatesAndLength)
{
    // The estimate is seconds x (video + audio kb/s) x 1.05 / 8192: 600 x 896 x 1.05 / 8192 =
    // 68.906 MB.
    EXPECT_NEAR(estimateSizeMB(600, 768, 128), 68.906, 0.001);
    EXPECT_EQ(estimateSizeMB(0, 768, 128), 0.0f);
    // The factor is held as a float before it multiplies the length.
    EXPECT_EQ(estimateSizeMB(31207620, 1, 0), 4000.0f);
    EXPECT_EQ(estimateSizeMB(35108573, 1, 0), 4500.0f);
}

class ProjectSizeCheck : public testing::Test {
protected:
    // The notifier is swapped in before anything can warn. The project is linked to the catalogue
    // while it is still empty, yet tests that load it later still get estimates, so the check uses
    // the catalogue as it is when the check runs.
    void SetUp() override
    {
        previous_ = installNotifier(&messages_);
        project_.defaults().videoStandard = kVideoStandardPal;
        project_.setOutputProfiles(catalogue_);
    }
    // Puts back the notifier that was active before, so messages_ is not reached after the fixture
    // is gone.
    void TearDown() override { installNotifier(previous_); }

    void loadCatalogue(int videoKbps, int audioKbps, const std::string& formatExtra = {})
    {
        // An ASSERT in a helper ends only the helper; after a failed write or load the test goes
        // on without a profile.
        ASSERT_TRUE(test::writeCatalogue(folder_.path(), videoKbps, audioKbps, formatExtra));
        ASSERT_TRUE(catalogue_.load(folder_.path()));
        ASSERT_NE(catalogue_.currentProfile(), nullptr);
    }

    // A PAL slideshow of the given whole length: two photos of (seconds - 1) s each.
    void addShow(const std::string& name, int seconds)
    {
        ASSERT_EQ(project_.addSlideshow(name), 0);
        Slideshow* show = project_.slideshow(project_.slideshowCount() - 1);
        // With no transitions, the first photo plus the 25-frame opening gives (seconds - 1) x 25
        // + 25, and the last photo is not counted. The show is therefore exactly seconds x 25
        // frames.
        show->appendPhoto(memoryPhoto("a", seconds - 1, 0, kVideoStandardPal));
        show->appendPhoto(memoryPhoto("b", seconds - 1, 0, kVideoStandardPal));
        ASSERT_EQ(show->totalFrames(), seconds * 25);
    }

    test::TempDir folder_;
    ProfileCatalogue catalogue_;
    RecordingNotifier messages_;
    Notifier* previous_ = nullptr;
    // Declared last, so it is destroyed first, while the catalogue and notifier it was given still
    // exist.
    Project project_;
};

TEST_F(ProjectSizeCheck, SumsSlideshowsAndEstimates)
{
    loadCatalogue(768, 128);
    addShow("One", 400);
    addShow("Two", 200);
    project_.sizeCheck();
    // 400 + 200 s at 25 frames per second.
    EXPECT_EQ(project_.totalFrames(), 15000);
    EXPECT_EQ(project_.totalSeconds(), 600);
    // 600 x 896 x 1.05 / 8192 = 68.9 MB, well below the 4000 MB warning.
    EXPECT_NEAR(project_.estimatedSizeMB(), 68.9, 0.01);
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_FALSE(project_.overHardLimit());
}

TEST_F(ProjectSizeCheck, WithoutProfileTheEstimateStays)
{
    addShow("One", 10);
    project_.sizeCheck();
    EXPECT_EQ(project_.totalFrames(), 250);
    // With no profile loaded no bit rate is known, so the estimate stays 0 while frames are still
    // summed.
    EXPECT_EQ(project_.estimatedSizeMB(), 0.0f);
}

TEST_F(ProjectSizeCheck, ProjectSecondsUseTheDefaultsRate)
{
    addShow("One", 10);
    // The defaults' standard, not the photos' PAL, sets the rate for project seconds; the photos
    // keep their 250 frames.
    project_.defaults().videoStandard = kVideoStandardNtsc;
    project_.sizeCheck();
    EXPECT_EQ(project_.totalSeconds(), 8); // 250 frames / 29.97
}

TEST_F(ProjectSizeCheck, WarningAndHardLimitBoundaries)
{
    loadCatalogue(1, 0);
    struct Case {
        int seconds;
        float estimate;
        bool warns;
        bool overHardLimit;
    };
    // At 1 kb/s and no audio the estimate is seconds x 1.05 / 8192, and each pair brackets a
    // limit. Exactly 4000 does not warn but just above does; exactly 4500 warns but is allowed,
    // and just above is over the hard limit.
    const Case cases[] = {
        {31207620, 4000.0f, false, false},
        {31207630, 4000.001f, true, false},
        {35108573, 4500.0f, true, false},
        {35108583, 4500.001f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Each case starts from an empty project with no recorded messages, so only its own show
        // is summed.
        project_.removeAllSlideshows();
        messages_.clear();
        addShow("Long", c.seconds);
        project_.sizeCheck();
        EXPECT_NEAR(project_.estimatedSizeMB(), c.estimate, 0.001);
        EXPECT_EQ(project_.estimatedSizeMB() > 4000.0f, c.warns);
        ASSERT_EQ(messages_.messages().size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(messages_.messages()[0].text,
                      "Length Is over 4000M! Please delete some Image or change Image display "
                      "time in Preference Screen!");
        }
        EXPECT_EQ(project_.overHardLimit(), c.overHardLimit);
    }
}

TEST_F(ProjectSizeCheck, AProfileWithoutDiscLimitIsEstimatedButNeverWarnedOrRefused)
{
    // With disc_limit set to none the estimate is still made, but neither limit applies.
    loadCatalogue(1, 0, " disc_limit=\"none\"");
    addShow("Long", 35108583);
    project_.sizeCheck();
    EXPECT_NEAR(project_.estimatedSizeMB(), 4500.001f, 0.001);
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_FALSE(project_.overHardLimit());
}

TEST_F(ProjectSizeCheck, ApplyingDefaultsRetimesAndChecks)
{
    loadCatalogue(768, 128);
    addShow("One", 10);
    project_.defaults().effect.displaySeconds = 9;
    project_.defaults().effect.transitionSeconds = 1;
    // Cleared first so the check below shows that applyDefaultsToAllPhotos itself marks the
    // project modified.
    project_.setModified(false);
    // Every photo takes the defaults' 9 s display and 1 s transition. The slideshows are retimed
    // and the estimate is redone without a separate sizeCheck call.
    project_.applyDefaultsToAllPhotos();
    EXPECT_TRUE(project_.modified());
    EXPECT_EQ(project_.slideshow(0)->totalFrames(), 275); // (10 + 10) x 25 + 25 - 10 x 25
    EXPECT_EQ(project_.totalFrames(), 275);
    EXPECT_NEAR(project_.estimatedSizeMB(), 11 * 896 * 1.05 / 8192, 0.001);

    project_.defaults().videoStandard = kVideoStandardNtsc;
    // Only the video standard is copied, and the photos keep the 9 s display set above. At 29.97
    // each 10 s photo is 299 frames.
    project_.applyVideoStandardToAllPhotos();
    EXPECT_EQ(project_.slideshow(0)->photo(1)->settings.videoStandard, kVideoStandardNtsc);
    EXPECT_EQ(project_.slideshow(0)->photo(1)->settings.effect.displaySeconds, 9);
    EXPECT_EQ(project_.slideshow(0)->totalFrames(), 327); // 598 + 29.97 -> 627, - 299.7
}

} // namespace
} // namespace pictavo
