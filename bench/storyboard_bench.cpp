// The Effects page's storyboard on a slideshow of 500 camera photos (4000 x 3000 JPEGs),
// offscreen: attaching the slideshow, then scrolling through it one cell every 16 ms with the
// event loop running. Reports the time of one repaint of the strip, the longest stall of the
// UI thread's event loop, how long after the last step the last screenful of thumbnails is in,
// and how many thumbnails were decoded on the way.

#include "camera_photos.h"
#include "core/app_paths.h"
#include "offscreen_main.h"
#include "session/project_session.h"
#include "ui/effects/storyboard_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace pictavo;

constexpr int kPhotos = 500;

double milliseconds(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// Whether every photo cell in sight has its thumbnail cached.
bool screenfulShown(ProjectSession& session, const StoryboardView& strip)
{
    const Slideshow& show = *session.project().slideshow(0);
    const int last = std::min(show.photoCount(), strip.firstVisible() + strip.visibleCellCount());
    for (int cell = strip.firstVisible(); cell < last; ++cell) {
        const QString path = QString::fromStdString(show.photo(cell)->workingPath);
        if (session.thumbnails().cached(path, QSize(80, 60)).isNull())
            return false;
    }
    return true;
}

void BM_StoryboardScroll500(benchmark::State& state)
{
    QTemporaryDir photos;
    QTemporaryDir app;
    QTemporaryDir writable;
    std::vector<std::string> paths;
    for (const QString& path : bench::writeCameraPhotos(photos.path(), kPhotos))
        paths.push_back(path.toStdString());
    setApplicationFolder(app.path().toStdString());
    setWritableFolder(writable.path().toStdString());
    for (auto _ : state) {
        ProjectSession session;
        session.startUp();
        session.addSlideshow("Bench");
        if (session.addPhotos(0, paths) != kPhotos) {
            state.SkipWithError("the photos were not all added");
            break;
        }
        StoryboardView strip(session);
        strip.resize(620, strip.sizeHint().height());
        strip.show();
        QApplication::processEvents();

        QElapsedTimer attachClock;
        attachClock.start();
        strip.attachSlideshow(0);
        strip.repaint();
        const double attachMs = milliseconds(attachClock);

        QElapsedTimer clock;
        QElapsedTimer sinceTick;
        qint64 longestStall = 0;
        double paintTotal = 0;
        double paintMax = 0;
        int steps = 0;
        double scrolledAt = -1;
        double lastScreenAt = -1;
        QEventLoop loop;
        QTimer ticker;
        ticker.setInterval(2);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceTick.restart());
            if (scrolledAt >= 0 && screenfulShown(session, strip)) {
                lastScreenAt = milliseconds(clock) - scrolledAt;
                loop.quit();
            }
            if (clock.elapsed() >= 60000)
                loop.quit();
        });
        QTimer scroller;
        scroller.setInterval(16);
        QObject::connect(&scroller, &QTimer::timeout, [&] {
            if (strip.firstVisible() >= strip.scrollBar()->maximum()) {
                scroller.stop();
                scrolledAt = milliseconds(clock);
                return;
            }
            strip.setFirstVisible(strip.firstVisible() + 1);
            QElapsedTimer paint;
            paint.start();
            strip.repaint();
            const double took = milliseconds(paint);
            paintTotal += took;
            paintMax = std::max(paintMax, took);
            ++steps;
        });
        clock.start();
        sinceTick.start();
        ticker.start();
        scroller.start();
        // Sleeps between events, as the program's own loop does.
        loop.exec();
        if (lastScreenAt < 0)
            state.SkipWithError("the last screenful was not shown within a minute");
        state.counters["attach_ms"] = attachMs;
        state.counters["repaint_mean_ms"] = steps > 0 ? paintTotal / steps : 0.0;
        state.counters["repaint_max_ms"] = paintMax;
        state.counters["longest_stall_ms"] = double(longestStall);
        state.counters["last_screen_after_ms"] = lastScreenAt;
        state.counters["decodes"] = double(session.thumbnails().decodeCount());
    }
    setApplicationFolder({});
    setWritableFolder({});
}
BENCHMARK(BM_StoryboardScroll500)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return pictavo::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
