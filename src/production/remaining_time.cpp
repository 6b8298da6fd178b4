/*
 * Tracks the time left in one make-video job. One mutex guards the estimate, the start time, the
 * position and the running flag, so one thread can report progress while another refreshes the
 * display. start() fixes the estimate, setPosition() feeds the progress, and each refresh()
 * returns the seconds left and may replace the estimate with one projected from the elapsed time.
 * The static helpers compute a first estimate, an independent projection and the clock text
 * without touching any state.
 */
#include "production/remaining_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace pictavo {

namespace {

constexpr int kProjectionFrom = 19661; // 30 % of 65535
constexpr int kProjectionTo = 55704;   // 85 % of 65535
// In seconds: a projection within this distance of the current estimate does not replace it, so
// the estimate does not jitter from one refresh to the next.
constexpr int kProjectionTolerance = 5;

} // namespace

int RemainingTimeEstimate::initialEstimate(int projectSeconds)
{
    // For example, a 100-second project gives 150, while a 30-second project gives 45, which is
    // below 60 and becomes 20.
    const int estimate = static_cast<int>(std::trunc(1.5 * projectSeconds));
    return estimate < 60 ? 20 : estimate;
}

void RemainingTimeEstimate::start(int estimateSeconds, std::int64_t nowSeconds)
{
    std::lock_guard lock(mutex_);
    estimateSeconds_ = estimateSeconds;
    position_ = 0;
    // A repeated start keeps the first start time, so the elapsed time still counts from the first
    // start.
    if (!running_) {
        startTime_ = nowSeconds;
        running_ = true;
    }
}

void RemainingTimeEstimate::stop()
{
    std::lock_guard lock(mutex_);
    running_ = false;
}

bool RemainingTimeEstimate::running() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

void RemainingTimeEstimate::setPosition(int position)
{
    std::lock_guard lock(mutex_);
    position_ = position;
}

int RemainingTimeEstimate::position() const
{
    std::lock_guard lock(mutex_);
    return position_;
}

int RemainingTimeEstimate::estimateSeconds() const
{
    std::lock_guard lock(mutex_);
    return estimateSeconds_;
}

int RemainingTimeEstimate::refresh(std::int64_t nowSeconds)
{
    std::lock_guard lock(mutex_);
    const std::int64_t elapsed = nowSeconds - startTime_;
    // The seconds left come from the estimate as it stood before this refresh.
    const int remaining = static_cast<int>(estimateSeconds_ - elapsed);
    if (position_ >= kProjectionFrom && position_ <= kProjectionTo) {
        // The range check keeps the position at 19661 or more, so this never divides by zero. For
        // example, 60 seconds elapsed at position 32768 projects 3932100 / 32768 = 119 in integer
        // division; against an estimate of 150, 119 + 5 < 150, so 119 becomes the estimate.
        const std::int64_t projected = elapsed * 65535 / position_;
        if (projected + kProjectionTolerance < estimateSeconds_ ||
            estimateSeconds_ < projected - kProjectionTolerance)
            estimateSeconds_ = static_cast<int>(projected);
    }
    return remaining;
}

int RemainingTimeEstimate::projectedSeconds(double elapsedSeconds, int position)
{
    constexpr int kScale = 65535;
    constexpr int kFirstPositionProjected = kScale * 3 / 100;
    if (position < kFirstPositionProjected || elapsedSeconds < 0)
        return -1;
    const int done = std::min(position, kScale);
    // For example, 30 seconds elapsed at position 6553 gives 30 * 58982 / 6553, about 270.02,
    // which rounds to 270. Positions above 65535 count as complete, which gives 0.
    return static_cast<int>(std::lround(elapsedSeconds * (kScale - done) / done));
}

std::string RemainingTimeEstimate::displayText(int remainingSeconds)
{
    // For example, 90061 seconds is 25 h 1 min 1 s and shows "01:01:01". Because the hours stay
    // below 24, the text always takes 8 characters plus the terminator.
    const int seconds = remainingSeconds < 0 ? 0 : remainingSeconds;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

std::int64_t RemainingTimeEstimate::nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace pictavo
