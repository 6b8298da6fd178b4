/*
 * Checks the conversion of pictures into studio-range I420 planes. The plain conversion,
 * convertRgb24ToI420 fed a bottom-up 24-bit copy of a canvas, is the reference. The canvas
 * conversions, both the default entry points and each loop reported by yuv::rowPairLoop via
 * yuv::convertCanvasWith, must match it byte for byte across sizes, strides, row padding and both
 * matrices. Every destination starts filled with a guard byte, so bytes past a plane's width, past
 * the last whole chroma block, or in a refused call can be seen to stay unwritten. Matrix choice
 * by frame size, the single-buffer layout and conversion of a sub-rectangle are checked as well.
 */
#include "render/yuv_converter.h"
#include "render/yuv_converter_simd.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace pictavo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fill value for every destination buffer; bytes a conversion must leave alone are compared
// against it.
constexpr std::uint8_t kGuard = 0xA5;

// Three plane buffers with their own strides. Each chroma plane gets one byte beyond its stride *
// (h / 2) whole rows, so a write past the last whole block stays visible. For example, 3 x 3 with
// chroma stride 1 gives 2 bytes, of which only the first may change. For h = 1 the plane is a
// single guard byte.
struct Planes {
    int width = 0;
    int height = 0;
    int yStride = 0;
    int cStride = 0;
    Bytes y;
    Bytes cb;
    Bytes cr;

    // Planes with the given strides, pre-filled with a guard value so that bytes the
    // conversion must not touch can be checked.
    Planes(int w, int h, int lumaStride, int chromaStride)
        : width(w), height(h), yStride(lumaStride), cStride(chromaStride),
          y(std::size_t(lumaStride) * h, kGuard),
          cb(std::size_t(chromaStride) * (h / 2) + 1, kGuard),
          cr(std::size_t(chromaStride) * (h / 2) + 1, kGuard)
    {
    }
    // Row-major lookups through the strides; cbAt and crAt take half-resolution block coordinates,
    // so (i, j) is the chroma of pixels (2i..2i+1, 2j..2j+1).
    std::uint8_t lumaAt(int x, int row) const { return y[std::size_t(row) * yStride + x]; }
    std::uint8_t cbAt(int i, int j) const { return cb[std::size_t(j) * cStride + i]; }
    std::uint8_t crAt(int i, int j) const { return cr[std::size_t(j) * cStride + i]; }
};

// The picture as the plain conversion takes it: 24-bit rows, bottom row first.
Bytes bottomUpRgb24(const QImage& image)
{
    // Copies the first three bytes of each 4-byte canvas pixel in memory order and drops the
    // fourth, so the byte order seen by the plain conversion is the canvas's own.
    const int w = image.width();
    const int h = image.height();
    Bytes out(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = image.constScanLine(y);
        // Canvas row y lands at buffer row h - 1 - y, so the top canvas row is the last buffer
        // row. For h = 4, canvas row 0 goes to offset 3 * w * 3.
        std::uint8_t* dst = out.data() + std::size_t(h - 1 - y) * w * 3;
        for (int x = 0; x < w; ++x) {
            dst[x * 3] = src[x * 4];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return out;
}

// Reference planes with tight strides: luma w, chroma w / 2 (0 when w is 1). It uses EXPECT rather
// than ASSERT because an ASSERT cannot return a value, so a refused call still yields guard-filled
// planes for the comparisons that follow.
Planes plainConversion(const QImage& image, YuvMatrix matrix = YuvMatrix::Bt601)
{
    const int w = image.width();
    const int h = image.height();
    Planes planes(w, h, w, w / 2);
    // The plain path passes w as its stride for rows of w * 3 bytes, so that stride counts pixels.
    const Bytes rgb = bottomUpRgb24(image);
    EXPECT_TRUE(convertRgb24ToI420(planes.y.data(), planes.cb.data(), planes.cr.data(), rgb.data(),
                                   w, h, w, matrix));
    return planes;
}

// The matrices every comparison test runs through.
constexpr YuvMatrix kMatrices[] = {YuvMatrix::Bt601, YuvMatrix::Bt709};

QImage solidImage(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// --- The colour table ------------------------------------------------------------------------

struct ColourCase {
    const char* name;
    int r, g, b;
    int y, cb, cr;
};

// BT.601 expectations: white and black reach the studio limits 235 and 16, and neutral colours
// keep chroma at 128.
const ColourCase kColours[] = {
    {"white", 255, 255, 255, 235, 128, 128}, {"black", 0, 0, 0, 16, 128, 128},
    {"grey", 128, 128, 128, 126, 128, 128},  {"red", 255, 0, 0, 81, 90, 239},
    {"green", 0, 255, 0, 144, 54, 34},       {"blue", 0, 0, 255, 40, 239, 110},
};

// The canvas overload without a matrix is held to the same BT.601 table as the plain conversion on
// a 4 x 4 picture, checking all 16 luma and 4 chroma samples.
TEST(YuvConverter, SolidColoursGiveStudioRangeValues)
{
    for (const ColourCase& c : kColours) {
        SCOPED_TRACE(c.name);
        const QImage image = solidImage(4, 4, qRgb(c.r, c.g, c.b));
        const Planes plain = plainConversion(image);
        Planes fast(4, 4, 4, 2);
        ASSERT_TRUE(
            convertCanvasToI420(image, fast.y.data(), 4, fast.cb.data(), 2, fast.cr.data(), 2));
        // &plain is already const and &fast is not; the cast gives the braced list one element
        // type.
        for (const Planes* p : {&plain, const_cast<const Planes*>(&fast)}) {
            for (int row = 0; row < 4; ++row) {
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(p->lumaAt(x, row), c.y);
            }
            for (int j = 0; j < 2; ++j) {
                for (int i = 0; i < 2; ++i) {
                    EXPECT_EQ(p->cbAt(i, j), c.cb);
                    EXPECT_EQ(p->crAt(i, j), c.cr);
                }
            }
        }
    }
}

TEST(YuvConverter, BlockChromaComesFromTheSumOfItsFourPixels)
{
    // One red pixel among three black ones: -38 * 255 / 1024 = -9.46 rounds down to -10 and
    // 112 * 255 / 1024 = 27.9 to 27; neither equals the chroma of any single pixel.
    QImage image = solidImage(2, 2, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(255, 0, 0));
    const Planes plain = plainConversion(image);
    // The shifts from the comment applied to the centre: 128 - 10 = 118 and 128 + 27 = 155, while
    // luma stays per pixel (16 for black, 81 for red).
    EXPECT_EQ(plain.cbAt(0, 0), 118);
    EXPECT_EQ(plain.crAt(0, 0), 155);
    EXPECT_EQ(plain.lumaAt(0, 0), 16);
    EXPECT_EQ(plain.lumaAt(1, 0), 81);

    Planes fast(2, 2, 2, 1);
    ASSERT_TRUE(convertCanvasToI420(image, fast.y.data(), 2, fast.cb.data(), 1, fast.cr.data(), 1));
    // Whole-vector equality also covers the trailing guard byte of each chroma plane.
    EXPECT_EQ(fast.y, plain.y);
    EXPECT_EQ(fast.cb, plain.cb);
    EXPECT_EQ(fast.cr, plain.cr);
}

TEST(YuvConverter, BottomRowOfTheBufferBecomesTheTopRowOfThePlanes)
{
    // 2 x 4 picture, bottom-up buffer: buffer row 0 (the bottom of the picture) white, the rest
    // black.
    const int w = 2;
    const int h = 4;
    Bytes rgb(std::size_t(w) * h * 3, 0);
    // Only the first buffer row, which is the picture's bottom, becomes white: its w * 3 bytes are
    // set to 255.
    std::fill(rgb.begin(), rgb.begin() + w * 3, 255);
    Planes planes(w, h, w, w / 2);
    ASSERT_TRUE(convertRgb24ToI420(planes.y.data(), planes.cb.data(), planes.cr.data(), rgb.data(),
                                   w, h, w));
    for (int row = 0; row < h; ++row) {
        SCOPED_TRACE(row);
        // Only the last plane row may be white; chroma is not checked here.
        EXPECT_EQ(planes.lumaAt(0, row), row == h - 1 ? 235 : 16);
        EXPECT_EQ(planes.lumaAt(1, row), row == h - 1 ? 235 : 16);
    }
}

// Luma is written for every pixel, but chroma only for whole 2 x 2 blocks, so an odd last column
// or row adds none. For 5 x 4 the chroma stride is 2 and the plane holds 5 bytes: the first 4 are
// red's chroma and the fifth stays guard.
TEST(YuvConverter, OddSizesConvertAllLumaAndWholeBlocksOnly)
{
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{1, 1}, Size{3, 1}, Size{1, 3}, Size{3, 3}, Size{5, 4}, Size{4, 5}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        const QImage image = solidImage(s.w, s.h, qRgb(255, 0, 0));
        const Planes plain = plainConversion(image);
        Planes fast(s.w, s.h, s.w, s.w / 2);
        ASSERT_TRUE(convertCanvasToI420(image, fast.y.data(), s.w, fast.cb.data(), s.w / 2,
                                        fast.cr.data(), s.w / 2));
        for (const Planes* p : {&plain, const_cast<const Planes*>(&fast)}) {
            // With luma stride equal to width, the luma vector is exactly w * h bytes, all red.
            for (std::uint8_t luma : p->y)
                EXPECT_EQ(luma, 81);
            // For 1 x n or n x 1 this is 0, so even the first chroma byte must remain guard.
            const std::size_t chromaBytes = std::size_t(s.w / 2) * (s.h / 2);
            for (std::size_t i = 0; i < p->cb.size(); ++i) {
                EXPECT_EQ(p->cb[i], i < chromaBytes ? 90 : kGuard);
                EXPECT_EQ(p->cr[i], i < chromaBytes ? 239 : kGuard);
            }
        }
    }
}

// --- Canvas conversion against the plain conversion -----------------------------------------

// A canvas over an exactly sized buffer (the last row ends at the end of the allocation, so
// that reading past it is caught by the address sanitizer), with random bytes in every pixel
// including the unused fourth byte.
struct RandomCanvas {
    std::vector<std::uint8_t> bytes;
    QImage image;

    RandomCanvas(int w, int h, int padding, QImage::Format format, std::mt19937& random)
    {
        const int bytesPerLine = w * 4 + padding;
        // The last row has no padding, so the allocation ends exactly at its last pixel: w = 3, h
        // = 2, padding 4 gives 16 * 1 + 12 = 28 bytes.
        bytes.resize(std::size_t(bytesPerLine) * (h - 1) + std::size_t(w) * 4);
        std::uniform_int_distribution<int> byte(0, 255);
        for (std::uint8_t& b : bytes)
            b = std::uint8_t(byte(random));
        // This QImage constructor wraps the bytes without copying, so bytes must outlive image;
        // members are destroyed in reverse order, which releases image first.
        image = QImage(bytes.data(), w, h, bytesPerLine, format);
    }
};

// Keeps only the loops for which yuv::rowPairLoop yields something, so the comparison tests run
// just those.
std::vector<yuv::Loop> availableLoops()
{
    std::vector<yuv::Loop> loops;
    for (yuv::Loop loop : {yuv::Loop::Portable, yuv::Loop::Sse2, yuv::Loop::Avx2,
                           yuv::Loop::Avx2Vnni, yuv::Loop::Avx512Vnni}) {
        if (yuv::rowPairLoop(loop))
            loops.push_back(loop);
    }
    return loops;
}

TEST(YuvConverter, CanvasConversionEqualsPlainConversionOnRandomPictures)
{
    // A fixed seed makes every random picture repeatable.
    std::mt19937 random(20240611);
    struct Size {
        int w, h;
    };
    std::vector<Size> sizes;
    // Widths 1 to 70 with heights cycling through 1 to 7; for example, w = 13 gets h = 7.
    for (int w = 1; w <= 70; ++w)
        sizes.push_back({w, 1 + w % 7});
    for (Size s : {Size{127, 9}, Size{128, 8}, Size{130, 3}, Size{720, 480}, Size{961, 7}})
        sizes.push_back(s);

    const std::vector<yuv::Loop> loops = availableLoops();
    // At least one loop has to be available, or the comparisons below would pass vacuously.
    ASSERT_FALSE(loops.empty());
    for (const Size s : sizes) {
        for (int padding : {0, 4, 12}) {
            // Padding 4 also exercises the premultiplied format, with random bytes in the alpha
            // position.
            const QImage::Format format =
                padding == 4 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
            RandomCanvas canvas(s.w, s.h, padding, format, random);
            for (YuvMatrix matrix : kMatrices) {
                // One reference per picture and matrix, shared by all loops.
                const Planes plain = plainConversion(canvas.image, matrix);
                for (yuv::Loop loop : loops) {
                    SCOPED_TRACE(testing::Message()
                                 << s.w << "x" << s.h << " padding " << padding << " loop "
                                 << int(loop) << " matrix " << int(matrix));
                    // Strides wider than the planes: the bytes in between must stay untouched.
                    const int yStride = s.w + 3;
                    // Chroma stride exceeds w / 2 by 5, leaving five guard bytes per chroma row.
                    const int cStride = s.w / 2 + 5;
                    Planes fast(s.w, s.h, yStride, cStride);
                    ASSERT_TRUE(yuv::convertCanvasWith(loop, canvas.image, fast.y.data(), yStride,
                                                       fast.cb.data(), cStride, fast.cr.data(),
                                                       cStride, matrix));
                    // Folding every byte into one flag reports a single failure per case instead
                    // of thousands of expectations.
                    bool same = true;
                    for (int row = 0; row < s.h; ++row) {
                        // Columns from s.w up to the stride must keep the guard value.
                        for (int x = 0; x < yStride; ++x) {
                            const int want = x < s.w ? plain.lumaAt(x, row) : kGuard;
                            same = same && fast.lumaAt(x, row) == want;
                        }
                    }
                    // Only the s.h / 2 whole block rows are compared; the one spare byte at the
                    // end of each chroma plane is not.
                    for (int j = 0; j < s.h / 2; ++j) {
                        for (int i = 0; i < cStride; ++i) {
                            const bool inside = i < s.w / 2;
                            same = same && fast.cbAt(i, j) == (inside ? plain.cbAt(i, j) : kGuard);
                            same = same && fast.crAt(i, j) == (inside ? plain.crAt(i, j) : kGuard);
                        }
                    }
                    EXPECT_TRUE(same);
                }
            }
        }
    }
}

TEST(YuvConverter, ExtremeBlocksMatchThePlainConversion)
{
    // Blocks mixing full and empty channels reach the ends of every intermediate range.
    const QRgb corners[] = {qRgb(0, 0, 0),     qRgb(255, 255, 255), qRgb(255, 0, 0),
                            qRgb(0, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 255, 0),
                            qRgb(0, 255, 255), qRgb(255, 0, 255)};
    // Every ordered combination of four corner colours, one 2 x 2 block each, in a 64-column
    // strip so that the vector loops see them.
    const int blocks = 8 * 8 * 8 * 8;
    // 8^4 = 4096 blocks at 32 per row give 128 block rows, so the picture is 64 x 256.
    QImage image(64, blocks / 32 * 2, QImage::Format_RGB32);
    for (int n = 0; n < blocks; ++n) {
        // The four base-8 digits of n choose the top-left, top-right, bottom-left and bottom-right
        // corners. For n = 9 the digits are 1, 1, 0, 0, giving a white top pair over a black
        // bottom pair.
        const int bx = (n % 32) * 2;
        const int by = (n / 32) * 2;
        image.setPixel(bx, by, corners[n % 8]);
        image.setPixel(bx + 1, by, corners[n / 8 % 8]);
        image.setPixel(bx, by + 1, corners[n / 64 % 8]);
        image.setPixel(bx + 1, by + 1, corners[n / 512 % 8]);
    }
    for (YuvMatrix matrix : kMatrices) {
        const Planes plain = plainConversion(image, matrix);
        for (yuv::Loop loop : availableLoops()) {
            SCOPED_TRACE(testing::Message() << "loop " << int(loop) << " matrix " << int(matrix));
            Planes fast(image.width(), image.height(), image.width(), image.width() / 2);
            ASSERT_TRUE(yuv::convertCanvasWith(loop, image, fast.y.data(), fast.yStride,
                                               fast.cb.data(), fast.cStride, fast.cr.data(),
                                               fast.cStride, matrix));
            EXPECT_EQ(fast.y, plain.y);
            EXPECT_EQ(fast.cb, plain.cb);
            EXPECT_EQ(fast.cr, plain.cr);
        }
    }
}

TEST(YuvConverter, Bt709FollowsTheStandardWithinALevel)
{
    // The exact BT.709 studio-range formulas in floating point, against the integer matrix on
    // flat 2 x 2 blocks of many colours: truncation makes the integer form up to one level
    // lower, the whole-number coefficients (green's chroma weights are 0.7 from the exact ones)
    // at most 0.7 either way.
    std::vector<QRgb> colours;
    // Steps of 51 give 6 levels per channel and 216 colours, plus two mid-range ones.
    for (int r = 0; r <= 255; r += 51)
        for (int g = 0; g <= 255; g += 51)
            for (int b = 0; b <= 255; b += 51)
                colours.push_back(qRgb(r, g, b));
    colours.push_back(qRgb(200, 40, 40));
    colours.push_back(qRgb(40, 160, 60));
    // Each colour fills its own 2 x 2 block, so chroma block k belongs to colour k alone.
    QImage image(int(colours.size()) * 2, 2, QImage::Format_RGB32);
    for (std::size_t k = 0; k < colours.size(); ++k)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                image.setPixel(int(k) * 2 + dx, dy, colours[k]);
    const Planes planes = plainConversion(image, YuvMatrix::Bt709);
    for (std::size_t k = 0; k < colours.size(); ++k) {
        const double r = qRed(colours[k]), g = qGreen(colours[k]), b = qBlue(colours[k]);
        const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        const double wantY = 16 + y * 219 / 255;
        const double wantCb = 128 + (b - y) / 1.8556 * 224 / 255;
        const double wantCr = 128 + (r - y) / 1.5748 * 224 / 255;
        SCOPED_TRACE(testing::Message() << r << "," << g << "," << b);
        // Truncation puts the result in [want - 1, want]. Centring on want - 0.5 leaves 0.5 of
        // that, and the coefficient error adds 0.7, giving the tolerance of 1.2.
        EXPECT_NEAR(planes.lumaAt(int(k) * 2, 0), wantY - 0.5, 1.2);
        EXPECT_NEAR(planes.cbAt(int(k), 0), wantCb - 0.5, 1.2);
        EXPECT_NEAR(planes.crAt(int(k), 0), wantCr - 0.5, 1.2);
    }
}

TEST(YuvConverter, FrameSizesPickTheirMatrix)
{
    struct Case {
        int w, h;
        YuvMatrix matrix;
    };
    // The table pins the split: 960 x 540 and smaller stay BT.601, while 1280 x 720, the square
    // 1080 x 1080, portrait 1080 x 1920 and larger take BT.709.
    const Case cases[] = {
        {720, 480, YuvMatrix::Bt601},   {720, 576, YuvMatrix::Bt601},
        {352, 288, YuvMatrix::Bt601},   {960, 540, YuvMatrix::Bt601},
        {1280, 720, YuvMatrix::Bt709},  {1920, 1080, YuvMatrix::Bt709},
        {1080, 1920, YuvMatrix::Bt709}, {1080, 1080, YuvMatrix::Bt709},
        {3840, 2160, YuvMatrix::Bt709},
    };
    for (const Case& c : cases)
        EXPECT_EQ(yuvMatrixForFrame(c.w, c.h), c.matrix) << c.w << "x" << c.h;
}

// --- Single-buffer layout ---------------------------------------------------------------------

TEST(YuvConverter, LayoutOfTheEncoderBuffer)
{
    struct Case {
        int w, h;
        std::size_t cb, cr, total;
    };
    // For 720 x 480: Cb starts after 720 * 480 = 345600 luma bytes, Cr after a further 360 * 240 =
    // 86400, and the total adds another 86400. Zero or negative sizes give an all-zero layout.
    const Case cases[] = {
        {720, 480, 345600, 432000, 518400},
        {960, 540, 518400, 648000, 777600},
        {3, 3, 9, 11, 12},
        {0, 480, 0, 0, 0},
        {-2, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const I420Layout layout = i420Layout(c.w, c.h);
        EXPECT_EQ(layout.cbOffset, c.cb);
        EXPECT_EQ(layout.crOffset, c.cr);
        EXPECT_EQ(layout.totalBytes, c.total);
    }
}

TEST(YuvConverter, SingleBufferHoldsThePlanesAtTheirOffsets)
{
    std::mt19937 random(7);
    for (int size : {2, 3, 34}) {
        SCOPED_TRACE(size);
        RandomCanvas canvas(size, size, 0, QImage::Format_RGB32, random);
        const Planes plain = plainConversion(canvas.image);
        const I420Layout layout = i420Layout(size, size);
        Bytes buffer(layout.totalBytes);
        // One byte short of totalBytes must be refused; the next call overwrites whatever this one
        // may leave.
        EXPECT_FALSE(convertCanvasToI420(canvas.image, buffer.data(), buffer.size() - 1));
        ASSERT_TRUE(convertCanvasToI420(canvas.image, buffer.data(), buffer.size()));
        // Only whole-block chroma is compared; for size 3 that is one byte per plane.
        const std::size_t chroma = std::size_t(size / 2) * (size / 2);
        EXPECT_TRUE(std::equal(plain.y.begin(), plain.y.end(), buffer.begin()));
        EXPECT_TRUE(std::equal(plain.cb.begin(), plain.cb.begin() + chroma,
                               buffer.begin() + layout.cbOffset));
        EXPECT_TRUE(std::equal(plain.cr.begin(), plain.cr.begin() + chroma,
                               buffer.begin() + layout.crOffset));
    }
}

TEST(YuvConverter, FrameAreaOfALargerCanvasIsConvertedInPlace)
{
    std::mt19937 random(11);
    RandomCanvas canvas(50, 30, 8, QImage::Format_RGB32, random);
    for (const QRect area : {QRect(0, 0, 50, 30), QRect(3, 5, 20, 10), QRect(7, 1, 33, 7),
                             QRect(49, 29, 1, 1), QRect(1, 0, 48, 30)}) {
        SCOPED_TRACE(testing::Message()
                     << area.x() << "," << area.y() << " " << area.width() << "x" << area.height());
        // The reference is the plain conversion of a copy of just the area, so the in-place path
        // must honour the canvas stride and the area's offset.
        const Planes plain = plainConversion(canvas.image.copy(area));
        const I420Layout layout = i420Layout(area.width(), area.height());
        // One spare guard byte past totalBytes shows that writes stay within the given size.
        Bytes buffer(layout.totalBytes + 1, kGuard);
        ASSERT_TRUE(convertCanvasToI420(canvas.image, area, buffer.data(), layout.totalBytes));
        const std::size_t chroma = std::size_t(area.width() / 2) * (area.height() / 2);
        EXPECT_TRUE(std::equal(plain.y.begin(), plain.y.end(), buffer.begin()));
        EXPECT_TRUE(std::equal(plain.cb.begin(), plain.cb.begin() + chroma,
                               buffer.begin() + layout.cbOffset));
        EXPECT_TRUE(std::equal(plain.cr.begin(), plain.cr.begin() + chroma,
                               buffer.begin() + layout.crOffset));
        EXPECT_EQ(buffer.back(), kGuard);
    }
    // Refused rectangles: an empty one, one past the right edge (40 + 20 > 50), a negative x and
    // one past the bottom (29 + 2 > 30). None may write anything.
    Bytes buffer(4096, kGuard);
    for (const QRect area :
         {QRect(), QRect(40, 0, 20, 10), QRect(-1, 0, 5, 5), QRect(0, 29, 4, 2)}) {
        EXPECT_FALSE(convertCanvasToI420(canvas.image, area, buffer.data(), buffer.size()));
    }
    EXPECT_TRUE(
        std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == kGuard; }));
}

// --- Refusals ---------------------------------------------------------------------------------

TEST(YuvConverter, UnusableArgumentsAreRefusedWithoutWriting)
{
    // An 8 x 4 canvas needs a luma stride of at least 8 and chroma strides of at least 4, which
    // the cases below break one at a time.
    const QImage canvas = solidImage(8, 4, qRgb(1, 2, 3));
    Bytes y(64, kGuard);
    Bytes cb(16, kGuard);
    Bytes cr(16, kGuard);
    Bytes rgb(8 * 4 * 3, 0);
    // True while all three planes still hold nothing but the guard value, showing a refusal wrote
    // nothing.
    auto untouched = [&] {
        return std::all_of(y.begin(), y.end(), [](std::uint8_t b) { return b == kGuard; }) &&
               std::all_of(cb.begin(), cb.end(), [](std::uint8_t b) { return b == kGuard; }) &&
               std::all_of(cr.begin(), cr.end(), [](std::uint8_t b) { return b == kGuard; });
    };

    struct CanvasCase {
        const char* name;
        QImage image;
        int yStride, cbStride, crStride;
        bool nullPlane;
    };
    // Null and wrongly formatted canvases, strides one below the plane widths, and a missing Cb
    // plane must each be refused.
    const CanvasCase canvasCases[] = {
        {"null canvas", QImage(), 8, 4, 4, false},
        {"24-bit canvas", canvas.convertToFormat(QImage::Format_RGB888), 8, 4, 4, false},
        {"straight alpha canvas", canvas.convertToFormat(QImage::Format_ARGB32), 8, 4, 4, false},
        {"luma stride too small", canvas, 7, 4, 4, false},
        {"cb stride too small", canvas, 8, 3, 4, false},
        {"cr stride too small", canvas, 8, 4, 3, false},
        {"null plane", canvas, 8, 4, 4, true},
    };
    for (const CanvasCase& c : canvasCases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(convertCanvasToI420(c.image, y.data(), c.yStride,
                                         c.nullPlane ? nullptr : cb.data(), c.cbStride, cr.data(),
                                         c.crStride));
        EXPECT_TRUE(untouched());
    }
    // The single-buffer overload refuses a null canvas and a null buffer.
    EXPECT_FALSE(convertCanvasToI420(QImage(), y.data(), y.size()));
    EXPECT_FALSE(convertCanvasToI420(canvas, nullptr, 1000));

    struct PlainCase {
        const char* name;
        const std::uint8_t* source;
        int w, h, stride;
    };
    // Null source, non-positive dimensions and a stride below the width, counted in pixels, must
    // be refused by the plain conversion.
    const PlainCase plainCases[] = {
        {"null source", nullptr, 8, 4, 8},
        {"zero width", rgb.data(), 0, 4, 8},
        {"negative height", rgb.data(), 8, -4, 8},
        {"stride below width", rgb.data(), 8, 4, 7},
    };
    for (const PlainCase& c : plainCases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(
            convertRgb24ToI420(y.data(), cb.data(), cr.data(), c.source, c.w, c.h, c.stride));
        EXPECT_TRUE(untouched());
    }
    // A null luma plane is refused as well.
    EXPECT_FALSE(convertRgb24ToI420(nullptr, cb.data(), cr.data(), rgb.data(), 8, 4, 8));
}

} // namespace
} // namespace pictavo
