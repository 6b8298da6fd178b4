/*
 * Shows the canvas's composed image in the middle of the widget and turns pointer positions into
 * canvas coordinates by subtracting that same offset. A left press sets pressed_, which later
 * drags and the release require. In crop mode, press, drag and release go to the canvas's crop
 * handling; otherwise they go to the overlay layer, whose drag and release results decide whether
 * the overlaysEdited and selectionChanged callbacks run. Every move also sets the cursor from the
 * grip under the pointer.
 */
#include "ui/editor/photo_canvas_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace pictavo {

PhotoCanvasView::PhotoCanvasView(PhotoEditCanvas& canvas, QWidget* parent)
    : QWidget(parent), canvas_(canvas)
{
    setMinimumSize(PhotoEditCanvas::kAreaWidth, PhotoEditCanvas::kAreaHeight);
    setMouseTracking(true);
}

QPoint PhotoCanvasView::origin() const
{
    // Centres the picture: a widget 800 pixels wide with a display width of 660 puts the picture
    // at x 70. If the display is wider than the widget, the offset goes negative.
    return QPoint((width() - canvas_.displayWidth()) / 2, (height() - canvas_.displayHeight()) / 2);
}

QPoint PhotoCanvasView::canvasPoint(QPointF widgetPoint) const
{
    return widgetPoint.toPoint() - origin();
}

void PhotoCanvasView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Until the canvas has a display width, only the widget background shows.
    if (canvas_.displayWidth() > 0)
        painter.drawImage(origin(), canvas_.composed());
}

void PhotoCanvasView::mousePressEvent(QMouseEvent* event)
{
    // Presses are ignored while the widget is disabled, so no drag or release can follow them.
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    pressed_ = true;
    const QPoint point = canvasPoint(event->position());
    if (canvas_.cropMode()) {
        canvas_.pressCrop(point);
        return;
    }
    canvas_.overlays().press(point);
    update();
}

void PhotoCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = canvasPoint(event->position());
    // A drag needs both a press that started here and the left button still held.
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        if (canvas_.cropMode()) {
            canvas_.dragCrop(point);
        } else if (canvas_.overlays().drag(point) && overlaysEdited) {
            overlaysEdited();
        }
        update();
    }
    updateCursor(point);
}

void PhotoCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    const QPoint point = canvasPoint(event->position());
    if (canvas_.cropMode()) {
        canvas_.releaseCrop();
        return;
    }
    // selectionChanged runs only when the layer's release reports true and a callback is set.
    if (canvas_.overlays().release(point) && selectionChanged)
        selectionChanged();
    update();
}

void PhotoCanvasView::updateCursor(QPoint point)
{
    // In crop mode the cursor follows the crop grips; otherwise it follows the overlay grips.
    if (canvas_.cropMode()) {
        using Grip = PhotoEditCanvas::CropGrip;
        const Grip grip = canvas_.cropGripAt(point);
        if (grip == Grip::TopLeft || grip == Grip::BottomRight)
            setCursor(Qt::SizeFDiagCursor);
        else if (grip == Grip::TopRight || grip == Grip::BottomLeft)
            setCursor(Qt::SizeBDiagCursor);
        else if (grip == Grip::Move)
            setCursor(Qt::SizeAllCursor);
        else
            unsetCursor();
        return;
    }
    using Grip = OverlayLayer::Grip;
    switch (canvas_.overlays().gripAt(point)) {
    case Grip::BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case Grip::Right:
        setCursor(Qt::SizeHorCursor);
        break;
    case Grip::Bottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case Grip::Inside:
        setCursor(Qt::SizeAllCursor);
        break;
    case Grip::OtherHandle:
    case Grip::None:
        unsetCursor();
        break;
    }
}

} // namespace pictavo
