// The "Modify" dialog: the transform buttons, saving, the question about unsaved changes and
// stepping through the slideshow's photos.

#include "model/project.h"
#include "program_fixture.h"
#include "ui/editor/photo_editor_dialog.h"

#include "edit/overlay.h"
#include "support/temp_dir.h"
#include "ui/editor/photo_canvas_view.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace pictavo;

class PhotoEditorDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::ProgramFixture> program_;

    const PhotoItem& photo(int index) { return *program_->project().slideshow(0)->photo(index); }
    // Shows the dialog and waits until its photo is decoded and on the canvas.
    static void open(PhotoEditorDialog& dialog)
    {
        dialog.show();
        dialog.waitUntilOpened();
    }
    // A press, moves with the left button held, and a release on the canvas (canvas pixels).
    static void drag(PhotoEditorDialog& dialog, std::vector<QPoint> points)
    {
        PhotoCanvasView* view = dialog.view();
        const auto send = [view](QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
            const QPointF at = QPointF(point + view->origin());
            QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(view, &event);
        };
        send(QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
        for (const QPoint& point : points)
            send(QEvent::MouseMove, point, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
    }
    static void click(PhotoEditorDialog& dialog, const QString& text)
    {
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        QFAIL(qPrintable("no button " + text));
    }

private slots:
    void init()
    {
        program_ = std::make_unique<test::ProgramFixture>();
        QVERIFY(program_->addSlideshow(2));
    }
    void cleanup() { program_.reset(); }

    void savesWhenAskedBeforeNextPhotoAndStopsAtTheEnds()
    {
        PhotoEditorDialog dialog(*program_->session, 0, 0);
        dialog.show();
        // The photo is decoded on a worker while the window shows a wait cursor.
        QVERIFY(dialog.isOpening());
        QCOMPARE(dialog.cursor().shape(), Qt::WaitCursor);
        dialog.waitUntilOpened();
        QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Modify"));
        QCOMPARE(dialog.objectName(), QStringLiteral("Dialog"));
        QCOMPARE(dialog.findChild<QTabWidget*>()->tabText(0), QStringLiteral("Transform"));
        QCOMPARE(dialog.canvas().displayWidth(), 640);

        click(dialog, QStringLiteral("Previous Pic"));
        QCOMPARE(program_->messages(), QStringList{QStringLiteral("This is the first Picture!")});
        program_->prompt.clear();

        click(dialog, QStringLiteral("Flip vertically"));
        program_->prompt.script({MessageAnswer::Yes});
        click(dialog, QStringLiteral("Next Pic"));
        QCOMPARE(program_->messages(),
                 QStringList{QStringLiteral("Do you want to save the pic modify?")});
        QCOMPARE(program_->prompt.asked().front().caption, QStringLiteral("Query"));
        QCOMPARE(dialog.photoIndex(), 1);
        dialog.waitUntilOpened();
        QCOMPARE(photo(0).edits.size(), size_t(1));
        QVERIFY(QString::fromStdString(photo(0).workingPath).endsWith(QStringLiteral(".bmp")));
        QVERIFY(program_->project().modified());
        program_->prompt.clear();

        click(dialog, QStringLiteral("Next Pic"));
        QCOMPARE(program_->messages(), QStringList{QStringLiteral("This is the last Picture!")});
    }

    void cancelClosesWithoutSavingAndResetClearsTheList()
    {
        PhotoEditorDialog dialog(*program_->session, 0, 1);
        open(dialog);
        click(dialog, QStringLiteral("Rotate left 180"));
        click(dialog, QStringLiteral("Save"));
        dialog.waitUntilSaved();
        const std::string copy = photo(1).workingPath;
        QCOMPARE(photo(1).edits.size(), size_t(1));

        // Reset shows the original everywhere at once, the video too; it is one undoable step.
        click(dialog, QStringLiteral("Reset"));
        click(dialog, QStringLiteral("Cancel"));
        QVERIFY(program_->messages().isEmpty());
        QVERIFY(!dialog.isVisible());
        QVERIFY(photo(1).edits.empty());
        QCOMPARE(photo(1).workingPath, photo(1).originalPath);
        program_->session->undo();
        QCOMPARE(photo(1).workingPath, copy);
        QCOMPARE(photo(1).edits.size(), size_t(1));
        // And the save before it is undone on its own.
        program_->session->undo();
        QCOMPARE(photo(1).workingPath, photo(1).originalPath);
        QVERIFY(photo(1).edits.empty());
    }

    void escapeAsksAndCancelKeepsTheDialogOpen()
    {
        PhotoEditorDialog dialog(*program_->session, 0, 0);
        open(dialog);
        click(dialog, QStringLiteral("Flip horizontally"));
        program_->prompt.script({MessageAnswer::Cancel});
        dialog.reject();
        QVERIFY(dialog.isVisible());
        program_->prompt.script({MessageAnswer::No});
        dialog.reject();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(photo(0).workingPath, photo(0).originalPath);
        QCOMPARE(program_->messages().size(), 2);
    }
    void textsAreAddedSelectedStyledTypedAndSaved()
    {
        PhotoEditorDialog dialog(*program_->session, 0, 1);
        int fontDialogHeight = 0;
        dialog.setFontChooser([&fontDialogHeight](QWidget*, const FontDescription& start) {
            fontDialogHeight = start.height;
            FontDescription chosen = start;
            chosen.faceName = "Courier";
            chosen.weight = 700;
            return std::optional<FontDescription>(chosen);
        });
        dialog.setColourChooser(
            [](QWidget*, const QColor&) { return std::optional<QColor>(QColor(Qt::red)); });
        open(dialog);
        QCOMPARE(dialog.pages()->tabText(1), QStringLiteral("AddText"));
        QCOMPARE(dialog.pages()->tabText(2), QStringLiteral("AddImage"));
        dialog.pages()->setCurrentIndex(1);
        click(dialog, QStringLiteral("Add"));
        click(dialog, QStringLiteral("Add"));
        const std::vector<Overlay>& overlays = dialog.canvas().overlays().overlays();
        QCOMPARE(overlays.size(), size_t(2));
        QCOMPARE(overlays[0].rect().topLeft(), QPoint(40, 320));
        // The text added last is selected alone, its words in the edit box ready to be typed
        // over.
        QVERIFY(!overlays[0].selected && overlays[1].selected);
        QCOMPARE(dialog.focusWidget(), dialog.textEdit());
        QCOMPARE(dialog.textEdit()->textCursor().selectedText(),
                 QStringLiteral("Insert text here!"));

        // A click selects the first text and shows it in the edit box; typing replaces it.
        drag(dialog, {QPoint(60, 325)});
        QVERIFY(overlays[0].selected && !overlays[1].selected);
        QCOMPARE(dialog.textEdit()->toPlainText(), QStringLiteral("Insert text here!"));
        dialog.textEdit()->setPlainText(QStringLiteral("Summer"));
        QCOMPARE(overlays[0].text, std::string("Summer"));

        // Font and colour go to the selected text only.
        dialog.canvas().composed(); // as painting does: measures the texts
        click(dialog, QStringLiteral("Font"));
        QCOMPARE(fontDialogHeight, 16);
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->accessibleName() == QStringLiteral("Colour"))
                QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(overlays[0].font.faceName, std::string("Courier"));
        QCOMPARE(overlays[0].colour, 0x0000FF);
        QCOMPARE(overlays[1].font.faceName, std::string("Arial"));
        QCOMPARE(overlays[1].colour, 0);
        // New texts take the chosen font's style but stay black.
        click(dialog, QStringLiteral("Add"));
        QCOMPARE(overlays[2].font.weight, 700);
        QCOMPARE(overlays[2].colour, 0);
        dialog.canvas().overlays().overlays().pop_back();

        // Dragging moves it; the edit list gets both texts after a save.
        const QPoint from = overlays[0].rect().center();
        drag(dialog, {from, from + QPoint(10, -25), from + QPoint(20, -45)});
        QCOMPARE(overlays[0].rect().topLeft(), QPoint(60, 275));
        click(dialog, QStringLiteral("Save"));
        dialog.waitUntilSaved();
        QCOMPARE(photo(1).edits.size(), size_t(2));
        QCOMPARE(photo(1).edits[0].textOverlay()->text, std::string("Summer"));
        QCOMPARE(photo(1).edits[0].textOverlay()->y, 275);
        QCOMPARE(photo(1).edits[0].textOverlay()->colour, 0x0000FF);

        // A rubber band over both texts selects them and Delete removes them.
        drag(dialog, {QPoint(5, 250), QPoint(400, 350)});
        QCOMPARE(dialog.canvas().overlays().selectedCount(), 2);
        click(dialog, QStringLiteral("Delete"));
        QVERIFY(overlays.empty());
    }

    void decorationsComeFromTheCategoryFolders()
    {
        PhotoEditorDialog dialog(*program_->session, 0, 0);
        open(dialog);
        dialog.pages()->setCurrentIndex(2);
        const auto* categories = dialog.pages()->widget(2)->findChild<QListWidget*>();
        QStringList names;
        for (int i = 0; i < categories->count(); ++i)
            names << categories->item(i)->text();
        QCOMPARE(names, (QStringList{"Animal", "Dress", "Face", "Mark", "Other"}));
        QListWidget* pictures = dialog.decorationList();
        QCOMPARE(pictures->count(), 3);
        QCOMPARE(pictures->iconSize(), QSize(70, 70));
        QVERIFY(
            pictures->item(0)->data(Qt::UserRole).toString().contains("/decorate_pics/Animal/"));
        dialog.showCategory(3);
        QVERIFY(pictures->item(0)->data(Qt::UserRole).toString().contains("/decorate_pics/Mark/"));

        click(dialog, QStringLiteral("Add Pics"));
        pictures->setCurrentRow(1);
        click(dialog, QStringLiteral("Add Pics"));
        const std::vector<Overlay>& overlays = dialog.canvas().overlays().overlays();
        QCOMPARE(overlays.size(), size_t(2));
        QCOMPARE(overlays[0].rect(), QRect(10, 0, 60, 60));
        QCOMPARE(overlays[1].rect(), QRect(80, 0, 60, 60));
        // The corner handle of the selected decoration resizes it; Remove takes it away.
        drag(dialog, {QPoint(100, 30)});
        drag(dialog, {QPoint(140, 60), QPoint(160, 90)});
        QCOMPARE(overlays[1].rect(), QRect(80, 0, 80, 90));
        click(dialog, QStringLiteral("Remove"));
        QCOMPARE(overlays.size(), size_t(1));
        QCOMPARE(overlays[0].rect().topLeft(), QPoint(10, 0));
    }

    void savesOnAWorkerAndShowsATurnedSmallCropSharp()
    {
        // A photo larger than the display: a small region of it is cropped and saved.
        QVERIFY(test::writePicture(photo(0).originalPath, QSize(1600, 1200)));
        {
            PhotoEditorDialog dialog(*program_->session, 0, 0);
            open(dialog);
            dialog.canvas().setCropMode(true);
            dialog.canvas().setCropRect({100, 100, 148, 136});
            click(dialog, QStringLiteral("Crop"));
            click(dialog, QStringLiteral("Save"));
            // The full picture is decoded and written on a worker while the window waits.
            QVERIFY(dialog.isSaving());
            QCOMPARE(dialog.cursor().shape(), Qt::WaitCursor);
            dialog.reject(); // nothing closes the window meanwhile
            QVERIFY(dialog.isVisible());
            dialog.waitUntilSaved();
            QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
            QCOMPARE(photo(0).edits.size(), size_t(1));
        }
        // Turned by a quick rotation, the crop is fitted afresh into the picture area: the
        // picture decoded for the screen is replaced by the photo's own pixels.
        program_->project().slideshow(0)->photo(0)->edits.push_back(
            PhotoEdit::simple(PhotoEditKind::RotateLeft90));
        PhotoEditorDialog dialog(*program_->session, 0, 0);
        open(dialog);
        const PhotoEditCanvas& canvas = dialog.canvas();
        QCOMPARE(canvas.fullSize(), QSize(90, 120));
        QCOMPARE(canvas.displayWidth(), 360);
        QTRY_COMPARE_WITH_TIMEOUT(canvas.workingImage().size(), QSize(90, 120), 60000);
    }

    void savingTheCoverPhotoRemakesTheCover()
    {
        Slideshow& show = *program_->project().slideshow(0);
        QCOMPARE(show.coverIndex(), 0);
        QVERIFY(show.regenerateCover());
        program_->session->waitForWorkers();
        const std::string before = test::readFile(show.coverPath());
        QSignalSpy covers(program_->session.get(), &ProjectSession::coverChanged);
        PhotoEditorDialog dialog(*program_->session, 0, 0);
        open(dialog);
        click(dialog, QStringLiteral("Add Pics"));
        click(dialog, QStringLiteral("Save"));
        dialog.waitUntilSaved();
        program_->session->waitForWorkers();
        QCOMPARE(covers.count(), 1);
        QVERIFY(test::readFile(show.coverPath()) != before);
    }
};

QTEST_MAIN(PhotoEditorDialogTest)
#include "photo_editor_dialog_test.moc"
