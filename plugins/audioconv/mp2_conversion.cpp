/*
 * Converts an audio source into an MP2 file at the fixed channel count, sample rate and bit rate,
 * optionally brought to a target loudness. When a negative target is given, convertToMp2 first
 * runs one Mp2Conversion whose measure() decodes and resamples the whole source into an EBU R128
 * meter, and turns the result into a gain. A second Mp2Conversion then does the conversion itself.
 * The caller's thread decodes and resamples into a SampleQueue, and an encoding thread levels each
 * block, buffers it in an audio FIFO, encodes whole MP2 frames and writes packets to a
 * PendingFile, which is renamed into place only on success. On failure either thread aborts the
 * queue, and the stop handle is polled once per decoded frame.
 */
#include "mp2_conversion.h"

#include "audio_input.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <ebur128.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace pictavo::audioconv {
namespace {

constexpr AVSampleFormat kOutputFormat = AV_SAMPLE_FMT_S16;
// Size of one interleaved sample frame across all channels; block lengths and FIFO counts are
// converted with it.
constexpr size_t kBytesPerSample = XTOMP2_CHANNELS * sizeof(int16_t); // interleaved

// An output file under a temporary name beside its destination, renamed into place only when
// complete and removed otherwise.
class PendingFile {
public:
    // Any early return that leaves the file uncommitted removes the temporary file here.
    ~PendingFile() { discard(); }

    // The name is the destination plus ".part", the pid, "-" and a counter, for example
    // "out.mp2.part1234-0". O_EXCL never reuses an existing file: on EEXIST the next counter value
    // is tried, up to 100 times. The counter is static, so every PendingFile in the process draws
    // from it.
    bool create(const std::string& destination, std::string& error)
    {
        static std::atomic<unsigned> counter{0};
        destination_ = destination;
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary_ = destination + ".part" + std::to_string(getpid()) + "-" +
                         std::to_string(counter.fetch_add(1));
            const int fd =
                ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                // fdopen takes over the descriptor; only when it fails is the descriptor closed
                // here.
                file_ = fdopen(fd, "wb");
                if (file_ == nullptr) {
                    ::close(fd);
                    break;
                }
                return true;
            }
            // Any error other than a name collision ends the attempts at once.
            if (errno != EEXIST) {
                break;
            }
        }
        error = "cannot create '" + destination + "': " + std::strerror(errno);
        temporary_.clear();
        return false;
    }

    // A zero-size write succeeds without touching the file; a short write reports errno.
    bool write(const void* data, size_t size, std::string& error)
    {
        if (size > 0 && std::fwrite(data, 1, size, file_) != size) {
            error = "cannot write '" + destination_ + "': " + std::strerror(errno);
            return false;
        }
        return true;
    }

    // Closes the file and moves it to its destination.
    bool commit(std::string& error)
    {
        // file_ is cleared before fclose, so discard() never closes the stream a second time, even
        // when fclose fails. temporary_ is kept on failure, so the destructor still removes the
        // file.
        FILE* file = file_;
        file_ = nullptr;
        if (std::fclose(file) != 0) {
            error = "cannot write '" + destination_ + "': " + std::strerror(errno);
            return false;
        }
        // The temporary lies in the destination's folder, so on POSIX the rename replaces any
        // existing destination in one step.
        if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
            error = "cannot replace '" + destination_ + "': " + std::strerror(errno);
            return false;
        }
        // Clearing the name stops the destructor from removing the file that was just renamed.
        temporary_.clear();
        return true;
    }

    void discard()
    {
        if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
        if (!temporary_.empty()) {
            std::remove(temporary_.c_str());
            temporary_.clear();
        }
    }

private:
    std::string destination_;
    std::string temporary_;
    FILE* file_ = nullptr;
};

// Resampled sound on its way from the decoding thread to the encoding thread, a few blocks at
// most. Either side can abort: the other then stops at its next push or pop.
class SampleQueue {
public:
    // False when the queue was aborted (the block is dropped).
    bool push(std::vector<uint8_t> block)
    {
        // The producer blocks while kLimit blocks are waiting, which bounds the memory held
        // between the two threads.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return aborted_ || blocks_.size() < kLimit; });
        if (aborted_) {
            return false;
        }
        blocks_.push_back(std::move(block));
        // One condition variable serves both sides, so every change wakes all waiters.
        changed_.notify_all();
        return true;
    }

    // False at the end (closed and empty) or after an abort.
    bool pop(std::vector<uint8_t>& block)
    {
        std::unique_lock lock(mutex_);
        // After close() the remaining blocks are still handed out; false comes only once the queue
        // is empty. An abort drops whatever is left.
        changed_.wait(lock, [this] { return aborted_ || closed_ || !blocks_.empty(); });
        if (aborted_ || blocks_.empty()) {
            return false;
        }
        block = std::move(blocks_.front());
        blocks_.pop_front();
        changed_.notify_all();
        return true;
    }

    void close() { setFlag(closed_); }
    void abort() { setFlag(aborted_); }
    bool aborted()
    {
        std::lock_guard lock(mutex_);
        return aborted_;
    }

private:
    // At most 16 resampled blocks wait at any time.
    static constexpr size_t kLimit = 16;

    // The flag is set under the lock so that a waiter cannot check its predicate and then miss the
    // notification.
    void setFlag(bool& flag)
    {
        std::lock_guard lock(mutex_);
        flag = true;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<uint8_t>> blocks_;
    bool closed_ = false;
    bool aborted_ = false;
};

// Decoding and resampling run on the caller's thread, MP2 encoding on a thread of its own, so
// that a conversion takes about the time of the slower half.
class Mp2Conversion {
public:
    // error_ refers to the caller's string; decoding-side failures are written straight into it.
    Mp2Conversion(const XToMp2StopHandle* stop, std::string& error) : stop_(stop), error_(error) {}
    ~Mp2Conversion()
    {
        // The copied input layout may own memory, so it is released here together with the meter.
        av_channel_layout_uninit(&inputLayout_);
        if (meter_ != nullptr) {
            ebur128_destroy(&meter_);
        }
    }

    // The integrated loudness of the source in LUFS (-HUGE_VAL for silence), read once through
    // the same decoding and resampling as the conversion.
    int measure(const std::string& source, double& loudness)
    {
        // measure never calls openEncoder or starts a thread; it needs only the input, the meter
        // and a decode frame.
        if (!input_.open(source)) {
            error_ = input_.error();
            return XTOMP2_FAILED;
        }
        // While meter_ is set, convertInto feeds every resampled block to the meter instead of the
        // queue.
        meter_ = ebur128_init(XTOMP2_CHANNELS, XTOMP2_SAMPLE_RATE, EBUR128_MODE_I);
        // Allocated here because openEncoder, which otherwise allocates it, is not called when
        // measuring.
        decoded_.reset(av_frame_alloc());
        if (meter_ == nullptr || !decoded_) {
            error_ = "cannot measure the loudness: out of memory";
            return XTOMP2_FAILED;
        }
        const int result = decodeInto(source);
        if (result != XTOMP2_OK) {
            return result;
        }
        // The global loudness is -HUGE_VAL when everything fell below the meter's gate.
        if (ebur128_loudness_global(meter_, &loudness) != EBUR128_SUCCESS) {
            error_ = "cannot measure the loudness of '" + source + "'";
            return XTOMP2_FAILED;
        }
        return XTOMP2_OK;
    }

    // Scales every sample by `gain` on its way to the encoder, peaks limited.
    void setGain(double gain) { gain_ = gain; }

    int run(const std::string& source, const std::string& destination)
    {
        if (!input_.open(source)) {
            error_ = input_.error();
            return XTOMP2_FAILED;
        }
        // The encoder is opened before the output file is created, so a missing encoder leaves no
        // temporary file behind.
        if (!openEncoder() || !output_.create(destination, error_)) {
            return XTOMP2_FAILED;
        }
        bool encoded = false;
        std::thread encoder;
        try {
            // encoded is read only after join(), so the flag needs no lock.
            encoder = std::thread([this, &encoded] { encoded = encodeQueued(); });
        } catch (const std::system_error& e) {
            error_ = std::string("cannot start the encoding thread: ") + e.what();
            return XTOMP2_FAILED;
        }
        const int result = decodeInto(source);
        if (result == XTOMP2_OK) {
            // close() lets the encoder take the last blocks and pad the final frame. abort() makes
            // it stop without finishing.
            queue_.close();
        } else {
            queue_.abort();
        }
        // The join must come before encoded or encodeError_ is read, because the encoding thread
        // writes both.
        encoder.join();
        // A stopped run returns without committing, and PendingFile's destructor removes the
        // partial file.
        if (result == XTOMP2_STOPPED) {
            return result;
        }
        // When the encoder fails, the decoder's push is refused and it reports a generic message;
        // the encoder's own error is the real cause, so it takes precedence.
        if (!encoded && !encodeError_.empty()) { // the cause, when decoding stopped for it
            error_ = encodeError_;
            return XTOMP2_FAILED;
        }
        if (result != XTOMP2_OK) {
            return result;
        }
        if (!encoded) {
            error_ = "the audio could not be encoded";
            return XTOMP2_FAILED;
        }
        // Only a fully encoded stream reaches the rename.
        if (!output_.commit(error_)) {
            return XTOMP2_FAILED;
        }
        return XTOMP2_OK;
    }

private:
    // Decodes and resamples the whole source into the queue.
    int decodeInto(const std::string& source)
    {
        // Counts input samples so that a source that opens but yields no audio is rejected.
        int64_t decodedSamples = 0;
        for (;;) {
            // The stop handle is polled once per decoded frame, so a stop takes effect within one
            // frame.
            if (stopRequested()) {
                error_ = "stopped while converting '" + source + "'";
                return XTOMP2_STOPPED;
            }
            const AudioInput::Step step = input_.nextFrame(decoded_.get());
            if (step == AudioInput::Step::Failed) {
                error_ = input_.error();
                return XTOMP2_FAILED;
            }
            if (step == AudioInput::Step::End) {
                break;
            }
            decodedSamples += decoded_->nb_samples;
            const bool ok = resample(decoded_.get());
            // The frame is unreferenced before the result is checked, so it can be reused for the
            // next nextFrame call.
            av_frame_unref(decoded_.get());
            if (!ok) {
                return XTOMP2_FAILED;
            }
        }
        if (decodedSamples == 0) {
            error_ = "no decodable audio in '" + source + "'";
            return XTOMP2_FAILED;
        }
        // The resampler may still hold delayed samples, which must reach the queue or the meter
        // before the end.
        return drainResampler() ? XTOMP2_OK : XTOMP2_FAILED;
    }

    // The encoding thread: every block into MP2 frames, the last one padded with silence.
    bool encodeQueued()
    {
        std::vector<uint8_t> block;
        bool ok = true;
        while (ok && queue_.pop(block)) {
            // With a gain of exactly 1.0 the limiter is skipped, and the samples reach the FIFO as
            // the resampler produced them.
            if (gain_ != 1.0) {
                level(block);
            }
            // Packed S16 has a single plane that holds all channels interleaved.
            void* planes[] = {block.data()};
            const int samples = static_cast<int>(block.size() / kBytesPerSample);
            // The FIFO grows as needed, so writing fewer samples than given means an allocation
            // failed.
            if (av_audio_fifo_write(fifo_.get(), planes, samples) != samples) {
                ok = failEncoding("cannot buffer the audio", AVERROR(ENOMEM));
            } else {
                ok = encode(false);
            }
        }
        // A false pop may mean either the end or an abort. Only after a clean end are the padded
        // last frame and the encoder's flush written.
        ok = ok && !queue_.aborted() && encode(true);
        if (!ok) {
            // Aborting here makes the decoder's next push return false.
            queue_.abort(); // the decoding side stops at its next block
        }
        return ok;
    }

    // The gain, then a limiter that reacts at once to a sample above the ceiling (-1 dBFS) and
    // lets go over about 100 ms, so the louder sound never clips.
    void level(std::vector<uint8_t>& block)
    {
        // 0.891 is about 10^(-1/20), that is -1 dBFS, which makes the ceiling about 29195 in
        // 16-bit units.
        constexpr double kCeiling = 0.891 * 32767.0;
        // Per-sample decay factor: after 0.1 × sample-rate samples without a new peak, the
        // envelope has fallen to 1/e of its value.
        static const double kRelease = std::exp(-1.0 / (0.1 * XTOMP2_SAMPLE_RATE));
        auto* samples = reinterpret_cast<int16_t*>(block.data());
        const size_t frames = block.size() / kBytesPerSample;
        for (size_t i = 0; i < frames; ++i) {
            double left = samples[2 * i] * gain_;
            double right = samples[2 * i + 1] * gain_;
            // The louder channel drives the envelope, so both channels are scaled alike and the
            // stereo balance is kept.
            const double peak = std::max(std::fabs(left), std::fabs(right));
            // The envelope jumps to a new peak at once and otherwise decays by kRelease each
            // sample.
            envelope_ = std::max(peak, envelope_ * kRelease);
            // For example, an envelope of 40000 gives a scale of about 29195 / 40000 ≈ 0.73.
            if (envelope_ > kCeiling) {
                const double scale = kCeiling / envelope_;
                left *= scale;
                right *= scale;
            }
            samples[2 * i] = static_cast<int16_t>(std::lround(std::clamp(left, -32768.0, 32767.0)));
            samples[2 * i + 1] =
                static_cast<int16_t>(std::lround(std::clamp(right, -32768.0, 32767.0)));
        }
    }

    // A null handle or a null callback means the conversion is never stopped.
    bool stopRequested() const
    {
        return stop_ != nullptr && stop_->isStopRequested != nullptr &&
               stop_->isStopRequested(stop_->context) != 0;
    }

    // Writes the caller's error (decoding side); failEncoding writes encodeError_ instead, so the
    // two threads never write the same string.
    bool failWith(const std::string& what, int code)
    {
        error_ = what + ": " + avErrorText(code);
        return false;
    }

    bool failEncoding(const std::string& what, int code)
    {
        encodeError_ = what + ": " + avErrorText(code);
        return false;
    }

    // Sets up the encoder, its reusable frame and packet, and the FIFO; run() calls it once,
    // before any decoding.
    bool openEncoder()
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
        if (codec == nullptr) {
            return failWith("no MP2 encoder", AVERROR_ENCODER_NOT_FOUND);
        }
        encoder_.reset(avcodec_alloc_context3(codec));
        decoded_.reset(av_frame_alloc());
        encodeFrame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!encoder_ || !decoded_ || !encodeFrame_ || !packet_) {
            return failWith("cannot start the MP2 encoder", AVERROR(ENOMEM));
        }
        const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        encoder_->sample_fmt = kOutputFormat;
        encoder_->sample_rate = XTOMP2_SAMPLE_RATE;
        encoder_->bit_rate = XTOMP2_BIT_RATE;
        encoder_->time_base = AVRational{1, XTOMP2_SAMPLE_RATE};
        int code = av_channel_layout_copy(&encoder_->ch_layout, &stereo);
        if (code >= 0) {
            code = avcodec_open2(encoder_.get(), codec, nullptr);
        }
        if (code < 0) {
            return failWith("cannot start the MP2 encoder", code);
        }
        // The encoder fixes its frame size only when it is opened, so the frame buffer and FIFO
        // are sized after avcodec_open2.
        frameSize_ = encoder_->frame_size;
        encodeFrame_->nb_samples = frameSize_;
        encodeFrame_->format = kOutputFormat;
        encodeFrame_->sample_rate = XTOMP2_SAMPLE_RATE;
        code = av_channel_layout_copy(&encodeFrame_->ch_layout, &stereo);
        if (code >= 0) {
            code = av_frame_get_buffer(encodeFrame_.get(), 0);
        }
        // The starting capacity is four encoder frames; writes enlarge it.
        fifo_.reset(av_audio_fifo_alloc(kOutputFormat, XTOMP2_CHANNELS, frameSize_ * 4));
        if (code < 0 || !fifo_) {
            return failWith("cannot start the MP2 encoder", code < 0 ? code : AVERROR(ENOMEM));
        }
        return true;
    }

    // Sets the resampler up for the format of `frame`; a stream whose format changes midway
    // (joined files) gets a new resampler after the old one has given out its last samples.
    bool prepareResampler(const AVFrame* frame)
    {
        AVChannelLayout layout{};
        int code = 0;
        // A layout with unspecified order is replaced by the default layout for its channel count.
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
        } else {
            code = av_channel_layout_copy(&layout, &frame->ch_layout);
        }
        if (code < 0 || layout.nb_channels <= 0) {
            av_channel_layout_uninit(&layout);
            return failWith("unusable channel layout in the audio", AVERROR_INVALIDDATA);
        }
        // Same format, rate and layout: the existing resampler is kept.
        if (resampler_ && frame->format == inputFormat_ && frame->sample_rate == inputRate_ &&
            av_channel_layout_compare(&layout, &inputLayout_) == 0) {
            av_channel_layout_uninit(&layout);
            return true;
        }
        // The old resampler's buffered samples go out first, so they stay in order ahead of the
        // new format's samples.
        if (resampler_ && !drainResampler()) {
            av_channel_layout_uninit(&layout);
            return false;
        }
        av_channel_layout_uninit(&inputLayout_);
        // The old layout is released first and the new one taken over by plain assignment, so
        // layout must not be uninitialised afterwards.
        inputLayout_ = layout; // takes over what `layout` owns
        inputFormat_ = frame->format;
        inputRate_ = frame->sample_rate;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* raw = nullptr;
        code =
            swr_alloc_set_opts2(&raw, &stereo, kOutputFormat, XTOMP2_SAMPLE_RATE, &inputLayout_,
                                static_cast<AVSampleFormat>(inputFormat_), inputRate_, 0, nullptr);
        // The resampler takes whatever was allocated, so reset() frees it if initialisation fails.
        resampler_.reset(raw);
        if (code >= 0) {
            code = swr_init(resampler_.get());
        }
        if (code < 0) {
            resampler_.reset();
            return failWith("cannot resample the audio", code);
        }
        return true;
    }

    // With a null input and zero samples this is a flush call, which returns samples the resampler
    // has delayed.
    bool convertInto(const uint8_t** input, int inputSamples)
    {
        const int capacity = swr_get_out_samples(resampler_.get(), inputSamples);
        if (capacity < 0) {
            return failWith("cannot resample the audio", capacity);
        }
        // No output room means nothing is buffered; lastProduced_ = 0 ends drainResampler's loop.
        if (capacity == 0) {
            lastProduced_ = 0;
            return true;
        }
        std::vector<uint8_t> block(static_cast<size_t>(capacity) * kBytesPerSample);
        uint8_t* out = block.data();
        const int produced = swr_convert(resampler_.get(), &out, capacity, input, inputSamples);
        if (produced < 0) {
            return failWith("cannot resample the audio", produced);
        }
        // drainResampler keeps flushing until a call produces nothing.
        lastProduced_ = produced;
        if (produced == 0) {
            return true;
        }
        // When measuring, the samples end at the meter and nothing is queued.
        if (meter_ != nullptr) {
            if (ebur128_add_frames_short(meter_, reinterpret_cast<const short*>(block.data()),
                                         static_cast<size_t>(produced)) != EBUR128_SUCCESS) {
                return failWith("cannot measure the loudness", AVERROR(ENOMEM));
            }
            return true;
        }
        // The block is cut from the estimated capacity down to what was actually produced.
        block.resize(static_cast<size_t>(produced) * kBytesPerSample);
        // Push refuses only after an abort, which the encoding thread raises when it fails.
        if (!queue_.push(std::move(block))) {
            // The encoding side failed; its error is the one reported.
            return failWith("cannot encode the audio", AVERROR_EXTERNAL);
        }
        return true;
    }

    bool resample(const AVFrame* frame)
    {
        // Empty frames are skipped without touching the resampler.
        if (frame->nb_samples <= 0) {
            return true;
        }
        if (!prepareResampler(frame)) {
            return false;
        }
        // extended_data holds the plane pointers for both planar and packed formats.
        return convertInto(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    }

    bool drainResampler()
    {
        // No resampler means no frame was ever converted, so there is nothing to drain.
        if (!resampler_) {
            return true;
        }
        for (;;) {
            if (!convertInto(nullptr, 0)) {
                return false;
            }
            if (lastProduced_ == 0) {
                return true;
            }
        }
    }

    // Encodes every whole frame waiting in the buffer; at the end also the last partial frame,
    // padded with silence, and whatever the encoder still holds.
    bool encode(bool finish)
    {
        // Whole frames are encoded as they fill; with finish set, a last partial frame is taken as
        // well.
        while (av_audio_fifo_size(fifo_.get()) >= frameSize_ ||
               (finish && av_audio_fifo_size(fifo_.get()) > 0)) {
            int code = av_frame_make_writable(encodeFrame_.get());
            if (code < 0) {
                return failEncoding("cannot encode the audio", code);
            }
            void** planes = reinterpret_cast<void**>(encodeFrame_->data);
            const int got = av_audio_fifo_read(fifo_.get(), planes, frameSize_);
            if (got < 0) {
                return failEncoding("cannot encode the audio", got);
            }
            // If frameSize_ were 1152 and 400 samples remained, the last 752 would be silence.
            if (got < frameSize_) {
                av_samples_set_silence(encodeFrame_->data, got, frameSize_ - got, XTOMP2_CHANNELS,
                                       kOutputFormat);
            }
            // Timestamps count samples, matching the encoder's time base of 1/sample rate.
            encodeFrame_->pts = nextPts_;
            nextPts_ += frameSize_;
            code = avcodec_send_frame(encoder_.get(), encodeFrame_.get());
            if (code < 0) {
                return failEncoding("cannot encode the audio", code);
            }
            // Packets are written after every frame, so the encoder never holds more than a few.
            if (!writePackets()) {
                return false;
            }
        }
        if (finish) {
            // Sending null flushes the encoder; the packets it still holds follow.
            const int code = avcodec_send_frame(encoder_.get(), nullptr);
            if (code < 0) {
                return failEncoding("cannot encode the audio", code);
            }
            return writePackets();
        }
        return true;
    }

    bool writePackets()
    {
        for (;;) {
            const int code = avcodec_receive_packet(encoder_.get(), packet_.get());
            // EAGAIN means the encoder needs more input, and EOF follows a flush; neither is an
            // error.
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
                return true;
            }
            if (code < 0) {
                return failEncoding("cannot encode the audio", code);
            }
            // This runs on the encoding thread, so write errors go to encodeError_.
            const bool written = output_.write(packet_->data, packet_->size, encodeError_);
            av_packet_unref(packet_.get());
            if (!written) {
                return false;
            }
        }
    }

    const XToMp2StopHandle* stop_;
    std::string& error_;
    AudioInput input_;
    CodecContextPtr encoder_;
    ResamplerPtr resampler_;
    AudioFifoPtr fifo_;
    FramePtr decoded_;
    FramePtr encodeFrame_;
    PacketPtr packet_;
    PendingFile output_;
    AVChannelLayout inputLayout_{};
    // -1 never equals a real sample format, so the first frame always sets up a resampler.
    int inputFormat_ = -1;
    int inputRate_ = 0;
    int frameSize_ = 0;
    // Next frame's start in samples, advanced by a whole frame even for the padded last one.
    int64_t nextPts_ = 0;
    int lastProduced_ = 0;
    SampleQueue queue_;
    std::string encodeError_;        // written by the encoding thread only
    ebur128_state* meter_ = nullptr; // set while measuring: samples go to it, not the encoder
    double gain_ = 1.0;
    double envelope_ = 0.0; // the limiter's, encoding thread only
};

} // namespace

// A negative targetLufs turns on loudness normalisation; zero or above converts at unchanged
// level.
int convertToMp2(const std::string& source, const std::string& destination,
                 const XToMp2StopHandle* stop, std::string& error, double targetLufs)
{
    // The caller's error string is cleared first, so it is non-empty after a return only if it was
    // set during this conversion.
    error.clear();
    if (destination.empty()) {
        error = "no destination file named";
        return XTOMP2_FAILED;
    }
    double gain = 1.0;
    if (targetLufs < 0.0) {
        double loudness = -HUGE_VAL;
        // A separate object measures, because its meter stays set and would divert the
        // conversion's samples away from the queue.
        const int measured = Mp2Conversion(stop, error).measure(source, loudness);
        if (measured != XTOMP2_OK) {
            return measured;
        }
        // Silence (below the meter's gate) keeps its level rather than being raised to noise.
        if (std::isfinite(loudness) && loudness > -70.0) {
            // For example, a target of -16 and a measured -22 give 10^(6/20) ≈ 2.0; a source
            // louder than the target gets a gain below 1.
            gain = std::pow(10.0, (targetLufs - loudness) / 20.0);
        }
    }
    // A fresh object starts with no meter, resampler or queue state left over from the
    // measurement.
    Mp2Conversion conversion(stop, error);
    conversion.setGain(gain);
    return conversion.run(source, destination);
}

} // namespace pictavo::audioconv
