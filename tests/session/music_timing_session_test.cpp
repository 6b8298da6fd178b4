// Timing a slideshow to its music from the desktop program: the music is read on a worker, the
// change is one undoable step made from the slideshow as it is when the music has been read, and
// what cannot be done is said without changing anything.
#include "started_session.h"

#include "core/result_codes.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdint>

namespace pictavo::test {
namespace {

// A mono WAV of clicks every half second (the first at 0.3 s), `seconds` long.
bool writeClickWav(const std::string& path, double seconds)
{
    constexpr unsigned kRate = 8000;
    std::string wav;
    auto little = [&wav](unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const auto samples = static_cast<unsigned>(seconds * kRate);
    wav = "RIFF";
    little(36 + samples * 2, 4);
    wav += "WAVEfmt ";
    little(16, 4);
    little(1, 2);
    little(1, 2);
    little(kRate, 4);
    little(kRate * 2, 4);
    little(2, 2);
    little(16, 2);
    wav += "data";
    little(samples * 2, 4);
    for (unsigned i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double inBeat = std::fmod(t - 0.3 + 10.0, 0.5);
        const double value =
            t >= 0.3 && inBeat < 0.01 ? 0.8 * std::sin(2 * 3.14159265 * 1000 * t) : 0;
        little(static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 32767)), 2);
    }
    return writeFile(path, wav);
}

class MusicTimingSession : public StartedSession {
protected:
    MusicTimingSession() : StartedSession(5) {}

    void addShow(int photos, double musicSeconds)
    {
        ASSERT_EQ(session_.addSlideshow("Dance"), kResultOk);
        std::vector<std::string> paths(files_.begin(), files_.begin() + photos);
        ASSERT_EQ(session_.addPhotos(0, paths), photos);
        const std::string music = pictures_.file("clicks.wav");
        ASSERT_TRUE(writeClickWav(music, musicSeconds));
        session_.addMusic({music});
        session_.waitForWorkers();
        ASSERT_EQ(session_.project().slideshow(0)->music().size(), 1u);
    }

    std::vector<std::pair<int, int>> timing() const
    {
        std::vector<std::pair<int, int>> result;
        const Slideshow& show = *session_.project().slideshow(0);
        for (int i = 0; i < show.photoCount(); ++i)
            result.emplace_back(show.photo(i)->settings.effect.displaySeconds,
                                show.photo(i)->settings.effect.fineFrames);
        return result;
    }
};

TEST_F(MusicTimingSession, FitAndBeatAreOneUndoableStepEach)
{
    addShow(5, 30.0);
    const auto before = timing();
    session_.timeToMusic(0, ProjectSession::MusicTiming::FitToMusic);
    EXPECT_TRUE(session_.musicBeingRead());
    session_.waitForWorkers();
    EXPECT_FALSE(session_.musicBeingRead());
    const auto fitted = timing();
    EXPECT_NE(fitted, before);
    EXPECT_TRUE(notifier_.messages().empty());

    session_.timeToMusic(0, ProjectSession::MusicTiming::ChangesOnBeat);
    session_.waitForWorkers();
    EXPECT_TRUE(session_.hasFineTiming(0));
    const auto onBeat = timing();

    session_.removeFineTiming(0);
    EXPECT_FALSE(session_.hasFineTiming(0));
    session_.undo();
    EXPECT_EQ(timing(), onBeat);
    session_.undo();
    EXPECT_EQ(timing(), fitted);
    session_.undo();
    EXPECT_EQ(timing(), before);
}

// What cannot be done is said and changes nothing: a single photo, music too short, and a
// slideshow removed while its music was being read.
TEST_F(MusicTimingSession, RefusalsChangeNothing)
{
    const struct {
        const char* name;
        int photos;
        double musicSeconds;
        bool removeMeanwhile;
        const char* says;
    } cases[] = {
        {"one photo", 1, 20.0, false, "one photo"},
        {"music too short", 5, 4.0, false, "shorter"},
        {"removed meanwhile", 5, 30.0, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session_.newProject();
        addShow(c.photos, c.musicSeconds);
        const auto before = timing();
        notifier_.clear();
        session_.timeToMusic(0, ProjectSession::MusicTiming::FitToMusic);
        if (c.removeMeanwhile)
            session_.removeSlideshow(0);
        session_.waitForWorkers();
        if (c.removeMeanwhile) {
            EXPECT_EQ(session_.project().slideshowCount(), 0);
            EXPECT_TRUE(notifier_.messages().empty());
            continue;
        }
        EXPECT_EQ(timing(), before);
        ASSERT_EQ(notifier_.messages().size(), 1u);
        EXPECT_NE(notifier_.messages()[0].text.find(c.says), std::string::npos)
            << notifier_.messages()[0].text;
    }
}

} // namespace
} // namespace pictavo::test
