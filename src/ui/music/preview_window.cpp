/*
 * Shows a small still of a slideshow's first photo and plays slideshow previews at the same size.
 * showSlideshowCover decodes the photo on a worker, and drawCover paints it, fitted, into still_.
 * previewSelected starts a preview with the shared music player. paintEvent draws the preview's
 * frames while one runs or while the watch_ timer is active, and the still otherwise. Most actions
 * stop any preview and its music first.
 */
#include "ui/music/preview_window.h"

#include "model/project.h"
#include "raster/raster_image.h"
#include "render/preview_control.h"
#include "ui/music/music_player.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>

namespace pictavo {

namespace {

constexpr int kStillWidth = 224;
constexpr int kStillHeight = 168;
constexpr int kWideHeight = 126;

} // namespace

// Scales the picture to fill one side of the still and centres it on the other. 4000×3000 into
// 224×126 gives height 126, width 168, x 28; 6000×3375 into 224×168 gives width 224, height 126, y
// 21.
QRectF PreviewWindow::fittedRect(QSizeF picture, QRectF still)
{
    if (picture.isEmpty() || still.isEmpty())
        return {};
    const double w0 = picture.width();
    const double h0 = picture.height();
    if (still.height() / still.width() < h0 / w0) {
        const double height = still.height();
        const double width = w0 * height / h0;
        return {(kStillWidth - width) * 0.5, 0.0, width, height};
    }
    const double width = kStillWidth;
    const double height = h0 * kStillWidth / w0;
    return {0.0, (still.height() - height) * 0.5, width, height};
}

PreviewWindow::PreviewWindow(Project& project, MusicPlayer* music, QObject* mainWindow,
                             QWidget* parent)
    : PreviewSurface(parent), project_(project), music_(music), mainWindow_(mainWindow),
      still_(kStillWidth, kStillHeight, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("previewWindow"));
    still_.fill(Qt::black);
    watch_.setInterval(100);
    // Polled every 100 ms once a preview starts: when it has ended, the last frame is dropped, the
    // still is repainted and the music buttons are enabled again.
    connect(&watch_, &QTimer::timeout, this, [this] {
        if (previewRunning)
            return;
        watch_.stop();
        clearFrame();
        update();
        emit musicButtonsEnabled(true);
    });
    rebuildRequest();
}

PreviewWindow::~PreviewWindow()
{
    // The run that draws here is ended by the surface.
    if (music_)
        music_->stopMusic();
    // Restores one override cursor for each busy report still outstanding.
    while (busy_-- > 0)
        QApplication::restoreOverrideCursor();
}

void PreviewWindow::rebuildRequest()
{
    const int aspect = project_.preferences().aspectRatio;
    request_ = SlideshowPreviewRequest();
    request_.videoStandard = project_.defaults().videoStandard;
    request_.frames = mailbox();
    request_.notifyTarget = nullptr;
    request_.mainWindow = mainWindow_;
    request_.background = kDefaultBackground;
    // Aspect values 0 and 1 get a request 224 wide and 168 or 126 high; any other value leaves the
    // size as SlideshowPreviewRequest() sets it.
    if (aspect == 0 || aspect == 1) {
        request_.width = kStillWidth;
        request_.height = aspect == 0 ? kStillHeight : kWideHeight;
    }
    // The hook queues its work onto the application object's thread. The QPointer drops reports
    // that arrive after this window is gone, and busy_ counts the cursors set so each one is
    // restored once.
    request_.busyHook = [self = QPointer<PreviewWindow>(this)](bool busy) {
        QMetaObject::invokeMethod(
            qApp,
            [self, busy] {
                if (!self)
                    return;
                if (busy) {
                    ++self->busy_;
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                } else if (self->busy_ > 0) {
                    --self->busy_;
                    QApplication::restoreOverrideCursor();
                }
            },
            Qt::QueuedConnection);
    };
    stillRect_ = QRectF(0, 0, kStillWidth, aspect == 1 ? kWideHeight : kStillHeight);
    setFixedSize(kStillWidth, aspect == 1 ? kWideHeight : kStillHeight);
}

void PreviewWindow::stopPreviewAndMusic()
{
    if (music_)
        music_->stopMusic();
    stopPreview();
}

int PreviewWindow::showSlideshowCover(int index)
{
    // Returns 1 when there is no such slideshow, and 0 when its still is drawn or requested.
    if (project_.slideshowCount() == 0)
        return 1;
    stopPreviewAndMusic();
    const Slideshow* slideshow = project_.slideshow(index);
    if (slideshow == nullptr)
        return 1;
    selected_ = index;
    stillRect_ = QRectF(0, 0, kStillWidth,
                        project_.preferences().aspectRatio == 1 ? kWideHeight : kStillHeight);
    const PhotoItem* first = slideshow->photo(0);
    if (first == nullptr) {
        // A slideshow without photos shows a black still.
        drawCover(QImage(), QSize());
        return 0;
    }
    // Decoding a camera photo takes a while: it happens on a worker, the still follows.
    decodeLater(
        first->workingPath, QSize(kStillWidth, kStillHeight),
        [this](const DecodedImage& decoded) { drawCover(decoded.image, decoded.fullSize); });
    return 0;
}

void PreviewWindow::drawCover(const QImage& picture, QSize fullSize)
{
    still_.fill(Qt::black);
    if (!picture.isNull()) {
        // The photo's full size, when known, sets the proportions, since the decoded image is made
        // for the still's size.
        const QSizeF size =
            fullSize.isValid() && !fullSize.isEmpty() ? QSizeF(fullSize) : QSizeF(picture.size());
        QPainter painter(&still_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(fittedRect(size, stillRect_), picture);
    }
    update();
    emit coverShown();
}

void PreviewWindow::previewSelected()
{
    watch_.start();
    emit musicButtonsEnabled(false);
    const Slideshow* slideshow = project_.slideshow(selected_);
    if (slideshow == nullptr)
        return;
    request_.videoStandard = project_.defaults().videoStandard;
    request_.slideshow = slideshow;
    clearFrame();
    startSlideshowPreview(request_, music_, project_.slideshow(0));
}

void PreviewWindow::applyAspect()
{
    stopPreviewAndMusic();
    rebuildRequest();
    if (project_.slideshow(selected_) != nullptr)
        showSlideshowCover(selected_);
    update();
}

void PreviewWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // After a run, the last frame stays up until watch_ notices the end and clears it.
    if ((previewRunning || watch_.isActive()) && !frame().isNull()) {
        painter.drawImage(QPoint(0, 0), frame());
        return;
    }
    painter.setClipRect(stillRect_);
    painter.drawImage(QPoint(0, 0), still_);
}

} // namespace pictavo
