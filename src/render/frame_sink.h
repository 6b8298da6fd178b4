#pragma once

// Where finished frames go: a paced preview, the encoder, nowhere (benchmarks), or PNG files.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace pictavo {

struct RenderJob;

// A millisecond tick that wraps around (unsigned 32-bit arithmetic on differences).
std::uint32_t currentTick();

// A millisecond tick and a sleep of so many milliseconds: the clock a paced preview keeps to.
// Either may be left empty for the real one (tests put in their own).
struct PreviewClock {
    std::function<std::uint32_t()> tick;
    std::function<void(int milliseconds)> sleep;
};

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Takes the finished frame on job.canvas (inside job.frameRect). 0 = go on, 2 = a stop was
    // requested, any other value ends the run with that code. The canvas is not changed.
    virtual int deliver(RenderJob& job) = 0;
    // Shows the canvas as a still: no pacing, no stop test (the transition preview's stills).
    virtual void showStill(RenderJob& job);
    // The run's clock starts (the opening): a paced sink counts its frames from here.
    virtual void startClock(RenderJob& job);
    // The picture file of photo `index` could not be read (the reason is the decoder's); its
    // frames show the background. Nothing by default.
    virtual void photoUnreadable(int /*index*/, const std::string& /*path*/,
                                 const std::string& /*reason*/)
    {
    }
};

// The preview: frame n after the start of the run's clock is shown no earlier than
// start + n x job.frameIntervalMs (it sleeps until then and never drops a frame), so the preview
// keeps to the clock of its start however long single frames take to draw; a frame that is late
// goes out at once. Each frame is handed to the callback as a copy of its own (the preview runs
// publish it to their frame mailbox), then the job's stop event is tested without waiting. On
// the real clock a stop that comes while the sink waits for a frame's time ends the run at once,
// without that frame.
class PreviewSink : public FrameSink {
public:
    using FrameCallback = std::function<void(const QImage& frame)>;
    using Clock = PreviewClock;

    explicit PreviewSink(FrameCallback callback, Clock clock = {});
    int deliver(RenderJob& job) override;
    void showStill(RenderJob& job) override;
    void startClock(RenderJob& job) override;
    // The tick the run's clock started at, and the frames paced since.
    std::uint32_t startTick() const { return start_; }
    long long pacedFrames() const { return paced_; }

private:
    void present(const RenderJob& job);
    // Waits so many milliseconds; true when the job's stop event was signalled meanwhile (the
    // frame is then not shown).
    bool waitForStop(RenderJob& job, int milliseconds);

    FrameCallback callback_;
    Clock clock_;
    bool realSleep_;
    bool started_ = false;
    std::uint32_t start_ = 0;
    long long paced_ = 0;
};

// Takes every frame and only counts it; tests the job's stop event (benchmarks, tests).
class NullSink : public FrameSink {
public:
    int deliver(RenderJob& job) override;
    long long frames() const { return frames_; }

private:
    long long frames_ = 0;
};

// Writes every frame as "<folder>/<prefix>NNNNNN.png" (for checking transitions by eye and for
// debugging). The folder must exist. A file that cannot be written ends the run with 1 (the
// reason goes to the log); the job's stop event is tested after every frame.
class FrameDumpSink : public FrameSink {
public:
    explicit FrameDumpSink(std::string folder, std::string prefix = "frame_");
    int deliver(RenderJob& job) override;
    int framesWritten() const { return written_; }

private:
    std::string folder_;
    std::string prefix_;
    int written_ = 0;
};

} // namespace pictavo
