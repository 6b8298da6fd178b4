// The photo editor on a 12-megapixel camera photo: opening it until the canvas shows it (the
// worker's decoding and fitting, then taking it onto the canvas and composing the view), and
// saving it with two texts and one decoration burnt in.

#include "camera_photos.h"
#include "edit/photo_edit_canvas.h"
#include "model/photo_item.h"
#include "offscreen_main.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

void BM_OpenCameraPhoto(benchmark::State& state)
{
    Fixture& f = fixture();
    const PhotoItem photo = photoFor(f.photoPath);
    for (auto _ : state) {
        PhotoEditCanvas canvas;
        // On a worker in the dialog.
        PhotoEditCanvas::LoadedPhoto loaded = PhotoEditCanvas::loadPhoto(photo.originalPath);
        // On the dialog's thread.
        if (!canvas.openLoaded(photo, f.tempFolder, std::move(loaded)).empty())
            state.SkipWithError("the photo did not open");
        const QImage shown = canvas.composed();
        benchmark::DoNotOptimize(shown.constBits());
    }
}
BENCHMARK(BM_OpenCameraPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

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

int main(int argc, char** argv)
{
    return pictavo::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
