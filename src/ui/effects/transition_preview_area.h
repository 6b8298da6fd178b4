#pragma once

// The preview area of the Effects page: a still of the first sample photo on light grey, or the
// frames of a running transition preview.

#include "ui/widgets/preview_surface.h"

namespace pictavo {

class TransitionPreviewArea : public PreviewSurface {
    Q_OBJECT
public:
    explicit TransitionPreviewArea(QWidget* parent = nullptr);

    // Draws the still of the sample photo (decoded on a worker) and forgets the last frame.
    void showStill(const QString& samplePath);
    bool hasFrame() const { return !frame().isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage still_;
};

} // namespace pictavo
