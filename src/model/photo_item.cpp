/*
 * Builds photo entries from files and keeps the data derived from them: size text, type text,
 * working copies and letter-boxed thumbnails. create fills every field from the file's status. The
 * rotations decode the working picture, write a turned copy into the temp folder, and only then
 * point workingPath at it. Later thumbnails and covers read that path. Letter-boxing scales a
 * picture into a box on white and stores where the picture lies as image text, which
 * letterBoxedPart reads back. Failures are logged and reported through return values.
 */
#include "model/photo_item.h"

#include "core/file_work_probe.h"
#include "core/log.h"
#include "core/time_text.h"
#include "model/file_names.h"
#include "raster/raster_image.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace pictavo {

namespace {

QString localPath(const std::string& path)
{
    // decodeName reads the bytes as a file name in the platform's file name encoding, so Qt's file
    // classes find the same file the std::string names.
    return QFile::decodeName(QByteArray::fromStdString(path));
}

bool fileExists(const std::string& path)
{
    return QFileInfo::exists(localPath(path));
}

// The extension of a file name as written (after the last "."), "" without one.
std::string extensionAsWritten(const std::string& fileName)
{
    // The case is kept: "IMG.tar.JPG" gives "JPG", and "README" gives "".
    const auto dot = fileName.find_last_of('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

std::string stemOf(const std::string& fileName)
{
    // Only the last extension is cut: "holiday.v2.png" gives "holiday.v2", and a name without a
    // dot comes back whole.
    const auto dot = fileName.find_last_of('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// The formats a photo may be turned in: the accepted picture extensions.
bool isRotatableExtension(const std::string& lowerExtension)
{
    // An exact comparison, so callers must pass the extension already lowercased.
    const auto& accepted = acceptedImageExtensions();
    return std::find(accepted.begin(), accepted.end(), lowerExtension) != accepted.end();
}

} // namespace

std::string fileSizeText(std::uint64_t fileSize)
{
    // The size is split into 32-bit halves. high is negative only for sizes of 2^63 bytes or more,
    // and those show as "0KB".
    const auto high = static_cast<std::int32_t>(fileSize >> 32);
    const auto low = static_cast<std::uint32_t>(fileSize & 0xffffffffu);
    char text[32];
    if (high < 0) {
        std::snprintf(text, sizeof text, "0%s", "KB");
    } else if (high > 0 || low > 1073741824u) {
        // Tenths of a GiB, rounded down so that the text never overstates the size.
        const std::uint64_t tenths = fileSize * 10 / 1073741824u;
        // Example: 1610612736 bytes gives tenths = 16106127360 / 1073741824 = 15, so the text is
        // "1.5GB". Exactly 1073741824 bytes is not above the limit and falls through to "1024MB".
        std::snprintf(text, sizeof text, "%llu.%lluGB",
                      static_cast<unsigned long long>(tenths / 10),
                      static_cast<unsigned long long>(tenths % 10));
    } else if (low > 1048576u) {
        // Whole MiB, truncated: 5 MiB plus one byte gives "5MB".
        std::snprintf(text, sizeof text, "%d%s", static_cast<int>(low >> 20), "MB");
    } else if (low > 1024u) {
        // Truncated too: 1536 bytes gives "1KB", and 1048576 bytes gives "1024KB".
        std::snprintf(text, sizeof text, "%d%s", static_cast<int>(low >> 10), "KB");
    } else if (low > 0) {
        // Any size from 1 to 1024 bytes shows as "1KB".
        std::snprintf(text, sizeof text, "1%s", "KB");
    } else {
        std::snprintf(text, sizeof text, "0%s", "KB");
    }
    return text;
}

namespace {

// Fits pixels showing a picture of size `full` (the pixels may be a reduced decode of it) whole
// into the box, centred on white.
// The text key under which a letter-boxed image keeps where its picture lies.
constexpr QLatin1String kPicturePartKey("pictavo.picturePart");

// Example: a box of 80 x 60 and a full size of 400 x 200 give ratios 0.2 and 0.3. The scale is
// 0.2, the drawn size is 80 x 40, y = (60 - 40) / 2 = 10 and x = 0, so the stored part is
// "0,10,80,40".
QImage letterBoxed(const QImage& pixels, QSize full, QSize box)
{
    const double widthRatio = static_cast<double>(box.width()) / full.width();
    const double heightRatio = static_cast<double>(box.height()) / full.height();
    const double scale = std::min(widthRatio, heightRatio);
    const double drawnWidth = full.width() * scale;
    const double drawnHeight = full.height() * scale;
    int x = 0;
    int y = 0;
    // Only the axis with the larger ratio leaves bars, so only that axis gets an offset. With
    // equal ratios both offsets stay 0.
    if (heightRatio < widthRatio)
        x = static_cast<int>((box.width() - drawnWidth) / 2);
    else
        y = static_cast<int>((box.height() - drawnHeight) / 2);
    // The clamp keeps rounding from pushing the picture past the box and keeps a very thin picture
    // from shrinking to 0 pixels.
    const QSize target(std::clamp(static_cast<int>(std::lround(drawnWidth)), 1, box.width()),
                       std::clamp(static_cast<int>(std::lround(drawnHeight)), 1, box.height()));

    // An opaque format, so the white bars are real pixels and not transparency.
    QImage picture(box, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QImage scaled = pixels.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&picture);
    painter.drawImage(x, y, scaled);
    painter.end();
    // The drawn rectangle travels with the QImage as text, so letterBoxedPart can find the picture
    // again without knowing the source size.
    picture.setText(
        kPicturePartKey,
        QStringLiteral("%1,%2,%3,%4").arg(x).arg(y).arg(scaled.width()).arg(scaled.height()));
    return picture;
}

} // namespace

QImage letterBoxedPicture(const std::string& path, QSize box, std::string* error)
{
    if (box.isEmpty()) {
        if (error)
            *error = "empty picture box";
        return QImage();
    }
    // Passing the box lets the decoder return reduced pixels. The geometry below therefore relies
    // on fullSize.
    DecodedImage decoded = decodeImage(path, box);
    if (!decoded.ok() || decoded.image.isNull()) {
        if (error)
            *error = decoded.error.empty() ? "cannot decode " + path : decoded.error;
        return QImage();
    }
    // The geometry follows the whole picture; a reduced decode only supplies the pixels.
    const QSize full = decoded.fullSize.isValid() && !decoded.fullSize.isEmpty()
                           ? decoded.fullSize
                           : decoded.image.size();
    return letterBoxed(decoded.image, full, box);
}

QImage letterBoxedPicture(const QImage& picture, QSize box)
{
    // An empty box or a null picture gives a null image, with no reason reported.
    if (box.isEmpty() || picture.isNull())
        return QImage();
    return letterBoxed(picture, picture.size(), box);
}

QRect letterBoxedPart(const QImage& letterBoxed)
{
    const QRect whole = letterBoxed.rect();
    // An image without the key has empty text, which splits into one element, so the whole
    // rectangle is returned.
    const QStringList numbers = letterBoxed.text(kPicturePartKey).split(QLatin1Char(','));
    if (numbers.size() != 4)
        return whole;
    const QRect part(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(),
                     numbers[3].toInt());
    // The intersection keeps numbers that reach outside the image from yielding a rectangle beyond
    // it.
    return part.isEmpty() ? whole : part & whole;
}

bool PhotoItem::create(const std::string& path)
{
    const QString file = localPath(path);
    QFileInfo info(file);
    if (path.empty() || !info.exists() || !info.isFile())
        return false;
    // Opening the file for reading proves it is readable before any field changes. On every false
    // return the photo stays as it was.
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly))
        return false;
    probe.close();

    // Every field is reset so a reused object keeps no edits or thumbnail of an earlier file. id
    // is not touched, so the identity survives.
    originalPath = path;
    workingPath = path;
    displayName = fileNameOf(path);
    modifiedTime = info.lastModified().toSecsSinceEpoch();
    fileSize = static_cast<std::uint64_t>(info.size());
    sizeText = fileSizeText(fileSize);
    // Matching by name only: the type text must not cost a read of the file.
    static const QMimeDatabase mimeDatabase;
    typeName =
        mimeDatabase.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment().toStdString();
    iconIndex = 0;
    startSeconds = 0;
    startText = "00:00:00";
    edits.clear();
    brightnessPos = contrastPos = sharpenTimes = softenTimes = 0;
    thumbnail = QImage();
    thumbnailSize = kNoThumbnail;
    changedInEditor = savedInEditor = listWrittenByEditor = false;
    settings = PhotoSettings();
    return true;
}

std::string PhotoItem::workingCopyPath(const std::string& tempFolder) const
{
    // A copy made earlier in this same temp folder is reused, so repeated rotations overwrite one
    // file instead of piling up copies.
    if (workingPath != originalPath && folderOf(workingPath) == tempFolder)
        return workingPath;
    // With no taken predicate, only files that already exist on disk block a name.
    return newWorkingCopyPath(tempFolder, {});
}

std::string
PhotoItem::newWorkingCopyPath(const std::string& tempFolder,
                              const std::function<bool(const std::string&)>& taken) const
{
    // The extension comes from the working file and the stem from the display name. Example:
    // display name "beach.jpg" and temp folder "/w/temp" give "/w/temp/beach.jpg", then
    // "/w/temp/beach_1.jpg", "/w/temp/beach_2.jpg" and so on.
    const std::string extension = extensionAsWritten(fileNameOf(workingPath));
    const std::string stem = stemOf(displayName);
    const std::string suffix = extension.empty() ? std::string() : "." + extension;
    std::string candidate = tempFolder + "/" + stem + suffix;
    for (int n = 1; fileExists(candidate) || (taken && taken(candidate)); ++n)
        candidate = tempFolder + "/" + stem + "_" + std::to_string(n) + suffix;
    return candidate;
}

int PhotoItem::rotateLeft(const std::string& workingFolder)
{
    return rotate(workingFolder, true);
}

int PhotoItem::rotateRight(const std::string& workingFolder)
{
    return rotate(workingFolder, false);
}

int PhotoItem::rotate(const std::string& workingFolder, bool left)
{
    // Unsupported formats are refused before any file work, leaving workingPath as it is.
    if (!canTurnPicture(workingPath))
        return -1;
    // The target can be the current working copy itself. turnPictureFile decodes the whole source
    // into memory before it writes the target, so both may name the same file.
    const std::string target = workingCopyPath(workingFolder + "/temp");
    if (!turnPictureFile(workingPath, target, left).empty())
        return -1;
    // workingPath moves only after a successful save, so a failure leaves the photo pointing at a
    // picture that is still whole.
    workingPath = target;
    return 0;
}

bool canTurnPicture(const std::string& path)
{
    return isRotatableExtension(imageExtension(path));
}

std::string turnPictureFile(const std::string& source, const std::string& target, bool left)
{
    // The work is noted before any check, so refused and failed attempts are counted too.
    noteFileWork(FileWork::TurnPicture);
    if (!canTurnPicture(source))
        return "pictures of this kind cannot be turned";
    DecodedImage decoded = decodeImage(source);
    if (!decoded.ok() || decoded.image.isNull()) {
        const std::string error = decoded.error.empty() ? "it cannot be read" : decoded.error;
        writeLog("cannot turn " + source + ": " + error);
        return error;
    }
    const QImage turned = left ? rotateLeft90(decoded.image) : rotateRight90(decoded.image);
    if (turned.isNull()) {
        writeLog("cannot turn " + source);
        return "there is not enough memory to turn it";
    }
    const RasterStatus saved = saveImage(turned, target);
    if (!saved.ok()) {
        writeLog("cannot save " + target + ": " + saved.error);
        std::error_code ignored;
        // A half-written target is removed. A failure to remove it is ignored, and the save error
        // is what gets reported.
        std::filesystem::remove(target, ignored);
        return saved.error.empty() ? "the turned picture cannot be written" : saved.error;
    }
    return {};
}

bool PhotoItem::makeThumbnail(int sizeIndex, bool force)
{
    if (sizeIndex < 0 || sizeIndex >= static_cast<int>(kThumbnailSizes.size()))
        return false;
    // Without force, an existing thumbnail is kept and true is returned even when its size index
    // differs from the one asked for.
    if (!force && thumbnailSize != kNoThumbnail && !thumbnail.isNull())
        return true;
    std::string error;
    QImage picture = letterBoxedPicture(workingPath, kThumbnailSizes[sizeIndex], &error);
    if (picture.isNull()) {
        // Both fields are reset together, keeping the rule that a null thumbnail goes with
        // kNoThumbnail.
        thumbnail = QImage();
        thumbnailSize = kNoThumbnail;
        writeLog("cannot make a thumbnail of " + workingPath + ": " + error);
        return false;
    }
    thumbnail = std::move(picture);
    thumbnailSize = sizeIndex;
    return true;
}

void PhotoItem::remakeThumbnail(const QImage& picture)
{
    // kNoThumbnail (5) lies outside 0..3, so a photo without a thumbnail returns here.
    if (thumbnailSize < 0 || thumbnailSize >= static_cast<int>(kThumbnailSizes.size()))
        return;
    thumbnail = letterBoxedPicture(picture, kThumbnailSizes[thumbnailSize]);
    // A failed rebuild leaves the photo with no thumbnail, not with the old one.
    if (thumbnail.isNull())
        thumbnailSize = kNoThumbnail;
}

bool PhotoItem::renderCover(const std::string& outputPath)
{
    // The rebuild is forced, so afterwards the photo's thumbnail is 80 x 60 whatever size it had
    // before. Nothing is written when the rebuild fails.
    return makeThumbnail(kCoverThumbnailSize, true) && writeCover(thumbnail, outputPath);
}

bool PhotoItem::writeCover(const QImage& picture, const std::string& outputPath)
{
    noteFileWork(FileWork::WriteCover);
    const RasterStatus saved = saveBmp(picture, outputPath);
    if (!saved.ok()) {
        writeLog("cannot write the cover " + outputPath + ": " + saved.error);
        return false;
    }
    return true;
}

void PhotoItem::setStartSeconds(int seconds)
{
    startSeconds = seconds;
    startText = timeText(seconds);
}

void PhotoItem::addOverlay(const PhotoEdit& edit)
{
    // Both the kind and the payload must match. For example, a Text entry that carries an
    // ImageOverlay is dropped.
    if (edit.kind == PhotoEditKind::Text && edit.textOverlay())
        edits.push_back(edit);
    else if (edit.kind == PhotoEditKind::Image && edit.imageOverlay())
        edits.push_back(edit);
}

void PhotoItem::addOverlay(const TextOverlay& overlay)
{
    edits.push_back(PhotoEdit::text(overlay));
}

void PhotoItem::addOverlay(const ImageOverlay& overlay)
{
    edits.push_back(PhotoEdit::image(overlay));
}

void PhotoItem::rebase(const std::string& folder)
{
    // The original file never moves. Only a working copy is re-pointed, and it keeps its file
    // name.
    if (workingPath != originalPath)
        workingPath = folder + "/" + fileNameOf(workingPath);
}

} // namespace pictavo
