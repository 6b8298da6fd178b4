// The renderers of Diagonal sweep, Door, Flip, Fly, Polygon and Rotate in.

#include "render/transition_renderer.h"

namespace pictavo {

// These declarations let the dispatcher call each factory; the signatures must match their
// definitions exactly, or the calls fail to link.
std::unique_ptr<TransitionRenderer> createDiagonalSweepTransition();
std::unique_ptr<TransitionRenderer> createDoorTransition();
std::unique_ptr<TransitionRenderer> createFlipTransition();
std::unique_ptr<TransitionRenderer> createFlyTransition();
std::unique_ptr<TransitionRenderer> createPolygonTransition();
std::unique_ptr<TransitionRenderer> createRotateInTransition();

// Maps a transition type to a new renderer for the six card transitions; any other type gives
// nullptr, which callers must check before use.
std::unique_ptr<TransitionRenderer> createCardTransition(TransitionType type)
{
    switch (type) {
    case kTransitionDiagonalSweep:
        return createDiagonalSweepTransition();
    case kTransitionDoor:
        return createDoorTransition();
    case kTransitionFlip:
        return createFlipTransition();
    case kTransitionFly:
        return createFlyTransition();
    case kTransitionPolygon:
        return createPolygonTransition();
    case kTransitionRotateIn:
        return createRotateInTransition();
    default:
        return nullptr;
    }
}

} // namespace pictavo
