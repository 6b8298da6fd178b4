/*
 * Plays a list of AudioTracks through a PlaybackBackend, one after another. playMusic copies the
 * list and starts track 0. startTrack opens and plays a track and arms the single-shot timer,
 * durationKnown re-arms it from the backend's measured length, and trackEnded moves on to
 * nextIndex_. stopMusic and backend failures bring everything back to not playing.
 */
#include "ui/music/music_player.h"

#include "core/log.h"
#include "model/slideshow.h"

#include <algorithm>
#include <limits>

namespace pictavo {

MusicPlayer::MusicPlayer(std::unique_ptr<PlaybackBackend> backend, std::function<bool()> loopAudio,
                         QObject* parent)
    : QObject(parent), backend_(std::move(backend)), loopAudio_(std::move(loopAudio))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &MusicPlayer::trackEnded);
    // Failures that arrive after the music has stopped are ignored.
    backend_->setFailureHandler([this] {
        if (!playing_)
            return;
        writeLog("Render file failed, there is no need audio player module installed!");
        stopMusic();
    });
    backend_->setDurationHandler([this](qint64 milliseconds) { durationKnown(milliseconds); });
    if (!backend_->available())
        writeLog("no sound output was found: music is not played");
}

MusicPlayer::~MusicPlayer()
{
    // The handlers are cleared first so the backend's stop cannot call back into this
    // half-destroyed player.
    backend_->setFailureHandler({});
    backend_->setDurationHandler({});
    backend_->stop();
}

void MusicPlayer::setPlaying(bool playing)
{
    if (playing_ == playing)
        return;
    playing_ = playing;
    emit playingChanged(playing);
}

void MusicPlayer::start(const Slideshow& slideshow)
{
    playMusic(slideshow.music());
}

bool MusicPlayer::startTrack(int index)
{
    if (!backend_->available()) {
        writeLog("Init IID_IGraphBuilder failed!");
        current_ = -1;
        setPlaying(false);
        return false;
    }
    writeLog("Init audio player module ok!");
    const AudioTrack& track = playlist_[static_cast<std::size_t>(index)];
    if (!backend_->open(QString::fromStdString(track.originalPath))) {
        writeLog("Render file failed, there is no need audio player module installed!");
        backend_->stop();
        current_ = -1;
        setPlaying(false);
        return false;
    }
    writeLog("Render file ok!");
    backend_->play();
    current_ = index;
    // The track's own length; a track of no measurable length still gets a second.
    timer_.start(std::max(1, track.durationSeconds) * 1000);
    emit trackStarted(index);
    return true;
}

void MusicPlayer::durationKnown(qint64 milliseconds)
{
    if (!playing_ || current_ < 0 || milliseconds <= 0)
        return;
    // Measures the rest of the track from where it plays now: a length of 183400 ms at position
    // 2100 ms re-arms the timer for 181300 ms. The cap keeps the value within an int.
    const qint64 left = std::max<qint64>(0, milliseconds - backend_->position());
    timer_.start(static_cast<int>(std::min<qint64>(left, std::numeric_limits<int>::max())));
}

void MusicPlayer::playMusic(const std::vector<AudioTrack>& playlist)
{
    // A list cannot replace one that is playing; stopMusic must come first.
    if (playing_ || stopping_)
        return;
    if (playlist.empty())
        return;
    setPlaying(true);
    playlist_ = playlist;
    nextIndex_ = 1;
    startTrack(0);
}

void MusicPlayer::trackEnded()
{
    if (!playing_)
        return;
    backend_->stop();
    current_ = -1;
    if (nextIndex_ >= static_cast<int>(playlist_.size())) {
        if (!loopAudio_ || !loopAudio_()) {
            timer_.stop(); // silent, but playing until stopped
            return;
        }
        nextIndex_ = 0;
    }
    timer_.stop();
    startTrack(nextIndex_++);
}

void MusicPlayer::stopMusic()
{
    if (!playing_ || stopping_)
        return;
    // While this is set, calls to playMusic or stopMusic from a playingChanged slot do nothing
    // until the stop is complete.
    stopping_ = true;
    backend_->stop();
    timer_.stop();
    nextIndex_ = 0;
    current_ = -1;
    setPlaying(false);
    stopping_ = false;
}

} // namespace pictavo
