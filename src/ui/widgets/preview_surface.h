#pragma once

// A small picture area fed by a preview run: it keeps the newest frame from its mailbox, and
// decodes its still picture on a worker. A run that draws into it ends before the area goes.

#include "raster/raster_image.h"
#include "render/frame_mailbox.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>

namespace pictavo {

class PreviewSurface : public QWidget {
    Q_OBJECT
public:
    explicit PreviewSurface(QWidget* parent = nullptr);
    ~PreviewSurface() override;

    // Where a run publishes its frames for this area.
    FrameMailbox* mailbox() { return &mailbox_; }
    // Decodes in place instead of on a worker (tests).
    void setSynchronousDecoding(bool synchronous) { synchronous_ = synchronous; }

protected:
    // The newest frame of the run (null before the first one or after clearFrame).
    const QImage& frame() const { return frame_; }
    void clearFrame() { frame_ = QImage(); }
    // Decodes a picture bounded by a box on a worker; done runs on this area's thread, unless
    // a later request came first or the area has gone.
    void decodeLater(const std::string& path, QSize bound,
                     std::function<void(const DecodedImage&)> done);
    bool event(QEvent* event) override;

private:
    FrameMailbox mailbox_;
    QImage frame_;
    int generation_ = 0;
    bool synchronous_ = false;
};

} // namespace pictavo
