#pragma once

// The drivers of the frame pipeline on the caller's thread. A driver owns the run's state (the
// RenderJob, its canvas and photo frame) and what the run shows; the caller supplies the sink
// the frames go to and, optionally, an event that stops the run at its next frame.
//   SlideshowRun         a slideshow: the opening, then a step per later photo (the production
//                        run, the slideshow preview's worker, pictavo-make's frame files);
//   TransitionSampleRun  one sample transition after a still of the outgoing picture (the
//                        transition preview's worker, the effect cover pictures).

#include "render/render_job.h"
#include "render/render_requests.h"

namespace pictavo {

class AutoResetEvent;
class FrameSink;
class Slideshow;

class SlideshowRun {
public:
    SlideshowRun(RenderMode mode, const Slideshow& slideshow, FrameSink& sink,
                 QRgb background = kDefaultBackground);
    SlideshowRun(const SlideshowRun&) = delete;
    SlideshowRun& operator=(const SlideshowRun&) = delete;

    // Creates the frame pictures for width x height; false when the size is empty or they
    // cannot be allocated.
    bool prepare(int width, int height);
    // The event the sink tests after every frame (null: the run is not stopped).
    void setStopEvent(AutoResetEvent* event) { job_.stopEvent = event; }
    // Milliseconds between frames of a paced sink.
    void setFrameInterval(int milliseconds) { job_.frameIntervalMs = milliseconds; }

    // The opening and every step at so many frames per second: 0 when every frame went out, 2
    // when stopped, the sink's code when it refused a frame, 1 for a slideshow without photos.
    int run(int framesPerSecond);

    // Photo 0 fitted whole and centred, drawn over the last frame and shown as a still (the end
    // of a preview).
    void showClosingStill();

    // The engine's state of the run (tests and benchmarks look into it).
    RenderJob& job() { return job_; }
    const Slideshow& slideshow() const { return slideshow_; }

private:
    class Source : public RenderSource {
    public:
        Source(const Slideshow& slideshow, QRgb background);
        std::string photoPath(int index) const override;
        const TransitionSettings* transition(int index) const override;
        ImageEffectType motionEffect(int index) const override;
        QRgb background() const override { return background_; }

    private:
        const Slideshow& slideshow_;
        QRgb background_;
    };

    const Slideshow& slideshow_;
    Source source_;
    RenderJob job_;
};

class TransitionSampleRun {
public:
    // Reads the request's pictures, motion, transition and background (not its frame target).
    TransitionSampleRun(const TransitionPreviewRequest& request, FrameSink& sink);
    TransitionSampleRun(const TransitionSampleRun&) = delete;
    TransitionSampleRun& operator=(const TransitionSampleRun&) = delete;

    bool prepare(int width, int height);
    void setStopEvent(AutoResetEvent* event) { job_.stopEvent = event; }
    void setFrameInterval(int milliseconds) { job_.frameIntervalMs = milliseconds; }

    // The outgoing picture as a still (starts the sink's clock); always 0.
    int showStill();
    // The request's transition over stepFrames frames, the first transitionFrames of them
    // transition frames: 0, 2 when stopped, 1 when the request holds no transition of 0..17
    // (nothing is drawn).
    int runTransition(int stepFrames, int transitionFrames);
    // The same with the request's seconds at so many frames per second.
    int runTransition(int framesPerSecond);

    RenderJob& job() { return job_; }

private:
    class Source : public RenderSource {
    public:
        explicit Source(const TransitionPreviewRequest& request) : request_(request) {}
        std::string photoPath(int) const override { return request_.secondImagePath; }
        const TransitionSettings* transition(int) const override { return request_.transition; }
        ImageEffectType motionEffect(int) const override { return request_.motionEffect; }
        QRgb background() const override { return request_.background; }
        std::string stillPath() const override { return request_.firstImagePath; }

    private:
        const TransitionPreviewRequest& request_;
    };

    const TransitionPreviewRequest& request_;
    Source source_;
    RenderJob job_;
};

} // namespace pictavo
