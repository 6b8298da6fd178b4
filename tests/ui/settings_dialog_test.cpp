// The Settings dialog: what it shows, and what Save does to the photos, the preferences, the
// working folder and the undo stack.

#include "core/app_events.h"
#include "model/preferences_file.h"
#include "model/project.h"
#include "profiles/profile_catalogue.h"
#include "program_fixture.h"
#include "ui/settings/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

using namespace pictavo;

// Each test gets a fresh program with one slideshow through init(), and cleanup() tears it down,
// so no setting changed here leaks into the next test.
class SettingsDialogTest : public QObject {
    Q_OBJECT

private:
    // Owns the session, project, notifier, scripted file prompt and writable folder that the
    // dialog works on; it is rebuilt for every test.
    std::unique_ptr<test::ProgramFixture> program_;
    // Serves as the dialog's parent and records the application events posted to it, which
    // received() checks after Save.
    std::unique_ptr<test::RecordingWindow> window_;

    Project& project() { return program_->project(); }
    // Builds a new dialog on each call, so it reads the project's settings as they are at that
    // moment; assigning the result to an existing pointer destroys the earlier dialog.
    std::unique_ptr<SettingsDialog> open()
    {
        return std::make_unique<SettingsDialog>(*program_->session, window_.get());
    }
    // Save must end with Accepted even when the dialog withdraws a value, as the duration test
    // shows.
    void save(SettingsDialog& dialog)
    {
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    // Reads a photo of slideshow 0; the tests only use indices 0 and 1.
    const PhotoItem& photo(int index) { return *project().slideshow(0)->photo(index); }

private slots:
    void init()
    {
        program_ = std::make_unique<test::ProgramFixture>();
        window_ = std::make_unique<test::RecordingWindow>();
        // Every test relies on slideshow 0 and its photos 0 and 1 from this setup.
        QVERIFY(program_->addSlideshow(2));
    }

    void cleanup()
    {
        // The window goes first, the reverse of the order in which init() made them.
        window_.reset();
        program_.reset();
    }

    void opensWithTheProjectsSettings()
    {
        // These are set before open() because the dialog takes its initial state from the project
        // when it is built.
        project().preferences().loopAudio = false;
        project().preferences().randomImageEffect = true;
        project().defaults().effect.displaySeconds = 7;
        project().defaults().effect.transitionSeconds = 4;
        auto dialog = open();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(dialog->objectName(), QStringLiteral("Dialog"));
        QCOMPARE(dialog->pages()->count(), 2);
        QCOMPARE(dialog->pages()->tabText(0), QStringLiteral("Normal"));
        QCOMPARE(dialog->pages()->tabText(1), QStringLiteral("Option"));
        QCOMPARE(dialog->pages()->currentIndex(), 0);
        QCOMPARE(dialog->folderField()->text(),
                 QString::fromStdString(project().folders().workingFolder));
        QVERIFY(dialog->folderField()->isReadOnly());
        // Aspect ratio 0 is the 4:3 choice and 1 is 16:9, as the 16:9 test confirms through the
        // stored value.
        QVERIFY(dialog->ratio4x3()->isChecked());
        QVERIFY(!dialog->ratio16x9()->isChecked());
        QVERIFY(!dialog->loopAudioBox()->isChecked());
        QVERIFY(dialog->randomImageEffectBox()->isChecked());
        QCOMPARE(dialog->randomTransitionBox()->isChecked(),
                 project().preferences().randomTransition);
        // The display box has 60 entries and its current entry reads as the seconds, so 7 seconds
        // shows "7"; the duration test relies on index = seconds − 1.
        QCOMPARE(dialog->photoDurationBox()->count(), 60);
        QCOMPARE(dialog->photoDurationBox()->currentText(), QStringLiteral("7"));
        QCOMPARE(dialog->transitionDurationBox()->count(), 10);
        QCOMPARE(dialog->transitionDurationBox()->currentText(), QStringLiteral("4"));

        // An aspect ratio of neither kind selects neither.
        project().preferences().aspectRatio = 5;
        // A fresh dialog is needed because the earlier one has already read the old value.
        dialog = open();
        QVERIFY(!dialog->ratio4x3()->isChecked() && !dialog->ratio16x9()->isChecked());
    }

    void savingWithoutChangesAppliesTheDefaultsAgainAsOneUndoStep()
    {
        // Photo 0 now shows for 9 seconds and photo 1 has a 5-second transition, both different
        // from the defaults, so rewriting them on Save can be seen.
        program_->session->setDisplaySeconds(0, {0}, 9);
        program_->session->setTransitionSeconds(0, {1}, 5);
        QUndoStack& undo = program_->session->undoStack();
        const int before = undo.index();
        auto dialog = open();
        save(*dialog);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(photo(i).settings.effect.displaySeconds,
                     project().defaults().effect.displaySeconds);
            QCOMPARE(photo(i).settings.effect.transitionSeconds,
                     project().defaults().effect.transitionSeconds);
        }
        // Rewriting every photo counts as a single undo step, not one per photo.
        QCOMPARE(undo.index(), before + 1);
        // The refresh requests are posted to the window, so they only arrive once the event loop
        // runs.
        QCoreApplication::processEvents();
        QTRY_VERIFY(window_->received(kRefreshTotalDuration, 0));
        QTRY_VERIFY(window_->received(kRefreshSlideshowLists, 0));

        // A single undo restores both per-photo values, which shows that all the photo changes
        // live in that one step.
        undo.undo();
        QCOMPARE(photo(0).settings.effect.displaySeconds, 9);
        QCOMPARE(photo(1).settings.effect.transitionSeconds, 5);
    }

    void choosing16To9StoresItAndAsksForARefresh()
    {
        QCOMPARE(project().preferences().aspectRatio, 0);
        // The flag is cleared first so that only Save can have set it again.
        project().setRefreshNeeded(false);
        auto dialog = open();
        dialog->ratio16x9()->click();
        QVERIFY(!dialog->ratio4x3()->isChecked());
        save(*dialog);
        QCOMPARE(project().preferences().aspectRatio, 1);
        QVERIFY(project().refreshNeeded());
        // Written to the preferences file.
        project().preferences().aspectRatio = 0;
        // Loading the file back into the project puts the stored 1 over the in-memory 0, which
        // shows that Save wrote the file.
        QCOMPARE(readPreferences(project()), 0);
        QCOMPARE(project().preferences().aspectRatio, 1);
    }

    void aPhotoDurationOverTheSizeLimitIsWithdrawn()
    {
        // A profile of about 100 MB a second: a few seconds are fine, two minutes are not.
        test::TempDir app;
        // The catalogue written here is loaded and installed as the project's output profiles, so
        // the size estimate below is based on it.
        QVERIFY(test::writeCatalogue(app.path(), 780000, 128));
        ProfileCatalogue catalogue;
        QVERIFY(catalogue.load(app.path()));
        project().setOutputProfiles(catalogue);
        // The estimate is recomputed with the new profile, and the project must start under the
        // hard limit for the test to mean anything.
        project().refreshSizeEstimate();
        QVERIFY(!project().overHardLimit());
        const int old = project().defaults().effect.displaySeconds;
        QUndoStack& undo = program_->session->undoStack();
        const int before = undo.index();

        auto dialog = open();
        // Index 59 is the last of the 60 entries, i.e. 60 seconds, which pushes the estimate over
        // the limit.
        dialog->photoDurationBox()->setCurrentIndex(59);
        // Earlier messages are dropped so the check below sees only what this Save reports.
        program_->notifier.clear();
        save(*dialog);
        QCOMPARE(project().defaults().effect.displaySeconds, old);
        QCOMPARE(photo(0).settings.effect.displaySeconds, old);
        // The box is set back to the old value (index old − 1), not just the project.
        QCOMPARE(dialog->photoDurationBox()->currentIndex(), old - 1);
        QVERIFY(!project().overHardLimit());
        QVERIFY(!program_->notifier.messages().empty());
        QVERIFY(QString::fromStdString(program_->notifier.messages().front().text)
                    .startsWith(QStringLiteral("Length Is over 4000M!")));
        // Even with the duration withdrawn, Save still pushes its one undo step.
        QCOMPARE(undo.index(), before + 1);
        // Puts back the program-wide catalogue so later tests do not size against the small one
        // loaded here.
        project().setOutputProfiles(profileCatalogue());
    }

    void randomFlagsReachThePhotosAsTheyShould()
    {
        // Every photo starts with a Random transition resolved and no motion.
        project().preferences().randomTransition = true;
        project().preferences().randomImageEffect = false;
        // Every photo is given no motion through the session, so any motion seen later could only
        // come from Save.
        for (int i = 0; i < 2; ++i)
            program_->session->setImageEffectMode(0, {i}, kImageEffectModeNone);
        auto dialog = open();
        // Both flags are flipped from their starting values.
        dialog->randomTransitionBox()->setChecked(false);
        dialog->randomImageEffectBox()->setChecked(true);
        save(*dialog);
        // No random transition: every photo has Alpha at once.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(photo(i).settings.effect.transitionType(), kTransitionAlpha);
            // The random motion reaches only photos added later.
            QCOMPARE(photo(i).settings.effect.imageEffectMode, kImageEffectModeNone);
            QCOMPARE(photo(i).settings.effect.imageEffectId, kImageEffectNone);
        }
        QVERIFY(!project().preferences().randomTransition);
        QVERIFY(project().preferences().randomImageEffect);
        // The new motion mode goes into the defaults only, which is how it reaches photos added
        // later.
        QCOMPARE(project().defaults().effect.imageEffectMode, kImageEffectModePanZoomRotate);
    }

    void theWorkingFolderMovesOrTheFailureIsShown()
    {
        // Browse receives this path from the scripted prompt instead of a real file dialog.
        const std::string moved = program_->writable.file("Elsewhere");
        auto dialog = open();
        program_->prompt.scriptFiles({QString::fromStdString(moved)});
        dialog->browseButton()->click();
        QCOMPARE(dialog->folderField()->text(), QString::fromStdString(moved));
        save(*dialog);
        QCOMPARE(project().folders().workingFolder, moved);
        // The temp and output folders follow the working folder, and temp is created on disk.
        QCOMPARE(project().folders().tempFolder, moved + "/temp");
        QVERIFY(QFileInfo(QString::fromStdString(moved + "/temp")).isDir());
        QCOMPARE(project().defaults().outputFolder, moved + "/Output");
        // The files moved on disk: the changes before can no longer be undone, and it is said.
        QCOMPARE(program_->session->undoStack().count(), 1); // the settings' own step
        QCOMPARE(program_->messages().size(), 1);
        QVERIFY(program_->messages()[0].contains(QStringLiteral("can no longer be undone")));
        // Resets the prompt so the second half counts only its own questions.
        program_->prompt.clear();

        // A folder that cannot be made (under a plain file) is refused with a message.
        const std::string file = program_->writable.file("plain");
        QVERIFY(test::writeFile(file, "x"));
        dialog = open();
        program_->prompt.scriptFiles({QString::fromStdString(file + "/sub")});
        dialog->browseButton()->click();
        save(*dialog);
        // The refused folder leaves the working folder at the one set in the first half.
        QCOMPARE(project().folders().workingFolder, moved);
        QCOMPARE(program_->prompt.asked().size(), std::size_t(1));
        QVERIFY(program_->prompt.asked()[0].text.contains(QStringLiteral("cannot be used")));
    }

    void cancelChangesNothing()
    {
        QUndoStack& undo = program_->session->undoStack();
        // The count is recorded so that any step pushed by Cancel would show up.
        const int before = undo.count();
        const bool loop = project().preferences().loopAudio;
        auto dialog = open();
        dialog->loopAudioBox()->setChecked(!loop);
        dialog->ratio16x9()->click();
        // Index 10 would mean 11 seconds, the value that the last check makes sure never reached
        // photo 0.
        dialog->photoDurationBox()->setCurrentIndex(10);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(project().preferences().loopAudio, loop);
        QCOMPARE(project().preferences().aspectRatio, 0);
        QCOMPARE(undo.count(), before);
        QVERIFY(photo(0).settings.effect.displaySeconds != 11);
    }
};

QTEST_MAIN(SettingsDialogTest)
#include "settings_dialog_test.moc"
