#pragma once

#include "audio_feed.h"
#include "av_handles.h"
#include "encoder_settings.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace pictavo::encoder {

// One output file being written: the container, the video and audio encoders, the music feed
// and the worker thread that encodes queued frames while the caller renders the next ones.
class EncoderSession {
public:
    explicit EncoderSession(const EncoderSettings& settings);
    ~EncoderSession();
    EncoderSession(const EncoderSession&) = delete;
    EncoderSession& operator=(const EncoderSession&) = delete;

    // Opens encoders and file and starts the worker; a BrenwickEncoderResult.
    // errorNumber receives the system's error number when the file could not be created.
    static int open(const EncoderSettings& settings, std::unique_ptr<EncoderSession>& session,
                    std::string& error, int& errorNumber);

    // Copies one YUV 4:2:0 frame into the queue (waits while the queue is full) and encodes
    // the sound up to the frame's end. Returns the failure of an earlier frame, if any,
    // instead of taking the frame.
    int submit(const unsigned char* yuv, std::string& error);

    // Encodes what is queued, completes the audio, flushes the encoders and writes the end of
    // the file. Without `drain` (a stop) the queued frames and those the video codec still
    // holds are dropped, the sound is not completed, and the file ends with the last picture
    // written. The first failure of the whole session is returned.
    int finish(std::string& error, bool drain = true);

    // Fades the music out over the last fadeMilliseconds of a video of totalFrames frames (the
    // sound reaches silence with the last frame). 0 milliseconds turns the fade off.
    void setMusicFade(int64_t totalFrames, int fadeMilliseconds);

    // The system's error number of the first failure when it was the file's (0 otherwise).
    int failureErrorNumber();

private:
    // Mends an impossible decode time of a video packet (in the codec's time base).
    static void repairDecodeTime(AVPacket& packet);
    int openVideo(std::string& error);
    int openAudio(std::string& note, std::string& error);
    int openFile(std::string& error);
    bool prepareFramePool();
    FramePtr pooledFrame();

    void run();
    int encodeVideo(AVFrame* frame, std::string& error);
    int encodeAudioUntil(int64_t sampleCount, bool last, std::string& error);
    int sendAndWrite(AVCodecContext* codec, AVStream* stream, const AVFrame* frame,
                     std::string& error);
    int64_t videoSamples(int64_t videoFrames) const;
    int64_t audioSamplesFor(int64_t videoFrames) const;
    void fail(int code, const std::string& text);
    // A failure to create or write the file, with FFmpeg's error code.
    int outputFailed(int averror, const std::string& text, std::string& error);

    EncoderSettings settings_;
    OutputFormatPtr output_;
    CodecContextPtr video_;
    CodecContextPtr audio_;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    AudioFeed feed_;
    FramePtr audioFrame_;
    PacketPtr packet_;
    PacketPtr audioPacket_;
    int audioFrameSize_ = 0;
    bool audioSmallLast_ = false;
    int hiddenAudioDelay_ = 0; // codec delay samples the container plays as sound
    int64_t audioSamplesDone_ = 0;
    int64_t fadeStart_ = -1;   // fed samples from which the music fades (-1: no fade)
    int64_t fadeEnd_ = -1;     // and where it is silent
    int64_t audioWritten_ = 0; // samples in the audio packets written
    int64_t audioLimit_ = -1;  // no packets past this many samples (-1: no limit)
    int64_t videoFramesDone_ = 0;
    // Queued frames come from a pool of buffers laid out as the codec's own pictures.
    BufferPoolPtr framePool_;
    int frameStrides_[3] = {};
    size_t planeOffsets_[3] = {};
    size_t queueLimit_ = 4;
    bool headerWritten_ = false;
    bool finished_ = false;

    // Shared between the caller and the worker.
    std::mutex muxMutex_; // the file: pictures come from the worker, sound from the caller
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<FramePtr> queue_;
    int64_t framesQueued_ = 0;
    bool closing_ = false;
    int failure_ = 0;
    std::string failureText_;
    int failureErrorNumber_ = 0;
    bool dropQueued_ = false;
    // The system's error number of the last failed write of the file.
    std::atomic<int> writeErrorNumber_{0};
    std::thread worker_;
};

} // namespace pictavo::encoder
