/*
 * Tests the photo-motion helpers, which all share one PhotoFrame. The frame size is set first.
 * prepareMotion then fills in the fitted size, the start rectangle (drawX, drawY, drawWidth,
 * drawHeight) and the per-frame steps for an effect id. moveMotion adds those steps a given number
 * of times. composeMotionFrame and drawMotionPicture paint the photo image onto motionCanvas over
 * a background colour. The image is built only after prepareMotion, because its size comes from
 * fitWidth and fitHeight.
 */
#include "render/motion_effects.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// One fitPhoto expectation: the photo's pixel size, the variant, and the width and height expected
// inside a 720 x 480 frame.
struct FitCase {
    int photoWidth;
    int photoHeight;
    FitVariant variant;
    int width;
    int height;
};

TEST(FitPhoto, SizesInA720x480Frame)
{
    // Exact fits the limiting side, e.g. 1600 x 1200 gives 480 / 1200 = 0.4, so 640 x 480.
    // WithMargin comes out about 5% larger (670/640, 755/720) and can exceed the frame (503 >
    // 480). A smaller photo keeps its size in both variants, and any zero side gives 0 x 0.
    const FitCase cases[] = {
        {1600, 1200, FitVariant::WithMargin, 670, 503},
        {1600, 1200, FitVariant::Exact, 640, 480},
        {1600, 900, FitVariant::WithMargin, 755, 424},
        {1600, 900, FitVariant::Exact, 720, 405},
        {400, 300, FitVariant::WithMargin, 400, 300}, // never enlarged
        {400, 300, FitVariant::Exact, 400, 300},
        // Same aspect as the frame: the float aspect lies just above 2/3, so the height decides.
        {1500, 1000, FitVariant::WithMargin, 754, 503},
        {1500, 1000, FitVariant::Exact, 719, 480},
        {1000, 1000, FitVariant::WithMargin, 503, 503},
        {1000, 1000, FitVariant::Exact, 480, 480},
        {720, 480, FitVariant::Exact, 719, 480},
        {0, 0, FitVariant::Exact, 0, 0}, // a photo that could not be decoded
        {100, 0, FitVariant::WithMargin, 0, 0},
    };
    for (const FitCase& c : cases) {
        const FittedSize size = fitPhoto(720, 480, c.photoWidth, c.photoHeight, c.variant);
        EXPECT_EQ(size.width, c.width) << c.photoWidth << "x" << c.photoHeight;
        EXPECT_EQ(size.height, c.height) << c.photoWidth << "x" << c.photoHeight;
    }
}

// Expected state for one effect id and photo size: first right after prepareMotion, then after 100
// single-frame moves.
struct MotionCase {
    int effect;
    int photoWidth;
    int photoHeight;
    // after prepareMotion
    int fitWidth, fitHeight;
    float x, y, stepX, stepY, stepAngle;
    // after 100 frames
    float endX, endY, endWidth, endHeight;
};

// Only the frame size is set, so each test starts from an unprepared PhotoFrame.
PhotoFrame frameOf720x480()
{
    PhotoFrame photo;
    photo.frameWidth = 720;
    photo.frameHeight = 480;
    return photo;
}

TEST(MotionEffects, StartStepsAndEndAfterTheStep)
{
    constexpr int kFrames = 100;
    // For effect 0 with 1600 x 900, the fit is 755 x 424. The photo starts at x 0 and y 28 = (480
    // - 424) / 2, and steps -0.35 per frame, so after 100 frames x is -35, the whole 35-pixel gap.
    // A 400 x 300 photo starts centred at 160 and steps -3.2 to reach -160. Zoom 8 grows from 720
    // to 900 wide (1.8 per frame). No motion (20) truncates the half 37.5 to 37.
    const MotionCase cases[] = {
        // pans: the photo travels the full gap; the start depends on gx > 0
        {0, 1600, 900, 755, 424, 0, 28, -0.35f, 0, 0, -35, 28, 755, 424},
        {1, 1600, 900, 755, 424, -35, 28, 0.35f, 0, 0, 0, 28, 755, 424},
        {2, 1600, 900, 755, 424, 0, 56, -0.35f, 0.56f, 0, -35, 112, 755, 424},
        {3, 1600, 900, 755, 424, -35, 0, 0.35f, -0.56f, 0, 0, -56, 755, 424},
        {6, 1600, 900, 755, 424, -17, 0, 0, -0.56f, 0, -17, -56, 755, 424},
        {7, 1600, 900, 755, 424, -17, 56, 0, 0.56f, 0, -17, 112, 755, 424},
        {0, 1600, 1200, 670, 503, 25, -11, -0.5f, 0, 0, -25, -11, 670, 503},
        {4, 1600, 1200, 670, 503, 25, -11, -0.5f, -0.23f, 0, -25, -34, 670, 503},
        {5, 1600, 1200, 670, 503, 25, -11, 0.5f, 0.23f, 0, 75, 12, 670, 503},
        {0, 400, 300, 400, 300, 160, 90, -3.2f, 0, 0, -160, 90, 400, 300},
        {0, 1000, 1000, 503, 503, 108, -11, -2.17f, 0, 0, -109, -11, 503, 503},
        // zooms keep their anchor
        {8, 1600, 900, 720, 405, 0, 37.5f, 1.8f, 1.0125f, 0, -90, -13.125f, 900, 506.25f},
        {13, 1600, 900, 900, 506, -90, -13, -1.8f, -1.0125f, 0, 0, 37.625f, 720, 404.75f},
        {9, 1600, 900, 720, 405, 0, 0, 1.8f, 1.0125f, 0, 0, 0, 900, 506.25f},
        {10, 1000, 1000, 480, 480, 240, 0, 1.2f, 1.2f, 0, 120, 0, 600, 600},
        {11, 1600, 900, 720, 405, 0, 75, 1.8f, 1.0125f, 0, 0, -26.25f, 900, 506.25f},
        {12, 1600, 900, 720, 405, 0, 75, 1.8f, 1.0125f, 0, -180, -26.25f, 900, 506.25f},
        {17, 1600, 900, 900, 506, -180, -26, -1.8f, -1.0125f, 0, 0, 75.25f, 720, 404.75f},
        // zooms with rotation
        {18, 1600, 900, 720, 405, 0, 37.5f, 1.8f, 1.0125f, 0.3f, -180, -63.75f, 900, 506.25f},
        {19, 1600, 900, 900, 506, -90, -13, -1.8f, -1.0125f, -0.3f, 90, 88.25f, 720, 404.75f},
        // no motion: integer halves
        {20, 1600, 900, 720, 405, 0, 37, 0, 0, 0, 0, 37, 720, 405},
        {20, 1000, 1000, 480, 480, 120, 0, 0, 0, 0, 120, 0, 480, 480},
        // ids a hand-edited file may carry behave as no motion
        {21, 1600, 900, 720, 405, 0, 37, 0, 0, 0, 0, 37, 720, 405},
        {-3, 1600, 900, 720, 405, 0, 37, 0, 0, 0, 0, 37, 720, 405},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "effect " << c.effect << " photo " << c.photoWidth << "x" << c.photoHeight);
        PhotoFrame photo = frameOf720x480();
        // Prepared over kFrames, so each expected step is the whole travel divided by 100.
        prepareMotion(c.effect, photo, kFrames, c.photoWidth, c.photoHeight);
        EXPECT_EQ(photo.fitWidth, c.fitWidth);
        EXPECT_EQ(photo.fitHeight, c.fitHeight);
        EXPECT_FLOAT_EQ(photo.drawX, c.x);
        EXPECT_FLOAT_EQ(photo.drawY, c.y);
        // Every effect starts drawn at exactly its fitted size; only the steps change the size
        // afterwards.
        EXPECT_FLOAT_EQ(photo.drawWidth, static_cast<float>(c.fitWidth));
        EXPECT_FLOAT_EQ(photo.drawHeight, static_cast<float>(c.fitHeight));
        EXPECT_FLOAT_EQ(photo.stepX, c.stepX);
        EXPECT_FLOAT_EQ(photo.stepY, c.stepY);
        EXPECT_FLOAT_EQ(photo.stepAngle, c.stepAngle);
        // One call per frame, as a render advances the photo.
        for (int k = 0; k < kFrames; ++k)
            moveMotion(photo, 1, c.effect);
        // 100 float additions drift a little from the exact end
        EXPECT_NEAR(photo.drawX, c.endX, 0.01);
        EXPECT_NEAR(photo.drawY, c.endY, 0.01);
        EXPECT_NEAR(photo.drawWidth, c.endWidth, 0.01);
        EXPECT_NEAR(photo.drawHeight, c.endHeight, 0.01);
    }
}

TEST(MotionEffects, ZeroFramesLeavesTheStepsAtZero)
{
    // Covers effect ids 0 to 20. With no frames to spread the move over, each step must be exactly
    // zero rather than a division result.
    for (int effect = 0; effect <= 20; ++effect) {
        PhotoFrame photo = frameOf720x480();
        prepareMotion(effect, photo, 0, 1600, 900);
        EXPECT_EQ(photo.stepX, 0.0f) << effect;
        EXPECT_EQ(photo.stepY, 0.0f) << effect;
        EXPECT_EQ(photo.stepAngle, 0.0f) << effect;
    }
}

TEST(MotionEffects, AdvancingManyFramesAtOnceMatchesSingleFrames)
{
    for (int effect = 0; effect <= 20; ++effect) {
        PhotoFrame single = frameOf720x480();
        prepareMotion(effect, single, 75, 1600, 1000);
        // The copy is taken after prepareMotion, so both frames start identical and differ only in
        // how the 30 frames are advanced.
        PhotoFrame jump = single;
        for (int k = 0; k < 30; ++k)
            moveMotion(single, 1, effect);
        moveMotion(jump, 30, effect);
        EXPECT_NEAR(jump.drawX, single.drawX, 0.01) << effect;
        EXPECT_NEAR(jump.drawY, single.drawY, 0.01) << effect;
        EXPECT_NEAR(jump.drawWidth, single.drawWidth, 0.01) << effect;
        EXPECT_NEAR(jump.drawHeight, single.drawHeight, 0.01) << effect;
    }
}

QImage solidImage(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(MotionEffects, PhotoWithTheFrameAspectLeavesTheLastColumnToTheBackground)
{
    // A 1500 x 1000 photo fits as 719 x 480 (see the fit table), one column short of the 720
    // frame.
    PhotoFrame photo = frameOf720x480();
    // The canvas is pre-filled green so that the checks below can tell the background colour
    // passed to composeMotionFrame (black) from stale canvas content.
    photo.motionCanvas = solidImage(720, 480, 0xFF00FF00u);
    prepareMotion(kImageEffectNone, photo, 25, 1500, 1000);
    photo.image = solidImage(photo.fitWidth, photo.fitHeight, 0xFFFF0000u);
    composeMotionFrame(photo, 0, kImageEffectNone, 0xFF000000u);
    EXPECT_EQ(photo.motionCanvas.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(photo.motionCanvas.pixel(718, 479), 0xFFFF0000u);
    // The uncovered last column shows black, not green, so the background is painted over the
    // whole canvas.
    EXPECT_EQ(photo.motionCanvas.pixel(719, 0), 0xFF000000u);
    EXPECT_EQ(photo.motionCanvas.pixel(719, 479), 0xFF000000u);
}

TEST(MotionEffects, SmallPhotoIsDrawnAtItsOwnSizeOverTheBackground)
{
    PhotoFrame photo;
    photo.frameWidth = 160;
    photo.frameHeight = 120;
    photo.motionCanvas = solidImage(160, 120, 0xFF00FF00u);
    // 40 x 30 inside 160 x 120 is never enlarged, so it lands centred at (60, 45) to (99, 74).
    prepareMotion(kImageEffectNone, photo, 10, 40, 30);
    ASSERT_EQ(photo.fitWidth, 40);
    photo.image = solidImage(40, 30, 0xFFFFFFFFu);
    composeMotionFrame(photo, 0, kImageEffectNone, 0xFF0000FFu);
    EXPECT_EQ(photo.motionCanvas.pixel(60, 45), 0xFFFFFFFFu);
    EXPECT_EQ(photo.motionCanvas.pixel(99, 74), 0xFFFFFFFFu);
    // The pixels just outside the photo on each side, at 59 and 100, show the blue background.
    EXPECT_EQ(photo.motionCanvas.pixel(59, 45), 0xFF0000FFu);
    EXPECT_EQ(photo.motionCanvas.pixel(100, 45), 0xFF0000FFu);
}

TEST(MotionEffects, RotatingZoomTurnsAboutTheFrameCentreByTheCounter)
{
    // A wide bar through the centre: unturned it covers the left and right middle, turned by
    // 90 degrees the top and bottom middle.
    PhotoFrame photo;
    photo.frameWidth = 160;
    photo.frameHeight = 160;
    photo.motionCanvas = solidImage(160, 160, 0xFF000000u);
    // A 160 x 160 photo in a 160 x 160 frame; the assert below shows that 30 frames give one
    // degree per counter unit here.
    prepareMotion(kImageEffectZoomInRotate, photo, 30, 160, 160);
    photo.image = solidImage(160, 160, 0xFF000000u);
    // Rows 70 to 89 are white: a horizontal bar 20 pixels thick through the centre.
    for (int y = 70; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
            photo.image.setPixel(x, y, 0xFFFFFFFFu);
    ASSERT_FLOAT_EQ(photo.stepAngle, 1.0f);
    // counter value 90 with one degree per unit: a quarter turn
    composeMotionFrame(photo, 90, kImageEffectZoomInRotate, 0xFF000000u);
    // Only the red channel is checked, because white and black differ in it; the sampled points
    // sit 70 pixels from the centre along each axis.
    EXPECT_EQ(qRed(photo.motionCanvas.pixel(80, 10)), 255);
    EXPECT_EQ(qRed(photo.motionCanvas.pixel(80, 150)), 255);
    EXPECT_EQ(qRed(photo.motionCanvas.pixel(10, 80)), 0);
    EXPECT_EQ(qRed(photo.motionCanvas.pixel(150, 80)), 0);
}

// Where a bright square shows on a frame: the centre of its brightness in a window around the
// expected place (the photo is black elsewhere and so is the background).
QPointF markerCentre(const QImage& frame, QPointF around)
{
    // Sums green brightness over a window of up to 25 x 25 pixels, from 12 before the point to 12
    // after it, clipped to the frame.
    double sum = 0, sumX = 0, sumY = 0;
    const int left = std::max(0, static_cast<int>(around.x()) - 12);
    const int top = std::max(0, static_cast<int>(around.y()) - 12);
    const int right = std::min(frame.width(), static_cast<int>(around.x()) + 13);
    const int bottom = std::min(frame.height(), static_cast<int>(around.y()) + 13);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const double v = qGreen(frame.pixel(x, y));
            sum += v;
            // Each pixel is weighted at its centre (x + 0.5), so a square drawn at a whole
            // position has its centre exactly at the photo coordinate.
            sumX += v * (x + 0.5);
            sumY += v * (y + 0.5);
        }
    }
    // An empty window returns a point far off, so the EXPECT_NEAR checks fail instead of dividing
    // by zero.
    return sum > 0 ? QPointF(sumX / sum, sumY / sum) : QPointF(-1e9, -1e9);
}

// One glide case: an effect id, a frame size, a photo size and the canvas format, to cover both
// RGB32 and premultiplied ARGB drawing.
struct GlideCase {
    int effect;
    int frameWidth, frameHeight;
    int photoWidth, photoHeight;
    QImage::Format canvas;
};

TEST(MotionEffects, PansMoveByTheirFractionalStepEveryFrame)
{
    // Slow pans (a fraction of a pixel per frame, or a little more for tall photos): the photo
    // must follow its rectangle every frame instead of holding a whole-pixel position.
    constexpr int kFrames = 250;
    constexpr int kWatched = 8;
    const GlideCase cases[] = {
        {0, 720, 480, 1600, 900, QImage::Format_RGB32},
        {1, 720, 480, 1600, 1200, QImage::Format_RGB32},
        {2, 1280, 720, 1600, 1200, QImage::Format_RGB32},
        {3, 320, 240, 1600, 900, QImage::Format_ARGB32_Premultiplied},
        {4, 720, 480, 1600, 1200, QImage::Format_ARGB32_Premultiplied},
        {5, 1280, 720, 1000, 1000, QImage::Format_RGB32},
        {6, 1280, 720, 1600, 900, QImage::Format_RGB32},
        {7, 320, 240, 900, 1600, QImage::Format_RGB32},
        {0, 1280, 720, 900, 1600, QImage::Format_RGB32},
        {5, 320, 240, 1600, 1200, QImage::Format_RGB32},
    };
    for (const GlideCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "effect " << c.effect << " frame " << c.frameWidth << "x" << c.frameHeight
                     << " photo " << c.photoWidth << "x" << c.photoHeight);
        PhotoFrame photo;
        photo.frameWidth = c.frameWidth;
        photo.frameHeight = c.frameHeight;
        photo.motionCanvas = QImage(c.frameWidth, c.frameHeight, c.canvas);
        prepareMotion(c.effect, photo, kFrames, c.photoWidth, c.photoHeight);
        photo.image = solidImage(photo.fitWidth, photo.fitHeight, 0xFF000000u);
        // a 6 x 6 white square in the middle of the photo, its centre at (mx, my)
        const int squareX = photo.fitWidth / 2 - 3;
        const int squareY = photo.fitHeight / 2 - 3;
        for (int y = squareY; y < squareY + 6; ++y)
            for (int x = squareX; x < squareX + 6; ++x)
                photo.image.setPixel(x, y, 0xFFFFFFFFu);
        const double mx = squareX + 3.0;
        const double my = squareY + 3.0;
        QPointF previous;
        for (int frame = 1; frame <= kWatched; ++frame) {
            composeMotionFrame(photo, frame, c.effect, 0xFF000000u);
            // drawX is read after composing, and consecutive seen positions must differ by one
            // step. Each compose in this loop therefore moves the photo once before it is drawn.
            const QPointF expected(photo.drawX + mx, photo.drawY + my);
            const QPointF seen = markerCentre(photo.motionCanvas, expected);
            EXPECT_NEAR(seen.x(), expected.x(), 0.02) << "frame " << frame;
            EXPECT_NEAR(seen.y(), expected.y(), 0.02) << "frame " << frame;
            if (frame > 1) {
                // A tolerance of 0.03 still tells fractional steps such as -0.35 apart from
                // whole-pixel jumps of 0 or 1.
                EXPECT_NEAR(seen.x() - previous.x(), photo.stepX, 0.03) << "frame " << frame;
                EXPECT_NEAR(seen.y() - previous.y(), photo.stepY, 0.03) << "frame " << frame;
            }
            previous = seen;
        }
        // the end of the step, where the photo has travelled the whole gap (a photo narrower
        // than the frame starts centred, so its middle may have left the frame by then)
        moveMotion(photo, kFrames - kWatched - 1, c.effect);
        composeMotionFrame(photo, kFrames, c.effect, 0xFF000000u);
        const QPointF expected(photo.drawX + mx, photo.drawY + my);
        // The check is skipped when the marker lies within 12 pixels of an edge, because there the
        // 25-pixel window would be clipped and bias the centroid.
        if (QRectF(12, 12, c.frameWidth - 24, c.frameHeight - 24).contains(expected)) {
            const QPointF seen = markerCentre(photo.motionCanvas, expected);
            EXPECT_NEAR(seen.x(), expected.x(), 0.02);
            EXPECT_NEAR(seen.y(), expected.y(), 0.02);
        }
    }
}

TEST(MotionEffects, PanAtAFractionalPositionBlendsNeighboursAndKeepsWholePositionsExact)
{
    // A photo of two columns, 0 and 200 green, drawn 0.25 px to the right of a whole position:
    // the pixel between them shows a quarter of the left and three quarters of the right one.
    PhotoFrame photo;
    // A tiny frame keeps the blend cases easy to trace pixel by pixel.
    photo.frameWidth = 8;
    photo.frameHeight = 4;
    // The canvas is filled blue, but the uncovered columns are expected to be red, the colour
    // passed to drawMotionPicture, so that colour fills the background.
    photo.motionCanvas = solidImage(8, 4, 0xFF0000FFu);
    photo.image = solidImage(2, 4, 0xFF000000u);
    for (int y = 0; y < 4; ++y)
        photo.image.setPixel(1, y, 0xFF00C800u);
    // The draw rectangle is set by hand, without prepareMotion, so only drawX varies between
    // cases.
    photo.drawWidth = 2;
    photo.drawHeight = 4;
    photo.drawY = 0;
    struct Case {
        float x;
        int column;
        int green;
    };
    // A green of -1 means background. At 3.25, column 4 samples photo x 0.75, giving 0.25 × 0 +
    // 0.75 × 200 = 150. At 2.75, column 3 samples photo x 0.75 too, giving 50. At -0.5 and 6.5,
    // the edge column falls halfway between the photo's two pixel centres, giving 100.
    const Case cases[] = {
        {3.0f, 3, 0},   {3.0f, 4, 200},  {3.0f, 5, -1}, // whole position: a copy
        {3.25f, 3, 0},  {3.25f, 4, 150}, {3.25f, 5, -1}, {2.75f, 3, 50}, {2.75f, 4, 200},
        {2.75f, 2, -1}, {-0.5f, 0, 100}, {6.5f, 6, 0},   {6.5f, 7, 100}, // half off the frame
    };
    for (const Case& c : cases) {
        photo.drawX = c.x;
        // The canvas is reused across cases, so each call must repaint it completely for the pixel
        // checks to hold.
        drawMotionPicture(photo, 0, 0xFFFF0000u, 0, photo.motionCanvas);
        const QRgb pixel = photo.motionCanvas.pixel(c.column, 2);
        if (c.green < 0)
            EXPECT_EQ(pixel, 0xFFFF0000u) << "x " << c.x << " column " << c.column;
        else
            EXPECT_EQ(pixel, qRgb(0, c.green, 0)) << "x " << c.x << " column " << c.column;
    }
}

} // namespace
} // namespace pictavo
