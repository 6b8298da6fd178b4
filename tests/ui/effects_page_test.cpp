// The Effects page's "Apply to ..." commands, the transition preview it starts and its message,
// with prompts answered by script.

#include "core/app_paths.h"
#include "core/notifier.h"
#include "effects/transition_settings.h"
#include "model_fixtures.h"
#include "render/preview_control.h"
#include "session/project_session.h"
#include "support/temp_dir.h"
#include "ui/effects/effects_page.h"
#include "ui/effects/storyboard_view.h"
#include "ui/widgets/prompt.h"
#include "ui_test_environment.h"

#include <QComboBox>
#include <QListWidget>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace pictavo;

class EffectsPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::UiTestEnvironment> env_;
    std::unique_ptr<ProjectSession> session_;
    std::unique_ptr<EffectsPage> page_;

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
        session_->undoStack().clear();
        page_ = std::make_unique<EffectsPage>(*session_);
        page_->pageShown();
        QCOMPARE(page_->storyboard()->count(), 6);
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
        shutdownPreview();
        page_->applyMotion(true);
        page_->applyDisplaySeconds(true);
        page_->applyTransition(true);
        page_->applyTransitionSeconds(true);
        QCOMPARE(session_->undoStack().count(), 0);
    }

    void applyToSelectedChangesOnlyThose()
    {
        page_->storyboard()->item(1)->setSelected(true);
        page_->storyboard()->item(3)->setSelected(true);
        page_->displayCombo()->setCurrentIndex(8); // 9 seconds
        page_->applyDisplaySeconds(true);
        for (int i = 0; i < show().photoCount(); ++i)
            QCOMPARE(show().photo(i)->settings.effect.displaySeconds, i == 1 || i == 3 ? 9 : 3);
        session_->undoStack().undo();
        QCOMPARE(show().photo(1)->settings.effect.displaySeconds, 3);
    }

    void randomToAllGivesEveryPhotoAConcreteTransition()
    {
        page_->transitionList()->setCurrentRow(0); // Random
        shutdownPreview();
        page_->applyTransition(false);
        for (int i = 0; i < show().photoCount(); ++i) {
            const TransitionType type = show().photo(i)->settings.effect.transitionType();
            QVERIFY(type >= 0 && type < 18);
        }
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
        page_->transitionList()->setCurrentRow(-1);
        page_->customizeTransition();
        QCOMPARE(env_->prompt.asked().size(), std::size_t(1));
        QCOMPARE(env_->prompt.asked()[0].text,
                 QStringLiteral("No select Transtion Effect in list!"));
    }

    void previewingRandomShowsAConcreteTemplate()
    {
        page_->transitionList()->setCurrentRow(0);
        const TransitionSettings* shown = page_->request().transition;
        QVERIFY(shown != nullptr);
        QVERIFY(shown->type() >= 0 && shown->type() < 18);
        QVERIFY(previewRunning);
        stopPreview();
        QTRY_VERIFY(!previewRunning); // the worker clears it as its last act
    }
};

QTEST_MAIN(EffectsPageTest)
#include "effects_page_test.moc"
