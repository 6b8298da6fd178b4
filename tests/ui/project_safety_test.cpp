// The main window never loses a project: a failed open leaves the open project as it was and
// names the file, line and reason; a partial load asks before its first save and keeps the file;
// a failed save is shown and keeps close from going on; a later start hands its file over; the
// single-instance lock refuses unsafe folders and takes stale locks over; --help and --version
// need no display.

#include "core/app_paths.h"
#include "model_fixtures.h"
#include "session/project_session.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/program_start.h"
#include "ui/main_window/single_instance.h"
#include "ui/widgets/prompt.h"
#include "ui_test_environment.h"

#include <QCloseEvent>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <filesystem>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace pictavo;
namespace fs = std::filesystem;

// Qt Test calls init before and cleanup after every private slot, so each case starts with a new
// environment, session, main window and set of photos, and nothing carries over from an earlier
// case.
class ProjectSafetyTest : public QObject {
    Q_OBJECT

private:
    // Built first and freed last, so the session and window never outlive the folders and scripted
    // prompt they work against.
    std::unique_ptr<test::UiTestEnvironment> env_;
    std::unique_ptr<ProjectSession> session_;
    std::unique_ptr<MainWindow> window_;
    // Three 32 x 24 pictures that init writes into the environment's app folder; partialLoad
    // removes the second one to make a load partial.
    std::vector<std::string> photos_;

    Project& project() { return session_->project(); }

    // A saved project of one slideshow with three photos; returns its file.
    std::string savedProject(const std::string& name)
    {
        // The slideshow is taken to be index 0, so this helper expects a project that has no
        // slideshows yet.
        session_->addSlideshow("Trip");
        session_->addPhotos(0, photos_);
        const std::string file = env_->writable.file(name);
        session_->saveProjectAs(file);
        return file;
    }

    // Flattens the open project into one string so a test can compare before and after with a
    // single QCOMPARE: the file, the modified flag as a number, then the name and photo count of
    // each slideshow, e.g. a Trip of three photos adds "|Trip:3".
    std::string state()
    {
        std::string text = project().projectFile() + "|" + std::to_string(project().modified());
        for (int s = 0; s < project().slideshowCount(); ++s)
            text += "|" + project().slideshow(s)->name() + ":" +
                    std::to_string(project().slideshow(s)->photoCount());
        return text;
    }

private slots:
    void init()
    {
        // Made first so the session started by startProgram and the window both run under its
        // folders and scripted prompt.
        env_ = std::make_unique<test::UiTestEnvironment>();
        session_ = std::make_unique<ProjectSession>();
        startProgram(*session_);
        window_ = std::make_unique<MainWindow>(*session_, UserSettings());
        photos_.clear();
        // If a picture cannot be written, QVERIFY stops init and the test case is not run.
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            photos_.push_back(env_->app.file(name));
            QVERIFY(test::writePicture(photos_.back(), QSize(32, 24)));
        }
    }

    void cleanup()
    {
        // Torn down in the reverse order of init, because the window was built on the session and
        // both run under the environment.
        window_.reset();
        session_.reset();
        env_.reset();
    }

    void failedOpenLeavesTheOpenProjectAsItWas()
    {
        // A valid file is saved and read back only so that half of it can be written below as a
        // file that fails to parse partway.
        const std::string good = test::readFile(savedProject("good.prg"));
        // The project that must survive the failed open: unsaved, with one slideshow of one photo,
        // so both its temp folder and its modified state are at stake.
        session_->newProject();
        session_->addSlideshow("Open");
        session_->addPhotos(0, {photos_[0]});
        const ProjectFolders folders = project().folders();
        const std::string before = state();
        const std::string broken = env_->writable.file("broken.prg");
        // Half the bytes of the good file, e.g. 900 of them become 450, so parsing stops inside
        // the document and the error can give a line and a column.
        QVERIFY(test::writeFile(broken, good.substr(0, good.size() / 2)));

        // The only scripted answer goes to the first question, whether to save the open project;
        // the second message is the open error.
        env_->prompt.script({MessageAnswer::No}); // do not save the open project
        QVERIFY(!window_->openProjectFile(QString::fromStdString(broken)));
        QCOMPARE(state(), before);
        QVERIFY2(fs::exists(folders.tempFolder), "the unsaved project keeps its folders");
        const auto& asked = env_->prompt.asked();
        // Index 1 is the error text because the save question is asked first.
        QCOMPARE(asked.size(), std::size_t(2));
        QVERIFY(asked[1].text.startsWith(QStringLiteral("can not set Doc!")));
        QVERIFY(asked[1].text.contains(QString::fromStdString(broken)));
        QVERIFY(asked[1].text.contains(QStringLiteral("line ")));
        QVERIFY(asked[1].text.contains(QStringLiteral("column ")));
    }

    void partialLoadIsSaidAndItsFirstSaveAsksAndKeepsTheFile()
    {
        const std::string file = savedProject("trip.prg");
        const std::string original = test::readFile(file);
        session_->newProject();
        // Deleting b.png after the save leaves one of the three listed photos missing when the
        // file is opened again.
        fs::remove(photos_[1]);
        env_->prompt.clear();
        QVERIFY(window_->openProjectFile(QString::fromStdString(file)));
        // Only the two remaining photos load, yet the project counts as unmodified and exactly one
        // message names the missing photo.
        QCOMPARE(project().slideshow(0)->photoCount(), 2);
        QVERIFY(!project().modified());
        QCOMPARE(env_->prompt.asked().size(), std::size_t(1));
        QVERIFY(env_->prompt.asked()[0].text.contains(QString::fromStdString(photos_[1])));
        QVERIFY(env_->prompt.asked()[0].text.contains(QStringLiteral("the file is missing")));

        // The first save asks; No writes nothing.
        session_->setDisplaySeconds(0, {0}, 6);
        env_->prompt.clear();
        // No to the replace question must leave the file byte for byte as first saved and create
        // no .bak copy.
        env_->prompt.script({MessageAnswer::No});
        window_->saveProject();
        QCOMPARE(env_->prompt.asked().size(), std::size_t(1));
        QVERIFY(env_->prompt.asked()[0].text.startsWith(QStringLiteral(
            "1 photo of the file could not be loaded; saving replaces the file without them")));
        QCOMPARE(test::readFile(file), original);
        QVERIFY(!fs::exists(file + ".bak"));

        // Yes keeps the file beside it, then writes; the next save neither asks nor replaces it.
        env_->prompt.clear();
        // Yes copies the original to file.bak before writing, so the entry for the missing photo
        // is still kept beside the rewritten file.
        env_->prompt.script({MessageAnswer::Yes});
        window_->saveProject();
        QCOMPARE(test::readFile(file + ".bak"), original);
        QVERIFY(test::readFile(file) != original);
        // A further change and save: this time nothing is asked, and .bak still holds the
        // original, not the first rewrite.
        session_->setDisplaySeconds(0, {0}, 4);
        env_->prompt.clear();
        window_->saveProject();
        QVERIFY(env_->prompt.asked().empty());
        QCOMPARE(test::readFile(file + ".bak"), original);
    }

    void failedSaveIsShownAndCloseDoesNotGoOn()
    {
        // A normal save first, so the project has a slideshow and a file before that file name is
        // moved into a folder that does not exist.
        savedProject("place.prg");
        // The project's file now names a folder that cannot be written.
        const std::string folder = env_->writable.file("gone");
        project().setProjectFile(folder + "/trip.prg");
        // Changing a display time marks the project modified, so closing asks whether to save.
        session_->setDisplaySeconds(0, {0}, 7);
        env_->notifier.clear();
        // Yes leads to the failing save; its failure is reported through the notifier, not the
        // prompt.
        env_->prompt.script({MessageAnswer::Yes}); // save? yes
        QCloseEvent close;
        QApplication::sendEvent(window_.get(), &close);
        // An ignored close event keeps the window open, and the project stays modified because
        // nothing was written.
        QVERIFY(!close.isAccepted());
        QVERIFY(!window_->ended());
        QVERIFY(project().modified());
        QCOMPARE(env_->notifier.messages().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(env_->notifier.messages()[0].text),
                 QString::fromStdString(
                     saveFailureMessage(folder + "/trip.prg", "the folder does not exist")));
        // Exit and New stop the same way.
        env_->prompt.script({MessageAnswer::Yes});
        // Exit and New each answer Yes to saving, hit the same failed save and return false; a
        // slideshow count of 1 shows that New did not clear the project.
        QVERIFY(!window_->exitProgram());
        env_->prompt.script({MessageAnswer::Yes});
        QVERIFY(!window_->newProject());
        QCOMPARE(project().slideshowCount(), 1);
    }

    void aLaterStartHandsItsFileToTheRunningProgram()
    {
        // The saved file is closed into a new project, so the project's file becoming this path
        // later can only come from the hand-over.
        const std::string file = savedProject("handed.prg");
        session_->newProject();
        // An owner-only runtime folder given through XDG_RUNTIME_DIR keeps this test's lock apart
        // from any other running copy.
        const QString runtime = QString::fromStdString(env_->writable.file("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        SingleInstance first;
        QVERIFY(first.acquired());
        // This process holds the lock and listens; each path handed over is opened by the window.
        QVERIFY(first.listen([this](const QString& path) { window_->openHandedOverFile(path); }));
        // The later start runs in its own process, as it would.
        QProcess later;
        // The child gets the same runtime folder so it finds the lock, an offscreen platform so it
        // needs no display, and the test's app folder.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("PICTAVO_APP_DIR"),
                           QString::fromStdString(env_->app.path()));
        later.setProcessEnvironment(environment);
        later.start(QStringLiteral(PICTAVO_TEST_APP_DIR "/pictavo"),
                    {QString::fromStdString(file)});
        // QTRY keeps running this thread's event loop while polling, which lets the listener
        // receive the path; it waits up to 30 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(project().projectFile(), file, 30000);
        QCOMPARE(project().slideshowCount(), 1);
        // It may have ended already while this thread's events went on.
        if (later.state() != QProcess::NotRunning)
            QVERIFY2(later.waitForFinished(30000), later.readAllStandardError().constData());
        // Having handed its file over, the later start must end normally with exit code 0.
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        // Reached only when every check above passed.
        qunsetenv("XDG_RUNTIME_DIR");
    }

    // Each row names how the lock folder is made unsafe and a phrase the refusal message must
    // contain.
    void theLockFolderMustBeSafe_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("says");
        QTest::newRow("symbolic link") << "link"
                                       << "symbolic link";
        QTest::newRow("regular file") << "file"
                                      << "is a file";
        QTest::newRow("open to others") << "mode"
                                        << "mode is 755";
        QTest::newRow("another user's") << "owner"
                                        << "belongs to another user";
    }

    void theLockFolderMustBeSafe()
    {
        QFETCH(QString, what);
        QFETCH(QString, says);
        const QString temp = QString::fromStdString(env_->writable.file("tmp"));
        QVERIFY(QDir().mkpath(temp));
        // The lock folder is expected at TMPDIR/pictavo-uid, e.g. a uid of 1000 gives
        // tmp/pictavo-1000.
        const QString folder = temp + QStringLiteral("/pictavo-") + QString::number(::getuid());
        // A 0644 target holding "keep" lets the end of the test check that nothing was written or
        // re-moded through the link.
        const std::string target = env_->writable.file("target");
        QVERIFY(test::writeFile(target, "keep"));
        ::chmod(target.c_str(), 0644);
        if (what == QLatin1String("link")) {
            fs::create_symlink(target, folder.toStdString());
        } else if (what == QLatin1String("file")) {
            QVERIFY(test::writeFile(folder.toStdString(), "x"));
        } else {
            // The mode row leaves the folder open to others with 0755; the owner row uses 0700 so
            // only the ownership is wrong.
            QVERIFY(QDir().mkpath(folder));
            ::chmod(folder.toLocal8Bit().constData(), what == QLatin1String("mode") ? 0755 : 0700);
            if (what == QLatin1String("owner")) {
                // Only root can change a folder's owner, so the row is skipped for other users;
                // the chown hands it to another user and group ID.
                if (::getuid() != 0)
                    QSKIP("only root can give a folder away");
                QCOMPARE(::chown(folder.toLocal8Bit().constData(), 65534, 65534), 0);
            }
        }
        // XDG_RUNTIME_DIR is cleared and TMPDIR set only while the SingleInstance is built, so the
        // lock must go under TMPDIR; the earlier runtime value is put back afterwards.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", temp.toLocal8Bit());
        SingleInstance instance;
        qunsetenv("TMPDIR");
        if (!runtime.isEmpty())
            qputenv("XDG_RUNTIME_DIR", runtime);
        QVERIFY(!instance.acquired());
        // The refusal must give both the reason and the folder's path.
        QVERIFY2(instance.problem().contains(says), qPrintable(instance.problem()));
        QVERIFY(instance.problem().contains(folder));
        // Nothing was changed through the link.
        struct stat info {};
        // The target keeps mode 0644 and its content, so nothing was followed through the link.
        QCOMPARE(::stat(target.c_str(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0644);
        QCOMPARE(test::readFile(target), std::string("keep"));
    }

    // Each row names what the stale lock file claims as its holder: an ended process, a live
    // program that is not this one, or content that cannot be read.
    void staleLocksAreTakenOver_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::newRow("process gone") << "gone";
        QTest::newRow("another program") << "other";
        QTest::newRow("unreadable") << "garbage";
    }

    void staleLocksAreTakenOver()
    {
        QFETCH(QString, holder);
        const QString runtime = QString::fromStdString(env_->writable.file("run"));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        QProcess sleeper;
        // The garbage row writes no pid, so this value is replaced in every row that uses it.
        qint64 pid = 999999;
        if (holder == QLatin1String("other")) {
            // sleep supplies a live pid for 30 seconds that belongs to some other program.
            sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
            QVERIFY(sleeper.waitForStarted());
            pid = sleeper.processId();
        } else if (holder == QLatin1String("gone")) {
            // true exits at once, so its pid is one whose process has already ended.
            QProcess ended;
            ended.start(QStringLiteral("true"), {});
            QVERIFY(ended.waitForFinished());
            pid = ended.processId();
        }
        const std::string lock = (runtime + QStringLiteral("/Slidora.lock")).toStdString();
        // The lock lists the pid, program name and host name on separate lines; the garbage row
        // writes unreadable bytes instead.
        QVERIFY(test::writeFile(lock, holder == QLatin1String("garbage")
                                          ? std::string("\x01\x02")
                                          : std::to_string(pid) + "\nPictavo\n" +
                                                QSysInfo::machineHostName().toStdString() + "\n"));
        {
            // Every stale lock is taken over; a second instance is then refused with an empty
            // problem, since a live holder is not an error.
            SingleInstance instance;
            QVERIFY2(instance.acquired(), qPrintable(instance.problem()));
            SingleInstance second;
            QVERIFY2(!second.acquired(), "a live copy of this program is not taken over");
            QVERIFY(second.problem().isEmpty());
        }
        // Reached after the block, so both instances are gone before the sleeper is stopped.
        sleeper.kill();
        sleeper.waitForFinished();
        qunsetenv("XDG_RUNTIME_DIR");
    }

    void helpAndVersionNeedNoDisplay()
    {
        for (const QString& option : {QStringLiteral("--version"), QStringLiteral("--help")}) {
            QProcess program;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // With every display variable removed, these options have to be answered without
            // opening any display.
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                environment.remove(QString::fromLatin1(name));
            program.setProcessEnvironment(environment);
            program.start(QStringLiteral(PICTAVO_TEST_APP_DIR "/pictavo"), {option});
            QVERIFY(program.waitForFinished(30000));
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 0);
            // --version must name the program and --help must print its usage line; the output is
            // shown if the check fails.
            const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
            QVERIFY2(output.contains(option == QLatin1String("--version")
                                         ? QStringLiteral("Pictavo ")
                                         : QStringLiteral("Usage: pictavo")),
                     qPrintable(output));
        }
    }
};

// QTEST_MAIN creates the application and runs the private slots; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ProjectSafetyTest)
#include "project_safety_test.moc"
