// The free space a make-video job needs and the remaining-time estimate of a running job.

#include "production/disk_space.h"
#include "production/remaining_time.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace pictavo {
namespace {

TEST(DiskSpace, NeedsTheEstimateOncePerDriveOrTwiceOnOne)
{
    // Builds a known drive with freeMB mebibytes free (shifted left by 20 to give bytes). device
    // tells drives apart, and name is what the messages print.
    auto drive = [](std::uint64_t device, const char* name, std::int64_t freeMB) {
        DriveSpace space;
        space.known = true;
        space.device = device;
        space.name = name;
        space.freeBytes = static_cast<std::uint64_t>(freeMB) << 20;
        return space;
    };
    const std::string sameDrive = " No enough space, please change a driver, you need 201M disk "
                                  "space,\n and /data driver need 201M disk space!";
    const std::string outputDrive =
        " No enough space, please change a driver, you need 100M disk space";
    const std::string workDrive =
        "/home driver need more then 100M free space. Please free no use file and then try "
        "again!";
    // A need of 100.4 counts twice when output and work share a device: 200.8 needs 201 MB free,
    // 200 is too little, and the message names both needs. On separate devices each needs only
    // 100.4, so 101 suffices and 100 does not, and a work-drive shortage leaves
    // outputDriveTooSmall false. A zero need is met by zero free space.
    struct Case {
        float needMB;
        DriveSpace output;
        DriveSpace work;
        bool enough;
        bool outputTooSmall;
        std::string message;
    } cases[] = {
        {100.4f, drive(1, "/data", 201), drive(1, "/data", 201), true, false, ""},
        {100.4f, drive(1, "/data", 200), drive(1, "/data", 200), false, true, sameDrive},
        {100.4f, drive(1, "/data", 101), drive(2, "/home", 101), true, false, ""},
        {100.4f, drive(1, "/data", 100), drive(2, "/home", 5000), false, true, outputDrive},
        {100.4f, drive(1, "/data", 5000), drive(2, "/home", 100), false, false, workDrive},
        {0.0f, drive(1, "/data", 0), drive(2, "/home", 0), true, false, ""},
    };
    for (const Case& c : cases) {
        const DiskSpaceVerdict verdict = judgeDiskSpace(c.needMB, c.output, c.work);
        // The expected message is streamed with each failure, so a failing case can be told from
        // the others.
        EXPECT_EQ(verdict.enough, c.enough) << c.message;
        EXPECT_EQ(verdict.outputDriveTooSmall, c.outputTooSmall) << c.message;
        EXPECT_EQ(verdict.message, c.message);
    }
}

TEST(DiskSpace, SystemSourceMeasuresFoldersNotMadeYet)
{
    test::TempDir temp;
    // A path not made yet still yields the same device and name as the temp folder holding it.
    const DriveSpace existing = systemDiskSpace().query(temp.path());
    const DriveSpace missing = systemDiskSpace().query(temp.file("not/made/yet"));
    ASSERT_TRUE(existing.known);
    ASSERT_TRUE(missing.known);
    EXPECT_EQ(existing.device, missing.device);
    EXPECT_EQ(existing.name, missing.name);
    EXPECT_GT(existing.totalBytes, 0u);
}

TEST(RemainingTime, FirstEstimateAndText)
{
    // initialEstimate is 1.5 x the project seconds, truncated (39 x 1.5 = 58.5 gives 58), with
    // anything under a minute raised to 20 s.
    struct Case {
        int projectSeconds;
        int estimate;
        const char* text;
    } cases[] = {
        {30, 20, "00:00:20"}, // 45 is below a minute
        {39, 20, "00:00:20"}, // 58
        {40, 60, "00:01:00"}, {100, 150, "00:02:30"},
        {0, 20, "00:00:20"},  {60000, 90000, "01:00:00"}, // hours wrap at a day
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RemainingTimeEstimate::initialEstimate(c.projectSeconds), c.estimate)
            << c.projectSeconds;
        // displayText formats seconds as hh:mm:ss; 90000 s is 25 h and shows as 01:00:00.
        EXPECT_EQ(RemainingTimeEstimate::displayText(c.estimate), c.text);
    }
    // A job that runs longer than estimated shows nothing left rather than garbage.
    EXPECT_EQ(RemainingTimeEstimate::displayText(-75), "00:00:00");
}

TEST(RemainingTime, ProjectedFromTheProgressMade)
{
    // Position runs up to 65535, and the projection is elapsed x (65535 - position) / position,
    // rounded to the nearest second. Below position 1966 the result is -1; at or past 65535 it is
    // 0.
    struct Case {
        double elapsed;
        int position;
        int left;
    } cases[] = {
        {1.0, 0, -1},    {1.0, 1965, -1},                    // too early to tell
        {0.3, 1966, 10},                                     // 0.3 x 63569 / 1966 = 9.7
        {2.5, 32767, 3},                                     // half done after 2.5 s: 2.5 s to go
        {5.0, 65535, 0}, {5.0, 70000, 0}, {60.0, 6553, 540}, // a tenth in a minute
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemainingTimeEstimate::projectedSeconds(c.elapsed, c.position), c.left)
            << c.elapsed << " s at " << c.position;
}

TEST(RemainingTime, ProjectionBetweenThirtyAndEightyFivePercent)
{
    // refresh takes the current time and returns the estimate minus the time since start. Then,
    // for positions 19661 to 55704, it replaces the estimate with elapsed x 65535 / position,
    // truncated, if the two are far enough apart (6 s is, 3 s is not).
    struct Case {
        int estimate;
        int position;
        int elapsed;
        int estimateAfter;
    } cases[] = {
        {150, 32767, 60, 120}, // 60 x 65535 / 32767 = 120
        {123, 32767, 60, 123}, // within 5 seconds of the projection
        {126, 32767, 60, 120}, {114, 32767, 60, 120}, {150, 19660, 60, 150}, // below 30 %
        {150, 19661, 60, 199},                        // 60 x 65535 / 19661 = 199.99..., truncated
        {150, 55704, 60, 70},  {150, 55705, 60, 150}, // above 85 %
        {150, 0, 60, 150},
    };
    for (const Case& c : cases) {
        RemainingTimeEstimate estimate;
        estimate.start(c.estimate, 1000);
        estimate.setPosition(c.position);
        // The refresh shows the estimate it started with; the new one from the next refresh.
        EXPECT_EQ(estimate.refresh(1000 + c.elapsed), c.estimate - c.elapsed) << c.position;
        EXPECT_EQ(estimate.estimateSeconds(), c.estimateAfter) << c.position;
        EXPECT_EQ(estimate.refresh(1000 + c.elapsed), c.estimateAfter - c.elapsed);
    }
}

TEST(RemainingTime, RestartKeepsTheStartTimeOfARunningDisplay)
{
    RemainingTimeEstimate estimate;
    estimate.start(100, 1000);
    estimate.setPosition(40000);
    // A start while running resets the position but keeps the start time 1000, so refresh(1060)
    // gives 200 - 60 = 140.
    estimate.start(200, 1050);
    EXPECT_EQ(estimate.position(), 0);
    EXPECT_EQ(estimate.refresh(1060), 140);
    estimate.stop();
    EXPECT_FALSE(estimate.running());
    // After stop, the next start takes its own time: 200 - (1110 - 1100) = 190.
    estimate.start(200, 1100);
    EXPECT_EQ(estimate.refresh(1110), 190);
}

} // namespace
} // namespace pictavo
