// The table of transition renderers, indexed by TransitionType. The transitions live in one
// folder per kind under transitions/ (reveals: fades and shapes that uncover the incoming
// photo; cards: pictures that fly, turn and fold like cards; sweeps: fronts that sweep across
// the frame and pictures that spin, twist and zoom). Every folder has one table file
// (transitions/<kind>/<kind>_table.cpp) with a function that returns the renderer of a type it
// draws, or null. Adding a transition: write its renderer class in
// transitions/<kind>/<name>_transition.cpp and put its factory into the folder's table.

#include "render/transition_renderer.h"

#include <QPainter>

namespace pictavo {

// Alpha, Accordion, Blinds, Circle, Clock, Cube fly.
std::unique_ptr<TransitionRenderer> createRevealTransition(TransitionType type);
// Diagonal sweep, Door, Flip, Fly, Polygon, Rotate in.
std::unique_ptr<TransitionRenderer> createCardTransition(TransitionType type);
// Shutter, Spin, Sweep, Twist, Wipe, Zoom.
std::unique_ptr<TransitionRenderer> createSweepTransition(TransitionType type);

namespace {

std::unique_ptr<TransitionRenderer> createOwnRenderer(TransitionType type)
{
    if (auto renderer = createRevealTransition(type))
        return renderer;
    if (auto renderer = createCardTransition(type))
        return renderer;
    return createSweepTransition(type);
}

// Transition frames show the incoming frame as it is.
class CutTransition : public TransitionRenderer {
protected:
    void composeTransitionFrame(RenderJob& job, int) override
    {
        QPainter painter(&job.canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(job.frameRect.topLeft(), job.photo.motionCanvas);
    }
};

} // namespace

std::unique_ptr<TransitionRenderer> createTransitionRenderer(TransitionType type)
{
    if (!isConcreteTransition(type))
        return nullptr;
    if (auto renderer = createOwnRenderer(type))
        return renderer;
    return std::make_unique<CutTransition>();
}

bool hasOwnTransitionRenderer(TransitionType type)
{
    return isConcreteTransition(type) && createOwnRenderer(type) != nullptr;
}

} // namespace pictavo
