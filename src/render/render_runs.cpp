/*
 * Implements the two run drivers on top of the shared frame pipeline. SlideshowRun adapts its
 * Slideshow to RenderSource by photo index, and TransitionSampleRun answers every index from the
 * request's fixed pictures, motion and transition. Each constructor points its job at its own
 * source and the caller's sink. prepare must succeed before anything is drawn: the drawing calls
 * return early while the canvas is null.
 */
#include "render/render_runs.h"

#include "core/result_codes.h"
#include "effects/transition_settings.h"
#include "model/slideshow.h"
#include "render/frame_sink.h"
#include "render/transition_renderer.h"

#include <algorithm>
#include <climits>

namespace pictavo {

SlideshowRun::Source::Source(const Slideshow& slideshow, QRgb background)
    : slideshow_(slideshow), background_(background)
{
}

std::string SlideshowRun::Source::photoPath(int index) const
{
    // An index with no photo gives an empty path, a null transition and no motion effect rather
    // than failing.
    const PhotoItem* photo = slideshow_.photo(index);
    return photo != nullptr ? photo->workingPath : std::string();
}

const TransitionSettings* SlideshowRun::Source::transition(int index) const
{
    const PhotoItem* photo = slideshow_.photo(index);
    return photo != nullptr ? photo->settings.effect.transition.get() : nullptr;
}

ImageEffectType SlideshowRun::Source::motionEffect(int index) const
{
    const PhotoItem* photo = slideshow_.photo(index);
    return photo != nullptr ? photo->settings.effect.imageEffectId : kImageEffectNone;
}

SlideshowRun::SlideshowRun(RenderMode mode, const Slideshow& slideshow, FrameSink& sink,
                           QRgb background)
    : slideshow_(slideshow), source_(slideshow, background)
{
    job_.mode = mode;
    job_.source = &source_;
    job_.sink = &sink;
}

bool SlideshowRun::prepare(int width, int height)
{
    return prepareJobFrame(job_, width, height);
}

int SlideshowRun::run(int framesPerSecond)
{
    return runSlideshowSteps(job_, slideshow_, framesPerSecond);
}

void SlideshowRun::showClosingStill()
{
    // A null canvas means prepare was never called or failed, so no still is drawn or shown.
    if (job_.canvas.isNull())
        return;
    drawPhotoStill(job_, source_.photoPath(0));
    if (job_.sink != nullptr)
        job_.sink->showStill(job_);
}

TransitionSampleRun::TransitionSampleRun(const TransitionPreviewRequest& request, FrameSink& sink)
    : request_(request), source_(request)
{
    job_.mode = RenderMode::TransitionPreview;
    job_.source = &source_;
    job_.sink = &sink;
}

bool TransitionSampleRun::prepare(int width, int height)
{
    return prepareJobFrame(job_, width, height);
}

int TransitionSampleRun::showStill()
{
    if (job_.canvas.isNull())
        return kResultOk;
    return renderOpening(job_);
}

int TransitionSampleRun::runTransition(int stepFrames, int transitionFrames)
{
    // A request without a transition maps to -1, which fails the concrete-type check, so the run
    // returns kResultFailed and draws nothing.
    const TransitionType type = request_.transition != nullptr ? request_.transition->type()
                                                               : static_cast<TransitionType>(-1);
    if (!isConcreteTransition(type) || job_.canvas.isNull())
        return kResultFailed;
    // Resetting the counter starts the motion frame index at 0 for each call.
    job_.counter = 0;
    job_.stepFrames = stepFrames;
    job_.transitionFrames = transitionFrames;
    return renderTransitionStep(type, job_);
}

int TransitionSampleRun::runTransition(int framesPerSecond)
{
    // Seconds are multiplied in long long and clamped to 0..INT_MAX. For example, 25 fps with 4
    // display and 2 transition seconds gives 150 step frames, the first 50 of them transition
    // frames.
    const auto frames = [framesPerSecond](long long seconds) {
        return static_cast<int>(std::clamp<long long>(framesPerSecond * seconds, 0, INT_MAX));
    };
    return runTransition(
        frames(static_cast<long long>(request_.displaySeconds) + request_.transitionSeconds),
        frames(request_.transitionSeconds));
}

} // namespace pictavo
