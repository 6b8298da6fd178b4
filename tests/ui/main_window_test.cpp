// The desktop program's start, its main window and the project commands, with every prompt
// answered by script in a temporary application folder.

#include "core/app_events.h"
#include "core/app_paths.h"
#include "core/log.h"
#include "core/notifier.h"
#include "model_fixtures.h"
#include "profiles/profile_catalogue.h"
#include "session/project_session.h"
#include "support/temp_dir.h"
#include "ui/help/about_dialog.h"
#include "ui/help/tip_dialog.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/program_start.h"
#include "ui/main_window/single_instance.h"
#include "ui/main_window/skin.h"
#include "ui/widgets/prompt.h"
#include "ui_test_environment.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <memory>

using namespace pictavo;
namespace fs = std::filesystem;

namespace {

// A page that remembers what the main window asked of it.
class RecordingPage : public Page {
public:
    using Page::Page;
    // Each override appends one token to calls, so a test can see what the window asked of this
    // page and with which arguments; tabChanging(2), for example, records "leave:2".
    void pageShown() override { calls << QStringLiteral("shown"); }
    void projectReplaced() override { calls << QStringLiteral("replaced"); }
    void tabChanging(int page) override { calls << QStringLiteral("leave:%1").arg(page); }
    void stopMusicPreview() override { calls << QStringLiteral("stopMusic"); }
    void refreshTotalDuration() override { calls << QStringLiteral("duration"); }
    // Both values are kept in their order: a notice of 3 and 4 is recorded as "storyboard:3,4".
    void storyboardNotice(long long a, long long b) override
    {
        calls << QStringLiteral("storyboard:%1,%2").arg(a).arg(b);
    }
    void refreshSlideshowTree() override { calls << QStringLiteral("tree"); }
    void refreshSlideshowLists() override { calls << QStringLiteral("lists"); }
    void showFirstUseHint() override { calls << QStringLiteral("hint"); }
    // The paths are joined with '|' in the order given, and true is returned, so the window goes
    // on as if they were imported.
    bool importPhotos(const QStringList& paths) override
    {
        calls << QStringLiteral("import:") + paths.join(QLatin1Char('|'));
        return true;
    }
    // The calls are kept in order and never cleared by the page itself, so tests clear them before
    // checking exact contents.
    QStringList calls;
};

// A file that cannot be opened reads as an empty string, so a log that was not written compares as
// empty.
QString readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The error_code overload turns a failure into false instead of throwing.
bool exists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::UiTestEnvironment> env_;
    std::unique_ptr<ProjectSession> session_;
    std::unique_ptr<MainWindow> window_;
    // This array is filled by the page factory in makeWindow, one entry per page index, and the
    // test never deletes these pages itself.
    std::array<RecordingPage*, kPageCount> pages_{};

    Project& project() { return session_->project(); }
    // The log file's path comes from the project's resource paths, so the log read is the one the
    // session under test writes.
    QString log() { return readAll(project().resourcePaths().logFile); }

    void makeWindow()
    {
        // The window asks the factory for each page by index, and each RecordingPage made is kept
        // in pages_ for the tests.
        window_ = std::make_unique<MainWindow>(
            *session_, UserSettings(), [this](int index, ProjectSession& session, QWidget* parent) {
                pages_[index] = new RecordingPage(session, parent);
                return pages_[index];
            });
    }

    // A never-saved project with one slideshow of one photo: modified.
    void addPhoto()
    {
        // The picture is 40 by 30; in an empty project the first slideshow gets index 0, and
        // addPhotos returns how many photos it added.
        const std::string photo = env_->app.file("photo.png");
        QVERIFY(test::writePicture(photo, QSize(40, 30)));
        QCOMPARE(session_->addSlideshow("Holiday"), 0);
        QCOMPARE(session_->addPhotos(0, {photo}), 1);
        QVERIFY(project().modified());
    }

private slots:
    void init()
    {
        // The environment comes first with its folders and scripted prompt, then the session, then
        // start-up, and the window is made last on the started session.
        env_ = std::make_unique<test::UiTestEnvironment>();
        session_ = std::make_unique<ProjectSession>();
        startProgram(*session_);
        makeWindow();
    }

    void cleanup()
    {
        // Teardown runs in reverse order, because the window refers to the session and the session
        // writes into the environment's folders.
        window_.reset();
        session_.reset();
        env_.reset();
    }

    // Start-up runs in init through startProgram before the window exists, so by now the log
    // already has its start line and the project folders are made.
    void startUpWritesTheLogAndMakesTheProjectFolders()
    {
        QVERIFY(log().contains(QStringLiteral(": Software start!\n")));
        const ProjectFolders& folders = project().folders();
        // The working folder takes the first free numbered name in the writable folder, so a fresh
        // environment always gets Project_1.
        QCOMPARE(QString::fromStdString(folders.workingFolder),
                 QString::fromStdString(env_->writable.file("Project_1")));
        QVERIFY(exists(folders.workingFolder));
        QVERIFY(exists(folders.tempFolder));
        // "[*]" is where Qt shows the modified marker, and it appears only while
        // isWindowModified() is true, so an unchanged project shows no mark.
        QCOMPARE(window_->windowTitle(), QStringLiteral("Pictavo - Untitled[*]"));
        QVERIFY(!window_->isWindowModified());
        QCOMPARE(window_->objectName(), QStringLiteral("maindialog"));
        QCOMPARE(window_->currentPage(), 0);
        QCOMPARE(window_->tabs()->count(), 4);
        // The size bar's default maximum of 4500 is the same limit the disc-profile cases below
        // expect.
        QCOMPARE(window_->sizeBar()->maximum(), 4500);
        QCOMPARE(window_->size(), QSize(852, 582));
        // A first run asks the Photos page for its hint.
        QVERIFY(pages_[kPhotosPage]->calls.contains(QStringLiteral("hint")));
    }

    void newOnAnUntouchedProjectAsksNothingAndMovesOn()
    {
        const ProjectFolders old = project().folders();
        // A file nobody registered is placed in the old temp folder, so the check below proves the
        // whole folder was removed and not only the files the project knew of.
        const std::string leftOver = old.tempFolder + "/left-over.bmp";
        QVERIFY(test::writeFile(leftOver, "x"));
        // The project is unmodified, so New must finish without a single prompt; the scripted
        // prompt records every question, and none is expected.
        QVERIFY(window_->newProject());
        QVERIFY(env_->prompt.asked().empty());
        QVERIFY(!exists(leftOver)); // the old temp folder went with what it held
        // The old folders are gone, so the next free number is the same one again.
        QCOMPARE(QString::fromStdString(project().folders().workingFolder),
                 QString::fromStdString(env_->writable.file("Project_1")));
        QVERIFY(exists(project().folders().tempFolder));
        QVERIFY(exists(project().folders().outputFolder));
        QVERIFY(pages_[kPhotosPage]->calls.contains(QStringLiteral("replaced")));
    }

    // The scripted Cancel answers the save query, and that makes newProject return false and leave
    // the modified project as it was, one slideshow and all.
    void newOnAModifiedProjectOffersToSave()
    {
        addPhoto();
        env_->prompt.script({MessageAnswer::Cancel});
        QVERIFY(!window_->newProject());
        QCOMPARE(env_->prompt.asked().size(), std::size_t(1));
        QCOMPARE(env_->prompt.asked()[0].text, QStringLiteral("Do you want save this project?"));
        QCOMPARE(env_->prompt.asked()[0].caption, QStringLiteral("Query"));
        QCOMPARE(project().slideshowCount(), 1);
    }

    void openThenCancelKeepsTheProject()
    {
        addPhoto();
        const ProjectFolders folders = project().folders();
        // A file choice and a Cancel are both scripted; the Cancel abandons the open, so the old
        // project and both of its folders must still be there, while exactly one file dialog was
        // shown.
        env_->prompt.scriptFiles({env_->app.path().c_str() + QStringLiteral("/other.prg")});
        env_->prompt.script({MessageAnswer::Cancel});
        QVERIFY(!window_->openProject());
        QCOMPARE(project().slideshowCount(), 1);
        QVERIFY(exists(folders.tempFolder));
        QVERIFY(exists(folders.workingFolder));
        QCOMPARE(env_->prompt.fileDialogs().size(), 1);
    }

    void openLoadsTheChosenProject()
    {
        addPhoto();
        QVERIFY(session_->saveProjectAs(env_->writable.file("saved.prg")));
        // Only the save's success message is cleared here, so it cannot be confused with anything
        // Open reports.
        env_->notifier.clear();
        // After a save the project is unmodified, so New asks nothing here and needs no scripted
        // answer.
        QVERIFY(window_->newProject());
        QCOMPARE(project().slideshowCount(), 0);
        env_->prompt.scriptFiles({QString::fromStdString(env_->writable.file("saved.prg"))});
        QVERIFY(window_->openProject());
        QCOMPARE(project().slideshowCount(), 1);
        QCOMPARE(QString::fromStdString(project().slideshow(0)->name()), QStringLiteral("Holiday"));
        // Loading a project is not an undoable command, so the undo stack is empty afterwards.
        QCOMPARE(session_->undoStack().count(), 0);
    }

    // The title names the project file once it is on disk and marks unsaved changes, through a
    // change, a save, a further change, New and Open.
    void theTitleNamesTheProjectAndItsUnsavedChanges()
    {
        // Each step acts and then checks the title and the modified flag; what names the step in a
        // failure message.
        struct Step {
            const char* what;
            std::function<void()> act;
            QString title;
            bool modified;
        };
        const std::string saved = env_->writable.file("trip.prg");
        // The steps run in order, each on the state left by the one before: the first change marks
        // Untitled as modified, Save As names trip.prg and clears the mark, a second change marks
        // it again, New returns to Untitled unmarked, and Open names trip.prg unmarked.
        const std::vector<Step> steps = {
            {"a change", [this] { addPhoto(); }, QStringLiteral("Pictavo - Untitled[*]"), true},
            {"save as", [&] { QVERIFY(session_->saveProjectAs(saved)); },
             QStringLiteral("Pictavo - trip.prg[*]"), false},
            {"another change", [this] { QCOMPARE(session_->addSlideshow("More"), 0); },
             QStringLiteral("Pictavo - trip.prg[*]"), true},
            {"new", [this] { QVERIFY(window_->newProject()); },
             QStringLiteral("Pictavo - Untitled[*]"), false},
            {"open", [&] { QVERIFY(session_->openProject(saved)); },
             QStringLiteral("Pictavo - trip.prg[*]"), false},
        };
        for (const Step& step : steps) {
            step.act();
            QVERIFY2(window_->windowTitle() == step.title, step.what);
            QVERIFY2(window_->isWindowModified() == step.modified, step.what);
        }
    }

    void theCommandLineNamesAProjectOrPhotos()
    {
        const QString folder = QString::fromStdString(env_->app.path()) + QStringLiteral("/trip");
        QVERIFY(QDir().mkpath(folder));
        const QString photo = QString::fromStdString(env_->app.file("photo.png"));
        QVERIFY(test::writePicture(photo.toStdString(), QSize(8, 6)));
        const QString project = QString::fromStdString(env_->app.file("show.prg"));
        // The project file only has to exist, since reading the arguments never parses its
        // contents.
        QVERIFY(test::writeFile(project.toStdString(), "x"));
        // This path lies inside a real folder, but no file is ever written there.
        const QString missing = folder + QStringLiteral("/nothing.jpg");
        struct Case {
            const char* name;
            QStringList arguments;
            QString projectFile;
            QStringList photos;
            bool error;
        };
        // The cases set the rules: a lone .prg is taken as the project even when it is missing;
        // existing folders and photos become photos in their given order; and two projects, a
        // project mixed with photos, or a missing photo give an error with both fields left empty.
        const Case cases[] = {
            {"nothing", {}, QString(), {}, false},
            {"a project", {project}, project, {}, false},
            {"a project not there",
             {folder + QStringLiteral("/gone.prg")},
             folder + QStringLiteral("/gone.prg"),
             {},
             false},
            {"photos and folders", {folder, photo}, QString(), {folder, photo}, false},
            {"two projects", {project, project}, QString(), {}, true},
            {"a project with photos", {project, photo}, QString(), {}, true},
            {"a photo not there", {photo, missing}, QString(), {}, true},
        };
        for (const Case& c : cases) {
            const StartRequest request = readStartArguments(c.arguments);
            QVERIFY2(request.projectFile == c.projectFile, c.name);
            QVERIFY2(request.photos == c.photos, c.name);
            // The error text is non-empty exactly when the case expects an error.
            QVERIFY2(request.error.isEmpty() != c.error, c.name);
        }
    }

    // The command line's photos and a folder dropped on any page go to the Photos page.
    void photosFromOutsideGoToThePhotosPage()
    {
        const QString folder = QString::fromStdString(env_->app.path()) + QStringLiteral("/trip");
        QVERIFY(QDir().mkpath(folder));
        const QString photo = QString::fromStdString(env_->app.file("photo.png"));
        QVERIFY(test::writePicture(photo.toStdString(), QSize(8, 6)));
        // The Music page is made current first, so the switch to Photos that startWithPhotos
        // performs can be seen.
        window_->setCurrentPage(kMusicPage);
        QVERIFY(window_->startWithPhotos({folder, photo}));
        QCOMPARE(window_->currentPage(), int(kPhotosPage));
        // The paths reach importPhotos in the order given, joined by RecordingPage with '|'.
        QVERIFY(pages_[kPhotosPage]->calls.contains("import:" + folder + "|" + photo));

        struct Drop {
            const char* name;
            QStringList paths;
            bool taken;
        };
        // The shown cases make a drop that holds a folder welcome and one of photos alone refused,
        // both at drag-enter and at the drop.
        const Drop drops[] = {
            {"a folder and a photo", {folder, photo}, true},
            {"photos only", {photo}, false},
        };
        for (const Drop& drop : drops) {
            pages_[kPhotosPage]->calls.clear();
            // The Effects page is made current so the drops prove that any page forwards them to
            // Photos.
            window_->setCurrentPage(kEffectsPage);
            QMimeData data;
            QList<QUrl> urls;
            for (const QString& path : drop.paths)
                urls << QUrl::fromLocalFile(path);
            data.setUrls(urls);
            const QPoint at(10, 10);
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window_.get(), &enter);
            QVERIFY2(enter.isAccepted() == drop.taken, drop.name);
            // The drop event is sent even after a refused enter, so the check below shows that a
            // refused drop is not imported.
            QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window_.get(), &event);
            QVERIFY2(pages_[kPhotosPage]->calls.contains("import:" + drop.paths.join('|')) ==
                         drop.taken,
                     drop.name);
        }
    }

    // With nothing modified, Save writes no file, sends no notification and asks nothing.
    void saveOfAnUnmodifiedProjectDoesNothing()
    {
        window_->saveProject();
        QVERIFY(!exists(project().projectFile()));
        QVERIFY(env_->notifier.messages().empty());
        QVERIFY(env_->prompt.asked().empty());
    }

    // The chosen name keeps its case, and ".prg" is added unless it already ends in exactly
    // lower-case ".prg": "show" becomes show.prg, but "show.PRG" becomes show.PRG.prg.
    void saveAsAlwaysWritesAndNamesTheFile_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "show"
                                      << "show.prg";
        QTest::newRow("prg") << "show.prg"
                             << "show.prg";
        QTest::newRow("other case") << "show.PRG"
                                    << "show.PRG.prg";
        QTest::newRow("other extension") << "show.txt"
                                         << "show.txt.prg";
    }

    // Save As writes the file even for an unmodified project and sends exactly one notification
    // that names the full written path.
    void saveAsAlwaysWritesAndNamesTheFile()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        const QString folder = QString::fromStdString(env_->writable.path());
        env_->prompt.scriptFiles({folder + QLatin1Char('/') + chosen});
        QVERIFY(!project().modified());
        QVERIFY(window_->saveProjectAs());
        const QString path = folder + QLatin1Char('/') + written;
        QVERIFY(QFile::exists(path));
        QCOMPARE(env_->notifier.messages().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(env_->notifier.messages()[0].text),
                 QStringLiteral("Save to '%1' Success!").arg(path));
    }

    // Closing an unmodified project asks only whether to quit; answering No keeps the window open
    // and adds nothing to the log.
    void closingAnUnmodifiedProjectAsksToQuit()
    {
        window_->show();
        const QString before = log();
        env_->prompt.script({MessageAnswer::No});
        QVERIFY(!window_->close());
        QVERIFY(window_->isVisible());
        QCOMPARE(env_->prompt.asked().size(), std::size_t(1));
        QCOMPARE(env_->prompt.asked()[0].text, QStringLiteral("Do you want to quit?"));
        QCOMPARE(log(), before);
        // The preferences were written all the same.
        QVERIFY(exists(project().resourcePaths().preferencesFile));

        // Yes closes the window and ends the log with a blank line; a project that was never saved
        // has its temp folder removed.
        env_->prompt.script({MessageAnswer::Yes});
        QVERIFY(window_->close());
        QVERIFY(log().endsWith(QStringLiteral(": Quite software!\n\n")));
        QVERIFY(!exists(project().folders().tempFolder)); // never saved: cleaned up
    }

    void escapeClosesLikeTheCloseBox()
    {
        window_->show();
        env_->prompt.script({MessageAnswer::No});
        // Escape goes through the same close path as the close box: one quit question, and with No
        // the window stays shown.
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        QCOMPARE(env_->prompt.asked().size(), std::size_t(1));
        QCOMPARE(env_->prompt.asked()[0].text, QStringLiteral("Do you want to quit?"));
        QVERIFY(window_->isVisible());
    }

    void exitWithAModifiedProjectAnsweredNo()
    {
        // Answering No to the save question on a modified project quits without writing a project
        // file, and its temp folder is still there afterwards.
        addPhoto();
        env_->prompt.script({MessageAnswer::No});
        QVERIFY(window_->exitProgram());
        QCOMPARE(env_->prompt.asked().size(), std::size_t(1));
        QCOMPARE(env_->prompt.asked()[0].text, QStringLiteral("Do you want to save this project?"));
        QVERIFY(log().endsWith(QStringLiteral(": Quit software!\n\n")));
        QVERIFY(exists(project().folders().tempFolder));
        QVERIFY(!exists(project().projectFile()));
    }

    void exitCancelledStaysAndLogsNothing()
    {
        addPhoto();
        const QString before = log();
        // Cancel makes exitProgram return false and leaves the log unchanged.
        env_->prompt.script({MessageAnswer::Cancel});
        QVERIFY(!window_->exitProgram());
        QCOMPARE(log(), before);
    }

    void notificationsReachTheirHandlers()
    {
        // The pages' start-up calls are cleared, so each check below sees only what the
        // notification caused.
        for (RecordingPage* page : pages_)
            page->calls.clear();
        // postAppMessage queues the message, so processEvents must run before the checks can see
        // its effect; a and b default to 0.
        const auto send = [this](AppEvent type, long long a = 0, long long b = 0) {
            postAppMessage(window_.get(), type, a, b);
            QCoreApplication::processEvents();
        };
        // A 0 for kEnableProjectButtons disables the project buttons but leaves the tab bar
        // enabled; kEnableCommandsAndTabs with 0 disables both the tabs and Save.
        send(kEnableProjectButtons, 0);
        QVERIFY(!window_->findChild<QWidget*>(QStringLiteral("projectButton"))->isEnabled());
        QVERIFY(window_->tabs()->tabBar()->isEnabled());
        send(kEnableProjectButtons, 1);
        QVERIFY(window_->findChild<QWidget*>(QStringLiteral("openButton"))->isEnabled());
        send(kEnableCommandsAndTabs, 0);
        QVERIFY(!window_->tabs()->tabBar()->isEnabled());
        QVERIFY(!window_->findChild<QWidget*>(QStringLiteral("saveButton"))->isEnabled());
        send(kEnableCommandsAndTabs, 1);
        QVERIFY(window_->tabs()->tabBar()->isEnabled());

        send(kRefreshTotalDuration);
        // Comparing the whole list shows that the duration refresh reaches the Photos page once
        // and adds nothing else.
        QCOMPARE(pages_[kPhotosPage]->calls, QStringList{QStringLiteral("duration")});
        send(kStoryboardNotice, 3, 4);
        QCOMPARE(pages_[kEffectsPage]->calls, QStringList{QStringLiteral("storyboard:3,4")});
        send(kCoverChanged);
        QVERIFY(pages_[kPhotosPage]->calls.contains(QStringLiteral("tree")));
        send(kRefreshSlideshowLists);
        QVERIFY(pages_[kEffectsPage]->calls.contains(QStringLiteral("lists")));
        QVERIFY(pages_[kMusicPage]->calls.contains(QStringLiteral("lists")));
        send(kStopMusicPreview);
        QVERIFY(pages_[kMusicPage]->calls.contains(QStringLiteral("stopMusic")));

        // Save and Open by notification.
        addPhoto();
        send(kRunSave);
        QVERIFY(exists(project().projectFile()));
        // The scripted answer is an empty choice, and the only check is that kRunOpen showed one
        // file dialog.
        env_->prompt.scriptFiles({QString()});
        send(kRunOpen);
        QCOMPARE(env_->prompt.fileDialogs().size(), 1);
    }

    void tabChangesRunTheDutiesOfEveryPage()
    {
        for (RecordingPage* page : pages_)
            page->calls.clear();
        // Every page, current or not, is told to stop its music preview and is given the new page
        // index; only the Music page is then told it is shown.
        window_->setCurrentPage(kMusicPage);
        for (RecordingPage* page : pages_) {
            QVERIFY(page->calls.contains(QStringLiteral("stopMusic")));
            QVERIFY(page->calls.contains(QStringLiteral("leave:2")));
        }
        QVERIFY(pages_[kMusicPage]->calls.contains(QStringLiteral("shown")));
    }

    void undoAndRedoFollowTheStack()
    {
        addPhoto();
        // The undo button is enabled by the pushed command and names it in its tooltip.
        auto* undo = window_->findChild<QToolButton*>(QStringLiteral("undoButton"));
        QVERIFY(undo->isEnabled());
        QVERIFY(undo->toolTip().startsWith(QStringLiteral("Undo Add")));
        window_->show();
        // The window must be the active window for the keyboard shortcuts to reach it.
        QApplication::setActiveWindow(window_.get());
        QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(project().slideshow(0)->photoCount(), 0);
        QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(project().slideshow(0)->photoCount(), 1);
        // After the redo the project is modified again, so New asks, and No discards the changes;
        // the new project starts with an empty undo stack.
        env_->prompt.script({MessageAnswer::No});
        QVERIFY(window_->newProject());
        QCOMPARE(session_->undoStack().count(), 0);
    }

    void sizeBarShowsTheEstimate()
    {
        addPhoto();
        QVERIFY(project().estimatedSizeMB() > 0);
        // The bar shows the estimate truncated to a whole number of megabytes.
        QCOMPARE(window_->sizeBar()->value(), int(project().estimatedSizeMB()));
    }

    void theSizeBarShowsTheDiscLimitOnlyForDiscProfiles()
    {
        addPhoto();
        struct Profile {
            const char* formatExtra;
            int maximum;
            int value;    // -1: the estimate
            QString text; // %1: the estimate
        };
        // A disc_limit of "none" in the format switches the bar to maximum 1, value 0 and a "no
        // disc limit" text; the third entry repeats the first, so it proves the disc view returns.
        const QList<Profile> profiles = {
            {"", 4500, -1, QStringLiteral("%1 MB of 4500 MB")},
            {" disc_limit=\"none\"", 1, 0, QStringLiteral("%1 MB (no disc limit)")},
            {"", 4500, -1, QStringLiteral("%1 MB of 4500 MB")},
        };
        for (const Profile& profile : profiles) {
            // Another profile is chosen: the estimate is refreshed and the window told.
            QVERIFY(test::writeCatalogue(env_->app.path(), 40000, 224, profile.formatExtra));
            QVERIFY(project().outputProfiles().load(env_->app.path()));
            project().refreshSizeEstimate();
            // The refresh is posted in the same way the pages post it, and the bar is updated only
            // while the event is handled.
            postAppMessage(window_.get(), kRefreshTotalDuration);
            QCoreApplication::processEvents();
            const int estimate = int(project().estimatedSizeMB());
            QVERIFY(estimate > 0);
            QProgressBar& bar = *window_->sizeBar();
            QCOMPARE(bar.maximum(), profile.maximum);
            QCOMPARE(bar.value(), profile.value < 0 ? estimate : profile.value);
            QCOMPARE(bar.text(), profile.text.arg(estimate));
        }
    }

    void aboutAndTipsShowTheirTexts()
    {
        QCOMPARE(AboutDialog::productText(QStringLiteral("2.0.0")),
                 QStringLiteral("Pictavo 2.0.0"));
        const std::string tips = env_->app.file("tips.txt");
        // Lines of one tip are joined by a space, blank lines separate the tips, and trailing
        // blank lines add no empty tip: the text gives exactly two tips.
        QVERIFY(test::writeFile(tips, "First tip\nstill first.\n\nSecond tip.\n\n\n"));
        QCOMPARE(
            TipDialog::readTips(QString::fromStdString(tips)),
            (QStringList{QStringLiteral("First tip still first."), QStringLiteral("Second tip.")}));
        // The false argument turns off showing tips at start.
        TipDialog dialog(QString::fromStdString(tips), false);
        QCOMPARE(dialog.tipCount(), 2);
        QVERIFY(!dialog.showAtStart());
    }

    void aBrokenSkinLeavesThePlainLook()
    {
        auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
        const QString folder = QString::fromStdString(env_->app.path());
        // A missing skin file and a non-text one both fail and leave the style sheet unchanged; in
        // text, @APPDIR@ is replaced by the application folder.
        QVERIFY(!applySkin(*application, folder)); // missing
        QVERIFY(test::writeFile(env_->app.file("brenwickskinpss.smf"), std::string("\0\1\2", 3)));
        QVERIFY(!applySkin(*application, folder)); // not text
        QVERIFY(test::writeFile(env_->app.file("brenwickskinpss.smf"),
                                "#maindialog { background: url(@APPDIR@/res/x.svg); }"));
        QVERIFY(applySkin(*application, folder));
        QVERIFY(application->styleSheet().contains(folder + QStringLiteral("/res/x.svg")));
        // The QApplication is shared by every test, so the sheet is reset before the next test
        // runs.
        application->setStyleSheet(QString());
    }

    void aSecondProgramEndsAtOnce()
    {
        const QString runtime = QString::fromStdString(env_->writable.file("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        // The in-process objects and the child program share one runtime folder under the writable
        // folder, so the second instance, whether in this process or not, finds the first one
        // holding the instance.
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        SingleInstance first;
        QVERIFY(first.acquired());
        SingleInstance second;
        QVERIFY(!second.acquired());

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // The offscreen platform lets the child run without a display, and PICTAVO_APP_DIR points
        // it at the test's application folder, so the missing log.txt can be checked.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("PICTAVO_APP_DIR"),
                           QString::fromStdString(env_->app.path()));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(PICTAVO_TEST_APP_DIR "/pictavo"), {});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // It never started: it wrote nothing into its folder.
        QVERIFY(!QFile::exists(QString::fromStdString(env_->app.file("log.txt"))));

        // --version is answered and exits 0 even while another instance holds the lock.
        program.start(QStringLiteral(PICTAVO_TEST_APP_DIR "/pictavo"),
                      {QStringLiteral("--version")});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(program.readAllStandardOutput().contains("2.0.0"));
        // The variable is removed so later tests are not bound to this folder.
        qunsetenv("XDG_RUNTIME_DIR");
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot between init and cleanup.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
