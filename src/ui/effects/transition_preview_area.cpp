#include "ui/effects/transition_preview_area.h"

#include "raster/raster_image.h"
#include "render/preview_control.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

namespace pictavo {

namespace {

constexpr int kWidth = 224;
constexpr int kHeight = 168;
const QColor kStillBackground(0xD3, 0xD3, 0xD3);

} // namespace

TransitionPreviewArea::TransitionPreviewArea(QWidget* parent) : QWidget(parent), mailbox_(this)
{
    setObjectName(QStringLiteral("transitionPreview"));
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TransitionPreviewArea::~TransitionPreviewArea()
{
    // A run draws into this area's mailbox: it ends before the area goes.
    if (previewRunning || previewStopping)
        shutdownPreview();
}

void TransitionPreviewArea::showStill(const QString& samplePath)
{
    frame_ = QImage();
    const int generation = ++generation_;
    QPointer<TransitionPreviewArea> self(this);
    const std::string path = samplePath.toStdString();
    QThreadPool::globalInstance()->start([self, path, generation] {
        const DecodedImage decoded = decodeImage(path, QSize(kWidth, kHeight));
        QImage still(kWidth, kHeight, QImage::Format_RGB32);
        still.fill(kStillBackground);
        if (decoded.ok()) {
            const QSize fitted = decoded.image.size().scaled(kWidth, kHeight, Qt::KeepAspectRatio);
            QPainter painter(&still);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(
                QRect(QPoint((kWidth - fitted.width()) / 2, (kHeight - fitted.height()) / 2),
                      fitted),
                decoded.image);
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, still, generation] {
                if (self && generation == self->generation_) {
                    self->still_ = still;
                    self->update();
                }
            },
            Qt::QueuedConnection);
    });
    update();
}

bool TransitionPreviewArea::event(QEvent* event)
{
    if (event->type() == kFrameReadyEvent) {
        const QImage frame = mailbox_.take();
        if (!frame.isNull()) {
            frame_ = frame;
            update();
        }
        return true;
    }
    return QWidget::event(event);
}

void TransitionPreviewArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!frame_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        painter.drawImage(QPoint(0, 0), frame_);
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
