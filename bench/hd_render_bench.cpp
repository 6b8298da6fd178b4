// Render throughput at HD sizes, frames per second of one core: the pipeline alone (decoding
// the 12-megapixel photos at the size the frame needs, fitting, motion and transition drawing)
// into a sink that only counts.
//   BM_MotionFrames: a slideshow of photos with every motion kind, cut straight from one to
//     the next, timed over the frames after the opening.
//   BM_TransitionFrames: two photos and one transition of each type, timed over the frames of
//     the transition only (the incoming photo's decoding included).
// The time is the process's CPU time spent between one frame and the next, so other work on
// the machine does not count and the figure is what one core renders.

#include "camera_photos.h"

#include "effects/transition_settings.h"
#include "model/slideshow.h"
#include "render/frame_sink.h"
#include "render/render_runs.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

using namespace pictavo;

constexpr int kFps = 30;

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Adds up the CPU time spent making the frames from..to-1.
class TimingSink : public NullSink {
public:
    TimingSink(int from, int to) : from_(from), to_(to), lastDelivered_(cpuSeconds()) {}
    int deliver(RenderJob& job) override
    {
        const double now = cpuSeconds();
        const int index = static_cast<int>(frames());
        if (index >= from_ && index < to_) {
            seconds += now - lastDelivered_;
            ++timedFrames;
        }
        const int result = NullSink::deliver(job);
        lastDelivered_ = cpuSeconds();
        return result;
    }
    double seconds = 0;
    int timedFrames = 0;

private:
    int from_;
    int to_;
    double lastDelivered_;
};

const std::vector<QString>& cameraPhotos()
{
    static QTemporaryDir folder;
    static const std::vector<QString> photos = bench::writeCameraPhotos(folder.path(), 20);
    return photos;
}

// count camera photos, each shown displaySeconds after a transition of transitionSeconds, with
// the motion motionOf(i).
template <typename MotionOf>
std::unique_ptr<Slideshow> slideshowOf(int count, int displaySeconds, int transitionSeconds,
                                       TransitionType transitionType, MotionOf motionOf)
{
    auto slideshow = std::make_unique<Slideshow>("bench", QDir::tempPath().toStdString());
    const auto transition = TransitionSettings::createDefault(transitionType);
    for (int i = 0; i < count; ++i) {
        slideshow->addPhoto(cameraPhotos()[static_cast<size_t>(i)].toStdString(), PhotoSettings{});
        PhotoEffect& effect = slideshow->photo(i)->settings.effect;
        effect.displaySeconds = displaySeconds;
        effect.transitionSeconds = transitionSeconds;
        effect.imageEffectId = motionOf(i);
        effect.setTransition(transition.get());
    }
    slideshow->recomputeTiming();
    return slideshow;
}

// Runs the slideshow at the frame size once per iteration, timing the frames from..to-1, and
// reports their rate.
void runTimed(benchmark::State& state, const Slideshow& slideshow, int width, int height, int from,
              int to)
{
    double seconds = 0;
    long long frames = 0;
    for (auto _ : state) {
        TimingSink sink(from, to);
        SlideshowRun run(RenderMode::Production, slideshow, sink);
        run.prepare(width, height);
        benchmark::DoNotOptimize(run.run(kFps));
        seconds += sink.seconds;
        frames += sink.timedFrames;
    }
    state.counters["frames/s"] = seconds > 0 ? double(frames) / seconds : 0.0;
    state.counters["frames"] = double(frames);
}

// range(0) x range(1): the frame size.
void BM_MotionFrames(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    // Every pan, zoom and turning zoom once, 2 s each, straight cuts between them.
    const auto slideshow = slideshowOf(20, 2, 0, kTransitionAlpha, [](int i) { return i; });
    runTimed(state, *slideshow, width, height, kFps, 1 << 30);
}
BENCHMARK(BM_MotionFrames)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1080})
    ->Args({1080, 1920})
    ->Args({3840, 2160})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// range(0): transition type; range(1) x range(2): the frame size.
void BM_TransitionFrames(benchmark::State& state)
{
    const auto type = static_cast<TransitionType>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const int height = static_cast<int>(state.range(2));
    const auto slideshow = slideshowOf(2, 1, 2, type, [](int) { return kImageEffectNone; });
    // The opening second, then the transition's two seconds.
    runTimed(state, *slideshow, width, height, kFps, 3 * kFps);
}

void transitionCases(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"type", "w", "h"});
    for (int type = 0; type < kConcreteTransitionCount; ++type)
        bench->Args({type, 1920, 1080});
}
BENCHMARK(BM_TransitionFrames)
    ->Apply(transitionCases)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
