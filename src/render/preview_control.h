#pragma once

// Starting and stopping previews. At most one preview runs in the process: starting one first
// stops the one that runs. The user-interface thread starts and stops previews; the workers
// only clear previewRunning as they end.

#include "render/render_requests.h"

#include <atomic>
#include <memory>

namespace pictavo {

class PreviewEvents;
class Slideshow;

// Set by a start, cleared by the worker as it ends.
extern std::atomic<bool> previewRunning;
// Set only while stopPreview waits for the worker.
extern std::atomic<bool> previewStopping;

// The music that plays along with a slideshow preview (the music player implements it).
class AudioPreview {
public:
    virtual ~AudioPreview() = default;
    virtual void stop() = 0;
    // Plays the music list of the slideshow.
    virtual void start(const Slideshow& slideshow) = 0;
};

// Stops a running preview and starts the sample transition of the request on a worker of its
// own; the run works on its own copy of the request (a random motion effect is drawn for it).
// Returns 0.
int startTransitionPreview(const TransitionPreviewRequest& request);

// Returns 1 without doing anything while a preview is being stopped. Otherwise stops the audio
// preview, stops a running preview, starts the audio preview of musicOf (the project's first
// slideshow; the request's slideshow when null) and the slideshow preview of the request on a
// worker of its own, and returns 0. The run renders its own copy of the slideshow.
int startSlideshowPreview(const SlideshowPreviewRequest& request, AudioPreview* audio = nullptr,
                          const Slideshow* musicOf = nullptr);

// Asks the running preview to stop and waits until its worker has answered (or has ended by
// itself), processing the calling thread's events meanwhile so that its windows stay live.
// Returns at once when no preview runs or a stop is already under way.
void stopPreview();

// Stops the running preview and waits for its worker thread to end (the program's end; tests).
void shutdownPreview();

// The events of the preview started last (null before the first start): tests look at how
// often they were closed.
std::shared_ptr<PreviewEvents> lastPreviewEvents();

} // namespace pictavo
