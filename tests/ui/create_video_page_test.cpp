// The Create video page: its controls, the remaining-time face, the output drive's free space,
// the frame-rate rule and a make-video job with stand-in steps, watched through the captions.

#include "core/app_events.h"
#include "core/auto_reset_event.h"
#include "model/project.h"
#include "production/remaining_time.h"
#include "profiles/profile_catalogue.h"
#include "program_fixture.h"
#include "ui/create_video/create_video_page.h"
#include "ui/create_video/remaining_time_display.h"
#include "ui/create_video/shutdown_countdown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cerrno>

using namespace pictavo;

namespace {

// Two drives: folders under `fullRoot` lie on a nearly full one, everything else on a roomy one.
class FakeDiskSpace : public DiskSpaceSource {
public:
    std::string fullRoot = "/nowhere";
    // The test changes this value while a job runs, and query reads it, so it is atomic.
    std::atomic<std::int64_t> roomyFreeMB{50000};
    DriveSpace query(const std::string& folder) const override
    {
        DriveSpace drive;
        drive.known = true;
        // Both drives report 100000 MiB in total; the shift by 20 turns MiB into bytes. This is
        // where the disk bar's maximum of 100000 at start-up comes from.
        drive.totalBytes = std::uint64_t(100000) << 20;
        // rfind with position 0 tries only the start, so this is a starts-with test. The default
        // "/nowhere" matches no folder the tests use, so queries report the roomy drive unless a
        // test sets a root.
        if (folder.rfind(fullRoot, 0) == 0) {
            drive.device = 2;
            drive.name = "/full";
            // 1 MiB free is below the project estimate of more than 1 MB that the test checks,
            // which is what disables Create.
            drive.freeBytes = std::uint64_t(1) << 20;
        } else {
            drive.device = 1;
            drive.name = "/roomy";
            // With the default of 50000, the label reads "/roomy 50000M free!".
            drive.freeBytes = std::uint64_t(roomyFreeMB.load()) << 20;
        }
        return drive;
    }
};

int findProfile(const QComboBox* box, const QString& start)
{
    // Matches by prefix and returns the first match, or -1 when no entry starts with start.
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(start))
            return i;
    return -1;
}

// Picks a value in a row's drop-down as the user does.
void chooseValue(CreateVideoPage& page, int row, const QString& text)
{
    QComboBox* box = page.valueBox(row);
    // A failing QVERIFY returns from this helper only, so the calling test goes on.
    QVERIFY(box != nullptr);
    const int index = box->findText(text);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, the signal a user's pick sends, so it is emitted
    // here by hand.
    emit box->activated(index);
}

// What a stand-in production run leaves under the run's file name.
bool writeVideo(const ProductionRequest& request)
{
    QFile file(QString::fromStdString(request.outputPath));
    // Succeeds only when the file opens and all five bytes are written.
    return file.open(QIODevice::WriteOnly) && file.write("video") == 5;
}

} // namespace

// init gives each test a fresh fixture, window and page. The page is a child of window_, so
// resetting window_ in cleanup deletes the page before the fixture that holds its session.
class CreateVideoPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::ProgramFixture> program_;
    std::unique_ptr<test::RecordingWindow> window_;
    CreateVideoPage* page_ = nullptr;
    // Lives as long as the test object, so it outlives every page given a pointer to it. init
    // restores its defaults before each test.
    FakeDiskSpace disk_;
    // The opener lambda set in init appends the folders the page asks to open here, so nothing is
    // actually opened.
    QStringList opened_;

private slots:
    void init()
    {
        program_ = std::make_unique<test::ProgramFixture>();
        window_ = std::make_unique<test::RecordingWindow>();
        page_ = new CreateVideoPage(*program_->session, window_.get());
        page_->setDiskSpaceSource(&disk_);
        page_->setFolderOpener([this](const QString& folder) { opened_ << folder; });
        opened_.clear();
        disk_.fullRoot = "/nowhere";
        disk_.roomyFreeMB = 50000;
        window_->resize(848, 428);
    }

    void cleanup()
    {
        window_.reset();
        program_.reset();
    }

    void startUpShowsEveryControl()
    {
        QCOMPARE(page_->browseButton()->text(), QStringLiteral("Browse..."));
        QCOMPARE(page_->browseButton()->toolTip(), QStringLiteral("Brows Disk"));
        QCOMPARE(page_->folderField()->text(),
                 QString::fromStdString(program_->project().folders().outputFolder));
        // The label and the bar both come from FakeDiskSpace's roomy drive: 50000 MiB free out of
        // 100000.
        QCOMPARE(page_->freeSpaceLabel()->text(), QStringLiteral("/roomy 50000M free!"));
        QCOMPARE(page_->diskBar()->maximum(), 100000);
        QCOMPARE(page_->diskBar()->value(), 50000);
        QCOMPARE(page_->statusLabel()->text(), QStringLiteral("Main progress:"));
        // The job bar spans 0 to 65535, the same scale the production steps below report through
        // progressCallback.
        QCOMPARE(page_->jobBar()->maximum(), 65535);
        QCOMPARE(page_->jobBar()->value(), 0);
        QCOMPARE(page_->createButton()->text(), QStringLiteral("Create Video Files"));
        QCOMPARE(page_->shutdownBox()->text(),
                 QStringLiteral("Shut down computer when mission accomplished"));
        QVERIFY(!page_->shutdownBox()->isChecked());
        QCOMPARE(page_->remainingTime()->text(), QStringLiteral("00:00:00"));
        QVERIFY(page_->remainingTime()->isVisibleTo(window_.get()));
        QCOMPARE(page_->remainingTime()->size(), QSize(151, 41));

        const ProfileGroup* group = program_->project().outputProfiles().currentGroup();
        QVERIFY(group != nullptr);
        QCOMPARE(page_->profileBox()->count(), group->profileCount());
        QCOMPARE(page_->profileBox()->itemText(0),
                 QString::fromStdString(group->profileAt(0)->descL()));

        QTableWidget* list = page_->parameterList();
        QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("Item"));
        QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
        QCOMPARE(list->rowCount(), 10);
        const QStringList items{
            "  Video", "  Video Codec", "  Video Size",    "  Video Bitrate", "  Video Frame Rate",
            "Audio",   "  Audio Codec", "  Audio Bitrate", "  Sample Rate",   "  Audio Channel"};
        const OutputProfile* profile = group->profileAt(0);
        for (int row = 0; row < 10; ++row) {
            QCOMPARE(list->item(row, 0)->text(), items[row]);
            // A negative parameter in kParameterRows marks a row without a drop-down. Every other
            // row's box shows the first profile's current text for that parameter.
            const int parameter = kParameterRows[std::size_t(row)].parameter;
            QCOMPARE(page_->valueBox(row) == nullptr, parameter < 0);
            if (parameter >= 0)
                QCOMPARE(page_->valueBox(row)->currentText(),
                         QString::fromStdString(
                             profile->currentText(static_cast<ProfileParameterId>(parameter))));
        }
    }

    void remainingTimeStartsFromTheProjectLength_data()
    {
        QTest::addColumn<int>("projectSeconds");
        QTest::addColumn<QString>("shown");
        // initialEstimate(30) gives 20 s, and initialEstimate(100) gives 150 s, shown as 00:02:30.
        QTest::newRow("30 s: below a minute, 20") << 30 << QStringLiteral("00:00:20");
        QTest::newRow("100 s: one and a half times") << 100 << QStringLiteral("00:02:30");
    }
    void remainingTimeStartsFromTheProjectLength()
    {
        QFETCH(int, projectSeconds);
        QFETCH(QString, shown);
        RemainingTimeEstimate estimate;
        RemainingTimeDisplay display;
        display.setEstimate(&estimate);
        // The clock stays at 1000, the same time start was given, so no time has passed and the
        // display shows the whole estimate.
        display.setClock([] { return std::int64_t(1000); });
        estimate.start(RemainingTimeEstimate::initialEstimate(projectSeconds), 1000);
        display.start();
        QCOMPARE(display.text(), shown);
        QVERIFY(display.running());
        display.stop();
        QVERIFY(!display.running());
        // Stopping the display also hides it.
        QVERIFY(display.isHidden());
    }

    void remainingTimeFollowsTheProgress_data()
    {
        QTest::addColumn<int>("estimate");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("corrected");
        // Positions are on the 0 to 65535 scale: 32767 is half way, 19660 about 30 % and 55705
        // about 85 %. After 60 s at half way the total works out to 120. So 150 is corrected to
        // 120, while 123 is left alone, and positions outside the band leave the estimate
        // untouched.
        QTest::newRow("half way, 150 becomes 120") << 150 << 32767 << 120;
        QTest::newRow("half way, 123 is close enough") << 123 << 32767 << 123;
        QTest::newRow("below 30 %") << 150 << 19660 << 150;
        QTest::newRow("above 85 %") << 150 << 55705 << 150;
    }
    void remainingTimeFollowsTheProgress()
    {
        QFETCH(int, estimate);
        QFETCH(int, position);
        QFETCH(int, corrected);
        RemainingTimeEstimate time;
        RemainingTimeDisplay display;
        display.setEstimate(&time);
        std::int64_t now = 0;
        display.setClock([&now] { return now; });
        // The estimate starts at time 0, and the clock then moves to 60 so that 60 s have passed
        // at the first refresh.
        time.start(estimate, 0);
        time.setPosition(position);
        now = 60;
        display.refresh();
        // The refresh shows the old estimate; a correction shows from the next one on.
        QCOMPARE(display.remainingSeconds(), estimate - 60);
        QCOMPARE(time.estimateSeconds(), corrected);
        display.refresh();
        // The second refresh uses the corrected total: 120 - 60 leaves 60 s in the first row.
        QCOMPARE(display.remainingSeconds(), corrected - 60);
    }

    void aNearlyFullDriveDisablesCreateUntilAFolderWithRoomIsChosen()
    {
        QVERIFY(program_->addSlideshow(2));
        // The estimate must exceed the 1 MiB the full drive has, or Create would stay enabled.
        QVERIFY(program_->project().estimatedSizeMB() > 1.0f);
        const std::string full = program_->writable.file("full");
        disk_.fullRoot = full;
        // The scripted prompt answers the next folder dialog with this path.
        program_->prompt.scriptFiles({QString::fromStdString(full)});
        QTest::mouseClick(page_->browseButton(), Qt::LeftButton);
        QCOMPARE(program_->prompt.fileDialogs(),
                 QStringList{QStringLiteral("Please select a destination folder")});
        // Lets the page finish updating after the dialog before its state is checked.
        QCoreApplication::processEvents();
        QVERIFY(!page_->createButton()->isEnabled());
        QCOMPARE(page_->freeSpaceLabel()->text(), QStringLiteral("/full 1M free!"));
        QCOMPARE(page_->folderField()->text(), QString::fromStdString(full));
        QCOMPARE(program_->prompt.asked().size(), std::size_t(1));

        const std::string roomy = program_->writable.file("roomy");
        program_->prompt.scriptFiles({QString::fromStdString(roomy)});
        QTest::mouseClick(page_->browseButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(page_->createButton()->isEnabled());
        QCOMPARE(page_->freeSpaceLabel()->text(), QStringLiteral("/roomy 50000M free!"));
        // The chosen folder is stored in the project, not only shown in the field.
        QCOMPARE(QString::fromStdString(program_->project().folders().outputFolder),
                 QString::fromStdString(roomy));
        // Cancelling the folder dialog changes nothing.
        program_->prompt.scriptFiles({QString()});
        // An empty scripted path is how the script answers Cancel.
        QTest::mouseClick(page_->browseButton(), Qt::LeftButton);
        QCOMPARE(page_->folderField()->text(), QString::fromStdString(roomy));
    }

    void changingTheFrameRateSwitchesTheTvSystemAndTheDurations()
    {
        QVERIFY(program_->addSlideshow(2));
        // Selecting the phone MP4 profile makes it the group's current profile, whose frame rate
        // row, row 4, starts at 29.97.
        const int mp4 = findProfile(page_->profileBox(),
                                    QStringLiteral("MP4 (H.264 video, AAC audio) for phones"));
        QVERIFY(mp4 >= 0);
        page_->profileBox()->setCurrentIndex(mp4);
        QCOMPARE(program_->project().outputProfiles().currentGroup()->currentProfileIndex(), mp4);
        QCOMPARE(page_->valueBox(4)->currentText(), QStringLiteral("29.97"));
        Project& project = program_->project();

        // Choosing 25 switches the project defaults to PAL. The resulting frame count is kept for
        // comparison.
        chooseValue(*page_, 4, QStringLiteral("25"));
        QCOMPARE(project.defaults().videoStandard, kVideoStandardPal);
        const int palFrames = project.slideshow(0)->totalFrames();
        window_->notices.clear();

        // Going back to 29.97 carries NTSC into each photo's settings and changes the frame count
        // of the same slideshow. It also writes the rate into the current profile.
        chooseValue(*page_, 4, QStringLiteral("29.97"));
        QCOMPARE(project.defaults().videoStandard, kVideoStandardNtsc);
        QCOMPARE(project.slideshow(0)->photo(1)->settings.videoStandard, kVideoStandardNtsc);
        QVERIFY(project.slideshow(0)->totalFrames() != palFrames);
        QCOMPARE(project.outputProfiles().currentProfile()->currentText(
                     ProfileParameterId::VideoFrameRate),
                 std::string("29.97"));
        QCoreApplication::processEvents();
        // The durations-changed event reaches the window through the event loop, so QTRY waits for
        // it.
        QTRY_VERIFY(window_->received(kDurationsChanged, 0));

        // Another value of the list reaches the profile as well.
        chooseValue(*page_, 2, QStringLiteral("640x480"));
        QCOMPARE(
            project.outputProfiles().currentProfile()->currentText(ProfileParameterId::VideoSize),
            std::string("640x480"));
    }

    void captionsDuringAndAfterAJob()
    {
        QVERIFY(program_->addSlideshow(2));
        // release holds the production step after half its progress until the test lets it go. The
        // step runs while the test thread goes on clicking, so the flag is atomic.
        std::atomic<bool> release{false};
        // The music step returns 0 at once, so each job reaches the production step straight away.
        page_->job().setMusicStep([](const Project&, AutoResetEvent*) { return 0; });
        page_->job().setProductionStep(
            [&release](const ProductionRequest& request, const OutputProfile*) {
                request.progressCallback(32767);
                // Polls in 5 ms slices so that a stop is noticed. A set stop event makes the step
                // return 2 without writing a file.
                while (!release) {
                    if (request.stopEvent != nullptr &&
                        request.stopEvent->waitFor(std::chrono::milliseconds(5)))
                        return 2;
                }
                request.progressCallback(65535);
                // Reports full progress, then returns 0 when the file is written and 1 otherwise.
                return writeVideo(request) ? 0 : 1;
            });

        // A job that runs to its end.
        QTest::mouseClick(page_->createButton(), Qt::LeftButton);
        QVERIFY(page_->jobRunning());
        QTRY_COMPARE(page_->createButton()->text(), QStringLiteral("Cancel"));
        QTRY_COMPARE(page_->jobBar()->value(), 32767);
        // While the job runs, the folder and profile controls are disabled.
        QVERIFY(!page_->browseButton()->isEnabled());
        QCOMPARE(page_->statusLabel()->text(), QStringLiteral("Making Video Files..."));
        QVERIFY(page_->remainingTime()->running());
        QTRY_VERIFY(window_->received(kMakeVideoJobState, 0));
        QVERIFY(!page_->profileBox()->isEnabled());
        disk_.roomyFreeMB = 49000; // the videos took room
        release = true;
        // A finished job leaves the button reading "Make Video Files". The cancelled job below
        // restores the start-up text "Create Video Files".
        QTRY_COMPARE(page_->createButton()->text(), QStringLiteral("Make Video Files"));
        // The free space is queried again after the job, so the 49000 set above shows up.
        QCOMPARE(page_->freeSpaceLabel()->text(), QStringLiteral("/roomy 49000M free!"));
        QTRY_VERIFY(program_->messages().contains(QStringLiteral("Make video files successful!")));
        // After success, the opener was called exactly once, with the output folder.
        QCOMPARE(opened_,
                 QStringList{QString::fromStdString(program_->project().folders().outputFolder)});
        QVERIFY(page_->browseButton()->isEnabled());
        QVERIFY(page_->profileBox()->isEnabled());
        QVERIFY(!page_->remainingTime()->running());
        QVERIFY(!page_->remainingTime()->isVisibleTo(window_.get()));
        QCOMPARE(page_->statusLabel()->text(), QStringLiteral("Main progress:"));
        // The job-state event reached the window with 0 while the job ran and with 1 once it
        // ended.
        QTRY_VERIFY(window_->received(kMakeVideoJobState, 1));
        QVERIFY(!page_->jobRunning());

        // A job stopped with Cancel.
        release = false;
        program_->prompt.clear();
        QTest::mouseClick(page_->createButton(), Qt::LeftButton);
        QTRY_COMPARE(page_->createButton()->text(), QStringLiteral("Cancel"));
        QTest::mouseClick(page_->createButton(), Qt::LeftButton);
        // jobRunning is already false right after the Cancel click, so the click returns only once
        // the job has stopped.
        QVERIFY(!page_->jobRunning());
        QTRY_COMPARE(page_->createButton()->text(), QStringLiteral("Create Video Files"));
        QVERIFY(program_->messages().contains(QStringLiteral("STOPED!")));
        QVERIFY(page_->createButton()->isEnabled());
        QVERIFY(page_->browseButton()->isEnabled());
        // A cancelled job does not open the output folder, so the count stays at one.
        QCOMPARE(opened_.size(), 1);
    }

    void aStopShowsStoppingAtOnceAndStopsTheCountdown()
    {
        QVERIFY(program_->addSlideshow(2));
        // The stand-in takes its time to let go after the stop, like an encoder finishing.
        AutoResetEvent producing;
        // producing tells the test that the step has started. letGo holds the step after the stop
        // for up to 5 s, so the page has to wait for it.
        AutoResetEvent letGo;
        page_->job().setMusicStep([](const Project&, AutoResetEvent*) { return 0; });
        page_->job().setProductionStep([&](const ProductionRequest& request, const OutputProfile*) {
            producing.set();
            request.stopEvent->waitFor(std::chrono::seconds(20));
            letGo.waitFor(std::chrono::seconds(5));
            return writeVideo(request) ? 2 : 1;
        });
        QTest::mouseClick(page_->createButton(), Qt::LeftButton);
        // Clicks Cancel only once the worker is inside the production step.
        QVERIFY(producing.waitFor(std::chrono::seconds(20)));
        QTRY_VERIFY(page_->remainingTime()->running());

        // While Cancel waits for the worker, the page already says so.
        QString statusWhileStopping;
        bool countdownWhileStopping = true;
        bool buttonWhileStopping = true;
        QTimer look;
        // The checks just after the Cancel click depend on this timer firing during that click,
        // while the page waits for the worker. The timer records the page once the status reads
        // "Stopping...", and then lets the step go. Without that, the step would let go only after
        // its 5 s wait.
        connect(&look, &QTimer::timeout, this, [&] {
            if (page_->statusLabel()->text() != QStringLiteral("Stopping..."))
                return;
            statusWhileStopping = page_->statusLabel()->text();
            countdownWhileStopping = page_->remainingTime()->running();
            buttonWhileStopping = page_->createButton()->isEnabled();
            look.stop();
            letGo.set();
        });
        look.start(5);
        QTest::mouseClick(page_->createButton(), Qt::LeftButton);
        QCOMPARE(statusWhileStopping, QStringLiteral("Stopping..."));
        QVERIFY(!countdownWhileStopping);
        QVERIFY(!buttonWhileStopping);
        // Once the worker is done, the status changes to its final caption, which QTRY waits for.
        QTRY_COMPARE(page_->statusLabel()->text(), QStringLiteral("Ready to Sate"));
        QCOMPARE(page_->createButton()->text(), QStringLiteral("Create Video Files"));
        QVERIFY(page_->createButton()->isEnabled());
        QVERIFY(program_->messages().contains(QStringLiteral("STOPED!")));
    }

    void aFailedJobSaysWhy()
    {
        QVERIFY(program_->addSlideshow(2));
        page_->job().setMusicStep([](const Project&, AutoResetEvent*) { return 0; });
        page_->job().setProductionStep([](const ProductionRequest& request, const OutputProfile*) {
            // The step stores ENOSPC in the report and returns 7. The page turns this into a
            // message that names the output folder and the slideshow.
            request.report->fileError = ENOSPC;
            return 7;
        });
        QTest::mouseClick(page_->createButton(), Qt::LeftButton);
        const QString folder = QString::fromStdString(program_->project().folders().outputFolder);
        const QString name = QString::fromStdString(program_->project().slideshow(0)->name());
        QTRY_VERIFY(program_->messages().contains(
            QStringLiteral("Make video files failed!\nNo space left on %1: the video of %2 was "
                           "not finished")
                .arg(folder, name)));
        QCOMPARE(page_->createButton()->text(), QStringLiteral("Make Video Files"));
    }

    void theShutdownCountdownEndsWithOkOrIsCancelled()
    {
        ShutdownCountdown waiting(nullptr, 1);
        QCOMPARE(waiting.countLabel()->text(), QStringLiteral("1 second"));
        // A one-second countdown ends on its own and accepts; QTRY waits for it to do so.
        QTRY_COMPARE(waiting.result(), int(QDialog::Accepted));

        ShutdownCountdown cancelled(nullptr, 10);
        // At 10 the label uses the plural "seconds".
        QCOMPARE(cancelled.countLabel()->text(), QStringLiteral("10 seconds"));
        // Rejecting before the count runs out gives Rejected.
        cancelled.reject();
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(CreateVideoPageTest)
#include "create_video_page_test.moc"
