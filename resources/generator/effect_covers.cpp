/*
 * Renders small preview pictures of transitions. transitionMidFrame plays one transition between
 * two photos into a sink that keeps a single frame and stops the run, then pads that frame onto a
 * black picture of the requested size. randomCoverMontage tiles four of those covers, looked up by
 * transition type, into a two-by-two grid on a light grey background.
 */
#include "effect_covers.h"

#include "core/result_codes.h"
#include "effects/transition_settings.h"
#include "render/frame_sink.h"
#include "render/render_job.h"
#include "render/render_runs.h"

#include <QPainter>

namespace pictavo::resources {

namespace {

// Keeps one frame of a run and ends the run there.
class MidFrameSink : public FrameSink {
public:
    // wanted is how many delivered frames pass before one is kept: with 5, the first five calls go
    // through and the sixth is copied.
    explicit MidFrameSink(int wanted) : wanted_(wanted) {}

    int deliver(RenderJob& job) override
    {
        // The count is compared before it is raised, so frame index wanted_ (counting from 0) is
        // the one kept.
        if (delivered_++ < wanted_)
            return kResultOk;
        frame_ = job.canvas.copy(job.frameRect);
        // Stopping here ends the run once the frame is held, so the rest of the transition is
        // never rendered.
        return kResultStopped;
    }

    const QImage& frame() const { return frame_; }

private:
    int wanted_;
    int delivered_ = 0;
    QImage frame_;
};

} // namespace

QImage transitionMidFrame(TransitionType type, const std::string& firstPhoto,
                          const std::string& secondPhoto, int width, int height)
{
    if (!isConcreteTransition(type))
        return QImage();
    const auto settings = TransitionSettings::createDefault(type);
    TransitionPreviewRequest request;
    request.firstImagePath = firstPhoto;
    request.secondImagePath = secondPhoto;
    request.motionEffect = kImageEffectNone;
    request.transition = settings.get();

    // Half the cover length picks a frame from the middle of the run, where both photos show.
    MidFrameSink sink(kCoverFrames / 2);
    TransitionSampleRun run(request, sink);
    if (!run.prepare(width, height))
        return QImage();
    // The outgoing photo as a still, then the transition alone (no display frames after it).
    run.showStill();
    run.runTransition(kCoverFrames, kCoverFrames);
    // A null frame means the run ended before the chosen frame was reached.
    if (sink.frame().isNull())
        return QImage();

    // Any area the captured frame does not reach stays black.
    QImage cover(width, height, QImage::Format_RGB32);
    cover.fill(Qt::black);
    QPainter painter(&cover);
    painter.drawImage(0, 0, sink.frame());
    return cover;
}

// concreteCovers is indexed by transition type; a missing or null cover leaves its cell the
// background grey.
QImage randomCoverMontage(const std::vector<QImage>& concreteCovers)
{
    QImage montage(kCoverWidth, kCoverHeight, QImage::Format_RGB32);
    montage.fill(QColor(0xF0, 0xF0, 0xF0));
    // Clock, Circle, Blinds and Polygon: four shapes that read well at a small size.
    const TransitionType picks[] = {kTransitionClock, kTransitionCircle, kTransitionBlinds,
                                    kTransitionPolygon};
    const int gap = 4;
    // Two cells and three gaps share each side: a width of 200 gives (200 - 12) / 2 = 94, cells at
    // x = 4 and 102, ending at 196.
    const int cellWidth = (kCoverWidth - 3 * gap) / 2;
    const int cellHeight = (kCoverHeight - 3 * gap) / 2;
    QPainter painter(&montage);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < 4; ++i) {
        const std::size_t index = static_cast<std::size_t>(picks[i]);
        if (index >= concreteCovers.size() || concreteCovers[index].isNull())
            continue;
        // i % 2 picks the column and i / 2 the row, so the four picks fill left to right, then top
        // to bottom.
        const QRect cell(gap + (i % 2) * (cellWidth + gap), gap + (i / 2) * (cellHeight + gap),
                         cellWidth, cellHeight);
        painter.drawImage(cell, concreteCovers[index]);
    }
    return montage;
}

} // namespace pictavo::resources
