// Reduced decoding of large photos, the ImageMagick path and the libvips path side by side: an
// 80 x 60 thumbnail and a 1920 x 1080 frame of a 12-megapixel JPEG, a 24-megapixel HEIC and a
// 144-megapixel PNG. Besides the time, each case reports the peak memory of a fresh process that
// does the same work once (peak_MB), next to the floor of such a process (Floor/process). CPU
// time counts every thread of the process (libvips decodes on a worker thread of its own).

#include "huge_picture.h"

#include "camera_photos.h"
#include "peak_memory.h"
#include "raster/raster_image.h"
#include "raster/vips_support.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace pictavo;

enum class Picture { Jpeg12MP, Heic24MP, Png144MP };

// Each picture is written once, when a case first asks for it.
const std::string& picturePath(Picture picture)
{
    static QTemporaryDir dir;
    static std::map<Picture, std::string> made;
    auto found = made.find(picture);
    if (found != made.end())
        return found->second;
    initializeRaster();
    std::string path;
    bool ok = false;
    switch (picture) {
    case Picture::Jpeg12MP:
        path = dir.filePath("photo.jpg").toStdString();
        ok = saveImage(bench::photoLikeImage(4000, 3000), path).ok();
        break;
    case Picture::Heic24MP:
        path = dir.filePath("phone.heic").toStdString();
        ok = saveImage(bench::photoLikeImage(6000, 4000, 5), path).ok();
        break;
    case Picture::Png144MP:
        path = dir.filePath("panorama.png").toStdString();
        ok = bench::writeHugePng(path);
        break;
    }
    if (!ok) {
        std::fprintf(stderr, "the benchmark's pictures could not be written\n");
        std::abort();
    }
    return made.emplace(picture, path).first->second;
}

// One decode as the program does it for a thumbnail (fitted onto 80 x 60 white) or a frame
// (scaled to fit 1920 x 1080); false when the picture cannot be decoded.
bool decodeOnce(bool magick, const std::string& path, QSize bound)
{
    const DecodedImage decoded =
        magick ? raster_detail::decodeWithMagick(path, bound) : decodeImage(path, bound);
    if (!decoded.ok())
        return false;
    QImage result(bound, QImage::Format_RGB32);
    result.fill(Qt::white);
    const QSize fitted = decoded.fullSize.scaled(bound, Qt::KeepAspectRatio);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), fitted), decoded.image);
    painter.end();
    benchmark::DoNotOptimize(result.constBits());
    return true;
}

// The peak resident memory, in MB, of a fresh process of this program that decodes once (or,
// with "-" as the path, only starts the picture libraries).
double peakMegabytes(bool magick, const std::string& path, QSize bound)
{
    return bench::childPeakMegabytes({magick ? "magick" : "vips", path,
                                      std::to_string(bound.width()),
                                      std::to_string(bound.height())});
}

int runChild(char** argv)
{
    initializeRaster();
    const std::string path = argv[3];
    const QSize bound(std::atoi(argv[4]), std::atoi(argv[5]));
    return bench::reportPeak(path == "-" ||
                             decodeOnce(std::strcmp(argv[2], "magick") == 0, path, bound));
}

void decodeCase(benchmark::State& state, bool magick, Picture picture, QSize bound)
{
    const std::string& path = picturePath(picture);
    for (auto _ : state) {
        if (!decodeOnce(magick, path, bound)) {
            state.SkipWithError("decoding failed");
            return;
        }
    }
    state.counters["peak_MB"] = peakMegabytes(magick, path, bound);
}

void processFloor(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
    state.counters["peak_MB"] = peakMegabytes(false, "-", QSize(1, 1));
}

void registerCases()
{
    const struct {
        const char* name;
        Picture picture;
    } pictures[] = {{"jpeg12MP", Picture::Jpeg12MP},
                    {"heic24MP", Picture::Heic24MP},
                    {"png144MP", Picture::Png144MP}};
    const struct {
        const char* name;
        QSize bound;
    } uses[] = {{"Thumbnail80x60", QSize(80, 60)}, {"Frame1920x1080", QSize(1920, 1080)}};
    benchmark::RegisterBenchmark("Floor/process", processFloor)->Iterations(1);
    for (const auto& use : uses) {
        for (const auto& picture : pictures) {
            for (const bool magick : {true, false}) {
                const std::string name =
                    std::string(use.name) + "/" + picture.name + "/" + (magick ? "magick" : "vips");
                benchmark::RegisterBenchmark(name.c_str(), decodeCase, magick, picture.picture,
                                             use.bound)
                    ->Unit(benchmark::kMillisecond)
                    ->MeasureProcessCPUTime()
                    ->UseRealTime()
                    ->MinTime(1.0);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], bench::kPeakChildFlag) == 0)
        return runChild(argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerCases();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
