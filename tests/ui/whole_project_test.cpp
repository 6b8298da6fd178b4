// A whole project through the main window: a slideshow of generated photos with a transition, a
// motion and music, made into an MP4 video on the Create video page, probed with ffprobe, then
// saved, opened again and compared.

#include "effects/transition_settings.h"
#include "model/project.h"
#include "program_fixture.h"
#include "render/preview_control.h"
#include "ui/create_video/create_video_page.h"
#include "ui/effects/effects_page.h"
#include "ui/effects/storyboard_view.h"
#include "ui/effects/transition_list.h"
#include "ui/main_window/main_window.h"
#include "ui/music/music_page.h"
#include "ui/photos/photos_page.h"

#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace pictavo;

namespace {

// A stereo 16-bit PCM WAV file of a 440 Hz tone.
bool writeTone(const std::string& path, int seconds)
{
    // Each frame is four bytes, the same 16-bit sample for left and right. For 3 seconds that
    // gives 132300 frames and 529200 data bytes.
    constexpr int rate = 44100;
    const int frames = rate * seconds;
    QByteArray data;
    data.reserve(frames * 4);
    for (int i = 0; i < frames; ++i) {
        // An amplitude of 8000 stays well inside the qint16 range, so the cast never wraps.
        const auto sample = static_cast<qint16>(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate));
        for (int channel = 0; channel < 2; ++channel) {
            // The sample is split by hand, low byte first, because WAV data is little-endian.
            data.append(static_cast<char>(sample & 0xff));
            data.append(static_cast<char>((sample >> 8) & 0xff));
        }
    }
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts everything after this field: 4 for "WAVE", 24 for the fmt chunk, 8 for
    // the data header, then the data. For 3 seconds that is 529236.
    out << quint32(36 + data.size());
    out.writeRawData("WAVEfmt ", 8);
    // fmt chunk: size 16, format 1 (PCM), 2 channels, 44100 Hz, byte rate 176400 (rate times 4),
    // block align 4, 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(2) << quint32(rate) << quint32(rate * 4)
        << quint16(4) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(data.size());
    out.writeRawData(data.constData(), static_cast<int>(data.size()));
    // A failed open has already returned false, and a failed write shows up here as a bad stream
    // status.
    return out.status() == QDataStream::Ok;
}

// Runs ffprobe with only errors reported and returns its trimmed standard output. If it has not
// finished within 60 s the result is empty, which then converts to 0 and fails the comparisons
// that use it.
QString probe(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  QStringList{QStringLiteral("-v"), QStringLiteral("error")} + arguments);
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// What a saved project must give back when it is opened again.
struct PhotoRecord {
    std::string path;
    int display;
    int transitionSeconds;
    TransitionType transition;
    ImageEffectType motion;
    // The defaulted comparison checks all five fields member by member.
    bool operator==(const PhotoRecord&) const = default;
};

// Lists every slideshow's photos in order, so comparing two lists also checks count and order.
std::vector<PhotoRecord> photosOf(const Project& project)
{
    std::vector<PhotoRecord> records;
    for (int s = 0; s < project.slideshowCount(); ++s)
        for (int p = 0; p < project.slideshow(s)->photoCount(); ++p) {
            const PhotoItem& photo = *project.slideshow(s)->photo(p);
            records.push_back({photo.originalPath, photo.settings.effect.displaySeconds,
                               photo.settings.effect.transitionSeconds,
                               photo.settings.effect.transitionType(),
                               photo.settings.effect.imageEffectId});
        }
    return records;
}

} // namespace

class WholeProjectTest : public QObject {
    Q_OBJECT

private slots:
    void aSlideshowBecomesAVideoAndSurvivesSaveAndOpen()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            QSKIP("ffprobe is not installed");
        test::ProgramFixture program;
        MainWindow window(*program.session, UserSettings());
        window.show();
        ProjectSession& session = *program.session;

        // Photos: a folder of two photos imported as a slideshow on the Photos page.
        const std::string folder = program.photos.file("Trip");
        QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
        for (const char* name : {"/a.png", "/b.png"})
            QVERIFY(test::writePicture(folder + name, QSize(64, 48)));
        auto* photos = qobject_cast<PhotosPage*>(window.page(kPhotosPage));
        QVERIFY(photos != nullptr);
        photos->importFolders({QString::fromStdString(folder)});
        // Importing does not finish within the call, so the test polls for up to 30 s until one
        // slideshow with both photos appears.
        QTRY_VERIFY_WITH_TIMEOUT(program.project().slideshowCount() == 1 &&
                                     program.project().slideshow(0)->photoCount() == 2,
                                 30000);
        // Effects on the Effects page: one second each, an Alpha transition of one second and a
        // motion, all applied to every photo.
        window.setCurrentPage(kEffectsPage);
        auto* effects = qobject_cast<EffectsPage*>(window.page(kEffectsPage));
        QVERIFY(effects != nullptr);
        QCOMPARE(effects->storyboard()->photoCount(), 2);
        // Index 0 of the display combo and index 1 of the transition combo give the one-second
        // values checked below.
        effects->displayCombo()->setCurrentIndex(0);
        effects->applyDisplaySeconds(false);
        effects->transitionSecondsCombo()->setCurrentIndex(1);
        effects->applyTransitionSeconds(false);
        effects->transitionList()->setCurrentRow(pickPositionOfTransition(kTransitionAlpha));
        stopPreview(); // picking a transition previews it
        effects->applyTransition(false);
        effects->motionCombo()->setCurrentIndex(kImageEffectModePanZoom);
        effects->applyMotion(false);
        for (int i = 0; i < 2; ++i) {
            const PhotoEffect& effect = program.project().slideshow(0)->photo(i)->settings.effect;
            QCOMPARE(effect.displaySeconds, 1);
            QCOMPARE(effect.transitionSeconds, 1);
            QCOMPARE(effect.transitionType(), kTransitionAlpha);
            QVERIFY(effect.imageEffectId != kImageEffectNone); // a motion drawn from the mode
        }
        // Music: a tone of a few seconds added on the Music page.
        const std::string tone = program.photos.file("tone.wav");
        QVERIFY(writeTone(tone, 3));
        window.setCurrentPage(kMusicPage);
        auto* music = qobject_cast<MusicPage*>(window.page(kMusicPage));
        QVERIFY(music != nullptr);
        // Adding music is measured against the track count the project already had, not against
        // zero.
        const std::size_t tracks = program.project().slideshow(0)->music().size();
        // The scripted prompt answers the file dialog that addMusic opens with the tone's path.
        program.prompt.scriptFiles({QString::fromStdString(tone)});
        music->addMusic();
        QTRY_COMPARE(program.project().slideshow(0)->music().size(), tracks + 1);
        QCOMPARE(program.project().slideshow(0)->music().back().originalPath, tone);

        // Create video: the MP4 profile for phones at its smallest size.
        window.setCurrentPage(kCreateVideoPage);
        auto* page = qobject_cast<CreateVideoPage*>(window.page(kCreateVideoPage));
        QVERIFY(page != nullptr);
        QStringList opened;
        // Records each request to open the output folder instead of opening one; exactly one is
        // expected after a successful job.
        page->setFolderOpener([&opened](const QString& folder) { opened << folder; });
        const QString mp4 = QStringLiteral("MP4 (H.264 video, AAC audio) for phones");
        int position = -1;
        // The last item whose text starts with the MP4 name wins, and the position stays -1 when
        // none matches.
        for (int i = 0; i < page->profileBox()->count(); ++i)
            if (page->profileBox()->itemText(i).startsWith(mp4))
                position = i;
        QVERIFY(position >= 0);
        page->profileBox()->setCurrentIndex(position);
        QCOMPARE(page->valueBox(2)->currentText(), QStringLiteral("320x240"));

        QTest::mouseClick(page->createButton(), Qt::LeftButton);
        QSet<QString> captions;
        QSet<QString> statuses;
        int furthest = 0;
        bool tabsLocked = false;
        QElapsedTimer clock;
        clock.start();
        // Polls every 20 ms while the job runs or the button still reads Cancel. Each pass samples
        // the button caption, the status text, the furthest progress and whether the tab bar was
        // ever disabled. The test fails after 240 s.
        while (page->jobRunning() || page->createButton()->text() == QStringLiteral("Cancel")) {
            QTest::qWait(20);
            captions << page->createButton()->text();
            statuses << page->statusLabel()->text();
            furthest = qMax(furthest, page->jobBar()->value());
            tabsLocked = tabsLocked || !window.tabs()->tabBar()->isEnabled();
            QVERIFY2(clock.elapsed() < 240000, "the job did not end");
        }
        // Once the job ends, the button must return to its idle caption.
        QTRY_COMPARE(page->createButton()->text(), QStringLiteral("Make Video Files"));
        QVERIFY(captions.contains(QStringLiteral("Cancel")));
        QVERIFY(statuses.contains(QStringLiteral("Making Video Files...")));
        QVERIFY(furthest > 0);
        QVERIFY(tabsLocked);
        QTRY_VERIFY(window.tabs()->tabBar()->isEnabled());
        QCOMPARE(page->statusLabel()->text(), QStringLiteral("Main progress:"));
        QVERIFY(program.messages().contains(QStringLiteral("Make video files successful!")));
        QCOMPARE(opened.size(), 1);

        // The video: every planned frame, and a sound track as long as the picture.
        const std::vector<std::string> files = page->job().outputFiles();
        QCOMPARE(int(files.size()), 1);
        const QString video = QString::fromStdString(files.front());
        QVERIFY(video.endsWith(QStringLiteral(".mp4")));
        // ffprobe's -count_frames decodes the first video stream, and nb_read_frames must equal
        // the frame count the slideshow itself plans.
        const int planned = program.project().slideshow(0)->totalFrames();
        QVERIFY(planned > 0);
        const QString frames =
            probe({QStringLiteral("-count_frames"), QStringLiteral("-select_streams"),
                   QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                   QStringLiteral("stream=nb_read_frames"), QStringLiteral("-of"),
                   QStringLiteral("csv=p=0"), video});
        QCOMPARE(frames.toInt(), planned);
        // Reads the duration of the stream picked by the selector, "v:0" or "a:0", in seconds.
        const auto duration = [&video](const char* stream) {
            return probe({QStringLiteral("-select_streams"), QString::fromLatin1(stream),
                          QStringLiteral("-show_entries"), QStringLiteral("stream=duration"),
                          QStringLiteral("-of"), QStringLiteral("csv=p=0"), video})
                .toDouble();
        };
        const double picture = duration("v:0");
        const double sound = duration("a:0");
        QVERIFY2(sound > 0.0, "the video has no sound track");
        // The sound track must end within 0.25 s of the picture.
        QVERIFY2(std::abs(sound - picture) < 0.25,
                 qPrintable(QStringLiteral("sound %1 s, picture %2 s").arg(sound).arg(picture)));

        // Saved, opened again: the same slideshow.
        const std::vector<PhotoRecord> before = photosOf(program.project());
        const std::string projectFile = program.project().projectFile();
        QVERIFY(session.saveProject(false));
        session.newProject();
        QCOMPARE(program.project().slideshowCount(), 0);
        QVERIFY(session.openProject(projectFile));
        QCOMPARE(program.project().slideshowCount(), 1);
        QVERIFY(photosOf(program.project()) == before);
        QCOMPARE(program.project().slideshow(0)->music().size(), tracks + 1);
        QCOMPARE(program.project().slideshow(0)->music().back().originalPath, tone);
    }
};

QTEST_MAIN(WholeProjectTest)
#include "whole_project_test.moc"
