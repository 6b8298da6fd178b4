// The make-video job with stand-in music and production steps, the output folder rules, the
// disk space check with a fake free-space source and the remaining-time estimate.

#include "core/app_paths.h"
#include "core/auto_reset_event.h"
#include "core/log.h"
#include "core/notifier.h"
#include "core/result_codes.h"
#include "model/project.h"
#include "production/make_video_job.h"
#include "production/produce_video.h"
#include "profiles/profile_catalogue.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// Everything the job told its window, in order.
class RecordingObserver : public MakeVideoObserver {
public:
    // Records every state, but keeps a result only for Ended, so endResults has one entry per
    // ended job.
    void stateChanged(MakeVideoState state, int result) override
    {
        add(states_, state);
        if (state == MakeVideoState::Ended)
            add(endResults_, result);
    }
    void diskSpaceChecked(const DiskSpaceVerdict& verdict) override
    {
        add(diskChecks_, verdict.enough);
    }
    void setProgress(int position) override { add(progress_, position); }
    void openOutputFolder(const std::string& folder) override { add(opened_, folder); }

    // Returns a copy taken under the lock, because the job reports from its worker thread while
    // the test reads.
    template <typename T> std::vector<T> get(const std::vector<T>& list) const
    {
        std::lock_guard lock(mutex_);
        return list;
    }
    std::vector<MakeVideoState> states() const { return get(states_); }
    std::vector<int> endResults() const { return get(endResults_); }
    std::vector<bool> diskChecks() const { return get(diskChecks_); }
    std::vector<int> progress() const { return get(progress_); }
    std::vector<std::string> opened() const { return get(opened_); }

private:
    // Each report is appended under the same lock that get takes.
    template <typename T, typename V> void add(std::vector<T>& list, const V& value)
    {
        std::lock_guard lock(mutex_);
        list.push_back(value);
    }
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    std::vector<MakeVideoState> states_;
    std::vector<int> endResults_;
    std::vector<bool> diskChecks_;
    std::vector<int> progress_;
    std::vector<std::string> opened_;
};

// Free space by folder; unknown folders are on a roomy drive of their own.
class FakeDiskSpace : public DiskSpaceSource {
public:
    // Converts MB to bytes by shifting left 20: 110 MB gives 115343360 bytes. Total space is twice
    // the free space. The device number tells which folders share one drive.
    void set(const std::string& folder, std::uint64_t device, const std::string& name,
             std::int64_t freeMB)
    {
        DriveSpace space;
        space.known = true;
        space.device = device;
        space.name = name;
        space.freeBytes = static_cast<std::uint64_t>(freeMB) << 20;
        space.totalBytes = space.freeBytes * 2;
        drives_[folder] = space;
    }
    // Folders never set report device 99 with 1 TiB free, so in the fixture the space check passes
    // unless a test sets a folder.
    DriveSpace query(const std::string& folder) const override
    {
        auto found = drives_.find(folder);
        if (found != drives_.end())
            return found->second;
        DriveSpace roomy;
        roomy.known = true;
        roomy.device = 99;
        roomy.name = "/roomy";
        roomy.freeBytes = std::uint64_t(1) << 40;
        return roomy;
    }

private:
    std::map<std::string, DriveSpace> drives_;
};

// Records on which thread the job asked its questions and showed its messages.
class ThreadCheckingObserver : public RecordingObserver {
public:
    // Notes the calling thread, then passes the message on to the recording base.
    void showMessage(const std::string& text, const std::string& caption) override
    {
        record(text);
        RecordingObserver::showMessage(text, caption);
    }
    // Notes the calling thread before the base answers the question.
    bool confirmShutdown() override
    {
        record(kShutdownQuestion);
        return RecordingObserver::confirmShutdown();
    }
    // Kept under the lock; the test reads it only after finish() has returned.
    void finished(int result) override
    {
        std::lock_guard lock(mutex_);
        finishedResults.push_back(result);
    }
    std::vector<std::thread::id> threads() const
    {
        std::lock_guard lock(mutex_);
        return threads_;
    }
    std::vector<int> finishedResults;

private:
    void record(const std::string&)
    {
        std::lock_guard lock(mutex_);
        threads_.push_back(std::this_thread::get_id());
    }
    mutable std::mutex mutex_;
    std::vector<std::thread::id> threads_;
};

// Counts powerOff calls and reports success without acting.
class RecordingShutdown : public ShutdownAction {
public:
    bool powerOff(std::string*) override
    {
        ++calls;
        return true;
    }
    int calls = 0;
};

// What a stand-in production run leaves: a few bytes under the run's file name.
int madeVideo(const ProductionRequest& request, int result)
{
    // The production result is passed through only when the file was written; otherwise the result
    // is kResultFailed.
    return test::writeFile(request.outputPath, "video") ? result : kResultFailed;
}

// Points at a folder that is not read, because the fixture's production step never opens the
// photo; each photo gets a 2-second transition.
std::unique_ptr<PhotoItem> memoryPhoto(const std::string& name, int displaySeconds)
{
    auto photo = std::make_unique<PhotoItem>();
    photo->originalPath = photo->workingPath = "/nowhere/" + name;
    photo->displayName = name;
    photo->settings.effect.displaySeconds = displaySeconds;
    photo->settings.effect.transitionSeconds = 2;
    return photo;
}

class MakeVideoJobTest : public ::testing::Test {
protected:
    // The notifier is swapped for messages_ here and restored in TearDown, so every shown message
    // is captured.
    void SetUp() override
    {
        previousNotifier_ = installNotifier(&messages_);
        // The log goes to the temp folder so that a test can read it back.
        setLogFile(temp_.file("log.txt"));
        catalogue_.load(applicationFolder());
        // The project takes its output profiles from this catalogue, which is separate from the
        // process-wide one.
        project_.setOutputProfiles(catalogue_);
        project_.folders() = ProjectFolders::forWorkingFolder(temp_.file("work"));
        fs::create_directories(project_.folders().tempFolder);
        job_.setDiskSpaceSource(&disk_);
        // Music preparation only writes the joined file.
        job_.setMusicStep([](const Project& project, AutoResetEvent*) {
            return test::writeFile(project.slideshow(0)->mp2Path(), "mp2") ? 0 : 1;
        });
        // Production writes a small file and reports the slideshow's own progress.
        job_.setProductionStep([this](const ProductionRequest& request, const OutputProfile*) {
            {
                std::lock_guard lock(mutex_);
                produced_.push_back(request.slideshow->name());
                frameRates_.push_back(request.frameRateText);
            }
            for (int position : {0, 32767, 65535})
                request.progressCallback(position);
            test::writeFile(request.outputPath, "video");
            return productionResult_;
        });
    }
    // Restores the global log file and notifier so that later tests are unaffected.
    void TearDown() override
    {
        setLogFile("");
        installNotifier(previousNotifier_);
    }

    // An ASSERT here returns only from this helper; the calling test continues unless it checks
    // the failure.
    void addSlideshow(const std::string& name, int photos, int displaySeconds = 3)
    {
        ASSERT_EQ(project_.addSlideshow(name), 0);
        Slideshow* slideshow = project_.slideshow(project_.slideshowCount() - 1);
        for (int i = 0; i < photos; ++i)
            slideshow->appendPhoto(memoryPhoto(name + std::to_string(i) + ".jpg", displaySeconds));
        // Recomputed after the photos are added, so the frame totals count them.
        slideshow->recomputeTiming();
    }
    std::vector<std::string> messageTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& message : messages_.messages())
            texts.push_back(message.text);
        return texts;
    }
    std::vector<std::string> produced()
    {
        std::lock_guard lock(mutex_);
        return produced_;
    }
    std::string outputFolder() const { return project_.folders().outputFolder; }

    test::TempDir temp_;
    RecordingNotifier messages_;
    Notifier* previousNotifier_ = nullptr;
    ProfileCatalogue catalogue_;
    Project project_;
    FakeDiskSpace disk_;
    RecordingObserver observer_;
    // Declared after project_ and observer_, which it refers to, so both exist when it is built.
    MakeVideoJob job_{project_, &observer_};
    std::mutex mutex_;
    std::vector<std::string> produced_;
    std::vector<std::string> frameRates_;
    int productionResult_ = 0;
};

// Frames 300 and 100 give a total of 400. The first slideshow gets share 0.75 from base 0; the
// second starts at trunc(0.75 × 65535) = 49151 with share 0.25.
TEST(JobProgress, SlideshowsShareTheScaleByTheirFrames)
{
    const std::vector<int> frames = {300, 100};
    const ProgressContext first = progressContextFor(frames, 0);
    const ProgressContext second = progressContextFor(frames, 1);
    EXPECT_EQ(first.base, 0);
    EXPECT_FLOAT_EQ(first.share, 0.75f);
    EXPECT_EQ(second.base, 49151); // trunc(0.75 x 65535)
    EXPECT_FLOAT_EQ(second.share, 0.25f);

    struct Case {
        const ProgressContext* context;
        int position;
        int overall;
    } cases[] = {
        {&first, 0, 0},          {&first, 65535, 49151},  {&second, 0, 49151},
        {&second, 65535, 65534}, {&second, 90000, 65534}, // clamped to the scale
        {&second, 32767, 57342},
    };
    for (const Case& c : cases)
        EXPECT_EQ(overallPosition(*c.context, c.position), c.overall) << c.position;

    // No frames at all: nothing to divide by.
    const ProgressContext empty = progressContextFor({0, 0}, 1);
    EXPECT_EQ(empty.base, 0);
    EXPECT_EQ(empty.share, 0.0f);
}

TEST_F(MakeVideoJobTest, MakesEverySlideshowAndReportsTheWholeRun)
{
    addSlideshow("Holiday", 3);
    addSlideshow("Garden", 1);
    ASSERT_NE(catalogue_.currentProfile(), nullptr);

    ASSERT_EQ(job_.start(), 0);
    EXPECT_EQ(job_.wait(), 0);

    EXPECT_EQ(produced(), (std::vector<std::string>{"Holiday", "Garden"}));
    // Both runs got the current profile's frame rate text.
    EXPECT_EQ(frameRates_, (std::vector<std::string>{"29.97", "29.97"}));
    const std::string extension = catalogue_.currentProfile()->ext();
    EXPECT_EQ(job_.outputFiles(),
              (std::vector<std::string>{outputFolder() + "/Holiday." + extension,
                                        outputFolder() + "/Garden." + extension}));
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kJobSucceededMessage});
    EXPECT_EQ(observer_.states(),
              (std::vector<MakeVideoState>{MakeVideoState::Running, MakeVideoState::Ended}));
    EXPECT_EQ(observer_.endResults(), std::vector<int>{0});
    // A successful job opens the output folder once.
    EXPECT_EQ(observer_.opened(), std::vector<std::string>{outputFolder()});

    // The bar never goes back during the run, ends full and is then cleared.
    const std::vector<int> progress = observer_.progress();
    ASSERT_GE(progress.size(), 4u);
    // The full bar comes just before the final reset to 0.
    EXPECT_EQ(progress[progress.size() - 2], kProgressMax);
    EXPECT_EQ(progress.back(), 0);
    // The loop stops before the last entry, which is the reset to 0, so only the run itself must
    // not go back.
    for (std::size_t i = 1; i + 1 < progress.size(); ++i)
        EXPECT_LE(progress[i - 1], progress[i]) << i;

    // Both videos carry the first slideshow's music (here the silent track: it has none); the
    // joined file is removed afterwards; the project learns the names of the files.
    EXPECT_EQ(project_.slideshow(0)->mp2Path(), project_.resourcePaths().silentMusic);
    EXPECT_EQ(project_.slideshow(1)->mp2Path(), project_.resourcePaths().silentMusic);
    EXPECT_FALSE(fs::exists(project_.folders().tempFolder + "/Holiday.mp2"));
    EXPECT_EQ(project_.slideshow(1)->mpgPath(), outputFolder() + "/Garden." + extension);

    const std::string log = test::readFile(temp_.file("log.txt"));
    std::size_t at = 0;
    // Each search starts where the last match was found, so the lines must appear in this order.
    for (const char* line :
         {"Created output directory ", "Begin make Video files process",
          "Begin make Slideshow video index:0", "End make Slideshow return value:0",
          "Begin make Slideshow video index:1", "End make Slideshow return value:0",
          "End make Video files process successful"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line;
    }
}

TEST_F(MakeVideoJobTest, AProjectWithoutMusicUsesTheSilentTrack)
{
    addSlideshow("Quiet", 2);
    std::vector<std::string> music;
    // Records which audio file each run was given.
    job_.setProductionStep([&music](const ProductionRequest& request, const OutputProfile*) {
        music.push_back(request.audioPath);
        return test::writeFile(request.outputPath, "video") ? kResultOk : kResultFailed;
    });
    ASSERT_EQ(job_.start(), 0);
    ASSERT_EQ(job_.wait(), 0);
    EXPECT_EQ(music, std::vector<std::string>{project_.resourcePaths().silentMusic});
    EXPECT_EQ(project_.slideshow(0)->mp2Path(), project_.resourcePaths().silentMusic);

    // The program's own silent track is never removed as a joined music file, even where the
    // joined file would lie.
    const std::string silent = project_.folders().tempFolder + "/Quiet.mp2";
    // The silent track is placed exactly where the slideshow's joined file would go, to check that
    // cleanup leaves it alone.
    project_.resourcePaths().silentMusic = silent;
    ASSERT_TRUE(test::writeFile(silent, "silence"));
    // This music step writes nothing, so the file at that path stays the silent track.
    job_.setMusicStep([](const Project&, AutoResetEvent*) { return kResultOk; });
    ASSERT_EQ(job_.start(), 0);
    ASSERT_EQ(job_.wait(), 0);
    EXPECT_EQ(test::readFile(silent), "silence");
}

TEST_F(MakeVideoJobTest, AStopDuringTheMusicEndsWithoutAVideo)
{
    addSlideshow("Holiday", 2);
    AutoResetEvent musicStarted;
    // The step signals that it has begun, then blocks on the job's stop event and returns
    // kResultStopped once the event is set.
    job_.setMusicStep([&musicStarted](const Project&, AutoResetEvent* stop) {
        musicStarted.set();
        return stop->waitFor(std::chrono::seconds(20)) ? kResultStopped : kResultOk;
    });
    ASSERT_EQ(job_.start(), 0);
    ASSERT_TRUE(musicStarted.waitFor(std::chrono::seconds(20)));
    EXPECT_TRUE(job_.running());
    // stop() returns only after the job has ended: running() is false and the result is already
    // set.
    job_.stop(); // "Cancel"

    EXPECT_FALSE(job_.running());
    EXPECT_EQ(job_.result(), kResultStopped);
    EXPECT_TRUE(produced().empty());
    // The output folder exists but is left empty.
    EXPECT_TRUE(fs::is_empty(outputFolder()));
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kJobStoppedMessage});
    EXPECT_EQ(observer_.states(),
              (std::vector<MakeVideoState>{MakeVideoState::Running, MakeVideoState::Stopping,
                                           MakeVideoState::Ended, MakeVideoState::Stopped}));
    EXPECT_EQ(observer_.endResults(), std::vector<int>{kResultStopped});
}

TEST_F(MakeVideoJobTest, WaitingForTheEndWakesWhenTheJobIsDone)
{
    addSlideshow("Holiday", 2);
    AutoResetEvent release;
    job_.setMusicStep([&release](const Project&, AutoResetEvent*) {
        release.waitFor(std::chrono::seconds(20));
        return kResultOk;
    });
    ASSERT_EQ(job_.start(), 0);
    // Times out while the music step is still blocked.
    EXPECT_FALSE(job_.waitUntilFinished(std::chrono::milliseconds(50)));
    release.set();
    EXPECT_TRUE(job_.waitUntilFinished(std::chrono::seconds(20)));
    EXPECT_EQ(job_.wait(), kResultOk);
    // Once the job has ended, a zero timeout returns true immediately.
    EXPECT_TRUE(job_.waitUntilFinished(std::chrono::milliseconds(0)));
}

TEST_F(MakeVideoJobTest, FailuresStopTheRunAndSayThatItFailed)
{
    // 1: the encoder or the profile is missing; 7: the encoder's own code for a frame.
    for (int code : {1, 7}) {
        SCOPED_TRACE(code);
        project_.removeAllSlideshows();
        addSlideshow("Holiday", 2);
        addSlideshow("Garden", 2);
        messages_.clear();
        {
            std::lock_guard lock(mutex_);
            produced_.clear();
        }
        productionResult_ = code;
        ASSERT_EQ(job_.start(), 0);
        EXPECT_EQ(job_.wait(), code);
        // A failure in the first slideshow keeps the second from being produced.
        EXPECT_EQ(produced(), std::vector<std::string>{"Holiday"});
        ASSERT_EQ(messageTexts().size(), 1u);
        // The message's first line is kJobFailedMessage, and the reason follows on the next line.
        EXPECT_EQ(messageTexts()[0].rfind(std::string(kJobFailedMessage) + "\n", 0), 0u)
            << messageTexts()[0];
        EXPECT_NE(messageTexts()[0].find("the video of Holiday was not finished"),
                  std::string::npos);
        EXPECT_EQ(observer_.endResults().back(), code);
        // The joined music stays for a later attempt only when something failed.
        EXPECT_TRUE(fs::exists(project_.folders().tempFolder + "/Holiday.mp2"));
    }
}

TEST_F(MakeVideoJobTest, ShutdownBoxSuppressesTheMessagesAndAsksFirst)
{
    RecordingShutdown shutdown;
    job_.setShutdownAction(&shutdown);
    job_.setShutdownWhenDone(true);
    addSlideshow("Holiday", 2);

    struct Case {
        int production;
        MessageAnswer answer;
        int powerOffs;
        std::size_t questions;
    } cases[] = {
        {0, MessageAnswer::Ok, 1, 1},
        {0, MessageAnswer::Cancel, 0, 1},
        {1, MessageAnswer::Ok, 0, 0}, // a failed job never powers off
    };
    // Success with Ok asks once and powers off once. Success with Cancel asks but does not power
    // off. A failure neither asks nor powers off. In every case the question is the only message
    // shown, so the usual end message is suppressed.
    for (const Case& c : cases) {
        shutdown.calls = 0;
        messages_.clear();
        messages_.setAnswer(c.answer);
        productionResult_ = c.production;
        ASSERT_EQ(job_.start(), 0);
        EXPECT_EQ(job_.wait(), c.production);
        EXPECT_EQ(shutdown.calls, c.powerOffs);
        ASSERT_EQ(messages_.messages().size(), c.questions);
        for (const auto& message : messages_.messages()) {
            EXPECT_EQ(message.text, kShutdownQuestion);
            EXPECT_EQ(message.caption, kShutdownCaption);
        }
    }
}

TEST_F(MakeVideoJobTest, TheWorkerOnlyReportsAndTheOwnerAsksAndShows)
{
    RecordingShutdown shutdown;
    addSlideshow("Holiday", 2);
    struct Case {
        bool shutdownBox;
        int production;
        std::vector<std::string> shown;
        int powerOffs;
    } cases[] = {
        {false, 0, {kJobSucceededMessage}, 0},
        {false, 1, {kJobFailedMessage}, 0},
        {true, 0, {kShutdownQuestion}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.production);
        ThreadCheckingObserver observer;
        // A separate job per case, so that the thread-recording observer sees only that case.
        MakeVideoJob job(project_, &observer);
        job.setDiskSpaceSource(&disk_);
        job.setMusicStep([](const Project&, AutoResetEvent*) { return kResultOk; });
        job.setProductionStep([&c](const ProductionRequest& request, const OutputProfile*) {
            return madeVideo(request, c.production);
        });
        job.setShutdownWhenDone(c.shutdownBox);
        job.setShutdownAction(&shutdown);
        shutdown.calls = 0;
        messages_.clear();

        ASSERT_EQ(job.start(), 0);
        // Waits without finish(), so that the worker's part can be checked on its own.
        ASSERT_TRUE(job.waitUntilFinished(std::chrono::seconds(20)));
        // The worker is done: it has reported, and asked nothing.
        EXPECT_TRUE(messages_.messages().empty());
        EXPECT_TRUE(observer.threads().empty());
        EXPECT_EQ(shutdown.calls, 0);
        EXPECT_TRUE(observer.opened().empty());

        // finish() is called on the test thread, and the messages, the question, the power-off and
        // the folder opening all happen within it.
        EXPECT_EQ(job.finish(), c.production);
        std::vector<std::string> shown;
        for (const auto& message : messages_.messages())
            // A failure's first line; its reason follows.
            shown.push_back(message.text.rfind(kJobFailedMessage, 0) == 0
                                ? message.text.substr(0, message.text.find('\n'))
                                : message.text);
        EXPECT_EQ(shown, c.shown);
        for (const std::thread::id id : observer.threads())
            EXPECT_EQ(id, std::this_thread::get_id());
        EXPECT_EQ(shutdown.calls, c.powerOffs);
        EXPECT_EQ(observer.finishedResults, std::vector<int>{c.production});
        // The folder is opened only after a success.
        EXPECT_EQ(observer.opened().size(), c.production == 0 ? 1u : 0u);
        // The end is handled once.
        EXPECT_EQ(job.finish(), c.production);
        EXPECT_EQ(messages_.messages().size(), c.shown.size());
    }
}

TEST_F(MakeVideoJobTest, CancelPressedAsTheJobEndsStillStopsIt)
{
    addSlideshow("Holiday", 2);
    AutoResetEvent producing;
    // The last frame was encoded when the stop came: the run ends with success all the same.
    job_.setProductionStep([&producing](const ProductionRequest& request, const OutputProfile*) {
        producing.set();
        request.stopEvent->waitFor(std::chrono::seconds(20));
        return madeVideo(request, kResultOk);
    });
    ASSERT_EQ(job_.start(), 0);
    ASSERT_TRUE(producing.waitFor(std::chrono::seconds(20)));
    job_.stop(); // "Cancel"
    EXPECT_FALSE(job_.running());
    // The stop still ends the job as Stopped and shows only the stopped message.
    EXPECT_EQ(observer_.states().back(), MakeVideoState::Stopped);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kJobStoppedMessage});
    // wait() afterwards returns the run's own kResultOk and adds no second message.
    EXPECT_EQ(job_.wait(), kResultOk);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kJobStoppedMessage});
}

// A window's way of handling the end: the finished report is queued to its thread, which then
// calls finish().
class QueuingObserver : public RecordingObserver {
public:
    MakeVideoJob* job = nullptr;
    // Posts finish() to the application object with a queued connection, so it runs only when the
    // test thread processes events.
    void finished(int) override
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { job->finish(); }, Qt::QueuedConnection);
    }
};

TEST_F(MakeVideoJobTest, ACancelledJobShowsOnlyThatItStoppedWhenItsEndIsQueued)
{
    addSlideshow("Holiday", 2);
    QueuingObserver observer;
    MakeVideoJob job(project_, &observer);
    observer.job = &job;
    job.setDiskSpaceSource(&disk_);
    job.setMusicStep([](const Project&, AutoResetEvent*) { return kResultOk; });
    AutoResetEvent producing;
    job.setProductionStep([&producing](const ProductionRequest& request, const OutputProfile*) {
        producing.set();
        request.stopEvent->waitFor(std::chrono::seconds(20));
        return madeVideo(request, kResultOk); // the last frame was done when the stop came
    });
    ASSERT_EQ(job.start(), 0);
    ASSERT_TRUE(producing.waitFor(std::chrono::seconds(20)));
    job.stop(); // "Cancel", while the window's messages keep running
    // Runs the queued finish(), which shows the stopped message and does not open the folder.
    QCoreApplication::processEvents();
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kJobStoppedMessage});
    EXPECT_TRUE(observer.opened().empty());
    EXPECT_EQ(observer.states().back(), MakeVideoState::Stopped);
}

TEST_F(MakeVideoJobTest, ProgressIsSpreadOverTheFramesTheRunsEmit)
{
    // At "29.97" a run renders 29 frames a second: the one-second opening, then 12 seconds
    // (10 of display, 2 of transition) for each later photo. The model's frame totals, made
    // at 29.97, are larger.
    addSlideshow("Long", 4, 10);
    addSlideshow("Short", 1, 1);
    // 29 frames for the opening, plus 3 × 29 × 12 = 1044 frames, gives 1073; the short slideshow
    // makes 29. Together that is 1102, of which the first slideshow holds 1073/1102 of the scale.
    const std::vector<int> runFrames = {29 + 3 * 29 * 12, 29};
    ASSERT_NE(project_.slideshow(0)->totalFrames(), runFrames[0]);
    ASSERT_EQ(job_.start(), 0);
    ASSERT_EQ(job_.wait(), 0);
    // The stand-in reports 0, 32767 and 65535 for each slideshow.
    std::vector<int> expected = {0, 0};
    for (int i = 0; i < 2; ++i)
        for (int position : {0, 32767, 65535})
            expected.push_back(overallPosition(progressContextFor(runFrames, i), position));
    // The bar is filled and then cleared after both runs.
    expected.push_back(65535);
    expected.push_back(0);
    EXPECT_EQ(observer_.progress(), expected);
}

TEST_F(MakeVideoJobTest, TheRunGetsTheProfileTheJobWasStartedWith)
{
    // The project's catalogue and the process's differ; the project's current profile is the
    // one every run gets.
    addSlideshow("Holiday", 1);
    ProfileGroup* group = catalogue_.currentGroup();
    ASSERT_NE(group, nullptr);
    ASSERT_GE(group->profileCount(), 2);
    // Picks the group's second profile as the one the job starts with.
    group->setCurrentProfile(1);
    OutputProfile* chosen = catalogue_.currentProfile();
    const std::string description = chosen->descL();
    const std::string rate = chosen->currentText(ProfileParameterId::VideoFrameRate);
    const std::string size = chosen->currentText(ProfileParameterId::VideoSize);
    // The run holds a copy: choosing another profile and other values while it runs changes
    // nothing for it.
    AutoResetEvent producing;
    AutoResetEvent changed;
    std::vector<const OutputProfile*> given;
    std::vector<std::string> seen;
    // The step waits until the profile has been changed, then records what it was given.
    job_.setProductionStep([&](const ProductionRequest& request, const OutputProfile* profile) {
        producing.set();
        changed.waitFor(std::chrono::seconds(20));
        given.push_back(profile);
        seen = {profile->descL(), request.frameRateText,
                profile->currentText(ProfileParameterId::VideoSize)};
        return test::writeFile(request.outputPath, "video") ? kResultOk : kResultFailed;
    });
    ASSERT_EQ(job_.start(), 0);
    ASSERT_TRUE(producing.waitFor(std::chrono::seconds(20)));
    std::array<std::string, kProfileParameterCount> other;
    for (int p = 0; p < kProfileParameterCount; ++p)
        other[std::size_t(p)] = chosen->currentText(static_cast<ProfileParameterId>(p));
    // Every parameter keeps its current choice except the video size, which is changed.
    other[std::size_t(ProfileParameterId::VideoSize)] = "176x144";
    chosen->applyChoices(other);
    group->setCurrentProfile(0);
    changed.set();
    ASSERT_EQ(job_.wait(), 0);
    ASSERT_EQ(given.size(), 1u);
    // The run got a profile object separate from the catalogue's.
    EXPECT_NE(given[0], chosen);
    // Description, rate and size are those from the time of start, despite the changes made while
    // the run was waiting.
    EXPECT_EQ(seen, (std::vector<std::string>{description, rate, size}));
    EXPECT_NE(&profileCatalogue(), &catalogue_);
}

TEST_F(MakeVideoJobTest, TheEncoderIsStartedWithTheProjectsProfile)
{
    // The process's catalogue selects one profile, the project's another of another frame
    // size: the encoder (a stand-in that records its calls) gets the project's.
    profileCatalogue().load(applicationFolder());
    const OutputProfile* processWide = profileCatalogue().currentProfile();
    ASSERT_NE(processWide, nullptr);
    const std::string otherSize = processWide->currentText(ProfileParameterId::VideoSize);
    ProfileGroup* group = catalogue_.currentGroup();
    ASSERT_NE(group, nullptr);
    int chosen = 0;
    // Skips profiles whose size equals the process-wide one; the ASSERT below fails if every
    // profile shares it.
    while (chosen < group->profileCount() &&
           group->profileAt(chosen)->currentText(ProfileParameterId::VideoSize) == otherSize)
        ++chosen;
    ASSERT_LT(chosen, group->profileCount());
    group->setCurrentProfile(chosen);
    const std::string size =
        catalogue_.currentProfile()->currentText(ProfileParameterId::VideoSize);

    addSlideshow("Holiday", 1);
    MakeVideoJob job(project_, &observer_); // with the real production run
    job.setDiskSpaceSource(&disk_);
    job.setMusicStep([](const Project&, AutoResetEvent*) { return kResultOk; });
    const std::string calls = temp_.file("calls.txt");
    // The stub encoder logs its calls to the file named by this variable; setenv and unsetenv are
    // POSIX.
    setenv("PICTAVO_STUB_ENCODER_LOG", calls.c_str(), 1);
    // Pointing the application folder at the stub root lets the real production step find the stub
    // encoder.
    setApplicationFolder(std::string(PICTAVO_STUB_ENCODER_ROOT) + "/complete");
    ASSERT_EQ(job.start(), 0);
    const int result = job.wait();
    setApplicationFolder("");
    unsetenv("PICTAVO_STUB_ENCODER_LOG");
    EXPECT_EQ(result, kResultOk);
    const std::string record = test::readFile(calls);
    const std::size_t x = size.find('x');
    ASSERT_NE(x, std::string::npos);
    // A size of "320x240" must make the log start with "init 320|240|".
    EXPECT_EQ(record.rfind("init " + size.substr(0, x) + "|" + size.substr(x + 1) + "|", 0), 0u)
        << record.substr(0, 80) << " for " << size;
}

TEST_F(MakeVideoJobTest, OutputFolderKeepsTheUsersFilesAndRefusesToStart)
{
    addSlideshow("Holiday", 2);
    struct Case {
        const char* name;
        std::function<void(const std::string& folder)> make;
    } cases[] = {
        {"a user's file", [](const std::string& f) { test::writeFile(f + "/notes.txt", "x"); }},
        {"a video of another name",
         [](const std::string& f) { test::writeFile(f + "/Wedding.mpg", "x"); }},
        {"a folder of the video's name",
         [](const std::string& f) { fs::create_directories(f + "/Holiday.mp4"); }},
        {"a link of the video's name",
         [this](const std::string& f) {
             // The link's target lies outside the output folder and must survive, as checked after
             // the loop.
             test::writeFile(temp_.file("precious.mpg"), "x");
             fs::create_symlink(temp_.file("precious.mpg"), f + "/Holiday.mpg");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(outputFolder());
        fs::create_directories(outputFolder());
        // The name matches the slideshow but not the current extension. It survives too, because
        // the refusal removes nothing.
        test::writeFile(outputFolder() + "/Holiday.avi", "earlier"); // an earlier job's file
        c.make(outputFolder());
        const auto before =
            std::distance(fs::directory_iterator(outputFolder()), fs::directory_iterator());
        messages_.clear();

        EXPECT_EQ(job_.start(), 1);
        EXPECT_FALSE(job_.running());
        ASSERT_EQ(messages_.messages().size(), 1u);
        EXPECT_EQ(messages_.messages()[0].text, kOutputFolderBusyMessage);
        EXPECT_EQ(messages_.messages()[0].caption, "Information");
        // Nothing was removed, not even the earlier job's file.
        EXPECT_EQ(std::distance(fs::directory_iterator(outputFolder()), fs::directory_iterator()),
                  before);
        EXPECT_TRUE(fs::exists(outputFolder() + "/Holiday.avi"));
        EXPECT_TRUE(produced().empty());
    }
    EXPECT_TRUE(fs::exists(temp_.file("precious.mpg")));
}

TEST_F(MakeVideoJobTest, ASharedOutputFolderKeepsOtherFilesAndReplacesTheVideos)
{
    addSlideshow("Holiday", 2);
    // In a shared folder, files of other names, and the slideshow's video in another extension,
    // are kept.
    job_.setOutputFolderShared(true);
    fs::create_directories(outputFolder());
    test::writeFile(outputFolder() + "/notes.txt", "mine");
    test::writeFile(outputFolder() + "/Holiday.avi", "another video of mine");
    const std::string video = outputFolder() + "/Holiday." + catalogue_.currentProfile()->ext();
    test::writeFile(video, "earlier");
    ASSERT_EQ(job_.start(), 0);
    ASSERT_EQ(job_.wait(), 0);
    // The same-named video in the current extension was replaced.
    EXPECT_EQ(test::readFile(video), "video");
    EXPECT_EQ(test::readFile(outputFolder() + "/notes.txt"), "mine");
    EXPECT_EQ(test::readFile(outputFolder() + "/Holiday.avi"), "another video of mine");

    // A folder or a link of the video's name is never replaced.
    fs::remove(video);
    // A folder where the video would go makes the shared job refuse as well.
    fs::create_directories(video);
    messages_.clear();
    EXPECT_EQ(job_.start(), 1);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kOutputFolderBusyMessage});
    EXPECT_TRUE(fs::is_directory(video));
}

TEST_F(MakeVideoJobTest, OutputFolderIsMadeAndEarlierVideosAreReplaced)
{
    addSlideshow("Holiday", 2);
    addSlideshow("Garden", 2);
    EXPECT_FALSE(fs::exists(outputFolder()));
    // Creates the missing output folder before any run.
    ASSERT_TRUE(job_.prepareOutputFolder());
    EXPECT_TRUE(fs::is_directory(outputFolder()));

    // Earlier videos under either slideshow's name, in any extension, are removed by the job, so
    // only the two new files remain.
    for (const char* name : {"Holiday.mpg", "Holiday.mp4", "Garden.3gp", "Garden.avi"})
        test::writeFile(outputFolder() + "/" + name, "earlier");
    ASSERT_EQ(job_.start(), 0);
    ASSERT_EQ(job_.wait(), 0);
    const std::string extension = catalogue_.currentProfile()->ext();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(outputFolder()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Garden." + extension, "Holiday." + extension}));
    EXPECT_EQ(test::readFile(outputFolder() + "/Holiday." + extension), "video");
}

TEST_F(MakeVideoJobTest, TooLittleSpaceShowsTheMessageAndBlocksTheJob)
{
    // About 100 seconds of video at the selected profile's rates.
    addSlideshow("Holiday", 20, 5);
    // Computes the estimate that the space check compares against.
    project_.sizeCheck();
    const float need = project_.estimatedSizeMB();
    ASSERT_GT(need, 1.0f);
    // Both folders are on device 1 with need + 10 MB free each, and the job refuses with code 1.
    disk_.set(outputFolder(), 1, "/data", static_cast<std::int64_t>(need) + 10);
    disk_.set(project_.folders().workingFolder, 1, "/data", static_cast<std::int64_t>(need) + 10);

    EXPECT_EQ(job_.start(), 1);
    ASSERT_EQ(messages_.messages().size(), 1u);
    // The message starts with a space, exactly as the job words it.
    EXPECT_EQ(messages_.messages()[0].text.rfind(" No enough space", 0), 0u);
    EXPECT_EQ(observer_.diskChecks(), std::vector<bool>{false});
    // A refused job does not create the output folder.
    EXPECT_FALSE(fs::exists(outputFolder()));

    // Another output drive with room: the job goes.
    disk_.set(outputFolder(), 2, "/media/big", static_cast<std::int64_t>(need) + 10);
    messages_.clear();
    EXPECT_TRUE(job_.checkDiskSpace());
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_EQ(observer_.diskChecks().back(), true);
}

// A slideshow of small generated pictures on disk, each shown for a second after a cut.
std::vector<std::string> writePhotos(const test::TempDir& temp, const std::string& name, int count)
{
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(qRgb(40 * i, 200 - 40 * i, 90));
        paths.push_back(temp.file(name + std::to_string(i) + ".png"));
        EXPECT_TRUE(picture.save(QString::fromStdString(paths.back()), "PNG"));
    }
    return paths;
}

// One second of display with no transition, so each photo starts with a cut.
std::unique_ptr<PhotoItem> filePhoto(const std::string& path)
{
    auto photo = std::make_unique<PhotoItem>();
    photo->originalPath = photo->workingPath = path;
    photo->displayName = fs::path(path).filename().string();
    photo->settings.effect.displaySeconds = 1;
    photo->settings.effect.transitionSeconds = 0;
    return photo;
}

// The error_code overload makes a missing folder give an empty list instead of an exception, which
// the folder-removed case needs.
std::vector<std::string> partFilesIn(const std::string& folder)
{
    std::vector<std::string> parts;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (isPartFileName(entry.path().filename().string()))
            parts.push_back(entry.path().string());
    return parts;
}

TEST_F(MakeVideoJobTest, EveryEndOfARunKeepsWhatWasThereAndSaysWhy)
{
    ASSERT_EQ(project_.addSlideshow("Holiday"), 0);
    for (const std::string& path : writePhotos(temp_, "photo", 2))
        project_.slideshow(0)->appendPhoto(filePhoto(path));
    const std::string extension = catalogue_.currentProfile()->ext();
    const std::string video = outputFolder() + "/Holiday." + extension;
    const std::string failed = std::string(kJobFailedMessage) + "\n";
    const std::string notFinished = ": the video of Holiday was not finished";
    enum class End { Success, Stop, EncoderError, DiskFull, FolderRemoved };
    struct Case {
        const char* name;
        End end;
        const char* left; // under the video's name; nullptr: what was there before
        std::string message;
    } cases[] = {
        {"success", End::Success, "new video", kJobSucceededMessage},
        {"stop", End::Stop, "partial video", kJobStoppedMessage},
        {"encoder error", End::EncoderError, nullptr,
         failed + "The encoder failed (the codec gave up)" + notFinished},
        {"disk full", End::DiskFull, nullptr,
         failed + "No space left on " + outputFolder() + notFinished},
        {"folder removed", End::FolderRemoved, nullptr,
         failed + "The folder " + outputFolder() + " is gone" + notFinished},
    };
    End end = End::Success;
    AutoResetEvent producing;
    job_.setProductionStep(
        [&](const ProductionRequest& request, const OutputProfile* profile) -> int {
            switch (end) {
            case End::Success:
                return test::writeFile(request.outputPath, "new video") ? kResultOk : kResultFailed;
            // The step leaves a partial file and signals the test. It returns kResultStopped once
            // the job's stop event is set, or kResultOk after 20 seconds.
            case End::Stop:
                test::writeFile(request.outputPath, "partial video");
                producing.set();
                return request.stopEvent->waitFor(std::chrono::seconds(20)) ? kResultStopped
                                                                            : kResultOk;
            case End::EncoderError:
                test::writeFile(request.outputPath, "partial video");
                // The encoder's text is filled into the report the job builds its message from,
                // and 8 is returned as a failing code.
                request.report->encoderError = "the codec gave up";
                return 8;
            case End::DiskFull:
                // The real encoder, writing where every write fails as on a full disk.
                fs::create_symlink("/dev/full", request.outputPath);
                return produceVideo(request, profile);
            case End::FolderRemoved:
                // The encoder wrote everything into a file whose folder went away meanwhile.
                test::writeFile(request.outputPath, "new video");
                fs::remove_all(outputFolder());
                return kResultOk;
            }
            return kResultFailed;
        });
    // Every case runs twice: into an empty folder, and over an earlier video of the same name.
    for (const bool earlier : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (earlier ? " over an earlier video" : ""));
            fs::remove_all(outputFolder());
            fs::create_directories(outputFolder());
            if (earlier) {
                ASSERT_TRUE(test::writeFile(video, "earlier video"));
            }
            messages_.clear();
            end = c.end;
            ASSERT_EQ(job_.start(), 0);
            if (c.end == End::Stop) {
                ASSERT_TRUE(producing.waitFor(std::chrono::seconds(20)));
                job_.stop();
            } else {
                job_.wait();
            }
            EXPECT_EQ(messageTexts(), std::vector<std::string>{c.message});
            // No part file is left behind by any ending.
            EXPECT_TRUE(partFilesIn(outputFolder()).empty());
            if (c.end == End::FolderRemoved) {
                EXPECT_FALSE(fs::exists(outputFolder()));
            } else if (c.left != nullptr) {
                EXPECT_EQ(test::readFile(video), c.left);
                EXPECT_EQ(job_.outputFiles(), std::vector<std::string>{video});
            } else {
                // After a failure, the earlier video stays as it was, or nothing exists under its
                // name, and no output is listed.
                EXPECT_EQ(fs::exists(video), earlier);
                if (earlier) {
                    EXPECT_EQ(test::readFile(video), "earlier video");
                }
                EXPECT_TRUE(job_.outputFiles().empty());
            }
        }
    }
}

TEST_F(MakeVideoJobTest, TemporaryFilesOfAKilledRunGoWithTheNextRun)
{
    addSlideshow("Holiday", 2);
    const std::string extension = catalogue_.currentProfile()->ext();
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "a shared folder" : "the project's own folder");
        job_.setOutputFolderShared(shared);
        fs::remove_all(outputFolder());
        fs::create_directories(outputFolder());
        // A part file left by a killed run under the slideshow's current video name.
        const std::string left = partFileOf(outputFolder() + "/Holiday." + extension);
        ASSERT_TRUE(test::writeFile(left, "cut off"));
        // An earlier slideshow's name: the project's own folder holds only the job's files.
        ASSERT_TRUE(test::writeFile(outputFolder() + "/.Renamed.mpg.part", "cut off"));
        ASSERT_EQ(job_.start(), 0);
        ASSERT_EQ(job_.wait(), 0);
        EXPECT_EQ(test::readFile(outputFolder() + "/Holiday." + extension), "video");
        EXPECT_EQ(partFilesIn(outputFolder()).size(), shared ? 1u : 0u);
    }
}

TEST_F(MakeVideoJobTest, PhotosThatCannotBeReadAreNamedAtTheEnd)
{
    // Four photos: one fine, one damaged, one missing from the start and one that goes away
    // while the video is made. The video is made all the same.
    std::vector<std::string> paths = writePhotos(temp_, "photo", 4);
    const std::string damaged = paths[1], missing = paths[2], vanishing = paths[3];
    std::string bytes = test::readFile(damaged);
    // The second half of the file's bytes is overwritten with 'x', so the file exists but cannot
    // be decoded.
    bytes.replace(bytes.size() / 2, bytes.size() / 2, std::string(bytes.size() / 2, 'x'));
    ASSERT_TRUE(test::writeFile(damaged, bytes));
    ASSERT_EQ(project_.addSlideshow("Holiday"), 0);
    for (const std::string& path : paths)
        project_.slideshow(0)->appendPhoto(filePhoto(path));
    // Removed before the job starts, so it is missing from the beginning.
    fs::remove(missing);

    job_.setProductionStep([&](const ProductionRequest& request, const OutputProfile* profile) {
        ProductionRequest watched = request;
        // The copy's progress callback replaces the job's: the first report removes the fourth
        // photo, and this run sends no progress to the job.
        watched.progressCallback = [&vanishing](int) { fs::remove(vanishing); };
        return produceVideo(watched, profile);
    });
    // The smallest frames of the catalogue, and an encoder that only writes a few bytes.
    ProfileGroup* group = catalogue_.currentGroup();
    int smallest = 0;
    // Takes the last profile whose size is 176x144, or profile 0 if none is.
    for (int p = 0; p < group->profileCount(); ++p)
        if (group->profileAt(p)->currentText(ProfileParameterId::VideoSize) == "176x144")
            smallest = p;
    group->setCurrentProfile(smallest);
    setApplicationFolder(std::string(PICTAVO_STUB_ENCODER_ROOT) + "/complete");
    ASSERT_EQ(job_.start(), 0);
    const int result = job_.wait();
    setApplicationFolder("");
    EXPECT_EQ(result, kResultOk);

    // Listed in slideshow order. The damaged file counts as not missing; the other two count as
    // missing.
    const std::vector<PhotoProblem> expected = {
        {"Holiday", damaged, false}, {"Holiday", missing, true}, {"Holiday", vanishing, true}};
    ASSERT_EQ(job_.outcome().unreadablePhotos.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(job_.outcome().unreadablePhotos[i].file, expected[i].file);
        EXPECT_EQ(job_.outcome().unreadablePhotos[i].missing, expected[i].missing);
    }
    ASSERT_EQ(messageTexts().size(), 1u);
    // Success text, a blank line, a count, then one line per photo with its reason.
    EXPECT_EQ(messageTexts()[0],
              std::string(kJobSucceededMessage) + "\n\n" +
                  "3 photos could not be read; the video shows the background in their place:\n" +
                  damaged + ": the file is damaged or not a picture\n" + missing +
                  ": the file is missing\n" + vanishing + ": the file is missing");
}

TEST(UnreadablePhotos, TheFirstTenAreNamedAndTheRestCounted)
{
    std::vector<PhotoProblem> photos;
    for (int i = 0; i < 12; ++i)
        photos.push_back({"Show", "/p/" + std::to_string(i) + ".jpg", i % 2 == 0});
    const std::string text = unreadablePhotosText(photos);
    EXPECT_EQ(text.rfind("12 photos could not be read", 0), 0u);
    // Index 9 is the tenth and last photo named; it is odd, so it reads as damaged.
    EXPECT_NE(text.find("/p/9.jpg: the file is damaged or not a picture"), std::string::npos);
    EXPECT_EQ(text.find("/p/10.jpg"), std::string::npos);
    // The two photos past the tenth are only counted.
    EXPECT_NE(text.find("\n... and 2 more"), std::string::npos);
    // One photo takes the singular "photo", and an index-0 entry reads as missing.
    EXPECT_EQ(unreadablePhotosText({photos[0]}),
              "1 photo could not be read; the video shows the background in their place:\n"
              "/p/0.jpg: the file is missing");
    // No problems give an empty text.
    EXPECT_TRUE(unreadablePhotosText({}).empty());
}

// What a run rendered of one slideshow: its identity, name and photos.
struct Rendered {
    ItemId slideshow;
    std::string name;
    std::vector<ItemId> photos;
    std::vector<std::string> files;
    // Compares identity, name, photo identities and working paths in that order.
    bool operator==(const Rendered&) const = default;
};

Rendered renderedOf(const Slideshow& slideshow)
{
    Rendered rendered{slideshow.id(), slideshow.name(), {}, {}};
    for (int i = 0; i < slideshow.photoCount(); ++i) {
        rendered.photos.push_back(slideshow.photo(i)->id);
        rendered.files.push_back(slideshow.photo(i)->workingPath);
    }
    return rendered;
}

TEST_F(MakeVideoJobTest, TheRunRendersTheCopyItStartedWithWhileTheProjectChanges)
{
    addSlideshow("Holiday", 4);
    addSlideshow("Garden", 3);
    const std::vector<Rendered> expected = {renderedOf(*project_.slideshow(0)),
                                            renderedOf(*project_.slideshow(1))};
    const ItemId holiday = project_.slideshow(0)->id();
    AutoResetEvent producing;
    AutoResetEvent edited;
    std::vector<Rendered> rendered;
    job_.setProductionStep([&](const ProductionRequest& request, const OutputProfile*) {
        // Only the first run blocks, until the test has made its edits.
        if (rendered.empty()) {
            producing.set();
            edited.waitFor(std::chrono::seconds(20));
        }
        rendered.push_back(renderedOf(*request.slideshow));
        return madeVideo(request, kResultOk);
    });
    ASSERT_EQ(job_.start(), 0);
    ASSERT_TRUE(producing.waitFor(std::chrono::seconds(20)));

    // Edits of every kind while the worker renders.
    project_.slideshow(0)->removePhotos({0, 2});
    std::vector<std::unique_ptr<PhotoItem>> replaced;
    replaced.push_back(memoryPhoto("other.jpg", 2));
    project_.slideshow(1)->replacePhotos(std::move(replaced), 0);
    ASSERT_EQ(project_.renameSlideshow(0, "Summer"), 0);
    ASSERT_EQ(project_.removeSlideshow(1), 0);
    project_.slideshow(0)->appendPhoto(memoryPhoto("late.jpg", 1));
    edited.set();

    ASSERT_EQ(job_.wait(), kResultOk);
    // Both runs rendered the slideshows as they were at start.
    EXPECT_EQ(rendered, expected);
    // What the run made comes back to the slideshow that is still there, by its identity.
    const std::string extension = catalogue_.currentProfile()->ext();
    ASSERT_EQ(project_.slideshowCount(), 1);
    EXPECT_EQ(project_.slideshow(0)->id(), holiday);
    // The renamed slideshow keeps the path made under its old name, matched by identity.
    EXPECT_EQ(project_.slideshow(0)->mpgPath(), outputFolder() + "/Holiday." + extension);
    // The removed slideshow's video is still listed among the outputs.
    EXPECT_EQ(job_.outputFiles(),
              (std::vector<std::string>{outputFolder() + "/Holiday." + extension,
                                        outputFolder() + "/Garden." + extension}));
}

} // namespace
} // namespace pictavo
