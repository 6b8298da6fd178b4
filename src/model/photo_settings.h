#pragma once

#include "effects/effect_catalogue.h"
#include "effects/transition_settings.h"

#include <memory>
#include <string>

namespace pictavo {

// The TV system of a photo: 0 = NTSC (29.97 frames per second), 1 = PAL (25). Stored under the
// keys "IS_NTSC" and "isNtsc" although 0 means NTSC.
using VideoStandard = int;
constexpr VideoStandard kVideoStandardNtsc = 0;
constexpr VideoStandard kVideoStandardPal = 1;

// The frame rates as the single-precision values the timing works with (29.97f is
// 29.9699993133544921875). Expressions widen them to double and truncate only at their end.
constexpr float kNtscFrameRate = 29.97f;
constexpr float kPalFrameRate = 25.0f;

// 25 for PAL, 29.97 for NTSC and any other value.
constexpr float frameRate(VideoStandard standard)
{
    return standard == kVideoStandardPal ? kPalFrameRate : kNtscFrameRate;
}

// The durations a photo may have, in whole seconds.
constexpr int kMinDisplaySeconds = 1;
constexpr int kMaxDisplaySeconds = 60;
constexpr int kMaxTransitionSeconds = 10;

// The largest fine timing of a photo either way, in frames (a minute at 60 frames per second).
constexpr int kMaxFineFrames = 3600;

// The effect record of a photo: the transition that leads into it, its length, and the motion
// shown while the photo is on screen. A copy gets its own transition object (an exact copy).
struct PhotoEffect {
    // Never null: an Alpha transition with default parameters for a new record.
    std::unique_ptr<TransitionSettings> transition;
    int transitionSeconds = 2;
    ImageEffectType imageEffectId = kImageEffectNone;
    int displaySeconds = 3;
    ImageEffectMode imageEffectMode = kImageEffectModeNone;
    // Fine timing: frames (at the video's own frame rate) added to the photo's step (the first
    // photo's to the opening second), negative to shorten it, so that the change to the next
    // photo can land between whole seconds (on a beat, or where the music ends). 0 for photos
    // timed in whole seconds only. Never taken from the defaults.
    int fineFrames = 0;

    PhotoEffect();
    PhotoEffect(const PhotoEffect& other);
    PhotoEffect& operator=(const PhotoEffect& other);
    PhotoEffect(PhotoEffect&&) noexcept = default;
    PhotoEffect& operator=(PhotoEffect&&) noexcept = default;

    // Replaces the transition with an exact copy of the given one (null becomes Alpha).
    void setTransition(const TransitionSettings* settings);
    TransitionType transitionType() const;

    // Equal values: the same transition type and parameters, lengths and motion.
    bool operator==(const PhotoEffect& other) const;
};

// The settings of a photo (and the project's defaults for new photos).
struct PhotoSettings {
    VideoStandard videoStandard = kVideoStandardNtsc;
    PhotoEffect effect;
    // Carried through loading and saving, otherwise unused.
    std::string workingPathField;
    std::string tempFolder;
    std::string outputFolder;

    // Takes the values of the project's defaults the way a photo receives them: standard,
    // folders, durations and mode are copied; the motion effect is drawn afresh from the mode
    // and the transition is a new value made from the source's (a Random source resolves to a
    // concrete type of its own). workingPathField is kept.
    void copyFrom(const PhotoSettings& source);

    bool operator==(const PhotoSettings&) const = default;
};

} // namespace pictavo
