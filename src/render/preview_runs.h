#pragma once

// The two preview runs. Each owns its worker thread, draws at preview size, paces its frames to
// the run's clock and hands every frame to the request's frame mailbox; each is stopped through
// its pair of preview events. The process-wide starting and stopping of previews (one at a time)
// is in preview_control.h.

#include "core/auto_reset_event.h"
#include "effects/transition_settings.h"
#include "model/slideshow.h"
#include "render/render_requests.h"

#include <QSize>
#include <atomic>
#include <memory>
#include <thread>

namespace pictavo {

class Slideshow;

// The stop event and the done event of one preview run, made afresh for every run. They are
// closed exactly once: by the worker when its run came to an end by itself, or by the one who
// asked it to stop, after the worker signalled the done event.
class PreviewEvents {
public:
    AutoResetEvent& stopEvent() { return stop_; }
    AutoResetEvent& doneEvent() { return done_; }

    // Asks the run to stop (signals the stop event). True when the caller now owns the closing
    // of the events; false when the worker had already closed them (the run is over).
    bool requestStop();
    // The worker's end: closes the events when nobody asked for a stop (true); otherwise
    // signals the done event and leaves the closing to the one who asked (false).
    bool finishRun(bool stopped);
    // The closing by the one who asked for the stop (after requestStop gave true).
    void closeAfterStop();

    bool closed() const { return state_.load() == kClosed; }
    // How often the events were closed (a correct run closes them once).
    int closeCount() const { return closeCount_.load(); }

private:
    enum State : int { kOpen, kStopRequested, kClosed };
    void close();

    AutoResetEvent stop_;
    AutoResetEvent done_;
    std::atomic<int> state_{kOpen};
    std::atomic<int> closeCount_{0};
};

// A worker thread running one preview.
class PreviewRun {
public:
    virtual ~PreviewRun();
    PreviewRun(const PreviewRun&) = delete;
    PreviewRun& operator=(const PreviewRun&) = delete;

    // Starts the worker (once).
    void start();
    // Asks the worker to stop at its next frame; see PreviewEvents::requestStop.
    bool requestStop() { return events_->requestStop(); }
    // Whether the worker has finished everything (its last act).
    bool finished() const { return finished_.load(); }
    // Waits for the worker thread to end.
    void join();
    // The result of the run once it finished: 0 ended by itself, 2 stopped, 1 nothing to show.
    int result() const { return result_.load(); }
    const std::shared_ptr<PreviewEvents>& events() const { return events_; }

protected:
    PreviewRun();
    // Runs on the worker; returns the run's result.
    virtual int work() = 0;
    // Prepares the request on the starting thread before the worker runs.
    virtual void beforeStart() {}
    // Asks a worker still going to stop and waits for it; every subclass calls it in its
    // destructor, so that the worker never outlives what work() reads.
    void stopAndJoin();

private:
    std::shared_ptr<PreviewEvents> events_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    std::atomic<int> result_{0};
};

// The effects tab's sample transition: a still of the first sample picture, the transition with
// the incoming picture's motion and display time, the still again. The run keeps its own copy
// of the request and of its transition, so the caller may change or drop both while it runs. A
// random motion effect is replaced in that copy by one drawn for the run before the worker
// starts.
class TransitionPreviewRun : public PreviewRun {
public:
    explicit TransitionPreviewRun(const TransitionPreviewRequest& request);
    ~TransitionPreviewRun() override;

    // The motion effect the run shows (a random one is drawn when the run starts).
    ImageEffectType motionEffect() const { return request_.motionEffect; }

protected:
    int work() override;
    void beforeStart() override;

private:
    std::unique_ptr<TransitionSettings> transition_;
    TransitionPreviewRequest request_;
};

// The preview window's slideshow: a pause while the music starts, the whole slideshow, then a
// still of photo 0 over the last frame. At its end it posts kSlideshowPreviewEnded to the
// request's notify target (only when it was not stopped on request) and kPreviewRunEnded to the
// main window (always). The run renders a copy of the request's slideshow made when the run is
// made, so the slideshow may be edited, restored by an undo or removed while the run goes on.
class SlideshowPreviewRun : public PreviewRun {
public:
    explicit SlideshowPreviewRun(const SlideshowPreviewRequest& request);
    ~SlideshowPreviewRun() override;

protected:
    int work() override;

private:
    std::unique_ptr<const Slideshow> slideshow_;
    SlideshowPreviewRequest request_;
};

// The frame size of a transition preview: 224 x 168 for the 4:3 aspect (0), 224 x 126 for the
// wide one (1), empty for any other value.
QSize transitionPreviewSize(int aspect);

// The motion effect a random one (21) becomes for a transition preview: draw x 20 / 32767.
ImageEffectType resolvePreviewMotion(ImageEffectType effect);

} // namespace pictavo
