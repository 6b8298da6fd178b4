#pragma once

#include "edit/photo_edit_canvas.h"

#include <QDialog>

class QCheckBox;

namespace pictavo {

class ProjectSession;
class PhotoCanvasView;

// The "Modify" dialog: one photo of a slideshow on the editing canvas with the transform
// buttons, saving into the photo's working copy, and stepping to the previous or next photo.
class PhotoEditorDialog : public QDialog {
    Q_OBJECT
public:
    PhotoEditorDialog(ProjectSession& session, int slideshow, int photo, QWidget* parent = nullptr);

    PhotoEditCanvas& canvas() { return canvas_; }
    int photoIndex() const { return photo_; }

    void save();
    void resetEdits();
    void previousPhoto();
    void nextPhoto();
    // Escape and the close box: asks about unsaved changes first.
    void reject() override;

private:
    PhotoItem* photo();
    void openCurrent();
    void edited();
    // Asks whether to keep unsaved changes; false when the user cancels.
    bool settleChanges();
    void step(int delta);

    ProjectSession& session_;
    int slideshow_;
    int photo_;
    PhotoEditCanvas canvas_;
    PhotoCanvasView* view_ = nullptr;
    QCheckBox* ratioLock_ = nullptr;
    bool closingByCancel_ = false;
};

} // namespace pictavo
