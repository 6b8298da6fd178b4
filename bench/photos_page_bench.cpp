// 300 camera photos (4000 x 3000 JPEGs) added to a slideshow in the real Photos page, offscreen:
// the time until the first screenful of thumbnails is shown, until all 300 are, and the longest
// stall of the UI thread's event loop meanwhile.

#include "camera_photos.h"
#include "core/app_paths.h"
#include "offscreen_main.h"
#include "session/project_session.h"
#include "ui/photos/photo_import.h"
#include "ui/photos/photo_list_model.h"
#include "ui/photos/photos_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <unistd.h>

namespace {

using namespace pictavo;

constexpr int kPhotos = 300;

// Whether every row the list shows has its real thumbnail and the shown rows fill the list
// (or every photo is listed).
bool screenfulShown(const PhotosPage& page)
{
    const QListView& view = *page.thumbnailView();
    const PhotoListModel& model = *page.photoModel();
    const QRect visible = view.viewport()->rect();
    int shown = 0;
    bool reachesBottom = false;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QRect cell = view.visualRect(model.index(row));
        if (!cell.intersects(visible))
            continue;
        if (!model.thumbnailShown(row))
            return false;
        ++shown;
        reachesBottom = reachesBottom || cell.bottom() >= visible.bottom();
    }
    return shown > 0 && (reachesBottom || model.rowCount() == kPhotos);
}

void BM_PhotosPageAdd300(benchmark::State& state)
{
    QTemporaryDir photos;
    QTemporaryDir app;
    QTemporaryDir writable;
    const std::vector<QString> written = bench::writeCameraPhotos(photos.path(), kPhotos);
    const QStringList paths(written.begin(), written.end());
    setApplicationFolder(app.path().toStdString());
    setWritableFolder(writable.path().toStdString());
    for (auto _ : state) {
        ProjectSession session;
        session.startUp();
        PhotosPage page(session);
        page.resize(852, 520);
        page.show();
        QApplication::processEvents();
        session.addSlideshow("Bench");

        QElapsedTimer clock;
        QElapsedTimer sinceTick;
        double firstScreen = -1;
        double all = -1;
        qint64 longestStall = 0;
        double stallEnd = 0;
        QTimer ticker;
        ticker.setInterval(2);
        QEventLoop loop;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 stall = sinceTick.restart();
            if (stall > longestStall) {
                longestStall = stall;
                stallEnd = double(clock.nsecsElapsed()) / 1e6;
            }
            if (firstScreen < 0 && screenfulShown(page))
                firstScreen = double(clock.nsecsElapsed()) / 1e6;
            if (all < 0 && page.photoModel()->rowCount() == kPhotos &&
                page.photoModel()->thumbnailsShown() == kPhotos)
                all = double(clock.nsecsElapsed()) / 1e6;
            if (all >= 0 || clock.elapsed() >= 60000)
                loop.quit();
        });
        clock.start();
        sinceTick.start();
        ticker.start();
        page.addFiles(paths);
        // Sleeps between events, as the program's own loop does: a busy wait here would take a
        // core from the thumbnail workers.
        loop.exec();
        ticker.stop();
        if (all < 0)
            state.SkipWithError("not every thumbnail was shown within a minute");
        state.counters["first_screenful_ms"] = firstScreen;
        state.counters["all_300_ms"] = all;
        state.counters["longest_stall_ms"] = double(longestStall);
        // When the longest stall ended, from the start of the adding.
        state.counters["longest_stall_end_ms"] = stallEnd;
    }
    setApplicationFolder({});
    setWritableFolder({});
}
BENCHMARK(BM_PhotosPageAdd300)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return pictavo::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
