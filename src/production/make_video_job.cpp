#include "production/make_video_job.h"

#include "audio/music_preparation.h"
#include "core/log.h"
#include "core/notifier.h"
#include "core/result_codes.h"
#include "model/project.h"
#include "model/project_file.h"
#include "production/produce_video.h"
#include "profiles/output_profile.h"
#include "profiles/profile_catalogue.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

// Extensions of the shipped output profiles, also when the catalogue on disk lacks one.
constexpr const char* kKnownVideoExtensions[] = {"mpg", "mp4", "avi", "3gp"};

// Lets the calling thread's window messages run while it waits (the worker's notices reach a
// window through them); a thread without an event loop just waits.
void pumpMessages()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && QThread::currentThread() == application->thread())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A plain file (not a link, folder or anything else).
bool isPlainFile(const fs::directory_entry& entry)
{
    std::error_code error;
    return !entry.is_symlink(error) && entry.is_regular_file(error);
}

} // namespace

void MakeVideoObserver::showMessage(const std::string& text, const std::string& caption)
{
    notifier().showMessage(text, caption, MessageButtons::Ok);
}

bool MakeVideoObserver::confirmShutdown()
{
    return notifier().showMessage(kShutdownQuestion, kShutdownCaption, MessageButtons::OkCancel) ==
           MessageAnswer::Ok;
}

MakeVideoJob::MakeVideoJob(Project& project, MakeVideoObserver* observer)
    : project_(project), observer_(observer != nullptr ? observer : &silentObserver_),
      musicStep_(
          [](const Project& p, AutoResetEvent* stop) { return prepareAssignedMusic(p, stop); }),
      productionStep_([](const ProductionRequest& request, const OutputProfile* profile) {
          return produceVideo(request, profile);
      })
{
}

MakeVideoJob::~MakeVideoJob()
{
    requestStop();
    joinWorker();
}

void MakeVideoJob::applyProfileTiming()
{
    if (project_.outputProfiles().currentProfile() == nullptr)
        return;
    project_.applyProfileFrameRate();
    const bool modified = project_.modified();
    project_.applyVideoStandardToAllPhotos();
    project_.setModified(modified);
}

bool MakeVideoJob::checkDiskSpace()
{
    const DiskSpaceSource& source = diskSpace_ != nullptr ? *diskSpace_ : systemDiskSpace();
    const DriveSpace output = source.query(project_.folders().outputFolder);
    const DriveSpace work = source.query(project_.folders().workingFolder);
    const DiskSpaceVerdict verdict = judgeDiskSpace(project_.estimatedSizeMB(), output, work);
    if (!verdict.enough)
        observer_->showMessage(verdict.message, std::string());
    observer_->diskSpaceChecked(verdict);
    return verdict.enough;
}

std::vector<std::string> MakeVideoJob::ownOutputNames() const
{
    std::set<std::string> extensions(std::begin(kKnownVideoExtensions),
                                     std::end(kKnownVideoExtensions));
    for (const ProfileGroup& group : project_.outputProfiles().groups())
        for (const OutputProfile& profile : group.profiles())
            if (!profile.ext().empty())
                extensions.insert(profile.ext());
    std::vector<std::string> names;
    for (int i = 0; i < project_.slideshowCount(); ++i)
        for (const std::string& extension : extensions)
            names.push_back(project_.slideshow(i)->fileBaseName() + "." + extension);
    return names;
}

bool MakeVideoJob::prepareOutputFolder(std::vector<std::string>* earlierVideos)
{
    const std::string& folder = project_.folders().outputFolder;
    if (folder.empty())
        return false;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error))
        return false;
    const OutputProfile* profile = project_.outputProfiles().currentProfile();
    const std::string extension = profile != nullptr ? profile->ext() : "mpg";
    std::set<std::string> videos;
    for (int i = 0; i < project_.slideshowCount(); ++i)
        videos.insert(project_.slideshow(i)->fileBaseName() + "." + extension);

    std::vector<fs::path> leftParts;
    if (outputFolderShared_) {
        // Each video replaces a plain file of its name; anything else of that name stops the
        // job, and the other entries of the folder are none of its business (only the
        // temporary files of its own videos go).
        for (const std::string& name : videos) {
            const fs::path video = fs::path(folder) / name;
            const fs::file_status status = fs::symlink_status(video, error);
            if (fs::exists(status) && !fs::is_regular_file(status))
                return false;
            const fs::path part = partFileOf(video.string());
            const fs::file_status partStatus = fs::symlink_status(part, error);
            if (fs::exists(partStatus)) {
                if (!fs::is_regular_file(partStatus))
                    return false;
                leftParts.push_back(part);
            }
        }
    } else {
        const std::vector<std::string> ownNames = ownOutputNames();
        const std::set<std::string> own(ownNames.begin(), ownNames.end());
        std::vector<std::string> earlier;
        fs::directory_iterator entries(folder, error);
        if (error)
            return false;
        for (const fs::directory_entry& entry : entries) {
            // Only plain files of this project's video names and the temporary files of runs
            // that were killed; anything else is the user's.
            const std::string name = entry.path().filename().string();
            if (!isPlainFile(entry))
                return false;
            if (isPartFileName(name))
                leftParts.push_back(entry.path());
            else if (own.count(name) == 0)
                return false;
            else if (videos.count(name) == 0)
                earlier.push_back(entry.path().string());
        }
        if (earlierVideos != nullptr)
            *earlierVideos = std::move(earlier);
    }
    for (const fs::path& part : leftParts) {
        if (!fs::remove(part, error) || error)
            return false;
    }
    return true;
}

std::shared_ptr<const MakeVideoPlan>
MakeVideoJob::makePlan(std::vector<std::string> earlierVideos) const
{
    auto plan = std::make_shared<MakeVideoPlan>();
    const OutputProfile* profile = project_.outputProfiles().currentProfile();
    if (profile != nullptr)
        plan->profile = std::make_shared<const OutputProfile>(*profile);
    plan->outputFolder = project_.folders().outputFolder;

    std::unique_ptr<Project> copy = project_.copy();
    copy->setOutputFiles(plan->outputFolder, profile != nullptr ? profile->ext() : "mpg");
    assignJobMusicFiles(*copy);
    plan->audioPath = copy->musicFileForJob();
    if (const Slideshow* first = copy->slideshow(0)) {
        // The program's own silent track is never removed as a joined music file.
        std::error_code error;
        const std::string& silent = copy->resourcePaths().silentMusic;
        if (first->mp2Path() != silent && !fs::equivalent(first->mp2Path(), silent, error))
            plan->joinedMusic = first->mp2Path();
    }
    plan->earlierVideos = std::move(earlierVideos);
    plan->project = std::move(copy);
    return plan;
}

int MakeVideoJob::start()
{
    if (running_)
        return kResultFailed;
    // The worker of an earlier job has done everything (running_ is clear), so this returns at
    // once; what it made still reaches the project, an outcome its owner never collected is
    // dropped.
    joinWorker();
    applyOutcome();
    outcomePending_ = false;
    applyProfileTiming();
    if (!checkDiskSpace())
        return kResultFailed;
    if (project_.slideshowCount() == 0)
        return kResultFailed;
    std::vector<std::string> earlierVideos;
    if (!prepareOutputFolder(&earlierVideos)) {
        observer_->showMessage(kOutputFolderBusyMessage, "Information");
        return kResultFailed;
    }
    std::shared_ptr<const MakeVideoPlan> plan = makePlan(std::move(earlierVideos));
    plan_ = plan;

    remainingTime_.start(RemainingTimeEstimate::initialEstimate(project_.totalSeconds()),
                         RemainingTimeEstimate::nowSeconds());
    writeLog("Created output directory " + plan->outputFolder);

    stopEvent_.reset();
    doneEvent_.reset();
    result_ = -1;
    outcome_ = MakeVideoOutcome();
    {
        std::lock_guard lock(finishedMutex_);
        finished_ = false;
    }
    // Set here rather than by the worker, so that a stop pressed at once finds the job running.
    running_ = true;
    outcomePending_ = true;
    applyPending_ = true;
    // The window hears of the start before the worker can tell it of the end.
    observer_->stateChanged(MakeVideoState::Running, -1);
    observer_->setProgress(0);
    thread_ = std::thread([this, plan = std::move(plan)] { worker(plan); });
    return kResultOk;
}

void MakeVideoJob::worker(std::shared_ptr<const MakeVideoPlan> plan)
{
    // Everything the run reads is the plan's: the live project is never touched here.
    MakeVideoOutcome outcome =
        runMakeVideo(*plan, musicStep_, productionStep_, &stopEvent_, [this](int position) {
            observer_->setProgress(position);
            remainingTime_.setPosition(position);
        });
    remainingTime_.stop();
    observer_->setProgress(0);

    const int result = outcome.result;
    outcome_ = std::move(outcome);
    result_ = result;
    running_ = false;
    observer_->stateChanged(MakeVideoState::Ended, result);
    {
        std::lock_guard lock(finishedMutex_);
        finished_ = true;
    }
    finishedChanged_.notify_all();
    doneEvent_.set();
    observer_->finished(result);
}

void MakeVideoJob::applyOutcome()
{
    if (!applyPending_ || !finished_ || plan_ == nullptr)
        return;
    applyPending_ = false;
    // Every slideshow still in the project learns its video's name and the music its video
    // carries, whatever else changed meanwhile.
    const Project& made = *plan_->project;
    for (int i = 0; i < made.slideshowCount(); ++i) {
        const Slideshow& copy = *made.slideshow(i);
        Slideshow* live = project_.slideshowById(copy.id());
        if (live == nullptr)
            continue;
        live->setMpgPath(copy.mpgPath());
        live->setMp2Path(plan_->audioPath);
        // The converted file of each track that is still where it was in the list.
        std::vector<AudioTrack>& tracks = live->music();
        for (std::size_t t = 0; t < copy.music().size() && t < tracks.size(); ++t)
            if (tracks[t].originalPath == copy.music()[t].originalPath)
                tracks[t].mp2Path = copy.music()[t].mp2Path;
    }
}

void MakeVideoJob::shutdownWhenFinished()
{
    if (!shutdownWhenDone_ || !observer_->confirmShutdown())
        return;
    if (project_.modified())
        saveProject(project_, false);
    if (shutdownAction_ == nullptr) {
        writeLog("No way to power the computer off is set up");
        return;
    }
    std::string error;
    if (!shutdownAction_->powerOff(&error)) {
        writeLog("Cannot shut down the computer: " + error);
        observer_->showMessage("The computer could not be shut down: " + error, std::string());
    }
}

void MakeVideoJob::requestStop()
{
    if (running_)
        stopEvent_.set();
}

void MakeVideoJob::stop()
{
    if (!running_)
        return;
    // The user cancelled: whatever the worker ends with, the job counts as stopped, also for a
    // finish() that the owner's queued finished report runs while the messages are pumped.
    outcomePending_ = false;
    if (!stopping_) {
        stopping_ = true;
        remainingTime_.stop();
        observer_->stateChanged(MakeVideoState::Stopping, -1);
        stopEvent_.set();
        // Until the worker has let go completely: it signals the done event when it stopped on
        // request, and also when it ended in any other way just before the request arrived.
        waitForWorker();
        stopping_ = false;
    }
    applyOutcome();
    observer_->stateChanged(MakeVideoState::Stopped, result_);
    observer_->showMessage(kJobStoppedMessage, std::string());
}

void MakeVideoJob::waitForWorker()
{
    while (!finished_) {
        pumpMessages();
        doneEvent_.waitFor(std::chrono::milliseconds(20));
    }
    joinWorker();
}

int MakeVideoJob::finish()
{
    if (!finished_)
        return result_;
    joinWorker();
    applyOutcome();
    if (!outcomePending_)
        return result_;
    outcomePending_ = false;
    const int result = result_;
    if (result != kResultStopped && !shutdownWhenDone_) {
        std::string text = result == kResultOk ? kJobSucceededMessage : kJobFailedMessage;
        if (result != kResultOk && !outcome_.failure.empty())
            text += "\n" + outcome_.failure;
        if (!outcome_.unreadablePhotos.empty())
            text += "\n\n" + unreadablePhotosText(outcome_.unreadablePhotos);
        observer_->showMessage(text, std::string());
    }
    if (result == kResultOk) {
        observer_->openOutputFolder(plan_->outputFolder);
        shutdownWhenFinished();
        writeLog("End make Video files process successful");
    }
    return result;
}

bool MakeVideoJob::waitUntilFinished(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(finishedMutex_);
    return finishedChanged_.wait_for(lock, timeout, [this] { return finished_.load(); });
}

int MakeVideoJob::wait()
{
    waitForWorker();
    return finish();
}

void MakeVideoJob::joinWorker()
{
    if (thread_.joinable())
        thread_.join();
}

std::vector<std::string> MakeVideoJob::outputFiles() const
{
    if (!finished_)
        return {};
    return outcome_.videos;
}

} // namespace pictavo
