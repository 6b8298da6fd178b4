/*
 * Plays music files through Qt Multimedia behind the PlaybackBackend interface, and only when the
 * system lists at least one audio output. open must succeed before play does anything; the
 * duration and any failure arrive later, through reportDuration and reportFailure called from the
 * media player's signals.
 */
#include "ui/music/playback_backend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace pictavo {

namespace {

class SystemPlayback : public PlaybackBackend {
public:
    // The output list is read once here, so an output device attached later does not make this
    // object available.
    SystemPlayback() : hasOutput_(!QMediaDevices::audioOutputs().isEmpty()) {}

    bool available() const override { return hasOutput_; }

    bool open(const QString& path) override
    {
        if (!hasOutput_ || !QFileInfo(path).isReadable())
            return false;
        // The player and its output are made on the first open and reused for every later file, so
        // each signal connection exists once.
        if (!player_) {
            output_ = std::make_unique<QAudioOutput>();
            player_ = std::make_unique<QMediaPlayer>();
            player_->setAudioOutput(output_.get());
            QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, player_.get(),
                             [this](QMediaPlayer::Error error, const QString&) {
                                 if (error != QMediaPlayer::NoError)
                                     reportFailure();
                             });
            QObject::connect(player_.get(), &QMediaPlayer::durationChanged, player_.get(),
                             [this](qint64 milliseconds) {
                                 // Only a positive duration is passed on.
                                 if (milliseconds > 0)
                                     reportDuration(milliseconds);
                             });
        }
        player_->setSource(QUrl::fromLocalFile(path));
        // Loading goes on after setSource returns, so a failure found later comes through
        // errorOccurred rather than through this result.
        return player_->error() == QMediaPlayer::NoError;
    }

    void play() override
    {
        if (player_) {
            // Each play starts from the beginning rather than resuming.
            player_->setPosition(0);
            player_->play();
        }
    }

    qint64 position() const override { return player_ ? player_->position() : 0; }

    void stop() override
    {
        if (player_) {
            player_->stop();
            player_->setSource(QUrl());
        }
    }

private:
    bool hasOutput_;
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
};

} // namespace

std::unique_ptr<PlaybackBackend> createSystemPlayback()
{
    return std::make_unique<SystemPlayback>();
}

} // namespace pictavo
