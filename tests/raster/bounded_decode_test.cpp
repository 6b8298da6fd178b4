/*
 * Tests decodeImage with a size bound. A reduced decode must cover the bound and report the true
 * size in fullSize. It must keep the proportions and the colours and alpha of a full-size decode,
 * apply any orientation tag exactly once, and refuse damaged files with an error naming the file.
 * Each test writes its fixtures into a test::TempDir, decodes them, and compares the result with
 * sizes worked out from the fixture or with a full-size decode of the same file. When a fixture
 * writer returns false, the test is skipped rather than failed.
 */
#include "raster/large_fixtures.h"
#include "raster/raster_fixtures.h"
#include "raster/raster_image.h"
#include "raster/vips_support.h"
#include "support/temp_dir.h"

#include <Magick++.h>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using test::colourDistance;

// The colour at the centre of each quadrant of the picture.
void expectQuadrants(const QImage& image, const test::Quadrants& colours, int tolerance)
{
    // Probes sit at a quarter and three quarters of each side, a quarter of the picture away from
    // every colour border, so resampling blur at the seams never reaches them. For a 1920-wide
    // picture they fall at x 480 and 1440.
    const int w = image.width();
    const int h = image.height();
    const struct {
        int x, y;
        QColor colour;
    } samples[] = {{w / 4, h / 4, colours.topLeft},
                   {3 * w / 4, h / 4, colours.topRight},
                   {w / 4, 3 * h / 4, colours.bottomLeft},
                   {3 * w / 4, 3 * h / 4, colours.bottomRight}};
    for (const auto& s : samples) {
        // The message names the probe and the picture size, so a failure inside a loop shows which
        // picture and which quadrant went wrong.
        EXPECT_LE(colourDistance(image.pixel(s.x, s.y), s.colour.rgb()), tolerance)
            << "at " << s.x << "," << s.y << " of " << w << "x" << h;
    }
}

TEST(BoundedDecode, HugePngComesOutReducedWithItsColours)
{
    test::TempDir dir;
    const std::string path = dir.file("panorama.png");
    const test::Quadrants colours = test::colourQuadrants();
    // 12000 x 12000 is the 144-megapixel fixture; a false return from the writer skips the test
    // instead of failing it.
    if (!test::writeHugeQuadrantPng(path, 12000, 12000, colours))
        GTEST_SKIP() << "the 144-megapixel fixture could not be written";

    const struct {
        QSize bound;
        int side; // the reduced picture is square, at least as large as the bound
    } cases[] = {{QSize(1920, 1080), 1920}, {QSize(80, 60), 80}};
    // Both bounds are landscape while the source is square, so covering the bound is decided by
    // its width: 1920x1080 needs a 1920-wide square and 80x60 an 80-wide one.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bound.width()) + "x" + std::to_string(c.bound.height()));
        const DecodedImage decoded = decodeImage(path, c.bound);
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        EXPECT_EQ(decoded.fullSize, QSize(12000, 12000));
        EXPECT_GE(decoded.image.width(), c.side);
        // Two extra pixels allow for rounding in the reduced size; a larger result would mean the
        // decoder did not shrink as far as it could.
        EXPECT_LE(decoded.image.width(), c.side + 2);
        EXPECT_EQ(decoded.image.width(), decoded.image.height());
        // The PNG was written opaque, so the reduced picture must not gain an alpha channel.
        EXPECT_FALSE(decoded.image.hasAlphaChannel());
        // A tolerance of 2 suits a lossless PNG, where only resampling can move the quadrant
        // centres.
        expectQuadrants(decoded.image, colours, 2);
    }
}

TEST(BoundedDecode, CoversTheBoundAtOddProportions)
{
    test::TempDir dir;
    const struct {
        std::string name;
        QSize size;
        QSize bound;
    } cases[] = {
        {"wide.png", QSize(1601, 1200), QSize(80, 60)},
        {"tall.png", QSize(333, 1000), QSize(80, 60)},
        {"thin.jpg", QSize(2000, 37), QSize(80, 60)},
        {"odd.jpg", QSize(1999, 1333), QSize(719, 479)},
        {"square.webp", QSize(999, 999), QSize(1920, 1080)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        // The codec follows the extension; anything that is neither jpg nor webp is written as
        // PNG.
        const std::string codec = imageExtension(c.name) == "jpg"    ? "JPEG"
                                  : imageExtension(c.name) == "webp" ? "WEBP"
                                                                     : "PNG";
        ASSERT_TRUE(test::writeQuadrantFile(path, codec, c.size.width(), c.size.height(),
                                            test::colourQuadrants()));
        const DecodedImage decoded = decodeImage(path, c.bound);
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        EXPECT_EQ(decoded.fullSize, c.size);
        // Each side must reach the bound's side unless the picture itself is smaller. tall.png
        // (333x1000) under 80x60 needs a width of at least 80 and a height of at least 60.
        // square.webp (999x999) under 1920x1080 only needs its own 999.
        EXPECT_GE(decoded.image.width(), std::min(c.bound.width(), c.size.width()));
        EXPECT_GE(decoded.image.height(), std::min(c.bound.height(), c.size.height()));
        // The decoded picture is never larger than the source, so a bound above the picture size
        // never enlarges it.
        EXPECT_LE(decoded.image.width(), c.size.width());
        EXPECT_LE(decoded.image.height(), c.size.height());
        // 40 leaves room for the lossy JPEG and WebP cases and the resampling of thin pictures.
        expectQuadrants(decoded.image, test::colourQuadrants(), 40);
    }
}

// Pictures that are not plain 8-bit RGB come out reduced with the colours and the alpha of the
// full-size decode.
TEST(BoundedDecode, EveryKindOfPixelKeepsItsColours)
{
    test::TempDir dir;
    const struct {
        std::string name;
        MagickCore::ColorspaceType space;
        MagickCore::ImageType type;
        size_t depth;
        double alpha; // 1 = opaque
        int tolerance;
    } cases[] = {
        {"print.jpg", MagickCore::CMYKColorspace, MagickCore::ColorSeparationType, 8, 1, 40},
        {"deep.png", MagickCore::sRGBColorspace, MagickCore::TrueColorType, 16, 1, 1},
        {"gray.png", MagickCore::GRAYColorspace, MagickCore::GrayscaleType, 8, 1, 2},
        {"gray_alpha.png", MagickCore::GRAYColorspace, MagickCore::GrayscaleMatteType, 8, 0.5, 2},
        {"glass.png", MagickCore::sRGBColorspace, MagickCore::TrueColorMatteType, 8, 0.5, 1},
        {"deep.tif", MagickCore::sRGBColorspace, MagickCore::TrueColorType, 16, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        {
            // The rgba form is only used when alpha is below 1, so the opaque cases are written
            // without an alpha channel.
            const std::string colour =
                c.alpha < 1 ? "rgba(255,128,0," + std::to_string(c.alpha) + ")" : "rgb(255,128,0)";
            Magick::Image image(Magick::Geometry(256, 192), Magick::Color(colour));
            image.depth(c.depth);
            // Only the CMYK case changes the colour space; gray, alpha and 16-bit cases reach
            // their pixel kind through depth and type alone.
            if (c.space == MagickCore::CMYKColorspace)
                image.colorSpace(c.space);
            image.type(c.type);
            image.write(path);
        }
        // The reference is the full-size decode of the same file, not the colour written. Only
        // agreement between the reduced and the full path is tested, whatever conversion both
        // apply.
        const DecodedImage full = decodeImage(path);
        ASSERT_TRUE(full.ok()) << full.error;
        const DecodedImage decoded = decodeImage(path, QSize(32, 24));
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        EXPECT_EQ(decoded.fullSize, QSize(256, 192));
        // 256x192 under 32x24 allows a width of up to twice the bound's 32.
        EXPECT_LE(decoded.image.width(), 64);
        // Both decodes must agree on alpha, and it must be present exactly for the translucent
        // cases.
        EXPECT_EQ(decoded.image.hasAlphaChannel(), c.alpha < 1);
        EXPECT_EQ(full.image.hasAlphaChannel(), c.alpha < 1);
        // (128, 96) is the centre of the 256x192 picture; the reduced picture is probed at its own
        // centre.
        const QRgb want = full.image.pixel(128, 96);
        const QRgb got = decoded.image.pixel(decoded.image.width() / 2, decoded.image.height() / 2);
        EXPECT_LE(colourDistance(got, want), c.tolerance)
            << std::hex << got << " instead of " << want;
        // Alpha is checked on its own because colourDistance is given colours only; a
        // half-transparent fill must stay half-transparent after reduction.
        EXPECT_NEAR(qAlpha(got), qAlpha(want), 2);
    }
}

TEST(BoundedDecode, TurnedHeicComesOutUprightOnce)
{
    test::TempDir dir;
    // Stored landscape: red on the left, blue on the right. Orientation 6 asks for a clockwise
    // turn, so the upright picture is portrait with red on top.
    const std::string path = dir.file("phone.heic");
    // Stored 128x64 with orientation 6, the upright picture is 64x128.
    if (!test::writeTurnedHeic(path, 128, 64, {Qt::red, Qt::blue, Qt::red, Qt::blue}, 6))
        GTEST_SKIP() << "no HEIC encoder";
    const test::Quadrants upright = {Qt::red, Qt::red, Qt::blue, Qt::blue};

    // QSize() is an invalid size and asks for no bound, so the full-size path is checked alongside
    // two reduced ones.
    for (const QSize bound : {QSize(16, 32), QSize(64, 128), QSize()}) {
        SCOPED_TRACE(std::to_string(bound.width()) + "x" + std::to_string(bound.height()));
        const DecodedImage decoded = decodeImage(path, bound);
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        // fullSize is already the upright size, not the stored 128x64.
        EXPECT_EQ(decoded.fullSize, QSize(64, 128));
        // A second clockwise turn would make the picture landscape again, which this check
        // catches.
        EXPECT_LT(decoded.image.width(), decoded.image.height());
        expectQuadrants(decoded.image, upright, 40);
    }
    // probeImage must report the same upright size as the decoder.
    EXPECT_EQ(probeImage(path).size, QSize(64, 128));
}

// Damaged files of the kinds libvips reads are refused with a bound as without one, naming the
// file, whatever part of the file is missing.
TEST(BoundedDecode, DamagedFilesAreRefused)
{
    test::TempDir dir;
    const struct {
        std::string extension;
        std::string codec;
    } formats[] = {{"jpg", "JPEG"},  {"png", "PNG"},   {"tif", "TIFF"},
                   {"webp", "WEBP"}, {"heic", "HEIC"}, {"avif", "AVIF"}};
    for (const auto& format : formats) {
        const std::string good = dir.file("good." + format.extension);
        // A valid file is written first and then cut or overwritten, so each damaged file keeps
        // the real header of its format.
        ASSERT_TRUE(test::writeQuadrantFile(good, format.codec, 256, 192, test::colourQuadrants()));
        const std::string bytes = test::readFile(good);
        const struct {
            std::string name;
            std::string bytes;
        } damaged[] = {
            {"half", bytes.substr(0, bytes.size() / 2)},
            {"head", bytes.substr(0, std::min<size_t>(bytes.size(), 40))},
            {"scrambled", bytes.substr(0, 16) + std::string(bytes.size() - 16, '\x5A')},
        };
        for (const auto& d : damaged) {
            const std::string name = d.name + "." + format.extension;
            SCOPED_TRACE(name);
            const std::string path = dir.file(name);
            ASSERT_TRUE(test::writeFile(path, d.bytes));
            const DecodedImage decoded = decodeImage(path, QSize(80, 60));
            EXPECT_FALSE(decoded.ok());
            EXPECT_TRUE(decoded.image.isNull());
            // The error must name the damaged file with its extension, e.g. "half.webp".
            EXPECT_NE(decoded.error.find(name), std::string::npos) << decoded.error;
        }
    }
}

// Turned camera photos come out upright at their full size whichever decoder the bound picks
// (a thumbnail small enough for an eighth, a frame, no bound), and damaged ones are refused.
TEST(BoundedDecode, TurnedJpegComesOutUprightAtEveryBound)
{
    test::TempDir dir;
    // Stored landscape with red on the left, green top right, blue bottom right; tag 6 asks for
    // a clockwise turn.
    const std::string plain = dir.file("plain.jpg");
    // Stored 640x320: the left column is red, top right green and bottom right blue.
    ASSERT_TRUE(
        test::writeQuadrantFile(plain, "JPEG", 640, 320, {Qt::red, Qt::green, Qt::red, Qt::blue}));
    const std::string turned = dir.file("turned.jpg");
    const std::string bytes = test::withExifOrientation(test::readFile(plain), 6);
    ASSERT_TRUE(test::writeFile(turned, bytes));
    const std::string half = dir.file("half.jpg");
    ASSERT_TRUE(test::writeFile(half, bytes.substr(0, bytes.size() / 2)));
    // A clockwise turn moves the left column to the top row, the top-right quadrant to bottom
    // right and the bottom-right one to bottom left. The upright order is therefore red, red,
    // blue, green.
    const test::Quadrants upright{Qt::red, Qt::red, Qt::blue, Qt::green};

    // 40x80 is exactly an eighth of the upright 320x640. 30x20 is a landscape bound on a portrait
    // picture. 200x400 is a mid-size frame, and QSize() asks for full size.
    for (const QSize bound : {QSize(40, 80), QSize(30, 20), QSize(200, 400), QSize()}) {
        SCOPED_TRACE(std::to_string(bound.width()) + "x" + std::to_string(bound.height()));
        const DecodedImage decoded = decodeImage(turned, bound);
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        EXPECT_EQ(decoded.fullSize, QSize(320, 640));
        // With no bound the picture must come out at its full upright size of 320x640.
        EXPECT_GE(decoded.image.width(), bound.isValid() ? bound.width() : 320);
        EXPECT_GE(decoded.image.height(), bound.isValid() ? bound.height() : 640);
        // The upright picture is exactly twice as tall as wide at every bound. Covering 30x20, for
        // example, therefore needs at least 30x60.
        EXPECT_EQ(decoded.image.width() * 2, decoded.image.height());
        expectQuadrants(decoded.image, upright, 40);

        // The truncated copy is tried under each bound, so every decoder path that a bound selects
        // has to refuse it.
        const DecodedImage damaged = decodeImage(half, bound);
        EXPECT_FALSE(damaged.ok());
        EXPECT_TRUE(damaged.image.isNull());
        EXPECT_NE(damaged.error.find("half.jpg"), std::string::npos) << damaged.error;
    }
}

// A JPEG in printing colours (CMYK) shows the same screen colours as a thumbnail, as a frame and
// at full size.
TEST(BoundedDecode, CmykJpegShowsTheSameColoursAtEverySize)
{
    test::TempDir dir;
    const std::string path = dir.file("print.jpg");
    const QColor left(204, 77, 25);
    const QColor right(25, 128, 229);
    {
        Magick::Image image(Magick::Geometry(400, 300),
                            Magick::ColorRGB(left.redF(), left.greenF(), left.blueF()));
        image.fillColor(Magick::ColorRGB(right.redF(), right.greenF(), right.blueF()));
        // The right half, columns 200 to 399, gets the second colour, so each quadrant centre lies
        // in one solid colour.
        image.draw(Magick::DrawableRectangle(200, 0, 399, 299));
        // The colour space is changed after drawing, so the screen colours above are what the CMYK
        // file has to give back.
        image.colorSpace(MagickCore::CMYKColorspace);
        image.write("JPEG:" + path);
    }
    for (const QSize bound : {QSize(40, 30), QSize(300, 200), QSize()}) {
        SCOPED_TRACE(std::to_string(bound.width()) + "x" + std::to_string(bound.height()));
        const DecodedImage decoded = decodeImage(path, bound);
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        EXPECT_EQ(decoded.fullSize, QSize(400, 300));
        expectQuadrants(decoded.image, {left, right, left, right}, 12);
    }
}

// A colour profile in the file changes no colour: a JPEG carrying one shows the same colours as
// a thumbnail, as a frame and at full size, whichever decoder the size picks.
TEST(BoundedDecode, JpegWithColourProfileShowsTheSameColoursAtEverySize)
{
    test::TempDir dir;
    for (const std::string profile : {"p3", "cmyk"}) {
        const std::string path = dir.file(profile + ".jpg");
        ASSERT_TRUE(
            test::writeQuadrantJpegInProfile(path, 640, 480, test::colourQuadrants(), profile));
        const DecodedImage whole = decodeImage(path);
        ASSERT_TRUE(whole.ok()) << whole.error;
        const QImage& full = whole.image;
        // The reference colours come from the full decode at the quadrant centres of 640x480, the
        // same points expectQuadrants uses (160 and 480, 120 and 360).
        const test::Quadrants shown{full.pixel(160, 120), full.pixel(480, 120),
                                    full.pixel(160, 360), full.pixel(480, 360)};
        for (const QSize bound : {QSize(60, 45), QSize(320, 240)}) {
            SCOPED_TRACE(profile + " " + std::to_string(bound.width()));
            const DecodedImage decoded = decodeImage(path, bound);
            ASSERT_TRUE(decoded.ok()) << decoded.error;
            // The reduced decodes must stay within 6 of the full decode for each profile.
            expectQuadrants(decoded.image, shown, 6);
        }
    }
}

// The reduced JPEG of libvips and the one of ImageMagick (scaled in the decoder, then by Qt)
// show the same picture.
TEST(BoundedDecode, AgreesWithTheOtherDecoder)
{
    test::TempDir dir;
    const std::string path = dir.file("photo.jpg");
    ASSERT_TRUE(test::writeGradientJpeg(path, 1600, 1200));
    const QSize bound(200, 150);
    const DecodedImage reduced = decodeImage(path, bound);
    // raster_detail::decodeWithMagick is the ImageMagick path, called directly so both decoders
    // read the same file under the same bound.
    const DecodedImage reference = raster_detail::decodeWithMagick(path, bound);
    ASSERT_TRUE(reduced.ok()) << reduced.error;
    ASSERT_TRUE(reference.ok()) << reference.error;
    EXPECT_EQ(reduced.fullSize, reference.fullSize);

    // Both pictures are stretched to exactly 200x150, ignoring aspect ratio, so that pixel grids
    // line up even if the two decoders stop at different sizes.
    const QImage a = reduced.image.scaled(bound, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = reference.image.scaled(bound, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double total = 0;
    for (int y = 0; y < bound.height(); ++y) {
        for (int x = 0; x < bound.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                     std::abs(qBlue(p) - qBlue(q));
        }
    }
    // The sum is divided by 3 channels times 30000 pixels, which gives the mean difference per
    // channel on a 0–255 scale.
    const double mean = total / (3.0 * bound.width() * bound.height());
    EXPECT_LT(mean, 2.0);
}

} // namespace
} // namespace pictavo
