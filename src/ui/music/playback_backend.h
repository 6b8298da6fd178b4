#pragma once

// What the music player needs of the platform's playback: open one file, play it from its
// start, stop. The program's backend plays through Qt Multimedia; tests give their own.

#include <QString>
#include <functional>
#include <memory>

namespace pictavo {

class PlaybackBackend {
public:
    virtual ~PlaybackBackend() = default;
    // Whether there is a sound output to play to. Without one nothing is played (and nothing
    // is created that could hang on a missing device).
    virtual bool available() const = 0;
    // Prepares one file for playing from its start; false when it cannot be played.
    virtual bool open(const QString& path) = 0;
    virtual void play() = 0;
    // Stops and lets go of the file.
    virtual void stop() = 0;
    // Where the file that plays is, in milliseconds from its start.
    virtual qint64 position() const = 0;
    // Called (on the UI thread) when the file that plays turns out to be unplayable.
    void setFailureHandler(std::function<void()> handler) { failed_ = std::move(handler); }
    // Called (on the UI thread) when the length of the file that plays is known, in
    // milliseconds.
    void setDurationHandler(std::function<void(qint64)> handler) { duration_ = std::move(handler); }

protected:
    void reportFailure()
    {
        if (failed_)
            failed_();
    }
    void reportDuration(qint64 milliseconds)
    {
        if (duration_)
            duration_(milliseconds);
    }

private:
    std::function<void()> failed_;
    std::function<void(qint64)> duration_;
};

// Qt Multimedia: a media player with an audio output, made only when a sound output exists.
std::unique_ptr<PlaybackBackend> createSystemPlayback();

} // namespace pictavo
