#pragma once

// The small picture of the music page: the first photo of the chosen slideshow as a still, or
// the frames of a running slideshow preview with the project's music.

#include "render/render_requests.h"
#include "ui/widgets/preview_surface.h"

#include <QImage>
#include <QRectF>
#include <QTimer>
#include <QWidget>

namespace pictavo {

class MusicPlayer;
class Project;

class PreviewWindow : public PreviewSurface {
    Q_OBJECT
public:
    // mainWindow receives the "preview ended" notice of every run (may be null).
    PreviewWindow(Project& project, MusicPlayer* music, QObject* mainWindow,
                  QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Shows the first photo of slideshow `index` as the still (0), or returns 1 when the
    // project has no slideshow or the index is outside the list. Stops a running preview.
    int showSlideshowCover(int index);
    // Starts the preview of the chosen slideshow (the music buttons are disabled until it ends).
    void previewSelected();
    // Stops the music and the preview.
    void stopPreviewAndMusic();
    // The aspect setting changed: new size, a fresh request, the cover again.
    void applyAspect();

    int selectedSlideshow() const { return selected_; }
    QRectF stillRect() const { return stillRect_; }
    const QImage& still() const { return still_; }

    // The still's picture fitted centred and exact into the still rectangle: the rule the still
    // and the preview's closing still share.
    static QRectF fittedRect(QSizeF picture, QRectF still);

signals:
    // The six music buttons are to be disabled (a preview starts) or enabled again (it ended).
    void musicButtonsEnabled(bool enabled);
    // The cover of the chosen slideshow is drawn.
    void coverShown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildRequest();
    void drawCover(const QImage& picture, QSize fullSize);

    Project& project_;
    MusicPlayer* music_;
    QObject* mainWindow_;
    SlideshowPreviewRequest request_;
    QImage still_;
    QRectF stillRect_;
    QTimer watch_;
    int selected_ = -1;
    int busy_ = 0;
};

} // namespace pictavo
