#pragma once

// Internal to the raster library: bounded decoding through libvips, which shrinks JPEG, HEIF,
// AVIF and WebP pictures while it loads them and streams PNG and TIFF pictures row by row, so a
// reduced picture never needs the whole picture in memory. Nothing outside src/raster includes
// this header.

#include "raster/raster_image.h"

#include <QImage>
#include <QSize>
#include <string>

namespace pictavo::raster_detail {

// Starts libvips once per process (thread-safe): small operation cache, one worker thread per
// pipeline (the callers run on pools of their own), loaders limited to the trusted ones.
void ensureVips();

// True when bounded decodes of pictures of this codec (as codecForExtension names it) go
// through libvips.
bool vipsDecodesCodec(const std::string& codec);

// What libvips reads from the header of a picture: its size as stored and whether its
// orientation turns it on its side.
struct VipsHeader {
    QSize stored;
    bool sideways = false;
    bool turned = false; // stored in any orientation but upright
    // Printing colours (CMYK), which libvips turns into screen colours through a colour profile
    // where ImageMagick converts them plainly: such pictures are decoded by ImageMagick, so that
    // they show the same colours at every size.
    bool cmyk = false;
    bool ok() const { return stored.isValid(); }
    QSize upright() const { return sideways ? stored.transposed() : stored; }
};

// The header of the picture in bytes; not ok() when libvips does not read the file as a picture
// of this codec.
VipsHeader vipsReadHeader(const std::string& bytes, const std::string& codec);

// Decodes the picture in bytes (with the header read above) reduced to a size that still covers
// bound in both directions, or at full size when that is smaller. Upright, in screen colours,
// as Format_ARGB32 when the picture has alpha, otherwise Format_RGB32. Null when libvips cannot
// decode the file (damaged data included).
QImage vipsDecodeCovering(const std::string& bytes, const std::string& codec,
                          const VipsHeader& header, QSize bound);

// decodeImage without libvips: every picture goes through ImageMagick, as before libvips took
// over the bounded decodes. For comparing the two paths.
DecodedImage decodeWithMagick(const std::string& path, QSize boundingSize = QSize());

} // namespace pictavo::raster_detail
