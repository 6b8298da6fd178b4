/*
 * Computes how far the Shutter and Sweep fronts travel per frame, splits that travel into
 * sub-steps through fadeSubSteps, and derives the alpha factor of one sub-step. It also gives the
 * rectangles that a front at a given depth has covered. A renderer builds a plan once at its
 * start. Then, for each sub-step, it advances its depth and fades the region returned by
 * shutterBars or sweepRegion.
 */
#include "render/transitions/sweeps/fade_fronts.h"

#include "render/transitions/sweeps/sweep_geometry.h"

#include <cmath>

namespace pictavo::sweeps {

// The exponent step / width makes the factors compound to 0.2 over one full band. For example,
// width 10 with 1-pixel steps applies 0.2^0.1 ten times, which is 0.2 in total. The width is
// clamped by fadeWidthOf, so it is never zero.
float fadeFactorFor(float step, int width)
{
    return static_cast<float>(std::pow(0.2, static_cast<double>(step) / fadeWidthOf(width)));
}

// A direction other than 0 or 1 is mapped to 0 by directionOf and treated as vertical.
int shutterLength(int width, int height, int direction)
{
    return directionOf(direction, 2) == kShutterHorizontal ? height : width;
}

FadePlan shutterPlanFor(int width, int height, int frames, int direction, int fadeWidth)
{
    // Example: w = 20 gives kappa = 0.5 + 0.175 = 0.675, so across a length of 800 each bar
    // travels 540 pixels in all.
    const int w = fadeWidthOf(fadeWidth);
    // Each bar travels kappa x length in all: past the middle line by 0.00875 x w x length.
    const float kappa = static_cast<float>(0.5 + 0.00875 * w);
    const double length = shutterLength(width, height, direction);
    // Half of what each bar's inner edge travels per frame.
    const float travel = frames > 0 ? static_cast<float>(length * kappa / frames * 0.5) : 0.0f;
    FadePlan plan;
    plan.subSteps = fadeSubSteps(travel);
    plan.factor = fadeFactorFor(plan.subSteps.step, w);
    return plan;
}

ShutterBars shutterBars(int width, int height, int direction, float depth)
{
    const double p = depth;
    // Horizontal bars span the full width at the top and bottom edges. For depths past half the
    // length the two bars overlap.
    if (directionOf(direction, 2) == kShutterHorizontal)
        return {{0.0, 0.0, double(width), p}, {0.0, height - p, double(width), p}};
    return {{0.0, 0.0, p, double(height)}, {width - p, 0.0, p, double(height)}};
}

FadePlan sweepPlanFor(int width, int height, int frames, int direction, int fadeWidth)
{
    const int w = fadeWidthOf(fadeWidth);
    const int d = directionOf(direction, 4);
    const double length = d == kSweepLeftToRight || d == kSweepRightToLeft ? width : height;
    // The front covers the length plus the band width, so the band's trailing edge reaches the far
    // side. For example, width 640 with w = 40 over 34 frames gives 680 / 34 = 20 pixels a frame.
    const float travel = frames > 0 ? static_cast<float>((length + w) / frames) : 0.0f;
    FadePlan plan;
    plan.subSteps = fadeSubSteps(travel);
    plan.factor = fadeFactorFor(plan.subSteps.step, w);
    return plan;
}

QRectF sweepRegion(int width, int height, int direction, float depth)
{
    const double p = depth;
    switch (directionOf(direction, 4)) {
    case kSweepRightToLeft:
        return {width - p, 0.0, p, double(height)};
    case kSweepBottomToTop:
        return {0.0, height - p, double(width), p};
    case kSweepTopToBottom:
        return {0.0, 0.0, double(width), p};
    // Also reached for out-of-range directions, which directionOf maps to left to right.
    default:
        return {0.0, 0.0, p, double(height)};
    }
}

} // namespace pictavo::sweeps
