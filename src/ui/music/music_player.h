#pragma once

// The music that plays while the user works: one track from the music page, or the project's
// music list under a slideshow preview. Tracks play one after another from their original
// files; a timer set to each track's length moves on to the next: first the whole seconds the
// audio library measured, then, as soon as the player knows it, the track's length to the
// millisecond. At the end the list starts again when audio looping is on.

#include "model/audio_track.h"
#include "render/preview_control.h"
#include "ui/music/playback_backend.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace pictavo {

class MusicPlayer : public QObject, public AudioPreview {
    Q_OBJECT
public:
    // loopAudio tells whether the list starts again at its end (the LoopAudio preference).
    MusicPlayer(std::unique_ptr<PlaybackBackend> backend, std::function<bool()> loopAudio,
                QObject* parent = nullptr);
    ~MusicPlayer() override;

    // Plays the list from its first track; ignored while playing or stopping.
    void playMusic(const std::vector<AudioTrack>& playlist);
    // Stops at once; does nothing unless playing.
    void stopMusic();
    bool playing() const { return playing_; }
    // Whether music can be played at all (there is a sound output).
    bool available() const { return backend_->available(); }
    // The track that plays (-1 when none).
    int currentTrack() const { return current_; }

    // AudioPreview: the slideshow preview starts and stops the project's music.
    void stop() override { stopMusic(); }
    void start(const Slideshow& slideshow) override;

    // The end of the track that plays (the track timer; tests call it directly).
    void trackEnded();
    // How long the track timer was last set to run, in milliseconds (-1 when it is not
    // running).
    int trackTimerInterval() const { return timer_.isActive() ? timer_.interval() : -1; }

signals:
    void trackStarted(int index);
    void playingChanged(bool playing);

private:
    // Opens and starts track `index`; false (playing cleared) when it cannot be played.
    bool startTrack(int index);
    void setPlaying(bool playing);
    // The player knows the length of the track that plays: the timer ends with the track.
    void durationKnown(qint64 milliseconds);

    std::unique_ptr<PlaybackBackend> backend_;
    std::function<bool()> loopAudio_;
    std::vector<AudioTrack> playlist_;
    QTimer timer_;
    int nextIndex_ = 0;
    int current_ = -1;
    bool playing_ = false;
    bool stopping_ = false;
};

} // namespace pictavo
