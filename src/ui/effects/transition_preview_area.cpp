/*
 * Shows a fixed 224 x 168 area that paints one of three things in order of priority: the current
 * frame of a running preview on black, a still of a sample photo fitted and centred on light grey,
 * or a grey box with a hint text when neither exists. showStill clears the frame first so the
 * still can show, and the decode finishes later through a callback that stores the new still and
 * repaints.
 */
#include "ui/effects/transition_preview_area.h"

#include <QPainter>

namespace pictavo {

namespace {

constexpr int kWidth = 224;
constexpr int kHeight = 168;
const QColor kStillBackground(0xD3, 0xD3, 0xD3);

} // namespace

TransitionPreviewArea::TransitionPreviewArea(QWidget* parent) : PreviewSurface(parent)
{
    setObjectName(QStringLiteral("transitionPreview"));
    setFixedSize(kWidth, kHeight);
}

void TransitionPreviewArea::showStill(const QString& samplePath)
{
    clearFrame();
    // The decode is asked for at the area's size. The callback builds a full-size grey image and
    // draws the decoded picture into it, scaled with its aspect kept and centred: a 400 x 200
    // photo becomes 224 x 112 at y 28. A failed decode leaves the still plain grey.
    decodeLater(
        samplePath.toStdString(), QSize(kWidth, kHeight), [this](const DecodedImage& decoded) {
            QImage still(kWidth, kHeight, QImage::Format_RGB32);
            still.fill(kStillBackground);
            if (decoded.ok()) {
                const QSize fitted =
                    decoded.image.size().scaled(kWidth, kHeight, Qt::KeepAspectRatio);
                QPainter painter(&still);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(
                    QRect(QPoint((kWidth - fitted.width()) / 2, (kHeight - fitted.height()) / 2),
                          fitted),
                    decoded.image);
            }
            still_ = still;
            update();
        });
    // Repaints at once, so the cleared frame gives way to the previous still, or to the hint,
    // until the decode arrives.
    update();
}

void TransitionPreviewArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A frame, when present, always wins over the still.
    if (!frame().isNull()) {
        painter.fillRect(rect(), Qt::black);
        painter.drawImage(QPoint(0, 0), frame());
        return;
    }
    if (!still_.isNull()) {
        painter.drawImage(QPoint(0, 0), still_);
        return;
    }
    painter.fillRect(rect(), kStillBackground);
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Select left effect item to preview"));
}

} // namespace pictavo
