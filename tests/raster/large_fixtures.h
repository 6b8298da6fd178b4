#pragma once

// Pictures the raster tests write with the image libraries directly: a huge PNG streamed to disk
// without ever being whole in memory, and a HEIC that stores its turn in the container.

#include "raster/raster_fixtures.h"

#include <QImage>
#include <string>

namespace pictavo::test {

// A width x height 8-bit RGB PNG of four coloured quadrants, written row by row (a 144-megapixel
// picture needs a few megabytes of memory). False when it cannot be written.
bool writeHugeQuadrantPng(const std::string& path, int width, int height, const Quadrants& colours);

// A JPEG of four coloured quadrants (given in screen colours) converted into the colour profile
// libvips knows by that name ("p3", "cmyk") and carrying it. False when it cannot be written.
bool writeQuadrantJpegInProfile(const std::string& path, int width, int height,
                                const Quadrants& colours, const std::string& profile);

// A HEIC whose stored pixels are the given quadrants (width x height) and whose container says
// how to turn them upright (an EXIF orientation value 1..8), with the same value in an EXIF
// block as phones write it. False when it cannot be encoded.
bool writeTurnedHeic(const std::string& path, int width, int height, const Quadrants& colours,
                     int orientation);
// The same for any picture.
bool writeHeic(const std::string& path, const QImage& pixels, int orientation = 1);

} // namespace pictavo::test
