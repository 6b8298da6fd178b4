#include "raster/raster_image.h"

#include "core/file_work_probe.h"
#include "core/log.h"
#include "raster/magick_support.h"
#include "raster/vips_support.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace pictavo {

using namespace raster_detail;

namespace {

// Enough for the header (with the camera's EXIF block) of nearly every file; formats whose
// header lies further on (a TIFF directory at the end) are read whole.
constexpr qint64 kHeaderBytes = 256 * 1024;

// No picture the program opens needs a file this large (150 megapixels of uncompressed 16-bit
// RGBA come to 1.2 GB); larger files are refused before they are read into memory.
constexpr qint64 kMaxFileBytes = qint64(2) << 30;

std::string openFailure(const std::string& path, const std::string& why)
{
    std::string text = "Cannot open picture \"" + path + "\": " + why;
    writeLog(text);
    return text;
}

std::string saveFailure(const std::string& path, const std::string& why)
{
    std::string text = "Cannot save picture \"" + path + "\": " + why;
    writeLog(text);
    return text;
}

std::string unsupportedText(const std::string& extension)
{
    if (extension == "emf")
        return "EMF pictures cannot be read on this system";
    if (extension.empty())
        return "the file name has no picture extension";
    return "\"" + extension + "\" is not a supported picture type";
}

// Camera orientation tags live in JPEG and TIFF files. Other codecs report the order in which
// the file stores its rows (TGA) and have already put the rows right.
// HEIF and AVIF pictures are turned upright by their decoder (the container's rotation and
// mirror boxes); a camera tag copied into them must not turn them a second time.
bool carriesOrientation(const std::string& codec)
{
    return codec == "JPEG" || codec == "TIFF" || codec == "WEBP";
}

bool isSideways(MagickCore::OrientationType orientation)
{
    return orientation == MagickCore::LeftTopOrientation ||
           orientation == MagickCore::RightTopOrientation ||
           orientation == MagickCore::RightBottomOrientation ||
           orientation == MagickCore::LeftBottomOrientation;
}

std::string sizeLimitText(size_t width, size_t height)
{
    const unsigned long long pixels = 1ULL * width * height;
    if (width == 0 || height == 0)
        return "the file holds no picture";
    if (width > size_t(kMaxImageSide) || height > size_t(kMaxImageSide) ||
        pixels > static_cast<unsigned long long>(kMaxImagePixels)) {
        return "the picture is too large (" + std::to_string(width) + " x " +
               std::to_string(height) + " pixels); pictures of up to " +
               std::to_string(kMaxImagePixels / 1'000'000) + " megapixels and " +
               std::to_string(kMaxImageSide) + " pixels a side can be opened";
    }
    return {};
}

std::string sizeLimitText(QSize size)
{
    return sizeLimitText(size_t(std::max(size.width(), 0)), size_t(std::max(size.height(), 0)));
}

// Icon files hold several pictures; the largest one is the picture of the file.
std::string readLargestFrame(const Magick::Blob& blob, const std::string& codec, bool ping,
                             Magick::Image& out)
{
    std::vector<Magick::Image> frames;
    std::string error = runMagick([&] {
        Magick::ReadOptions options;
        options.quiet(false);
        MagickCore::ImageInfo* info = options.imageInfo();
        std::strncpy(info->magick, codec.c_str(), MaxTextExtent - 1);
        info->ping = ping ? MagickCore::MagickTrue : MagickCore::MagickFalse;
        Magick::readImages(&frames, blob, options);
    });
    if (!error.empty())
        return error;
    if (frames.empty())
        return "the file holds no picture";
    out = *std::max_element(frames.begin(), frames.end(), [](const auto& a, const auto& b) {
        return a.columns() * a.rows() < b.columns() * b.rows();
    });
    return {};
}

std::string pingBlob(const Magick::Blob& blob, const std::string& codec, Magick::Image& image)
{
    if (codec == "ICO")
        return readLargestFrame(blob, codec, true, image);
    return runMagick([&] {
        image.quiet(false);
        image.magick(codec);
        image.subRange(1);
        image.ping(blob);
    });
}

std::string readBlob(const Magick::Blob& blob, const std::string& codec, const std::string& hint,
                     Magick::Image& image)
{
    if (codec == "ICO")
        return readLargestFrame(blob, codec, false, image);
    return runMagick([&] {
        image.quiet(false);
        image.magick(codec);
        image.subRange(1);
        if (!hint.empty())
            image.defineValue("jpeg", "size", hint);
        image.read(blob);
    });
}

// The size hint that lets the JPEG decoder scale by 1/2, 1/4 or 1/8 while still giving at least
// the bound in both directions. Only asked for when the picture is at least twice the bound:
// the decoder would otherwise enlarge small pictures.
std::string jpegSizeHint(size_t width, size_t height, QSize storedBound)
{
    if (!storedBound.isValid() || storedBound.isEmpty())
        return {};
    const double factor =
        std::min(double(width) / storedBound.width(), double(height) / storedBound.height());
    if (factor < 2.0)
        return {};
    return std::to_string(storedBound.width()) + "x" + std::to_string(storedBound.height());
}

// True when libjpeg's reduction to an eighth still covers the bound (in stored orientation):
// ImageMagick then decodes the picture at an eighth of its size (an eighth of a byte per pixel of
// the full picture), quicker than libvips does the same reduction.
bool coveredAtAnEighth(size_t width, size_t height, QSize storedBound)
{
    return (width + 7) / 8 >= size_t(storedBound.width()) &&
           (height + 7) / 8 >= size_t(storedBound.height());
}

} // namespace

const std::vector<std::string>& acceptedImageExtensions()
{
    static const std::vector<std::string> kExtensions = {
        "bmp", "jpg", "jpeg", "gif", "png", "ico", "tif", "tiff", "tga", "pcx", "wbmp", "wmf",
        "emf", "jp2", "j2k", "jpc", "j2c", "pgx", "ras", "pnm", "pgm", "ppm",
        // What phones and the web save today.
        "heic", "heif", "avif", "webp"};
    return kExtensions;
}

namespace {

std::string normalisedExtension(const std::string& extension)
{
    std::string text = extension;
    if (!text.empty() && text.front() == '.')
        text.erase(0, 1);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

bool isSupportedImageExtension(const std::string& extension)
{
    const std::string text = normalisedExtension(extension);
    return text != "emf" && !codecForExtension(text).empty();
}

bool isWritableImageExtension(const std::string& extension)
{
    const std::string text = normalisedExtension(extension);
    return text != "wmf" && isSupportedImageExtension(text);
}

std::string imageExtension(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return normalisedExtension(path.substr(dot + 1));
}

ImageProbe probeImage(const std::string& path)
{
    ImageProbe result;
    const std::string extension = imageExtension(path);
    if (!isSupportedImageExtension(extension)) {
        result.error = openFailure(path, unsupportedText(extension));
        return result;
    }
    ensureMagick();
    const std::string codec = codecForExtension(extension);

    std::string bytes;
    if (!readFileBytes(path, bytes, kHeaderBytes)) {
        result.error = openFailure(path, "the file cannot be read");
        return result;
    }
    if (bytes.empty()) {
        result.error = openFailure(path, "the file is empty");
        return result;
    }
    if (vipsDecodesCodec(codec)) {
        // libvips reads no more than the header of every kind it decodes (ImageMagick decodes
        // a whole WebP picture to learn its size). A header it does not take is left to the
        // check below, which reports its own reasons.
        VipsHeader stored = vipsReadHeader(bytes, codec);
        if (!stored.ok() && qint64(bytes.size()) == kHeaderBytes && readFileBytes(path, bytes))
            stored = vipsReadHeader(bytes, codec);
        if (stored.ok()) {
            const QSize upright = stored.upright();
            const std::string tooLarge = sizeLimitText(upright);
            if (!tooLarge.empty()) {
                result.error = openFailure(path, tooLarge);
                return result;
            }
            result.size = upright;
            return result;
        }
    }
    Magick::Image header;
    std::string error = pingBlob(Magick::Blob(bytes.data(), bytes.size()), codec, header);
    const bool sizeless = error.empty() && (header.columns() == 0 || header.rows() == 0);
    if ((!error.empty() || sizeless) && qint64(bytes.size()) == kHeaderBytes) {
        // The header lies beyond the first block (or the picture's size is only found with the
        // rest of the file, as in HEIF files): look at the whole file.
        if (readFileBytes(path, bytes)) {
            header = Magick::Image();
            error = pingBlob(Magick::Blob(bytes.data(), bytes.size()), codec, header);
        }
    }
    if (error.empty())
        error = sizeLimitText(header.columns(), header.rows());
    if (!error.empty()) {
        result.error = openFailure(path, error);
        return result;
    }
    const int width = int(header.columns());
    const int height = int(header.rows());
    const bool sideways = carriesOrientation(codec) && isSideways(header.orientation());
    result.size = sideways ? QSize(height, width) : QSize(width, height);
    return result;
}

namespace {

// A bound a decode may reduce to, or an invalid size for the full picture.
QSize usableBound(QSize bound)
{
    return bound.isValid() && !bound.isEmpty() ? bound : QSize();
}

// The same bound whatever the picture's size; none for an invalid or empty one.
ImageBoundFor fixedBound(QSize bound)
{
    if (!usableBound(bound).isValid())
        return {};
    return [bound](QSize) { return bound; };
}

// boundFor, when given, tells from the upright size of the picture how large it must come out
// (see decodeImage); it is asked once the header is known, so the file is opened only once.
DecodedImage decodeFile(const std::string& path, const ImageBoundFor& boundFor, bool mayUseVips)
{
    noteFileWork(FileWork::DecodePicture);
    DecodedImage result;
    const std::string extension = imageExtension(path);
    if (!isSupportedImageExtension(extension)) {
        result.error = openFailure(path, unsupportedText(extension));
        return result;
    }
    ensureMagick();
    const std::string codec = codecForExtension(extension);

    if (QFileInfo(QString::fromStdString(path)).size() > kMaxFileBytes) {
        result.error = openFailure(path, "the file is too large to be a picture");
        return result;
    }
    std::string bytes;
    if (!readFileBytes(path, bytes)) {
        result.error = openFailure(path, "the file cannot be read");
        return result;
    }
    if (bytes.empty()) {
        result.error = openFailure(path, "the file is empty");
        return result;
    }
    bool viaVips = mayUseVips && boundFor && vipsDecodesCodec(codec);
    Magick::Blob blob;
    Magick::Image header;
    bool pinged = false;
    if (viaVips && codec == "JPEG") {
        // Thumbnails of camera photos: the header says whether an eighth will do; the decoder
        // below goes on from it.
        blob = Magick::Blob(bytes.data(), bytes.size());
        pinged = pingBlob(blob, codec, header).empty();
        if (pinged) {
            const bool sideways = isSideways(header.orientation());
            const QSize stored(int(header.columns()), int(header.rows()));
            const QSize bound = usableBound(boundFor(sideways ? stored.transposed() : stored));
            viaVips = bound.isValid() && !coveredAtAnEighth(header.columns(), header.rows(),
                                                            sideways ? bound.transposed() : bound);
        }
    }
    if (viaVips) {
        // Reduced straight from the file, without the whole picture in memory. What libvips
        // does not take is left to the decoder below, which reports its own reasons.
        const VipsHeader stored = vipsReadHeader(bytes, codec);
        if (stored.ok() && !stored.cmyk) {
            const QSize upright = stored.upright();
            const std::string tooLarge = sizeLimitText(upright);
            if (!tooLarge.empty()) {
                result.error = openFailure(path, tooLarge);
                return result;
            }
            const QSize bound = usableBound(boundFor(upright));
            if (bound.isValid())
                result.image = vipsDecodeCovering(bytes, codec, stored, bound);
            if (!result.image.isNull()) {
                result.fullSize = upright;
                return result;
            }
        }
    }

    if (blob.length() == 0)
        blob = Magick::Blob(bytes.data(), bytes.size());
    bytes = std::string();

    // The header first: refuse pictures that are too large before any pixel is decoded.
    std::string error = pinged ? std::string() : pingBlob(blob, codec, header);
    if (error.empty())
        error = sizeLimitText(header.columns(), header.rows());
    if (!error.empty()) {
        result.error = openFailure(path, error);
        return result;
    }
    const bool sideways = carriesOrientation(codec) && isSideways(header.orientation());
    const int width = int(header.columns());
    const int height = int(header.rows());
    result.fullSize = sideways ? QSize(height, width) : QSize(width, height);

    std::string hint;
    if (codec == "JPEG" && boundFor) {
        const QSize bound = usableBound(boundFor(result.fullSize));
        hint = jpegSizeHint(header.columns(), header.rows(), sideways ? bound.transposed() : bound);
    }

    Magick::Image image;
    error = readBlob(blob, codec, hint, image);
    if (error.empty())
        error = sizeLimitText(image.columns(), image.rows());
    if (error.empty()) {
        error = runMagick([&] {
            if (carriesOrientation(codec))
                image.autoOrient();
            result.image = toQImage(image);
        });
        if (error.empty() && result.image.isNull())
            error = "not enough memory for the picture";
    }
    if (!error.empty()) {
        result.image = QImage();
        result.error = openFailure(path, error);
        return result;
    }
    return result;
}

} // namespace

namespace raster_detail {

DecodedImage decodeWithMagick(const std::string& path, QSize boundingSize)
{
    return decodeFile(path, fixedBound(boundingSize), false);
}

} // namespace raster_detail

DecodedImage decodeImage(const std::string& path, QSize boundingSize)
{
    return decodeFile(path, fixedBound(boundingSize), true);
}

DecodedImage decodeImage(const std::string& path, const ImageBoundFor& boundFor)
{
    return decodeFile(path, boundFor, true);
}

DecorationImage decodeDecoration(const std::string& path)
{
    DecorationImage result;
    DecodedImage decoded = decodeImage(path);
    if (!decoded.ok()) {
        result.error = decoded.error;
        return result;
    }
    result.image = decoded.image.convertToFormat(QImage::Format_ARGB32);

    // The palette indices: PNG colour type 3 (byte 25 of the file, in the IHDR chunk).
    if (imageExtension(path) != "png")
        return result;
    std::string bytes;
    if (!readFileBytes(path, bytes) || bytes.size() < 26 || bytes[25] != 3)
        return result;
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "png");
    reader.setAutoTransform(false);
    QImage indexed = reader.read();
    if (indexed.isNull() || indexed.colorCount() == 0 || indexed.size() != result.image.size())
        return result;
    result.indexed = indexed.convertToFormat(QImage::Format_Indexed8).copy();
    const QList<QRgb> table = result.indexed.colorTable();
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (qAlpha(table[i]) == 0) {
            result.transparentIndex = int(i);
            break;
        }
    }
    return result;
}

namespace {

RasterStatus writeWithCodec(const QImage& image, const std::string& path, const std::string& codec)
{
    RasterStatus status;
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        status.error = saveFailure(path, "there is no picture to save");
        return status;
    }
    ensureMagick();
    Magick::Blob blob;
    std::string error = runMagick([&] {
        Magick::Image picture = fromQImage(image);
        picture.quiet(false);
        if (codec == "BMP") {
            // Full colour (24 bits, or 32 with alpha) rather than a palette the writer may pick.
            picture.type(image.hasAlphaChannel() ? MagickCore::TrueColorMatteType
                                                 : MagickCore::TrueColorType);
        } else if (codec == "JPEG") {
            picture.quality(92);
        }
        picture.magick(codec);
        picture.write(&blob);
    });
    if (error.empty() && blob.length() == 0)
        error = "the picture could not be encoded";
    if (!error.empty()) {
        status.error = saveFailure(path, error);
        return status;
    }

    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        status.error = saveFailure(path, file.errorString().toStdString());
        return status;
    }
    const auto length = qint64(blob.length());
    if (file.write(static_cast<const char*>(blob.data()), length) != length || !file.commit()) {
        status.error = saveFailure(path, file.errorString().toStdString());
        file.cancelWriting();
        return status;
    }
    return status;
}

} // namespace

RasterStatus saveImage(const QImage& image, const std::string& path)
{
    const std::string extension = imageExtension(path);
    if (!isWritableImageExtension(extension)) {
        RasterStatus status;
        status.error = saveFailure(path, extension == "wmf" || extension == "emf"
                                             ? "pictures cannot be written as " + extension
                                             : unsupportedText(extension));
        return status;
    }
    return writeWithCodec(image, path, codecForExtension(extension));
}

RasterStatus saveBmp(const QImage& image, const std::string& path)
{
    return writeWithCodec(image, path, "BMP");
}

} // namespace pictavo
