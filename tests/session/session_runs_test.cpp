// A slideshow preview renders the slideshow as it was when it started, while the user goes on
// editing, undoing and redoing on the window's thread: the frames equal those of a run of the
// unchanged slideshow, and the sanitizers see nothing.

#include "core/notifier.h"
#include "effects/transition_settings.h"
#include "model_fixtures.h"
#include "render/frame_mailbox.h"
#include "render/preview_runs.h"
#include "session/project_session.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

using namespace pictavo;
using pictavo::test::TempDir;

namespace {

// The frames of one run, each as a digest of its pixels.
struct FrameLog {
    std::mutex mutex;
    std::vector<QByteArray> digests;
};

// A preview clock that lets time pass without waiting, with a little real time per frame, so
// that a run lasts long enough for the edits to meet it.
PreviewClock quickClock(int microsecondsPerSleep)
{
    auto now = std::make_shared<std::atomic<std::uint32_t>>(1000);
    return PreviewClock{[now] { return now->load(); },
                        [now, microsecondsPerSleep](int ms) {
                            std::this_thread::sleep_for(
                                std::chrono::microseconds(microsecondsPerSleep));
                            now->fetch_add(static_cast<std::uint32_t>(ms));
                        }};
}

std::vector<QByteArray> runPreview(const Slideshow& slideshow, int microsecondsPerSleep,
                                   const std::function<void()>& meanwhile)
{
    FrameLog log;
    FrameMailbox* box = nullptr;
    FrameMailbox mailbox([&] {
        const QImage frame = box->take();
        if (frame.isNull())
            return;
        const QByteArray pixels(reinterpret_cast<const char*>(frame.constBits()),
                                int(frame.sizeInBytes()));
        std::lock_guard lock(log.mutex);
        log.digests.push_back(QCryptographicHash::hash(pixels, QCryptographicHash::Md5));
    });
    box = &mailbox;
    SlideshowPreviewRequest request;
    request.slideshow = &slideshow;
    request.width = 48;
    request.height = 36;
    request.frames = &mailbox;
    request.openingPauseMs = 0;
    request.clock = quickClock(microsecondsPerSleep);
    SlideshowPreviewRun run(request);
    run.start();
    meanwhile();
    run.join();
    EXPECT_EQ(run.result(), 0);
    std::lock_guard lock(log.mutex);
    return log.digests;
}

TEST(PreviewWhileEditing, ThePreviewShowsTheSlideshowItStartedWith)
{
    RecordingNotifier notifier;
    Notifier* previous = installNotifier(&notifier);
    TempDir app, writable, files;
    ASSERT_TRUE(test::writeCatalogue(app.path(), 4000, 224));
    {
        ProjectSession session;
        session.startUp(app.path(), writable.path());
        std::vector<std::string> photos;
        for (int i = 0; i < 5; ++i) {
            photos.push_back(files.file("p" + std::to_string(i) + ".png"));
            ASSERT_TRUE(test::writePicture(photos.back(), QSize(64, 48), QColor(50 * i, 100, 30)));
        }
        ASSERT_EQ(session.addSlideshow("Show"), 0);
        ASSERT_EQ(session.addPhotos(0, photos), 5);
        session.setDisplaySeconds(0, session.allPhotos(0), 1);
        session.setTransitionSeconds(0, session.allPhotos(0), 1);
        session.waitForWorkers();

        const Slideshow& live = *session.project().slideshow(0);
        const std::vector<QByteArray> reference = runPreview(live, 0, [] {});
        ASSERT_GT(reference.size(), 50u);

        std::mt19937 random(3);
        const auto door = TransitionSettings::createDefault(kTransitionDoor);
        const std::vector<QByteArray> seen = runPreview(live, 300, [&] {
            // Edits, undo and redo on this thread while the worker renders.
            for (int step = 0; step < 120; ++step) {
                const int count = session.project().slideshow(0)->photoCount();
                const int photo = count > 0 ? int(random() % unsigned(count)) : 0;
                switch (random() % 8) {
                case 0:
                    session.setDisplaySeconds(0, {photo}, 1 + int(random() % 5));
                    break;
                case 1:
                    session.removePhotos(0, {photo});
                    break;
                case 2:
                    session.sortPhotos(0, PhotoOrder(random() % 4));
                    break;
                case 3:
                    session.setTransition(0, {photo}, *door);
                    break;
                case 4:
                    session.movePhotosTo(0, {photo}, 0);
                    break;
                default:
                    if (random() % 2 == 0)
                        session.undo();
                    else
                        session.redo();
                }
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        EXPECT_EQ(seen, reference);
        session.waitForWorkers();
    }
    installNotifier(previous);
}

} // namespace
