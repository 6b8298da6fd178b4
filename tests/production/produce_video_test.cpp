// The production run with the real encoder library: the colours that reach the file, a stop in
// the middle of a slideshow, and the runs that cannot start.

#include "media_probe.h"
#include "production_fixture.h"

#include "core/app_paths.h"
#include "core/auto_reset_event.h"
#include "core/result_codes.h"
#include "production/produce_video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace pictavo::test {
namespace {

namespace fs = std::filesystem;

// The top of the progress scale. With 125 reports the test below expects the last one to reach at
// least 65534, and the 62nd to lie within 655 of 32767.
constexpr int kProgressEnd = 65535;

// These are the eight profile texts that makeProfile takes. The oddSize case below changes only
// the second entry, the frame size. This profile's fourth entry is 29.97, so its run is timed
// differently from kSmallMpeg1.
const std::array<std::string, 8> kDvdNtsc{"mpeg2video", "720x480", "6000",  "29.97",
                                          "mp2",        "224",     "48000", "2"};
// The frame rate of 25 sets the frame counts expected below: 25 for a single opening photo and 125
// for three photos.
const std::array<std::string, 8> kSmallMpeg1{"mpeg1video", "352x240", "1150",  "25",
                                             "mp2",        "224",     "44100", "2"};

// One sample from each plane of a decoded frame, so the encoded colours can be compared within a
// tolerance.
struct Yuv {
    int y, cb, cr;
};

// The studio-range BT.601 values of a flat colour.
Yuv yuvOf(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    // Rounds toward minus infinity. Since 4 / 1024 is 1 / 256, negative chroma sums come out as
    // they would from an arithmetic shift right by 8, just as the luma sum uses >> 8. For example,
    // qRgb(200, 60, 30) gives y 100, cb -34 + 128 = 94 and cr 63 + 128 = 191. Black gives 16, 128,
    // 128.
    auto floorDiv = [](int n, int d) { return n >= 0 ? n / d : -((-n + d - 1) / d); };
    return {((25 * b + 129 * g + 66 * r) >> 8) + 16,
            floorDiv(4 * (112 * b - 74 * g - 38 * r), 1024) + 128,
            floorDiv(4 * (112 * r - 94 * g - 18 * b), 1024) + 128};
}

// Reads lastFrame as a full-size Y plane followed by a Cb plane and then a Cr plane, each quarter
// size with width / 2 columns. Pixel (x, y) uses chroma row y / 2 and column x / 2. At 720 x 480
// the Cb plane starts at 345600 and the Cr plane at 432000.
Yuv sampleAt(const MediaProbe& p, int x, int y)
{
    const auto& f = p.lastFrame;
    const std::size_t luma = std::size_t(p.width) * p.height;
    const std::size_t chroma = std::size_t(p.width / 2) * (y / 2) + x / 2;
    return {f[std::size_t(p.width) * y + x], f[luma + chroma], f[luma + luma / 4 + chroma]};
}

TEST(ProduceVideo, TheFileShowsTheRenderedColoursTheRightWayUp)
{
    TempDir dir;
    OutputProfile profile;
    ASSERT_TRUE(makeProfile(dir, kDvdNtsc, profile));
    // The last photo ends the file: four flat quadrants, fitted exact by height (800 x 600 in
    // 720 x 480 is 640 x 480, centred), with black bars left and right.
    TestPhoto last;
    last.width = 800;
    last.height = 600;
    last.gradient = false;
    // The spots below take these in the order top-left, top-right, bottom-left, bottom-right. So a
    // flipped or mirrored picture puts the wrong colour at each spot.
    last.quadrants = {qRgb(200, 60, 30), qRgb(40, 180, 70), qRgb(30, 60, 210), qRgb(230, 220, 90)};
    last.transition = kTransitionWipe;
    const auto slideshow = makeTestSlideshow(dir, {TestPhoto{}, last}, "mpg");
    ProductionRequest request;
    request.slideshow = slideshow.get();
    ASSERT_EQ(produceVideo(request, &profile), 0);

    const MediaProbe p = probeMedia(slideshow->mpgPath());
    ASSERT_TRUE(p.opened) << p.error;
    ASSERT_EQ(p.lastFrame.size(), 720u * 480 * 3 / 2);
    struct Spot {
        int x, y;
        QRgb colour;
    };
    // The photo covers x 40 to 679, split at x 360 and y 240. Each quadrant spot lies 120 pixels
    // from those splits, away from edge ringing. x 10 and x 710 fall inside the black bars.
    const Spot spots[] = {
        {200, 120, last.quadrants[0]}, {520, 120, last.quadrants[1]}, {200, 360, last.quadrants[2]},
        {520, 360, last.quadrants[3]}, {10, 240, qRgb(0, 0, 0)},      {710, 240, qRgb(0, 0, 0)},
    };
    for (const Spot& spot : spots) {
        SCOPED_TRACE(std::to_string(spot.x) + "," + std::to_string(spot.y));
        const Yuv want = yuvOf(spot.colour);
        const Yuv got = sampleAt(p, spot.x, spot.y);
        // A tolerance of 4 absorbs the encoder's loss on flat areas while still catching swapped
        // planes or an RGB order mistake.
        EXPECT_NEAR(got.y, want.y, 4);
        EXPECT_NEAR(got.cb, want.cb, 4);
        EXPECT_NEAR(got.cr, want.cr, 4);
    }
}

TEST(ProduceVideo, AStopEndsTheRunWithAPlayableFileOfTheFramesSoFar)
{
    TempDir dir;
    OutputProfile profile;
    ASSERT_TRUE(makeProfile(dir, kSmallMpeg1, profile));
    TestPhoto moving;
    moving.motion = 8;
    moving.transition = kTransitionBlinds;
    const auto slideshow = makeTestSlideshow(dir, {TestPhoto{}, moving, moving}, "mpg");
    AutoResetEvent stop;
    int reports = 0;
    ProductionRequest request;
    request.slideshow = slideshow.get();
    request.stopEvent = &stop;
    // A stop during the first transition (the opening has 25 frames).
    request.progressCallback = [&](int) {
        // Report 40 falls 15 frames into the first transition. The stop is set from inside the
        // callback, so it is seen before the next frame.
        if (++reports == 40)
            stop.set();
    };
    ASSERT_EQ(produceVideo(request, &profile), kResultStopped);
    // Exactly 40 reports show that no frame is reported after the stop was raised.
    EXPECT_EQ(reports, 40);

    // The file plays up to where it ends: what the encoder still held is not encoded, so the
    // stop is quick.
    const MediaProbe p = probeMedia(slideshow->mpgPath());
    ASSERT_TRUE(p.opened) << p.error;
    EXPECT_GT(p.videoFrames, 0);
    EXPECT_LE(p.videoFrames, 40);
    EXPECT_TRUE(p.hasAudio);
}

TEST(ProduceVideo, ProgressReachesTheWholeScaleWithTheLastFrame)
{
    // The photos are timed for 29.97 frames a second, the profile runs at 25: the run emits
    // fewer frames than the slideshow's frame total counts.
    TempDir dir;
    OutputProfile profile;
    ASSERT_TRUE(makeProfile(dir, kSmallMpeg1, profile));
    TestPhoto small;
    small.width = 64;
    small.height = 48;
    const auto slideshow = makeTestSlideshow(dir, {small, small, small}, "mpg");
    // Guards the premise above. If the two counts were equal, a run counting the slideshow's
    // frames would pass by accident.
    ASSERT_NE(slideshow->totalFrames(), 25 * 5);
    std::vector<int> progress;
    ProductionRequest request;
    request.slideshow = slideshow.get();
    request.progressCallback = [&progress](int value) { progress.push_back(value); };
    ASSERT_EQ(produceVideo(request, &profile), 0);
    // One second of opening plus two later photos of 2 s each, at 25 frames a second, gives 125.
    ASSERT_EQ(progress.size(), 25u * 5);
    EXPECT_GE(progress.back(), kProgressEnd - 1);
    // Index 61 is the middle of 125 reports, so progress must grow in step with the frames
    // emitted, not stall or jump.
    EXPECT_NEAR(progress[progress.size() / 2 - 1], kProgressEnd / 2, kProgressEnd / 100);
}

// Restores the application folder the tests were started with.
struct ApplicationFolderOverride {
    // Each loop case builds one of these, so its destructor puts the build's own folder back
    // before the next case starts.
    explicit ApplicationFolderOverride(const std::string& folder) { setApplicationFolder(folder); }
    ~ApplicationFolderOverride() { setApplicationFolder(""); }
};

TEST(ProduceVideo, RunsThatCannotStartGiveOneAndWriteNoFile)
{
    TempDir dir;
    OutputProfile dvd;
    ASSERT_TRUE(makeProfile(dir, kDvdNtsc, dvd));
    TempDir other;
    OutputProfile oddSize;
    ASSERT_TRUE(makeProfile(
        other, {"mpeg2video", "700x400", "6000", "29.97", "mp2", "224", "48000", "2"}, oddSize));
    TempDir empty;
    const auto slideshow = makeTestSlideshow(dir, {TestPhoto{}, TestPhoto{}}, "mpg");
    // The photo-less slideshow gets an output path so that the check that no file is written has a
    // concrete file to look for.
    Slideshow noPhotos("empty", dir.path());
    noPhotos.setMpgPath(dir.file("empty.mpg"));

    struct Case {
        const char* name;
        std::string applicationFolder; // "" for the build's own
        const OutputProfile* profile;
        const Slideshow* slideshow;
    };
    const Case cases[] = {
        {"no encoder library", empty.path(), &dvd, slideshow.get()},
        {"no current profile", "", nullptr, slideshow.get()},
        {"frame size not known", "", &oddSize, slideshow.get()},
        {"slideshow without photos", "", &dvd, &noPhotos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty folder lacks the encoder library. The other cases keep the build's folder, so
        // each fails for its own reason only.
        ApplicationFolderOverride folder(c.applicationFolder);
        ProductionReport report;
        ProductionRequest request;
        request.slideshow = c.slideshow;
        request.report = &report;
        EXPECT_EQ(produceVideo(request, c.profile), kResultFailed);
        EXPECT_FALSE(fs::exists(c.slideshow->mpgPath()));
        // The reason reaches the caller.
        EXPECT_FALSE(report.encoderError.empty());
    }
}

TEST(ProduceVideo, AFileThatCannotBeWrittenIsTheEncodersFailureWithTheSystemsReason)
{
    TempDir dir;
    OutputProfile profile;
    ASSERT_TRUE(makeProfile(dir, kSmallMpeg1, profile));
    const auto slideshow = makeTestSlideshow(dir, {TestPhoto{}, TestPhoto{}}, "mpg");
    // A plain file named blocker makes blocker/show.mpg fail with ENOTDIR.
    ASSERT_TRUE(writeFile(dir.file("blocker"), "x"));
    struct Case {
        const char* name;
        std::string path;
        int errorNumber;
    } cases[] = {
        {"the folder is a plain file", dir.file("blocker/show.mpg"), ENOTDIR},
        {"the folder is gone", dir.file("gone/show.mpg"), ENOENT},
        {"the disk is full", dir.file("full.mpg"), ENOSPC},
    };
    // Every write to /dev/full fails as on a full disk.
    fs::create_symlink("/dev/full", dir.file("full.mpg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductionReport report;
        ProductionRequest request;
        request.slideshow = slideshow.get();
        request.outputPath = c.path;
        request.report = &report;
        const int result = produceVideo(request, &profile);
        // Rules out both success and a stop. Which failure code is returned is left open, but the
        // errno must reach fileError.
        EXPECT_NE(result, kResultOk);
        EXPECT_NE(result, kResultStopped);
        // encoderError is streamed so that a mismatch shows the text the run gave.
        EXPECT_EQ(report.fileError, c.errorNumber) << report.encoderError;
        EXPECT_FALSE(report.encoderError.empty());
    }
}

TEST(ProduceVideo, ATemporaryNameKeepsTheContainerOfTheVideosExtension)
{
    TempDir dir;
    OutputProfile profile;
    ASSERT_TRUE(makeProfile(dir, kSmallMpeg1, profile));
    const auto slideshow = makeTestSlideshow(dir, {TestPhoto{}}, "mpg");
    ProductionRequest request;
    request.slideshow = slideshow.get();
    // The last extension, part, names no container, so the run has to take mpg from the name
    // before it.
    request.outputPath = dir.file(".show.mpg.part");
    ASSERT_EQ(produceVideo(request, &profile), kResultOk);
    // Only outputPath is written; the slideshow's own file never appears.
    EXPECT_FALSE(fs::exists(slideshow->mpgPath()));
    const MediaProbe p = probeMedia(request.outputPath);
    ASSERT_TRUE(p.opened) << p.error;
    EXPECT_EQ(p.formatName, "mpeg");
    // 25 frames is the one opening second at this profile's rate.
    EXPECT_EQ(p.videoFrames, 25);
}

} // namespace
} // namespace pictavo::test
