/*
 * Holds the photo being edited as a working picture in full-size coordinates plus a smaller
 * display image, the list of recorded edits, the crop rectangle and an OverlayLayer for texts and
 * decorations. Opening goes through loadPhoto, then take or openLoaded, which reset state and
 * replay a saved edit list, and openPhoto may then swap in a sharper picture through detailBound,
 * loadDetail and takeDetail. Each picture edit passes through apply, which records it, raises
 * revision_ and updates the display image in step. Saving runs prepareSave, writeWorkingCopy and
 * finishSave, and revision_ lets the first and last steps tell whether anything changed in
 * between.
 */
#include "edit/photo_edit_canvas.h"

#include "raster/raster_image.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pictavo {

namespace {

// The screen shape: width over height, and its inverse.
constexpr float kWide = 1.7777778f;
// aspectRatio_ 1 selects the wide pair and 0 the standard pair; any other value switches the
// screen-shape lock off in fitCropToScreenShape and resizeCrop.
constexpr float kWideInverse = 0.5625f;
constexpr float kStandard = 1.3333334f;
constexpr float kStandardInverse = 0.75f;

bool sameFolder(const QString& file, const std::string& folder)
{
    // Both sides are made absolute and cleaned, so relative paths, '..' steps or a trailing slash
    // in folder do not change the result; the comparison is exact text, so letter case counts.
    return QDir::cleanPath(QFileInfo(file).absolutePath()) ==
           QDir::cleanPath(QFileInfo(QString::fromStdString(folder)).absoluteFilePath());
}

} // namespace

PhotoEditCanvas::PhotoEditCanvas(int aspectRatio) : aspectRatio_(aspectRatio)
{
}

PhotoEditCanvas::LoadedPhoto PhotoEditCanvas::loadPhoto(const std::string& path, QSize bound)
{
    LoadedPhoto loaded;
    DecodedImage decoded = decodeImage(path, bound);
    // A failed decode returns only the error, with null images, which take then installs as an
    // empty canvas.
    if (!decoded.ok() || decoded.image.isNull()) {
        loaded.error = "Can not load file " + path;
        return loaded;
    }
    loaded.working = std::move(decoded.image);
    loaded.fullSize = decoded.fullSize;
    loaded.bound = bound;
    // Scaled to EditedPicture::fittedSize of the full size, not of the decoded size; take checks
    // the result against the working picture's display size.
    loaded.display = loaded.working.scaled(EditedPicture::fittedSize(loaded.fullSize),
                                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return loaded;
}

void PhotoEditCanvas::take(LoadedPhoto loaded)
{
    // Everything of the previous photo goes: edits, overlays and their addition counters, crop
    // mode and the changed flag. Raising revision_ makes any detail load or save started earlier
    // stale.
    recordedOps_.clear();
    overlays_.clear();
    cropMode_ = false;
    changed_ = false;
    ++revision_;
    originalSize_ = loaded.fullSize;
    decodedBound_ = loaded.bound;
    working_ = EditedPicture(std::move(loaded.working), loaded.fullSize);
    // An empty display size yields a null display image; a prepared display of the wrong size is
    // rebuilt from the working picture.
    displayImage_ = working_.displaySize().isEmpty() ? QImage() : std::move(loaded.display);
    if (!displayImage_.isNull() && displayImage_.size() != working_.displaySize())
        displayImage_ = working_.displayPicture();
    // Also hands the new display size to the overlay layer.
    resetCropRect();
}

std::string PhotoEditCanvas::load(const std::string& path)
{
    // Set even when loading fails.
    originalPath_ = path;
    LoadedPhoto loaded = loadPhoto(path);
    std::string error = std::move(loaded.error);
    take(std::move(loaded));
    return error;
}

QSize PhotoEditCanvas::detailBound() const
{
    const QSize full = working_.fullSize();
    const QSize shown = working_.displaySize();
    // No bound when the working picture already has its detail, is already at full size, or there
    // is no picture; an invalid QSize comes back, which openPhoto tests with isValid.
    if (!working_.lacksDetail() || working_.picture().size() == full || full.isEmpty())
        return {};
    // The original at the display's scale, a pixel to spare against rounding.
    const double scale =
        std::max(double(shown.width()) / full.width(), double(shown.height()) / full.height());
    // Example: full 4000 x 3000 shown at 800 x 600 gives scale 0.2, so an original of the same
    // size yields 801 x 601, capped at the original's size. When the pixels decoded so far already
    // cover that, none is asked for.
    const QSize bound(
        std::min(originalSize_.width(), int(std::ceil(originalSize_.width() * scale)) + 1),
        std::min(originalSize_.height(), int(std::ceil(originalSize_.height() * scale)) + 1));
    if (bound.width() <= decodedBound_.width() && bound.height() <= decodedBound_.height())
        return {};
    return bound;
}

EditedPicture PhotoEditCanvas::loadDetail(const std::string& path, QSize bound,
                                          const std::vector<PhotoEdit>& edits)
{
    DecodedImage decoded = decodeImage(path, bound);
    // A failed decode gives an empty picture, which takeDetail rejects as null.
    if (!decoded.ok())
        return {};
    // The decode is redone at the larger bound and every edit passed in is replayed on it, so the
    // result lines up with the working picture.
    return EditedPicture::replayed(std::move(decoded.image), decoded.fullSize, edits);
}

bool PhotoEditCanvas::takeDetail(EditedPicture picture, QSize bound, int revision)
{
    // Rejected when any edit or a new photo came after revision was read, or when the replay ended
    // at other sizes than the canvas shows; the canvas then keeps its current picture.
    if (revision != revision_ || picture.picture().isNull() ||
        picture.fullSize() != working_.fullSize() ||
        picture.displaySize() != working_.displaySize())
        return false;
    working_ = std::move(picture);
    decodedBound_ = bound;
    displayImage_ = working_.displayPicture();
    return true;
}

void PhotoEditCanvas::resetCropRect()
{
    cropRect_ = {0, 0, displayWidth(), displayHeight()};
    overlays_.setDisplaySize(displayWidth(), displayHeight());
}

bool PhotoEditCanvas::hasWorkingCopyIn(const PhotoItem& photo, const std::string& tempFolder)
{
    // An edit list counts only for a working copy distinct from the original that still exists as
    // a file directly in tempFolder.
    if (photo.workingPath.empty() || photo.workingPath == photo.originalPath)
        return false;
    const QString path = QString::fromStdString(photo.workingPath);
    return QFileInfo(path).isFile() && sameFolder(path, tempFolder);
}

std::string PhotoEditCanvas::workingCopyFile(const PhotoItem& photo, const std::string& tempFolder)
{
    // Always a new file: the copy before stays for the undo of this save.
    const std::string name = photo.displayName.empty() ? photo.originalPath : photo.displayName;
    // completeBaseName drops only the last suffix, so a.b.c.jpg gives a.b.c.bmp; taken names get
    // _1, _2 and so on, for example a.b.c_1.bmp.
    const std::string stem =
        QFileInfo(QString::fromStdString(name)).completeBaseName().toStdString();
    std::string candidate = tempFolder + "/" + stem + ".bmp";
    for (int n = 1; QFileInfo::exists(QString::fromStdString(candidate)); ++n)
        candidate = tempFolder + "/" + stem + "_" + std::to_string(n) + ".bmp";
    return candidate;
}

std::string PhotoEditCanvas::openPhoto(const PhotoItem& photo, const std::string& tempFolder)
{
    // The detail load runs synchronously after the edit list was replayed, so recordedOps_ already
    // holds those edits and revision_ is current.
    std::string error = openLoaded(photo, tempFolder, loadPhoto(photo.originalPath));
    const QSize bound = detailBound();
    if (bound.isValid())
        takeDetail(loadDetail(photo.originalPath, bound, recordedOps_), bound, revision_);
    return error;
}

std::string PhotoEditCanvas::openLoaded(const PhotoItem& photo, const std::string& tempFolder,
                                        LoadedPhoto loaded)
{
    std::string error = std::move(loaded.error);
    originalPath_ = photo.originalPath;
    take(std::move(loaded));
    // The working copy, not a file name, says whether the edit list belongs to the picture:
    // photos named a.b.c.jpg or photos of the same name from other folders keep their own.
    if (hasWorkingCopyIn(photo, tempFolder)) {
        // Text and decoration entries become overlays, within the layer's limits; every other
        // entry is replayed through apply in list order.
        for (const PhotoEdit& edit : photo.edits) {
            if (const TextOverlay* text = edit.textOverlay())
                overlays_.addTextOverlay(*text, photo.listWrittenByEditor);
            else if (const ImageOverlay* image = edit.imageOverlay())
                overlays_.addImageOverlay(*image);
            else
                apply(edit);
        }
    }
    // apply marked the photo changed while replaying; a photo just opened counts as unchanged.
    changed_ = false;
    return error;
}

void PhotoEditCanvas::apply(const PhotoEdit& edit)
{
    // These kinds live only as overlays and are never recorded, so prepareSave can append them
    // afresh from the live overlays.
    if (edit.kind == PhotoEditKind::Text || edit.kind == PhotoEditKind::Image)
        return;
    // Recorded and counted even when there is no picture.
    recordedOps_.push_back(edit);
    changed_ = true;
    ++revision_;
    if (working_.picture().isNull())
        return;
    // working_ applies the edit at full size; refitted is consulted only by the crop case.
    const bool refitted = working_.apply(edit);
    switch (edit.kind) {
    case PhotoEditKind::Rotate180:
        // The display image is transformed in step rather than rebuilt from the working picture.
        displayImage_ = pictavo::rotate180(displayImage_);
        return; // the crop rectangle stays where it is
    case PhotoEditKind::FlipHorizontally:
        displayImage_ = flipRows(displayImage_);
        return;
    case PhotoEditKind::FlipVertically:
        displayImage_ = flipColumns(displayImage_);
        return;
    case PhotoEditKind::RotateLeft90:
    case PhotoEditKind::RotateRight90:
        displayImage_ = edit.kind == PhotoEditKind::RotateLeft90
                            ? pictavo::rotateLeft90(displayImage_)
                            : pictavo::rotateRight90(displayImage_);
        // Fitted afresh: shown from the working picture at its new size.
        if (displayImage_.size() != working_.displaySize())
            displayImage_ = working_.displayPicture();
        break;
    case PhotoEditKind::Crop:
        // A crop that selects nothing keeps the crop rectangle.
        if (!refitted)
            return;
        // The crop corners are display pixels, like the crop rectangle they came from, so they cut
        // the display image directly.
        if (const CropEdit* crop = edit.cropEdit())
            displayImage_ = pictavo::crop(displayImage_, QRect(crop->upleft.x, crop->upleft.y,
                                                               crop->downright.x - crop->upleft.x,
                                                               crop->downright.y - crop->upleft.y));
        break;
    case PhotoEditKind::Text:
    case PhotoEditKind::Image:
        return;
    }
    // A quarter turn or a crop changes the display size, so the crop rectangle goes back to the
    // whole picture and the overlay layer gets the new size.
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
    // The fit is applied only in crop mode with the lock on, so the recorded crop is exactly the
    // shaded rectangle; crop mode ends after the edit.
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
    // Turning the lock on trims the current rectangle at once; turning it off leaves it as it is.
    if (on)
        fitCropToScreenShape();
}

void PhotoEditCanvas::setCropRect(const Box& rect)
{
    // Stored as given, with no check against the picture.
    cropRect_ = rect;
}

void PhotoEditCanvas::fitCropToScreenShape()
{
    // Shapes other than 0 and 1, and empty rectangles below, leave the rectangle untouched.
    if (aspectRatio_ != 0 && aspectRatio_ != 1)
        return;
    const float ratio = aspectRatio_ == 1 ? kWide : kStandard;
    const float inverse = aspectRatio_ == 1 ? kWideInverse : kStandardInverse;
    const int w = cropRect_.width();
    const int h = cropRect_.height();
    if (w <= 0 || h <= 0)
        return;
    // Example with the wide shape: 800 x 400 has 2 > 1.7777778, so d = (800 - 711.1) * 0.5 = 44
    // leaves each side, giving 712 x 400. A 400 x 400 rectangle in the standard shape loses d =
    // (400 - 300) * 0.5 = 50 at top and bottom. The rectangle only shrinks, about its centre.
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
    // Each corner handle is a square reaching kHandleSize inward from its corner, both ends
    // included.
    const auto within = [&point](int left, int top) {
        return point.x() >= left && point.x() <= left + kHandleSize && point.y() >= top &&
               point.y() <= top + kHandleSize;
    };
    // Corners are tested in a fixed order, so where handles overlap on a small rectangle the
    // earlier one wins.
    if (within(r.left, r.top))
        return CropGrip::TopLeft;
    if (within(r.right - kHandleSize, r.top))
        return CropGrip::TopRight;
    if (within(r.right - kHandleSize, r.bottom - kHandleSize))
        return CropGrip::BottomRight;
    if (within(r.left, r.bottom - kHandleSize))
        return CropGrip::BottomLeft;
    // Anything else inside the rectangle, right and bottom edges excluded, moves it.
    if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom)
        return CropGrip::Move;
    return CropGrip::None;
}

PhotoEditCanvas::CropGrip PhotoEditCanvas::pressCrop(QPoint point)
{
    // Outside crop mode no grip is taken, so later drags do nothing.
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
    // Advances even when the move or resize was refused, so a refused step is not made up later.
    lastPointer_ = point;
}

bool PhotoEditCanvas::insidePicture(QPoint point) const
{
    // Inclusive of the display width and height, since the rectangle's right and bottom are edges
    // and may lie on them.
    return point.x() >= 0 && point.x() <= displayWidth() && point.y() >= 0 &&
           point.y() <= displayHeight();
}

void PhotoEditCanvas::moveCrop(QPoint point)
{
    const QPoint step = point - lastPointer_;
    const Box moved{cropRect_.left + step.x(), cropRect_.top + step.y(), cropRect_.right + step.x(),
                    cropRect_.bottom + step.y()};
    // Only a step keeping both corners inside moves the rectangle; otherwise it stays put rather
    // than sliding along the edge.
    if (insidePicture({moved.left, moved.top}) && insidePicture({moved.right, moved.bottom}))
        cropRect_ = moved;
}

void PhotoEditCanvas::resizeCrop(QPoint point)
{
    // A pointer outside the picture is ignored, so the rectangle keeps its last accepted size.
    if (!insidePicture(point))
        return;
    const bool left = grip_ == CropGrip::TopLeft || grip_ == CropGrip::BottomLeft;
    const bool top = grip_ == CropGrip::TopLeft || grip_ == CropGrip::TopRight;
    // The dragged corner and the one opposite it, which stays where it is.
    const QPoint corner(left ? cropRect_.left : cropRect_.right,
                        top ? cropRect_.top : cropRect_.bottom);
    const QPoint fixed(left ? cropRect_.right : cropRect_.left,
                       top ? cropRect_.bottom : cropRect_.top);
    // +1 when the dragged corner lies right of or below the fixed one, -1 otherwise; they turn
    // coordinate differences into positive widths and heights.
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
        // When the pointer has drifted further vertically than horizontally from the dragged
        // corner, its x sets the width and the height is derived; otherwise its y sets the height
        // and the width is derived, falling back to the nearest side edge when that width leaves
        // the picture. Example, standard shape, fixed corner 0,0, bottom-right moved from 300,225
        // to 400,200: the height 200 gives x 266.
        if (std::abs(point.x() - corner.x()) < std::abs(point.y() - corner.y())) {
            target = fromWidth(point.x());
        } else {
            const int height = sy * (point.y() - fixed.y());
            target = QPoint(fixed.x() + sx * static_cast<int>(static_cast<float>(height) * ratio),
                            point.y());
            if (target.x() < 0 || target.x() > displayWidth())
                target = fromWidth(target.x() < 0 ? 0 : displayWidth());
        }
        // A derived corner never leaves the picture.
        if (!insidePicture(target))
            return;
    }
    // min and max keep left before right whichever corner is dragged; the check that follows
    // demands at least kHandleSize on each axis beyond the fixed corner.
    const Box resized{std::min(target.x(), fixed.x()), std::min(target.y(), fixed.y()),
                      std::max(target.x(), fixed.x()), std::max(target.y(), fixed.y())};
    // The dragged corner stays on its side of the fixed one.
    if (sx * (target.x() - fixed.x()) < kHandleSize || sy * (target.y() - fixed.y()) < kHandleSize)
        return;
    cropRect_ = resized;
}

std::string PhotoEditCanvas::savePhotoEdits(PhotoItem& photo, const std::string& tempFolder)
{
    // writeWorkingCopy reads only the job, never the canvas, so the canvas may be edited between
    // the steps, and finishSave then leaves the changed flag set.
    SaveJob job = prepareSave(photo, tempFolder);
    const SavedPhoto saved = writeWorkingCopy(job);
    return finishSave(photo, std::move(job), saved);
}

PhotoEditCanvas::SaveJob PhotoEditCanvas::prepareSave(const PhotoItem& photo,
                                                      const std::string& tempFolder)
{
    SaveJob job;
    job.originalPath = originalPath_;
    job.tempFolder = tempFolder;
    // A fresh file name for each save, chosen before writing so the job knows where it writes.
    job.workingCopy = workingCopyFile(photo, tempFolder);
    // The saved list is the recorded edits followed by one entry per overlay, in drawing order,
    // which openLoaded turns back into overlays.
    job.edits = recordedOps_;
    // The overlays are burnt into a copy: they stay movable, and saving again burns them afresh
    // at their new places.
    for (Overlay& overlay : overlays_.overlays()) {
        measureText(overlay); // as the canvas last drew it, even when it has not been drawn
        job.overlays.push_back(overlay);
        job.edits.push_back(overlayEdit(overlay));
    }
    // The overlays' display-pixel boxes are multiplied by this when burnt.
    job.scale = scale();
    job.originalSize = originalSize_;
    job.thumbnailSize = photo.thumbnailSize;
    job.revision = revision_;
    return job;
}

PhotoEditCanvas::SavedPhoto PhotoEditCanvas::writeWorkingCopy(const SaveJob& job)
{
    SavedPhoto saved;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QString::fromStdString(job.tempFolder))) {
        saved.error = "cannot create the folder " + job.tempFolder;
        return saved;
    }
    // Bounded by the photo's own size, the picture comes whole from the quicker decoder where
    // that one reads the kind.
    DecodedImage decoded = decodeImage(job.originalPath, job.originalSize);
    if (!decoded.ok()) {
        saved.error = decoded.error;
        return saved;
    }
    // The canvas showed the picture decoded when the photo was opened; a file replaced since
    // then would be saved with edits made for another picture.
    if (decoded.fullSize != job.originalSize) {
        saved.error = "the photo " + job.originalPath + " changed since it was opened";
        return saved;
    }
    // The edits are replayed at full resolution, however much detail the canvas itself had.
    EditedPicture edited =
        EditedPicture::replayed(std::move(decoded.image), decoded.fullSize, job.edits);
    QImage picture = edited.picture();
    // The decoded and replayed pictures are released before the burns, leaving picture as the one
    // drawn on and written.
    decoded.image = QImage();
    edited = EditedPicture();
    // Burnt in vector order, so later overlays cover earlier ones as on the canvas.
    for (const Overlay& overlay : job.overlays)
        burnOverlay(picture, overlay, job.scale);
    const RasterStatus written = saveBmp(picture, job.workingCopy);
    if (!written.ok()) {
        saved.error = written.error;
        return saved;
    }
    // A throwaway item builds the thumbnail from the burnt picture at the photo's thumbnail size.
    PhotoItem thumbnail;
    thumbnail.thumbnailSize = job.thumbnailSize;
    thumbnail.remakeThumbnail(picture);
    saved.thumbnail = std::move(thumbnail.thumbnail);
    saved.thumbnailSize = thumbnail.thumbnailSize;
    return saved;
}

std::string PhotoEditCanvas::finishSave(PhotoItem& photo, SaveJob job, const SavedPhoto& saved)
{
    // On any error the photo is left as it was, keeping its previous edits and working copy.
    if (!saved.error.empty())
        return saved.error;
    photo.edits = std::move(job.edits);
    photo.workingPath = job.workingCopy;
    // Marks the list as the editor's own, so reopening keeps each text's stored font.
    photo.listWrittenByEditor = true;
    photo.savedInEditor = true;
    photo.changedInEditor = false;
    photo.thumbnail = saved.thumbnail;
    photo.thumbnailSize = saved.thumbnailSize;
    // The canvas counts as saved only when nothing was applied since prepareSave.
    if (job.revision == revision_)
        changed_ = false;
    return {};
}

std::string PhotoEditCanvas::resetPhotoEdits(PhotoItem& photo)
{
    // Reloads the original with no edit list, dropping overlays and recorded edits; the photo's
    // working path is left as it was.
    const std::string error = load(photo.originalPath);
    photo.edits.clear();
    return error;
}

QImage PhotoEditCanvas::composed()
{
    // At least 1 x 1 so an empty canvas still yields a picture; the grey fill shows wherever no
    // display image covers it.
    QImage picture(std::max(displayWidth(), 1), std::max(displayHeight(), 1), QImage::Format_RGB32);
    picture.fill(QColor(0xE6, 0xE6, 0xE6));
    QPainter painter(&picture);
    if (!displayImage_.isNull())
        painter.drawImage(0, 0, displayImage_);
    if (cropMode_) {
        // Composing applies the lock's fit to the crop rectangle itself, not just to its drawing.
        if (screenRatioLock_)
            fitCropToScreenShape();
        // Four bands darken everything outside the crop rectangle: full width above and below, and
        // the two sides in between.
        const QColor shade(0, 0, 0, 0x60);
        const Box& r = cropRect_;
        painter.fillRect(QRect(0, 0, displayWidth(), r.top), shade);
        painter.fillRect(QRect(0, r.top, r.left, r.height()), shade);
        painter.fillRect(QRect(r.right, r.top, displayWidth() - r.right, r.height()), shade);
        painter.fillRect(QRect(0, r.bottom, displayWidth(), displayHeight() - r.bottom), shade);
    }
    // Overlays go last, above the shading, so they stay fully visible in crop mode.
    overlays_.drawOverlays(painter);
    return picture;
}

} // namespace pictavo
