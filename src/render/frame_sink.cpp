/*
 * Implements the frame sinks. PreviewSink paces frames against its own clock: startClock records
 * the start tick, each deliver counts one frame, waits until paced_ times the interval after the
 * start, then hands a cropped copy to the callback and tests the stop event. NullSink only counts,
 * and FrameDumpSink writes numbered PNG files. Each deliver returns kResultOk, kResultStopped or
 * kResultFailed.
 */
#include "render/frame_sink.h"

#include "core/auto_reset_event.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "render/render_job.h"

#include <QFileInfo>
#include <QImageWriter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace pictavo {

namespace {

// A null event means no stop can be asked for.
bool stopRequested(AutoResetEvent* event)
{
    return event != nullptr && event->test();
}

} // namespace

std::uint32_t currentTick()
{
    // Steady milliseconds cut to 32 bits, so the tick wraps after about 49.7 days; only
    // differences of ticks are used.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void FrameSink::showStill(RenderJob&)
{
}

void FrameSink::startClock(RenderJob& job)
{
    job.lastPresentTick = currentTick();
}

// realSleep_ is decided from the caller's clock before the empty members are filled in with the
// real ones.
PreviewSink::PreviewSink(FrameCallback callback, Clock clock)
    : callback_(std::move(callback)), clock_(std::move(clock)), realSleep_(!clock_.sleep)
{
    if (!clock_.tick)
        clock_.tick = currentTick;
    if (!clock_.sleep)
        clock_.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

bool PreviewSink::waitForStop(RenderJob& job, int milliseconds)
{
    // On the real clock the wait for the frame's time is a wait for the stop event, so that a
    // stop is answered at once rather than after the rest of the interval.
    if (realSleep_ && job.stopEvent != nullptr)
        return job.stopEvent->waitFor(std::chrono::milliseconds(milliseconds));
    clock_.sleep(milliseconds);
    return false;
}

void PreviewSink::startClock(RenderJob& job)
{
    start_ = clock_.tick();
    paced_ = 0;
    started_ = true;
    job.lastPresentTick = start_;
}

void PreviewSink::present(const RenderJob& job)
{
    if (callback_)
        callback_(job.canvas.copy(job.frameRect));
}

int PreviewSink::deliver(RenderJob& job)
{
    // A deliver without an earlier startClock starts the clock at its first frame.
    if (!started_)
        startClock(job);
    ++paced_;
    if (job.frameIntervalMs > 0) {
        // Due time relative to the start; differences in unsigned 32-bit arithmetic, so a tick
        // that wraps around changes nothing.
        const std::uint32_t due = static_cast<std::uint32_t>(
            static_cast<unsigned long long>(paced_) * static_cast<unsigned>(job.frameIntervalMs));
        const std::uint32_t elapsed = clock_.tick() - start_;
        // A frame that is already late skips the wait.
        if (elapsed < due && waitForStop(job, static_cast<int>(due - elapsed)))
            return kResultStopped;
    }
    job.lastPresentTick = clock_.tick();
    present(job);
    return stopRequested(job.stopEvent) ? kResultStopped : kResultOk;
}

void PreviewSink::showStill(RenderJob& job)
{
    present(job);
}

int NullSink::deliver(RenderJob& job)
{
    ++frames_;
    return stopRequested(job.stopEvent) ? kResultStopped : kResultOk;
}

FrameDumpSink::FrameDumpSink(std::string folder, std::string prefix)
    : folder_(std::move(folder)), prefix_(std::move(prefix))
{
}

int FrameDumpSink::deliver(RenderJob& job)
{
    char number[16];
    // The count is padded to six digits: frame 42 becomes frame_000042.png.
    std::snprintf(number, sizeof number, "%06d", written_);
    const std::string path = folder_ + "/" + prefix_ + number + ".png";
    QImageWriter writer(QString::fromStdString(path), "png");
    if (!writer.write(job.canvas.copy(job.frameRect))) {
        writeLog("Frame dump: cannot write " + path + ": " + writer.errorString().toStdString());
        return kResultFailed;
    }
    ++written_;
    return stopRequested(job.stopEvent) ? kResultStopped : kResultOk;
}

} // namespace pictavo
