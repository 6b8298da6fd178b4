/*
 * Tests for PhotoEditCanvas, which fits a photo into a display area with a scale factor, records
 * crops, turns, flips and text overlays as a list of ops, and saves the edited picture as a
 * working copy in a temp folder. Each test writes a lossless pattern picture, opens it with
 * openPhoto (or loadPhoto followed by openLoaded), edits it through the canvas and checks sizes,
 * scale and crop rectangle. Pixels are then compared against Qt turns and copies of the original,
 * replaying the ops with EditedPicture::replayed or reading back the saved file. Saving updates
 * the PhotoItem's edit list and working path, and reopening the photo restores both its ops and
 * its picture.
 */
#include "edit/photo_edit_canvas.h"

#include "edit/overlay.h"

#include "model/photo_item.h"
#include "raster/raster_image.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using Box = PhotoEditCanvas::Box;

// A picture whose every pixel has its own colour, so that any turn or flip shows.
QImage patternPicture(int width, int height)
{
    // Red rises with x and green with y. Blue mixes both modulo 256, so no two nearby pixels
    // match. std::max(..., 1) avoids a division by zero for a picture one pixel wide or high; with
    // width 9, x = 8 gives 255.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb(x * 255 / std::max(width - 1, 1), y * 255 / std::max(height - 1, 1),
                                (x * 7 + y * 13) % 256));
    return image;
}

// Writes the picture as a PNG (lossless) and returns a photo for it.
PhotoItem writePhoto(const std::string& path, const QImage& image)
{
    // mkpath creates the parent folders, so nested names such as "one/p.png" can be written.
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value; a failed save still marks the test as failed.
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    PhotoItem photo;
    EXPECT_TRUE(photo.create(path));
    return photo;
}

// Decodes through the application's own decodeImage and converts to RGB32, so results are compared
// with RGB32 pattern pictures in the same format.
QImage readBack(const std::string& path)
{
    DecodedImage decoded = decodeImage(path);
    EXPECT_TRUE(decoded.ok()) << decoded.error;
    return decoded.image.convertToFormat(QImage::Format_RGB32);
}

// Reduces edits to their kinds, so tests check the order of recorded edits without their
// parameters.
std::vector<PhotoEditKind> kindsOf(const std::vector<PhotoEdit>& edits)
{
    std::vector<PhotoEditKind> kinds;
    for (const PhotoEdit& edit : edits)
        kinds.push_back(edit.kind);
    return kinds;
}

// Each test gets a fresh TempDir. tempFolder is where the canvas writes working copies; neither
// folder is created here.
class PhotoEditCanvasTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string workingFolder = dir.file("work");
    std::string tempFolder = workingFolder + "/temp";
};

TEST_F(PhotoEditCanvasTest, FitsPhotoIntoPictureAreaByItsShape)
{
    struct Case {
        QSize size;
        int displayWidth;
        int displayHeight;
        float scale;
    };
    // The display area behaves as 660 by 480. For 4000x3000 (ratio 1.33, below 1.375) height
    // limits: 480 high, 4000*480/3000 = 640 wide, scale 4000/640 = 6.25. For 1000x500 (ratio 2)
    // width limits: 660 wide, 330 high. A 300x600 photo is shown smaller than its pixels, at
    // 240x480.
    const Case cases[] = {
        {QSize(4000, 3000), 640, 480, 6.25f},
        {QSize(1000, 500), 660, 330, 1000.0f / 660.0f},
        {QSize(300, 600), 240, 480, 600.0f / 480.0f},
        {QSize(660, 480), 660, 480, 1.0f},
    };
    for (const Case& c : cases) {
        const PhotoItem photo =
            writePhoto(dir.file("fit.png"), patternPicture(c.size.width(), c.size.height()));
        PhotoEditCanvas canvas;
        EXPECT_EQ(canvas.openPhoto(photo, tempFolder), "");
        EXPECT_EQ(canvas.displayWidth(), c.displayWidth) << c.size.width();
        EXPECT_EQ(canvas.displayHeight(), c.displayHeight) << c.size.width();
        EXPECT_FLOAT_EQ(canvas.scale(), c.scale) << c.size.width();
        EXPECT_EQ(canvas.displayImage().size(), QSize(c.displayWidth, c.displayHeight));
        // A fresh canvas has its crop rectangle covering the whole display, in display coordinates
        // as left, top, right, bottom.
        EXPECT_EQ(canvas.cropRect(), (Box{0, 0, c.displayWidth, c.displayHeight}));
        EXPECT_TRUE(canvas.recordedOps().empty());
    }
}

TEST_F(PhotoEditCanvasTest, CropMapsDisplayRectangleToFullImagePixels)
{
    const QImage original = patternPicture(4000, 3000);
    const PhotoItem photo = writePhoto(dir.file("big.png"), original);
    PhotoEditCanvas canvas;
    ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
    canvas.setCropMode(true);
    // Display coordinates times scale 6.25 give 625, 312.5, 1875 and 1562.5 in the full picture,
    // so the crop is 1250 by 1250.
    canvas.setCropRect({100, 50, 300, 250});
    canvas.cropToRect();

    EXPECT_FALSE(canvas.cropMode());
    // Columns 625..1874 and rows 312..1561 of the full picture.
    EXPECT_EQ(canvas.fullSize(), QSize(1250, 1250));
    // Replaying only the recorded ops on the full original checks that the ops alone reproduce the
    // crop, apart from the canvas's reduced screen picture.
    const QImage full =
        EditedPicture::replayed(original, original.size(), canvas.recordedOps()).picture();
    EXPECT_EQ(full.size(), QSize(1250, 1250));
    EXPECT_EQ(full.pixel(0, 0), original.pixel(625, 312));
    EXPECT_EQ(full.pixel(1249, 1249), original.pixel(1874, 1561));
    // The picture decoded for the screen shows the same region.
    EXPECT_NEAR(canvas.workingImage().width(), canvas.workingImage().height(), 1);
    EXPECT_GE(canvas.workingImage().width(), 200);
    // Shown smaller at the same scale.
    EXPECT_EQ(canvas.displayImage().size(), QSize(200, 200));
    EXPECT_FLOAT_EQ(canvas.scale(), 6.25f);
    EXPECT_EQ(canvas.cropRect(), (Box{0, 0, 200, 200}));
    // The op keeps the rectangle in display coordinates exactly as it was set, not in full-image
    // pixels.
    ASSERT_EQ(canvas.recordedOps().size(), 1u);
    const CropEdit* crop = canvas.recordedOps()[0].cropEdit();
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->upleft.x, 100);
    EXPECT_EQ(crop->upleft.y, 50);
    EXPECT_EQ(crop->downright.x, 300);
    EXPECT_EQ(crop->downright.y, 250);
}

TEST_F(PhotoEditCanvasTest, SaveWritesFullSizePictureWithTurnCropAndText)
{
    const QImage original = patternPicture(1600, 1200);
    PhotoItem photo = writePhoto(dir.file("photo.png"), original);
    PhotoEditCanvas canvas;
    ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
    EXPECT_LT(canvas.workingImage().width(), 1600); // decoded for the screen
    canvas.rotateRight90();
    canvas.setCropMode(true);
    canvas.setCropRect({30, 40, 330, 440});
    canvas.cropToRect();
    Overlay* text = canvas.overlays().addText();
    ASSERT_NE(text, nullptr);
    text->text = "Summer";
    canvas.composed(); // measures the text

    // 1600 high after the turn: shown 360 x 480 at 1600 x 0.0020833334; the crop takes columns
    // 100..1099 and rows 133..1465 of the turned picture.
    const float scale = 1600 * 0.0020833334f;
    EXPECT_FLOAT_EQ(canvas.scale(), scale);
    EXPECT_EQ(canvas.fullSize(), QSize(1000, 1333));
    EXPECT_EQ(canvas.displayImage().size(), QSize(300, 400));
    QImage expected = rotateRight90(original).copy(100, 133, 1000, 1333);
    // The text is burned into the full-size picture at the canvas scale, so it covers the same
    // share of the picture as on screen.
    burnOverlay(expected, canvas.overlays().overlays()[0], scale);
    // Without this check, an overlay that drew nothing would let the comparison below pass.
    ASSERT_NE(expected, rotateRight90(original).copy(100, 133, 1000, 1333)); // the text shows

    ASSERT_EQ(canvas.savePhotoEdits(photo, tempFolder), "");
    // The saved copy holds full-resolution pixels, not the smaller screen decode.
    EXPECT_EQ(readBack(photo.workingPath), expected.convertToFormat(QImage::Format_RGB32));
    EXPECT_FALSE(canvas.changed());
}

TEST_F(PhotoEditCanvasTest, SaveRefusesPhotoReplacedSinceItWasOpened)
{
    PhotoItem photo = writePhoto(dir.file("photo.png"), patternPicture(80, 60));
    PhotoEditCanvas canvas;
    ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
    canvas.rotateLeft90();
    // The original is overwritten with a picture of another shape after opening. The save must
    // return a message and leave the photo's edits, working path and the canvas's changed flag
    // untouched.
    writePhoto(photo.originalPath, patternPicture(60, 80));
    EXPECT_NE(canvas.savePhotoEdits(photo, tempFolder), "");
    EXPECT_TRUE(photo.edits.empty());
    EXPECT_EQ(photo.workingPath, photo.originalPath);
    EXPECT_TRUE(canvas.changed());
}

TEST_F(PhotoEditCanvasTest, TurnedSmallCropIsShownFromSharperDecode)
{
    using Kind = PhotoEditKind;
    struct Case {
        const char* name;
        Box crop; // empty: no crop
        bool turn;
        bool needsDetail;
    };
    // The photo shows at scale 2.5 (1600/640), so the small crop is 120 by 90 full pixels.
    // Cropping keeps the scale, but a quarter turn refits the region to the display area. Only the
    // turned small crop then needs more pixels than the screen decode holds.
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"turn", {}, true, false},
        {"half cropped and turned", {0, 0, 320, 240}, true, false},
        {"small crop not turned", {100, 100, 148, 136}, false, false},
        {"small crop turned", {100, 100, 148, 136}, true, true},
    };
    const QImage original = patternPicture(1600, 1200);
    const PhotoItem photo = writePhoto(dir.file("photo.png"), original);
    for (const Case& c : cases) {
        PhotoEditCanvas canvas;
        // The picture is decoded by the static loadPhoto and handed in, rather than decoded inside
        // the canvas.
        ASSERT_EQ(
            canvas.openLoaded(photo, tempFolder, PhotoEditCanvas::loadPhoto(photo.originalPath)),
            "");
        // A default Box has width 0, so those cases skip the crop.
        if (c.crop.width() > 0) {
            canvas.setCropRect(c.crop);
            canvas.cropToRect();
        }
        if (c.turn)
            canvas.rotateLeft90();
        const bool lacking = canvas.workingImage().width() < canvas.displayWidth() ||
                             canvas.workingImage().height() < canvas.displayHeight();
        EXPECT_EQ(lacking, c.needsDetail) << c.name;
        // detailBound is an invalid QSize when the working image is sharp enough, and the size to
        // decode to otherwise.
        const QSize bound = canvas.detailBound();
        EXPECT_EQ(bound.isValid(), c.needsDetail) << c.name;
        if (!bound.isValid())
            continue;
        // A decode for an older revision is not taken.
        EditedPicture sharper =
            PhotoEditCanvas::loadDetail(photo.originalPath, bound, canvas.recordedOps());
        // A decode tagged with an older revision is refused. The picture is passed by copy here,
        // so it can still be moved in on the next call.
        EXPECT_FALSE(canvas.takeDetail(sharper, bound, canvas.revision() - 1)) << c.name;
        ASSERT_TRUE(canvas.takeDetail(std::move(sharper), bound, canvas.revision())) << c.name;
        // The cropped region is smaller than the display: it is shown from every pixel of the
        // photo.
        EXPECT_EQ(canvas.workingImage().size(), canvas.fullSize()) << c.name;
        // Once the detail is taken, no further decode is asked for.
        EXPECT_FALSE(canvas.detailBound().isValid()) << c.name;
        // Still the same region of the photo: columns 250..369, rows 250..339, turned left.
        const QImage full =
            EditedPicture::replayed(original, original.size(), canvas.recordedOps()).picture();
        EXPECT_EQ(full, rotateLeft90(original.copy(250, 250, 120, 90))) << c.name;
        EXPECT_EQ(canvas.workingImage().convertToFormat(QImage::Format_RGB32), full) << c.name;
        EXPECT_EQ(kindsOf(canvas.recordedOps()),
                  (std::vector<Kind>{Kind::Crop, Kind::RotateLeft90}));
    }
}

TEST_F(PhotoEditCanvasTest, EmptyCropChangesNothingButIsRecorded)
{
    const PhotoItem photo = writePhoto(dir.file("p.png"), patternPicture(66, 48));
    PhotoEditCanvas canvas;
    ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
    // Left equals right, so the rectangle has zero width.
    canvas.setCropRect({10, 10, 10, 40});
    canvas.cropToRect();
    EXPECT_EQ(canvas.fullSize(), QSize(66, 48));
    EXPECT_EQ(canvas.recordedOps().size(), 1u);
}

TEST_F(PhotoEditCanvasTest, ScreenShapeFitShrinksCropRectangleAboutItsCentre)
{
    struct Case {
        int aspectRatio;
        Box before;
        Box after;
    };
    // Constructor setting 0 locks to 4:3 and 1 to 16:9. 400x400 at 16:9 needs height 225 about
    // centre 200, giving 87.5 and 312.5, kept as 87 and 313. At 4:3 the height is 300, so 50..350.
    // 640x300 at 4:3 needs width 400 about centre 330, so 130..530.
    const Case cases[] = {
        {1, {0, 0, 400, 400}, {0, 87, 400, 313}},   // 16:9, too high
        {0, {0, 0, 400, 400}, {0, 50, 400, 350}},   // 4:3, too high
        {1, {0, 0, 640, 360}, {0, 0, 640, 360}},    // already 16:9
        {0, {10, 0, 650, 300}, {130, 0, 530, 300}}, // 4:3, too wide
        {2, {0, 0, 400, 400}, {0, 0, 400, 400}},    // unknown setting: unchanged
    };
    const PhotoItem photo = writePhoto(dir.file("p.png"), patternPicture(800, 600));
    for (const Case& c : cases) {
        PhotoEditCanvas canvas(c.aspectRatio);
        ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
        canvas.setCropMode(true);
        canvas.setCropRect(c.before);
        canvas.setScreenRatioLock(true);
        EXPECT_EQ(canvas.cropRect(), c.after) << c.aspectRatio << " " << c.before.right;
    }
}

TEST_F(PhotoEditCanvasTest, PointerDragsMoveAndResizeCropRectangle)
{
    using Grip = PhotoEditCanvas::CropGrip;
    struct Case {
        const char* name;
        int aspectRatio; // -1: no screen-ratio lock
        Box before;
        QPoint press;
        Grip grip;
        QPoint to;
        Box after;
    };
    // 300 by 200 is neither 4:3 nor 16:9, so it is used only with the lock off.
    const Box r{100, 100, 400, 300};
    const Box standard{100, 100, 400, 325}; // 4:3
    const Box wide{10, 100, 330, 280};      // 16:9
    // Pressing within a few pixels of a corner picks that grip, inside picks Move, outside picks
    // None. A drag that leaves the picture, makes the rectangle smaller than its handles or
    // crosses the opposite corner leaves the rectangle as it was.
    const Case cases[] = {
        {"corner follows pointer", -1, r, {102, 102}, Grip::TopLeft, {50, 60}, {50, 60, 400, 300}},
        {"top-right handle", -1, r, {396, 102}, Grip::TopRight, {500, 40}, {100, 40, 500, 300}},
        {"bottom-left handle", -1, r, {102, 298}, Grip::BottomLeft, {0, 480}, {0, 100, 400, 480}},
        {"pointer outside picture", -1, r, {398, 298}, Grip::BottomRight, {700, 200}, r},
        {"narrower than handles", -1, r, {102, 102}, Grip::TopLeft, {397, 200}, r},
        {"past the opposite corner", -1, r, {102, 102}, Grip::TopLeft, {450, 350}, r},
        {"move", -1, r, {200, 200}, Grip::Move, {250, 150}, {150, 50, 450, 250}},
        {"move out of picture", -1, r, {200, 200}, Grip::Move, {200, 50}, r},
        {"press outside", -1, r, {50, 50}, Grip::None, {80, 80}, r},
        {"4:3 height from pointer",
         0,
         standard,
         {398, 323},
         Grip::BottomRight,
         {420, 330},
         {100, 100, 406, 330}},
        {"4:3 width from pointer",
         0,
         standard,
         {398, 323},
         Grip::BottomRight,
         {402, 400},
         {100, 100, 402, 326}},
        {"16:9 clamped at left edge",
         1,
         wide,
         {12, 102},
         Grip::TopLeft,
         {0, 92},
         {0, 95, 330, 280}},
    };
    const PhotoItem photo = writePhoto(dir.file("p.png"), patternPicture(800, 600));
    for (const Case& c : cases) {
        // The -1 cases run with the lock off, so std::max only keeps the constructor argument
        // valid.
        PhotoEditCanvas canvas(std::max(c.aspectRatio, 0));
        ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
        canvas.setCropMode(true);
        canvas.setCropRect(c.before);
        canvas.setScreenRatioLock(c.aspectRatio >= 0);
        ASSERT_EQ(canvas.cropRect(), c.before) << c.name;
        EXPECT_EQ(canvas.pressCrop(c.press), c.grip) << c.name;
        canvas.dragCrop(c.to);
        canvas.releaseCrop();
        EXPECT_EQ(canvas.cropRect(), c.after) << c.name;
    }
}

TEST_F(PhotoEditCanvasTest, TurnAndBothFlipsGiveOriginalPixelsAndThreeEdits)
{
    const QImage original = patternPicture(9, 5);
    const PhotoItem photo = writePhoto(dir.file("p.png"), original);
    PhotoEditCanvas canvas;
    ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
    canvas.rotate180();
    // After the half turn, pixel 0,0 holds the original's opposite corner, 8,4.
    EXPECT_EQ(canvas.workingImage().pixel(0, 0), original.pixel(8, 4));
    canvas.flipHorizontally();
    // flipHorizontally mirrors top and bottom here, the same as flipRows in the kinds table below,
    // bringing the original's 8,0 to 0,0.
    EXPECT_EQ(canvas.workingImage().pixel(0, 0), original.pixel(8, 0));
    canvas.flipVertically();
    // The three edits together give back the original, yet all three stay recorded and the canvas
    // still counts as changed.
    EXPECT_EQ(canvas.workingImage().convertToFormat(QImage::Format_RGB32), original);
    EXPECT_TRUE(canvas.changed());
    EXPECT_EQ(kindsOf(canvas.recordedOps()),
              (std::vector<PhotoEditKind>{PhotoEditKind::Rotate180, PhotoEditKind::FlipHorizontally,
                                          PhotoEditKind::FlipVertically}));
}

TEST_F(PhotoEditCanvasTest, QuarterTurnRefitsDisplay)
{
    const PhotoItem photo = writePhoto(dir.file("p.png"), patternPicture(1000, 500));
    PhotoEditCanvas canvas;
    ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
    canvas.rotateRight90();
    // 1000x500 turned is 500x1000. Height limits: 480 high, 240 wide, scale 1000/480.
    EXPECT_EQ(canvas.fullSize(), QSize(500, 1000));
    EXPECT_EQ(canvas.displayWidth(), 240);
    EXPECT_EQ(canvas.displayHeight(), 480);
    EXPECT_FLOAT_EQ(canvas.scale(), 1000 * 0.0020833334f);
    EXPECT_EQ(canvas.cropRect(), (Box{0, 0, 240, 480}));
}

TEST_F(PhotoEditCanvasTest, QuickRotationIsReplayedAndKeptInSavedCopy)
{
    const QImage original = patternPicture(8, 6);
    PhotoItem photo = writePhoto(dir.file("photos/p.png"), original);
    // mkpath on temp also creates work, its parent, which rotateLeft is given.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(tempFolder)));
    ASSERT_EQ(photo.rotateLeft(workingFolder), 0);
    // The quick turn is added to the edit list by hand. Opening then shows it as the starting
    // state, so the canvas is not changed.
    photo.edits.push_back(PhotoEdit::simple(PhotoEditKind::RotateLeft90));

    PhotoEditCanvas canvas;
    ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
    EXPECT_EQ(canvas.fullSize(), QSize(6, 8));
    EXPECT_FALSE(canvas.changed());
    canvas.flipVertically();
    ASSERT_EQ(canvas.savePhotoEdits(photo, tempFolder), "");

    // The save appends the new flip after the earlier turn instead of replacing the list.
    EXPECT_EQ(kindsOf(photo.edits), (std::vector<PhotoEditKind>{PhotoEditKind::RotateLeft90,
                                                                PhotoEditKind::FlipVertically}));
    EXPECT_EQ(QFileInfo(QString::fromStdString(photo.workingPath)).suffix(), "bmp");
    EXPECT_TRUE(PhotoEditCanvas::hasWorkingCopyIn(photo, tempFolder));
    EXPECT_TRUE(photo.savedInEditor);
    EXPECT_TRUE(photo.listWrittenByEditor);
    EXPECT_EQ(readBack(photo.workingPath), flipColumns(rotateLeft90(original)));
}

TEST_F(PhotoEditCanvasTest, EachPhotoKeepsItsOwnEditsWhateverItsName)
{
    // Two photos of the same name from different folders, and a name with several dots.
    const QImage original = patternPicture(8, 6);
    PhotoItem first = writePhoto(dir.file("one/p.png"), original);
    PhotoItem second = writePhoto(dir.file("two/p.png"), original);
    PhotoItem dotted = writePhoto(dir.file("one/a.b.c.png"), original);

    PhotoEditCanvas canvas;
    ASSERT_EQ(canvas.openPhoto(first, tempFolder), "");
    canvas.rotate180();
    ASSERT_EQ(canvas.savePhotoEdits(first, tempFolder), "");
    ASSERT_EQ(canvas.openPhoto(second, tempFolder), "");
    canvas.flipHorizontally();
    ASSERT_EQ(canvas.savePhotoEdits(second, tempFolder), "");
    ASSERT_EQ(canvas.openPhoto(dotted, tempFolder), "");
    canvas.flipVertically();
    ASSERT_EQ(canvas.savePhotoEdits(dotted, tempFolder), "");
    // Two photos named p.png in different folders get working copies of their own.
    EXPECT_NE(first.workingPath, second.workingPath);

    struct Case {
        PhotoItem* photo;
        QImage expected;
        PhotoEditKind kind;
    };
    const Case cases[] = {
        {&first, rotate180(original), PhotoEditKind::Rotate180},
        {&second, flipRows(original), PhotoEditKind::FlipHorizontally},
        {&dotted, flipColumns(original), PhotoEditKind::FlipVertically},
    };
    for (const Case& c : cases) {
        // Reopening each saved photo restores its single recorded op and its edited picture from
        // the working copy.
        ASSERT_EQ(canvas.openPhoto(*c.photo, tempFolder), "");
        EXPECT_EQ(kindsOf(canvas.recordedOps()), std::vector<PhotoEditKind>{c.kind})
            << c.photo->originalPath;
        EXPECT_EQ(canvas.workingImage().convertToFormat(QImage::Format_RGB32), c.expected)
            << c.photo->originalPath;
        EXPECT_EQ(readBack(c.photo->workingPath), c.expected) << c.photo->workingPath;
    }

    // A photo whose edit list has no working copy behind it is shown as it is.
    PhotoItem unsaved = writePhoto(dir.file("three/p.png"), original);
    unsaved.edits.push_back(PhotoEdit::simple(PhotoEditKind::Rotate180));
    ASSERT_EQ(canvas.openPhoto(unsaved, tempFolder), "");
    EXPECT_TRUE(canvas.recordedOps().empty());
    EXPECT_EQ(canvas.workingImage().convertToFormat(QImage::Format_RGB32), original);
}

TEST_F(PhotoEditCanvasTest, ResetClearsEditListButKeepsEarlierWorkingCopy)
{
    const QImage original = patternPicture(8, 6);
    PhotoItem photo = writePhoto(dir.file("p.png"), original);
    PhotoEditCanvas canvas;
    ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
    canvas.rotate180();
    ASSERT_EQ(canvas.savePhotoEdits(photo, tempFolder), "");
    const std::string copy = photo.workingPath;

    ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
    // Reset empties the edit list and the canvas ops, but keeps the earlier working copy and the
    // photo's working path.
    ASSERT_EQ(canvas.resetPhotoEdits(photo), "");
    // Cancel: the dialog closes without saving.
    EXPECT_TRUE(photo.edits.empty());
    EXPECT_TRUE(canvas.recordedOps().empty());
    EXPECT_EQ(canvas.workingImage().convertToFormat(QImage::Format_RGB32), original);
    EXPECT_EQ(photo.workingPath, copy);
    EXPECT_EQ(readBack(copy), rotate180(original));
}

// Every save writes a copy of its own and leaves the one before as it was, so that undoing the
// save shows the picture from before.
TEST_F(PhotoEditCanvasTest, SavingAgainWritesANewCopyAndKeepsTheOneBefore)
{
    PhotoItem photo = writePhoto(dir.file("p.png"), patternPicture(30, 20));
    PhotoEditCanvas canvas;
    ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
    canvas.flipHorizontally();
    ASSERT_EQ(canvas.savePhotoEdits(photo, tempFolder), "");
    const std::string path = photo.workingPath;
    const std::string bytes = test::readFile(path);
    canvas.flipVertically();
    ASSERT_EQ(canvas.savePhotoEdits(photo, tempFolder), "");
    // The second save takes a new path, and the first file keeps its bytes.
    EXPECT_NE(photo.workingPath, path);
    EXPECT_EQ(test::readFile(path), bytes);
    EXPECT_NE(test::readFile(photo.workingPath), bytes);
    // One file for each save.
    EXPECT_EQ(QDir(QString::fromStdString(tempFolder)).entryList(QDir::Files).size(), 2);
}

TEST_F(PhotoEditCanvasTest, UnreadablePhotoGivesMessageAndEmptyPicture)
{
    ASSERT_TRUE(test::writeFile(dir.file("broken.jpg"), "not a picture"));
    PhotoItem photo;
    ASSERT_TRUE(photo.create(dir.file("broken.jpg")));
    PhotoEditCanvas canvas;
    // The message names the path that failed to load.
    EXPECT_EQ(canvas.openPhoto(photo, tempFolder), "Can not load file " + dir.file("broken.jpg"));
    EXPECT_TRUE(canvas.workingImage().isNull());
    // Every operation works on the empty picture.
    canvas.rotate180();
    canvas.rotateLeft90();
    canvas.setCropMode(true);
    canvas.cropToRect();
    EXPECT_FALSE(canvas.composed().isNull());
}

TEST_F(PhotoEditCanvasTest, CropModeShadesOutsideTheRectangle)
{
    QImage white(66, 48, QImage::Format_RGB32);
    white.fill(Qt::white);
    const PhotoItem photo = writePhoto(dir.file("p.png"), white);
    PhotoEditCanvas canvas;
    ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
    canvas.setCropMode(true);
    // The 66x48 photo shows at 660x480, so this rectangle lies inside the display.
    canvas.setCropRect({100, 100, 400, 300});
    const QImage shown = canvas.composed();
    EXPECT_EQ(shown.pixel(200, 200), qRgb(255, 255, 255));
    // Shading darkens each channel by 255*0x60/255 = 96, so white becomes 159. The tolerance of 2
    // allows for rounding in the blend.
    const int shaded = 255 - 255 * 0x60 / 255;
    for (const QPoint& p : {QPoint(10, 10), QPoint(50, 200), QPoint(500, 200), QPoint(200, 400)})
        EXPECT_NEAR(qRed(shown.pixel(p)), shaded, 2) << p.x() << "," << p.y();
}

} // namespace
} // namespace pictavo
