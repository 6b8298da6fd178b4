// The renderers of Alpha, Accordion, Blinds, Circle, Clock and Cube fly.

#include "render/transition_renderer.h"

namespace pictavo {

// These factories are declared here so the switch below can reach them; each returns a new
// renderer whose ownership passes to the caller through the unique_ptr.
std::unique_ptr<TransitionRenderer> createAlphaTransition();
std::unique_ptr<TransitionRenderer> createAccordionTransition();
std::unique_ptr<TransitionRenderer> createBlindsTransition();
std::unique_ptr<TransitionRenderer> createCircleTransition();
std::unique_ptr<TransitionRenderer> createClockTransition();
std::unique_ptr<TransitionRenderer> createCubeFlyTransition();

// Maps a transition type to its renderer. Only the six reveal types listed are handled here; any
// other type gives nullptr, so a caller must check the result before using it.
std::unique_ptr<TransitionRenderer> createRevealTransition(TransitionType type)
{
    switch (type) {
    case kTransitionAlpha:
        return createAlphaTransition();
    case kTransitionAccordion:
        return createAccordionTransition();
    case kTransitionBlinds:
        return createBlindsTransition();
    case kTransitionCircle:
        return createCircleTransition();
    case kTransitionClock:
        return createClockTransition();
    case kTransitionCubeFly:
        return createCubeFlyTransition();
    default:
        return nullptr;
    }
}

} // namespace pictavo
