// Thumbnails of a folder of camera photos through the session's thumbnail service: 300
// 12-megapixel JPEGs at 80 x 60 on the machine's cores, then the same 300 again from the cache.

#include "raster/raster_image.h"
#include "session/thumbnail_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

// 300 names of a 12-megapixel photo-like JPEG (hard links of one file: every name is decoded
// on its own, the disk holds one copy).
const std::vector<QString>& photoPaths()
{
    static QTemporaryDir dir;
    static const std::vector<QString> paths = [] {
        const std::string first = dir.filePath("photo_000.jpg").toStdString();
        QImage image(4000, 3000, QImage::Format_RGB32);
        std::mt19937 random(11);
        std::uniform_int_distribution<int> noise(-6, 6);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const double wave = 60.0 * std::sin(x / 170.0) * std::cos(y / 230.0);
                line[x] = qRgb(std::clamp(int(120 + wave + x / 40) + noise(random), 0, 255),
                               std::clamp(int(100 - wave + y / 30) + noise(random), 0, 255),
                               std::clamp(int(140 + wave / 2) + noise(random), 0, 255));
            }
        }
        if (!saveImage(image, first).ok())
            std::abort();
        std::vector<QString> names{QString::fromStdString(first)};
        for (int i = 1; i < kPhotos; ++i) {
            const QString name = dir.filePath(QString("photo_%1.jpg").arg(i, 3, 10, QChar('0')));
            if (::link(first.c_str(), name.toLocal8Bit().constData()) != 0)
                std::abort();
            names.push_back(name);
        }
        return names;
    }();
    return paths;
}

// Requests every photo and processes events until all have arrived.
void requestAll(ThumbnailService& service)
{
    int missing = 0;
    for (const QString& path : photoPaths())
        if (service.request(path, kBox).isNull())
            ++missing;
    int arrived = 0;
    QObject::connect(&service, &ThumbnailService::thumbnailReady, [&] { ++arrived; });
    QObject::connect(&service, &ThumbnailService::thumbnailFailed, [&] { ++arrived; });
    while (arrived < missing)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
