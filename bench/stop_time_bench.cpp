// How quickly Cancel ends a make-video job: for every shipped output profile a job runs over a
// slideshow of 12-megapixel camera photos (10 s display, 2 s transition, a motion on every
// photo, the transitions in turn) with the real encoder; 10 seconds into the run Cancel is
// pressed, and the time until the job has ended (the video closed and renamed, the worker
// gone) is the benchmark's time. The target is under a second for every profile. The frames
// encoded before the stop are reported as a counter.
//
// PICTAVO_BENCH_STOP_AFTER: seconds before Cancel (default 10). PICTAVO_APP_DIR: the
// application folder (default: the one beside the bench folder).

#include "core/app_paths.h"
#include "core/log.h"
#include "effects/transition_settings.h"
#include "model/project.h"
#include "production/make_video_job.h"
#include "profiles/output_profile.h"
#include "profiles/profile_catalogue.h"

#include "camera_photos.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace pictavo;

constexpr int kPhotos = 120;

fs::path workFolder()
{
    static const fs::path folder = [] {
        fs::path made =
            fs::temp_directory_path() / ("pictavo-stop-bench-" + std::to_string(::getpid()));
        fs::create_directories(made);
        return made;
    }();
    return folder;
}

double stopAfterSeconds()
{
    const char* text = std::getenv("PICTAVO_BENCH_STOP_AFTER");
    return text != nullptr && std::atof(text) > 0 ? std::atof(text) : 10.0;
}

const std::vector<std::string>& photos()
{
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> made;
        for (const QString& name :
             bench::writeCameraPhotos(QString::fromStdString(workFolder().string()), kPhotos))
            made.push_back(name.toStdString());
        return made;
    }();
    return paths;
}

// A job of one slideshow with the profile at `position`, stopped after the set time.
void stopTime(benchmark::State& state, int position)
{
    ProfileCatalogue catalogue;
    catalogue.load(applicationFolder());
    ProfileGroup* group = catalogue.currentGroup();
    if (group == nullptr || position >= group->profileCount()) {
        state.SkipWithError("no such profile");
        return;
    }
    group->setCurrentProfile(position);
    state.SetLabel(group->profileAt(position)->descS());

    for (auto _ : state) {
        Project project;
        project.setOutputProfiles(catalogue);
        project.folders() = ProjectFolders::forWorkingFolder((workFolder() / "work").string());
        fs::create_directories(project.folders().tempFolder);
        project.addSlideshow("Bench");
        Slideshow& slideshow = *project.slideshow(0);
        for (int i = 0; i < kPhotos; ++i) {
            slideshow.addPhoto(photos()[static_cast<std::size_t>(i)], project.defaults());
            PhotoEffect& effect = slideshow.photo(i)->settings.effect;
            effect.displaySeconds = 10;
            effect.transitionSeconds = 2;
            effect.imageEffectId = static_cast<ImageEffectType>(i % 20);
            const auto transition =
                TransitionSettings::createDefault(static_cast<TransitionType>(i % 18));
            effect.setTransition(transition.get());
        }
        slideshow.recomputeTiming();
        project.sizeCheck();

        struct Frames : MakeVideoObserver {
            std::atomic<int> position{0};
            void setProgress(int value) override { position = value; }
        } observer;
        MakeVideoJob job(project, &observer);
        if (job.start() != 0) {
            state.SkipWithError("the job did not start");
            return;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(stopAfterSeconds()));
        const int reached = observer.position;
        const auto cancelled = std::chrono::steady_clock::now();
        job.stop();
        const auto ended = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(ended - cancelled).count());
        state.counters["progress_at_cancel"] = reached * 100.0 / kProgressMax;
        state.counters["result"] = job.result();
        std::error_code error;
        fs::remove_all(project.folders().outputFolder, error);
    }
}

void registerProfiles()
{
    ProfileCatalogue catalogue;
    catalogue.load(applicationFolder());
    const ProfileGroup* group = catalogue.currentGroup();
    if (group == nullptr)
        return;
    for (int p = 0; p < group->profileCount(); ++p)
        benchmark::RegisterBenchmark(("StopTime/" + group->profileAt(p)->descS()).c_str(),
                                     [p](benchmark::State& state) { stopTime(state, p); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The job's milestones and the encoder's notes go to a log of their own.
    setLogFile((workFolder() / "log.txt").string());
    registerProfiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    fs::remove_all(workFolder(), error);
    return 0;
}
