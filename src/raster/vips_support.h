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

// The upright size of the picture in bytes as libvips reads its header; an invalid size when
// libvips does not read the file as a picture of this codec.
QSize vipsUprightSize(const std::string& bytes, const std::string& codec);

// Decodes the picture in bytes (whose upright size is fullSize) reduced to the smallest size
// that still covers bound in both directions, or at full size when that is smaller. Upright,
// in screen colours, as Format_ARGB32 when the picture has alpha, otherwise Format_RGB32. Null
// when libvips cannot decode the file (damaged data included).
QImage vipsDecodeCovering(const std::string& bytes, const std::string& codec, QSize fullSize,
                          QSize bound);

// decodeImage without libvips: every picture goes through ImageMagick, as before libvips took
// over the bounded decodes. For comparing the two paths.
DecodedImage decodeWithMagick(const std::string& path, QSize boundingSize = QSize());

} // namespace pictavo::raster_detail
