#pragma once

// Inner loops of the canvas conversion. Internal to the render library; tests use it to run
// every loop the machine supports against the plain conversion.

#include "render/yuv_converter.h"

#include <cstdint>

class QImage;
class QRect;

namespace pictavo::yuv {

// The integer coefficients of one colour matrix (studio range, scaled by 256; chroma is taken
// from the sums of a 2 x 2 block and so divided by 1024). Every chroma row sums to zero and every
// coefficient is even, so the vector loops may work with halved chroma weights.
struct Coefficients {
    int lumaB, lumaG, lumaR;
    int cbB, cbG, cbR;
    int crB, crG, crR;
    // The green weight split into two parts (each at most 127, with lumaB + greenLow and
    // greenHigh + lumaR at most 128) for the byte multiply-adds.
    int greenLow, greenHigh;
};

// BT.601: Y = 25 B + 129 G + 66 R; Cb = 112 B - 74 G - 38 R; Cr = -18 B - 94 G + 112 R.
inline constexpr Coefficients kBt601{25, 129, 66, 112, -74, -38, -18, -94, 112, 80, 49};
// BT.709: Y = 16 B + 157 G + 47 R; Cb = 112 B - 86 G - 26 R; Cr = -10 B - 102 G + 112 R
// (0.0722, 0.7152, 0.2126 and the matching colour differences, rounded so each chroma row
// still sums to zero: grey stays exactly grey).
inline constexpr Coefficients kBt709{16, 157, 47, 112, -86, -26, -10, -102, 112, 81, 76};

inline const Coefficients& coefficientsOf(YuvMatrix matrix)
{
    return matrix == YuvMatrix::Bt709 ? kBt709 : kBt601;
}

// Luma and chroma of one pixel and one 2 x 2 block (from the sums of its four pixels).
inline std::uint8_t lumaOf(const Coefficients& m, int b, int g, int r)
{
    return static_cast<std::uint8_t>(((m.lumaB * b + m.lumaG * g + m.lumaR * r) >> 8) + 16);
}
inline std::uint8_t cbOf(const Coefficients& m, int sumB, int sumG, int sumR)
{
    return static_cast<std::uint8_t>(((m.cbB * sumB + m.cbG * sumG + m.cbR * sumR) >> 10) + 128);
}
inline std::uint8_t crOf(const Coefficients& m, int sumB, int sumG, int sumR)
{
    return static_cast<std::uint8_t>(((m.crB * sumB + m.crG * sumG + m.crR * sumR) >> 10) + 128);
}

// Converts the leading columns of two pixel rows of 32-bit pixels (bytes blue, green, red,
// unused) into two luma rows and one row of each chroma plane. Reads and writes only inside
// the first `width` pixels / luma bytes / width / 2 chroma bytes. Returns the number of columns
// done (even, at most width); the caller converts the rest.
using RowPairLoop = int (*)(const Coefficients& m, const std::uint8_t* row0,
                            const std::uint8_t* row1, std::uint8_t* luma0, std::uint8_t* luma1,
                            std::uint8_t* cb, std::uint8_t* cr, int width);

// Portable: plain C++ only. Sse2: 16-bit lanes. Avx2: byte multiply-adds on 256-bit vectors.
// Avx2Vnni / Avx512Vnni: byte dot products (AVX-512 VNNI) on 256- / 512-bit vectors.
enum class Loop { Portable, Sse2, Avx2, Avx2Vnni, Avx512Vnni };

// The loop for `loop`, or nullptr when this machine or build cannot run it.
RowPairLoop rowPairLoop(Loop loop);
// The same for the vector loops only (nullptr for Portable and on other processors).
RowPairLoop simdRowPairLoop(Loop loop);
// The fastest loop this machine runs.
Loop bestLoop();

// convertCanvasToI420 with a chosen loop (false also when the loop is not available).
bool convertCanvasWith(Loop loop, const QImage& canvas, std::uint8_t* yPlane, int yStride,
                       std::uint8_t* cbPlane, int cbStride, std::uint8_t* crPlane, int crStride,
                       YuvMatrix matrix = YuvMatrix::Bt601);
// The same for the region `area` of the canvas (false when it is empty or not inside the canvas).
bool convertCanvasWith(Loop loop, const QImage& canvas, const QRect& area, std::uint8_t* yPlane,
                       int yStride, std::uint8_t* cbPlane, int cbStride, std::uint8_t* crPlane,
                       int crStride, YuvMatrix matrix = YuvMatrix::Bt601);

} // namespace pictavo::yuv
