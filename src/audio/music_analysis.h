#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pictavo {

class OutputProfile;
class Slideshow;

// What the music of a slideshow offers for timing: its exact length and its beats.
struct MusicAnalysis {
    double seconds = 0.0;      // playing time, to the sample
    std::vector<double> beats; // seconds from the start, rising
    std::string error;         // why the music could not be read ("" when it could)
    bool ok() const { return error.empty(); }
};

// Reads a whole audio file once: its length, and its beats found by tempo tracking (aubio).
// `stopped`, when given, is asked now and then; a true answer ends the reading with an error.
MusicAnalysis analyseMusicFile(const std::string& path,
                               const std::function<bool()>& stopped = nullptr);

// The tracks one after another: lengths add up, each track's beats are moved by the tracks
// before it. With looping the music repeats, so its beats go on for `repeatUntilSeconds`.
MusicAnalysis joinedMusic(const std::vector<MusicAnalysis>& tracks, bool loop,
                          double repeatUntilSeconds);

// A plan of new timing for the photos of a slideshow, or why it cannot be made.
struct TimingPlan {
    std::vector<int> displaySeconds; // one per photo
    std::vector<int> fineFrames;     // one per photo
    std::string refusal;             // non-empty: nothing is to change, for this reason
    std::string note;                // said after the change ("" when nothing needs saying)
    bool ok() const { return refusal.empty(); }
};

// The video of a slideshow, as the production run makes it: `framesPerSecond` frames for every
// second of the timing, played at `playRate` frames per second (29.97 for "29.97").
struct VideoClock {
    int framesPerSecond = 25;
    double playRate = 25.0;
};

// The clock of a profile's frame-rate text ("25", "29.97", "60"), and of a profile (25 without).
VideoClock videoClockFor(const std::string& frameRateText);
VideoClock videoClockFor(const OutputProfile* profile);

// The frames a run of the slideshow emits with this timing (opening, then every step).
long long plannedFrames(const Slideshow& slideshow, const TimingPlan& plan,
                        const VideoClock& clock);

// Display times that make the video end with the music: the photos after the first share the
// music's time as evenly as whole seconds allow (1 to 60 each, transitions kept), and fine timing
// takes up the rest to the frame. Refused for one photo and for music shorter than the photos
// need at one second each.
TimingPlan fitToMusic(const Slideshow& slideshow, double musicSeconds, const VideoClock& clock);

// Fine timing that moves every photo change (the start of each transition) to the nearest beat,
// display times kept; a change with no beat within a second of it stays where it is. Refused
// without beats or without a second photo.
TimingPlan changesOnBeat(const Slideshow& slideshow, const std::vector<double>& beats,
                         const VideoClock& clock);

// Every photo back to whole seconds.
TimingPlan withoutFineTiming(const Slideshow& slideshow);

// What a slideshow is timed to: its end to the music's, or its photo changes to the beats.
enum class MusicTiming { FitToMusic, ChangesOnBeat };

// The plan of either timing for the slideshow from its music (the tracks one after another,
// repeated when they loop, as the video plays them).
TimingPlan planMusicTiming(const Slideshow& slideshow, MusicTiming timing,
                           const std::vector<MusicAnalysis>& tracks, bool loop,
                           const VideoClock& clock);

// Takes a plan's timing into the slideshow's photos and re-times it.
void applyTimingPlan(Slideshow& slideshow, const TimingPlan& plan);

} // namespace pictavo
