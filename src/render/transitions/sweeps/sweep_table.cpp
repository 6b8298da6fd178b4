// The renderers of Shutter, Spin, Sweep, Twist, Wipe and Zoom.

#include "render/transition_renderer.h"

namespace pictavo {

// The six factories are defined in the per-transition files. The parameterless
// createSweepTransition is a separate overload from the dispatcher below.
std::unique_ptr<TransitionRenderer> createShutterTransition();
std::unique_ptr<TransitionRenderer> createSpinTransition();
std::unique_ptr<TransitionRenderer> createSweepTransition();
std::unique_ptr<TransitionRenderer> createTwistTransition();
std::unique_ptr<TransitionRenderer> createWipeTransition();
std::unique_ptr<TransitionRenderer> createZoomTransition();

// Returns a new renderer for the six types of this family and nullptr for any other type, so
// callers must check the result.
std::unique_ptr<TransitionRenderer> createSweepTransition(TransitionType type)
{
    switch (type) {
    case kTransitionShutter:
        return createShutterTransition();
    case kTransitionSpin:
        return createSpinTransition();
    case kTransitionSweep:
        // With no argument this call resolves to the Sweep factory overload, not to this function,
        // so it does not recurse.
        return createSweepTransition();
    case kTransitionTwist:
        return createTwistTransition();
    case kTransitionWipe:
        return createWipeTransition();
    case kTransitionZoom:
        return createZoomTransition();
    default:
        return nullptr;
    }
}

} // namespace pictavo
