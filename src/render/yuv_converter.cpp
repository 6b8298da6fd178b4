/*
 * Converts pictures into planar I420, either from bottom-up 24-bit rows or from 32-bit canvas
 * rows. The canvas path reads the area two rows at a time. rowPairLoop supplies a row-pair
 * function that returns how many columns it converted, and finishRowPair converts the remaining
 * columns with the scalar formulas. An odd last row gets luma only. bestLoop picks the widest
 * available vector loop once, and the single-buffer entry points place the planes by i420Layout
 * before delegating.
 */
#include "render/yuv_converter.h"

#include "render/yuv_converter_simd.h"

#include <QImage>

#include <cstddef>

namespace pictavo {

bool convertRgb24ToI420(std::uint8_t* yPlane, std::uint8_t* cbPlane, std::uint8_t* crPlane,
                        const std::uint8_t* source, int width, int height, int yStride,
                        YuvMatrix matrix)
{
    const yuv::Coefficients& m = yuv::coefficientsOf(matrix);
    // Any rejected argument returns false before a single byte is written.
    if (!yPlane || !cbPlane || !crPlane || !source || width <= 0 || height <= 0 || yStride < width)
        return false;
    // Source rows are packed with no padding, e.g. width 5 gives 15 bytes a row.
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(width) * 3;
    // The chroma stride is half the luma stride, rounded down: yStride 1921 gives 960.
    const std::ptrdiff_t chromaStride = yStride / 2;
    // Picture row y (0 = top) is buffer row height - 1 - y.
    auto pixel = [&](int x, int y) { return source + (height - 1 - y) * rowBytes + x * 3; };

    // Luma covers every row and column, including an odd last row and column.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = pixel(x, y);
            yPlane[y * std::ptrdiff_t(yStride) + x] = yuv::lumaOf(m, p[0], p[1], p[2]);
        }
    }
    // Only whole 2 x 2 blocks get chroma: width 5 and height 3 give 2 x 1 blocks, and column 4 and
    // row 2 feed luma only.
    for (int j = 0; j < height / 2; ++j) {
        for (int i = 0; i < width / 2; ++i) {
            // cbOf and crOf take the four-pixel sums (each at most 1020), not averages.
            int sumB = 0;
            int sumG = 0;
            int sumR = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const std::uint8_t* p = pixel(2 * i + dx, 2 * j + dy);
                    sumB += p[0];
                    sumG += p[1];
                    sumR += p[2];
                }
            }
            cbPlane[j * chromaStride + i] = yuv::cbOf(m, sumB, sumG, sumR);
            crPlane[j * chromaStride + i] = yuv::crOf(m, sumB, sumG, sumR);
        }
    }
    return true;
}

namespace yuv {
namespace {

// The first three bytes are blue, green and red, as in the 24-bit path; the fourth byte is never
// read.
std::uint8_t pixelLuma(const Coefficients& m, const std::uint8_t* p)
{
    return lumaOf(m, p[0], p[1], p[2]);
}

// Columns [from, width) of a row pair, one block at a time, plus the luma of an odd last column.
void finishRowPair(const Coefficients& m, const std::uint8_t* row0, const std::uint8_t* row1,
                   std::uint8_t* luma0, std::uint8_t* luma1, std::uint8_t* cb, std::uint8_t* cr,
                   int from, int width)
{
    // from must be even so each pair of columns stays on the 2 x 2 grid. For example, width 21
    // with from 16 converts blocks at 16 and 18, and column 20 gets luma only.
    int x = from;
    for (; x + 2 <= width; x += 2) {
        const std::uint8_t* a = row0 + x * 4;
        const std::uint8_t* b = row1 + x * 4;
        luma0[x] = pixelLuma(m, a);
        luma0[x + 1] = pixelLuma(m, a + 4);
        luma1[x] = pixelLuma(m, b);
        luma1[x + 1] = pixelLuma(m, b + 4);
        const int sumB = a[0] + a[4] + b[0] + b[4];
        const int sumG = a[1] + a[5] + b[1] + b[5];
        const int sumR = a[2] + a[6] + b[2] + b[6];
        cb[x / 2] = cbOf(m, sumB, sumG, sumR);
        cr[x / 2] = crOf(m, sumB, sumG, sumR);
    }
    if (x < width) {
        luma0[x] = pixelLuma(m, row0 + x * 4);
        luma1[x] = pixelLuma(m, row1 + x * 4);
    }
}

// Reports 0 columns done, so finishRowPair converts every column of the pair.
int portableRowPair(const Coefficients&, const std::uint8_t*, const std::uint8_t*, std::uint8_t*,
                    std::uint8_t*, std::uint8_t*, std::uint8_t*, int)
{
    return 0; // finishRowPair does all the work
}

bool canvasFormatAccepted(const QImage& canvas)
{
    return canvas.format() == QImage::Format_RGB32 ||
           canvas.format() == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

// Portable always yields a function; the vector loops yield nullptr when the processor lacks them
// or the build is not x86-64.
RowPairLoop rowPairLoop(Loop loop)
{
    if (loop == Loop::Portable)
        return portableRowPair;
    return simdRowPairLoop(loop);
}

Loop bestLoop()
{
    // The static is initialised once, on the first call. On x86-64 the Sse2 entry always succeeds,
    // so Portable is reached only on other targets.
    static const Loop best = [] {
        for (Loop loop : {Loop::Avx512Vnni, Loop::Avx2Vnni, Loop::Avx2, Loop::Sse2}) {
            if (simdRowPairLoop(loop))
                return loop;
        }
        return Loop::Portable;
    }();
    return best;
}

bool convertCanvasWith(Loop loop, const QImage& canvas, std::uint8_t* yPlane, int yStride,
                       std::uint8_t* cbPlane, int cbStride, std::uint8_t* crPlane, int crStride,
                       YuvMatrix matrix)
{
    return convertCanvasWith(loop, canvas, canvas.rect(), yPlane, yStride, cbPlane, cbStride,
                             crPlane, crStride, matrix);
}

bool convertCanvasWith(Loop loop, const QImage& canvas, const QRect& area, std::uint8_t* yPlane,
                       int yStride, std::uint8_t* cbPlane, int cbStride, std::uint8_t* crPlane,
                       int crStride, YuvMatrix matrix)
{
    const Coefficients& m = coefficientsOf(matrix);
    // A loop that is not available yields nullptr here, and the conversion then returns false.
    const RowPairLoop rowPair = rowPairLoop(loop);
    if (!rowPair || canvas.isNull() || !canvasFormatAccepted(canvas) || !yPlane || !cbPlane ||
        !crPlane || area.isEmpty() || !canvas.rect().contains(area))
        return false;
    const int width = area.width();
    const int height = area.height();
    // Odd widths need only width / 2 chroma bytes a row: width 5 needs cbStride 2.
    if (yStride < width || cbStride < width / 2 || crStride < width / 2)
        return false;
    // Canvas pixels are 4 bytes, so the area's left edge is area.x() * 4 bytes into the row.
    auto areaRow = [&](int y) { return canvas.constScanLine(area.y() + y) + area.x() * 4; };

    // The condition y + 1 < height stops before an unpaired last row.
    for (int y = 0; y + 1 < height; y += 2) {
        const std::uint8_t* row0 = areaRow(y);
        const std::uint8_t* row1 = areaRow(y + 1);
        std::uint8_t* luma0 = yPlane + std::ptrdiff_t(y) * yStride;
        std::uint8_t* luma1 = luma0 + yStride;
        std::uint8_t* cb = cbPlane + std::ptrdiff_t(y / 2) * cbStride;
        std::uint8_t* cr = crPlane + std::ptrdiff_t(y / 2) * crStride;
        // The vector loop reports the columns it filled, which is where the scalar finish starts.
        const int done = rowPair(m, row0, row1, luma0, luma1, cb, cr, width);
        finishRowPair(m, row0, row1, luma0, luma1, cb, cr, done, width);
    }
    if (height % 2 != 0) {
        // The last row of an odd height has no chroma of its own.
        const std::uint8_t* row = areaRow(height - 1);
        std::uint8_t* luma = yPlane + std::ptrdiff_t(height - 1) * yStride;
        for (int x = 0; x < width; ++x)
            luma[x] = pixelLuma(m, row + x * 4);
    }
    return true;
}

} // namespace yuv

bool convertCanvasToI420(const QImage& canvas, std::uint8_t* yPlane, int yStride,
                         std::uint8_t* cbPlane, int cbStride, std::uint8_t* crPlane, int crStride,
                         YuvMatrix matrix)
{
    return yuv::convertCanvasWith(yuv::bestLoop(), canvas, yPlane, yStride, cbPlane, cbStride,
                                  crPlane, crStride, matrix);
}

I420Layout i420Layout(int width, int height)
{
    // Non-positive sizes leave every field zero.
    I420Layout layout;
    if (width <= 0 || height <= 0)
        return layout;
    const std::size_t lumaBytes = std::size_t(width) * std::size_t(height);
    layout.cbOffset = lumaBytes;
    // 5 x 3 gives luma 15, cbOffset 15, crOffset 18 (15 * 5 / 4 truncated), and total 18 + 2 * 1 =
    // 20. For 4 x 2 the total is 12, which is 8 * 3 / 2.
    layout.crOffset = lumaBytes * 5 / 4;
    layout.totalBytes = layout.crOffset + std::size_t(width / 2) * std::size_t(height / 2);
    return layout;
}

bool convertCanvasToI420(const QImage& canvas, std::uint8_t* buffer, std::size_t bufferSize,
                         YuvMatrix matrix)
{
    return convertCanvasToI420(canvas, canvas.rect(), buffer, bufferSize, matrix);
}

bool convertCanvasToI420(const QImage& canvas, const QRect& area, std::uint8_t* buffer,
                         std::size_t bufferSize, YuvMatrix matrix)
{
    // An empty area would give an all-zero layout, so it is rejected first.
    if (!buffer || area.isEmpty())
        return false;
    const I420Layout layout = i420Layout(area.width(), area.height());
    if (bufferSize < layout.totalBytes)
        return false;
    const int width = area.width();
    // The strides passed here (width and width / 2) are the ones the layout's offsets assume.
    return yuv::convertCanvasWith(yuv::bestLoop(), canvas, area, buffer, width,
                                  buffer + layout.cbOffset, width / 2, buffer + layout.crOffset,
                                  width / 2, matrix);
}

} // namespace pictavo
