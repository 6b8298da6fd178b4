/*
 * Keeps a photo's pixels, its full-resolution size and the display fit in step while turns, flips
 * and crops are applied. The constructor and turn call fit, which derives the display size and
 * scale from fullSize_ alone. cropTo maps display rectangles to full pixels through scale_, then
 * to picture pixels through pictureSpan, so a small screen decode and the full decode are cut to
 * the same area. Flips and the 180-degree turn change only the pixels.
 */
#include "edit/edited_picture.h"

#include "raster/raster_image.h"

#include <QRect>
#include <algorithm>

namespace pictavo {

namespace {

// The columns (or rows) of a picture `picture` pixels long that show full pixels from..to
// (to exclusive) of a photo `full` pixels long: every picture pixel that touches the range, at
// least one. The same range when the picture is the full photo.
std::pair<int, int> pictureSpan(int from, int to, int picture, int full)
{
    // Start rounds down and end rounds up. Full columns 10 to 30 of a 4000-pixel photo held in a
    // 1000-pixel picture give 10000 / 4000 = 2 and 33999 / 4000 = 8, so picture columns 2 to 8.
    const long long first = static_cast<long long>(from) * picture / full;
    const long long last = (static_cast<long long>(to) * picture + full - 1) / full;
    const int start = static_cast<int>(std::clamp<long long>(first, 0, picture - 1));
    const int end = static_cast<int>(std::clamp<long long>(last, start + 1, picture));
    return {start, end};
}

} // namespace

EditedPicture::EditedPicture(QImage picture, QSize fullSize)
    : picture_(std::move(picture)), fullSize_(picture_.isNull() ? QSize() : fullSize)
{
    fit(false);
}

EditedPicture EditedPicture::replayed(QImage picture, QSize fullSize,
                                      const std::vector<PhotoEdit>& edits)
{
    EditedPicture edited(std::move(picture), fullSize);
    for (const PhotoEdit& edit : edits)
        edited.apply(edit);
    return edited;
}

QImage EditedPicture::displayPicture() const
{
    return picture_.scaled(displaySize_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QSize EditedPicture::fittedSize(QSize full)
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

bool EditedPicture::lacksDetail() const
{
    return !picture_.isNull() &&
           (picture_.width() < displaySize_.width() || picture_.height() < displaySize_.height());
}

void EditedPicture::fit(bool afterTurn)
{
    const int w = fullSize_.width();
    const int h = fullSize_.height();
    displaySize_ = fittedSize(fullSize_);
    if (displaySize_.isEmpty()) {
        displaySize_ = QSize(0, 0);
        scale_ = 1.0f;
        return;
    }
    // A turn takes the scale by multiplying with the rounded inverse of the area's side.
    if (displaySize_.width() == kAreaWidth)
        scale_ = afterTurn ? static_cast<float>(w) * 0.0015151515f
                           : static_cast<float>(w) / static_cast<float>(kAreaWidth);
    else
        scale_ = afterTurn ? static_cast<float>(h) * 0.0020833334f
                           : static_cast<float>(h) / static_cast<float>(kAreaHeight);
}

bool EditedPicture::apply(const PhotoEdit& edit)
{
    if (picture_.isNull())
        return false;
    switch (edit.kind) {
    case PhotoEditKind::Rotate180:
        // These edits keep fullSize_ and the display fit, so a crop rectangle on the display stays
        // valid and false is returned.
        picture_ = pictavo::rotate180(picture_);
        return false;
    case PhotoEditKind::FlipHorizontally:
        picture_ = flipRows(picture_);
        return false;
    case PhotoEditKind::FlipVertically:
        picture_ = flipColumns(picture_);
        return false;
    case PhotoEditKind::RotateLeft90:
    case PhotoEditKind::RotateRight90:
        turn(edit.kind == PhotoEditKind::RotateLeft90);
        return true;
    case PhotoEditKind::Crop: {
        const CropEdit* crop = edit.cropEdit();
        return crop != nullptr && cropTo(*crop);
    }
    case PhotoEditKind::Text:
    case PhotoEditKind::Image:
        break;
    }
    return false;
}

void EditedPicture::turn(bool left)
{
    // The pixels turn here, and fullSize_ is swapped to match before fit recomputes the display
    // size and scale from it.
    picture_ = left ? pictavo::rotateLeft90(picture_) : pictavo::rotateRight90(picture_);
    fullSize_.transpose();
    fit(true);
}

bool EditedPicture::cropTo(const CropEdit& crop)
{
    const int width = crop.downright.x - crop.upleft.x;
    const int height = crop.downright.y - crop.upleft.y;
    if (width <= 0 || height <= 0)
        return false;
    // With scale 6.25 (a 4000 x 3000 photo shown 640 x 480), the display rectangle 64,48 to 128,96
    // becomes full pixels 400,300 to 800,600.
    const int left = static_cast<int>(static_cast<float>(crop.upleft.x) * scale_);
    const int top = static_cast<int>(static_cast<float>(crop.upleft.y) * scale_);
    const int right = static_cast<int>(static_cast<float>(crop.downright.x) * scale_);
    const int bottom = static_cast<int>(static_cast<float>(crop.downright.y) * scale_);
    // Below scale 1, truncation can empty a thin rectangle. At 0.5, display columns 2 to 3 both
    // map to 1, and the crop is refused.
    if (right <= left || bottom <= top)
        return false;
    // Parts outside the photo are left out; a rectangle wholly outside keeps the whole photo
    // (and the whole display).
    const QRect full = QRect(left, top, right - left, bottom - top) & QRect(QPoint(), fullSize_);
    if (!full.isEmpty()) {
        const auto [x0, x1] =
            pictureSpan(full.left(), full.right() + 1, picture_.width(), fullSize_.width());
        const auto [y0, y1] =
            pictureSpan(full.top(), full.bottom() + 1, picture_.height(), fullSize_.height());
        picture_ = pictavo::crop(picture_, QRect(x0, y0, x1 - x0, y1 - y0));
        // The display is not fitted afresh: it takes the clipped crop size, and scale_ stays as it
        // was, so the next crop's display pixels still map onto the new full size.
        fullSize_ = full.size();
    }
    const QRect shown =
        QRect(crop.upleft.x, crop.upleft.y, width, height) & QRect(QPoint(), displaySize_);
    if (!shown.isEmpty())
        displaySize_ = shown.size();
    return true;
}

} // namespace pictavo
