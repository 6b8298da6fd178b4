// The GLib headers under libvips use "signals" as a name, which Qt defines as a keyword macro:
// they come before any Qt header.
#include <vips/vips.h>

#include "raster/vips_support.h"

#include "core/log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace pictavo::raster_detail {
namespace {

bool gStarted = false;

void startVips()
{
    if (VIPS_INIT("pictavo") != 0) {
        writeLog(std::string("The picture library libvips could not start: ") +
                 vips_error_buffer());
        vips_error_clear();
        return;
    }
    // Pictures are decoded once per use; a cache of operations would only hold memory.
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
    vips_cache_set_max_files(0);
    vips_concurrency_set(1);
    // Only the loaders meant for files from anywhere (no ImageMagick or office-format loaders
    // reached by sniffing).
    vips_block_untrusted_set(TRUE);
    // A file libvips cannot decode is handed on to the other decoder, which reports it; the
    // warnings libvips prints on the way would only clutter the terminal.
    g_log_set_handler(
        "VIPS", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    gStarted = true;
}

struct ObjectUnref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImagePtr = std::unique_ptr<VipsImage, ObjectUnref>;

struct GFree {
    void operator()(void* data) const { g_free(data); }
};

// The loader (as libvips names its class) that reads pictures of this codec.
std::string_view loaderFor(const std::string& codec)
{
    if (codec == "JPEG")
        return "VipsForeignLoadJpegBuffer";
    if (codec == "PNG")
        return "VipsForeignLoadPngBuffer";
    if (codec == "TIFF")
        return "VipsForeignLoadTiffBuffer";
    if (codec == "WEBP")
        return "VipsForeignLoadWebpBuffer";
    if (codec == "HEIC" || codec == "AVIF")
        return "VipsForeignLoadHeifBuffer";
    return {};
}

// True when libvips reads the bytes with the loader of the codec (a PNG named .jpg is not a
// JPEG and is left to the other decoder, which refuses it).
bool readsAs(const std::string& bytes, const std::string& codec)
{
    const std::string_view wanted = loaderFor(codec);
    if (wanted.empty() || bytes.empty())
        return false;
    const char* found = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
    if (found == nullptr) {
        vips_error_clear();
        return false;
    }
    return wanted == found;
}

// Applies op to *image, replacing it by the result; false (and the image released) on failure.
template <typename Operation> bool step(ImagePtr& image, Operation op)
{
    VipsImage* out = nullptr;
    if (op(image.get(), &out) != 0) {
        image.reset();
        return false;
    }
    image.reset(out);
    return true;
}

// Screen colours, 8 bits a channel, 1 to 4 bands (gray, gray + alpha, RGB, RGBA).
bool toEightBitRgb(ImagePtr& image)
{
    const VipsInterpretation kind = vips_image_get_interpretation(image.get());
    const int bands = vips_image_get_bands(image.get());
    const bool known = kind == VIPS_INTERPRETATION_sRGB || kind == VIPS_INTERPRETATION_B_W;
    if (!known && !(kind == VIPS_INTERPRETATION_MULTIBAND && bands <= 4)) {
        if (!step(image, [](VipsImage* in, VipsImage** out) {
                return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
            }))
            return false;
    }
    if (vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
        if (!step(image,
                  [](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); }))
            return false;
    }
    const int finalBands = vips_image_get_bands(image.get());
    return finalBands >= 1 && finalBands <= 4;
}

QImage copyToQImage(VipsImage* image)
{
    const int width = vips_image_get_width(image);
    const int height = vips_image_get_height(image);
    const int bands = vips_image_get_bands(image);
    size_t size = 0;
    std::unique_ptr<void, GFree> memory(vips_image_write_to_memory(image, &size));
    if (!memory || size != size_t(width) * size_t(height) * size_t(bands))
        return {};
    const auto* bytes = static_cast<const uchar*>(memory.get());
    const bool alpha = bands == 2 || bands == 4;
    if (bands == 2) {
        QImage out(width, height, QImage::Format_ARGB32);
        if (out.isNull())
            return {};
        for (int y = 0; y < height; ++y) {
            const uchar* in = bytes + size_t(y) * size_t(width) * 2;
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = qRgba(in[2 * x], in[2 * x], in[2 * x], in[2 * x + 1]);
        }
        return out;
    }
    const QImage::Format packed = bands == 1   ? QImage::Format_Grayscale8
                                  : bands == 3 ? QImage::Format_RGB888
                                               : QImage::Format_RGBA8888;
    const QImage view(bytes, width, height, qsizetype(width) * bands, packed);
    // The conversion copies the pixels out of libvips's buffer.
    return view.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

VipsHeader readHeader(const std::string& bytes)
{
    // Only the header is read here; the pixels are decoded on demand, which this never asks.
    ImagePtr image(vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "access",
                                              VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (!image) {
        vips_error_clear();
        return {};
    }
    return {QSize(vips_image_get_width(image.get()), vips_image_get_height(image.get())),
            vips_image_get_orientation_swap(image.get()) != FALSE,
            vips_image_get_orientation(image.get()) > 1,
            vips_image_get_interpretation(image.get()) == VIPS_INTERPRETATION_CMYK};
}

int ceilDiv(int value, int divisor)
{
    return (value + divisor - 1) / divisor;
}

// Formats whose decoder reduces the picture while it decodes (JPEG by 1/2, 1/4 or 1/8, WebP to
// any scale). The reduced picture is small and is what the caller gets, turned upright; the
// caller's own scaling does the rest.
bool reducesWhileDecoding(const std::string& codec)
{
    return codec == "JPEG" || codec == "WEBP";
}

// Opens the picture so that missing data is refused, reduced by the decoder itself where it can
// while staying at least target (in stored orientation). Pictures are read once from top to
// bottom (the quickest way, and other formats are shrunk as their rows arrive), except reduced
// pictures that must be turned upright, which are read whole.
ImagePtr openReduced(const std::string& bytes, const std::string& codec, const VipsHeader& header,
                     QSize target)
{
    const void* data = bytes.data();
    const size_t size = bytes.size();
    const QSize stored = header.stored;
    const VipsAccess access =
        header.turned && reducesWhileDecoding(codec) ? VIPS_ACCESS_RANDOM : VIPS_ACCESS_SEQUENTIAL;
    VipsImage* image = nullptr;
    if (codec == "JPEG") {
        int shrink = 8;
        while (shrink > 1 && (ceilDiv(stored.width(), shrink) < target.width() ||
                              ceilDiv(stored.height(), shrink) < target.height()))
            shrink /= 2;
        image = vips_image_new_from_buffer(data, size, "", "access", access, "fail_on",
                                           VIPS_FAIL_ON_TRUNCATED, "shrink", shrink, nullptr);
    } else if (codec == "WEBP") {
        // A pixel to spare against the decoder's rounding.
        const double scale = std::min(1.0, std::max(double(target.width() + 1) / stored.width(),
                                                    double(target.height() + 1) / stored.height()));
        image = vips_image_new_from_buffer(data, size, "", "access", access, "fail_on",
                                           VIPS_FAIL_ON_TRUNCATED, "scale", scale, nullptr);
    } else {
        image = vips_image_new_from_buffer(data, size, "", "access", access, "fail_on",
                                           VIPS_FAIL_ON_TRUNCATED, nullptr);
    }
    return ImagePtr(image);
}

// The side of a reduced picture: the full side scaled, rounded up, never beyond the full side.
int coveringSide(int full, double scale)
{
    return std::clamp(int(std::ceil(full * scale - 1e-9)), 1, full);
}

} // namespace

void ensureVips()
{
    static std::once_flag once;
    std::call_once(once, startVips);
}

bool vipsDecodesCodec(const std::string& codec)
{
    ensureVips();
    return gStarted && !loaderFor(codec).empty();
}

VipsHeader vipsReadHeader(const std::string& bytes, const std::string& codec)
{
    if (!vipsDecodesCodec(codec) || !readsAs(bytes, codec))
        return {};
    return readHeader(bytes);
}

QImage vipsDecodeCovering(const std::string& bytes, const std::string& codec,
                          const VipsHeader& header, QSize bound)
{
    const QSize fullSize = header.upright();
    if (!header.ok() || fullSize.isEmpty() || bound.isEmpty())
        return {};
    const double scale = std::min(1.0, std::max(double(bound.width()) / fullSize.width(),
                                                double(bound.height()) / fullSize.height()));
    const QSize target(coveringSide(fullSize.width(), scale),
                       coveringSide(fullSize.height(), scale));

    ImagePtr image =
        openReduced(bytes, codec, header, header.sideways ? target.transposed() : target);
    if (image && reducesWhileDecoding(codec)) {
        step(image, [](VipsImage* in, VipsImage** out) { return vips_autorot(in, out, nullptr); });
    } else if (image) {
        // The thumbnail operation of libvips would open the file itself, but it lets missing
        // data pass; it gets the picture opened here instead. It turns the picture upright and
        // shrinks it to fit inside target; both sides cover the bound, so the side that limits
        // the fit still does.
        step(image, [&target](VipsImage* in, VipsImage** out) {
            return vips_thumbnail_image(in, out, target.width(), "height", target.height(), "size",
                                        VIPS_SIZE_DOWN, nullptr);
        });
    }
    QImage result;
    if (image && toEightBitRgb(image))
        result = copyToQImage(image.get());
    if (result.isNull()) {
        writeLog(std::string("libvips could not decode a picture: ") + vips_error_buffer());
        vips_error_clear();
    }
    return result;
}

} // namespace pictavo::raster_detail
