// The window's thread while the session works: the longest stall of its event loop while 50
// camera photos are turned and the turn is undone (a probe timer ticks every 2 ms and records
// the longest gap), and the memory the undo history of 1,000 commands on a 500-photo project
// holds.

#include "camera_photos.h"
#include "offscreen_main.h"
#include "session/project_opening.h"
#include "session/project_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

using namespace pictavo;

namespace {

// The longest time between two ticks of a 2 ms timer while work runs through the event loop.
class StallProbe {
public:
    // The timer fires only when this thread's event loop runs, so a long gap between ticks is time
    // the loop spent blocked.
    StallProbe()
    {
        // Each tick compares the clock with the previous tick; a gap near 2 ms means the loop was
        // idle.
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    // The probe is reused for several measurements, so each start resets the clock and both
    // counters; last_ = 0 matches the clock's new zero.
    void start()
    {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    double stop()
    {
        timer_.stop();
        // The gap from the last tick to now is counted too, so work that blocks to the very end
        // still shows. For example, 7,500,000 ns returns 7.5 ms.
        longest_ = std::max(longest_, clock_.nsecsElapsed() - last_);
        return double(longest_) / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// WaitForMoreEvents sleeps when nothing is pending instead of spinning. The last pass delivers
// events posted just as busy turned false.
void runEventsWhile(const std::function<bool()>& busy)
{
    while (busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

// CPU time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Reads the VmRSS line of Linux's /proc/self/status, in kB; atol skips the spaces and stops at "
// kB", so "VmRSS:   12345 kB" gives 12345. Returns -1 when the line is missing.
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

void BM_TurnFiftyCameraPhotosAndUndo(benchmark::State& state)
{
    QTemporaryDir photos;
    QTemporaryDir app;
    QTemporaryDir writable;
    const std::vector<QString> files = bench::writeCameraPhotos(photos.path(), 50);
    std::vector<std::string> paths;
    for (const QString& file : files)
        paths.push_back(file.toStdString());
    double turnStall = 0;
    double undoStall = 0;
    double seconds = 0;
    double windowCpu = 0;
    for (auto _ : state) {
        ProjectSession session;
        session.startUp(app.path().toStdString(), writable.path().toStdString());
        session.addSlideshow("Camera");
        session.addPhotos(0, paths);
        // The background work from adding photos is awaited before the probe starts, so it is not
        // counted in the turn's stall.
        session.waitForWorkers();
        StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        probe.start();
        const double cpuBefore = threadCpuMs();
        session.rotatePhotos(0, session.allPhotos(0), true);
        runEventsWhile([&] { return session.turnsRunning(); });
        // The maximum over iterations is kept, although Iterations(1) runs only one.
        turnStall = std::max(turnStall, probe.stop());
        windowCpu = threadCpuMs() - cpuBefore;
        seconds = clock.elapsed() / 1000.0;
        probe.start();
        session.undo();
        // The undo stall covers the undo call and one pass of the events it posts.
        QCoreApplication::processEvents();
        undoStall = std::max(undoStall, probe.stop());
        // The undo's background work is finished before the session is destroyed at the end of the
        // iteration.
        session.waitForWorkers();
    }
    state.counters["turn_stall_ms"] = turnStall;
    state.counters["undo_stall_ms"] = undoStall;
    state.counters["turn_seconds"] = seconds;
    // The window thread's own work during the turn (events, the probe, the step that lands).
    state.counters["window_cpu_ms"] = windowCpu;
}
BENCHMARK(BM_TurnFiftyCameraPhotosAndUndo)->Iterations(1)->Unit(benchmark::kSecond);

void BM_OpenTenThousandPhotoProject(benchmark::State& state)
{
    QTemporaryDir photos;
    QTemporaryDir app;
    QTemporaryDir writable;
    // One small picture under 10,000 names (hard links), in a project saved beside them.
    QImage small(64, 48, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    const QString first = QDir(photos.path()).filePath("p00000.png");
    small.save(first);
    std::vector<std::string> paths{first.toStdString()};
    for (int i = 1; i < 10000; ++i) {
        const QString name =
            QDir(photos.path()).filePath(QString("p%1.png").arg(i, 5, 10, QChar('0')));
        // A failed hard link aborts the run, since the benchmark needs all 10,000 names.
        if (::link(first.toLocal8Bit().constData(), name.toLocal8Bit().constData()) != 0)
            std::abort();
        paths.push_back(name.toStdString());
    }
    const std::string file = QDir(writable.path()).filePath("many.prg").toStdString();
    {
        // This session lives in its own scope, so it is gone before the timed opens begin.
        ProjectSession session;
        session.startUp(app.path().toStdString(), writable.path().toStdString());
        session.addSlideshow("Many");
        session.addPhotos(0, paths);
        session.waitForWorkers();
        if (!session.saveProjectAs(file))
            std::abort();
    }
    double readStall = 0;
    double adoptStall = 0;
    double seconds = 0;
    for (auto _ : state) {
        ProjectSession session;
        session.startUp(app.path().toStdString(), writable.path().toStdString());
        ProjectOpening opening;
        StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        probe.start();
        opening.start(file);
        // Reading happens while ProjectOpening runs, and the probe sees how much it blocks the
        // loop.
        runEventsWhile([&] { return opening.running(); });
        readStall = std::max(readStall, probe.stop());
        std::shared_ptr<OpenedProject> opened = opening.takeResult();
        probe.start();
        // Adopting the result is timed separately, as the stall on the window thread once reading
        // is done.
        session.adoptOpenedProject(*opened);
        QCoreApplication::processEvents();
        adoptStall = std::max(adoptStall, probe.stop());
        seconds = clock.elapsed() / 1000.0;
        // A count other than 10,000 marks the run as failed rather than reporting the timings.
        if (session.project().totalPhotoCount() != 10000)
            state.SkipWithError("the project did not open whole");
        session.waitForWorkers();
    }
    state.counters["read_stall_ms"] = readStall;
    state.counters["adopt_stall_ms"] = adoptStall;
    state.counters["open_seconds"] = seconds;
}
BENCHMARK(BM_OpenTenThousandPhotoProject)->Iterations(1)->Unit(benchmark::kSecond);

void BM_HistoryOfAThousandCommands(benchmark::State& state)
{
    QTemporaryDir photos;
    QTemporaryDir app;
    QTemporaryDir writable;
    std::vector<std::string> paths;
    QImage small(64, 48, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    for (int i = 0; i < 500; ++i) {
        const QString path = QDir(photos.path()).filePath(QString("p%1.png").arg(i));
        small.save(path);
        paths.push_back(path.toStdString());
    }
    long grownKb = 0;
    for (auto _ : state) {
        ProjectSession session;
        session.startUp(app.path().toStdString(), writable.path().toStdString());
        session.addSlideshow("Many");
        session.addPhotos(0, paths);
        session.waitForWorkers();
        // Clearing the stack keeps the command that added the photos out of the memory measured.
        session.undoStack().clear();
        const long before = residentKb();
        // A fixed seed gives the same 1,000 commands on every run.
        std::mt19937 random(5);
        for (int i = 0; i < 1000; ++i) {
            // Even steps set a display time of 1 to 9 seconds and odd steps a transition time of 1
            // to 5 seconds, each on one photo of the 500.
            const int photo = int(random() % 500);
            if (i % 2 == 0)
                session.setDisplaySeconds(0, {photo}, 1 + int(random() % 9));
            else
                session.setTransitionSeconds(0, {photo}, 1 + int(random() % 5));
        }
        grownKb = residentKb() - before;
    }
    // The growth in kB is reported in MB, so 2048 kB shows as 2.0.
    state.counters["history_MB"] = double(grownKb) / 1024.0;
}
BENCHMARK(BM_HistoryOfAThousandCommands)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
