// Thumbnails of a folder of camera photos through the session's thumbnail service: 300
// 12-megapixel JPEGs at 80 x 60 on the machine's cores, then the same 300 again from the cache.

#include "camera_photos.h"
#include "offscreen_main.h"
#include "session/thumbnail_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <unistd.h>

namespace {

using namespace pictavo;

constexpr int kPhotos = 300;
const QSize kBox(80, 60);

// 300 names of a 12-megapixel photo-like JPEG.
const std::vector<QString>& photoPaths()
{
    static QTemporaryDir dir;
    static const std::vector<QString> paths = bench::writeCameraPhotos(dir.path(), kPhotos);
    return paths;
}

// Requests every photo and processes events until all have arrived.
void requestAll(ThumbnailService& service)
{
    int missing = 0;
    for (const QString& path : photoPaths())
        if (service.request(path, kBox).isNull())
            ++missing;
    // An event loop that sleeps until a delivery comes: the decoders keep both cores.
    int arrived = 0;
    QEventLoop loop;
    auto count = [&] {
        if (++arrived >= missing)
            loop.quit();
    };
    QObject::connect(&service, &ThumbnailService::thumbnailReady, &loop, count);
    QObject::connect(&service, &ThumbnailService::thumbnailFailed, &loop, count);
    if (missing > 0)
        loop.exec();
    service.disconnect();
}

void BM_ThumbnailsFirstRequest(benchmark::State& state)
{
    photoPaths();
    for (auto _ : state) {
        ThumbnailService service;
        requestAll(service);
        if (service.decodeCount() != kPhotos)
            state.SkipWithError("not every photo was decoded");
    }
}
BENCHMARK(BM_ThumbnailsFirstRequest)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ThumbnailsSecondRequest(benchmark::State& state)
{
    ThumbnailService service;
    requestAll(service);
    for (auto _ : state) {
        int cached = 0;
        for (const QString& path : photoPaths())
            cached += service.request(path, kBox).isNull() ? 0 : 1;
        if (cached != kPhotos)
            state.SkipWithError("a thumbnail was not cached");
    }
}
BENCHMARK(BM_ThumbnailsSecondRequest)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return pictavo::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
