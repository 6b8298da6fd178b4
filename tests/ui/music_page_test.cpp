// The music player with a stand-in playback, the preview window's still and the Music page's
// list commands, with every prompt answered by script.

#include "audio/music_list.h"
#include "core/app_paths.h"
#include "core/log.h"
#include "core/notifier.h"
#include "model_fixtures.h"
#include "render/preview_control.h"
#include "session/project_session.h"
#include "support/temp_dir.h"
#include "ui/music/music_page.h"
#include "ui/music/music_player.h"
#include "ui/music/preview_window.h"
#include "ui/widgets/prompt.h"
#include "ui_test_environment.h"

#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace pictavo;

namespace {

// Plays nothing; remembers what it was asked to play.
class FakePlayback : public PlaybackBackend {
public:
    // One State is shared by the test and every FakePlayback made from it, so it outlives each
    // player and shows their calls.
    struct State {
        QStringList opened;
        int plays = 0;
        int stops = 0;
        bool available = true;
        // Any path listed here makes open fail, though the path is still recorded in opened.
        QStringList unplayable;
        qint64 position = 0;
        // The backend made last, to announce a track's length as the player would.
        class FakePlayback* backend = nullptr;
    };
    // Each new backend registers itself as the latest one, which the duration tests reach through
    // backend.
    explicit FakePlayback(std::shared_ptr<State> state) : state_(std::move(state))
    {
        state_->backend = this;
    }
    ~FakePlayback() override
    {
        // Only the latest backend clears the pointer, so destroying an older one never hides a
        // newer one.
        if (state_->backend == this)
            state_->backend = nullptr;
    }
    qint64 position() const override { return state_->position; }
    // This reports a length through reportDuration, as a real backend does once it learns the
    // track's length.
    void announceDuration(qint64 milliseconds) { reportDuration(milliseconds); }
    bool available() const override { return state_->available; }
    bool open(const QString& path) override
    {
        state_->opened << path;
        return !state_->unplayable.contains(path);
    }
    void play() override { ++state_->plays; }
    void stop() override { ++state_->stops; }

private:
    std::shared_ptr<State> state_;
};

// The backend is opened with "/music/" followed by the name, and the tests compare against that
// path.
AudioTrack track(const std::string& name, int seconds)
{
    AudioTrack result;
    result.name = name;
    result.originalPath = "/music/" + name;
    result.durationSeconds = seconds;
    return result;
}

QString readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class MusicPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::UiTestEnvironment> env_;
    std::unique_ptr<ProjectSession> session_;
    std::shared_ptr<FakePlayback::State> playback_;
    // loop_ is read through a lambda each time it is needed, so a test can change it between
    // players.
    bool loop_ = false;

    std::unique_ptr<MusicPlayer> player()
    {
        // Every call builds a new player around a new backend that shares playback_.
        return std::make_unique<MusicPlayer>(std::make_unique<FakePlayback>(playback_),
                                             [this] { return loop_; });
    }

    // A slideshow of one photo whose music is the given tracks.
    void projectWithMusic(const std::vector<AudioTrack>& tracks, QSize photo = QSize(80, 60))
    {
        const std::string path = env_->app.file("photo.png");
        QVERIFY(test::writePicture(path, photo));
        QCOMPARE(session_->addSlideshow("Show"), 0);
        QCOMPARE(session_->addPhotos(0, {path}), 1);
        Slideshow& show = *session_->project().slideshow(0);
        show.music() = tracks;
        // The track starts are recomputed after the list is replaced, and the undo stack is
        // emptied, so a page test counts only its own commands.
        updateTrackStarts(show.music());
        session_->undoStack().clear();
    }

private slots:
    void init()
    {
        env_ = std::make_unique<test::UiTestEnvironment>();
        session_ = std::make_unique<ProjectSession>();
        // The session is started with the test's application and writable folders, so the log and
        // project files go into temp folders.
        session_->startUp(env_->app.path(), env_->writable.path());
        playback_ = std::make_shared<FakePlayback::State>();
        loop_ = false;
    }

    void cleanup()
    {
        // The preview is shut down before the session it reads is destroyed.
        shutdownPreview();
        session_.reset();
        env_.reset();
    }

    void oneTrackLoopsOnlyWithLooping()
    {
        for (const bool loop : {true, false}) {
            loop_ = loop;
            playback_->opened.clear();
            auto music = player();
            music->playMusic({track("one.mp3", 5)});
            QVERIFY(music->playing());
            // With looping, each end reopens the single track: 1 + 2 = 3 opens; without it, the
            // track is opened once, and the player still counts as playing until it is stopped.
            music->trackEnded();
            music->trackEnded();
            QCOMPARE(playback_->opened.size(), loop ? 3 : 1);
            QVERIFY(music->playing()); // silent at the end, but playing until stopped
            music->stopMusic();
            QVERIFY(!music->playing());
        }
    }

    void tracksPlayOneAfterAnother()
    {
        auto music = player();
        music->playMusic({track("a.mp3", 5), track("b.mp3", 5)});
        QCOMPARE(music->currentTrack(), 0);
        music->trackEnded();
        QCOMPARE(music->currentTrack(), 1);
        QCOMPARE(playback_->opened,
                 (QStringList{QStringLiteral("/music/a.mp3"), QStringLiteral("/music/b.mp3")}));
        // Asked again while playing: ignored, as the callers stop first.
        music->playMusic({track("c.mp3", 5)});
        QCOMPARE(playback_->opened.size(), 2);
    }

    void anUnplayableTrackIsLoggedAndShowsNothing()
    {
        playback_->unplayable << QStringLiteral("/music/broken.mp3");
        auto music = player();
        music->playMusic({track("broken.mp3", 5)});
        QVERIFY(!music->playing());
        // The failure goes only to the log: no prompt is asked and no notification is sent.
        QVERIFY(readAll(logFile()).contains(
            QStringLiteral("Render file failed, there is no need audio player module installed!")));
        QVERIFY(env_->prompt.asked().empty());
        QVERIFY(env_->notifier.messages().empty());
    }

    void withoutASoundOutputNothingPlays()
    {
        playback_->available = false;
        auto music = player();
        QVERIFY(!music->available());
        music->playMusic({track("one.mp3", 5)});
        QVERIFY(!music->playing());
        // Without a sound output the backend is never even asked to open the track.
        QVERIFY(playback_->opened.isEmpty());
    }

    // The track timer ends with the track to the millisecond once the player knows its length;
    // until then it runs for the measured whole seconds.
    void theTrackEndsWithThePlayersDuration()
    {
        struct Case {
            const char* name;
            int measuredSeconds;
            qint64 position;
            qint64 duration;
            int timer;
        };
        // Before the length is known, the timer is max(1, seconds) × 1000: 12 gives 12000 and 0
        // gives 1000; the announced length then gives duration minus position, for example 12700 −
        // 3000 = 9700, with 5200 − 6000 clamped to 0.
        const Case cases[] = {
            {"a fraction past the seconds", 12, 0, 12700, 12700},
            {"announced while it plays", 12, 3000, 12700, 9700},
            {"no measurable length", 0, 0, 400, 400},
            {"already over", 5, 6000, 5200, 0},
        };
        for (const Case& c : cases) {
            playback_->position = 0;
            auto music = player();
            music->playMusic({track("one.mp3", c.measuredSeconds)});
            QVERIFY2(music->trackTimerInterval() == std::max(1, c.measuredSeconds) * 1000, c.name);
            playback_->position = c.position;
            playback_->backend->announceDuration(c.duration);
            QVERIFY2(music->trackTimerInterval() == c.timer, c.name);
            music->stopMusic();
            // Once stopped, a late announcement starts nothing.
            playback_->backend->announceDuration(c.duration);
            // A stopped timer reports −1, and a late announcement leaves it stopped.
            QVERIFY2(music->trackTimerInterval() == -1, c.name);
        }
    }

    void withoutASoundOutputTheStatusLineSaysSoOnce()
    {
        projectWithMusic({track("default.mp3", 60)});
        playback_->available = false;
        MusicPage page(*session_, nullptr, std::make_unique<FakePlayback>(playback_));
        QStringList notes;
        connect(session_.get(), &ProjectSession::statusMessage, this,
                [&notes](const QString& text) { notes << text; });
        // Play, preview and play again all find no sound output, yet only one status line is sent.
        page.selectRow(0);
        page.playMusic();
        page.previewSlideshow();
        page.playMusic();
        QCOMPARE(notes,
                 QStringList{QStringLiteral("No sound output was found: the music is not played")});
        shutdownPreview();
    }

    void theStillFollowsUndoAndRedo()
    {
        projectWithMusic({track("default.mp3", 60)});
        const std::string blue = env_->app.file("blue.png");
        QVERIFY(test::writePicture(blue, QSize(80, 60), QColor(30, 30, 200)));
        MusicPage page(*session_, nullptr, std::make_unique<FakePlayback>(playback_));
        // Synchronous decoding makes the still ready as soon as it is asked for, and QTRY_COMPARE
        // waits for the refreshes that the later commands queue.
        page.preview()->setSynchronousDecoding(true);
        page.pageShown();
        const QColor red(200, 30, 30);
        const QColor blueColour(30, 30, 200);
        // (112, 84) is the centre of the 224 × 168 still, which is filled by the first photo's
        // colour.
        QCOMPARE(page.preview()->still().pixelColor(112, 84), red);
        QCOMPARE(session_->addPhotos(0, {blue}), 1);
        // Moving the new photo from index 1 to 0 makes it the cover, so the still turns blue, goes
        // back on undo and returns on redo.
        QCOMPARE(session_->movePhotosTo(0, {1}, 0), 0);
        QTRY_COMPARE(page.preview()->still().pixelColor(112, 84), blueColour);
        session_->undo();
        QTRY_COMPARE(page.preview()->still().pixelColor(112, 84), red);
        session_->redo();
        QTRY_COMPARE(page.preview()->still().pixelColor(112, 84), blueColour);
    }

    void theWideStillFitsPhotosCentred()
    {
        const QRectF wide(0, 0, 224, 126);
        // The scale is the smaller of the two ratios: 400 × 300 into 224 × 126 gives min(0.56,
        // 0.42) = 0.42, so 168 × 126 centred at x 28; 400 × 200 gives 0.56, so 224 × 112 centred
        // at y 7.
        QCOMPARE(PreviewWindow::fittedRect(QSizeF(400, 300), wide), QRectF(28, 0, 168, 126));
        QCOMPARE(PreviewWindow::fittedRect(QSizeF(400, 200), wide), QRectF(0, 7, 224, 112));
        QCOMPARE(PreviewWindow::fittedRect(QSizeF(400, 300), QRectF(0, 0, 224, 168)),
                 QRectF(0, 0, 224, 168));
    }

    void theStillFollowsTheAspect()
    {
        projectWithMusic({track("one.mp3", 60)}, QSize(80, 60));
        auto music = player();
        PreviewWindow window(session_->project(), music.get(), nullptr);
        window.setSynchronousDecoding(true);
        QCOMPARE(window.showSlideshowCover(0), 0);
        QCOMPARE(window.size(), QSize(224, 168));
        QCOMPARE(window.still().pixelColor(2, 84), QColor(200, 30, 30));
        // Aspect ratio 1 makes the window 224 × 126; the 80 × 60 photo then fits as 168 × 126 from
        // x 28, so x 10 falls on the black bar and x 40 on the photo.
        session_->project().preferences().aspectRatio = 1;
        window.applyAspect();
        QCOMPARE(window.size(), QSize(224, 126));
        QCOMPARE(window.stillRect(), QRectF(0, 0, 224, 126));
        QCOMPARE(window.still().pixelColor(10, 60), QColor(Qt::black)); // bar left of 168 x 126
        QCOMPARE(window.still().pixelColor(40, 60), QColor(200, 30, 30));
        // The result differs for index 5, where the project has no slideshow, from the 0 returned
        // for the existing slideshow 0.
        QCOMPARE(window.showSlideshowCover(5), 1);
    }

    void previewBeforeAnySelectionOnlyTogglesTheButtons()
    {
        auto music = player();
        PreviewWindow window(session_->project(), music.get(), nullptr);
        QList<bool> states;
        connect(&window, &PreviewWindow::musicButtonsEnabled, this,
                [&states](bool enabled) { states << enabled; });
        window.previewSelected();
        // With nothing selected, preview only disables and then re-enables the music buttons; no
        // preview runs and no track is opened.
        QTRY_COMPARE(states, (QList<bool>{false, true}));
        QVERIFY(!previewRunning);
        QVERIFY(playback_->opened.isEmpty());
    }

    void theListShowsStartsAndKeepsTheSelectionOfAMovedTrack()
    {
        projectWithMusic(
            {track("default.mp3", 60), track("thirty.mp3", 30), track("fortyfive.mp3", 45)});
        MusicPage page(*session_, nullptr, std::make_unique<FakePlayback>(playback_));
        QTreeWidget* list = page.list();
        QCOMPARE(list->topLevelItemCount(), 3);
        // Each start is the sum of the earlier lengths: 0, 60 and 60 + 30 = 90 seconds, shown as
        // hours:minutes:seconds.
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("00:00:00"));
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("00:01:00"));
        QCOMPARE(list->topLevelItem(2)->text(2), QStringLiteral("00:01:30"));

        page.selectRow(0);
        // A move past either end changes nothing and pushes no undo command.
        page.moveUp(); // the first row cannot go up
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("default.mp3"));
        page.selectRow(2);
        page.moveDown(); // nor the last one down
        QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("fortyfive.mp3"));
        QCOMPARE(session_->undoStack().count(), 0);

        page.selectRow(2);
        page.moveUp();
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("fortyfive.mp3"));
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("1"));
        // The selection follows the moved track, and the starts are recomputed: 60 + 45 = 105
        // seconds for the track now last, shown as 00:01:45.
        QCOMPARE(page.selectedRow(), 1);
        QCOMPARE(list->topLevelItem(2)->text(2), QStringLiteral("00:01:45"));
        session_->undoStack().undo();
        QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("fortyfive.mp3"));
    }

    void theLastTrackCannotBeDeleted()
    {
        projectWithMusic({track("default.mp3", 60)});
        MusicPage page(*session_, nullptr, std::make_unique<FakePlayback>(playback_));
        page.selectRow(0);
        // The page refuses to delete the only track, with one prompt, and the list keeps its row.
        page.deleteMusic();
        QCOMPARE(env_->prompt.asked().size(), std::size_t(1));
        QCOMPARE(env_->prompt.asked()[0].text,
                 QStringLiteral("This is last audio, you can not delete it!"));
        QCOMPARE(page.list()->topLevelItemCount(), 1);
    }

    void playMusicTwiceRestartsTheTrack()
    {
        projectWithMusic({track("default.mp3", 60), track("two.mp3", 30)});
        MusicPage page(*session_, nullptr, std::make_unique<FakePlayback>(playback_));
        page.selectRow(1);
        page.playMusic();
        // A second play reopens the same track from the start; the preview button is disabled
        // while music plays and enabled again after a stop.
        page.playMusic();
        QCOMPARE(playback_->opened,
                 (QStringList{QStringLiteral("/music/two.mp3"), QStringLiteral("/music/two.mp3")}));
        QVERIFY(page.player().playing());
        QVERIFY(!page.previewButton()->isEnabled());
        page.stopMusicPlay();
        QVERIFY(!page.player().playing());
        QVERIFY(page.previewButton()->isEnabled());
    }
};

// QTEST_MAIN creates the application and runs each private slot between init and cleanup.
QTEST_MAIN(MusicPageTest)
#include "music_page_test.moc"
