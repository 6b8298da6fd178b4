/*
 * Tests the rendering pipeline end to end: how the frame rate is read, how slideshow runs build
 * frames into a sink, how painting work is moved onto the thread pool, how the alpha transition
 * blends, how the shared transition step drives a renderer, how preview pacing works, and how
 * frames are dumped to disk. Most tests write a slideshow of solid-colour photos into a temporary
 * folder, pair it with a sink inside ProductionFixture, run it at a chosen frame rate and then
 * check the frame count, chosen pixels and the result code. The pacing tests give PreviewSink a
 * fake clock whose sleep moves the tick forward, so every wait can be checked exactly.
 */
#include "core/result_codes.h"
#include "render/frame_sink.h"
#include "render/motion_effects.h"
#include "render/render_job.h"
#include "render/render_runs.h"
#include "render/transition_renderer.h"
#include "render/yuv_converter.h"
#include "render_test_support.h"

#include <QDir>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace pictavo {
namespace {

using test::makeSlideshow;
using test::PhotoSpec;
using test::ProductionFixture;
using test::RecordingSink;
using test::TempDir;

constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kGreen = 0xFF00FF00u;
constexpr QRgb kBlue = 0xFF0000FFu;

// Compares the red, green and blue channels one by one and ignores alpha. For example, qRgb(127,
// 0, 128) and qRgb(128, 0, 127) match within a tolerance of 2.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(FramesPerSecond, FromTheProfileTextAndThePreviewStandard)
{
    EXPECT_EQ(productionFramesPerSecond("25"), 25);
    // Only the integer part of the profile text counts, and text that is not a number gives 0.
    EXPECT_EQ(productionFramesPerSecond("29.97"), 29);
    EXPECT_EQ(productionFramesPerSecond("30"), 30);
    EXPECT_EQ(productionFramesPerSecond(""), 0);
    EXPECT_EQ(productionFramesPerSecond("fast"), 0);
    // Standard 1 gives 25 frames a second and standard 0 gives 30. The intervals match 1000 ms
    // divided by the rate and rounded down: 1000 / 30 gives 33.
    EXPECT_EQ(previewFramesPerSecond(1), 25);
    EXPECT_EQ(previewFramesPerSecond(0), 30);
    EXPECT_EQ(previewFrameIntervalMs(1), 40);
    EXPECT_EQ(previewFrameIntervalMs(0), 33);
}

// fps x (1 + sum over photos 1..n-1 of display + transition seconds), whatever photo 0 holds.
TEST(SlideshowRun, EmitsOneSecondOfOpeningAndEveryLaterStep)
{
    struct Case {
        const char* name;
        std::vector<PhotoSpec> photos;
        const char* frameRate;
        int expectedFrames;
    };
    // Fields in order: colour, display seconds, transition seconds, then optionally the transition
    // type. Worked example, "three photos PAL": photo 0's 9 + 9 is ignored, photo 1 adds 2 and
    // photo 2 adds 2 + 0, plus the one-second opening, so 25 x 5 = 125 frames. Transitions that
    // are not drawn still take up their seconds.
    const Case cases[] = {
        {"one photo: the opening only", {{kRed, 3, 2}}, "25", 25},
        {"three photos PAL", {{kRed, 9, 9}, {kGreen, 1, 1}, {kBlue, 2, 0}}, "25", 25 * (1 + 2 + 2)},
        {"29.97 renders 29 a second", {{kRed, 3, 2}, {kGreen, 1, 1}}, "29.97", 29 * 3},
        {"no transition: a cut", {{kRed, 1, 1}, {kGreen, 2, 0}}, "10", 10 * 3},
        {"no display: transition only", {{kRed, 1, 1}, {kGreen, 0, 2}}, "10", 10 * 3},
        {"a Random transition is not rendered",
         {{kRed, 1, 1}, {kGreen, 1, 1, kTransitionRandom}, {kBlue, 1, 1}},
         "10",
         10 * 3},
        {"a transition without its own renderer cuts",
         {{kRed, 1, 1}, {kGreen, 1, 1, kTransitionZoom}},
         "10",
         10 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto slideshow = makeSlideshow(dir, c.photos);
        RecordingSink sink;
        ProductionFixture fixture(*slideshow, sink);
        // The run takes its frame rate as an integer, so the profile text is turned into a number
        // first.
        const int result = fixture.run.run(productionFramesPerSecond(c.frameRate));
        EXPECT_EQ(result, kResultOk);
        EXPECT_EQ(sink.frames(), c.expectedFrames);
    }
}

TEST(SerialPainting, RunsTheWorkOnAPoolThreadAndHandsBackItsResult)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    bool onPool = false;
    bool nestedInPlace = false;
    // The outer call must run on a pool thread, and the call nested inside it must stay on that
    // same thread. The exception case shows that a throw inside the work is turned into
    // kResultFailed and does not escape.
    const int result = runWithSerialPainting([&] {
        onPool = pool->contains(QThread::currentThread());
        QThread* outer = QThread::currentThread();
        // Already on a pool thread: no second task (it could wait for a free thread forever).
        runWithSerialPainting([&] {
            nestedInPlace = QThread::currentThread() == outer;
            return 0;
        });
        return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(onPool);
    EXPECT_TRUE(nestedInPlace);
    EXPECT_EQ(runWithSerialPainting([]() -> int { throw std::runtime_error("lost"); }),
              kResultFailed);
}

TEST(SerialPainting, OtherPoolTasksStillRunWhileTheRunHoldsAThread)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    // With one thread, the other task started below can only run if the pool makes room while the
    // work keeps its thread. Otherwise the wait would end at its five-second timeout and the test
    // would fail rather than hang.
    pool->setMaxThreadCount(1); // the run takes the only thread there is
    bool otherRan = false;
    bool ranWhileHeld = false;
    runWithSerialPainting([&] {
        std::mutex mutex;
        std::condition_variable ran;
        // Started as the window's painting would be: from outside the pool.
        std::thread painter([&] {
            pool->start([&] {
                std::lock_guard lock(mutex);
                otherRan = true;
                ran.notify_one();
            });
        });
        painter.join();
        std::unique_lock lock(mutex);
        // The predicate guards against a spurious wakeup. The bounded wait keeps a missing thread
        // from blocking the test forever.
        ranWhileHeld = ran.wait_for(lock, std::chrono::seconds(5), [&] { return otherRan; });
        return 0;
    });
    // Lets every pool task finish before the thread count is checked and put back to its earlier
    // value.
    pool->waitForDone();
    EXPECT_TRUE(ranWhileHeld);
    EXPECT_EQ(pool->maxThreadCount(), 1); // the loan is given back
    pool->setMaxThreadCount(before);
}

TEST(SlideshowRun, EmptySlideshowRendersNothingAndFails)
{
    TempDir dir;
    const auto slideshow = makeSlideshow(dir, {});
    RecordingSink sink;
    ProductionFixture fixture(*slideshow, sink);
    // With no photos there is no opening, so the run fails before any frame reaches the sink.
    EXPECT_EQ(fixture.run.run(25), kResultFailed);
    EXPECT_EQ(sink.frames(), 0);
}

TEST(SlideshowRun, OpeningFadesInFromWhite)
{
    TempDir dir;
    const auto slideshow = makeSlideshow(dir, {{kBlue, 3, 2}});
    RecordingSink sink;
    sink.keepFrames = true;
    ProductionFixture fixture(*slideshow, sink);
    ASSERT_EQ(fixture.run.run(25), kResultOk);
    // One photo at 25 frames a second gives the opening only: 25 frames.
    ASSERT_EQ(sink.kept.size(), 25u);
    // first frame: 1/25 of the photo over white
    const QRgb first = sink.kept.front().pixel(32, 24);
    // With 1/25 of blue over white, red and green come to about 255 x 24 / 25, which is roughly
    // 245. Blue stays at 255 throughout.
    EXPECT_GE(qRed(first), 240);
    EXPECT_GE(qGreen(first), 240);
    EXPECT_EQ(qBlue(first), 255);
    // every frame a little bluer, the last one the photo itself
    int previousRed = 256;
    for (const QImage& frame : sink.kept) {
        EXPECT_LT(qRed(frame.pixel(10, 10)), previousRed);
        previousRed = qRed(frame.pixel(10, 10));
    }
    // Opposite corners show that the last opening frame has no white left anywhere.
    EXPECT_EQ(sink.kept.back().pixel(0, 0), kBlue);
    EXPECT_EQ(sink.kept.back().pixel(63, 47), kBlue);
}

TEST(SlideshowRun, StopIsHonouredAtTheNextFrame)
{
    // during the opening, in a transition and in the display frames of a later step
    for (const int stopAfter : {3, 27, 38}) {
        SCOPED_TRACE(stopAfter);
        TempDir dir;
        const auto slideshow = makeSlideshow(dir, {{kRed, 1, 1}, {kGreen, 1, 1}, {kBlue, 1, 1}});
        AutoResetEvent stop;
        RecordingSink sink;
        sink.stopAfter = stopAfter;
        sink.stopEvent = &stop;
        ProductionFixture fixture(*slideshow, sink);
        fixture.job.stopEvent = &stop;
        EXPECT_EQ(fixture.run.run(10), kResultStopped);
        // The sink sets the stop after its stopAfter-th frame. Getting exactly that many frames
        // means the run checks the stop before it draws the next frame.
        EXPECT_EQ(sink.frames(), stopAfter);
    }
}

TEST(SlideshowRun, PhotoThatCannotBeDecodedShowsTheBackgroundAndTheRunGoesOn)
{
    TempDir dir;
    const auto slideshow = makeSlideshow(dir, {{kRed, 1, 1}, {kGreen, 1, 0}, {kBlue, 1, 0}});
    // Overwriting photo 1's working file with text makes it fail to decode while the slideshow
    // still lists it.
    ASSERT_TRUE(test::writeFile(slideshow->photo(1)->workingPath, "not a picture at all"));
    RecordingSink sink;
    sink.keepFrames = true;
    ProductionFixture fixture(*slideshow, sink);
    ASSERT_EQ(fixture.run.run(10), kResultOk);
    // 10 x (1 + 1 + 1) = 30 frames. No transition seconds are involved, so each step is a cut.
    ASSERT_EQ(sink.kept.size(), 30u);
    EXPECT_EQ(sink.kept[9].pixel(5, 5), kRed);
    // Frames 10 to 19 are photo 1's display, drawn with the background in place of the photo.
    // Frame 20 starts photo 2.
    EXPECT_EQ(sink.kept[10].pixel(5, 5), kDefaultBackground);
    EXPECT_EQ(sink.kept[19].pixel(63, 47), kDefaultBackground);
    EXPECT_EQ(sink.kept[20].pixel(5, 5), kBlue);
}

// One alpha check: the transition mode, the frame's index within the transition, and the colour
// expected there.
struct AlphaCase {
    int mode;
    int frame;
    QRgb expected;
};

TEST(AlphaTransition, BlendsAndFadesThroughWhiteOrBlack)
{
    // 10 transition frames from red to blue
    const AlphaCase cases[] = {
        {0, 0, qRgb(230, 0, 25)},
        {0, 4, qRgb(127, 0, 128)},
        {0, 9, kBlue},
        {1, 0, qRgb(255, 51, 51)},
        {1, 4, qRgb(255, 255, 255)},
        {1, 5, qRgb(204, 204, 255)},
        {1, 9, kBlue},
        {2, 2, qRgb(102, 0, 0)},
        {2, 4, qRgb(0, 0, 0)},
        {2, 6, qRgb(0, 0, 102)},
        {2, 9, kBlue},
        {7, 3, kRed}, // an unknown mode leaves the outgoing frame
    };
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " frame " << c.frame);
        TempDir dir;
        const auto slideshow =
            makeSlideshow(dir, {{kRed, 1, 1}, {kBlue, 0, 1, kTransitionAlpha, c.mode}});
        RecordingSink sink;
        sink.keepFrames = true;
        ProductionFixture fixture(*slideshow, sink);
        ASSERT_EQ(fixture.run.run(10), kResultOk);
        // The 10 opening frames plus 10 transition frames; photo 1 has no display seconds.
        ASSERT_EQ(sink.kept.size(), 20u);
        // Skips the ten opening frames so that c.frame indexes the transition itself.
        const QRgb pixel = sink.kept[10 + c.frame].pixel(20, 20);
        // A tolerance of 2 allows for rounding in the blend.
        EXPECT_TRUE(near(pixel, c.expected, 2)) << std::hex << pixel << " expected " << c.expected;
    }
}

// Watches what the shared step sees: the counter, the incoming frame and the release.
class ProbeTransition : public TransitionRenderer {
public:
    explicit ProbeTransition(bool frozen) : frozen_(frozen) {}
    std::vector<int> counters;
    std::vector<QImage> incoming;
    int began = 0;
    int ended = 0;
    int parameter = -1;
    int framesSeen = -1;
    PhotoFrame atBegin; // the incoming photo as loaded, before any motion

protected:
    // When true, the step shows the incoming photo in its end-of-transition state on every
    // transition frame; otherwise it moves a step per frame.
    bool freezesIncomingPhoto() const override { return frozen_; }
    void begin(RenderJob& job) override
    {
        atBegin = job.photo;
        ++began;
        // Reads the transition's first parameter and frame count as the step hands them over at
        // begin.
        parameter = firstParameter();
        framesSeen = frames();
    }
    void composeTransitionFrame(RenderJob& job, int) override
    {
        counters.push_back(job.counter);
        // Keeps a deep copy of the incoming picture as it stood for this frame, so that frames can
        // be compared afterwards.
        incoming.push_back(job.photo.motionCanvas.copy());
        QPainter painter(&job.canvas);
        // Draws only the outgoing picture, so the probe changes nothing the step would check.
        painter.drawImage(0, 0, outgoing());
    }
    void end() override { ++ended; }

private:
    bool frozen_;
};

TEST(TransitionStep, MovingOrFrozenIncomingPhotoAndReleaseOnEveryPath)
{
    struct Case {
        bool frozen;
        int stopAfter; // frames of the step before the stop (0: none)
        int expectedFrames;
        int expectedResult;
    };
    // With 20 step frames and 10 transition frames, a stop after 3 lands in the transition and a
    // stop after 15 lands in the display.
    const Case cases[] = {
        {false, 0, 20, kResultOk},
        {true, 0, 20, kResultOk},
        {true, 3, 3, kResultStopped},    // stopped during the transition frames
        {false, 15, 15, kResultStopped}, // stopped during the display frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frozen " << c.frozen << " stop " << c.stopAfter);
        TempDir dir;
        // photo 1 pans across the frame while it comes in
        const auto slideshow =
            makeSlideshow(dir, {{kRed, 1, 1}, {kGreen, 1, 1, kTransitionBlinds, 7, 0}});
        QImage tall(64, 256, QImage::Format_RGB32); // fitted 12 x 50, travels 52 pixels
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 256; ++y)
                tall.setPixel(x, y, qRgb(x * 4, 255 - y, 0));
        ASSERT_TRUE(tall.save(QString::fromStdString(slideshow->photo(1)->workingPath), "PNG"));
        AutoResetEvent stop;
        RecordingSink sink;
        sink.stopEvent = &stop;
        ProductionFixture fixture(*slideshow, sink);
        fixture.job.stopEvent = &stop;
        // The step is for photo 1. Its frames then count up from 2, and the counter ends at 1 +
        // frames emitted.
        fixture.job.counter = 1;
        fixture.job.stepFrames = 20;
        fixture.job.transitionFrames = 10;
        sink.stopAfter = c.stopAfter;
        ProbeTransition probe(c.frozen);
        // begin and end must each run once, even on a stopped run, so the renderer is always
        // released.
        EXPECT_EQ(probe.run(fixture.job), c.expectedResult);
        EXPECT_EQ(sink.frames(), c.expectedFrames);
        EXPECT_EQ(probe.began, 1);
        EXPECT_EQ(probe.ended, 1);
        EXPECT_EQ(probe.parameter, 7);
        EXPECT_EQ(probe.framesSeen, 10);
        // The probe sees at most the 10 transition frames; a stop after 3 limits it to 3.
        const int transitionFrames = std::min(c.expectedFrames, 10);
        ASSERT_EQ(probe.counters.size(), static_cast<std::size_t>(transitionFrames));
        for (int k = 0; k < transitionFrames; ++k)
            EXPECT_EQ(probe.counters[k], 2 + k); // one counter unit per frame either way
        EXPECT_EQ(fixture.job.counter, 1 + c.expectedFrames);
        // moving: every frame a step further; frozen: the end-of-transition state throughout
        EXPECT_EQ(probe.incoming[0] == probe.incoming[transitionFrames - 1], c.frozen);
        if (c.expectedFrames == 20) {
            // the display frames carry on from where the transition left the photo
            PhotoFrame expected = fixture.job.photo;
            // Rebuilds the photo's motion for the 64 x 256 source and moves it through all 20 step
            // frames. The run's final position must match within 0.01.
            prepareMotion(0, expected, 20, 64, 256);
            moveMotion(expected, 20, 0);
            EXPECT_NEAR(fixture.job.photo.drawX, expected.drawX, 0.01);
        }
    }
}

TEST(TransitionStep, RotatingZoomsTurnOnWithoutAJumpAfterTheTransition)
{
    // The incoming photo is photo 5, so its counter starts well away from 0.
    struct Case {
        bool frozen;
        ImageEffectType motion;
    };
    const Case cases[] = {{true, 18}, {true, 19}, {false, 18}, {false, 19}};
    constexpr int kIndex = 5;
    constexpr int kTransitionFrames = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frozen " << c.frozen << " motion " << c.motion);
        TempDir dir;
        // Photos 0 to 4 are red filler, so the step starts at counter 5.
        std::vector<PhotoSpec> specs(kIndex + 1, PhotoSpec{kRed, 1, 1});
        specs[kIndex] = {kGreen, 1, 1, kTransitionAlpha, 0, c.motion};
        const auto slideshow = makeSlideshow(dir, specs);
        QImage pattern(128, 96, QImage::Format_RGB32); // turning shows on every edge
        for (int x = 0; x < 128; ++x)
            for (int y = 0; y < 96; ++y)
                pattern.setPixel(x, y, qRgb(x * 2, y * 2, (x + y) % 256));
        ASSERT_TRUE(
            pattern.save(QString::fromStdString(slideshow->photo(kIndex)->workingPath), "PNG"));
        RecordingSink sink;
        sink.keepFrames = true;
        ProductionFixture fixture(*slideshow, sink);
        fixture.job.counter = kIndex;
        fixture.job.stepFrames = 20;
        fixture.job.transitionFrames = kTransitionFrames;
        ProbeTransition probe(c.frozen);
        ASSERT_EQ(probe.run(fixture.job), kResultOk);
        ASSERT_EQ(sink.kept.size(), 20u);

        // Where the last transition frame left the picture, turned one step further.
        const PhotoFrame& start = probe.atBegin;
        // Worked values: frozen gives 10 x stepAngle, and moving gives (5 + 10 - 1) = 14 x
        // stepAngle at the last transition frame.
        const double lastAngle =
            c.frozen ? kTransitionFrames * static_cast<double>(start.stepAngle)
                     : (kIndex + kTransitionFrames - 1) * static_cast<double>(start.stepAngle);
        PhotoFrame expected = start;
        // A frozen photo took all 10 steps at once. A moving one took them one by one. Both must
        // then end in the same position.
        if (c.frozen) {
            moveMotion(expected, kTransitionFrames, c.motion); // all at once, as it was shown
        } else {
            for (int k = 0; k < kTransitionFrames; ++k)
                moveMotion(expected, 1, c.motion);
        }
        // One more step for the first display frame, which must follow without a jump.
        moveMotion(expected, 1, c.motion);
        QImage continued(64, 48, QImage::Format_RGB32);
        drawMotionPicture(expected, c.motion, kDefaultBackground,
                          lastAngle + static_cast<double>(start.stepAngle), continued);
        // Kept frame 10 is the first display frame, because the step alone runs without an
        // opening. Converting to RGB32 makes the comparison ignore the image format.
        EXPECT_EQ(sink.kept[kTransitionFrames].convertToFormat(QImage::Format_RGB32), continued);
    }
}

TEST(TransitionTable, EveryConcreteTypeHasARenderer)
{
    // Types 0 up to kConcreteTransitionCount - 1 are the concrete ones. Random and negative values
    // give no renderer.
    for (int type = 0; type < kConcreteTransitionCount; ++type)
        EXPECT_NE(createTransitionRenderer(type), nullptr) << type;
    EXPECT_EQ(createTransitionRenderer(kTransitionRandom), nullptr);
    EXPECT_EQ(createTransitionRenderer(-1), nullptr);
    EXPECT_TRUE(hasOwnTransitionRenderer(kTransitionAlpha));
}

TEST(PreviewSink, KeepsToTheClockOfTheStartWithoutDroppingFramesAndHandsOverCopies)
{
    std::uint32_t now = 1000;
    std::vector<int> sleeps;
    // Time moves only through the test's own steps forward and through sleeps, so every wait the
    // sink asks for is recorded.
    PreviewSink::Clock clock;
    clock.tick = [&] { return now; };
    clock.sleep = [&](int ms) {
        sleeps.push_back(ms);
        now += static_cast<std::uint32_t>(ms);
    };
    std::vector<QImage> shown;
    PreviewSink sink([&](const QImage& frame) { shown.push_back(frame); }, clock);

    RenderJob job;
    job.mode = RenderMode::SlideshowPreview;
    ASSERT_TRUE(prepareJobFrame(job, 32, 24));
    job.frameIntervalMs = 40;
    AutoResetEvent stop;
    job.stopEvent = &stop;
    sink.startClock(job);
    // startClock takes the current tick as frame 0. Due times are counted from this start, not
    // from the previous frame.
    EXPECT_EQ(job.lastPresentTick, 1000u);

    now += 10; // frame 1 is due at 1040: waits the remaining 30
    job.canvas.fill(kRed);
    EXPECT_EQ(sink.deliver(job), kResultOk);
    EXPECT_EQ(sleeps, std::vector<int>{30});
    EXPECT_EQ(job.lastPresentTick, 1040u);

    now += 75; // drawing frame 2 was slow (due 1080, now 1115): no wait, nothing dropped
    job.canvas.fill(kGreen);
    EXPECT_EQ(sink.deliver(job), kResultOk);
    // Still only the first sleep; a late frame is delivered without waiting.
    EXPECT_EQ(sleeps.size(), 1u);

    // frame 3 is due at 1120, not 40 ms after the late frame 2: the run catches up
    stop.set();
    // Frame 3 is due at 1000 + 3 x 40 = 1120. At 1115 the sink sleeps the missing 5 ms.
    EXPECT_EQ(sink.deliver(job), kResultStopped);
    EXPECT_EQ(sleeps, (std::vector<int>{30, 5}));
    EXPECT_EQ(now, 1120u);

    // the tick wraps around: due times are counted from the start in unsigned arithmetic
    now = 0xFFFFFFF0u;
    sink.startClock(job);
    job.frameIntervalMs = 33; // NTSC
    EXPECT_EQ(sink.deliver(job), kResultOk);
    EXPECT_EQ(sleeps.back(), 33);
    // 0xFFFFFFF0 + 33 wraps past 2^32 to 0x11.
    EXPECT_EQ(now, 0x11u);
    // The count starts again at each startClock, so only the frame since the restart counts.
    EXPECT_EQ(sink.pacedFrames(), 1);

    // Four deliver calls, four frames handed over.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].pixel(0, 0), kRed); // a copy of its own
    EXPECT_EQ(shown[1].pixel(0, 0), kGreen);
}

TEST(PreviewSink, OnTheRealClockAStopEndsTheWaitForTheFrameWithoutShowingIt)
{
    std::vector<QImage> shown;
    PreviewSink sink([&](const QImage& frame) { shown.push_back(frame); });
    RenderJob job;
    job.mode = RenderMode::SlideshowPreview;
    ASSERT_TRUE(prepareJobFrame(job, 8, 6));
    // 600000 ms is ten minutes, so a stop that failed to break the wait would hang the test.
    job.frameIntervalMs = 600000; // the frame would be due in ten minutes
    AutoResetEvent stop;
    job.stopEvent = &stop;
    sink.startClock(job);
    stop.set();
    EXPECT_EQ(sink.deliver(job), kResultStopped);
    EXPECT_TRUE(shown.empty());
    // The event resets itself once the wait has consumed it.
    EXPECT_FALSE(stop.test()); // the stop was taken
}

TEST(SlideshowPreview, RendersThirtyFramesASecondForNtscAtPreviewSize)
{
    TempDir dir;
    const auto slideshow = makeSlideshow(dir, {{kRed, 1, 1}, {kGreen, 1, 1, kTransitionAlpha}});
    std::uint32_t now = 0;
    PreviewSink::Clock clock{[&] { return now; }, [&](int ms) { now += ms; }};
    std::vector<QImage> shown;
    PreviewSink sink([&](const QImage& frame) { shown.push_back(frame); }, clock);
    SlideshowRun run(RenderMode::SlideshowPreview, *slideshow, sink);
    run.setFrameInterval(previewFrameIntervalMs(0));
    ASSERT_TRUE(run.prepare(64, 48));
    // Preview canvases use premultiplied ARGB.
    EXPECT_EQ(run.job().canvas.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(run.run(previewFramesPerSecond(0)), kResultOk);
    // 30 x (1 + 1 + 1) = 90 frames for two photos of one second each.
    ASSERT_EQ(shown.size(), 90u);
    // one frame every 33 ms, counted from the start of the opening
    EXPECT_EQ(now, 90u * 33u);
    EXPECT_EQ(shown.back().pixel(10, 10), kGreen);
}

TEST(TransitionPreview, OpeningIsAStillOfTheFirstSamplePicture)
{
    TempDir dir;
    // twice as wide as high: fitted to the frame width and centred vertically
    const std::string first = test::writeSolidPhoto(dir, "0.png", 128, 64, kRed);
    const std::string second = test::writeSolidPhoto(dir, "1.png", 128, 96, kBlue);
    auto alpha = TransitionSettings::createDefault(kTransitionAlpha);
    TransitionPreviewRequest request;
    request.firstImagePath = first;
    request.secondImagePath = second;
    request.transition = alpha.get();
    request.transitionSeconds = 1;
    request.displaySeconds = 1;
    std::vector<QImage> shown;
    PreviewSink::Clock clock{[] { return 0u; }, [](int) {}};
    PreviewSink sink([&](const QImage& frame) { shown.push_back(frame); }, clock);
    TransitionSampleRun run(request, sink);
    ASSERT_TRUE(run.prepare(64, 48));
    EXPECT_EQ(run.showStill(), kResultOk);
    ASSERT_EQ(shown.size(), 1u);
    // The 128 x 64 picture fits as 64 x 32 in the 64 x 48 frame, centred on rows 8 to 39. Row 2 is
    // above it.
    EXPECT_EQ(qAlpha(shown[0].pixel(32, 2)), 0); // above the picture the canvas stays clear
    EXPECT_EQ(shown[0].pixel(32, 24), kRed);

    EXPECT_EQ(run.runTransition(25), kResultOk);
    // One still, then (1 + 1) seconds x 25 = 50 frames.
    ASSERT_EQ(shown.size(), 51u);
    EXPECT_EQ(shown.back().pixel(32, 24), kBlue);

    // no transition of its own: nothing is drawn
    request.transition = nullptr;
    EXPECT_EQ(run.runTransition(25), kResultFailed);
    EXPECT_EQ(shown.size(), 51u);
}

TEST(FrameDumpSink, WritesNumberedPngFilesAndFailsOnAMissingFolder)
{
    TempDir dir;
    const auto slideshow = makeSlideshow(dir, {{kRed, 1, 1}});
    FrameDumpSink sink(dir.path(), "t_");
    ProductionFixture fixture(*slideshow, sink, 32, 24);
    // One photo at 3 frames a second gives three opening frames, written as t_000000.png to
    // t_000002.png.
    EXPECT_EQ(fixture.run.run(3), kResultOk);
    EXPECT_EQ(sink.framesWritten(), 3);
    const QImage last(QString::fromStdString(dir.file("t_000002.png")));
    ASSERT_FALSE(last.isNull());
    EXPECT_EQ(last.pixel(16, 12), kRed);

    FrameDumpSink nowhere(dir.file("missing/folder"));
    ProductionFixture failing(*slideshow, nowhere, 32, 24);
    // The first write fails, the run fails, and no frame is counted.
    EXPECT_EQ(failing.run.run(3), kResultFailed);
    EXPECT_EQ(nowhere.framesWritten(), 0);
}

TEST(LoadPhotoFrame, ScalesTheDecodedPhotoToTheFittedSize)
{
    TempDir dir;
    const auto slideshow = makeSlideshow(dir, {{kRed, 1, 1}, {kGreen, 1, 1}});
    slideshow->photo(1)->settings.effect.imageEffectId = 13; // zoom-out: a quarter larger
    RecordingSink sink;
    ProductionFixture fixture(*slideshow, sink);
    fixture.job.counter = 1;
    // Counter 1 selects photo 1 to load.
    fixture.job.stepFrames = 20;
    loadPhotoFrame(fixture.job);
    // The 64 x 48 frame made a quarter larger: 64 x 1.25 = 80 and 48 x 1.25 = 60.
    EXPECT_EQ(fixture.job.photo.fitWidth, 80);
    EXPECT_EQ(fixture.job.photo.fitHeight, 60);
    EXPECT_EQ(fixture.job.photo.image.size(), QSize(80, 60));
    EXPECT_EQ(fixture.job.photo.image.format(), QImage::Format_RGB32);
    EXPECT_EQ(fixture.job.photo.image.pixel(40, 30), kGreen);
}

} // namespace
} // namespace pictavo
