#pragma once

// The make-video job: every slideshow of the project becomes one video file in the output
// folder, one after the other, with the current output profile and the music of the first
// slideshow. Free of widgets: the create-video tab (or the command-line maker) drives it and
// follows it through an observer. The job reports its state, progress and outcome; what the
// window shows for them (captions, enabled buttons, status texts) is the window's to decide.

#include "core/auto_reset_event.h"
#include "production/disk_space.h"
#include "production/make_video_run.h"
#include "production/remaining_time.h"
#include "production/shutdown.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pictavo {

class Project;

// Messages of the job.
inline constexpr const char* kOutputFolderBusyMessage =
    "Output directory can not be delete. It maybe used by some program.\nPlease check and try "
    "again.";
inline constexpr const char* kJobSucceededMessage = "Make video files successful!";
inline constexpr const char* kJobFailedMessage = "Make video files failed!";
inline constexpr const char* kJobStoppedMessage = "STOPED!";

// Where a job stands.
enum class MakeVideoState {
    Running,  // started: the worker prepares the music and makes the videos
    Stopping, // a stop was asked for with stop(); the worker ends what it writes
    Ended,    // the worker has done everything (the result says how it went)
    Stopped,  // the stop asked for with stop() is done
};

// What the job tells the window that drives it, and what it asks of it.
//
// Reports (stateChanged, setProgress, finished) may come from the job's worker thread as well
// as from the thread that owns the job. They must not wait for another thread: a window hands
// them on to its own thread with a queued call (a Qt window posts them, never uses a blocking
// connection).
//
// Everything else (the disk check's verdict, messages, the output folder, the shutdown
// question) is only ever called on the thread that owns the job, from inside start(), stop(),
// checkDiskSpace(), finish() or wait(). The worker never asks anything; when it is done it
// reports finished(result), and the owner then calls finish() on its own thread (a window does
// so from the queued finished report), which applies what the run made to the project, shows
// the outcome, opens the output folder and, when the job was asked to, asks whether to shut
// down, saves the project and powers off.
class MakeVideoObserver {
public:
    virtual ~MakeVideoObserver() = default;
    // The job's state; `result` is the job's result with Ended (-1 with the others).
    virtual void stateChanged(MakeVideoState /*state*/, int /*result*/) {}
    // The job's overall position, 0..65535.
    virtual void setProgress(int /*position*/) {}
    // The worker has done everything it does; the owner is to call finish() on its own thread.
    // The last report of a job, from the worker thread.
    virtual void finished(int /*result*/) {}

    // Whether the estimated output fits the free space (owning thread).
    virtual void diskSpaceChecked(const DiskSpaceVerdict& /*verdict*/) {}
    // After a successful job (from finish()): the output folder is shown in the file browser.
    virtual void openOutputFolder(const std::string& /*folder*/) {}
    // A message box of the job (owning thread only). By default the process's notifier.
    virtual void showMessage(const std::string& text, const std::string& caption);
    // The shutdown question with its ten-second countdown after which OK is taken (owning
    // thread only): true to shut down. The desktop program shows a box that counts down and can
    // be cancelled. By default the notifier is asked the question.
    virtual bool confirmShutdown();
};

class MakeVideoJob {
public:
    // The project must outlive the job. It is only read and written on the owning thread: when
    // a job starts it takes a copy of the project and of the current output profile, and its
    // worker works from those, so the project may change while the worker runs. What the run
    // made (its files) comes back to the project in finish() or stop(), by slideshow identity.
    explicit MakeVideoJob(Project& project, MakeVideoObserver* observer = nullptr);
    // Stops a running job and waits for its worker (which never waits for the owner, so this
    // cannot deadlock); the outcome of a job not yet finished is not shown.
    ~MakeVideoJob();
    MakeVideoJob(const MakeVideoJob&) = delete;
    MakeVideoJob& operator=(const MakeVideoJob&) = delete;

    void setDiskSpaceSource(const DiskSpaceSource* source) { diskSpace_ = source; }
    void setMusicStep(MusicStep step) { musicStep_ = std::move(step); }
    void setProductionStep(ProductionStep step) { productionStep_ = std::move(step); }
    // The "Shut down computer when mission accomplished" box and what powers off. Without an
    // action nothing is powered off.
    void setShutdownWhenDone(bool shutdown) { shutdownWhenDone_ = shutdown; }
    void setShutdownAction(ShutdownAction* action) { shutdownAction_ = action; }

    // Starts a job (when none runs). 0 when the worker was started; 1 when the project has no
    // slideshow, the disk space check failed or the output folder cannot be prepared.
    int start();
    // Cancel: stops a running job and waits until its worker has let go (while the calling
    // thread's messages keep running), then shows "STOPED!", also when the job had ended just
    // before the stop arrived (its outcome is then not shown and no shutdown follows).
    void stop();
    // Asks a running job to stop without waiting (safe from any thread; the worker ends with 2).
    void requestStop();
    // On the owning thread once the worker reported finished: applies what the run made to the
    // project, shows the outcome ("Make video files successful!" or "Make video files failed!"
    // with the reason, and the photos that could not be read, unless the shutdown box is
    // ticked), opens the output folder after a success and runs the shutdown when it was asked
    // for. Returns the job's result; does nothing more when the job's end was already handled.
    int finish();
    // Waits for the worker to end, then finish(); returns the job's result (see result()).
    int wait();
    // Waits at most `timeout` for the worker to have done everything; true when it has.
    bool waitUntilFinished(std::chrono::milliseconds timeout);

    // Whether the estimated output fits the free space of the output and working folders;
    // shows the message and tells the observer the verdict.
    bool checkDiskSpace();

    bool running() const { return running_; }
    // True once the worker has done everything it does (also before the first job).
    bool finished() const { return finished_; }
    // The last job's result: 0 success, 1 failed, 2 stopped, other values a library's code;
    // -1 before any job ended.
    int result() const { return result_; }
    // What the last job made, why it failed and which photos it could not read (complete once
    // finished() is true).
    const MakeVideoOutcome& outcome() const { return outcome_; }
    // The videos the last job made (a stopped one among them).
    std::vector<std::string> outputFiles() const;

    // The remaining-time estimate of the running job.
    RemainingTimeEstimate& remainingTime() { return remainingTime_; }

    // Whether the output folder may hold files of others (a folder the user named, such as
    // the command line's current directory): the run then leaves them alone and only replaces
    // plain files of the names its videos get. Off by default: the project's own output folder
    // may hold nothing but earlier videos of its slideshows.
    void setOutputFolderShared(bool shared) { outputFolderShared_ = shared; }

    // Every video file name an earlier job of this project may have left in the output folder:
    // the slideshows' file names with the extensions of every known output profile.
    std::vector<std::string> ownOutputNames() const;
    // Makes the output folder ready: created when missing; temporary files a killed run left
    // there are removed. Earlier videos stay until the new ones replace them; those of other
    // names (another profile's extension) are listed in `earlierVideos` (for removal once the
    // job made all its videos). False (nothing removed) when the folder holds anything else or
    // cannot be made. A shared folder only has to hold no folder, link or other non-file under
    // the names of this job's videos.
    bool prepareOutputFolder(std::vector<std::string>* earlierVideos = nullptr);

private:
    void applyProfileTiming();
    std::shared_ptr<const MakeVideoPlan> makePlan(std::vector<std::string> earlierVideos) const;
    void worker(std::shared_ptr<const MakeVideoPlan> plan);
    void applyOutcome();
    void shutdownWhenFinished();
    void joinWorker();
    void waitForWorker();

    Project& project_;
    MakeVideoObserver* observer_;
    MakeVideoObserver silentObserver_;
    const DiskSpaceSource* diskSpace_ = nullptr;
    MusicStep musicStep_;
    ProductionStep productionStep_;
    ShutdownAction* shutdownAction_ = nullptr;
    bool shutdownWhenDone_ = false;
    bool outputFolderShared_ = false;

    AutoResetEvent stopEvent_;
    AutoResetEvent doneEvent_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{true};
    std::mutex finishedMutex_;
    std::condition_variable finishedChanged_;
    std::atomic<int> result_{-1};
    // Written by the worker before it sets finished_; read by the owner afterwards.
    MakeVideoOutcome outcome_;
    // The plan of the last job (owning thread; the worker has its own reference).
    std::shared_ptr<const MakeVideoPlan> plan_;
    // Whether the outcome of the last job is still to be shown, and whether what it made is
    // still to be applied to the project (owning thread only).
    bool outcomePending_ = false;
    bool applyPending_ = false;
    std::thread thread_;
    RemainingTimeEstimate remainingTime_;
};

} // namespace pictavo
