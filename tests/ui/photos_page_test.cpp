// The Photos page: importing folders, adding, arranging, rotating, deleting and dragging photos,
// with every prompt answered by script in a temporary application folder.

#include "core/app_paths.h"
#include "core/notifier.h"
#include "model_fixtures.h"
#include "session/project_session.h"
#include "support/temp_dir.h"
#include "ui/main_window/program_start.h"
#include "ui/photos/import_folder_dialog.h"
#include "ui/photos/photo_import.h"
#include "ui/photos/photo_list_model.h"
#include "ui/photos/photos_page.h"
#include "ui/widgets/hint_balloon.h"
#include "ui/widgets/project_tree.h"
#include "ui/widgets/prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace pictavo;

// Each test runs against a fresh application folder, writable folder, photo folder, session and
// Photos page built by startWith, with the global prompt and notifier swapped for a script and a
// recorder; cleanup undoes all of it in reverse order, so no state passes from one test to the
// next.
class PhotosPageTest : public QObject {
    Q_OBJECT

private:
    // Holds the catalogue and the menu_pic folder with the default music and placeholder picture;
    // it is registered as the application folder, so the session reads them from here.
    std::unique_ptr<test::TempDir> app_;
    std::unique_ptr<test::TempDir> writable_;
    // Root under which folder() creates the picture folders that the tests import.
    std::unique_ptr<test::TempDir> photos_;
    std::unique_ptr<ProjectSession> session_;
    // Built over *session_, so it must be destroyed before the session; cleanup and
    // theOverLimitPhotoIsRemovedWithTheMessage both reset it first.
    std::unique_ptr<PhotosPage> page_;
    // Answers each question from the queue given to script() and records it in asked(), which lets
    // tests count and read the messages shown.
    ScriptedPrompt prompt_;
    // Whatever installPrompt returned in init; cleanup reinstalls it so other code gets the prompt
    // it had before.
    Prompt* previousPrompt_ = nullptr;
    RecordingNotifier notifier_;
    Notifier* previousNotifier_ = nullptr;

    // Valid only while session_ exists, i.e. between startWith and cleanup.
    Project& project() { return session_->project(); }

    // A folder of small pictures (and whatever other files are named) under the photo folder.
    QString folder(const QString& name, const QStringList& files)
    {
        // Folders are created directly under the photo folder, so equal names in one test reuse
        // the same folder.
        const QString path = QString::fromStdString(photos_->path()) + QLatin1Char('/') + name;
        QDir().mkpath(path);
        for (const QString& file : files) {
            const QString full = path + QLatin1Char('/') + file;
            // .txt files get text content, giving the importer files that are not pictures; a
            // folder holding only these, like "Notes" below, produces no slideshow.
            if (file.endsWith(QLatin1String(".txt"))) {
                QFile text(full);
                // On any failed write the helper returns an empty QString instead of the folder
                // path.
                if (!text.open(QIODevice::WriteOnly) || text.write("not a picture") < 0)
                    return QString();
            } else if (!test::writePicture(full.toStdString(), QSize(32, 24))) {
                // Pictures are 32 x 24, wider than tall; tests that rotate them depend on this
                // shape.
                return QString();
            }
        }
        return path;
    }

    void importAndWait(const QStringList& folders)
    {
        // The import runs asynchronously, so this call returns before the photos are in the
        // project.
        page_->importFolders(folders);
        // Polls while processing events, up to 20 seconds, until the importer reports it has
        // stopped.
        QTRY_VERIFY_WITH_TIMEOUT(!page_->importer()->running(), 20000);
    }

    QStringList photoNames(int slideshow)
    {
        QStringList names;
        const Slideshow* show = project().slideshow(slideshow);
        // A slideshow index with no slideshow gives a null pointer, and the loop then returns an
        // empty list instead of dereferencing it.
        for (int i = 0; show != nullptr && i < show->photoCount(); ++i)
            names << QString::fromStdString(show->photo(i)->displayName);
        return names;
    }

    QStringList slideshowNames()
    {
        QStringList names;
        // Names come back in project order, which is also the order in which imports added them.
        for (int i = 0; i < project().slideshowCount(); ++i)
            names << QString::fromStdString(project().slideshow(i)->name());
        return names;
    }

    // Rebuilds the whole environment with the given video bitrate in the catalogue;
    // theOverLimitPhotoIsRemovedWithTheMessage calls it a second time with a very high rate.
    void startWith(int videoKbps)
    {
        app_ = std::make_unique<test::TempDir>();
        writable_ = std::make_unique<test::TempDir>();
        photos_ = std::make_unique<test::TempDir>();
        // A failing QVERIFY here only returns from startWith; the failure is still recorded for
        // the running test.
        QVERIFY(test::writeCatalogue(app_->path(), videoKbps, 224));
        // The default music and the placeholder picture the page uses.
        QDir().mkpath(QString::fromStdString(app_->file("menu_pic")));
        // Copies the real default music from the source tree, because imported slideshows receive
        // it as their music.
        QFile::copy(QStringLiteral(PICTAVO_TEST_APP_DIR "/menu_pic/default.mp3"),
                    QString::fromStdString(app_->file("menu_pic/default.mp3")));
        QVERIFY(test::writePicture(app_->file("menu_pic/0.jpg"), QSize(64, 48)));
        // The folders are registered before the session is created, so the session and
        // startProgram see this folder and not the real one.
        setApplicationFolder(app_->path());
        setWritableFolder(writable_->path());
        session_ = std::make_unique<ProjectSession>();
        startProgram(*session_);
        page_ = std::make_unique<PhotosPage>(*session_);
        // A fixed size gives the views and the hint balloon definite geometry to measure.
        page_->resize(800, 500);
        page_->show();
    }

private slots:
    // Test mode redirects QStandardPaths to test locations;
    // theFolderDialogStartsWhereTheUserWasLast reads PicturesLocation through it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // The script and recorder are installed before startWith, so anything the session or page
        // asks while starting goes to them.
        previousPrompt_ = installPrompt(&prompt_);
        previousNotifier_ = installNotifier(&notifier_);
        prompt_.clear();
        // An empty script, so no answers are queued before a test adds its own.
        prompt_.script({});
        notifier_.clear();
        startWith(4000);
    }

    void cleanup()
    {
        // Reverse order of creation: the page first, then the session it uses, then the global
        // hooks, and the temporary folders last.
        page_.reset();
        session_.reset();
        installPrompt(previousPrompt_);
        installNotifier(previousNotifier_);
        // Clearing the folder settings keeps later tests from pointing at directories that are
        // about to be deleted.
        setApplicationFolder({});
        setWritableFolder({});
        photos_.reset();
        writable_.reset();
        app_.reset();
    }

    // The hint points at the first tool button from below, and any click or key ends it.
    void theFirstUseHintPointsAtTheFirstButtonAndGoesAtTheFirstPress()
    {
        // Each entry pairs a label, used as the failure message, with one way of ending the hint:
        // a key on the tree or a click on another tool button.
        const std::vector<std::pair<const char*, std::function<void()>>> presses = {
            {"a key", [this] { QTest::keyClick(page_->findChild<QTreeWidget*>(), Qt::Key_Down); }},
            {"a click",
             [this] { QTest::mouseClick(page_->toolButton("slideshow-delete"), Qt::LeftButton); }},
        };
        // Geometry mapped with mapTo is only meaningful once the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        for (const auto& [what, press] : presses) {
            // Shown again on each pass, because the press at the end of the previous pass removed
            // it.
            page_->showFirstUseHint();
            auto* hint = qobject_cast<HintBalloon*>(page_->firstUseHint());
            QVERIFY2(hint != nullptr && hint->isVisible(), what);
            QToolButton* first = page_->toolButton("slideshow-import-folder");
            // The first tool button's rectangle in page coordinates, the same system as the hint's
            // tip position and geometry.
            const QRect button(first->mapTo(page_.get(), QPoint(0, 0)), first->size());
            QVERIFY2(hint->tipPosition().x() > button.left() &&
                         hint->tipPosition().x() < button.right(),
                     what);
            // QRect::bottom() lies one pixel above the button's lower edge, so a tolerance of 1
            // accepts a tip on either line.
            QVERIFY2(std::abs(hint->tipPosition().y() - button.bottom()) <= 1, what);
            // It covers none of the tool buttons.
            for (QToolButton* tool : page_->findChildren<QToolButton*>())
                QVERIFY2(!hint->geometry().intersects(
                             QRect(tool->mapTo(page_.get(), QPoint(0, 0)), tool->size())),
                         what);
            press();
            // Polled rather than checked once, so the hint may disappear some time after the event
            // is handled.
            QTRY_VERIFY2(page_->firstUseHint() == nullptr, what);
        }
    }

    void theFolderDialogStartsWhereTheUserWasLast()
    {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // Fallback rule: the Pictures location if it exists as a directory, otherwise the home
        // folder.
        const QString fallback = QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
        const QString used = QString::fromStdString(photos_->path());
        // Cases: an existing last folder is used as is; a vanished subfolder and an empty setting
        // both start at the fallback.
        const std::pair<QString, QString> cases[] = {
            {used, used},
            {used + QStringLiteral("/gone"), fallback},
            {QString(), fallback},
        };
        for (const auto& [last, start] : cases) {
            ImportFolderDialog dialog(nullptr, last);
            // Both sides are normalised with cleanPath, so separators and trailing slashes do not
            // affect the comparison.
            QCOMPARE(dialog.startFolder(), QDir::cleanPath(start));
            // The file system model fills the tree asynchronously, so the current index is polled
            // until it reaches the start folder.
            QTRY_COMPARE(dialog.model().filePath(dialog.tree()->currentIndex()),
                         QDir::cleanPath(start));
        }
    }

    // Folders and loose photos from outside: a slideshow per folder named after it, one more for
    // the loose photos, each with the default music, all as one undo step.
    void photosFromOutsideBecomeSlideshowsInOneStep()
    {
        const QString base = QString::fromStdString(photos_->path());
        // "empty" gets no pictures and yields no slideshow, so five dropped paths produce three
        // slideshows.
        for (const char* folder : {"beach", "hills", "empty"})
            QVERIFY(QDir().mkpath(base + '/' + folder));
        QVERIFY(test::writePicture((base + "/beach/a.jpg").toStdString(), QSize(16, 12)));
        QVERIFY(test::writePicture((base + "/beach/b.jpg").toStdString(), QSize(16, 12)));
        QVERIFY(test::writePicture((base + "/hills/c.png").toStdString(), QSize(16, 12)));
        QVERIFY(test::writePicture((base + "/loose1.png").toStdString(), QSize(16, 12)));
        QVERIFY(test::writePicture((base + "/loose2.png").toStdString(), QSize(16, 12)));
        const int stepsBefore = session_->undoStack().count();
        QVERIFY(page_->importPhotos({base + "/beach", base + "/loose1.png", base + "/empty",
                                     base + "/hills", base + "/loose2.png"}));
        QTRY_VERIFY_WITH_TIMEOUT(!page_->importer()->running(), 20000);
        const Project& project = session_->project();
        QCOMPARE(project.slideshowCount(), 3);
        // The last entry is the slideshow of the two loose photos; an empty expected name skips
        // its name check.
        const std::pair<std::string, int> expected[] = {{"beach", 2}, {"hills", 1}, {"", 2}};
        for (int i = 0; i < 3; ++i) {
            const Slideshow& show = *project.slideshow(i);
            if (!expected[i].first.empty())
                QCOMPARE(show.name(), expected[i].first);
            QCOMPARE(show.photoCount(), expected[i].second);
            QVERIFY(!show.music().empty());
        }
        // Exactly one new undo step for the whole import, however many slideshows it created.
        QCOMPARE(session_->undoStack().count(), stepsBefore + 1);
        // That single undo removes all three slideshows.
        session_->undo();
        QCOMPARE(project.slideshowCount(), 0);
    }

    void importingAFolderTwiceAppendsAPlus()
    {
        // Files are written b.png then a.jpg; the photo list below shows them sorted by name.
        const QString summer = folder(QStringLiteral("Summer"), {"b.png", "a.jpg"});
        const QString text = folder(QStringLiteral("Notes"), {"read-me.txt", "list.txt"});
        // Summer is imported twice and Notes holds only text, so two slideshows result and the
        // second Summer gets a "+".
        importAndWait({summer, text, summer});
        QCOMPARE(slideshowNames(), QStringList({"Summer", "Summer+"}));
        QCOMPARE(photoNames(0), QStringList({"a.jpg", "b.png"}));
        // Each imported slideshow got the default music; the text folder made nothing.
        QCOMPARE(project().slideshow(0)->music().size(), std::size_t(1));
        QCOMPARE(project().slideshow(1)->music().size(), std::size_t(1));
        // The slideshow added last becomes the current one.
        QCOMPARE(project().currentSlideshow(), 1);
        QVERIFY(prompt_.asked().empty());
        // The whole import is one undo step.
        session_->undoStack().undo();
        QCOMPARE(project().slideshowCount(), 0);
    }

    void aLongFolderNameEndsItsNameLoop()
    {
        // The folder name is 23 characters, beyond the 15 that a slideshow name may have.
        const QString longName = folder(QStringLiteral("A very long folder name"), {"one.png"});
        importAndWait({longName, longName, longName, longName});
        const QStringList names = slideshowNames();
        QCOMPARE(names.size(), 4);
        // The name is cut to its first 15 characters: "A very long fol".
        QCOMPARE(names[0], QStringLiteral("A very long fol"));
        for (const QString& name : names)
            QVERIFY2(name.size() <= 15, qPrintable(name));
        // All four imports of the same folder get distinct names, each within the limit.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 4);
    }

    void theNameLoopTable()
    {
        struct Case {
            QString name;
            QStringList expected; // added in this order for one folder name
        };
        // The expected names follow a rule: "+" is appended while the name stays within 15
        // characters; the 14-character name takes one "+" and then gets digit 2 appended instead;
        // the 15-character name has no room, so its last character is replaced by 2, then 3.
        const std::vector<Case> cases = {
            {"Summer", {"Summer", "Summer+", "Summer++"}},
            {"Fourteen chars", {"Fourteen chars", "Fourteen chars+", "Fourteen chars2"}},
            {"Fifteen chars!!", {"Fifteen chars!!", "Fifteen chars!2", "Fifteen chars!3"}},
        };
        for (const Case& c : cases) {
            // Each case starts from an empty project, so earlier names cannot collide.
            project().removeAllSlideshows();
            for (const QString& expected : c.expected) {
                // A negative return means no slideshow was added.
                const int index = addFolderSlideshow(*session_, c.name);
                QVERIFY(index >= 0);
                QCOMPARE(QString::fromStdString(project().slideshow(index)->name()), expected);
            }
        }
    }

    void namesSortByteWise()
    {
        importAndWait({folder(QStringLiteral("Mixed"), {"a.jpg", "B.jpg", "c.png"})});
        page_->arrange(PhotoOrder::NameAscending);
        // Byte-wise, 'B' (0x42) comes before 'a' (0x61), so the upper-case name sorts first;
        // case-insensitive order would give a, B, c.
        QCOMPARE(photoNames(0), QStringList({"B.jpg", "a.jpg", "c.png"}));
        page_->arrange(PhotoOrder::NameDescending);
        QCOMPARE(photoNames(0), QStringList({"c.png", "a.jpg", "B.jpg"}));
        // The thumbnail list follows the model.
        QCOMPARE(page_->photoModel()->rowCount(), 3);
    }

    void deletingTheLastPhotoDeletesTheSlideshow()
    {
        importAndWait({folder(QStringLiteral("One"), {"x.png", "y.png"}),
                       folder(QStringLiteral("Two"), {"z.png"})});
        // Two was imported last and is current, so row 0 below is z.png, its only photo.
        QCOMPARE(project().currentSlideshow(), 1);
        page_->selectPhotos({0});
        // Deleting that photo leaves Two empty, and the slideshow itself goes with it.
        page_->deleteSelectedPhotos();
        QCOMPARE(slideshowNames(), QStringList({"One"}));
        // The current slideshow falls back to One, whose two photos the list and the tree now
        // show.
        QCOMPARE(project().currentSlideshow(), 0);
        QCOMPARE(page_->photoModel()->rowCount(), 2);
        QCOMPARE(page_->tree()->rootItem()->childCount(), 1);
        // Both go back with one undo.
        session_->undoStack().undo();
        QCOMPARE(slideshowNames(), QStringList({"One", "Two"}));
        QCOMPARE(photoNames(1), QStringList({"z.png"}));
    }

    void rotatingTwoThumbnailsAppendsOneEditEach()
    {
        importAndWait({folder(QStringLiteral("Turn"), {"p.png", "q.png", "r.png"})});
        page_->selectPhotos({0, 2});
        // true turns left; each selected photo gets one RotateLeft90 edit, and the unselected
        // middle one gets none.
        page_->rotateSelected(true);
        // The rotation is completed on worker threads, so the edits are read only after they
        // finish.
        session_->waitForWorkers();
        const Slideshow& show = *project().slideshow(0);
        for (int i : {0, 2}) {
            QCOMPARE(show.photo(i)->edits.size(), std::size_t(1));
            QCOMPARE(show.photo(i)->edits[0].kind, PhotoEditKind::RotateLeft90);
        }
        QVERIFY(show.photo(1)->edits.empty());
        // Rotating in thumbnail view asks and reports nothing.
        QVERIFY(prompt_.asked().empty());
        // The rotated picture is 24 x 32 now: the thumbnail comes back letter-boxed anew.
        QTRY_COMPARE_WITH_TIMEOUT(page_->photoModel()->thumbnailsShown(), 3, 10000);
        // In the detail list the rotation is confirmed.
        page_->setViewMode(PhotosPage::ViewMode::Details);
        page_->selectPhotos({1});
        // false turns right; in the details view a single "Rotate successful!" message follows.
        page_->rotateSelected(false);
        session_->waitForWorkers();
        QCOMPARE(prompt_.asked().size(), std::size_t(1));
        QCOMPARE(prompt_.asked()[0].text, QStringLiteral("Rotate successful!"));
        QCOMPARE(show.photo(1)->edits.size(), std::size_t(1));
        QCOMPARE(show.photo(1)->edits[0].kind, PhotoEditKind::RotateRight90);
    }

    // The highlight stays on the photo, not on the row: after a drag, a sort, an undo or a
    // redo, Delete removes the photo the user chose.
    void theSelectionFollowsItsPhoto()
    {
        importAndWait({folder(QStringLiteral("Follow"),
                              {"p0.png", "p1.png", "p2.png", "p3.png", "p4.png", "p5.png"})});
        PhotoListModel& model = *page_->photoModel();
        // Drops the photo at row onto photo 0 with row -1, which moves it in front of that photo.
        auto dragToFront = [&](int row) {
            std::unique_ptr<QMimeData> data(model.mimeData({model.index(row)}));
            model.dropMimeData(data.get(), Qt::MoveAction, -1, 0, model.index(0));
        };
        // Maps the selected rows to photo names, so the check is on which photo is highlighted,
        // not which row.
        auto selectedNames = [&] {
            QStringList names;
            const QStringList all = photoNames(0);
            for (int row : page_->selectedPhotos())
                names << all.value(row);
            return names;
        };
        struct Case {
            const char* name;
            int selected;
            std::function<void()> change;
        };
        // Each case names the photo to select first and the change to make; the cases run in
        // sequence, so each starts from the order the previous one left.
        const std::vector<Case> cases = {
            {"drag the selected photo to the front", 5, [&] { dragToFront(5); }},
            {"drag another photo in front of it", 3, [&] { dragToFront(4); }},
            {"sort", 1, [&] { session_->sortPhotos(0, PhotoOrder::NameDescending); }},
            {"undo of a drag", 2,
             [&] {
                 dragToFront(2);
                 session_->undo();
             }},
            {"redo of a drag", 0,
             [&] {
                 dragToFront(5);
                 session_->undo();
                 session_->redo();
             }},
            {"another photo turned", 2,
             [&] {
                 session_->rotatePhotos(0, {4}, true);
                 session_->waitForWorkers();
             }},
        };
        for (PhotosPage::ViewMode mode :
             {PhotosPage::ViewMode::Thumbnails, PhotosPage::ViewMode::Details}) {
            page_->setViewMode(mode);
            for (const Case& c : cases) {
                const QString chosen = QStringLiteral("p%1.png").arg(c.selected);
                // Selected by name, because earlier cases and sorts have moved the photos away
                // from their original rows.
                page_->selectPhotos({int(photoNames(0).indexOf(chosen))});
                c.change();
                // The failure message includes the view mode as a number and the names actually
                // selected.
                QVERIFY2(selectedNames() == QStringList({chosen}),
                         qPrintable(QStringLiteral("%1 (view %2): %3")
                                        .arg(QString::fromLatin1(c.name))
                                        .arg(int(mode))
                                        .arg(selectedNames().join(QLatin1Char(' ')))));
                // Delete takes the chosen photo, and its undo brings it back.
                page_->deleteSelectedPhotos();
                QVERIFY2(!photoNames(0).contains(chosen), c.name);
                QCOMPARE(photoNames(0).size(), 5);
                // Once the selected photo is deleted, nothing remains selected.
                QVERIFY(page_->selectedPhotos().empty()); // a deleted photo leaves nothing
                session_->undo();
                QVERIFY(photoNames(0).contains(chosen));
                // Clearing the stack keeps the next case's undo and redo from reaching steps made
                // by this one.
                session_->undoStack().clear();
            }
        }
        // Discards whatever questions this test recorded.
        prompt_.clear();
    }

    void dragAndDropReordersThroughTheModel()
    {
        importAndWait({folder(QStringLiteral("Drag"), {"0.png", "1.png", "2.png", "3.png"})});
        PhotoListModel& model = *page_->photoModel();
        // The list hands drags and drops to the model instead of moving icons around.
        QListView& view = *page_->thumbnailView();
        QVERIFY(view.dragEnabled());
        QVERIFY(view.viewport()->acceptDrops());
        // Static movement keeps the list view from moving icons itself, so every reorder goes
        // through the model's drop handling.
        QCOMPARE(view.movement(), QListView::Static);
        QVERIFY(model.mimeTypes().contains(QString::fromLatin1(kThumbnailMimeType)));
        // Photos 2 and 3 dropped on photo 0 go before it.
        std::unique_ptr<QMimeData> data(model.mimeData({model.index(3), model.index(2)}));
        // Row -1 with a valid parent means dropped on photo 0, so the dragged photos go in front
        // of it.
        model.dropMimeData(data.get(), Qt::MoveAction, -1, 0, model.index(0));
        QCOMPARE(photoNames(0), QStringList({"2.png", "3.png", "0.png", "1.png"}));
        // The same as the session's movePhotos would have done, and the list follows.
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(0).data(Qt::ToolTipRole).toString(), QStringLiteral("2.png"));
        // Dropped behind the last photo: to the end.
        data.reset(model.mimeData({model.index(0)}));
        // Row 4 with no parent is the gap after the last photo: 2.png, at row 0, moves from
        // 2,3,0,1 to the end, giving 3,0,1,2.
        model.dropMimeData(data.get(), Qt::MoveAction, 4, 0, QModelIndex());
        QCOMPARE(photoNames(0), QStringList({"3.png", "0.png", "1.png", "2.png"}));
        // One undo per drop.
        session_->undoStack().undo();
        QCOMPARE(photoNames(0), QStringList({"2.png", "3.png", "0.png", "1.png"}));
        // Data of another slideshow (or garbage) moves nothing.
        QMimeData garbage;
        // The payload has the right MIME type but unusable content, and the drop changes nothing.
        garbage.setData(QString::fromLatin1(kThumbnailMimeType), "xx");
        model.dropMimeData(&garbage, Qt::MoveAction, 0, 0, QModelIndex());
        QCOMPARE(photoNames(0), QStringList({"2.png", "3.png", "0.png", "1.png"}));
    }

    void droppedPhotosKeepTheirOrder()
    {
        importAndWait({folder(QStringLiteral("Order"), {"a.png", "b.png", "c.png", "d.png"})});
        PhotoListModel& model = *page_->photoModel();
        const QStringList start = {"a.png", "b.png", "c.png", "d.png"};
        struct Drop {
            QList<int> dragged;
            int row;     // between rows (-1: behind the last)
            int onPhoto; // dropped on this photo (-1: between rows)
            QStringList order;
        };
        // Worked example: dragging a and d to between-row 2 removes them and inserts them where c
        // stood, so a b c d becomes b a d c.
        const QList<Drop> drops = {
            {{2, 3}, -1, -1, start}, // already last: nothing moves
            {{0, 1}, -1, -1, {"c.png", "d.png", "a.png", "b.png"}},
            {{0, 2}, 4, -1, {"b.png", "d.png", "a.png", "c.png"}},
            {{3, 1}, -1, 0, {"b.png", "d.png", "a.png", "c.png"}},
            {{0, 3}, 2, -1, {"b.png", "a.png", "d.png", "c.png"}},
            {{1, 2}, -1, 1, start}, // on a dragged photo
        };
        for (const Drop& drop : drops) {
            QModelIndexList indexes;
            for (int row : drop.dragged)
                indexes << model.index(row);
            std::unique_ptr<QMimeData> data(model.mimeData(indexes));
            // onPhoto -1 passes an invalid parent, so the drop lands between rows at drop.row.
            model.dropMimeData(data.get(), Qt::MoveAction, drop.row, 0,
                               drop.onPhoto < 0 ? QModelIndex() : model.index(drop.onPhoto));
            QCOMPARE(photoNames(0), drop.order);
            // Row 3's tooltip shows that the list model follows the new order.
            QCOMPARE(model.index(3).data(Qt::ToolTipRole).toString(), drop.order.last());
            // One undo step gives the old order back.
            if (drop.order != start)
                session_->undoStack().undo();
            // Each drop is checked from the starting order, because the undo above restores it
            // whenever the order changed.
            QCOMPARE(photoNames(0), start);
        }
    }

    void aPhotoThatCannotBeDecodedIsNotAskedForAgain()
    {
        importAndWait({folder(QStringLiteral("Broken"), {"0.png", "1.png", "2.png"})});
        // The working path is used because that is the file the thumbnails are made from.
        const QString broken =
            QString::fromStdString(project().slideshow(0)->photo(1)->workingPath);
        QVERIFY(test::writeFile(broken.toStdString(), "not a picture"));
        ThumbnailService& thumbnails = session_->thumbnails();
        PhotoListModel& model = *page_->photoModel();
        // A thumbnail size not made before, so no earlier result can hide a fresh decode.
        page_->setThumbnailSizeIndex(2); // a size nothing has been made at yet
        const QSize box = kThumbnailSizes[2];
        // Requests every row's decoration and grabs the viewport, which is what a repaint asks
        // for.
        auto paint = [&] {
            for (int row = 0; row < model.rowCount(); ++row)
                model.data(model.index(row), Qt::DecorationRole);
            page_->thumbnailView()->viewport()->grab();
        };
        paint();
        // Polled until the service has recorded the failure for this file at this size.
        QTRY_VERIFY(thumbnails.failed(broken, box));
        QTRY_COMPARE(model.thumbnailsShown(), 2);
        // Outstanding decodes finish and their results are delivered before the count is taken.
        thumbnails.waitForIdle();
        QCoreApplication::processEvents();
        const int decodes = thumbnails.decodeCount();
        for (int i = 0; i < 3; ++i)
            paint();
        thumbnails.waitForIdle();
        // Three further repaints start no decode, so the failed file is not tried again at this
        // size.
        QCOMPARE(thumbnails.decodeCount(), decodes);
    }

    void anotherThumbnailSizeRemakesTheShownThumbnails()
    {
        importAndWait({folder(QStringLiteral("Sizes"), {"0.png", "1.png"})});
        PhotoListModel& model = *page_->photoModel();
        QTRY_COMPARE(model.thumbnailsShown(), 2);
        // For each size index, every shown pixmap must take the new size once remade.
        for (int size : {3, 0, 1}) {
            page_->setThumbnailSizeIndex(size);
            for (int row = 0; row < 2; ++row)
                QTRY_COMPARE(model.index(row).data(Qt::DecorationRole).value<QPixmap>().size(),
                             kThumbnailSizes[size]);
        }
    }

    void thumbnailsHaveThePixelsOfTheScreen()
    {
        importAndWait({folder(QStringLiteral("Dense"), {"0.png", "1.png"})});
        PhotoListModel& model = *page_->photoModel();
        page_->setThumbnailSizeIndex(1);
        QTRY_COMPARE(model.thumbnailsShown(), 2);
        for (qreal ratio : {2.0, 1.5, 1.0}) {
            model.setPixelRatio(ratio);
            // Device size is the logical size times the ratio, rounded; at 1.5 each logical side
            // grows by half.
            const QSize device(qRound(kThumbnailSizes[1].width() * ratio),
                               qRound(kThumbnailSizes[1].height() * ratio));
            for (int row = 0; row < 2; ++row) {
                QTRY_COMPARE(model.index(row).data(Qt::DecorationRole).value<QPixmap>().size(),
                             device);
                const QPixmap shown = model.index(row).data(Qt::DecorationRole).value<QPixmap>();
                QCOMPARE(shown.devicePixelRatio(), ratio);
                // The device pixel ratio is set on the pixmap, so its logical size stays the same
                // at every ratio.
                QCOMPARE(shown.deviceIndependentSize().toSize(), kThumbnailSizes[1]);
            }
        }
    }

    void aChangedPhotoKeepsTheSelectionAndTheScrolling()
    {
        QStringList files;
        for (int i = 0; i < 40; ++i)
            files << QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'));
        importAndWait({folder(QStringLiteral("Many"), files)});
        struct Change {
            const char* name;
            PhotosPage::ViewMode mode;
            std::function<void(ProjectSession&)> run;
        };
        // Each entry is an edit of photos 30 or 31, made while photo 31 is selected and the view
        // scrolled to the bottom.
        const QList<Change> changes = {
            {"display time", PhotosPage::ViewMode::Thumbnails,
             [](ProjectSession& s) { s.setDisplaySeconds(0, {30}, 9); }},
            {"transition", PhotosPage::ViewMode::Thumbnails,
             [](ProjectSession& s) {
                 s.setTransitionSeconds(0, {30, 31}, 4);
             }},
            {"rotation", PhotosPage::ViewMode::Thumbnails,
             [](ProjectSession& s) {
                 s.rotatePhotos(0, {31}, true);
                 s.waitForWorkers();
             }},
            {"display time in the details", PhotosPage::ViewMode::Details,
             [](ProjectSession& s) { s.setDisplaySeconds(0, {30}, 9); }},
            {"transition time in the details", PhotosPage::ViewMode::Details,
             [](ProjectSession& s) { s.setTransitionSeconds(0, {30}, 7); }},
        };
        for (const Change& change : changes) {
            page_->setViewMode(change.mode);
            QAbstractItemView* view = change.mode == PhotosPage::ViewMode::Thumbnails
                                          ? static_cast<QAbstractItemView*>(page_->thumbnailView())
                                          : page_->detailView();
            page_->selectPhotos({31});
            view->scrollToBottom();
            QCoreApplication::processEvents();
            const int scrolled = view->verticalScrollBar()->value();
            // A zero scroll value would make the comparison below prove nothing, so scrolling must
            // really have happened.
            QVERIFY2(scrolled > 0, change.name);
            QSignalSpy reset(view->model(), &QAbstractItemModel::modelReset);
            change.run(*session_);
            QCOMPARE(page_->selectedPhotos(), std::vector<int>({31}));
            QCOMPARE(view->currentIndex().row(), 31);
            QCOMPARE(view->verticalScrollBar()->value(), scrolled);
            // No model reset: the change updates rows in place, which is why the selection,
            // current row and scroll position survive.
            QCOMPARE(reset.count(), 0);
        }
        // Undo and redo give the list back whole: the selection, the current item and the photo
        // at the top of the view stay.
        for (PhotosPage::ViewMode mode :
             {PhotosPage::ViewMode::Thumbnails, PhotosPage::ViewMode::Details}) {
            page_->setViewMode(mode);
            QAbstractItemView* view = mode == PhotosPage::ViewMode::Thumbnails
                                          ? static_cast<QAbstractItemView*>(page_->thumbnailView())
                                          : page_->detailView();
            page_->selectPhotos({31});
            view->scrollToBottom();
            QCoreApplication::processEvents();
            const int scrolled = view->verticalScrollBar()->value();
            // A change to another photo, undone and redone; the list must come back with the same
            // selection and scroll position.
            session_->setDisplaySeconds(0, {20}, 5);
            session_->undo();
            session_->redo();
            QCoreApplication::processEvents();
            QCOMPARE(page_->selectedPhotos(), std::vector<int>({31}));
            QCOMPARE(view->currentIndex().row(), 31);
            QCOMPARE(view->verticalScrollBar()->value(), scrolled);
        }
        // The changed values are shown, and the turned photo's new picture.
        QCOMPARE(page_->detailView()->topLevelItem(30)->text(4), QStringLiteral("7sec."));
        page_->setViewMode(PhotosPage::ViewMode::Thumbnails);
        PhotoListModel& model = *page_->photoModel();
        QTRY_VERIFY(model.thumbnailShown(31));
        // Upright now: white bands beside it.
        const QImage turned = model.index(31).data(Qt::DecorationRole).value<QPixmap>().toImage();
        QCOMPARE(turned.size(), kThumbnailSizes[1]);
        // The 32 x 24 picture, turned, is 24 x 32; fitted into the box it leaves white bands at
        // the sides.
        QCOMPARE(turned.pixelColor(2, 30), QColor(Qt::white));
    }

    void droppedFilesAndFoldersAreAdded()
    {
        const QString trip = folder(QStringLiteral("Trip"), {"t1.png", "t2.png"});
        // Files with no slideshow make a new one.
        page_->dropPaths({trip + QStringLiteral("/t2.png")});
        QTRY_VERIFY_WITH_TIMEOUT(!page_->importer()->running(), 20000);
        QCOMPARE(slideshowNames(), QStringList({"Slideshow_0"}));
        QCOMPARE(photoNames(0), QStringList({"t2.png"}));
        // Dropping the folder adds a slideshow named after it with both files, although t2.png is
        // already in the first.
        page_->dropPaths({trip});
        QTRY_VERIFY_WITH_TIMEOUT(!page_->importer()->running(), 20000);
        QCOMPARE(slideshowNames(), QStringList({"Slideshow_0", "Trip"}));
        QCOMPARE(photoNames(1), QStringList({"t1.png", "t2.png"}));
    }

    void theOverLimitPhotoIsRemovedWithTheMessage()
    {
        // About 1.9 GB of video per photo: the third photo crosses the hard limit.
        page_.reset();
        // The page goes first, as in cleanup, because it was built over the session being
        // replaced.
        session_.reset();
        startWith(3000000);
        // Cleared after startWith so only notices from the import are recorded.
        notifier_.clear();
        importAndWait({folder(QStringLiteral("Big"), {"1.png", "2.png", "3.png", "4.png"}),
                       folder(QStringLiteral("Never"), {"5.png"})});
        // Once over the limit, the photo is removed and the second folder is not added.
        QCOMPARE(slideshowNames(), QStringList({"Big"}));
        const int kept = project().slideshow(0)->photoCount();
        QVERIFY(kept >= 1 && kept < 4);
        QVERIFY(!project().overHardLimit());
        // Exactly one message, not one per rejected photo.
        QCOMPARE(prompt_.asked().size(), std::size_t(1));
        QCOMPARE(prompt_.asked()[0].text,
                 QStringLiteral("Add too many images then output disk can contain!"));
    }

    void theTreeRenamesWithinFifteenCharacters()
    {
        importAndWait({folder(QStringLiteral("Alpha"), {"a.png"}),
                       folder(QStringLiteral("Beta"), {"b.png"})});
        ProjectTree& tree = *page_->tree();
        QCOMPARE(tree.rootItem()->text(0), QStringLiteral("VideoDisc"));
        QCOMPARE(tree.rootItem()->child(1)->text(0), QStringLiteral("Beta"));
        // A name already used by another slideshow is refused, and the item's text returns to the
        // old name.
        tree.slideshowItem(1)->setText(0, QStringLiteral("Alpha")); // refused: taken
        QCOMPARE(slideshowNames(), QStringList({"Alpha", "Beta"}));
        QCOMPARE(tree.slideshowItem(1)->text(0), QStringLiteral("Beta"));
        // 20 characters are cut to 15, leaving "Winter holidays".
        tree.slideshowItem(1)->setText(0, QStringLiteral("Winter holidays 2026"));
        QCOMPARE(slideshowNames(), QStringList({"Alpha", "Winter holidays"}));
        // Selecting a node shows its photos.
        tree.setCurrentItem(tree.slideshowItem(0));
        QCOMPARE(project().currentSlideshow(), 0);
        QCOMPARE(page_->photoModel()->slideshow(), 0);
        // Deleting asks first.
        prompt_.script({MessageAnswer::No});
        // Answered No, nothing is deleted and false is returned.
        QVERIFY(!tree.deleteSlideshow(0));
        prompt_.script({MessageAnswer::Yes});
        QVERIFY(tree.deleteSlideshow(0));
        QCOMPARE(prompt_.asked().back().text,
                 QStringLiteral("Do you want really want to del this slideshow?"));
        QCOMPARE(slideshowNames(), QStringList({"Winter holidays"}));
    }

    void theTotalDurationFollowsThePhotos()
    {
        QCOMPARE(page_->totalDurationLabel()->text(),
                 QStringLiteral("Slideshow Duration: 00:00:00"));
        importAndWait({folder(QStringLiteral("Time"), {"a.png", "b.png"})});
        QVERIFY(page_->totalDurationLabel()->text().startsWith(QStringLiteral("Total Duration ")));
        QVERIFY(page_->totalDurationLabel()->text() != QStringLiteral("Total Duration 00:00:00"));
    }
};

// Builds main() for this test class; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(PhotosPageTest)
#include "photos_page_test.moc"
