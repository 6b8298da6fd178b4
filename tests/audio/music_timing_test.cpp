// Timing slideshows to their music: beats found in generated click and drum tracks, display
// times that end the video with the music, photo changes moved onto beats, and the frames a run
// renders with that timing.
#include "audio/music_analysis.h"
#include "render/render_job.h"
#include "render_test_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace pictavo {
namespace {

using test::TempDir;

constexpr int kRate = 44100;

// A mono 16-bit WAV of the samples (-1..1).
bool writeWav(const std::string& path, const std::vector<float>& samples)
{
    std::ofstream out(path, std::ios::binary);
    auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    put(36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    out.write("data", 4);
    put(dataBytes, 4);
    for (const float sample : samples)
        put(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f))),
            2);
    return static_cast<bool>(out);
}

enum class Kind { Clicks, Drums };

struct Track {
    std::vector<float> samples;
    std::vector<double> beats; // where the beats were put, in seconds
};

// Beats from `bpm`, drifting linearly to bpm * (1 + drift) at the end, as clicks (a short
// 1 kHz burst) or as drums (a kick on every beat, a hi-hat between), with white noise.
Track makeTrack(Kind kind, double bpm, double drift, double noise, double seconds)
{
    Track track;
    track.samples.assign(static_cast<std::size_t>(seconds * kRate), 0.0f);
    std::mt19937 random(static_cast<unsigned>(bpm * 10));
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    auto add = [&track](double at, double length, const auto& shape) {
        const auto first = static_cast<std::size_t>(at * kRate);
        for (std::size_t i = 0; i < static_cast<std::size_t>(length * kRate); ++i) {
            if (first + i < track.samples.size())
                track.samples[first + i] += static_cast<float>(shape(double(i) / kRate));
        }
    };
    for (double t = 0.5; t < seconds - 0.5;) {
        track.beats.push_back(t);
        const double pi = std::numbers::pi;
        if (kind == Kind::Clicks) {
            add(t, 0.01, [pi](double s) { return 0.8 * std::sin(2 * pi * 1000 * s); });
        } else {
            add(t, 0.15, [pi](double s) {
                return 0.9 * std::exp(-s * 30) *
                       std::sin(2 * pi * (50 + 80 * std::exp(-s * 40)) * s);
            });
        }
        const double tempo = bpm * (1.0 + drift * t / seconds);
        const double period = 60.0 / tempo;
        if (kind == Kind::Drums)
            add(t + period / 2, 0.03,
                [&white, &random](double s) { return 0.25 * std::exp(-s * 100) * white(random); });
        t += period;
    }
    for (float& sample : track.samples)
        sample += static_cast<float>(noise) * white(random);
    return track;
}

// At least 95 % of the beats put into click and drum tracks of 60 to 180 BPM, steady or
// drifting, clean or noisy, are found within 20 ms; the length is read to the sample.
TEST(MusicAnalysis, FindsTheBeatsOfGeneratedTracks)
{
    TempDir dir;
    const double seconds = 40.0;
    for (const Kind kind : {Kind::Clicks, Kind::Drums}) {
        for (const double bpm : {60.0, 90.0, 120.0, 150.0, 180.0}) {
            for (const auto& [drift, noise] : {std::pair{0.0, 0.0}, std::pair{0.06, 0.0},
                                               std::pair{0.0, 0.05}, std::pair{-0.06, 0.05}}) {
                SCOPED_TRACE((kind == Kind::Clicks ? "clicks " : "drums ") +
                             std::to_string(int(bpm)) + " BPM, drift " + std::to_string(drift) +
                             ", noise " + std::to_string(noise));
                const Track track = makeTrack(kind, bpm, drift, noise, seconds);
                const std::string path = dir.file("track.wav");
                ASSERT_TRUE(writeWav(path, track.samples));
                const MusicAnalysis analysis = analyseMusicFile(path);
                ASSERT_TRUE(analysis.ok()) << analysis.error;
                EXPECT_NEAR(analysis.seconds, seconds, 1.0 / kRate);
                int found = 0;
                for (const double beat : track.beats) {
                    const auto near = std::lower_bound(analysis.beats.begin(), analysis.beats.end(),
                                                       beat - 0.020);
                    if (near != analysis.beats.end() && *near <= beat + 0.020)
                        ++found;
                }
                EXPECT_GE(found, 0.95 * track.beats.size())
                    << found << " of " << track.beats.size() << " beats found, "
                    << analysis.beats.size() << " reported";
            }
        }
    }
}

TEST(MusicAnalysis, UnreadableMusicSaysSo)
{
    TempDir dir;
    const std::string path = dir.file("not-music.mp3");
    ASSERT_TRUE(test::writeFile(path, std::string(4000, 'x')));
    for (const std::string& file : {path, dir.file("missing.mp3")}) {
        const MusicAnalysis analysis = analyseMusicFile(file);
        EXPECT_FALSE(analysis.ok());
        EXPECT_NE(analysis.error.find(file), std::string::npos) << analysis.error;
    }
}

TEST(MusicAnalysis, JoinedTracksFollowEachOtherAndLoop)
{
    MusicAnalysis a;
    a.seconds = 10.0;
    a.beats = {1.0, 6.0};
    MusicAnalysis b;
    b.seconds = 5.0;
    b.beats = {2.5};
    const MusicAnalysis once = joinedMusic({a, b}, false, 100.0);
    EXPECT_DOUBLE_EQ(once.seconds, 15.0);
    EXPECT_EQ(once.beats, (std::vector<double>{1.0, 6.0, 12.5}));
    const MusicAnalysis looped = joinedMusic({a, b}, true, 31.0);
    // Whole passes, until one starts after the time asked for.
    EXPECT_EQ(looped.beats,
              (std::vector<double>{1.0, 6.0, 12.5, 16.0, 21.0, 27.5, 31.0, 36.0, 42.5}));
}

std::vector<test::PhotoSpec> photos(int count, int transitionSeconds)
{
    std::vector<test::PhotoSpec> specs;
    for (int i = 0; i < count; ++i)
        specs.push_back(
            {qRgb(40 * (i % 6), 255 - 40 * (i % 6), (i * 97) % 256), 3, transitionSeconds});
    return specs;
}

// The frames at which each photo after the first appears in a run (0-second transitions): the
// first frame that shows its colour.
std::vector<long long> cutFrames(const Slideshow& slideshow,
                                 const std::vector<test::PhotoSpec>& specs, int framesPerSecond)
{
    test::RecordingSink sink;
    sink.keepFrames = true;
    test::ProductionFixture fixture(slideshow, sink, 16, 12);
    EXPECT_EQ(fixture.run.run(framesPerSecond), 0);
    EXPECT_EQ(static_cast<long long>(sink.kept.size()),
              slideshowRunFrames(slideshow, framesPerSecond));
    std::vector<long long> cuts;
    std::size_t next = 1;
    for (std::size_t f = 0; f < sink.kept.size() && next < specs.size(); ++f) {
        const QRgb shown = sink.kept[f].pixel(8, 6);
        const QRgb wanted = specs[next].colour;
        if (std::abs(qRed(shown) - qRed(wanted)) + std::abs(qGreen(shown) - qGreen(wanted)) +
                std::abs(qBlue(shown) - qBlue(wanted)) <
            12) {
            cuts.push_back(static_cast<long long>(f));
            ++next;
        }
    }
    return cuts;
}

// Fitting to music: the video of the fitted slideshow, as a run renders it, lasts as long as the
// music to the frame; display times stay in 1..60 and as even as whole seconds allow; music too
// short for the photos and a single photo are refused and change nothing.
TEST(MusicTiming, FitEndsTheVideoWithTheMusic)
{
    const struct {
        const char* name;
        int photos;
        int transitionSeconds;
        double musicSeconds;
        const char* rate;
        bool fits;
    } cases[] = {
        {"PAL, three photos", 3, 2, 23.37, "25", true},
        {"NTSC, ten photos", 10, 1, 95.5, "29.97", true},
        {"60 fps, cuts", 4, 0, 13.01, "60", true},
        {"long song", 5, 2, 200.0, "25", true},
        {"music too short", 8, 2, 12.0, "25", false},
        {"one photo", 1, 2, 30.0, "25", false},
        {"song longer than 60 s each", 2, 1, 400.0, "25", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto slideshow = test::makeSlideshow(dir, photos(c.photos, c.transitionSeconds));
        const VideoClock clock = videoClockFor(c.rate);
        const TimingPlan plan = fitToMusic(*slideshow, c.musicSeconds, clock);
        EXPECT_EQ(plan.ok(), c.fits) << plan.refusal;
        if (!plan.ok()) {
            EXPECT_FALSE(plan.refusal.empty());
            continue;
        }
        int shortest = 60, longest = 1;
        for (int i = 1; i < c.photos; ++i) {
            shortest = std::min(shortest, plan.displaySeconds[i]);
            longest = std::max(longest, plan.displaySeconds[i]);
        }
        EXPECT_GE(shortest, 1);
        EXPECT_LE(longest, 60);
        EXPECT_LE(longest - shortest, 1) << "as even as whole seconds allow";
        applyTimingPlan(*slideshow, plan);
        const long long frames = slideshowRunFrames(*slideshow, clock.framesPerSecond);
        EXPECT_EQ(frames, plannedFrames(*slideshow, plan, clock));
        if (plan.note.empty())
            EXPECT_NEAR(static_cast<double>(frames) / clock.playRate, c.musicSeconds,
                        1.0 / clock.playRate);
        else
            EXPECT_LT(static_cast<double>(frames) / clock.playRate, c.musicSeconds);
    }
}

// Photo changes on the beat: in the rendered frames every cut lands within one frame of a beat,
// with beats steady, drifting, and missing for a stretch (those changes stay where they were);
// removing the fine timing brings the whole seconds back.
TEST(MusicTiming, ChangesLandOnTheBeatInTheRenderedFrames)
{
    const struct {
        const char* name;
        double period;
        double drift;   // seconds added to each period after the one before
        double gapFrom; // no beats from here...
        double gapTo;   // ...to here
        const char* rate;
    } cases[] = {
        {"120 BPM at 25 fps", 0.5, 0.0, 0, 0, "25"},
        {"97 BPM at 29.97 fps", 60.0 / 97, 0.0, 0, 0, "29.97"},
        {"slowing down", 0.45, 0.004, 0, 0, "30"},
        {"a silent stretch", 0.7, 0.0, 8.0, 14.0, "25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::vector<test::PhotoSpec> specs = photos(8, 0);
        auto slideshow = test::makeSlideshow(dir, specs);
        std::vector<double> beats;
        double period = c.period;
        for (double t = 0.3; t < 60.0; t += period, period += c.drift)
            if (t < c.gapFrom || t >= c.gapTo)
                beats.push_back(t);
        const VideoClock clock = videoClockFor(c.rate);
        const TimingPlan plan = changesOnBeat(*slideshow, beats, clock);
        ASSERT_TRUE(plan.ok()) << plan.refusal;
        applyTimingPlan(*slideshow, plan);
        const std::vector<long long> cuts = cutFrames(*slideshow, specs, clock.framesPerSecond);
        ASSERT_EQ(cuts.size(), 7u);
        int onBeat = 0;
        for (const long long cut : cuts) {
            const double at = static_cast<double>(cut) / clock.playRate;
            const bool near = std::any_of(beats.begin(), beats.end(), [&](double beat) {
                return std::fabs(beat - at) <= 1.0 / clock.playRate + 1e-9;
            });
            onBeat += near ? 1 : 0;
        }
        if (c.gapTo > c.gapFrom) {
            EXPECT_GE(onBeat, 4);
            EXPECT_FALSE(plan.note.empty()) << "the changes left alone are counted";
        } else {
            EXPECT_EQ(onBeat, 7);
        }

        applyTimingPlan(*slideshow, withoutFineTiming(*slideshow));
        const std::vector<long long> whole = cutFrames(*slideshow, specs, clock.framesPerSecond);
        ASSERT_EQ(whole.size(), 7u);
        for (std::size_t i = 0; i < whole.size(); ++i)
            EXPECT_EQ(whole[i], static_cast<long long>(clock.framesPerSecond) * (1 + 3 * long(i)));
    }
}

} // namespace
} // namespace pictavo
