// The window's thread never decodes, turns or writes a picture, nor measures a music file: every
// such piece of work the session's commands, their undo and redo set off runs on a worker.

#include "core/file_work_probe.h"
#include "core/notifier.h"
#include "model_fixtures.h"
#include "session/project_session.h"
#include "started_session.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <map>
#include <mutex>

using namespace pictavo;
using pictavo::test::TempDir;

namespace {

// Counts each kind of file work by where it ran: a worker thread or the application's own thread.
// Workers record concurrently, so one mutex guards both maps.
struct Seen {
    std::mutex mutex;
    std::map<FileWork, int> onWorkers;
    std::map<FileWork, int> onWindowThread;
};

// recordWork is handed over as a bare function with no context, so the counts live in one static
// instance that it reaches through this accessor.
Seen& seen()
{
    static Seen instance;
    return instance;
}

void recordWork(FileWork work)
{
    // The application object's thread is taken as the window thread; any other thread counts as a
    // worker.
    const bool windowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    std::lock_guard lock(seen().mutex);
    // operator[] inserts a zero for a kind seen for the first time, then the count is incremented.
    ++(windowThread ? seen().onWindowThread : seen().onWorkers)[work];
}

TEST(SessionThreads, NoPictureOrMusicWorkOnTheWindowThread)
{
    RecordingNotifier notifier;
    Notifier* previous = installNotifier(&notifier);
    TempDir app, writable, files;
    ASSERT_TRUE(test::writeCatalogue(app.path(), 4000, 224));
    // The probe is installed before the session exists and restored only after the inner block has
    // destroyed it. Work the session finishes while it is being torn down is therefore still
    // recorded.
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

        // Undo and redo follow the rotation without waiting, so their picture work overlaps with
        // work still running.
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
        ASSERT_TRUE(test::writeSilentWav(music));
        // The music is measured on a worker; the size check runs only after the wait.
        session.addMusic({music});
        session.waitForWorkers();
        ASSERT_EQ(session.project().slideshow(0)->music().size(), 1u);
        session.waitForWorkers();
    }
    setFileWorkProbe(before);
    installNotifier(previous);

    // The workers may still touch the maps, so they are read under the same lock recordWork takes.
    std::lock_guard lock(seen().mutex);
    // Each kind must have run at least once on a worker, so the zero check below cannot pass just
    // because nothing happened.
    for (FileWork work : {FileWork::DecodePicture, FileWork::TurnPicture, FileWork::WriteCover,
                          FileWork::MeasureMusic}) {
        SCOPED_TRACE(int(work));
        EXPECT_GT(seen().onWorkers[work], 0) << "the commands did not set this work off";
        EXPECT_EQ(seen().onWindowThread[work], 0);
    }
}

} // namespace
