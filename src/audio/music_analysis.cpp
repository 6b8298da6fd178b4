/*
 * Finds beat times in music files with aubio onset detection and turns them into timing plans for
 * a slideshow. A plan either spreads the music's length over the photos' display times, or shifts
 * each photo change by a few frames onto the nearest beat. Each track is analysed on its own; the
 * tracks are then joined end to end, and looped if asked, before planning. Every plan starts from
 * the slideshow's current timing and carries a refusal or a note for the user. A plan changes the
 * slideshow only through applyTimingPlan. VideoClock keeps the whole frames per second used for
 * counting apart from the exact play rate used to turn seconds into frames.
 */
#include "audio/music_analysis.h"

#include "core/log.h"
#include "model/slideshow.h"
#include "profiles/output_profile.h"
#include "render/render_job.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace pictavo {

namespace {

constexpr unsigned kHopSize = 256; // about 6 ms at 44.1 kHz: the beats' resolution
constexpr unsigned kWindowSize = 1024;
constexpr float kMinBeatGap = 0.25f; // seconds: 240 beats a minute at most

// aubio's complaints (an unreadable file) go into the program's log, not to the terminal.
void aubioLog(sint_t, const char_t* message, void*)
{
    // Trailing line breaks are removed so each message becomes one log line; an empty message is
    // not logged.
    std::string line = message != nullptr ? message : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (!line.empty())
        writeLog("aubio: " + line);
}

void routeAubioLog()
{
    static std::once_flag once;
    // call_once installs the handler a single time, even when analyses start on several threads.
    std::call_once(once, [] { aubio_log_set_function(&aubioLog, nullptr); });
}

// These deleters let the unique_ptrs free each aubio object on every return path.
struct SourceCloser {
    void operator()(aubio_source_t* source) const { del_aubio_source(source); }
};
struct OnsetCloser {
    void operator()(aubio_onset_t* onset) const { del_aubio_onset(onset); }
};
struct VectorCloser {
    void operator()(fvec_t* vector) const { del_fvec(vector); }
};

std::string timeText(double seconds)
{
    // Rounds to whole seconds before splitting them, e.g. 125.6 becomes 126, which prints as
    // "2:06".
    const long long whole = std::llround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

int transitionFrames(const PhotoEffect& effect, const VideoClock& clock)
{
    // The product is truncated to int when it is returned.
    return effect.transitionSeconds * clock.framesPerSecond;
}

// The plan that keeps everything as it is.
TimingPlan currentTiming(const Slideshow& slideshow)
{
    // Both vectors get one entry per photo, in photo order; later code indexes them by photo
    // number.
    TimingPlan plan;
    for (int i = 0; i < slideshow.photoCount(); ++i) {
        plan.displaySeconds.push_back(slideshow.photo(i)->settings.effect.displaySeconds);
        plan.fineFrames.push_back(slideshow.photo(i)->settings.effect.fineFrames);
    }
    return plan;
}

} // namespace

MusicAnalysis analyseMusicFile(const std::string& path, const std::function<bool()>& stopped)
{
    routeAubioLog();
    MusicAnalysis analysis;
    std::unique_ptr<aubio_source_t, SourceCloser> source(
        new_aubio_source(path.c_str(), 0, kHopSize));
    if (!source) {
        analysis.error = "the music file " + path + " cannot be read";
        return analysis;
    }
    const unsigned rate = aubio_source_get_samplerate(source.get());
    // The beats are the music's strong onsets (drum hits, attacks of notes), found to a few
    // milliseconds, at most one per kMinBeatGap. (aubio's tempo tracker predicts its beats from
    // the tempo it settles on: on click tracks it found a third to two thirds of them, often at
    // half or a third of the tempo, so the onsets themselves are used.) The check for silence
    // is off: it looks at the sound after the hit, which in a drum track may be silent.
    std::unique_ptr<aubio_onset_t, OnsetCloser> onset(
        new_aubio_onset("energy", kWindowSize, kHopSize, rate));
    std::unique_ptr<fvec_t, VectorCloser> input(new_fvec(kHopSize));
    std::unique_ptr<fvec_t, VectorCloser> output(new_fvec(1));
    if (rate == 0 || !onset || !input || !output) {
        analysis.error = "the music file " + path + " cannot be analysed";
        return analysis;
    }
    aubio_onset_set_minioi_s(onset.get(), kMinBeatGap);
    // A threshold of minus infinity means no block is ever treated as silent.
    aubio_onset_set_silence(onset.get(), -HUGE_VALF);
    unsigned long long samples = 0;
    // The loop runs while full blocks arrive; a short read marks the last block, which is still
    // analysed.
    for (unsigned read = kHopSize; read == kHopSize;) {
        // The stop check runs before each block; a stopped analysis keeps seconds at 0.
        if (stopped && stopped()) {
            analysis.error = "stopped";
            return analysis;
        }
        read = 0;
        aubio_source_do(source.get(), input.get(), &read);
        if (read < kHopSize)
            std::fill(input->data + read, input->data + kHopSize, 0.0f);
        aubio_onset_do(onset.get(), input.get(), output.get());
        if (output->data[0] != 0.0f) {
            const double beat = aubio_onset_get_last_s(onset.get());
            // Only times later than the last kept beat are stored, so beats stay strictly
            // ascending; changesOnBeat's lower_bound relies on this.
            if (beat >= 0.0 && (analysis.beats.empty() || beat > analysis.beats.back()))
                analysis.beats.push_back(beat);
        }
        samples += read;
    }
    if (samples == 0) {
        analysis.error = "the music file " + path + " holds no sound";
        return analysis;
    }
    // For example, 441000 samples at 44100 Hz give 10.0 seconds.
    analysis.seconds = static_cast<double>(samples) / rate;
    return analysis;
}

MusicAnalysis joinedMusic(const std::vector<MusicAnalysis>& tracks, bool loop,
                          double repeatUntilSeconds)
{
    MusicAnalysis joined;
    for (const MusicAnalysis& track : tracks) {
        // Only the first error is kept, but the failed track's beats and seconds are still added.
        if (!track.ok() && joined.error.empty())
            joined.error = track.error;
        for (const double beat : track.beats)
            joined.beats.push_back(joined.seconds + beat);
        joined.seconds += track.seconds;
    }
    const double length = joined.seconds;
    if (loop && length > 0.0) {
        const std::size_t once = joined.beats.size();
        // Repeats the single-pass beats at each multiple of the length below repeatUntilSeconds;
        // seconds keeps the single-pass length. For example, a length of 30 and a limit of 75 add
        // copies starting at 30 and 60.
        for (double start = length; start < repeatUntilSeconds; start += length)
            for (std::size_t b = 0; b < once; ++b)
                joined.beats.push_back(start + joined.beats[b]);
    }
    return joined;
}

VideoClock videoClockFor(const std::string& frameRateText)
{
    VideoClock clock;
    clock.framesPerSecond = productionFramesPerSecond(frameRateText);
    // "29.97" and "59.94" are the NTSC rates 30000/1001 and 60000/1001.
    const double stated = std::atof(frameRateText.c_str());
    // For "29.97", round gives 30, so ntsc is 29.97003; the difference is below 0.01, so the exact
    // NTSC rate is used. "25" gives 24.975, a difference of 0.025, so the rate stays 25.
    const double ntsc = std::round(stated) * 1000.0 / 1001.0;
    clock.playRate = std::fabs(stated - ntsc) < 0.01 ? ntsc : stated;
    // Text that does not parse yields 0; the whole frame rate is then used instead.
    if (clock.playRate <= 0.0)
        clock.playRate = clock.framesPerSecond;
    return clock;
}

VideoClock videoClockFor(const OutputProfile* profile)
{
    return videoClockFor(profile ? profile->currentText(ProfileParameterId::VideoFrameRate) : "25");
}

long long plannedFrames(const Slideshow& slideshow, const TimingPlan& plan, const VideoClock& clock)
{
    if (slideshow.photoCount() < 1)
        return 0;
    // The first photo counts as one second plus its fine frames, and its display seconds are
    // ignored. Each later photo adds (display + transition) seconds × fps plus its fine frames. At
    // 25 fps, two later photos of 4 s each with 1 s transitions give 25 + 125 + 125 = 275.
    long long frames = clock.framesPerSecond + plan.fineFrames[0];
    for (int i = 1; i < slideshow.photoCount(); ++i)
        frames += static_cast<long long>(plan.displaySeconds[i] +
                                         slideshow.photo(i)->settings.effect.transitionSeconds) *
                      clock.framesPerSecond +
                  plan.fineFrames[i];
    return frames;
}

TimingPlan fitToMusic(const Slideshow& slideshow, double musicSeconds, const VideoClock& clock)
{
    TimingPlan plan = currentTiming(slideshow);
    const int photos = slideshow.photoCount();
    if (photos < 2) {
        plan.refusal = "A slideshow of one photo shows it for one second; add photos to fit it "
                       "to the music.";
        return plan;
    }
    if (musicSeconds <= 0.0) {
        plan.refusal = "The slideshow has no music to fit it to.";
        return plan;
    }
    const int fps = clock.framesPerSecond;
    // The music's length in frames at the exact play rate.
    const long long target = std::llround(musicSeconds * clock.playRate);
    long long fixed = fps; // the opening
    for (int i = 1; i < photos; ++i)
        fixed +=
            static_cast<long long>(slideshow.photo(i)->settings.effect.transitionSeconds) * fps;
    // Photo 0 is not counted here; its time is the one-second opening already in fixed.
    const long long shown = photos - 1; // the photos whose display time makes the length
    const long long available = target - fixed;
    if (available < shown * kMinDisplaySeconds * fps) {
        const double needed =
            static_cast<double>(fixed + shown * kMinDisplaySeconds * fps) / clock.playRate;
        plan.refusal = "The music (" + timeText(musicSeconds) + ") is shorter than the photos " +
                       "need at one second each (" + timeText(needed) +
                       "); add music or remove photos.";
        return plan;
    }
    // For example, 1012 available frames at 25 fps across 3 photos give 40 seconds and 12 frames.
    // That yields display times of 14, 13 and 13 seconds and 4 fine frames each.
    long long seconds = available / fps;
    long long rest = available % fps;
    // Past the cap, the leftover frames are dropped and the note says how much earlier than the
    // music the video ends.
    if (seconds > shown * kMaxDisplaySeconds) {
        seconds = shown * kMaxDisplaySeconds;
        rest = 0;
        const double video =
            static_cast<double>(fixed + seconds * fps) / static_cast<double>(clock.playRate);
        plan.note = "The photos can be shown for 60 seconds each at most: the video ends " +
                    timeText(musicSeconds - video) + " before the music.";
    }
    // Whole seconds as evenly as they go, then the frames left over, one by one.
    for (int i = 1; i < photos; ++i) {
        const int k = i - 1;
        plan.displaySeconds[i] = static_cast<int>(seconds / shown + (k < seconds % shown ? 1 : 0));
        plan.fineFrames[i] = static_cast<int>(rest / shown + (k < rest % shown ? 1 : 0));
    }
    // Photo 0 copies photo 1's display time; plannedFrames does not count photo 0's display
    // seconds.
    plan.displaySeconds[0] = plan.displaySeconds[1];
    plan.fineFrames[0] = 0;
    return plan;
}

TimingPlan changesOnBeat(const Slideshow& slideshow, const std::vector<double>& beats,
                         const VideoClock& clock)
{
    TimingPlan plan = currentTiming(slideshow);
    const int photos = slideshow.photoCount();
    if (photos < 2) {
        plan.refusal = "A slideshow of one photo has no photo changes to move to the beat.";
        return plan;
    }
    if (beats.empty()) {
        plan.refusal = "No beat was found in the music of the slideshow.";
        return plan;
    }
    std::vector<long long> beatFrames;
    // Beats become frame numbers at the play rate and stay ascending, as lower_bound needs.
    for (const double beat : beats)
        beatFrames.push_back(std::llround(beat * clock.playRate));
    const int fps = clock.framesPerSecond;
    int moved = 0;
    long long change = 0;   // where the previous change landed
    // Starting at 1 keeps the first change off frame 0.
    long long earliest = 1; // a change may not cut into the transition before it
    for (int i = 1; i < photos; ++i) {
        const PhotoEffect& before = slideshow.photo(i - 1)->settings.effect;
        // The first change is due one second in, after the opening; each later one comes after the
        // previous photo's display and transition, measured from where that change actually
        // landed.
        const long long whole =
            i == 1 ? fps
                   : static_cast<long long>(before.displaySeconds + before.transitionSeconds) * fps;
        const long long nominal = change + whole;
        // The nearest beat at or after the earliest frame allowed, within a second.
        auto it = std::lower_bound(beatFrames.begin(), beatFrames.end(), nominal);
        long long best = LLONG_MIN;
        // The candidates are the first beat at or after the nominal frame and the beat before it.
        // The nearer one that is not before earliest wins; on a tie, the later beat is kept.
        for (auto candidate : {it, it == beatFrames.begin() ? it : std::prev(it)}) {
            if (candidate == beatFrames.end() || *candidate < earliest)
                continue;
            if (best == LLONG_MIN || std::llabs(*candidate - nominal) < std::llabs(best - nominal))
                best = *candidate;
        }
        int fine = 0;
        // A beat more than one second (fps frames) away is ignored, and the change stays at its
        // nominal frame.
        if (best != LLONG_MIN && std::llabs(best - nominal) <= fps) {
            fine = static_cast<int>(best - nominal);
            ++moved;
        }
        // The shift is stored on the photo before the change. For example, a nominal frame of 100
        // with a beat at 108 gives 8 fine frames, and the next nominal frame is counted from 108.
        plan.fineFrames[i - 1] = fine;
        change = nominal + fine;
        // The next change must come after this photo's transition has ended.
        earliest = change + transitionFrames(slideshow.photo(i)->settings.effect, clock) + 1;
    }
    // The last photo has no change after it, so its fine frames are zero.
    plan.fineFrames[photos - 1] = 0;
    if (moved < photos - 1)
        plan.note = std::to_string(photos - 1 - moved) + " of " + std::to_string(photos - 1) +
                    " photo changes had no beat near them and stay where they were.";
    return plan;
}

TimingPlan withoutFineTiming(const Slideshow& slideshow)
{
    TimingPlan plan = currentTiming(slideshow);
    std::fill(plan.fineFrames.begin(), plan.fineFrames.end(), 0);
    return plan;
}

TimingPlan planMusicTiming(const Slideshow& slideshow, MusicTiming timing,
                           const std::vector<MusicAnalysis>& tracks, bool loop,
                           const VideoClock& clock)
{
    if (timing == MusicTiming::FitToMusic)
        return fitToMusic(slideshow, joinedMusic(tracks, false, 0.0).seconds, clock);
    // Beats for as long as the video may last: its whole-second length and a minute more.
    const double until =
        static_cast<double>(plannedFrames(slideshow, withoutFineTiming(slideshow), clock)) /
            clock.playRate +
        60.0;
    return changesOnBeat(slideshow, joinedMusic(tracks, loop, until).beats, clock);
}

void applyTimingPlan(Slideshow& slideshow, const TimingPlan& plan)
{
    for (int i = 0; i < slideshow.photoCount(); ++i) {
        PhotoEffect& effect = slideshow.photo(i)->settings.effect;
        // The plan must have one entry per photo, for example from one of the planners above for
        // this same slideshow.
        effect.displaySeconds = plan.displaySeconds[static_cast<std::size_t>(i)];
        effect.fineFrames = plan.fineFrames[static_cast<std::size_t>(i)];
    }
    slideshow.recomputeTiming();
}

} // namespace pictavo
