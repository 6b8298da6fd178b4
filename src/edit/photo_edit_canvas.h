#pragma once

// The editing surface of the photo editor, free of widgets: the photo decoded for the screen and
// shown at the display size, the turns, flips and crops made on it, the crop rectangle, and
// writing the working copy with the edit list from the full-size picture.

#include "edit/edited_picture.h"
#include "edit/overlay_layer.h"
#include "model/photo_edit.h"
#include "model/photo_item.h"

#include <QImage>
#include <QRect>
#include <string>
#include <vector>

namespace pictavo {

class PhotoEditCanvas {
public:
    // The picture area the display image is fitted into.
    static constexpr int kAreaWidth = EditedPicture::kAreaWidth;
    static constexpr int kAreaHeight = EditedPicture::kAreaHeight;
    // The photo is decoded for the screen to cover twice the picture area, so that a crop of
    // up to half the photo still shows every display pixel from a pixel of its own.
    static constexpr QSize kWorkingBound{2 * kAreaWidth, 2 * kAreaHeight};
    // The size of the square handles in the corners of the crop rectangle.
    static constexpr int kHandleSize = 6;

    // A rectangle by its edges in display pixels; right and bottom are exclusive.
    struct Box {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        int width() const { return right - left; }
        int height() const { return bottom - top; }
        bool operator==(const Box&) const = default;
    };

    // What a press on the crop rectangle grabbed.
    enum class CropGrip { None, TopLeft, TopRight, BottomRight, BottomLeft, Move };

    // A photo decoded for the editor: the whole photo at a reduced size (the working picture),
    // the photo's own size, and the picture fitted into the area.
    struct LoadedPhoto {
        QImage working;
        QSize fullSize;
        QImage display;
        // The bound the working picture was decoded for.
        QSize bound;
        // "" or "Can not load file <path>".
        std::string error;
    };

    // Everything writing the working copy needs, taken from the canvas so that the work can run
    // on a worker thread while the canvas stays with its window.
    struct SaveJob {
        std::string originalPath;
        std::string tempFolder;
        std::string workingCopy;
        // The recorded operations followed by the texts and decorations.
        std::vector<PhotoEdit> edits;
        std::vector<Overlay> overlays;
        float scale = 1.0f;
        // The photo's own size when it was opened.
        QSize originalSize;
        int thumbnailSize = kNoThumbnail;
        int revision = 0;
    };
    struct SavedPhoto {
        // "" or the reason of the failure.
        std::string error;
        // The photo's thumbnail made again from the picture written.
        QImage thumbnail;
        int thumbnailSize = kNoThumbnail;
    };

    // aspectRatio is the preference: 0 for 4:3, 1 for 16:9; other values fit nothing.
    explicit PhotoEditCanvas(int aspectRatio = 0);

    // Loads the photo's original file, fits it into the picture area and, when the photo's
    // working copy is an existing file in tempFolder (written by this editor or by a quick
    // rotation), replays its edit list. Returns "" on success, otherwise the message
    // "Can not load file <path>"; the canvas then holds an empty picture.
    std::string openPhoto(const PhotoItem& photo, const std::string& tempFolder);
    // The two steps of openPhoto: decoding the original file for the screen, covering bound
    // (safe on a worker thread), and taking the decoded pictures and replaying the edit list (on
    // the canvas's thread).
    static LoadedPhoto loadPhoto(const std::string& path, QSize bound = kWorkingBound);
    std::string openLoaded(const PhotoItem& photo, const std::string& tempFolder,
                           LoadedPhoto loaded);

    // After a small crop is turned, the display is fitted afresh and may show more
    // pixels than the working picture holds. Then this is the bound to decode the original file
    // with so that it holds them again; otherwise (or when a decode for that bound was taken
    // already, or the working picture is the full picture) an invalid size.
    QSize detailBound() const;
    // The original decoded covering bound with the recorded operations replayed (safe on a
    // worker thread).
    static EditedPicture loadDetail(const std::string& path, QSize bound,
                                    const std::vector<PhotoEdit>& edits);
    // Takes such a picture as the working picture when it was made for the canvas's current
    // revision; returns whether it was taken.
    bool takeDetail(EditedPicture picture, QSize bound, int revision);
    // Counts every change to the picture and every opening.
    int revision() const { return revision_; }

    // The transforms, each applied to both images and recorded.
    void rotate180();
    void flipHorizontally(); // top and bottom change places
    void flipVertically();   // left and right change places
    void rotateLeft90();
    void rotateRight90();
    // Crops both images to the crop rectangle, records it and leaves crop mode.
    void cropToRect();

    void setCropMode(bool on);
    bool cropMode() const { return cropMode_; }
    // Switching the lock on fits the crop rectangle to the screen shape at once.
    void setScreenRatioLock(bool on);
    bool screenRatioLock() const { return screenRatioLock_; }
    void setCropRect(const Box& rect);
    const Box& cropRect() const { return cropRect_; }
    // Shrinks the crop rectangle about its centre to the screen shape of the aspect setting.
    void fitCropToScreenShape();

    // The crop rectangle under the pointer (canvas pixels): a corner handle, the inside (move)
    // or nothing. The dialog shows the resize or move cursor by it.
    CropGrip cropGripAt(QPoint point) const;
    // Dragging the crop rectangle in crop mode: a press grabs what cropGripAt finds, each move
    // step resizes or moves the rectangle (steps that would leave the picture or make it
    // smaller than the handles are ignored), a release lets go.
    CropGrip pressCrop(QPoint point);
    void dragCrop(QPoint point);
    void releaseCrop();

    // Writes the full-size picture as the photo's working copy (a BMP file in tempFolder, the
    // same file on every save of the photo) and replaces the photo's edit list by the recorded
    // operations followed by its texts and decorations, which are burnt into the saved picture
    // (the canvas keeps them as separate objects). Returns "" or the reason of the failure.
    std::string savePhotoEdits(PhotoItem& photo, const std::string& tempFolder);
    // The three steps of savePhotoEdits: taking what the save needs (on the canvas's thread),
    // decoding the original at full size, replaying the operations, burning the overlays in and
    // writing the file (safe on a worker thread), and recording the save in the photo (on the
    // canvas's thread).
    SaveJob prepareSave(const PhotoItem& photo, const std::string& tempFolder);
    static SavedPhoto writeWorkingCopy(const SaveJob& job);
    std::string finishSave(PhotoItem& photo, SaveJob job, const SavedPhoto& saved);
    // Discards every edit: reloads the original file without replay and clears the photo's edit
    // list. The working copy on disk stays until the next save.
    std::string resetPhotoEdits(PhotoItem& photo);

    // The texts and decorations over the picture.
    OverlayLayer& overlays() { return overlays_; }
    const OverlayLayer& overlays() const { return overlays_; }

    // The display picture with the crop shading and the overlays, as the canvas shows it.
    QImage composed();

    // The whole edited photo as decoded for the screen (the full picture when the photo is
    // small), and its size at full resolution.
    const QImage& workingImage() const { return working_.picture(); }
    QSize fullSize() const { return working_.fullSize(); }
    const QImage& displayImage() const { return displayImage_; }
    int displayWidth() const { return working_.displaySize().width(); }
    int displayHeight() const { return working_.displaySize().height(); }
    float scale() const { return working_.scale(); }
    const std::vector<PhotoEdit>& recordedOps() const { return recordedOps_; }
    // True after any edit since the photo was opened, reset or saved.
    bool changed() const { return changed_; }

    // Where the editor writes a photo's working copy in tempFolder: a new file "<name>.bmp"
    // after the photo's file name, with "_1", "_2" ... added while a file of that name exists
    // (the copy before stays, so that the save can be undone).
    static std::string workingCopyFile(const PhotoItem& photo, const std::string& tempFolder);
    // True when the photo's working copy is an existing file in tempFolder, that is when its
    // edit list describes the picture the video shows.
    static bool hasWorkingCopyIn(const PhotoItem& photo, const std::string& tempFolder);

private:
    std::string load(const std::string& path);
    void take(LoadedPhoto loaded);
    void resetCropRect();
    void apply(const PhotoEdit& edit);
    bool insidePicture(QPoint point) const;
    void moveCrop(QPoint point);
    void resizeCrop(QPoint point);

    int aspectRatio_ = 0;
    std::string originalPath_;
    // The photo's own size and the bound its working picture was decoded for.
    QSize originalSize_;
    QSize decodedBound_;
    EditedPicture working_;
    QImage displayImage_;
    int revision_ = 0;
    Box cropRect_;
    bool cropMode_ = false;
    bool screenRatioLock_ = false;
    bool changed_ = false;
    CropGrip grip_ = CropGrip::None;
    QPoint lastPointer_;
    std::vector<PhotoEdit> recordedOps_;
    OverlayLayer overlays_;
};

} // namespace pictavo
