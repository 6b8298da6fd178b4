// The preview runs against the real clock, at the real pacing:
//   BM_StopPreviewWhileRunning  time from stopPreview to its return while an NTSC slideshow
//                               preview runs at 224 x 168 (stopped at a random moment of its
//                               first two seconds);
//   BM_SlideshowPreviewClockDrift
//                               a 60-second NTSC slideshow preview at a small frame size: how far
//                               the last frame lies from its due time, counted from the first
//                               frame (frame n due n x 33 ms after it). Reported in ms.

#include "bench_timing.h"
#include "effects/transition_settings.h"
#include "model/slideshow.h"
#include "render/frame_mailbox.h"
#include "render/frame_sink.h"
#include "render/preview_control.h"
#include "render/preview_runs.h"
#include "render/render_job.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace pictavo;
using Clock = std::chrono::steady_clock;

// A slideshow of camera-sized photos: photo 0 and `later` photos of `display` seconds each,
// every one brought in by a one-second Clock transition with a zoom.
class PreviewSlideshow {
public:
    PreviewSlideshow(int later, int display) : slideshow_("bench", folder_.path().toStdString())
    {
        std::mt19937 random(5);
        for (int i = 0; i <= later; ++i) {
            QImage image(1600, 1200, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    row[x] = qRgb((x + i * 40) & 255, (y / 5) & 255, random() & 63);
            }
            const QString path = folder_.filePath(QString("p%1.jpg").arg(i));
            image.save(path, "JPEG", 85);
            slideshow_.addPhoto(path.toStdString(), PhotoSettings());
            PhotoEffect& effect = slideshow_.photo(i)->settings.effect;
            effect.displaySeconds = display;
            effect.transitionSeconds = 1;
            effect.imageEffectId = 8 + i % 10;
            transitions_.push_back(TransitionSettings::createDefault(kTransitionClock));
            effect.setTransition(transitions_.back().get());
        }
        slideshow_.recomputeTiming();
    }
    const Slideshow& slideshow() const { return slideshow_; }

private:
    QTemporaryDir folder_;
    Slideshow slideshow_;
    std::vector<std::unique_ptr<TransitionSettings>> transitions_;
};

SlideshowPreviewRequest ntscRequest(const Slideshow& slideshow, int width, int height,
                                    FrameMailbox* frames)
{
    SlideshowPreviewRequest request;
    request.videoStandard = 0;
    request.slideshow = &slideshow;
    request.width = width;
    request.height = height;
    request.frames = frames;
    request.openingPauseMs = 0;
    return request;
}

void BM_StopPreviewWhileRunning(benchmark::State& state)
{
    const PreviewSlideshow show(3, 3);
    FrameMailbox mailbox([] {});
    const SlideshowPreviewRequest request = ntscRequest(show.slideshow(), 224, 168, &mailbox);
    std::mt19937 random(11);
    double worst = 0;
    for (auto _ : state) {
        startSlideshowPreview(request);
        while (mailbox.published() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 2000));
        const auto start = Clock::now();
        stopPreview();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds * 1000);
        shutdownPreview();
        mailbox.take();
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_StopPreviewWhileRunning)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

void BM_SlideshowPreviewClockDrift(benchmark::State& state)
{
    // 1 second of opening and 6 steps of 1 + 9 seconds: 61 seconds, 1830 frames at 30 a second
    const PreviewSlideshow show(6, 9);
    std::vector<Clock::time_point> published;
    FrameMailbox* self = nullptr;
    // every frame is taken as it is announced, so that every publish is seen
    FrameMailbox mailbox([&] {
        published.push_back(Clock::now());
        self->take();
    });
    self = &mailbox;
    const SlideshowPreviewRequest request = ntscRequest(show.slideshow(), 64, 48, &mailbox);
    double drift = 0;
    double frames = 0;
    for (auto _ : state) {
        published.clear();
        SlideshowPreviewRun run(request);
        run.start();
        run.join();
        // the last publish is the closing still, which is not paced
        const std::size_t paced = published.size() - 1;
        frames = static_cast<double>(paced);
        const double actual =
            std::chrono::duration<double, std::milli>(published[paced - 1] - published[0]).count();
        drift = actual - static_cast<double>(paced - 1) * previewFrameIntervalMs(0);
    }
    state.counters["frames"] = frames;
    state.counters["drift_ms"] = drift;
}
BENCHMARK(BM_SlideshowPreviewClockDrift)->Iterations(1)->Unit(benchmark::kSecond);

// The processor time a 60-second slideshow preview takes at the music page's 224 x 168, as a
// share of one core: the frames are taken as they come, as the preview window does.
void BM_SlideshowPreviewCpu(benchmark::State& state)
{
    const PreviewSlideshow show(6, 9);
    FrameMailbox* self = nullptr;
    FrameMailbox mailbox([&] { self->take(); });
    self = &mailbox;
    const SlideshowPreviewRequest request = ntscRequest(show.slideshow(), 224, 168, &mailbox);
    const auto cpuSeconds = [] { return bench::cpuSeconds(RUSAGE_SELF); };
    double share = 0;
    for (auto _ : state) {
        const double cpuBefore = cpuSeconds();
        const auto start = Clock::now();
        SlideshowPreviewRun run(request);
        run.start();
        run.join();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        share = 100.0 * (cpuSeconds() - cpuBefore) / wall;
    }
    state.counters["cpu_percent_of_one_core"] = share;
}
BENCHMARK(BM_SlideshowPreviewCpu)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
