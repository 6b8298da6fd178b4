#include "render/preview_control.h"

#include "render/preview_runs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <memory>
#include <mutex>

namespace pictavo {

std::atomic<bool> previewRunning{false};
std::atomic<bool> previewStopping{false};

namespace {

// The preview run started last. Kept after its end until the next start or the shutdown, so
// that its worker thread is always joined.
struct PreviewSlot {
    std::mutex mutex;
    std::shared_ptr<PreviewRun> run;

    std::shared_ptr<PreviewRun> current()
    {
        std::lock_guard lock(mutex);
        return run;
    }
    // The previous run is waited for before the new one is set.
    void replace(std::shared_ptr<PreviewRun> next)
    {
        std::shared_ptr<PreviewRun> previous;
        {
            std::lock_guard lock(mutex);
            previous = std::move(run);
        }
        if (previous)
            previous->join();
        previous.reset();
        std::lock_guard lock(mutex);
        run = std::move(next);
    }
};

PreviewSlot& slot()
{
    static PreviewSlot instance;
    return instance;
}

void startRun(std::shared_ptr<PreviewRun> run)
{
    // The last worker may still be drawing its closing still; it ends before the flag is set
    // for the new one, so that it cannot clear it.
    slot().replace(nullptr);
    previewRunning.store(true);
    run->start();
    slot().replace(std::move(run));
}

} // namespace

int startTransitionPreview(const TransitionPreviewRequest& request)
{
    stopPreview();
    startRun(std::make_shared<TransitionPreviewRun>(request));
    return 0;
}

int startSlideshowPreview(const SlideshowPreviewRequest& request, AudioPreview* audio,
                          const Slideshow* musicOf)
{
    if (previewStopping.load())
        return 1;
    if (audio != nullptr)
        audio->stop();
    stopPreview();
    const Slideshow* music = musicOf != nullptr ? musicOf : request.slideshow;
    if (audio != nullptr && music != nullptr)
        audio->start(*music);
    startRun(std::make_shared<SlideshowPreviewRun>(request));
    return 0;
}

void stopPreview()
{
    if (!previewRunning.load() || previewStopping.load())
        return;
    const std::shared_ptr<PreviewRun> run = slot().current();
    if (!run)
        return;
    previewStopping.store(true);
    const std::shared_ptr<PreviewEvents> events = run->events();
    if (events->requestStop()) {
        // The worker answers at its next frame; a worker that ended by itself meanwhile never
        // signals, so its end also ends the wait.
        while (!events->doneEvent().waitFor(std::chrono::milliseconds(1)) && !run->finished()) {
            if (QCoreApplication::instance() != nullptr && !QCoreApplication::closingDown())
                QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        events->closeAfterStop();
    }
    previewStopping.store(false);
}

void shutdownPreview()
{
    stopPreview();
    slot().replace(nullptr);
}

std::shared_ptr<PreviewEvents> lastPreviewEvents()
{
    const std::shared_ptr<PreviewRun> run = slot().current();
    return run ? run->events() : nullptr;
}

} // namespace pictavo
