#pragma once

// The picture the photo editor turns, flips and crops. It holds the whole photo at some
// resolution (the full picture when saving, a smaller decode for the screen), the size the photo
// has at full resolution after the edits so far, and the display fit in which crop rectangles
// are given. The sizes, the scale and every crop follow from the full size alone, so the same
// edits give the same result at any resolution: a picture decoded for the screen and the full
// picture decoded when saving stay in step.

#include "model/photo_edit.h"

#include <QImage>
#include <QSize>
#include <vector>

namespace pictavo {

class EditedPicture {
public:
    // The picture area the display is fitted into.
    static constexpr int kAreaWidth = 660;
    static constexpr int kAreaHeight = 480;

    EditedPicture() = default;
    // picture shows the whole photo, upright, at any resolution; fullSize is the photo's own
    // size. A null picture or an empty size gives an empty display.
    EditedPicture(QImage picture, QSize fullSize);

    // The picture after the edits: turns, flips and crops are applied in order, texts and
    // decorations are left out.
    static EditedPicture replayed(QImage picture, QSize fullSize,
                                  const std::vector<PhotoEdit>& edits);

    // Applies a turn, a flip or a crop (a crop rectangle in display pixels, right and bottom
    // exclusive). A crop that selects nothing changes nothing. Texts and decorations are
    // ignored. Returns true when the display was fitted afresh or cropped, that is when a
    // crop rectangle on it starts afresh.
    bool apply(const PhotoEdit& edit);

    const QImage& picture() const { return picture_; }
    QSize fullSize() const { return fullSize_; }
    // The size the picture is shown at, and the full pixels per display pixel.
    QSize displaySize() const { return displaySize_; }
    float scale() const { return scale_; }
    // The picture scaled smoothly to the display size.
    QImage displayPicture() const;
    // True when the picture has fewer pixels than the display shows, so that showing it means
    // enlarging it.
    bool lacksDetail() const;

    // The size a picture of this size is fitted to in the picture area (empty for an empty
    // size).
    static QSize fittedSize(QSize full);

private:
    void fit(bool afterTurn);
    void turn(bool left);
    bool cropTo(const CropEdit& crop);

    QImage picture_;
    QSize fullSize_;
    QSize displaySize_;
    float scale_ = 1.0f;
};

} // namespace pictavo
