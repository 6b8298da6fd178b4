#pragma once

// The preview area of the Effects page: a still of the first sample photo on light grey, or the
// frames of a running transition preview.

#include "render/frame_mailbox.h"

#include <QImage>
#include <QWidget>

namespace pictavo {

class TransitionPreviewArea : public QWidget {
    Q_OBJECT
public:
    explicit TransitionPreviewArea(QWidget* parent = nullptr);
    ~TransitionPreviewArea() override;

    FrameMailbox* mailbox() { return &mailbox_; }
    // Draws the still of the sample photo (decoded on a worker) and forgets the last frame.
    void showStill(const QString& samplePath);
    bool hasFrame() const { return !frame_.isNull(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FrameMailbox mailbox_;
    QImage still_;
    QImage frame_;
    int generation_ = 0;
};

} // namespace pictavo
