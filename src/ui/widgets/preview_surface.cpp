/*
 * Feeds the picture area from two sources: a run posts a frame-ready event, and the newest frame
 * is then taken from the mailbox and repainted; still pictures are decoded on Qt's global thread
 * pool and handed back through the application's event queue.
 */
#include "ui/widgets/preview_surface.h"

#include "render/preview_control.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace pictavo {

PreviewSurface::PreviewSurface(QWidget* parent) : QWidget(parent), mailbox_(this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PreviewSurface::~PreviewSurface()
{
    if (previewRunning || previewStopping)
        shutdownPreview();
}

void PreviewSurface::decodeLater(const std::string& path, QSize bound,
                                 std::function<void(const DecodedImage&)> done)
{
    // Each request raises the generation, synchronous ones included, so a queued result from an
    // earlier request no longer matches and its callback is dropped; the QPointer likewise drops
    // it once the area is destroyed.
    const int generation = ++generation_;
    if (synchronous_) {
        done(decodeImage(path, bound));
        return;
    }
    QPointer<PreviewSurface> self(this);
    QThreadPool::globalInstance()->start([self, path, bound, generation, done = std::move(done)] {
        DecodedImage decoded = decodeImage(path, bound);
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, done, decoded = std::move(decoded)] {
                if (self && generation == self->generation_)
                    done(decoded);
            },
            Qt::QueuedConnection);
    });
}

bool PreviewSurface::event(QEvent* event)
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

} // namespace pictavo
