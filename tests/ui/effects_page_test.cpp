// The Effects page's "Apply to ..." commands, the transition preview it starts and its message,
// with prompts answered by script.

#include "core/app_events.h"
#include "core/app_paths.h"
#include "core/notifier.h"
#include "core/random.h"
#include "effects/transition_settings.h"
#include "model_fixtures.h"
#include "render/preview_control.h"
#include "session/project_session.h"
#include "support/temp_dir.h"
#include "ui/effects/effects_page.h"
#include "ui/effects/storyboard_view.h"
#include "ui/effects/transition_list.h"
#include "ui/widgets/prompt.h"
#include "ui_test_environment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <set>

using namespace pictavo;

// Each test builds its own environment, a session holding one slideshow of six 40x30 pictures, and
// an Effects page on it. cleanup shuts the preview down first, then destroys the page, session and
// environment in that order.
class EffectsPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::UiTestEnvironment> env_;
    std::unique_ptr<ProjectSession> session_;
    std::unique_ptr<EffectsPage> page_;

    // Looked up again on each call, so it reflects every edit made through the session.
    const Slideshow& show() { return *session_->project().slideshow(0); }

private slots:
    void init()
    {
        env_ = std::make_unique<test::UiTestEnvironment>();
        session_ = std::make_unique<ProjectSession>();
        session_->startUp(env_->app.path(), env_->writable.path());
        std::vector<std::string> photos;
        for (int i = 0; i < 6; ++i) {
            photos.push_back(env_->app.file("p" + std::to_string(i) + ".png"));
            QVERIFY(test::writePicture(photos.back(), QSize(40, 30)));
        }
        QCOMPARE(session_->addSlideshow("Show"), 0);
        QCOMPARE(session_->addPhotos(0, photos), 6);
        // Clears the undo history so each test sees only its own undoable steps; here a test with
        // no change expects a count of 0.
        session_->undoStack().clear();
        page_ = std::make_unique<EffectsPage>(*session_);
        // pageShown fills the storyboard from the session, giving six photos.
        page_->pageShown();
        QCOMPARE(page_->storyboard()->photoCount(), 6);
    }

    void cleanup()
    {
        shutdownPreview();
        page_.reset();
        session_.reset();
        env_.reset();
    }

    void applyToSelectedWithNothingSelectedChangesNothing()
    {
        page_->storyboard()->clearSelection();
        page_->transitionList()->setCurrentRow(5);
        // Picking row 5 starts a preview, which is shut down before the applies.
        shutdownPreview();
        // true applies to the selected photos only. With none selected, no command reaches the
        // undo stack.
        page_->applyMotion(true);
        page_->applyDisplaySeconds(true);
        page_->applyTransition(true);
        page_->applyTransitionSeconds(true);
        QCOMPARE(session_->undoStack().count(), 0);
    }

    void applyToSelectedChangesOnlyThose()
    {
        page_->storyboard()->selectPhotos({1, 3});
        page_->displayCombo()->setCurrentIndex(8); // 9 seconds
        page_->applyDisplaySeconds(true);
        for (int i = 0; i < show().photoCount(); ++i)
            QCOMPARE(show().photo(i)->settings.effect.displaySeconds, i == 1 || i == 3 ? 9 : 3);
        // The whole change is a single undo step.
        session_->undoStack().undo();
        QCOMPARE(show().photo(1)->settings.effect.displaySeconds, 3);
    }

    void randomToAllGivesEveryPhotoItsOwnDraw()
    {
        page_->transitionList()->setCurrentRow(0); // Random
        shutdownPreview();
        // The same draws made by hand, one template resolution per photo, give the same values:
        // every photo drew its own type and parameters.
        seedRandom(2024);
        // false applies to every photo.
        page_->applyTransition(false);
        // Reseeding with the same value replays the same sequence of draws for the hand-made
        // comparison.
        seedRandom(2024);
        const auto random = TransitionSettings::createDefault(kTransitionRandom);
        std::set<TransitionType> types;
        for (int i = 0; i < show().photoCount(); ++i) {
            const auto expected = TransitionSettings::createFromTemplate(*random);
            const TransitionSettings& given = *show().photo(i)->settings.effect.transition;
            QVERIFY(isConcreteTransition(given.type()));
            QVERIFY(given == *expected);
            types.insert(given.type());
        }
        // Among six photos, more than one type appears. A single draw shared by all photos would
        // give just one type.
        QVERIFY(types.size() > 1);
    }

    void aTransitionTimeOfZeroIsApplied()
    {
        page_->transitionSecondsCombo()->setCurrentIndex(0);
        page_->applyTransitionSeconds(false);
        for (int i = 0; i < show().photoCount(); ++i)
            QCOMPARE(show().photo(i)->settings.effect.transitionSeconds, 0);
    }

    void customWithoutAPickedTransitionSaysSo()
    {
        // Row -1 clears the pick, so there is no transition to customise.
        page_->transitionList()->setCurrentRow(-1);
        page_->customizeTransition();
        QCOMPARE(env_->prompt.asked().size(), std::size_t(1));
        QCOMPARE(env_->prompt.asked()[0].text,
                 QStringLiteral("No select Transtion Effect in list!"));
    }

    // OK in a template's settings dialog plays the preview again with what the dialog kept;
    // Cancel leaves the preview as it was.
    void okInTheSettingsDialogPlaysThePreviewAgain()
    {
        for (const bool ok : {true, false}) {
            page_->transitionList()->setCurrentRow(3);
            // The worker clears previewRunning itself, so QTRY waits until it has finished.
            stopPreview();
            QTRY_VERIFY(!previewRunning);
            int shownFirst = -1;
            installTransitionEditor([&](TransitionSettings& value) {
                if (!ok)
                    return false;
                // Chooses a first parameter that differs from the current one (2 if it is 1,
                // otherwise 1), so the replayed preview visibly uses the edited value.
                shownFirst = value.first() == 1 ? 2 : 1;
                value.setParameters(shownFirst, value.second());
                return true;
            });
            page_->customizeTransition();
            // Replaced right after use, since the lambda holds references to this loop's locals.
            installTransitionEditor({});
            if (ok) {
                QVERIFY(previewRunning);
                QCOMPARE(page_->request().transition->first(), shownFirst);
            }
            stopPreview();
            QTRY_VERIFY(!previewRunning);
        }
    }

    // The storyboard's Preview plays the photo's own transition, from the photo before it.
    void aPhotosPreviewPlaysItsOwnTransition()
    {
        const TransitionSettings* wipe = session_->project().transitionStore().templateAt(5);
        // Gives photo 1 template 5, so its preview differs from the default.
        session_->setTransition(0, {1}, *wipe);
        emit page_->storyboard()->previewRequested(1);
        QVERIFY(previewRunning);
        const TransitionPreviewRequest& request = page_->request();
        // The first image is photo 0's, the photo before the previewed one.
        QCOMPARE(request.firstImagePath, show().photo(0)->workingPath);
        QCOMPARE(request.secondImagePath, show().photo(1)->workingPath);
        QVERIFY(*request.transition == *show().photo(1)->settings.effect.transition);
        QCOMPARE(request.transitionSeconds, show().photo(1)->settings.effect.transitionSeconds);
        // The photo may change while its preview plays: the preview has its own copy.
        QVERIFY(request.transition != show().photo(1)->settings.effect.transition.get());
        stopPreview();
        QTRY_VERIFY(!previewRunning);
        // A pick in the list previews on the sample pictures again.
        page_->transitionList()->setCurrentRow(2);
        // request is a reference to the page's current request, so it shows the new pick's sample
        // pictures.
        QVERIFY(request.firstImagePath != show().photo(0)->workingPath);
        stopPreview();
        QTRY_VERIFY(!previewRunning);
    }

    void previewingRandomShowsAConcreteTemplate()
    {
        page_->transitionList()->setCurrentRow(0);
        const TransitionSettings* shown = page_->request().transition;
        QVERIFY(shown != nullptr);
        // A concrete type lies between 0 and 17; Random itself is never what the preview plays.
        QVERIFY(shown->type() >= 0 && shown->type() < 18);
        QVERIFY(previewRunning);
        stopPreview();
        QTRY_VERIFY(!previewRunning); // the worker clears it as its last act
    }
    void rapidPicksThenATabChangeAndClosingLeaveNoRun()
    {
        page_->resize(850, 428);
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        TransitionList* list = page_->transitionList();
        for (int click = 0; click < 50; ++click) {
            // Visits row (click * 7) mod count, so click 1 goes to row 7 when there are more than
            // 7 rows. Every fifth click uses the right button, and either button moves the pick to
            // that row.
            QListWidgetItem* item = list->item((click * 7) % list->count());
            list->scrollToItem(item);
            const QPoint at = list->visualItemRect(item).center();
            QTest::mouseClick(list->viewport(), click % 5 == 4 ? Qt::RightButton : Qt::LeftButton,
                              Qt::NoModifier, at);
            QCOMPARE(list->pickedPosition(), list->row(item));
        }
        QVERIFY(previewRunning);
        // the arrow keys move the pick and preview the new transition
        list->setCurrentRow(3);
        QTest::keyClick(list, Qt::Key_Right);
        // Right from pick 3 moves to 4, and the preview follows the new pick.
        QCOMPARE(list->pickedPosition(), 4);
        QCOMPARE(page_->request().transition->type(), transitionTypeAtPickPosition(4));
        page_->tabChanging(kMusicPage);
        // Leaving for the Music page detaches the storyboard from any slideshow, which reports -1.
        QCOMPARE(page_->storyboard()->slideshow(), -1);
        page_.reset();
        // Destroying the page must end the run before it returns, because this check does not
        // wait.
        QVERIFY(!previewRunning);
    }

    void anEditedTimeReachesTheMainWindow()
    {
        // The page inside a window that records what the page sends it.
        struct Window : QWidget {
            int durationsChanged = 0;
            bool event(QEvent* event) override
            {
                if (isAppEvent(event, kDurationsChanged))
                    ++durationsChanged;
                return QWidget::event(event);
            }
        } window;
        // Parented to the window so the events the page posts reach Window::event.
        page_->setParent(&window);
        StoryboardView* strip = page_->storyboard();
        strip->editTransitionSeconds(2);
        strip->editor()->setText(QStringLiteral("5"));
        // Return commits 5 s as photo 2's transition time.
        QTest::keyClick(strip->editor(), Qt::Key_Return);
        QCOMPARE(show().photo(2)->settings.effect.transitionSeconds, 5);
        QTRY_COMPARE(window.durationsChanged, 1);
        // Unparented before window is destroyed, since the window would otherwise delete page_,
        // which the unique_ptr also owns.
        page_->setParent(nullptr);
    }
};

QTEST_MAIN(EffectsPageTest)
#include "effects_page_test.moc"
