// The photo editor on a 12-megapixel camera photo: opening it until the canvas shows it (the
// worker's decoding for the screen and fitting, then taking it onto the canvas and composing the
// view), and saving it with two texts and one decoration burnt in (the worker's decoding at full
// size, replaying the edits, burning the overlays in and writing the file). Opening is measured
// beside the way the editor opened photos before, decoding the whole picture ("whole"), also for
// its peak memory on a 144-megapixel PNG (a fresh process per case: peak_MB, next to the floor
// of such a process). CPU time counts every thread of the process (libvips decodes on a worker
// thread of its own).

#include "huge_picture.h"

#include "camera_photos.h"
#include "edit/photo_edit_canvas.h"
#include "model/photo_item.h"
#include "offscreen_main.h"
#include "peak_memory.h"
#include "raster/raster_image.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>

namespace {

using namespace pictavo;

struct Fixture {
    QTemporaryDir dir;
    std::string photoPath;
    std::string decorationPath;
    std::string tempFolder;

    Fixture()
    {
        photoPath = bench::writeCameraPhotos(dir.path(), 1).front().toStdString();
        tempFolder = dir.filePath("work/temp").toStdString();
        decorationPath = dir.filePath("star.png").toStdString();
        QImage star(128, 128, QImage::Format_ARGB32);
        star.fill(Qt::transparent);
        QPainter painter(&star);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(250, 200, 40));
        painter.setPen(QPen(QColor(60, 50, 20), 4));
        painter.drawEllipse(QRect(10, 10, 108, 108));
        painter.end();
        if (!star.save(QString::fromStdString(decorationPath)))
            std::abort();
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

PhotoItem photoFor(const std::string& path)
{
    PhotoItem photo;
    if (!photo.create(path))
        std::abort();
    return photo;
}

// Opens the photo as the editor does and composes the view. With whole, the photo is decoded
// whole and fitted from the full picture, as the editor did before it decoded for the screen.
bool openOnce(const std::string& path, const std::string& tempFolder, bool whole)
{
    PhotoItem photo;
    if (!photo.create(path))
        return false;
    PhotoEditCanvas canvas;
    // On a worker in the dialog.
    PhotoEditCanvas::LoadedPhoto loaded;
    if (whole) {
        DecodedImage decoded = decodeImage(path);
        if (!decoded.ok())
            return false;
        loaded.fullSize = decoded.image.size();
        loaded.display = decoded.image.scaled(EditedPicture::fittedSize(loaded.fullSize),
                                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        loaded.working = std::move(decoded.image);
    } else {
        loaded = PhotoEditCanvas::loadPhoto(path);
    }
    // On the dialog's thread.
    if (!canvas.openLoaded(photo, tempFolder, std::move(loaded)).empty())
        return false;
    const QImage shown = canvas.composed();
    benchmark::DoNotOptimize(shown.constBits());
    return true;
}

const std::string& hugePng()
{
    static const std::string path = [] {
        const std::string file = fixture().dir.filePath("panorama.png").toStdString();
        if (!bench::writeHugePng(file))
            std::abort();
        return file;
    }();
    return path;
}

void BM_OpenCameraPhoto(benchmark::State& state)
{
    Fixture& f = fixture();
    const bool whole = state.range(0) == 1;
    for (auto _ : state) {
        if (!openOnce(f.photoPath, f.tempFolder, whole))
            state.SkipWithError("the photo did not open");
    }
    state.SetLabel(whole ? "whole" : "screen");
}
BENCHMARK(BM_OpenCameraPhoto)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Opening the 144-megapixel PNG: the time of one opening here, the peak memory of a fresh
// process that opens it once.
void BM_OpenHugePng(benchmark::State& state)
{
    Fixture& f = fixture();
    const bool whole = state.range(0) == 1;
    const std::string& path = hugePng(); // written once, outside the timing
    for (auto _ : state) {
        if (!openOnce(path, f.tempFolder, whole))
            state.SkipWithError("the photo did not open");
    }
    state.SetLabel(whole ? "whole" : "screen");
    state.counters["peak_MB"] =
        bench::childPeakMegabytes({whole ? "whole" : "screen", path, f.tempFolder});
}
BENCHMARK(BM_OpenHugePng)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_ProcessFloor(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
    state.counters["peak_MB"] = bench::childPeakMegabytes({"screen", "-", "-"});
}
BENCHMARK(BM_ProcessFloor)->Iterations(1);

void BM_SaveWithTwoTextsAndDecoration(benchmark::State& state)
{
    Fixture& f = fixture();
    PhotoItem photo = photoFor(f.photoPath);
    PhotoEditCanvas canvas;
    if (!canvas.openPhoto(photo, f.tempFolder).empty()) {
        state.SkipWithError("the photo did not open");
        return;
    }
    canvas.overlays().addText();
    canvas.overlays().addText()->text = "Summer by the sea";
    if (canvas.overlays().addDecoration(f.decorationPath) == nullptr) {
        state.SkipWithError("the decoration did not load");
        return;
    }
    canvas.composed(); // measures the texts, as the canvas does when it paints
    // With 1, the photo has a thumbnail, which the save makes again from the new working copy.
    if (state.range(0) == 1 && !photo.makeThumbnail(1, true)) {
        state.SkipWithError("no thumbnail");
        return;
    }
    for (auto _ : state) {
        if (!canvas.savePhotoEdits(photo, f.tempFolder).empty())
            state.SkipWithError("the working copy was not written");
    }
}
BENCHMARK(BM_SaveWithTwoTextsAndDecoration)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The canvas view while the pointer drags an overlay: one composition of the display picture
// with its overlays.
void BM_ComposeWithOverlays(benchmark::State& state)
{
    Fixture& f = fixture();
    const PhotoItem photo = photoFor(f.photoPath);
    PhotoEditCanvas canvas;
    if (!canvas.openPhoto(photo, f.tempFolder).empty()) {
        state.SkipWithError("the photo did not open");
        return;
    }
    canvas.overlays().addText()->selected = true;
    canvas.overlays().addText();
    canvas.overlays().addDecoration(f.decorationPath);
    for (auto _ : state) {
        const QImage shown = canvas.composed();
        benchmark::DoNotOptimize(shown.constBits());
    }
}
BENCHMARK(BM_ComposeWithOverlays)->Unit(benchmark::kMicrosecond);

} // namespace

using namespace pictavo;

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], bench::kPeakChildFlag) == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        initializeRaster();
        const std::string path = argv[3];
        return bench::reportPeak(path == "-" ||
                                 openOnce(path, argv[4], std::strcmp(argv[2], "whole") == 0));
    }
    return bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
