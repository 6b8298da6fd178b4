// The thumbnail service decodes each picture once, answers later requests from its cache,
// notices a rewritten file and drops the waiting requests of a cancelled group.

#include "model_fixtures.h"
#include "session/thumbnail_service.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace pictavo;
using pictavo::test::TempDir;

namespace {

const QSize kBox(80, 60);

// Waits (processing events) until the service has delivered everything it started.
void settle(ThumbnailService& service)
{
    service.waitForIdle();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QString picture(const TempDir& folder, const std::string& name, QSize size,
                QColor colour = QColor(20, 120, 200))
{
    EXPECT_TRUE(test::writePicture(folder.file(name), size, colour));
    return QString::fromStdString(folder.file(name));
}

TEST(ThumbnailService, ARequestedThumbnailIsDecodedOnceAndThenCached)
{
    TempDir folder;
    const QString path = picture(folder, "wide.png", QSize(400, 100));
    ThumbnailService service(nullptr, 2);
    QSignalSpy ready(&service, &ThumbnailService::thumbnailReady);
    EXPECT_TRUE(service.request(path, kBox).isNull());
    EXPECT_TRUE(service.request(path, kBox).isNull()); // still waiting: not scheduled again
    settle(service);
    EXPECT_EQ(service.decodeCount(), 1);
    ASSERT_EQ(ready.count(), 1);
    const QImage image = service.request(path, kBox);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), kBox);
    // Letter-boxed on white: the wide picture leaves white bands above and below.
    EXPECT_EQ(image.pixelColor(40, 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(40, 30), QColor(20, 120, 200));
    EXPECT_EQ(service.decodeCount(), 1);
    // Another box is another thumbnail.
    service.request(path, QSize(160, 120));
    settle(service);
    EXPECT_EQ(service.decodeCount(), 2);
}

TEST(ThumbnailService, ARewrittenFileIsDecodedAgain)
{
    TempDir folder;
    const QString path = picture(folder, "photo.png", QSize(64, 48), Qt::red);
    ThumbnailService service(nullptr, 1);
    service.request(path, kBox);
    settle(service);
    ASSERT_EQ(service.cached(path, kBox).pixelColor(40, 30), QColor(Qt::red));
    picture(folder, "photo.png", QSize(64, 48), Qt::blue); // same size, maybe the same second
    service.invalidate(path);
    EXPECT_TRUE(service.request(path, kBox).isNull());
    settle(service);
    EXPECT_EQ(service.cached(path, kBox).pixelColor(40, 30), QColor(Qt::blue));
}

TEST(ThumbnailService, BrokenFilesAreReportedOnceUntilTheyChange)
{
    TempDir folder;
    ASSERT_TRUE(test::writeFile(folder.file("broken.jpg"), "not a picture at all"));
    const QString path = QString::fromStdString(folder.file("broken.jpg"));
    ThumbnailService service(nullptr, 1);
    QSignalSpy failed(&service, &ThumbnailService::thumbnailFailed);
    QSignalSpy ready(&service, &ThumbnailService::thumbnailReady);
    service.request(path, kBox);
    service.request(QStringLiteral("/no/such/file.png"), kBox);
    settle(service);
    EXPECT_EQ(failed.count(), 2);
    EXPECT_TRUE(service.cached(path, kBox).isNull());
    EXPECT_TRUE(service.failed(path, kBox));
    // Another box has not been tried.
    EXPECT_FALSE(service.failed(path, QSize(60, 45)));
    // Asked for again (a repaint), a failed picture is not decoded again.
    EXPECT_TRUE(service.request(path, kBox).isNull());
    settle(service);
    EXPECT_EQ(service.decodeCount(), 2);
    EXPECT_EQ(failed.count(), 2);
    // Invalidated (the program rewrote the file): tried once more.
    service.invalidate(path);
    EXPECT_FALSE(service.failed(path, kBox));
    service.request(path, kBox);
    settle(service);
    EXPECT_EQ(service.decodeCount(), 3);
    EXPECT_EQ(failed.count(), 3);
    // Replaced by a picture behind the service's back: the changed file is decoded.
    picture(folder, "broken.jpg", QSize(64, 48), Qt::blue);
    EXPECT_FALSE(service.failed(path, kBox));
    service.request(path, kBox);
    settle(service);
    EXPECT_EQ(service.decodeCount(), 4);
    ASSERT_EQ(ready.count(), 1);
    const QColor shown = service.cached(path, kBox).pixelColor(40, 30); // a JPEG: nearly blue
    EXPECT_GT(shown.blue(), 240);
    EXPECT_LT(shown.red() + shown.green(), 16);
}

TEST(ThumbnailService, CancelledGroupsAreNotDecoded)
{
    TempDir folder;
    std::vector<QString> paths;
    for (int i = 0; i < 40; ++i)
        paths.push_back(picture(folder, "p" + std::to_string(i) + ".png", QSize(32, 24)));
    ThumbnailService service(nullptr, 1);
    for (const QString& path : paths)
        service.request(path, kBox, 1);
    service.request(paths.front(), QSize(60, 45), 2);
    service.cancelAllExcept(2);
    settle(service);
    // At most the decode already running when the group was dropped, and group 2's one.
    EXPECT_LE(service.decodeCount(), 2);
    EXPECT_FALSE(service.cached(paths.front(), QSize(60, 45)).isNull());
    // Asked for again, a cancelled picture is decoded after all.
    service.request(paths.back(), kBox, 1);
    settle(service);
    EXPECT_FALSE(service.cached(paths.back(), kBox).isNull());
}

TEST(ThumbnailService, DestroyingTheServiceWhileItWorksIsSafe)
{
    TempDir folder;
    std::vector<QString> paths;
    for (int i = 0; i < 20; ++i)
        paths.push_back(picture(folder, "q" + std::to_string(i) + ".png", QSize(200, 150)));
    {
        ThumbnailService service(nullptr, 2);
        for (const QString& path : paths)
            service.request(path, kBox);
    }
    QCoreApplication::processEvents(); // deliveries for the dead service are dropped
    SUCCEED();
}

} // namespace
