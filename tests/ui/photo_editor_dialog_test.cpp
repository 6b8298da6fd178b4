// The "Modify" dialog: the transform buttons, saving, the question about unsaved changes and
// stepping through the slideshow's photos.

#include "model/project.h"
#include "program_fixture.h"
#include "ui/editor/photo_editor_dialog.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace pictavo;

class PhotoEditorDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::ProgramFixture> program_;

    const PhotoItem& photo(int index) { return *program_->project().slideshow(0)->photo(index); }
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
        dialog.show();
        click(dialog, QStringLiteral("Rotate left 180"));
        click(dialog, QStringLiteral("Save"));
        const std::string copy = photo(1).workingPath;
        QCOMPARE(photo(1).edits.size(), size_t(1));

        click(dialog, QStringLiteral("Reset"));
        click(dialog, QStringLiteral("Cancel"));
        QVERIFY(program_->messages().isEmpty());
        QVERIFY(!dialog.isVisible());
        QVERIFY(photo(1).edits.empty());
        QCOMPARE(photo(1).workingPath, copy);
    }

    void escapeAsksAndCancelKeepsTheDialogOpen()
    {
        PhotoEditorDialog dialog(*program_->session, 0, 0);
        dialog.show();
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
};

QTEST_MAIN(PhotoEditorDialogTest)
#include "photo_editor_dialog_test.moc"
