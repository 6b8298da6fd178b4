/*
 * Implements the two preview runs and the stop handshake they share with whoever stops them.
 * PreviewEvents moves one atomic state from open to stop-requested to closed by compare-exchange,
 * so exactly one side closes the events: the worker when no stop was asked, otherwise the stopper
 * after the done event. PreviewRun owns the thread: start runs beforeStart on the calling thread,
 * then work() on the worker. Each subclass points its request copy at its own clone and joins in
 * its destructor. Each work() reports to finishRun, then clears previewRunning.
 */
#include "render/preview_runs.h"

#include "core/app_events.h"
#include "core/random.h"
#include "core/result_codes.h"
#include "render/frame_mailbox.h"
#include "render/frame_sink.h"
#include "render/preview_control.h"
#include "render/render_runs.h"

#include <chrono>

namespace pictavo {

namespace {

PreviewSink::FrameCallback publisherOf(FrameMailbox* mailbox)
{
    // A null mailbox gives an empty callback, so the sink publishes no frames.
    if (mailbox == nullptr)
        return {};
    return [mailbox](const QImage& frame) { mailbox->publish(frame); };
}

} // namespace

bool PreviewEvents::requestStop()
{
    int expected = kOpen;
    // Fails when the worker already closed the events or a stop was already asked; both give
    // false.
    if (!state_.compare_exchange_strong(expected, kStopRequested))
        return false;
    stop_.set();
    return true;
}

bool PreviewEvents::finishRun(bool stopped)
{
    int expected = kOpen;
    // A run that ended by itself after a stop was asked finds kStopRequested, so it only signals
    // done and the stopper closes.
    if (!stopped && state_.compare_exchange_strong(expected, kClosed)) {
        close();
        return true;
    }
    // Wakes stopPreview's wait loop on doneEvent.
    done_.set();
    return false;
}

void PreviewEvents::closeAfterStop()
{
    int expected = kStopRequested;
    if (state_.compare_exchange_strong(expected, kClosed))
        close();
}

void PreviewEvents::close()
{
    closeCount_.fetch_add(1);
    stop_.reset();
    done_.reset();
}

PreviewRun::PreviewRun() : events_(std::make_shared<PreviewEvents>())
{
}

PreviewRun::~PreviewRun()
{
    stopAndJoin();
}

void PreviewRun::stopAndJoin()
{
    // The events go with this object, also when the stop asked for here leaves them open.
    if (thread_.joinable()) {
        // A finished worker needs no stop request; it is only joined.
        if (!finished_.load())
            events_->requestStop();
        thread_.join();
    }
}

void PreviewRun::start()
{
    // After a join the thread is no longer joinable, but finished_ stays true, so a run never
    // starts twice.
    if (thread_.joinable() || finished_.load())
        return;
    beforeStart();
    thread_ = std::thread([this] {
        result_.store(work());
        // finished_ is stored after result_, so a reader that sees finished also sees the final
        // result.
        finished_.store(true);
    });
}

void PreviewRun::join()
{
    if (thread_.joinable())
        thread_.join();
}

QSize transitionPreviewSize(int aspect)
{
    if (aspect == 0)
        return QSize(224, 168);
    if (aspect == 1)
        return QSize(224, 126);
    return QSize(0, 0);
}

ImageEffectType resolvePreviewMotion(ImageEffectType effect)
{
    if (effect != kImageEffectRandom)
        return effect;
    // Gives 0 to 20; a draw of 16384 gives 327680 / 32767 = 10.
    return static_cast<ImageEffectType>(randomDraw() * 20 / kRandomDrawMax);
}

TransitionPreviewRun::TransitionPreviewRun(const TransitionPreviewRequest& request)
    : transition_(request.transition != nullptr ? request.transition->clone() : nullptr),
      request_(request)
{
    // The worker then reads only the clone, never the caller's transition.
    request_.transition = transition_.get();
}

TransitionPreviewRun::~TransitionPreviewRun()
{
    stopAndJoin();
}

void TransitionPreviewRun::beforeStart()
{
    // Runs before the thread exists, so motionEffect() already reports the drawn effect.
    request_.motionEffect = resolvePreviewMotion(request_.motionEffect);
}

int TransitionPreviewRun::work()
{
    PreviewSink sink(publisherOf(request_.frames), request_.clock);
    TransitionSampleRun run(request_, sink);
    const QSize size = transitionPreviewSize(request_.aspect);
    run.prepare(size.width(), size.height());
    run.setStopEvent(&events()->stopEvent());
    run.setFrameInterval(previewFrameIntervalMs(request_.videoStandard));

    int result = run.showStill();
    if (result == kResultOk)
        result = run.runTransition(previewFramesPerSecond(request_.videoStandard));
    // The events are settled before previewRunning is cleared; the later still is waited for by
    // startRun's replace(nullptr).
    events()->finishRun(result == kResultStopped);

    previewRunning.store(false);
    // The first sample picture again as a still.
    run.showStill();
    return result;
}

SlideshowPreviewRun::SlideshowPreviewRun(const SlideshowPreviewRequest& request)
    : slideshow_(request.slideshow != nullptr ? request.slideshow->copy() : nullptr),
      request_(request)
{
    request_.slideshow = slideshow_.get();
}

SlideshowPreviewRun::~SlideshowPreviewRun()
{
    stopAndJoin();
}

int SlideshowPreviewRun::work()
{
    // The pause while the music starts; a stop asked for meanwhile ends the run before its first
    // frame.
    if (request_.busyHook)
        request_.busyHook(true);
    // A zero pause skips the wait; otherwise true only when the stop event arrived within the
    // pause.
    const bool stoppedInPause =
        request_.openingPauseMs > 0 &&
        events()->stopEvent().waitFor(std::chrono::milliseconds(request_.openingPauseMs));
    if (request_.busyHook)
        request_.busyHook(false);

    PreviewSink sink(publisherOf(request_.frames), request_.clock);
    // A stop during the pause keeps this value, so finishRun treats the run as stopped.
    int result = kResultStopped;
    if (request_.slideshow != nullptr) {
        SlideshowRun run(RenderMode::SlideshowPreview, *request_.slideshow, sink,
                         request_.background);
        const bool prepared = run.prepare(request_.width, request_.height);
        run.setStopEvent(&events()->stopEvent());
        run.setFrameInterval(previewFrameIntervalMs(request_.videoStandard));
        if (!stoppedInPause)
            result =
                prepared ? run.run(previewFramesPerSecond(request_.videoStandard)) : kResultFailed;
        // Drawn whether the run finished, was stopped or failed to prepare.
        run.showClosingStill();
    } else if (!stoppedInPause) {
        result = kResultFailed;
    }

    // True only when the run ended by itself with no stop asked.
    if (events()->finishRun(result == kResultStopped))
        postAppMessage(request_.notifyTarget, kSlideshowPreviewEnded);
    previewRunning.store(false);
    postAppMessage(request_.mainWindow, kPreviewRunEnded);
    return result;
}

} // namespace pictavo
