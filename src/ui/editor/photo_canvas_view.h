#pragma once

#include "edit/photo_edit_canvas.h"

#include <QWidget>
#include <functional>

namespace pictavo {

// Shows the editing canvas centred in the 660 x 480 picture area and hands the pointer to the
// crop rectangle (in crop mode) or to the texts and decorations.
class PhotoCanvasView : public QWidget {
public:
    PhotoCanvasView(PhotoEditCanvas& canvas, QWidget* parent);

    // Called after an overlay moved or changed size, and after the selection may have changed.
    std::function<void()> overlaysEdited;
    std::function<void()> selectionChanged;

    // The canvas pixel under a point of this widget.
    QPoint canvasPoint(QPointF widgetPoint) const;
    QPoint origin() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateCursor(QPoint point);

    PhotoEditCanvas& canvas_;
    bool pressed_ = false;
};

} // namespace pictavo
