#include "core/app_events.h"
#include "core/random.h"
#include "core/result_codes.h"
#include "effects/transition_settings.h"
#include "render/frame_mailbox.h"
#include "render/preview_control.h"
#include "render/preview_runs.h"
#include "render_test_support.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <thread>

namespace pictavo {
namespace {

using test::makeSlideshow;
using test::TempDir;

constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kGreen = 0xFF00FF00u;

// Counts the events it receives by type and takes every frame it is told about.
class Receiver : public QObject {
public:
    FrameMailbox* mailbox = nullptr;
    std::map<int, int> received;
    int framesTaken = 0;
    long long lastFirstArgument = -1;

    bool event(QEvent* event) override
    {
        ++received[static_cast<int>(event->type())];
        if (const auto* message = dynamic_cast<const AppMessage*>(event))
            lastFirstArgument = message->first();
        if (event->type() == kFrameReadyEvent && mailbox != nullptr && !mailbox->take().isNull())
            ++framesTaken;
        return true;
    }
    int count(AppEvent type) { return received[static_cast<int>(type)]; }
};

// A clock of its own that runs twenty-five times faster than the real one, so that runs of a few
// seconds take a fraction of that and still pace every frame.
PreviewClock fastClock()
{
    auto now = std::make_shared<std::atomic<std::uint32_t>>(5000);
    return PreviewClock{[now] { return now->load(); },
                        [now](int ms) {
                            std::this_thread::sleep_for(std::chrono::microseconds(ms * 40));
                            now->fetch_add(static_cast<std::uint32_t>(ms));
                        }};
}

// Processes events until the condition holds; false after five seconds.
template <typename Condition> bool processUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct SamplePictures {
    TempDir dir;
    std::string first = test::writeSolidPhoto(dir, "0.png", 64, 48, kRed);
    std::string second = test::writeSolidPhoto(dir, "1.png", 64, 48, kGreen);
    std::unique_ptr<TransitionSettings> alpha = TransitionSettings::createDefault(kTransitionAlpha);

    TransitionPreviewRequest request(FrameMailbox* frames) const
    {
        TransitionPreviewRequest r;
        r.firstImagePath = first;
        r.secondImagePath = second;
        r.transition = alpha.get();
        r.transitionSeconds = 1;
        r.displaySeconds = 1;
        r.frames = frames;
        r.clock = fastClock();
        return r;
    }
};

// A 32 x 24 preview of the slideshow that tells the receiver both of its notices, with the given
// pause before the first frame and the fast clock.
SlideshowPreviewRequest slideshowRequest(const Slideshow& slideshow, FrameMailbox* frames,
                                         Receiver& receiver, int pauseMs)
{
    SlideshowPreviewRequest request;
    request.slideshow = &slideshow;
    request.width = 32;
    request.height = 24;
    request.frames = frames;
    request.notifyTarget = &receiver;
    request.mainWindow = &receiver;
    request.openingPauseMs = pauseMs;
    request.clock = fastClock();
    return request;
}

// When a cycle stops the run: at once, after a random part of its run, or after it ended.
enum class Moment { RightAfterStart, MidRun, AfterItEnded };

Moment momentOf(std::mt19937& random, int& midRunMs)
{
    const int pick = static_cast<int>(random() % 3);
    midRunMs = static_cast<int>(random() % 120);
    return static_cast<Moment>(pick);
}

// Starts a preview 100 times and stops it at random moments; every run must leave the flags
// clear and close its events exactly once.
template <typename Start>
void cycleStartsAndStops(const Start& start, Receiver& receiver, int& endedByThemselves)
{
    std::mt19937 random(16);
    std::shared_ptr<PreviewEvents> previous;
    for (int cycle = 0; cycle < 100; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(start(), 0);
        // the start waited for the worker before, which has closed its events once
        if (previous)
            EXPECT_EQ(previous->closeCount(), 1);
        previous = lastPreviewEvents();
        ASSERT_NE(previous, nullptr);
        EXPECT_TRUE(previewRunning.load());
        int midRunMs = 0;
        switch (momentOf(random, midRunMs)) {
        case Moment::RightAfterStart:
            break;
        case Moment::MidRun:
            std::this_thread::sleep_for(std::chrono::milliseconds(midRunMs));
            break;
        case Moment::AfterItEnded:
            ASSERT_TRUE(processUntil([] { return !previewRunning.load(); }));
            ++endedByThemselves;
            break;
        }
        stopPreview();
        EXPECT_FALSE(previewStopping.load());
        EXPECT_TRUE(previous->closed());
        // stopping again changes nothing
        stopPreview();
        EXPECT_LE(previous->closeCount(), 1);
    }
    shutdownPreview();
    EXPECT_FALSE(previewRunning.load());
    EXPECT_FALSE(previewStopping.load());
    EXPECT_EQ(previous->closeCount(), 1);
    QCoreApplication::processEvents();
    EXPECT_GT(receiver.framesTaken, 0);
}

TEST(PreviewCycles, TransitionPreviewStartedAndStoppedAHundredTimes)
{
    SamplePictures pictures;
    Receiver receiver;
    FrameMailbox mailbox(&receiver);
    receiver.mailbox = &mailbox;
    TransitionPreviewRequest request = pictures.request(&mailbox);
    int ended = 0;
    cycleStartsAndStops([&] { return startTransitionPreview(request); }, receiver, ended);
    // the transition preview posts nothing of its own
    EXPECT_EQ(receiver.count(kPreviewRunEnded), 0);
}

TEST(PreviewCycles, SlideshowPreviewStartedAndStoppedAHundredTimes)
{
    TempDir dir;
    const auto slideshow =
        makeSlideshow(dir, {{kRed, 1, 1}, {kGreen, 1, 1, kTransitionClock}, {kRed, 0, 1}});
    Receiver receiver;
    FrameMailbox mailbox(&receiver);
    receiver.mailbox = &mailbox;
    const SlideshowPreviewRequest request = slideshowRequest(*slideshow, &mailbox, receiver, 20);
    int ended = 0;
    cycleStartsAndStops([&] { return startSlideshowPreview(request); }, receiver, ended);
    QCoreApplication::processEvents();
    // every run tells the main window; only the runs that ended by themselves tell the window
    EXPECT_EQ(receiver.count(kPreviewRunEnded), 100);
    EXPECT_GE(receiver.count(kSlideshowPreviewEnded), ended);
    EXPECT_LT(receiver.count(kSlideshowPreviewEnded), 100);
}

class RecordingAudio : public AudioPreview {
public:
    std::vector<std::string> calls;
    void stop() override { calls.push_back("stop"); }
    void start(const Slideshow& slideshow) override
    {
        calls.push_back("start " + slideshow.name());
    }
};

TEST(SlideshowPreview, StopDuringTheOpeningEndsWithTwoAndOnlyTheMainWindowIsTold)
{
    TempDir dir;
    const auto slideshow = makeSlideshow(dir, {{kRed, 1, 1}, {kGreen, 1, 1}});
    struct Case {
        const char* name;
        int pauseMs;
        bool afterFirstFrame; // in the fade-in from white rather than the pause before it
    };
    const Case cases[] = {{"in the pause", 1000, false}, {"in the fade-in", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Receiver receiver;
        std::atomic<int> published{0};
        FrameMailbox mailbox([&] { ++published; });
        const SlideshowPreviewRequest request =
            slideshowRequest(*slideshow, &mailbox, receiver, c.pauseMs);
        SlideshowPreviewRun run(request);
        run.start();
        if (c.afterFirstFrame)
            ASSERT_TRUE(processUntil([&] { return mailbox.published() > 0; }));
        ASSERT_TRUE(run.requestStop());
        EXPECT_TRUE(run.events()->doneEvent().waitFor(std::chrono::seconds(5)));
        run.join();
        EXPECT_EQ(run.result(), kResultStopped);
        EXPECT_FALSE(run.events()->closed()); // the one who stopped it closes them
        run.events()->closeAfterStop();
        EXPECT_EQ(run.events()->closeCount(), 1);
        EXPECT_LT(mailbox.published(), 30); // far from the end of the opening
        QCoreApplication::processEvents();
        EXPECT_EQ(receiver.count(kSlideshowPreviewEnded), 0);
        EXPECT_EQ(receiver.count(kPreviewRunEnded), 1);
        EXPECT_FALSE(previewRunning.load());
    }
}

TEST(SlideshowPreview, ThroughTheProcessWideStartAndStop)
{
    TempDir dir;
    TempDir firstDir;
    const auto slideshow = makeSlideshow(dir, {{kRed, 1, 1}, {kGreen, 1, 1}});
    const auto first = makeSlideshow(firstDir, {{kGreen, 1, 1}});
    Receiver receiver;
    const SlideshowPreviewRequest request = slideshowRequest(*slideshow, nullptr, receiver, 1000);
    RecordingAudio audio;
    ASSERT_EQ(startSlideshowPreview(request, &audio, first.get()), 0);
    EXPECT_TRUE(previewRunning.load());
    // the music of the project's first slideshow plays along
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"stop", "start " + first->name()}));
    stopPreview();
    EXPECT_FALSE(previewStopping.load());
    const auto events = lastPreviewEvents();
    shutdownPreview();
    EXPECT_EQ(events->closeCount(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.count(kSlideshowPreviewEnded), 0);
    EXPECT_EQ(receiver.count(kPreviewRunEnded), 1);

    // while a stop is under way a start is refused and changes nothing
    previewStopping.store(true);
    EXPECT_EQ(startSlideshowPreview(request, &audio), 1);
    previewStopping.store(false);
    EXPECT_EQ(audio.calls.size(), 2u);
    EXPECT_FALSE(previewRunning.load());
}

TEST(SlideshowPreview, RunToItsEndTellsBothWindowsAndShowsPhotoZeroAgain)
{
    TempDir dir;
    const auto slideshow = makeSlideshow(dir, {{kRed, 1, 1}, {kGreen, 1, 1}});
    Receiver receiver;
    std::vector<QImage> frames;
    FrameMailbox mailbox;
    const SlideshowPreviewRequest request = slideshowRequest(*slideshow, &mailbox, receiver, 0);
    SlideshowPreviewRun run(request);
    run.start();
    run.join();
    EXPECT_EQ(run.result(), kResultOk);
    EXPECT_EQ(run.events()->closeCount(), 1);
    // 30 opening frames, 60 of the step and the closing still
    EXPECT_EQ(mailbox.published(), 91);
    EXPECT_EQ(mailbox.take().pixel(16, 12), kRed);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.count(kSlideshowPreviewEnded), 1);
    EXPECT_EQ(receiver.count(kPreviewRunEnded), 1);
}

TEST(TransitionPreview, RandomMotionIsDrawnForTheRunBeforeTheFirstFrame)
{
    SamplePictures pictures;
    struct Case {
        int draw;
        ImageEffectType expected;
    };
    // draw x 20 / 32767: "none" only for the top draw
    const Case cases[] = {{0, 0}, {16384, 10}, {32766, 19}, {32767, kImageEffectNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        std::vector<ImageEffectType> seenAtFrames;
        const TransitionPreviewRun* live = nullptr;
        FrameMailbox mailbox([&] { seenAtFrames.push_back(live->motionEffect()); });
        TransitionPreviewRequest request = pictures.request(&mailbox);
        request.motionEffect = kImageEffectRandom;
        request.transitionSeconds = 0;
        request.displaySeconds = 0;
        forceRandomDraws(&c.draw, 1);
        {
            TransitionPreviewRun run(request);
            live = &run;
            run.start();
            run.join();
            EXPECT_EQ(run.result(), kResultOk);
            EXPECT_EQ(run.motionEffect(), c.expected);
        }
        forceRandomDraws(nullptr, 0);
        // The caller's request is its own: the run drew into its copy.
        EXPECT_EQ(request.motionEffect, kImageEffectRandom);
        ASSERT_FALSE(seenAtFrames.empty());
        EXPECT_EQ(seenAtFrames.front(), c.expected);
    }
}

TEST(TransitionPreview, EndsWithTheStillAgainAndRefusesTypesWithoutARenderer)
{
    SamplePictures pictures;
    struct Case {
        const char* name;
        bool concrete;
        int expectedResult;
        long long expectedFrames;
    };
    // 2 seconds at 30 frames between the two stills; a Random type shows only the stills
    const Case cases[] = {{"Alpha", true, kResultOk, 62}, {"Random", false, kResultFailed, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QImage> frames;
        FrameMailbox mailbox;
        auto random = TransitionSettings::createDefault(kTransitionRandom);
        TransitionPreviewRequest request = pictures.request(&mailbox);
        if (!c.concrete)
            request.transition = random.get();
        TransitionPreviewRun run(request);
        run.start();
        run.join();
        EXPECT_EQ(run.result(), c.expectedResult);
        EXPECT_EQ(run.events()->closeCount(), 1);
        EXPECT_EQ(mailbox.published(), c.expectedFrames);
        const QImage last = mailbox.take();
        EXPECT_EQ(last.size(), QSize(224, 168));
        EXPECT_EQ(last.pixel(112, 84), kRed);
        EXPECT_FALSE(previewRunning.load());
    }
}

TEST(TransitionPreview, FrameSizeFollowsTheAspect)
{
    EXPECT_EQ(transitionPreviewSize(0), QSize(224, 168));
    EXPECT_EQ(transitionPreviewSize(1), QSize(224, 126));
    EXPECT_EQ(transitionPreviewSize(2), QSize(0, 0));
}

TEST(FrameMailbox, KeepsOnlyTheLatestFrameAndSendsOneNoticeUntilItIsTaken)
{
    Receiver receiver;
    FrameMailbox mailbox(&receiver);
    for (int k = 1; k <= 5; ++k) {
        QImage frame(4, 4, QImage::Format_RGB32);
        frame.fill(qRgb(k, 0, 0));
        mailbox.publish(frame);
    }
    EXPECT_EQ(mailbox.published(), 5);
    EXPECT_EQ(mailbox.notices(), 1);
    const QImage latest = mailbox.take();
    EXPECT_EQ(qRed(latest.pixel(0, 0)), 5);
    EXPECT_TRUE(mailbox.take().isNull());
    // after the take the next frame is announced again
    mailbox.publish(latest);
    EXPECT_EQ(mailbox.notices(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.received[kFrameReadyEvent], 2);
}

TEST(AppEvents, PostedWithTheirNumbersAndArgumentsToTheReceiverOnly)
{
    Receiver receiver;
    postAppMessage(&receiver, kMakeVideoJobState, 1);
    postAppMessage(nullptr, kMakeVideoJobState, 1); // no receiver: nothing posted
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.received[1133], 1);
    EXPECT_EQ(receiver.lastFirstArgument, 1);
    EXPECT_EQ(static_cast<int>(kSlideshowPreviewEnded), 1142);
    EXPECT_EQ(static_cast<int>(kPreviewRunEnded), 0x485);
}

} // namespace
} // namespace pictavo
