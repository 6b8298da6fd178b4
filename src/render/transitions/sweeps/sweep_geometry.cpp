/*
 * Holds the frame-by-frame geometry of the Wipe, Zoom, Spin and Twist motions as plain numbers.
 * Each constructor fixes a start position and per-frame float steps, and each advance adds those
 * steps once. Out-of-range direction or mode values fall back to 0 through directionOf, and a
 * transition with no frames gets zero steps through perFrame. Spin switches from shrinking to
 * growing at its halfway frame, while Twist derives each column's height from its distance to a
 * moving axis.
 */
#include "render/transitions/sweeps/sweep_geometry.h"

#include <algorithm>
#include <cmath>

namespace pictavo::sweeps {

namespace {

constexpr int kMinimumFadeWidth = 1;
constexpr int kMaximumFadeWidth = 80;

// value / frames stored as a float; 0 for a transition without frames.
float perFrame(double value, int frames)
{
    return frames > 0 ? static_cast<float>(value / frames) : 0.0f;
}

// The smallest integer not less than x, clamped to [0, limit].
int ceilingIn(double x, int limit)
{
    // The test !(x > 0) catches zero, negatives and NaN alike. Comparing with the limit before
    // ceil keeps very large values out of the int conversion.
    if (!(x > 0)) // also NaN
        return 0;
    if (x >= limit)
        return limit;
    return static_cast<int>(std::ceil(x));
}

} // namespace

int directionOf(int value, int directionCount)
{
    // Any value outside 0..directionCount-1 becomes 0, the first direction.
    return value >= 0 && value < directionCount ? value : 0;
}

int fadeWidthOf(int value)
{
    // The lower bound of 1 keeps the division in fadeFactorFor away from zero.
    return std::clamp(value, kMinimumFadeWidth, kMaximumFadeWidth);
}

// --- Wipe -------------------------------------------------------------------------------------

WipeMotion::WipeMotion(int width, int height, int frames, int direction, bool push) : push_(push)
{
    // The incoming picture starts one frame size beyond the entry side and moves by size/frames
    // each frame, so after all frames it reaches 0 (float rounding aside). For example, width 600
    // over 20 frames starts at 600 with a step of -30.
    switch (directionOf(direction, 4)) {
    case kWipeRightToLeft:
        incomingX_ = static_cast<float>(width);
        stepX_ = perFrame(-static_cast<double>(width), frames);
        break;
    case kWipeBottomToTop:
        incomingY_ = static_cast<float>(height);
        stepY_ = perFrame(-static_cast<double>(height), frames);
        break;
    case kWipeTopToBottom:
        incomingY_ = static_cast<float>(-height);
        stepY_ = perFrame(height, frames);
        break;
    default:
        incomingX_ = static_cast<float>(-width);
        stepX_ = perFrame(width, frames);
        break;
    }
}

void WipeMotion::advance()
{
    incomingX_ += stepX_;
    incomingY_ += stepY_;
    // With push, the outgoing picture moves by the same step, so both pictures slide together;
    // otherwise the outgoing picture stays at 0.
    if (push_) {
        outgoingX_ += stepX_;
        outgoingY_ += stepY_;
    }
}

// --- Zoom -------------------------------------------------------------------------------------

ZoomMotion::ZoomMotion(int width, int height, int frames, int mode)
    : mode_(directionOf(mode, 2)), frames_(frames)
{
    const double w = width;
    const double h = height;
    // The two modes are exact reverses. With w = 100 over 10 frames, zoom in goes from x 0 to -200
    // while the width goes from 100 to 500; the other mode runs from there back. The size changes
    // by twice the position step, so the centre stays at 50.
    stepX_ = perFrame(2.0 * w, frames);
    stepY_ = perFrame(2.0 * h, frames);
    stepWidth_ = perFrame(4.0 * w, frames);
    stepHeight_ = perFrame(4.0 * h, frames);
    if (mode_ == kZoomIn) {
        width_ = static_cast<float>(w);
        height_ = static_cast<float>(h);
        // Growing: the rectangle moves out and gets larger.
        stepX_ = -stepX_;
        stepY_ = -stepY_;
    } else {
        x_ = static_cast<float>(-2.0 * w);
        y_ = static_cast<float>(-2.0 * h);
        width_ = static_cast<float>(5.0 * w);
        height_ = static_cast<float>(5.0 * h);
        stepWidth_ = -stepWidth_;
        stepHeight_ = -stepHeight_;
    }
}

void ZoomMotion::advance()
{
    x_ += stepX_;
    y_ += stepY_;
    width_ += stepWidth_;
    height_ += stepHeight_;
}

float ZoomMotion::opacity(int k) const
{
    // A transition with no frames is fully transparent.
    if (frames_ <= 0)
        return 0.0f;
    // Linear in k. For example, with 10 frames, k = 5 gives 0.425 in either mode.
    const double fraction = static_cast<double>(k) / frames_;
    return static_cast<float>(mode_ == kZoomIn ? 0.85 * (1.0 - fraction) : 0.85 * fraction);
}

// --- Spin -------------------------------------------------------------------------------------

SpinMotion::SpinMotion(int width, int height, int frames, int direction)
    : turn_(directionOf(direction, 2) == kSpinAnticlockwise ? -30 : 30),
      firstHalf_(std::max(frames, 0) / 2), secondHalf_(std::max(frames, 0) - firstHalf_),
      frameWidth_(width), frameHeight_(height), centre_(width / 2, height / 2),
      width_(static_cast<float>(width)), height_(static_cast<float>(height))
{
    // The outgoing picture shrinks to nothing over the first half.
    stepX_ = perFrame(0.5 * frameWidth_, firstHalf_);
    // With 7 frames, the first half is 3 frames and the second half is 4, so an odd frame goes to
    // the growing half.
    stepY_ = perFrame(0.5 * frameHeight_, firstHalf_);
}

void SpinMotion::advance(int k)
{
    // Example: a second half of 4 frames turning 30 degrees sets 360 - 120 = 240, and four turns
    // bring it to 360. For a turn of -30, the C++ remainder -120 gives 480, which likewise ends at
    // 360.
    if (k == firstHalf_) {
        // From here the incoming picture grows out of the centre; the angle is set back so that
        // it is a whole number of turns at the last frame.
        angle_ = static_cast<float>(360 - (secondHalf_ * turn_) % 360);
        if (firstHalf_ == 0) {
            // No first half (a one-frame transition): the picture still grows out of the
            // centre, so that it ends at the frame's own size and not at twice that.
            x_ = static_cast<float>(0.5 * frameWidth_);
            y_ = static_cast<float>(0.5 * frameHeight_);
            width_ = 0.0f;
            height_ = 0.0f;
        }
        // Negative steps make the rectangle grow. For width 800 over 7 frames, the x position
        // moves back by 100 a frame and the width grows by 200 a frame.
        stepX_ = -perFrame(0.5 * frameWidth_, secondHalf_);
        stepY_ = -perFrame(0.5 * frameHeight_, secondHalf_);
    }
    angle_ += static_cast<float>(turn_);
    x_ += stepX_;
    y_ += stepY_;
    // The size changes by twice the position step, so the rectangle stays centred on the frame.
    width_ = static_cast<float>(static_cast<double>(width_) - 2.0 * stepX_);
    height_ = static_cast<float>(static_cast<double>(height_) - 2.0 * stepY_);
}

// --- Twist ------------------------------------------------------------------------------------

float TwistMotion::exponent()
{
    // The 1.3f literal is widened to double before the division, and the quotient is stored as a
    // float.
    return static_cast<float>(1.0 / static_cast<double>(1.3f));
}

TwistMotion::TwistMotion(int width, int height, int frames, int direction)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      direction_(directionOf(direction, 2))
{
    // Chosen so that at a distance of one quarter from the axis, 2 x quarter^e x scale equals the
    // height. If the width is zero, scale is 0, and any column inside the band gets a zero height.
    const double quarter = width_ / 4.0;
    // A column a quarter of the width away from the axis is the full height.
    scale_ = quarter > 0
                 ? static_cast<float>((height_ / 2.0) / std::pow(quarter, double(exponent())))
                 : 0.0f;
    // The axis travels 1.5 x width, from a quarter width before the frame to a quarter width past
    // it, so the whole band enters and leaves the frame.
    if (direction_ == kTwistLeftToRight) {
        axis_ = static_cast<float>(-0.25 * width_);
        step_ = perFrame(1.5 * width_, frames);
    } else {
        axis_ = static_cast<float>(1.25 * width_);
        step_ = perFrame(-1.5 * width_, frames);
    }
}

void TwistMotion::advance()
{
    axis_ += step_;
}

TwistRanges TwistMotion::ranges() const
{
    const double quarter = width_ / 4.0;
    const double axis = axis_;
    // Example: width 400 with the axis at 150.5 gives low 51, mid 151 and high 201, so columns
    // 51..200 are shortened; each value is clamped to 0..width.
    return {ceilingIn(axis - quarter, width_), ceilingIn(axis, width_),
            ceilingIn(axis + quarter, width_)};
}

float TwistMotion::shortening(int c) const
{
    const double distance = std::fabs(static_cast<double>(axis_) - c);
    return static_cast<float>(std::pow(distance, double(exponent())));
}

double TwistMotion::columnTop(int c) const
{
    const TwistRanges r = ranges();
    // Columns outside the band are drawn at full height from the top.
    if (c < r.low || c >= r.high)
        return 0.0;
    return (height_ / 2) - static_cast<double>(shortening(c)) * scale_;
}

double TwistMotion::columnHeight(int c) const
{
    const TwistRanges r = ranges();
    if (c < r.low || c >= r.high)
        return height_;
    return 2.0 * static_cast<double>(shortening(c)) * scale_;
}

bool TwistMotion::columnShowsIncoming(int c) const
{
    // Columns that the axis has already passed show the incoming picture. The passed side is the
    // left when moving left to right and the right otherwise.
    const bool beforeAxis = c < ranges().mid;
    return direction_ == kTwistLeftToRight ? beforeAxis : !beforeAxis;
}

} // namespace pictavo::sweeps
