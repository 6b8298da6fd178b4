#include "edit/photo_edit_canvas.h"

#include "raster/raster_image.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <cstdlib>

namespace pictavo {

namespace {

// The screen shape: width over height, and its inverse.
constexpr float kWide = 1.7777778f;
constexpr float kWideInverse = 0.5625f;
constexpr float kStandard = 1.3333334f;
constexpr float kStandardInverse = 0.75f;

bool sameFolder(const QString& file, const std::string& folder)
{
    return QDir::cleanPath(QFileInfo(file).absolutePath()) ==
           QDir::cleanPath(QFileInfo(QString::fromStdString(folder)).absoluteFilePath());
}

} // namespace

PhotoEditCanvas::PhotoEditCanvas(int aspectRatio) : aspectRatio_(aspectRatio)
{
}

QSize PhotoEditCanvas::fittedSize(QSize full)
{
    const long long w = full.width();
    const long long h = full.height();
    if (w <= 0 || h <= 0)
        return {};
    // Integer arithmetic gives the truncated products exactly (r x 480 for 4000 x 3000 is 640,
    // not 639.99...).
    if (w * kAreaHeight > h * kAreaWidth)
        return {kAreaWidth, std::max(1, static_cast<int>(h * kAreaWidth / w))};
    return {std::max(1, static_cast<int>(w * kAreaHeight / h)), kAreaHeight};
}

PhotoEditCanvas::LoadedPhoto PhotoEditCanvas::loadPhoto(const std::string& path)
{
    LoadedPhoto loaded;
    DecodedImage decoded = decodeImage(path);
    if (!decoded.ok() || decoded.image.isNull()) {
        loaded.error = "Can not load file " + path;
        return loaded;
    }
    loaded.full = std::move(decoded.image);
    loaded.display = loaded.full.scaled(fittedSize(loaded.full.size()), Qt::IgnoreAspectRatio,
                                        Qt::SmoothTransformation);
    return loaded;
}

void PhotoEditCanvas::take(LoadedPhoto loaded)
{
    recordedOps_.clear();
    overlays_.clear();
    cropMode_ = false;
    changed_ = false;
    fullImage_ = std::move(loaded.full);
    displayImage_ = std::move(loaded.display);
    fitDisplay(false);
}

std::string PhotoEditCanvas::load(const std::string& path)
{
    LoadedPhoto loaded = loadPhoto(path);
    std::string error = std::move(loaded.error);
    take(std::move(loaded));
    return error;
}

void PhotoEditCanvas::fitDisplay(bool afterTurn)
{
    const int w = fullImage_.width();
    const int h = fullImage_.height();
    const QSize size = fittedSize(fullImage_.size());
    if (size.isEmpty()) {
        displayImage_ = QImage();
        displayWidth_ = 0;
        displayHeight_ = 0;
        scale_ = 1.0f;
        resetCropRect();
        return;
    }
    displayWidth_ = size.width();
    displayHeight_ = size.height();
    if (displayWidth_ == kAreaWidth)
        scale_ = afterTurn ? static_cast<float>(w) * 0.0015151515f
                           : static_cast<float>(w) / static_cast<float>(kAreaWidth);
    else
        scale_ = afterTurn ? static_cast<float>(h) * 0.0020833334f
                           : static_cast<float>(h) / static_cast<float>(kAreaHeight);
    if (displayImage_.size() != size)
        displayImage_ = fullImage_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    resetCropRect();
}

void PhotoEditCanvas::resetCropRect()
{
    cropRect_ = {0, 0, displayWidth_, displayHeight_};
    overlays_.setDisplaySize(displayWidth_, displayHeight_);
}

bool PhotoEditCanvas::hasWorkingCopyIn(const PhotoItem& photo, const std::string& tempFolder)
{
    if (photo.workingPath.empty() || photo.workingPath == photo.originalPath)
        return false;
    const QString path = QString::fromStdString(photo.workingPath);
    return QFileInfo(path).isFile() && sameFolder(path, tempFolder);
}

std::string PhotoEditCanvas::workingCopyFile(const PhotoItem& photo, const std::string& tempFolder)
{
    const QString working = QString::fromStdString(photo.workingPath);
    if (photo.workingPath != photo.originalPath && sameFolder(working, tempFolder) &&
        QFileInfo(working).suffix().compare("bmp", Qt::CaseInsensitive) == 0)
        return photo.workingPath;
    const std::string name = photo.displayName.empty() ? photo.originalPath : photo.displayName;
    const std::string stem =
        QFileInfo(QString::fromStdString(name)).completeBaseName().toStdString();
    std::string candidate = tempFolder + "/" + stem + ".bmp";
    for (int n = 1; QFileInfo::exists(QString::fromStdString(candidate)); ++n)
        candidate = tempFolder + "/" + stem + "_" + std::to_string(n) + ".bmp";
    return candidate;
}

std::string PhotoEditCanvas::openPhoto(const PhotoItem& photo, const std::string& tempFolder)
{
    return openLoaded(photo, tempFolder, loadPhoto(photo.originalPath));
}

std::string PhotoEditCanvas::openLoaded(const PhotoItem& photo, const std::string& tempFolder,
                                        LoadedPhoto loaded)
{
    std::string error = std::move(loaded.error);
    take(std::move(loaded));
    // The working copy, not a file name, says whether the edit list belongs to the picture:
    // photos named a.b.c.jpg or photos of the same name from other folders keep their own.
    if (hasWorkingCopyIn(photo, tempFolder)) {
        for (const PhotoEdit& edit : photo.edits) {
            if (const TextOverlay* text = edit.textOverlay())
                overlays_.addTextOverlay(*text, photo.listWrittenByEditor);
            else if (const ImageOverlay* image = edit.imageOverlay())
                overlays_.addImageOverlay(*image);
            else
                apply(edit);
        }
    }
    changed_ = false;
    return error;
}

void PhotoEditCanvas::apply(const PhotoEdit& edit)
{
    switch (edit.kind) {
    case PhotoEditKind::Rotate180:
        fullImage_ = pictavo::rotate180(fullImage_);
        displayImage_ = pictavo::rotate180(displayImage_);
        break;
    case PhotoEditKind::FlipHorizontally:
        fullImage_ = flipRows(fullImage_);
        displayImage_ = flipRows(displayImage_);
        break;
    case PhotoEditKind::FlipVertically:
        fullImage_ = flipColumns(fullImage_);
        displayImage_ = flipColumns(displayImage_);
        break;
    case PhotoEditKind::RotateLeft90:
    case PhotoEditKind::RotateRight90:
        turnWithRefit(edit.kind == PhotoEditKind::RotateLeft90);
        break;
    case PhotoEditKind::Crop:
        if (const CropEdit* crop = edit.cropEdit())
            cropTo({crop->upleft.x, crop->upleft.y, crop->downright.x, crop->downright.y});
        break;
    case PhotoEditKind::Text:
    case PhotoEditKind::Image:
        return;
    }
    recordedOps_.push_back(edit);
    changed_ = true;
}

void PhotoEditCanvas::turnWithRefit(bool left)
{
    if (fullImage_.isNull())
        return;
    fullImage_ = left ? pictavo::rotateLeft90(fullImage_) : pictavo::rotateRight90(fullImage_);
    displayImage_ =
        left ? pictavo::rotateLeft90(displayImage_) : pictavo::rotateRight90(displayImage_);
    fitDisplay(true);
}

void PhotoEditCanvas::cropTo(const Box& rect)
{
    // An empty rectangle crops nothing; the edit is still recorded.
    if (rect.width() <= 0 || rect.height() <= 0 || fullImage_.isNull())
        return;
    const QRect display(rect.left, rect.top, rect.width(), rect.height());
    const int left = static_cast<int>(static_cast<float>(rect.left) * scale_);
    const int top = static_cast<int>(static_cast<float>(rect.top) * scale_);
    const int right = static_cast<int>(static_cast<float>(rect.right) * scale_);
    const int bottom = static_cast<int>(static_cast<float>(rect.bottom) * scale_);
    if (right <= left || bottom <= top)
        return;
    const QImage full = pictavo::crop(fullImage_, QRect(left, top, right - left, bottom - top));
    const QImage shown = pictavo::crop(displayImage_, display);
    if (full.isNull() || shown.isNull())
        return;
    fullImage_ = full;
    displayImage_ = shown;
    displayWidth_ = displayImage_.width();
    displayHeight_ = displayImage_.height();
    resetCropRect();
}

void PhotoEditCanvas::rotate180()
{
    apply(PhotoEdit::simple(PhotoEditKind::Rotate180));
}

void PhotoEditCanvas::flipHorizontally()
{
    apply(PhotoEdit::simple(PhotoEditKind::FlipHorizontally));
}

void PhotoEditCanvas::flipVertically()
{
    apply(PhotoEdit::simple(PhotoEditKind::FlipVertically));
}

void PhotoEditCanvas::rotateLeft90()
{
    apply(PhotoEdit::simple(PhotoEditKind::RotateLeft90));
}

void PhotoEditCanvas::rotateRight90()
{
    apply(PhotoEdit::simple(PhotoEditKind::RotateRight90));
}

void PhotoEditCanvas::cropToRect()
{
    if (cropMode_ && screenRatioLock_)
        fitCropToScreenShape();
    CropEdit crop;
    crop.upleft = {cropRect_.left, cropRect_.top};
    crop.downright = {cropRect_.right, cropRect_.bottom};
    apply(PhotoEdit::crop(crop));
    cropMode_ = false;
}

void PhotoEditCanvas::setCropMode(bool on)
{
    cropMode_ = on;
}

void PhotoEditCanvas::setScreenRatioLock(bool on)
{
    screenRatioLock_ = on;
    if (on)
        fitCropToScreenShape();
}

void PhotoEditCanvas::setCropRect(const Box& rect)
{
    cropRect_ = rect;
}

void PhotoEditCanvas::fitCropToScreenShape()
{
    if (aspectRatio_ != 0 && aspectRatio_ != 1)
        return;
    const float ratio = aspectRatio_ == 1 ? kWide : kStandard;
    const float inverse = aspectRatio_ == 1 ? kWideInverse : kStandardInverse;
    const int w = cropRect_.width();
    const int h = cropRect_.height();
    if (w <= 0 || h <= 0)
        return;
    if (static_cast<float>(w) / static_cast<float>(h) > ratio) {
        const int d =
            static_cast<int>((static_cast<float>(w) - static_cast<float>(h) * ratio) * 0.5f);
        cropRect_.left += d;
        cropRect_.right -= d;
    } else {
        const int d =
            static_cast<int>((static_cast<float>(h) - static_cast<float>(w) * inverse) * 0.5f);
        cropRect_.top += d;
        cropRect_.bottom -= d;
    }
}

PhotoEditCanvas::CropGrip PhotoEditCanvas::cropGripAt(QPoint point) const
{
    const Box& r = cropRect_;
    const auto within = [&point](int left, int top) {
        return point.x() >= left && point.x() <= left + kHandleSize && point.y() >= top &&
               point.y() <= top + kHandleSize;
    };
    if (within(r.left, r.top))
        return CropGrip::TopLeft;
    if (within(r.right - kHandleSize, r.top))
        return CropGrip::TopRight;
    if (within(r.right - kHandleSize, r.bottom - kHandleSize))
        return CropGrip::BottomRight;
    if (within(r.left, r.bottom - kHandleSize))
        return CropGrip::BottomLeft;
    if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom)
        return CropGrip::Move;
    return CropGrip::None;
}

PhotoEditCanvas::CropGrip PhotoEditCanvas::pressCrop(QPoint point)
{
    grip_ = cropMode_ ? cropGripAt(point) : CropGrip::None;
    lastPointer_ = point;
    return grip_;
}

void PhotoEditCanvas::releaseCrop()
{
    grip_ = CropGrip::None;
}

void PhotoEditCanvas::dragCrop(QPoint point)
{
    if (!cropMode_ || grip_ == CropGrip::None)
        return;
    if (grip_ == CropGrip::Move)
        moveCrop(point);
    else
        resizeCrop(point);
    lastPointer_ = point;
}

bool PhotoEditCanvas::insidePicture(QPoint point) const
{
    return point.x() >= 0 && point.x() <= displayWidth_ && point.y() >= 0 &&
           point.y() <= displayHeight_;
}

void PhotoEditCanvas::moveCrop(QPoint point)
{
    const QPoint step = point - lastPointer_;
    const Box moved{cropRect_.left + step.x(), cropRect_.top + step.y(), cropRect_.right + step.x(),
                    cropRect_.bottom + step.y()};
    if (insidePicture({moved.left, moved.top}) && insidePicture({moved.right, moved.bottom}))
        cropRect_ = moved;
}

void PhotoEditCanvas::resizeCrop(QPoint point)
{
    if (!insidePicture(point))
        return;
    const bool left = grip_ == CropGrip::TopLeft || grip_ == CropGrip::BottomLeft;
    const bool top = grip_ == CropGrip::TopLeft || grip_ == CropGrip::TopRight;
    // The dragged corner and the one opposite it, which stays where it is.
    const QPoint corner(left ? cropRect_.left : cropRect_.right,
                        top ? cropRect_.top : cropRect_.bottom);
    const QPoint fixed(left ? cropRect_.right : cropRect_.left,
                       top ? cropRect_.bottom : cropRect_.top);
    const int sx = left ? -1 : 1;
    const int sy = top ? -1 : 1;
    QPoint target = point;
    if (screenRatioLock_ && (aspectRatio_ == 0 || aspectRatio_ == 1)) {
        const float ratio = aspectRatio_ == 1 ? kWide : kStandard;
        const float inverse = aspectRatio_ == 1 ? kWideInverse : kStandardInverse;
        const auto fromWidth = [&](int x) {
            const int width = sx * (x - fixed.x());
            return QPoint(x,
                          fixed.y() + sy * static_cast<int>(static_cast<float>(width) * inverse));
        };
        if (std::abs(point.x() - corner.x()) < std::abs(point.y() - corner.y())) {
            target = fromWidth(point.x());
        } else {
            const int height = sy * (point.y() - fixed.y());
            target = QPoint(fixed.x() + sx * static_cast<int>(static_cast<float>(height) * ratio),
                            point.y());
            if (target.x() < 0 || target.x() > displayWidth_)
                target = fromWidth(target.x() < 0 ? 0 : displayWidth_);
        }
        // A derived corner never leaves the picture.
        if (!insidePicture(target))
            return;
    }
    const Box resized{std::min(target.x(), fixed.x()), std::min(target.y(), fixed.y()),
                      std::max(target.x(), fixed.x()), std::max(target.y(), fixed.y())};
    // The dragged corner stays on its side of the fixed one.
    if (sx * (target.x() - fixed.x()) < kHandleSize || sy * (target.y() - fixed.y()) < kHandleSize)
        return;
    cropRect_ = resized;
}

std::string PhotoEditCanvas::savePhotoEdits(PhotoItem& photo, const std::string& tempFolder)
{
    if (!QDir().mkpath(QString::fromStdString(tempFolder)))
        return "cannot create the folder " + tempFolder;
    const std::string path = workingCopyFile(photo, tempFolder);
    // The overlays are burnt into a copy: they stay movable, and saving again burns them afresh
    // at their new places.
    std::vector<PhotoEdit> edits = recordedOps_;
    QImage picture = fullImage_;
    for (Overlay& overlay : overlays_.overlays()) {
        measureText(overlay); // as the canvas last drew it, even when it has not been drawn
        burnOverlay(picture, overlay, scale_);
        edits.push_back(overlayEdit(overlay));
    }
    const RasterStatus saved = saveBmp(picture, path);
    if (!saved.ok())
        return saved.error;
    photo.edits = std::move(edits);
    photo.workingPath = path;
    photo.listWrittenByEditor = true;
    photo.savedInEditor = true;
    photo.changedInEditor = false;
    photo.remakeThumbnail(picture);
    changed_ = false;
    return {};
}

std::string PhotoEditCanvas::resetPhotoEdits(PhotoItem& photo)
{
    const std::string error = load(photo.originalPath);
    photo.edits.clear();
    return error;
}

QImage PhotoEditCanvas::composed()
{
    QImage picture(std::max(displayWidth_, 1), std::max(displayHeight_, 1), QImage::Format_RGB32);
    picture.fill(QColor(0xE6, 0xE6, 0xE6));
    QPainter painter(&picture);
    if (!displayImage_.isNull())
        painter.drawImage(0, 0, displayImage_);
    if (cropMode_) {
        if (screenRatioLock_)
            fitCropToScreenShape();
        const QColor shade(0, 0, 0, 0x60);
        const Box& r = cropRect_;
        painter.fillRect(QRect(0, 0, displayWidth_, r.top), shade);
        painter.fillRect(QRect(0, r.top, r.left, r.height()), shade);
        painter.fillRect(QRect(r.right, r.top, displayWidth_ - r.right, r.height()), shade);
        painter.fillRect(QRect(0, r.bottom, displayWidth_, displayHeight_ - r.bottom), shade);
    }
    overlays_.drawOverlays(painter);
    return picture;
}

} // namespace pictavo
