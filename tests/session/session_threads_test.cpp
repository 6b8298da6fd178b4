// The window's thread never decodes, turns or writes a picture, nor measures a music file: every
// such piece of work the session's commands, their undo and redo set off runs on a worker.

#include "core/file_work_probe.h"
#include "core/notifier.h"
#include "model_fixtures.h"
#include "session/project_session.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <map>
#include <mutex>

using namespace pictavo;
using pictavo::test::TempDir;

namespace {

struct Seen {
    std::mutex mutex;
    std::map<FileWork, int> onWorkers;
    std::map<FileWork, int> onWindowThread;
};

Seen& seen()
{
    static Seen instance;
    return instance;
}

void recordWork(FileWork work)
{
    const bool windowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    std::lock_guard lock(seen().mutex);
    ++(windowThread ? seen().onWindowThread : seen().onWorkers)[work];
}

// A second of silence as a plain PCM WAV file.
bool writeSilence(const std::string& path)
{
    const quint32 rate = 8000;
    const quint32 bytes = rate * 2;
    QByteArray data;
    auto put32 = [&data](quint32 v) {
        for (int i = 0; i < 4; ++i)
            data.append(char((v >> (8 * i)) & 0xff));
    };
    auto put16 = [&data](quint16 v) {
        data.append(char(v & 0xff));
        data.append(char(v >> 8));
    };
    data.append("RIFF");
    put32(36 + bytes);
    data.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    data.append("data");
    put32(bytes);
    data.append(QByteArray(int(bytes), '\0'));
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

TEST(SessionThreads, NoPictureOrMusicWorkOnTheWindowThread)
{
    RecordingNotifier notifier;
    Notifier* previous = installNotifier(&notifier);
    TempDir app, writable, files;
    ASSERT_TRUE(test::writeCatalogue(app.path(), 4000, 224));
    const FileWorkProbe before = setFileWorkProbe(&recordWork);
    {
        ProjectSession session;
        session.startUp(app.path(), writable.path());
        std::vector<std::string> photos;
        for (int i = 0; i < 4; ++i) {
            photos.push_back(files.file("p" + std::to_string(i) + ".png"));
            ASSERT_TRUE(test::writePicture(photos.back(), QSize(48, 36), QColor(40 * i, 80, 90)));
        }
        ASSERT_EQ(session.addSlideshow("Show"), 0);
        ASSERT_EQ(session.addPhotos(0, photos), 4);
        session.waitForWorkers();

        session.rotatePhotos(0, {0, 1}, true);
        session.waitForWorkers();
        session.undo();
        session.redo();
        session.setCoverIndex(0, 2);
        session.sortPhotos(0, PhotoOrder::NameDescending);
        session.undo();
        session.undo();

        PhotoItem edited = *session.project().slideshow(0)->photo(0);
        edited.workingPath = files.file("edited.png");
        ASSERT_TRUE(test::writePicture(edited.workingPath, QSize(48, 36), Qt::blue));
        session.commitPhotoEdit(0, edited);
        session.undo();

        const std::string music = files.file("quiet.wav");
        ASSERT_TRUE(writeSilence(music));
        session.addMusic({music});
        session.waitForWorkers();
        ASSERT_EQ(session.project().slideshow(0)->music().size(), 1u);
        session.waitForWorkers();
    }
    setFileWorkProbe(before);
    installNotifier(previous);

    std::lock_guard lock(seen().mutex);
    for (FileWork work : {FileWork::DecodePicture, FileWork::TurnPicture, FileWork::WriteCover,
                          FileWork::MeasureMusic}) {
        SCOPED_TRACE(int(work));
        EXPECT_GT(seen().onWorkers[work], 0) << "the commands did not set this work off";
        EXPECT_EQ(seen().onWindowThread[work], 0);
    }
}

} // namespace
