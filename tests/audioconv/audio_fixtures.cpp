/*
 * Test helpers for audio: they write 16-bit PCM WAV files from a sample function, run the ffmpeg
 * command line, decode an audio file through libavformat and libavcodec into an AudioProbe,
 * measure loudness with libebur128, and load a conversion library at runtime. probeAudio fills
 * format facts, the sample count and the peak, and with keepSamples set also interleaved float
 * samples. integratedLoudness reads only those kept samples, so the probe must be made with
 * keepSamples true. The deleter structs tie each FFmpeg object to a unique_ptr, so every early
 * return in probeAudio releases what was already opened.
 */
#include "audio_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <vector>

#include <dlfcn.h>
#include <ebur128.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace pictavo::test {
namespace {

// Writes the value little-endian, low byte first; for example 16 with 2 bytes gives 0x10 0x00.
void putLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// The FFmpeg free functions take a pointer to a pointer, so each deleter passes the address of its
// own copy of the parameter.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Appends every sample to probe.pcm interleaved, one value per channel at each time step. Planar
// data keeps channel c in plane c at index i; packed data keeps all channels in plane 0 at i *
// channels + c.
void keep(AudioProbe& probe, const AVFrame* frame)
{
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int channels = frame->ch_layout.nb_channels;
    for (int i = 0; i < frame->nb_samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            const int plane = planar ? c : 0;
            const int index = planar ? i : i * channels + c;
            float value = 0.0f;
            // Folding S16P into S16 and FLTP into FLT lets one case serve both layouts. Any other
            // format pushes 0.0, so pcm still grows by one value per channel.
            switch (av_get_packed_sample_fmt(format)) {
            case AV_SAMPLE_FMT_S16:
                value =
                    reinterpret_cast<const int16_t*>(frame->extended_data[plane])[index] / 32768.0f;
                break;
            case AV_SAMPLE_FMT_FLT:
                value = reinterpret_cast<const float*>(frame->extended_data[plane])[index];
                break;
            default:
                break;
            }
            probe.pcm.push_back(value);
        }
    }
}

// Adds the per-channel sample count to the total. The rate and channel count take the last frame's
// values. Only S16, S16P and FLTP frames move the peak; packed float frames leave it as it was.
void collect(AudioProbe& probe, const AVFrame* frame, bool keepSamples)
{
    if (keepSamples) {
        keep(probe, frame);
    }
    probe.samples += frame->nb_samples;
    probe.sampleRate = frame->sample_rate;
    probe.channels = frame->ch_layout.nb_channels;
    if (frame->format == AV_SAMPLE_FMT_S16P || frame->format == AV_SAMPLE_FMT_S16) {
        const bool planar = frame->format == AV_SAMPLE_FMT_S16P;
        const int planes = planar ? probe.channels : 1;
        // Packed 16-bit audio holds every channel in one plane, so that plane has nb_samples *
        // channels values; 1024 stereo samples give 2048.
        const int perPlane = frame->nb_samples * (planar ? 1 : probe.channels);
        for (int p = 0; p < planes; ++p) {
            const auto* data = reinterpret_cast<const int16_t*>(frame->extended_data[p]);
            for (int i = 0; i < perPlane; ++i) {
                probe.peak = std::max(probe.peak, std::abs(data[i]) / 32768.0);
            }
        }
    } else if (frame->format == AV_SAMPLE_FMT_FLTP) {
        for (int p = 0; p < probe.channels; ++p) {
            const auto* data = reinterpret_cast<const float*>(frame->extended_data[p]);
            for (int i = 0; i < frame->nb_samples; ++i) {
                probe.peak = std::max(probe.peak, static_cast<double>(std::fabs(data[i])));
            }
        }
    }
}

} // namespace

// Builds the whole file in memory and then writes it once. The frame count is rounded from seconds
// * rate: 1.5 s at 44100 Hz is 66150 frames, or 264600 data bytes in stereo. sample gets the time
// in seconds and the channel index, and its result is clamped to -1..1 and then scaled by 32767.
bool writeWav(const std::string& path, double seconds, int rate, int channels,
              const std::function<double(double, int)>& sample)
{
    const auto frames = static_cast<uint32_t>(std::llround(seconds * rate));
    const uint32_t dataBytes = frames * channels * 2;
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size counts the 36 header bytes after this field plus the data.
    putLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);
    putLe(out, 1, 2);
    putLe(out, channels, 2);
    putLe(out, rate, 4);
    // The byte rate and the block align both use 2 bytes per sample per channel.
    putLe(out, rate * channels * 2, 4);
    putLe(out, channels * 2, 2);
    putLe(out, 16, 2);
    out += "data";
    putLe(out, dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double value = std::clamp(sample(static_cast<double>(i) / rate, c), -1.0, 1.0);
            // Casting through int16_t keeps the two's-complement bits of negative values when they
            // go to putLe.
            putLe(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(value * 32767))), 2);
        }
    }
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

bool writeToneWav(const std::string& path, double seconds, int rate, int channels, double frequency)
{
    // Every channel gets the same sine at amplitude 0.3.
    return writeWav(path, seconds, rate, channels, [frequency](double t, int) {
        return 0.3 * std::sin(2 * std::numbers::pi * frequency * t);
    });
}

bool runFfmpeg(const std::string& arguments)
{
    // The arguments are pasted into a shell command and all output is discarded, so success shows
    // only as exit status zero; -y lets ffmpeg overwrite its outputs.
    const std::string command =
        "ffmpeg -nostdin -hide_banner -v error -y " + arguments + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Returns -HUGE_VAL when the probe has no channels or rate, when the meter cannot be made, or when
// the range is empty. The range is clamped to 0 and to the kept frames; at 44100 Hz, 1.0 to 2.5 s
// feeds frames 44100 to 110250.
double integratedLoudness(const AudioProbe& probe, double fromSeconds, double toSeconds)
{
    if (probe.channels <= 0 || probe.sampleRate <= 0) {
        return -HUGE_VAL;
    }
    ebur128_state* meter =
        ebur128_init(static_cast<unsigned>(probe.channels),
                     static_cast<unsigned long>(probe.sampleRate), EBUR128_MODE_I);
    const size_t frames = probe.pcm.size() / static_cast<size_t>(probe.channels);
    const auto first = static_cast<size_t>(std::max(0.0, fromSeconds) * probe.sampleRate);
    const auto last = std::min(frames, static_cast<size_t>(toSeconds * probe.sampleRate));
    double loudness = -HUGE_VAL;
    if (meter != nullptr && first < last) {
        // Because the samples are interleaved, the start of the range sits at frame index times
        // the channel count.
        ebur128_add_frames_float(meter, probe.pcm.data() + first * probe.channels, last - first);
        ebur128_loudness_global(meter, &loudness);
    }
    if (meter != nullptr) {
        ebur128_destroy(&meter);
    }
    return loudness;
}

// Leaves opened false if the file cannot be opened, has no stream info or audio stream, or its
// decoder fails to set up. A failed send or a receive error is counted in decodeErrors and does
// not stop the decoding.
AudioProbe probeAudio(const std::string& path, bool keepSamples)
{
    AudioProbe probe;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return probe;
    }
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        return probe;
    }
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || codec == nullptr) {
        return probe;
    }
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
    const AVStream* stream = format->streams[index];
    if (avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return probe;
    }
    probe.opened = true;
    probe.codec = codec->name;
    probe.container = format->iformat->name;
    probe.bitRate = stream->codecpar->bit_rate;
    probe.sampleRate = stream->codecpar->sample_rate;
    probe.channels = stream->codecpar->ch_layout.nb_channels;
    // Without a container duration, headerSeconds keeps its default.
    if (format->duration != AV_NOPTS_VALUE) {
        probe.headerSeconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    }
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    // Takes every frame the decoder has ready. EAGAIN means it needs more input, and EOF comes
    // only after the flush.
    auto drain = [&] {
        for (;;) {
            const int code = avcodec_receive_frame(decoder.get(), frame.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
                return;
            }
            if (code < 0) {
                ++probe.decodeErrors;
                return;
            }
            collect(probe, frame.get(), keepSamples);
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        // Packets from other streams are skipped, but drain still runs after each one.
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) < 0) {
            ++probe.decodeErrors;
        }
        av_packet_unref(packet.get());
        drain();
    }
    // A null packet flushes the decoder, so frames it still holds are collected.
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    return probe;
}

std::string appFolder()
{
    const char* folder = std::getenv("PICTAVO_APP_DIR");
    // When the variable is unset this returns empty, and the library path becomes "/libxToMp2.so".
    return folder != nullptr ? folder : "";
}

ConversionLibrary::ConversionLibrary()
{
    const std::string path = appFolder() + "/libxToMp2.so";
    // RTLD_NOW resolves the library's symbols at load, so a bad library fails here and not later
    // in a call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* text = dlerror();
        // On failure the function pointers are not set, and loadError_ holds the dlerror text or,
        // failing that, the path.
        loadError_ = text != nullptr ? text : path;
        return;
    }
    // Each symbol is looked up on its own; dlsym gives null for one that is missing, so callers
    // check each pointer.
    convert = reinterpret_cast<XToMp2Function>(dlsym(handle_, "xToMp2"));
    timeLength = reinterpret_cast<GetFileTimeLengthFunction>(dlsym(handle_, "GetFileTimeLength"));
    lastError = reinterpret_cast<XToMp2LastErrorFunction>(dlsym(handle_, "xToMp2LastError"));
    convertLevelled = reinterpret_cast<XToMp2LevelledFunction>(dlsym(handle_, "xToMp2Levelled"));
}

ConversionLibrary::~ConversionLibrary()
{
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

std::string folderListing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorting makes the listing independent of directory order. Each name ends with a newline, and
    // an empty folder gives an empty string.
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const auto& name : names) {
        listing += name + "\n";
    }
    return listing;
}

} // namespace pictavo::test
