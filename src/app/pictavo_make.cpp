// pictavo-make: makes the videos of a project (or of photos and folders) without a window.

#include "audio/music_analysis.h"
#include "audio/music_list.h"
#include "core/app_paths.h"
#include "core/auto_reset_event.h"
#include "core/log.h"
#include "core/memory_tuning.h"
#include "core/notifier.h"
#include "core/random.h"
#include "core/result_codes.h"
#include "effects/effect_catalogue.h"
#include "effects/transition_settings.h"
#include "model/preferences_file.h"
#include "model/project.h"
#include "model/project_file.h"
#include "model/working_folders.h"
#include "production/make_video_job.h"
#include "profiles/frame_sizes.h"
#include "profiles/output_profile.h"
#include "profiles/profile_catalogue.h"
#include "render/frame_sink.h"
#include "render/render_job.h"
#include "render/render_runs.h"
#include "session/photo_sources.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace pictavo;

namespace {

// Exit statuses (listed in --help and the README).
constexpr int kExitOk = 0;
// Each return path of main ends in one of these four values.
constexpr int kExitFailed = 1;
constexpr int kExitStopped = 2;
constexpr int kExitPhotosUnread = 3;

constexpr const char* kExitStatusHelp =
    "Exit status: 0 every video was made; 1 failed or refused (the reason is on standard "
    "error,\nalso with -q); 2 stopped with Ctrl-C (the video being written keeps what was "
    "made);\n3 every video was made, but photos could not be read (they are named on standard "
    "error;\ntheir frames show the background).";

// Set by the signal handler and polled by InterruptWatcher and the loop in makeVideos;
// sig_atomic_t is the type a handler may write.
volatile std::sig_atomic_t interrupted = 0;

// Where the program's own errors go: standard error, or in a quiet run a copy of it kept
// while standard error itself is silenced.
std::FILE* errorOut = stderr;

// Does nothing but set the flag, since a signal handler may not safely do more.
extern "C" void onInterrupt(int)
{
    interrupted = 1;
}

void installInterruptHandler()
{
    // sa_flags stays zero, so SA_RESTART is not set.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A Ctrl-C that came while the stopSignals were blocked (by whoever started us) counts now.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
}

// A quiet run says nothing on standard error but its errors: whatever else writes there (the
// libraries' notes, the encoder's statistics, the toolkit's warnings) goes nowhere, and the
// program's own errors go to a copy of the original standard error.
void silenceStandardError()
{
    // F_DUPFD_CLOEXEC with 3 puts the copy on the lowest free descriptor from 3 up and keeps it
    // out of child processes.
    const int copy = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // When either descriptor cannot be made, standard error is left as it is and errorOut stays
    // stderr.
    if (copy < 0 || null < 0) {
        if (copy >= 0)
            ::close(copy);
        if (null >= 0)
            ::close(null);
        return;
    }
    std::FILE* out = ::fdopen(copy, "w");
    if (out == nullptr) {
        ::close(copy);
        ::close(null);
        return;
    }
    // Pending stderr text is flushed to the original stream before descriptor 2 is pointed at
    // /dev/null.
    std::fflush(stderr);
    ::dup2(null, 2);
    ::close(null);
    errorOut = out;
}

// The run's private folder under the temporary folder ($TMPDIR or /tmp): the working folder
// of a project built from photos and, when the environment names none, the runtime folder the
// toolkit wants. It is removed with everything in it when the program ends (also through
// exit()).
std::string privateFolder;

// Registered with atexit; clearing the name makes any later call a no-op.
void removePrivateFolder()
{
    if (privateFolder.empty())
        return;
    std::error_code error;
    fs::remove_all(privateFolder, error);
    privateFolder.clear();
}

// Makes the folder on first use. mkdtemp replaces XXXXXX in place; on failure the returned name is
// empty and the next call tries again. atexit is registered once, on the call that made the
// folder.
const std::string& ensurePrivateFolder()
{
    if (privateFolder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/pictavo-make-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            privateFolder = pattern;
            std::atexit(removePrivateFolder);
        }
    }
    return privateFolder;
}

// Without XDG_RUNTIME_DIR (a service, cron, CI) the toolkit warns on every start and falls
// back to a shared folder; the run gives it a private one instead.
void provideRuntimeFolder()
{
    // An existing, non-empty XDG_RUNTIME_DIR is left alone.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] != '\0')
        return;
    const std::string& folder = ensurePrivateFolder();
    if (folder.empty())
        return;
    const std::string runtimeFolder = folder + "/runtime";
    // Mode 0700 keeps the folder to this user; the variable is set only when the folder was made,
    // overwriting an empty value.
    if (::mkdir(runtimeFolder.c_str(), 0700) == 0)
        ::setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
}

// Sets an event once Ctrl-C was pressed (a signal handler may not touch the event itself).
class InterruptWatcher {
public:
    // Polls the flag every 50 ms on its own thread and calls onStop at most once, on that thread.
    explicit InterruptWatcher(std::function<void()> onStop) : onStop_(std::move(onStop))
    {
        thread_ = std::thread([this] {
            while (!done_) {
                if (interrupted) {
                    onStop_();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    // Stops the poll and joins, which can take up to one 50 ms sleep.
    ~InterruptWatcher()
    {
        done_ = true;
        thread_.join();
    }

private:
    std::function<void()> onStop_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Prints to errorOut, so the reason still appears in a quiet run; returns kExitFailed for direct
// use in return statements.
int fail(const std::string& reason)
{
    std::fprintf(errorOut, "pictavo-make: %s\n", reason.c_str());
    std::fflush(errorOut);
    return kExitFailed;
}

// Accepts only a whole number within low..high inclusive, surrounding spaces allowed; value is
// left untouched on failure.
bool parseInt(const QString& text, int low, int high, int& value)
{
    bool ok = false;
    const int parsed = text.trimmed().toInt(&ok);
    if (!ok || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A transition by number (0..18) or by name ("Door", "random").
bool parseTransition(const QString& text, TransitionType& type)
{
    // A number is tried first, so "3" means type 3; names compare without regard to case.
    if (parseInt(text, 0, kTransitionTypeCount - 1, type))
        return true;
    const std::string wanted = lower(text.trimmed().toStdString());
    for (int t = 0; t < kTransitionTypeCount; ++t) {
        if (lower(transitionName(t)) == wanted) {
            type = t;
            return true;
        }
    }
    return false;
}

// A motion mode by number (0..3) or by name ("none", "pan", "pan/zoom", "pan/zoom/rotate").
bool parseMotionMode(const QString& text, ImageEffectMode& mode)
{
    if (parseInt(text, 0, kImageEffectModeCount - 1, mode))
        return true;
    const std::string wanted = lower(text.trimmed().toStdString());
    for (int m = 0; m < kImageEffectModeCount; ++m) {
        if (lower(imageEffectModeName(m)) == wanted) {
            mode = m;
            return true;
        }
    }
    return false;
}

// A number from 1 to the profile count selects by position ("2" selects index 1); otherwise an
// exact long description wins over a case-insensitive match of the long or short description.
bool selectProfile(ProfileCatalogue& catalogue, const QString& choice, std::string& error)
{
    ProfileGroup* group = catalogue.currentGroup();
    if (group == nullptr || group->profileCount() == 0) {
        error = "no output profiles found under " +
                ProfileCatalogue::groupBaseFolder(applicationFolder());
        return false;
    }
    int position = 0;
    if (parseInt(choice, 1, group->profileCount(), position)) {
        group->setCurrentProfile(position - 1);
        return true;
    }
    const std::string wanted = choice.trimmed().toStdString();
    // exact counts down from 1 to 0: the exact pass over every profile runs before the
    // case-insensitive pass.
    for (int exact = 1; exact >= 0; --exact) {
        for (int p = 0; p < group->profileCount(); ++p) {
            const OutputProfile* profile = group->profileAt(p);
            const bool match = exact ? profile->descL() == wanted
                                     : lower(profile->descL()) == lower(wanted) ||
                                           lower(profile->descS()) == lower(wanted);
            if (match) {
                group->setCurrentProfile(p);
                return true;
            }
        }
    }
    error = "no output profile \"" + wanted + "\" (see --list-profiles)";
    return false;
}

bool isProjectFile(const std::string& path)
{
    // The extension compares without regard to case, so ".PRG" counts too.
    return lower(fs::path(path).extension().string()) == ".prg";
}

// Skipped files and empty sources are listed whether or not the build succeeded, unless the run is
// quiet.
bool buildFromPhotos(Project& project, const QStringList& inputs, bool quiet, std::string& error)
{
    std::vector<std::string> paths;
    for (const QString& input : inputs)
        paths.push_back(input.toStdString());
    PhotoSourceReport report;
    const bool built = addSlideshowsFromPhotos(project, paths, report, error);
    if (!quiet) {
        for (const std::string& file : report.skippedFiles)
            std::fprintf(stderr, "pictavo-make: skipping %s (not a readable picture)\n",
                         file.c_str());
        for (const std::string& source : report.emptySources)
            std::fprintf(stderr, "pictavo-make: no pictures for the slideshow %s\n",
                         source.c_str());
    }
    return built;
}

// A project built from photos works in the run's private folder, which goes at the end: only
// the videos stay.
bool usePrivateWorkingFolder(Project& project, std::string& error)
{
    const std::string& folder = ensurePrivateFolder();
    std::error_code code;
    if (!folder.empty()) {
        // The project's folders move under the private folder, which is removed when the program
        // exits.
        useWorkingFolder(project, folder + "/project");
        fs::create_directories(project.folders().tempFolder, code);
    }
    // A private folder that could not be made and a temp folder that could not be created give the
    // same error.
    if (folder.empty() || code) {
        error = "cannot create a temporary folder for the run";
        return false;
    }
    return true;
}

// Times the slideshows to the project's music: the length fitted to it, the photo changes moved
// to its beats, or both (fitted first). A slideshow that cannot be timed so is named with the
// reason and keeps its timing. False (with the reason) when the music cannot be read.
bool timeToMusic(Project& project, bool fit, bool onBeat, std::string& error)
{
    // The music of the first slideshow is analysed once and used to time every slideshow; the
    // first track that cannot be analysed ends the whole step.
    const Slideshow* first = project.slideshow(0);
    if (first == nullptr || first->music().empty()) {
        error = "the project has no music to time the slideshows to";
        return false;
    }
    std::vector<MusicAnalysis> tracks;
    for (const AudioTrack& track : first->music()) {
        tracks.push_back(analyseMusicFile(track.originalPath));
        if (!tracks.back().ok()) {
            error = tracks.back().error;
            return false;
        }
    }
    const OutputProfile* profile = project.outputProfiles().currentProfile();
    const VideoClock clock = videoClockFor(profile);
    for (int s = 0; s < project.slideshowCount(); ++s) {
        Slideshow& slideshow = *project.slideshow(s);
        auto report = [&slideshow](const std::string& text) {
            if (!text.empty())
                std::fprintf(errorOut, "pictavo-make: %s: %s\n", slideshow.name().c_str(),
                             text.c_str());
        };
        // Fitting runs before beat alignment, so the changes are moved to beats within the fitted
        // length.
        for (const MusicTiming timing : {MusicTiming::FitToMusic, MusicTiming::ChangesOnBeat}) {
            if (!(timing == MusicTiming::FitToMusic ? fit : onBeat))
                continue;
            const TimingPlan plan =
                planMusicTiming(slideshow, timing, tracks, project.preferences().loopAudio, clock);
            report(plan.ok() ? plan.note : plan.refusal);
            if (plan.ok())
                applyTimingPlan(slideshow, plan);
        }
    }
    std::fflush(errorOut);
    return true;
}

// The JSON printed by --plan: each slideshow with its photos' timing, transition and motion, plus
// the chosen profile and project totals.
QJsonObject planOf(const Project& project)
{
    QJsonArray slideshows;
    for (int i = 0; i < project.slideshowCount(); ++i) {
        const Slideshow& slideshow = *project.slideshow(i);
        QJsonArray photos;
        for (int p = 0; p < slideshow.photoCount(); ++p) {
            const PhotoItem& photo = *slideshow.photo(p);
            const PhotoEffect& effect = photo.settings.effect;
            QJsonObject transition;
            transition["type"] = effect.transitionType();
            transition["name"] = QString::fromStdString(transitionName(effect.transitionType()));
            QJsonArray parameters;
            // At most the first two transition parameters are written, however many the transition
            // has.
            const int count = effect.transition->parameterCount();
            if (count > 0)
                parameters.append(effect.transition->first());
            if (count > 1)
                parameters.append(effect.transition->second());
            transition["parameters"] = parameters;
            QJsonObject entry;
            entry["workingPath"] = QString::fromStdString(photo.workingPath);
            entry["startSeconds"] = photo.startSeconds;
            entry["displaySeconds"] = effect.displaySeconds;
            entry["transitionSeconds"] = effect.transitionSeconds;
            entry["transition"] = transition;
            entry["motionEffect"] = effect.imageEffectId;
            entry["motionEffectName"] =
                QString::fromStdString(imageEffectName(effect.imageEffectId));
            photos.append(entry);
        }
        QJsonObject show;
        show["name"] = QString::fromStdString(slideshow.name());
        show["totalFrames"] = slideshow.totalFrames();
        show["totalSeconds"] = slideshow.totalSeconds();
        show["photos"] = photos;
        slideshows.append(show);
    }
    QJsonObject plan;
    if (const OutputProfile* profile = project.outputProfiles().currentProfile())
        plan["profile"] = QString::fromStdString(profile->descL());
    plan["slideshows"] = slideshows;
    plan["totalSeconds"] = project.totalSeconds();
    plan["estimatedSizeMB"] = static_cast<double>(project.estimatedSizeMB());
    return plan;
}

// Renders only the first slideshow, as PNG files, at the profile's frame size and frame rate.
int dumpFrames(Project& project, const std::string& folder, bool quiet)
{
    const OutputProfile* profile = project.outputProfiles().currentProfile();
    if (profile == nullptr)
        return fail("no output profile is selected");
    const FrameSize* size = findFrameSize(profile->currentText(ProfileParameterId::VideoSize));
    if (size == nullptr)
        return fail("the output profile has an unknown frame size");
    std::error_code error;
    fs::create_directories(folder, error);
    // is_directory is checked too, since create_directories does not fail when a file already has
    // that name.
    if (error || !fs::is_directory(folder, error))
        return fail("cannot create the folder " + folder);

    AutoResetEvent stopEvent;
    const Slideshow* slideshow = project.slideshow(0);
    if (slideshow == nullptr)
        return fail("the project has no slideshow");
    FrameDumpSink sink(folder);
    SlideshowRun run(RenderMode::Production, *slideshow, sink);
    run.setStopEvent(&stopEvent);
    if (!run.prepare(size->width, size->height))
        return fail("cannot create the frame pictures");
    int result = kResultFailed;
    {
        // The watcher turns Ctrl-C into the run's stop event; it lives only while the run does and
        // is joined when the block ends.
        InterruptWatcher watcher([&stopEvent] { stopEvent.set(); });
        result = run.run(
            productionFramesPerSecond(profile->currentText(ProfileParameterId::VideoFrameRate)));
    }
    if (!quiet)
        std::fprintf(stderr, "pictavo-make: %d frames written to %s\n", sink.framesWritten(),
                     folder.c_str());
    // The comma operator prints "stopped" through fail and then returns kExitStopped, not fail's
    // kExitFailed.
    if (result == kResultStopped)
        return fail("stopped"), kExitStopped;
    if (result != kResultOk)
        return fail("writing the frames failed (code " + std::to_string(result) + ")");
    return kExitOk;
}

// Progress on standard error: a bar redrawn in place on a terminal, a line every tenth
// otherwise, with the time left projected from the progress made so far. The reasons the job
// gives for refusing to start are always printed; the outcome is the program's to report.
class ProgressPrinter : public MakeVideoObserver {
public:
    // isatty is checked on descriptor 2 at construction to pick the bar or the line form.
    explicit ProgressPrinter(bool quiet)
        : quiet_(quiet), terminal_(::isatty(2) != 0), started_(std::chrono::steady_clock::now())
    {
    }
    // position_ and making_ are atomics written through the observer calls and read by draw.
    void setProgress(int position) override { position_ = position; }
    void stateChanged(MakeVideoState state, int) override
    {
        making_ = state == MakeVideoState::Running;
    }
    // Splits the text at newlines, drops leading spaces, skips blank lines: "  a\n\n b" prints "a"
    // and "b". finish first ends any bar so a message never lands on it.
    void showMessage(const std::string& text, const std::string&) override
    {
        // Messages at the end are the outcome, which the program reports itself.
        if (outcome_)
            return;
        finish();
        std::string line;
        for (const char c : text + "\n") {
            if (c != '\n') {
                line += c;
                continue;
            }
            const std::size_t start = line.find_first_not_of(' ');
            if (start != std::string::npos)
                std::fprintf(errorOut, "pictavo-make: %s\n", line.c_str() + start);
            line.clear();
        }
        std::fflush(errorOut);
    }
    // From here on the job's messages are its outcome.
    void outcomeFollows() { outcome_ = true; }

    void draw()
    {
        if (quiet_ || !making_)
            return;
        const int position = position_;
        // 64-bit arithmetic keeps position * 100 from overflowing.
        const int percent = static_cast<int>(position * 100LL / kProgressMax);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        // A negative estimate means no projection yet and shows as "--:--:--".
        const int seconds = RemainingTimeEstimate::projectedSeconds(elapsed, position);
        const std::string left =
            seconds < 0 ? "--:--:--" : RemainingTimeEstimate::displayText(seconds);
        if (terminal_) {
            constexpr int width = 40;
            // 37 percent fills 37 * 40 / 100 = 14 of the 40 places with '#', the other 26 with
            // '.'.
            const int filled = percent * width / 100;
            std::fprintf(stderr, "\r[%s%s] %3d%%  %s left ", std::string(filled, '#').c_str(),
                         std::string(width - filled, '.').c_str(), percent, left.c_str());
            drawn_ = true;
        } else if (percent / 10 != lastTenth_) {
            lastTenth_ = percent / 10;
            std::fprintf(stderr, "pictavo-make: %3d%%  %s left\n", percent, left.c_str());
        }
        std::fflush(stderr);
    }
    // Ends a bar line with a newline, only if a bar was drawn since the last finish.
    void finish()
    {
        if (drawn_)
            std::fprintf(stderr, "\n");
        drawn_ = false;
    }

private:
    bool quiet_;
    bool terminal_;
    std::chrono::steady_clock::time_point started_;
    std::atomic<int> position_{0};
    std::atomic<bool> making_{false};
    bool outcome_ = false;
    bool drawn_ = false;
    int lastTenth_ = -1;
};

// The photos of the run that could not be read, one line each, also in a quiet run.
void printUnreadablePhotos(const std::vector<PhotoProblem>& photos)
{
    if (photos.empty())
        return;
    std::istringstream lines(unreadablePhotosText(photos));
    for (std::string line; std::getline(lines, line);)
        std::fprintf(errorOut, "pictavo-make: %s\n", line.c_str());
    std::fflush(errorOut);
}

// Lines of a message on standard error, each behind the program's name, also in a quiet run.
void printLines(const std::string& text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            std::fprintf(errorOut, "pictavo-make: %s\n", line.c_str());
    std::fflush(errorOut);
}

// photosLeftOut: photos of the project file that could not be loaded; a run that made its videos
// without them ends as one that could not read photos.
int makeVideos(Project& project, bool sharedOutputFolder, bool quiet, int photosLeftOut = 0)
{
    ProgressPrinter printer(quiet);
    MakeVideoJob job(project, &printer);
    job.setOutputFolderShared(sharedOutputFolder);
    // The reasons for a refused start have already gone through the printer's showMessage.
    if (job.start() != kResultOk)
        return fail("the videos were not started");
    // Wakes for the progress line and Ctrl-C, and at once when the job is done.
    do {
        if (interrupted) {
            printer.finish();
            if (!quiet)
                std::fprintf(stderr, "pictavo-make: stopping...\n");
            // The stop is requested once; the job is then waited for in full below.
            job.requestStop();
            break;
        }
        printer.draw();
    } while (!job.waitUntilFinished(std::chrono::milliseconds(200)));
    // Set before wait, so the job's final messages are left for this function to report.
    printer.outcomeFollows();
    const int result = job.wait();
    printer.finish();
    const MakeVideoOutcome& outcome = job.outcome();
    for (const std::string& file : outcome.videos)
        std::printf("%s\n", file.c_str());
    std::fflush(stdout);
    printUnreadablePhotos(outcome.unreadablePhotos);
    if (result == kResultOk) {
        if (!quiet)
            std::fprintf(stderr, "%s\n", kJobSucceededMessage);
        // Exit 3 when the job found unreadable photos or the project file lost some at loading.
        return outcome.unreadablePhotos.empty() && photosLeftOut == 0 ? kExitOk : kExitPhotosUnread;
    }
    if (result == kResultStopped) {
        if (outcome.videos.empty())
            std::fprintf(errorOut, "pictavo-make: stopped before any video was written\n");
        else
            std::fprintf(errorOut,
                         "pictavo-make: stopped; the video being written was finished with "
                         "the frames made so far\n");
        return kExitStopped;
    }
    // The job's own reason if it gave one, otherwise the numeric result.
    const std::string reason =
        outcome.failure.empty() ? "making the videos failed (code " + std::to_string(result) + ")"
                                : outcome.failure;
    return fail(reason + "; the log file " + logFile() + " has the details");
}

// Leaves no empty or unused project folders behind: the folders of a project that was never
// saved lose their temp folder (and go when empty); a fresh working folder made at start-up
// goes when the run used the folders of a project file instead.
void cleanFolders(const ProjectFolders& start, Project& project)
{
    // An unchanged working folder means the run used the start-up folders themselves.
    if (project.folders().workingFolder == start.workingFolder) {
        cleanUnsavedProject(project);
        return;
    }
    std::error_code error;
    if (isProjectTempFolder(start.tempFolder, start.workingFolder))
        fs::remove_all(start.tempFolder, error);
    // fs::remove fails on a folder that is not empty, and the error is ignored, so only empty
    // folders go.
    fs::remove(start.outputFolder, error); // only when empty
    fs::remove(start.workingFolder, error);
}

} // namespace

int main(int argc, char* argv[])
{
    returnLargeBlocksToTheSystem();
    // Without a windowing system the offscreen platform is used, unless the environment names one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must come before the application object, which reads the runtime folder when it starts.
    provideRuntimeFolder();
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName("pictavo-make");
    QGuiApplication::setApplicationVersion("0.1.0");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Makes one video file per slideshow from a Pictavo project file (.prg) or from photo "
        "files and folders\n(each folder becomes a slideshow named after it, loose files one "
        "slideshow).\n\n" +
        QString::fromUtf8(kExitStatusHelp));
    parser.addHelpOption();
    parser.addPositionalArgument("INPUT", "A .prg project file, or photo files and folders.",
                                 "INPUT...");
    const QCommandLineOption outputOption(
        {"o", "output"},
        "Output folder (default: the current directory for photos, the project's output folder "
        "for a project file).",
        "DIR");
    const QCommandLineOption profileOption(
        {"p", "profile"},
        "Output profile by its number in --list-profiles or by its description (default: the "
        "first).",
        "N|TEXT");
    const QCommandLineOption listOption("list-profiles", "Print the output profiles and exit.");
    const QCommandLineOption planOption("plan", "Print the timing plan as JSON and exit.");
    const QCommandLineOption framesOption(
        "frames", "Render the first slideshow's frames as PNG files into DIR instead of encoding.",
        "DIR");
    const QCommandLineOption saveOption(
        "save", "Save the project built from the inputs as a project file and exit.", "FILE.prg");
    const QCommandLineOption seedOption(
        "seed", "Seed the random generator (reproducible random effects).", "N");
    const QCommandLineOption transitionOption(
        "transition",
        "Transition of photos given as files or folders: 0..18 or a name (Alpha, "
        "Door, Zoom, random ...).",
        "T");
    const QCommandLineOption motionOption(
        "motion-mode",
        "Motion of photos given as files or folders: none, pan, pan/zoom, pan/zoom/rotate "
        "(or 0..3).",
        "M");
    const QCommandLineOption displayOption(
        "display", "Seconds each photo given as a file or folder is shown (1..60).", "S");
    const QCommandLineOption transitionSecondsOption(
        "transition-seconds", "Seconds of the transition into each such photo (1..10).", "S");
    const QCommandLineOption noFadeOption(
        "no-fade", "Play the music to the last frame instead of fading it out over the last 2 s.");
    const QCommandLineOption noLoudnessOption(
        "no-loudness", "Keep every music track at its own loudness instead of evening them out.");
    const QCommandLineOption fitOption(
        "fit-music", "Set the display times so that each video ends with the music.");
    const QCommandLineOption beatOption(
        "on-beat", "Move every photo change to the nearest beat of the music (fine timing).");
    const QCommandLineOption quietOption({"q", "quiet"}, "Nothing on standard error but errors.");
    for (const QCommandLineOption* option :
         {&outputOption, &profileOption, &listOption, &planOption, &framesOption, &saveOption,
          &seedOption, &transitionOption, &motionOption, &displayOption, &transitionSecondsOption,
          &fitOption, &beatOption, &noFadeOption, &noLoudnessOption, &quietOption})
        parser.addOption(*option);
    // process handles --help and parse errors itself and ends the program there.
    parser.process(application);

    const bool quiet = parser.isSet(quietOption);
    // Done right after parsing, so every later note from the libraries is silenced in a quiet run.
    if (quiet)
        silenceStandardError();
    const QStringList inputs = parser.positionalArguments();

    // Start-up as the desktop program does it.
    Project project;
    initialise(project);
    setLogFile(project.resourcePaths().logFile);
    // A copy of the start-up folders, taken before a project file or the private folder replaces
    // them.
    const ProjectFolders startFolders = project.folders();
    // Declared after project and startFolders, so it is destroyed first and runs cleanFolders on
    // every return from here on.
    struct Cleanup {
        const ProjectFolders& start;
        Project& project;
        ~Cleanup() { cleanFolders(start, project); }
    } cleanup{startFolders, project};
    if (parser.isSet(seedOption)) {
        bool ok = false;
        // toUInt rejects negative and non-numeric text.
        const unsigned seed = parser.value(seedOption).toUInt(&ok);
        if (!ok)
            return fail("--seed needs a whole number");
        seedRandom(seed);
    }

    ProfileCatalogue& catalogue = project.outputProfiles();
    // Answered before the inputs are checked, so it works without any input.
    if (parser.isSet(listOption)) {
        const ProfileGroup* group = catalogue.currentGroup();
        if (group == nullptr || group->profileCount() == 0)
            return fail("no output profiles found under " +
                        ProfileCatalogue::groupBaseFolder(applicationFolder()));
        for (int p = 0; p < group->profileCount(); ++p)
            std::printf("%d  %s\n", p + 1, group->profileAt(p)->descL().c_str());
        return kExitOk;
    }
    if (parser.isSet(profileOption)) {
        std::string error;
        if (!selectProfile(catalogue, parser.value(profileOption), error))
            return fail(error);
    }
    if (catalogue.currentProfile() == nullptr)
        return fail("no output profile found under " +
                    ProfileCatalogue::groupBaseFolder(applicationFolder()));
    // Applied again after a project file is loaded.
    project.applyProfileFrameRate();

    if (inputs.isEmpty())
        return fail("no input given (see --help)");
    int photosLeftOut = 0;
    // One .prg among the inputs makes this a project-file run, which then must have that file
    // alone.
    const bool fromProjectFile = std::any_of(inputs.begin(), inputs.end(), [](const QString& i) {
        return isProjectFile(i.toStdString());
    });
    const bool effectOptions = parser.isSet(transitionOption) || parser.isSet(motionOption) ||
                               parser.isSet(displayOption) || parser.isSet(transitionSecondsOption);
    if (fromProjectFile) {
        if (inputs.size() != 1)
            return fail("a project file is made on its own, without other inputs");
        if (effectOptions)
            return fail("--transition, --motion-mode, --display and --transition-seconds are "
                        "for photos given as files or folders, not for a project file");
        const std::string path = fs::absolute(inputs.front().toStdString()).string();
        std::error_code error;
        if (!fs::is_regular_file(path, error))
            return fail("cannot find " + inputs.front().toStdString());
        // The start-up slideshows are dropped so only the file's slideshows remain.
        project.removeAllSlideshows();
        project.setProjectFile(path);
        ProjectLoadReport report;
        if (!loadProject(project, addMusicTrack, report)) {
            printLines(loadFailureMessage(path, report));
            return fail("cannot read the project file " + path);
        }
        // What the file holds that could not be loaded is named, also in a quiet run.
        printLines(loadNoticeMessage(report));
        // Counted here and passed on to makeVideos, where a non-zero count turns success into exit
        // 3.
        photosLeftOut = report.droppedCount(DroppedKind::Photo);
        if (project.slideshowCount() == 0)
            return fail("the project file holds no usable photos");
        project.applyProfileFrameRate();
        project.applyVideoStandardToAllPhotos();
    } else {
        // These options change the project's default effect before the slideshows are built from
        // the photos.
        PhotoEffect& effect = project.defaults().effect;
        if (parser.isSet(displayOption) &&
            !parseInt(parser.value(displayOption), 1, 60, effect.displaySeconds))
            return fail("--display takes 1 to 60 seconds");
        if (parser.isSet(transitionSecondsOption) &&
            !parseInt(parser.value(transitionSecondsOption), 1, 10, effect.transitionSeconds))
            return fail("--transition-seconds takes 1 to 10 seconds");
        if (parser.isSet(transitionOption)) {
            // Only a starting value; parseTransition overwrites it or the run fails.
            TransitionType type = kTransitionAlpha;
            if (!parseTransition(parser.value(transitionOption), type))
                return fail("unknown transition \"" + parser.value(transitionOption).toStdString() +
                            "\"");
            const auto settings = TransitionSettings::createDefault(type);
            effect.setTransition(settings.get());
        }
        if (parser.isSet(motionOption)) {
            ImageEffectMode mode = kImageEffectModeNone;
            if (!parseMotionMode(parser.value(motionOption), mode))
                return fail("unknown motion mode \"" + parser.value(motionOption).toStdString() +
                            "\"");
            effect.imageEffectMode = mode;
        }
        std::string error;
        // A project that is saved keeps folders of its own beside the program's files.
        if (!parser.isSet(saveOption) && !usePrivateWorkingFolder(project, error))
            return fail(error);
        if (!buildFromPhotos(project, inputs, quiet, error))
            return fail(error);
    }
    // Timing runs after the slideshows exist, whether loaded or built.
    if (parser.isSet(fitOption) || parser.isSet(beatOption)) {
        std::string error;
        if (!timeToMusic(project, parser.isSet(fitOption), parser.isSet(beatOption), error))
            return fail(error);
    }
    // For this run only: the preferences file keeps the user's choices.
    if (parser.isSet(noFadeOption))
        project.preferences().fadeOutMusic = false;
    if (parser.isSet(noLoudnessOption))
        project.preferences().evenLoudness = false;
    // The size check sees the timing and options applied above.
    project.sizeCheck();
    if (project.overHardLimit())
        return fail("the videos would be larger than 4500 MB; use fewer photos or shorter "
                    "durations");

    // The project's own output folder holds only its videos; a folder named on the command line
    // (or the current directory, where the videos of photos go) may hold anything else.
    const bool sharedOutputFolder = parser.isSet(outputOption) || !fromProjectFile;
    if (parser.isSet(outputOption)) {
        // lexically_normal removes "." and ".." parts from the absolute path.
        project.folders().outputFolder =
            fs::absolute(parser.value(outputOption).toStdString()).lexically_normal().string();
    } else if (!fromProjectFile) {
        std::error_code error;
        project.folders().outputFolder = fs::current_path(error).string();
        if (error)
            return fail("cannot tell the current directory: " + error.message());
    }

    // --save ends the run before --plan, frame dumping or encoding; the name printed is the one
    // saveAsFileName returned.
    if (parser.isSet(saveOption)) {
        const std::string file = saveAsFileName(
            fs::absolute(parser.value(saveOption).toStdString()).lexically_normal().string());
        project.setProjectFile(file);
        project.setModified(true);
        if (!saveProject(project, false))
            return fail("cannot write " + file);
        std::printf("%s\n", file.c_str());
        return kExitOk;
    }
    // The plan reflects the profile, timing and size checks applied above, and nothing is
    // rendered.
    if (parser.isSet(planOption)) {
        const QByteArray json = QJsonDocument(planOf(project)).toJson(QJsonDocument::Indented);
        std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
        return kExitOk;
    }
    // Installed only now, so Ctrl-C becomes a stop request just for frame dumping and encoding;
    // before this the signals keep their inherited handling.
    installInterruptHandler();
    // --frames replaces encoding; the interrupt handler above serves both.
    if (parser.isSet(framesOption))
        return dumpFrames(project, fs::absolute(parser.value(framesOption).toStdString()).string(),
                          quiet);
    return makeVideos(project, sharedOutputFolder, quiet, photosLeftOut);
}
