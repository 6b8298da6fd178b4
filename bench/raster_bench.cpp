// Decoding speed of camera-sized photos: full size, bounded for thumbnails and frames, the
// header check used when photos are added, and the editor's resampling and saving.

#include "camera_photos.h"
#include "offscreen_main.h"
#include "raster/raster_image.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace pictavo;

// A 12-megapixel photo-like JPEG (smooth shapes with sensor-like noise), made once.
const std::string& photoPath()
{
    static QTemporaryDir dir;
    static const std::string path = [] {
        const std::string file = dir.filePath("photo.jpg").toStdString();
        const QImage image = bench::photoLikeImage(4000, 3000, 7);
        if (!saveImage(image, file).ok())
            std::abort();
        return file;
    }();
    return path;
}

// Every benchmark that takes this path shares one file, because the statics below are built once,
// on the first call. The photo is 4000 x 3000, which is 12 million pixels. If it cannot be saved
// the program aborts, since every benchmark here needs it.
void decode(benchmark::State& state, QSize bound)
{
    const std::string& path = photoPath();
    // Set once, before the timed loop: the file's size in bytes divided by 1e6, so in decimal
    // megabytes.
    state.counters["file_MB"] = double(QFileInfo(QString::fromStdString(path)).size()) / 1e6;
    for (auto _ : state) {
        // The whole decode of the file runs inside the timed loop on every iteration.
        DecodedImage decoded = decodeImage(path, bound);
        if (!decoded.ok())
            state.SkipWithError(decoded.error.c_str());
        // Keeping the pixel pointer alive stops the compiler from dropping the decode as unused.
        benchmark::DoNotOptimize(decoded.image.constBits());
    }
}

void BM_DecodeFullSize(benchmark::State& state)
{
    // Passes a default QSize, which is invalid (-1 x -1), as the bound for the full-size case.
    decode(state, QSize());
}
BENCHMARK(BM_DecodeFullSize)->Unit(benchmark::kMillisecond);

void BM_DecodeBounded80x60(benchmark::State& state)
{
    decode(state, QSize(80, 60));
}
BENCHMARK(BM_DecodeBounded80x60)->Unit(benchmark::kMillisecond);

void BM_DecodeBounded720x480(benchmark::State& state)
{
    // This is the same 720 x 480 that the render benchmark draws its frames at.
    decode(state, QSize(720, 480));
}
BENCHMARK(BM_DecodeBounded720x480)->Unit(benchmark::kMillisecond);

// A whole 80 x 60 thumbnail: bounded decode, then fitted onto white with smooth scaling.
void BM_Thumbnail80x60(benchmark::State& state)
{
    const std::string& path = photoPath();
    for (auto _ : state) {
        const DecodedImage decoded = decodeImage(path, QSize(80, 60));
        // The thumbnail is 24 bits a pixel, and it is filled white before the photo is drawn.
        QImage thumbnail(80, 60, QImage::Format_RGB888);
        thumbnail.fill(Qt::white);
        QPainter painter(&thumbnail);
        // Smooth scaling filters the pixels instead of picking the nearest one, and that cost is
        // part of the timing.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawing into the full 80 x 60 rectangle scales the decoded image to exactly that size,
        // whatever its shape.
        painter.drawImage(QRect(0, 0, 80, 60), decoded.image);
        painter.end();
        benchmark::DoNotOptimize(thumbnail.constBits());
    }
}
BENCHMARK(BM_Thumbnail80x60)->Unit(benchmark::kMillisecond);

void BM_HeaderCheck(benchmark::State& state)
{
    const std::string& path = photoPath();
    for (auto _ : state) {
        const ImageProbe probe = probeImage(path);
        if (!probe.ok())
            state.SkipWithError(probe.error.c_str());
        benchmark::DoNotOptimize(probe.size);
    }
}
BENCHMARK(BM_HeaderCheck)->Unit(benchmark::kMicrosecond);

// Adding 200 photos checks 200 headers.
void BM_HeaderCheck200(benchmark::State& state)
{
    const std::string& path = photoPath();
    for (auto _ : state) {
        // Each iteration is a batch of 200 probes, so one photo costs the reported time divided by
        // 200. For example, 4 ms is 20 µs a photo.
        for (int i = 0; i < 200; ++i)
            benchmark::DoNotOptimize(probeImage(path).size);
    }
}
BENCHMARK(BM_HeaderCheck200)->Unit(benchmark::kMillisecond);

void BM_ResampleToDisplay(benchmark::State& state)
{
    // The photo is decoded once, before the loop, so only the resampling is timed.
    const QImage full = decodeImage(photoPath()).image;
    for (auto _ : state)
        benchmark::DoNotOptimize(resample(full, QSize(640, 480)).constBits());
}
BENCHMARK(BM_ResampleToDisplay)->Unit(benchmark::kMillisecond);

void BM_RotateRight90(benchmark::State& state)
{
    const QImage full = decodeImage(photoPath()).image;
    for (auto _ : state)
        benchmark::DoNotOptimize(rotateRight90(full).constBits());
}
BENCHMARK(BM_RotateRight90)->Unit(benchmark::kMillisecond);

void BM_SaveBmp(benchmark::State& state)
{
    const QImage full = decodeImage(photoPath()).image;
    // The same file is overwritten on every iteration. It is removed with the folder when the
    // function returns.
    QTemporaryDir dir;
    const std::string path = dir.filePath("copy.bmp").toStdString();
    for (auto _ : state) {
        if (!saveBmp(full, path).ok())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveBmp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return pictavo::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
