// The GLib headers under libvips use "signals" as a name, which Qt defines as a keyword macro:
// they come before any Qt header.
#include <vips/vips.h>

#include "raster/large_fixtures.h"

#include "raster/raster_image.h"

#include <libheif/heif.h>

#include <memory>

namespace pictavo::test {
namespace {

// Deleter that lets a VipsPtr drop its libvips reference when it goes out of scope; unique_ptr
// never calls it for a null pointer.
struct Unref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using VipsPtr = std::unique_ptr<VipsImage, Unref>;

// The EXIF block (big-endian TIFF header, one directory with the orientation tag) as HEIF files
// carry it.
std::string exifWithOrientation(int orientation)
{
    const unsigned char bytes[] = {'M',  'M',
                                   0,    42,
                                   0,    0,
                                   0,    8, // header, directory at 8
                                   0,    1, // one entry
                                   0x01, 0x12,
                                   0,    3,
                                   0,    0,
                                   0,    1, // orientation, SHORT, 1
                                   0,    static_cast<unsigned char>(orientation),
                                   0,    0, //
                                   0,    0,
                                   0,    0}; // no next directory
    // The length is taken from sizeof, so the zero bytes inside the block are kept; a string built
    // from the pointer alone would stop at the first zero.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

} // namespace

namespace {

// A width x height sRGB picture of four coloured quadrants, made row by row as it is written.
VipsPtr quadrantPicture(int width, int height, const Quadrants& colours)
{
    // Must come before any vips_ call below, since it is what starts libvips.
    initializeRaster(); // starts libvips too
    const QColor corners[] = {colours.topLeft, colours.topRight, colours.bottomLeft,
                              colours.bottomRight};
    // Interleaved RGB of a 2 x 2 picture in row order: top-left and top-right form row 0,
    // bottom-left and bottom-right row 1, three bytes each.
    unsigned char seed[12];
    for (int i = 0; i < 4; ++i) {
        seed[3 * i] = static_cast<unsigned char>(corners[i].red());
        seed[3 * i + 1] = static_cast<unsigned char>(corners[i].green());
        seed[3 * i + 2] = static_cast<unsigned char>(corners[i].blue());
    }
    // Copies the seed into a 2 x 2, three-band 8-bit image, so the local array can go out of scope
    // before the image is used.
    VipsPtr small(vips_image_new_from_memory_copy(seed, sizeof seed, 2, 2, 3, VIPS_FORMAT_UCHAR));
    VipsImage* zoomed = nullptr;
    // Integer zoom factors repeat each seed pixel as a solid block, giving the four quadrants; an
    // odd size loses its last row or column, e.g. width 161 gives factor 80 and a 160-pixel-wide
    // picture.
    if (!small || vips_zoom(small.get(), &zoomed, width / 2, height / 2, nullptr) != 0) {
        // Empties the libvips error buffer so a failure here does not show up in a later call; the
        // caller sees only the null result.
        vips_error_clear();
        return nullptr;
    }
    VipsPtr big(zoomed);
    VipsImage* tagged = nullptr;
    // Marks the pixels as sRGB, which vips_icc_export needs as its starting colour space.
    if (vips_copy(big.get(), &tagged, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
        vips_error_clear();
        return nullptr;
    }
    return VipsPtr(tagged);
}

} // namespace

bool writeHugeQuadrantPng(const std::string& path, int width, int height, const Quadrants& colours)
{
    const VipsPtr picture = quadrantPicture(width, height, colours);
    // Low compression keeps writing a very large picture quick; a null picture skips the save.
    const bool written =
        picture && vips_pngsave(picture.get(), path.c_str(), "compression", 1, nullptr) == 0;
    // Cleared whether or not the save worked, so each fixture starts with an empty error buffer.
    vips_error_clear();
    return written;
}

bool writeQuadrantJpegInProfile(const std::string& path, int width, int height,
                                const Quadrants& colours, const std::string& profile)
{
    const VipsPtr picture = quadrantPicture(width, height, colours);
    VipsImage* converted = nullptr;
    // Converts from the sRGB tag into the named profile and attaches it; a failure here or a null
    // picture gives false before anything is written.
    if (!picture || vips_icc_export(picture.get(), &converted, "output_profile", profile.c_str(),
                                    nullptr) != 0) {
        vips_error_clear();
        return false;
    }
    const VipsPtr out(converted);
    const bool written = vips_jpegsave(out.get(), path.c_str(), "Q", 95, nullptr) == 0;
    vips_error_clear();
    return written;
}

bool writeTurnedHeic(const std::string& path, int width, int height, const Quadrants& colours,
                     int orientation)
{
    return writeHeic(path, quadrantImage(width, height, colours), orientation);
}

bool writeHeic(const std::string& path, const QImage& pixels, int orientation)
{
    const int width = pixels.width();
    const int height = pixels.height();
    // Each libheif object is wrapped as soon as it exists, so every early return below frees
    // everything allocated up to that point.
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                   heif_context_free);
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder)
            .code != heif_error_Ok)
        return false;
    std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoder(rawEncoder,
                                                                   heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder.get(), 90);
    // The quickest encoding: noisy test pictures take seconds otherwise.
    heif_encoder_set_parameter(encoder.get(), "preset", "ultrafast");

    heif_image* rawImage = nullptr;
    // An interleaved RGB image with no planes yet; the plane added next holds 8 bits per channel.
    if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                          &rawImage)
            .code != heif_error_Ok)
        return false;
    std::unique_ptr<heif_image, void (*)(const heif_image*)> image(rawImage, heif_image_release);
    if (heif_image_add_plane(image.get(), heif_channel_interleaved, width, height, 8).code !=
        heif_error_Ok)
        return false;
    // Rows are addressed by the stride libheif reports, which may be larger than 3 x width.
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha is dropped; only red, green and blue go into the plane.
            const QRgb colour = pixels.pixel(x, y);
            uint8_t* at = plane + y * stride + 3 * x;
            at[0] = uint8_t(qRed(colour));
            at[1] = uint8_t(qGreen(colour));
            at[2] = uint8_t(qBlue(colour));
        }
    }

    std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> options(
        heif_encoding_options_alloc(), heif_encoding_options_free);
    // The caller's value goes into the container unchanged, so the picture is stored as given and
    // only marked as needing that turn.
    options->image_orientation = static_cast<heif_orientation>(orientation);
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(),
                                  &rawHandle)
            .code != heif_error_Ok)
        return false;
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(
        rawHandle, heif_image_handle_release);
    // The same orientation is written a second time, now as an EXIF block attached to the encoded
    // image.
    const std::string exif = exifWithOrientation(orientation);
    if (heif_context_add_exif_metadata(context.get(), handle.get(), exif.data(), int(exif.size()))
            .code != heif_error_Ok)
        return false;
    // Nothing reaches the file until every step above has succeeded.
    return heif_context_write_to_file(context.get(), path.c_str()).code == heif_error_Ok;
}

} // namespace pictavo::test
