/*
 * Tests photo items and slideshows: adding pictures to a project and the refusals, rotated working
 * copies in the temp folder, thumbnails, letterboxed covers, removal and reordering, file size
 * texts, copied effect settings and overlays. The PhotoTest fixture builds a project with one
 * slideshow named Show inside a fresh temp directory and counts cover-change callbacks; the free
 * TESTs build their own slideshows from memory photos. Pixel checks use tolerant colour tests so
 * that JPEG output passes too.
 */
#include "core/random.h"
#include "model/file_names.h"
#include "model/project.h"
#include "model_fixtures.h"
#include "raster/raster_image.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>
#include <set>

namespace pictavo {
namespace {

using test::memoryPhoto;
using test::writePicture;

// Gives a null QImage when the file is missing or unreadable.
QImage loadImage(const std::string& path)
{
    return QImage(QString::fromStdString(path));
}

bool isWhite(QRgb pixel)
{
    // Near-white on all three channels, so letterbox borders still pass after JPEG compression.
    return qRed(pixel) > 245 && qGreen(pixel) > 245 && qBlue(pixel) > 245;
}

// Mostly red / mostly blue, tolerant of JPEG noise.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 150 && qBlue(pixel) < 100;
}
bool isBlue(QRgb pixel)
{
    return qBlue(pixel) > 150 && qRed(pixel) < 100;
}

// A picture whose left half is red and right half blue.
bool writeHalves(const std::string& path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // Blue first, then the first width / 2 columns are painted red; for 40 x 20 those are columns
    // 0..19.
    image.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image.save(QString::fromStdString(path));
}

class PhotoTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Project_1 and its temp folder must exist before rotations save working copies there.
        working_ = dir_.path() + "/Project_1";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(working_ + "/temp")));
        project_.folders() = ProjectFolders::forWorkingFolder(working_);
        project_.defaults().tempFolder = project_.folders().tempFolder;
        project_.defaults().outputFolder = project_.folders().outputFolder;
        // Counts every cover change the project reports, so tests can check when the cover is
        // regenerated.
        project_.setCoverChangedObserver([this](Slideshow&) { ++coverChanges_; });
        ASSERT_EQ(project_.addSlideshow("Show"), 0);
        show_ = project_.slideshow(0);
        // Cleared after setup so each test sees only the flags its own steps raise.
        project_.setModified(false);
        project_.setRefreshNeeded(false);
    }

    std::string picture(const std::string& name, QSize size = QSize(40, 30),
                        QColor colour = QColor(200, 30, 30))
    {
        // A failed write is reported, but the test goes on with the path.
        const std::string path = dir_.file(name);
        EXPECT_TRUE(writePicture(path, size, colour)) << path;
        return path;
    }

    // 0 when the photo is added, 1 when it is refused.
    int add(const std::string& path) { return show_->addPhoto(path, project_.defaults()); }

    test::TempDir dir_;
    std::string working_;
    Project project_;
    Slideshow* show_ = nullptr;
    int coverChanges_ = 0;
};

TEST_F(PhotoTest, AddPhotoFillsTheItem)
{
    const std::string path = picture("red.png");
    project_.defaults().effect.displaySeconds = 4;
    project_.defaults().effect.imageEffectMode = kImageEffectModePan;
    project_.defaults().videoStandard = kVideoStandardPal;
    ASSERT_EQ(add(path), 0);
    EXPECT_TRUE(project_.modified());
    const PhotoItem& photo = *show_->photo(0);
    EXPECT_EQ(photo.originalPath, path);
    EXPECT_EQ(photo.workingPath, path);
    EXPECT_EQ(photo.displayName, "red.png");
    EXPECT_EQ(photo.fileSize,
              static_cast<std::uint64_t>(QFileInfo(QString::fromStdString(path)).size()));
    // The test expects a 40 x 30 one-colour PNG to show as 1KB.
    EXPECT_EQ(photo.sizeText, "1KB");
    EXPECT_GT(photo.modifiedTime, 0);
    EXPECT_FALSE(photo.typeName.empty());
    EXPECT_EQ(photo.startText, "00:00:00");
    EXPECT_EQ(photo.settings.effect.displaySeconds, 4);
    EXPECT_EQ(photo.settings.videoStandard, kVideoStandardPal);
    EXPECT_EQ(photo.settings.tempFolder, working_ + "/temp");
    // Pan mode draws an effect id in 0..7.
    EXPECT_GE(photo.settings.effect.imageEffectId, 0);
    EXPECT_LE(photo.settings.effect.imageEffectId, 7);
    EXPECT_EQ(show_->totalFrames(), 25);

    // The first photo becomes the cover: an 80 x 60 BMP in the temp folder.
    EXPECT_EQ(coverChanges_, 1);
    // Making the first cover also raises refreshNeeded.
    EXPECT_TRUE(project_.refreshNeeded());
    EXPECT_EQ(photo.thumbnailSize, kCoverThumbnailSize);
    const QImage cover = loadImage(show_->coverPath());
    EXPECT_EQ(cover.size(), QSize(80, 60));
    EXPECT_EQ(show_->coverPath(), working_ + "/temp/cover_Show.bmp");

    // A second photo leaves the cover and the callback count as they were; the test expects it to
    // start at 6 s.
    ASSERT_EQ(add(picture("second.png")), 0);
    EXPECT_EQ(coverChanges_, 1);
    EXPECT_EQ(show_->photo(1)->startSeconds, 6);
}

TEST_F(PhotoTest, AddPhotoRefusals)
{
    const std::string text = dir_.file("notes.jpg");
    ASSERT_TRUE(test::writeFile(text, "this is not a picture\n"));
    const std::string wrongKind = dir_.file("photo.xyz");
    ASSERT_TRUE(writePicture(dir_.file("photo.png"), QSize(8, 8)));
    QFile::copy(QString::fromStdString(dir_.file("photo.png")), QString::fromStdString(wrongKind));
    const std::string truncated = dir_.file("cut.png");
    ASSERT_TRUE(test::writeFile(truncated, test::readFile(dir_.file("photo.png")).substr(0, 12)));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir_.file("folder.png"))));

    // Refused in turn: the empty path, a missing file, text named .jpg, a PNG named .xyz, a PNG
    // cut to 12 bytes and a folder named .png.
    for (const std::string& path : {std::string(), dir_.file("missing.png"), text, wrongKind,
                                    truncated, dir_.file("folder.png")}) {
        // Reset every time to show that even a refused add marks the project modified.
        project_.setModified(false);
        EXPECT_EQ(add(path), 1) << path;
        EXPECT_TRUE(project_.modified());
    }
    EXPECT_EQ(show_->photoCount(), 0);
    EXPECT_EQ(coverChanges_, 0);
}

TEST_F(PhotoTest, SameFileAgainOnlyAfterItsCopyMoved)
{
    const std::string path = picture("same.png");
    ASSERT_EQ(add(path), 0);
    // Adding the same path again is refused while a photo's working path is that file.
    EXPECT_EQ(add(path), 1);
    ASSERT_EQ(show_->photo(0)->rotateLeft(working_), 0);
    EXPECT_NE(show_->photo(0)->workingPath, path);
    // Once rotation has moved the working copy into temp, the original path is accepted once more,
    // until this second photo claims it.
    EXPECT_EQ(add(path), 0);
    EXPECT_EQ(add(path), 1);
    EXPECT_EQ(show_->photoCount(), 2);
}

TEST_F(PhotoTest, RotationsTurnTheWorkingCopy)
{
    const std::string upper = dir_.file("PIC.JPG");
    ASSERT_TRUE(writeHalves(upper, QSize(40, 20)));
    // Kept to show that rotation never writes to the original file.
    const std::string original = test::readFile(upper);
    ASSERT_EQ(add(upper), 0);
    PhotoItem& photo = *show_->photo(0);

    // A left turn of the 40 x 20 picture gives 20 x 40 in the temp folder, keeping the file name.
    ASSERT_EQ(photo.rotateLeft(working_), 0);
    EXPECT_EQ(photo.workingPath, working_ + "/temp/PIC.JPG");
    EXPECT_EQ(photo.originalPath, upper);
    EXPECT_EQ(test::readFile(upper), original);
    QImage turned = loadImage(photo.workingPath);
    ASSERT_EQ(turned.size(), QSize(20, 40));
    // The counter-clockwise turn brings the right, blue half to the top.
    EXPECT_TRUE(isBlue(turned.pixel(10, 5))); // the right side went up
    EXPECT_TRUE(isRed(turned.pixel(10, 34)));

    // Turning again works on the photo's own copy.
    ASSERT_EQ(photo.rotateRight(working_), 0);
    // Two right turns after one left turn equal one right turn from the original, so the red left
    // half is now on top; the copy is overwritten, leaving a single PIC file.
    ASSERT_EQ(photo.rotateRight(working_), 0);
    EXPECT_EQ(photo.workingPath, working_ + "/temp/PIC.JPG");
    turned = loadImage(photo.workingPath);
    ASSERT_EQ(turned.size(), QSize(20, 40));
    EXPECT_TRUE(isRed(turned.pixel(10, 5))); // the left side went up
    EXPECT_TRUE(isBlue(turned.pixel(10, 34)));
    EXPECT_EQ(QDir(QString::fromStdString(working_ + "/temp")).entryList({"PIC*"}).size(), 1);
}

TEST_F(PhotoTest, RotationRefusals)
{
    PhotoItem unknown;
    const std::string scan = dir_.file("scan.xyz");
    ASSERT_TRUE(writeHalves(dir_.file("scan.png"), QSize(8, 4)));
    QFile::copy(QString::fromStdString(dir_.file("scan.png")), QString::fromStdString(scan));
    ASSERT_TRUE(unknown.create(scan));
    // The .xyz extension is refused, and the working path stays the original.
    EXPECT_EQ(unknown.rotateLeft(working_), -1);
    EXPECT_EQ(unknown.rotateRight(working_), -1);
    EXPECT_EQ(unknown.workingPath, scan);

    PhotoItem broken;
    const std::string bad = dir_.file("bad.png");
    ASSERT_TRUE(test::writeFile(bad, "not a png"));
    ASSERT_TRUE(broken.create(bad));
    // Content that is not a PNG fails to decode, again without changing the working path.
    EXPECT_EQ(broken.rotateLeft(working_), -1);
    EXPECT_EQ(broken.workingPath, bad);

    // No temp folder to save into.
    PhotoItem homeless;
    ASSERT_TRUE(homeless.create(picture("fine.png")));
    // The given folder does not exist, so there is no temp folder to save into.
    EXPECT_EQ(homeless.rotateLeft(dir_.file("no such folder")), -1);
    EXPECT_EQ(homeless.workingPath, dir_.file("fine.png"));
}

TEST_F(PhotoTest, SameNameFromTwoFoldersKeepsTwoCopies)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir_.file("a"))));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir_.file("b"))));
    const std::string first = picture("a/same.png", QSize(40, 30), Qt::red);
    const std::string second = picture("b/same.png", QSize(40, 30), Qt::blue);
    ASSERT_EQ(add(first), 0);
    ASSERT_EQ(add(second), 0);
    PhotoItem& one = *show_->photo(0);
    PhotoItem& two = *show_->photo(1);
    ASSERT_EQ(one.rotateLeft(working_), 0);
    ASSERT_EQ(two.rotateLeft(working_), 0);
    EXPECT_NE(one.workingPath, two.workingPath);
    EXPECT_EQ(folderOf(one.workingPath), working_ + "/temp");
    EXPECT_EQ(folderOf(two.workingPath), working_ + "/temp");
    // The second copy named same.png gets a _1 suffix.
    EXPECT_EQ(two.workingPath, working_ + "/temp/same_1.png");
    EXPECT_EQ(one.displayName, two.displayName);
    EXPECT_TRUE(isRed(loadImage(one.workingPath).pixel(1, 1)));
    EXPECT_TRUE(isBlue(loadImage(two.workingPath).pixel(1, 1)));

    // Each keeps its own copy when turned again and when the temp folder moves.
    ASSERT_EQ(one.rotateRight(working_), 0);
    // Turning the first photo again reuses same.png and leaves same_1.png untouched.
    EXPECT_EQ(one.workingPath, working_ + "/temp/same.png");
    EXPECT_TRUE(isRed(loadImage(one.workingPath).pixel(1, 1)));
    EXPECT_TRUE(isBlue(loadImage(two.workingPath).pixel(1, 1)));
    // rebase swaps only the folder of working copies; originalPath stays as it was.
    show_->rebase("/moved/temp");
    EXPECT_EQ(one.workingPath, "/moved/temp/same.png");
    EXPECT_EQ(two.workingPath, "/moved/temp/same_1.png");
    EXPECT_EQ(one.originalPath, first);
}

TEST_F(PhotoTest, RebaseMovesOnlyWorkingCopies)
{
    PhotoItem untouched;
    ASSERT_TRUE(untouched.create(picture("plain.png")));
    // A photo whose working path is still its original is not moved by rebase.
    untouched.rebase("/elsewhere");
    EXPECT_EQ(untouched.workingPath, dir_.file("plain.png"));
}

TEST_F(PhotoTest, ThumbnailSizesAndForce)
{
    PhotoItem photo;
    ASSERT_TRUE(photo.create(picture("t.png", QSize(64, 48))));
    // A newly created photo has no thumbnail.
    EXPECT_EQ(photo.thumbnailSize, kNoThumbnail);
    for (int index = 0; index < 4; ++index) {
        ASSERT_TRUE(photo.makeThumbnail(index, true));
        EXPECT_EQ(photo.thumbnailSize, index);
        EXPECT_EQ(photo.thumbnail.size(), kThumbnailSizes[index]);
        EXPECT_FALSE(photo.thumbnail.hasAlphaChannel());
    }
    // Without force an existing thumbnail is kept, even when another size index is asked for.
    EXPECT_TRUE(photo.makeThumbnail(0, false)); // one exists: kept as it is
    EXPECT_EQ(photo.thumbnailSize, 3);
    // Indexes outside 0..3 fail and leave the thumbnail as it was.
    EXPECT_FALSE(photo.makeThumbnail(4, true));
    EXPECT_FALSE(photo.makeThumbnail(-1, true));
    EXPECT_EQ(photo.thumbnailSize, 3);

    photo.workingPath = dir_.file("gone.png");
    // A missing file fails and clears the thumbnail.
    EXPECT_FALSE(photo.makeThumbnail(1, true));
    EXPECT_EQ(photo.thumbnailSize, kNoThumbnail);
    EXPECT_TRUE(photo.thumbnail.isNull());
}

TEST_F(PhotoTest, LetterBoxOnWhite)
{
    struct Case {
        QSize picture;
        QSize box;
        QRect drawn; // where the picture lies; the rest is white
    };
    // The picture is scaled to fit and centred. 1000 x 250 in 80 x 60: scale 0.08 gives 80 x 20 at
    // y = (60 - 20) / 2 = 20. 250 x 1000: scale 0.06 gives 15 x 60 at x = 32. 40 x 30 is enlarged
    // to fill 160 x 120. 1500 x 1000 in 60 x 45: scale 0.04 gives 60 x 40 at y = 2.
    const Case cases[] = {
        {QSize(1000, 250), QSize(80, 60), QRect(0, 20, 80, 20)},
        {QSize(250, 1000), QSize(80, 60), QRect(32, 0, 15, 60)},
        {QSize(40, 30), QSize(160, 120), QRect(0, 0, 160, 120)},
        {QSize(1500, 1000), QSize(60, 45), QRect(0, 2, 60, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        const std::string path = picture("box.png", c.picture, Qt::red);
        const QImage boxed = letterBoxedPicture(path, c.box);
        ASSERT_EQ(boxed.size(), c.box);
        for (int y = 0; y < c.box.height(); ++y) {
            for (int x = 0; x < c.box.width(); ++x) {
                const QRgb pixel = boxed.pixel(x, y);
                // A one-pixel band on each side of the drawn edge is not checked, since scaling
                // blends red and white there.
                if (c.drawn.adjusted(1, 1, -1, -1).contains(x, y)) {
                    ASSERT_TRUE(isRed(pixel)) << x << "," << y;
                } else if (!c.drawn.adjusted(-1, -1, 1, 1).contains(x, y)) {
                    ASSERT_TRUE(isWhite(pixel)) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(PhotoTest, TransparentPicturesSitOnWhite)
{
    QImage clear(20, 20, QImage::Format_ARGB32);
    // Fully transparent pixels must come out white, not black.
    clear.fill(Qt::transparent);
    const std::string path = dir_.file("clear.png");
    ASSERT_TRUE(clear.save(QString::fromStdString(path)));
    const QImage boxed = letterBoxedPicture(path, QSize(60, 45));
    ASSERT_FALSE(boxed.isNull());
    EXPECT_TRUE(isWhite(boxed.pixel(30, 22)));
}

TEST_F(PhotoTest, CoverOfAWidePhoto)
{
    ASSERT_EQ(add(picture("wide.jpg", QSize(1000, 250), Qt::red)), 0);
    const QImage cover = loadImage(show_->coverPath());
    ASSERT_EQ(cover.size(), QSize(80, 60));
    // The same letterbox as the first LetterBox case: red rows 20..39, white above and below.
    EXPECT_TRUE(isWhite(cover.pixel(40, 10)));
    EXPECT_TRUE(isRed(cover.pixel(1, 30)));
    EXPECT_TRUE(isRed(cover.pixel(78, 21)));
    EXPECT_TRUE(isWhite(cover.pixel(40, 50)));
}

TEST_F(PhotoTest, CoverIndexBeyondTheLastPhoto)
{
    for (const char* name : {"p0.png", "p1.png", "p2.png"})
        ASSERT_EQ(add(picture(name)), 0);
    // Deleted so the test can show whether setCoverIndex writes it again.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(show_->coverPath())));
    coverChanges_ = 0;
    // Index 5 is past the last photo: the call returns 2 but stores 5, writes no cover file and
    // fires no callback.
    EXPECT_EQ(show_->setCoverIndex(5), 2);
    EXPECT_EQ(show_->coverIndex(), 5);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(show_->coverPath())));
    EXPECT_EQ(coverChanges_, 0);
    // coverPhoto falls back to the last photo and, as the next check shows, brings the stored
    // index down to 2.
    EXPECT_EQ(show_->coverPhoto(), show_->photo(2));
    EXPECT_EQ(show_->coverIndex(), 2);

    // A valid index returns 0, writes the cover and notifies once.
    EXPECT_EQ(show_->setCoverIndex(1), 0);
    EXPECT_EQ(coverChanges_, 1);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(show_->coverPath())));
}

TEST_F(PhotoTest, RemovePhotosCoverRule)
{
    struct Case {
        int cover;
        int expectedCover;
        std::vector<std::string> left;
    };
    // Removing indices 0 and 2 (a and c) leaves b and d; a cover on a removed photo (2) becomes 0,
    // while covers 1 and 0 keep their values.
    const Case cases[] = {
        {2, 0, {"b", "d"}},
        {1, 1, {"b", "d"}},
        {0, 0, {"b", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cover);
        Slideshow show("S", "", &project_);
        for (const char* name : {"a", "b", "c", "d"})
            show.appendPhoto(memoryPhoto(name));
        show.setCoverIndexValue(c.cover);
        show.removePhotos({0, 2});
        std::vector<std::string> left;
        for (int i = 0; i < show.photoCount(); ++i)
            left.push_back(show.photo(i)->displayName);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(show.coverIndex(), c.expectedCover);
        // Total frames are recomputed for the two photos left.
        EXPECT_EQ(show.totalFrames(), 150);
    }
}

TEST(MovePhotos, Orders)
{
    struct Case {
        std::vector<int> list;
        int target;
        bool before;
        std::string order;
        int result;
        std::vector<int> rewritten;
    };
    // Photos A..G; list holds the indices to move before or after target, and movePhotos rewrites
    // it in place. Moving A and B before D gives CABDEFG with result 3; an index of 9 or a target
    // of 7 gives -1, though in the first of those cases the valid A is still moved.
    const Case cases[] = {
        {{0, 1}, 3, true, "CABDEFG", 3, {2, 2}},  {{0, 1}, 3, false, "CDBAEFG", 1, {3, 2}},
        {{4, 5}, 1, false, "ABFECDG", 1, {2, 2}}, {{4, 5}, 1, true, "AEFBCDG", 3, {1, 2}},
        {{6}, 0, true, "GABCDEF", 1, {0}},        {{2}, 2, true, "ABCDEFG", 2, {1}},
        {{0, 9}, 3, true, "BCADEFG", -1, {2, 9}}, {{0}, 7, true, "ABCDEFG", -1, {0}},
    };
    for (const Case& c : cases) {
        Slideshow show("S", "");
        for (char name = 'A'; name <= 'G'; ++name)
            show.appendPhoto(memoryPhoto(std::string(1, name)));
        std::vector<int> list = c.list;
        const int result = show.movePhotos(list, c.target, c.before);
        std::string order;
        for (int i = 0; i < show.photoCount(); ++i)
            order += show.photo(i)->displayName;
        SCOPED_TRACE(testing::Message() << c.order);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(list, c.rewritten);
        // The test expects the second photo to start at 5 s in every order, since all memory
        // photos share a 3 s display and a 2 s transition.
        EXPECT_EQ(show.photo(1)->startSeconds, 5);
    }
}

TEST(FileSizeText, Table)
{
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // Up to 1048576 bytes the text is whole KB, up to 1073741824 whole MB, and above that GB with
    // one decimal; 1025 bytes still shows 1KB, and a value with only the top bit set shows 0KB.
    const Case cases[] = {
        {0, "0KB"},
        {1, "1KB"},
        {1024, "1KB"},
        {1025, "1KB"},
        {2048, "2KB"},
        {1048576, "1024KB"},
        {1048577, "1MB"},
        {1073741824, "1024MB"},
        {1073741825, "1.0GB"},
        {1610612736, "1.5GB"},
        {4294967296ull, "4.0GB"},
        {5905580032ull, "5.5GB"},
        {0x8000000000000000ull, "0KB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileSizeText(c.bytes), c.text) << c.bytes;
}

TEST(PhotoSettingsCopy, DrawsEffectsAndTransitionsPerPhoto)
{
    // Seeding again after the Project is built fixes where the later random draws start.
    seedRandom(7);
    Project project;
    seedRandom(7);
    ASSERT_EQ(project.addSlideshow("S"), 0);
    Slideshow& show = *project.slideshow(0);
    for (int i = 0; i < 12; ++i)
        show.appendPhoto(memoryPhoto("p" + std::to_string(i)));

    project.defaults().effect.transition = TransitionSettings::createDefault(kTransitionRandom);
    project.defaults().effect.imageEffectMode = kImageEffectModePanZoom;
    project.defaults().tempFolder = "/t";
    show.photo(0)->settings.workingPathField = "kept";
    // Every photo takes the defaults; the test expects workingPathField to survive this.
    project.applyDefaultsToAllPhotos();
    std::set<int> types;
    for (int i = 0; i < show.photoCount(); ++i) {
        const PhotoSettings& settings = show.photo(i)->settings;
        // A random default resolves to a concrete transition per photo, each owning its own copy.
        EXPECT_TRUE(isConcreteTransition(settings.effect.transitionType()));
        EXPECT_NE(settings.effect.transition.get(), project.defaults().effect.transition.get());
        EXPECT_LE(settings.effect.imageEffectId, 17);
        EXPECT_EQ(settings.effect.imageEffectMode, kImageEffectModePanZoom);
        EXPECT_EQ(settings.tempFolder, "/t");
        types.insert(settings.effect.transitionType());
    }
    // With 12 photos, more than one transition type must appear.
    EXPECT_GT(types.size(), 1u);
    EXPECT_EQ(show.photo(0)->settings.workingPathField, "kept");
    EXPECT_EQ(project.defaults().effect.transitionType(), kTransitionRandom);

    std::vector<int> all;
    for (int i = 0; i < show.photoCount(); ++i)
        all.push_back(i);
    // Setting the mode redraws the effect id (0..7 for Pan, kImageEffectNone for None), while the
    // stored mode stays PanZoom, as the checks below expect.
    show.setImageEffectMode(all, kImageEffectModeNone);
    show.setImageEffectMode({0, 1, 2}, kImageEffectModePan);
    for (int i = 0; i < show.photoCount(); ++i) {
        const PhotoEffect& effect = show.photo(i)->settings.effect;
        if (i < 3) {
            EXPECT_GE(effect.imageEffectId, 0);
            EXPECT_LE(effect.imageEffectId, 7);
        } else {
            EXPECT_EQ(effect.imageEffectId, kImageEffectNone);
        }
        EXPECT_EQ(effect.imageEffectMode, kImageEffectModePanZoom);
    }

    auto random = TransitionSettings::createDefault(kTransitionRandom);
    // A random transition given here still resolves to a concrete one, while a concrete transition
    // is copied as an equal value.
    show.setTransition({0, 1}, *random);
    EXPECT_TRUE(isConcreteTransition(show.photo(0)->settings.effect.transitionType()));
    auto door = TransitionSettings::createRandom(kTransitionDoor);
    show.setTransition({2}, *door);
    EXPECT_EQ(*show.photo(2)->settings.effect.transition, *door);
}

TEST(PhotoEffectValue, CopiesOwnTheirTransition)
{
    PhotoEffect effect;
    EXPECT_EQ(effect.transitionType(), kTransitionAlpha);
    EXPECT_EQ(effect.imageEffectId, kImageEffectNone);
    effect.transition = TransitionSettings::createRandom(kTransitionWipe);
    // Copy construction and assignment both clone the transition rather than share the pointer.
    PhotoEffect copy = effect;
    ASSERT_NE(copy.transition.get(), effect.transition.get());
    EXPECT_EQ(*copy.transition, *effect.transition);
    PhotoSettings settings;
    settings.effect = copy;
    EXPECT_NE(settings.effect.transition.get(), copy.transition.get());
}

TEST(PhotoEdits, OverlaysAppendOnlyTheirKinds)
{
    PhotoItem photo;
    TextOverlay text;
    text.text = "Hello";
    // Text and image overlays are appended; the crop and rotate edits passed to addOverlay are
    // not.
    photo.addOverlay(text);
    ImageOverlay image;
    image.imageName = "/deco/star.png";
    photo.addOverlay(PhotoEdit::image(image));
    photo.addOverlay(PhotoEdit::crop(CropEdit{}));
    photo.addOverlay(PhotoEdit::simple(PhotoEditKind::Rotate180));
    ASSERT_EQ(photo.edits.size(), 2u);
    EXPECT_EQ(photo.edits[0].kind, PhotoEditKind::Text);
    EXPECT_EQ(photo.edits[0].textOverlay()->text, "Hello");
    EXPECT_EQ(photo.edits[1].imageOverlay()->imageName, "/deco/star.png");
    EXPECT_EQ(photo.edits[1].textOverlay(), nullptr);
    // Element names match the enumerator names.
    EXPECT_STREQ(photoEditElementName(PhotoEditKind::FlipVertically), "FlipVertically");
}

// Pictures as phones and the web save them are photos like any other: added, thumbnailed,
// turned (the working copy keeps the format) and decoded for a frame.
TEST_F(PhotoTest, PhoneAndWebFormatsAreAddedThumbnailedAndTurned)
{
    QImage halves(40, 20, QImage::Format_RGB32);
    halves.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            halves.setPixel(x, y, qRgb(255, 0, 0));
    // The same halves picture goes through saving, adding, thumbnailing, a left turn and decoding
    // in each format.
    for (const char* extension : {"heic", "avif", "webp"}) {
        SCOPED_TRACE(extension);
        const std::string path = dir_.file(std::string("phone.") + extension);
        ASSERT_TRUE(saveImage(halves, path).ok());
        const int before = show_->photoCount();
        ASSERT_EQ(add(path), 0);
        PhotoItem& photo = *show_->photo(before);
        ASSERT_TRUE(photo.makeThumbnail(1, true));
        EXPECT_TRUE(isRed(photo.thumbnail.pixel(20, 30)));
        EXPECT_TRUE(isBlue(photo.thumbnail.pixel(60, 30)));
        ASSERT_EQ(photo.rotateLeft(working_), 0);
        // The rotated working copy keeps its format's extension.
        EXPECT_EQ(imageExtension(photo.workingPath), extension);
        const DecodedImage turned = decodeImage(photo.workingPath, QSize(720, 480));
        ASSERT_TRUE(turned.ok()) << turned.error;
        // decodeImage reports the picture's full size, 20 x 40 after the turn, apart from the 720
        // x 480 box asked for.
        EXPECT_EQ(turned.fullSize, QSize(20, 40));
        EXPECT_TRUE(isBlue(turned.image.pixel(10, 5)));
        EXPECT_TRUE(isRed(turned.image.pixel(10, 34)));
    }
}

} // namespace
} // namespace pictavo
