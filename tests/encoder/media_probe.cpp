/*
 * Opens a media file with FFmpeg's demuxer and decoders and fills a MediaProbe with stream
 * parameters and with what decoding every packet yields: frame counts, key frame numbers, colour
 * tags, the last picture, centre luma and audio levels. Packets are routed by stream index to one
 * video and one audio decoder; each send is followed by draining every ready frame, and both
 * decoders are flushed at the end so buffered frames are counted too. Unique_ptr deleters release
 * the FFmpeg objects on each return path. Two lighter helpers only read container colour tags or
 * copy raw audio packets.
 */
#include "media_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

namespace pictavo::test {
namespace {

// FFmpeg's free functions take a pointer to the pointer, so each deleter passes the address of its
// own copy.
struct InputCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

CodecPtr openDecoder(AVStream* stream)
{
    // Returns null when no decoder exists for the codec, or when allocating, copying the
    // parameters or opening fails; the caller then reports that stream as absent.
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecPtr c(avcodec_alloc_context3(codec));
    if (!c || avcodec_parameters_to_context(c.get(), stream->codecpar) < 0)
        return nullptr;
    // Set before avcodec_open2, which reads the thread count when the codec opens.
    c->thread_count = 1;
    if (avcodec_open2(c.get(), codec, nullptr) < 0)
        return nullptr;
    return c;
}

float sampleOfChannel0(const AVFrame* f, int i)
{
    const auto fmt = static_cast<AVSampleFormat>(f->format);
    // Packed formats interleave channels, so channel 0's samples sit every nb_channels elements,
    // while a planar format keeps channel 0 alone in plane 0. For packed stereo S16, sample i is
    // element 2i.
    const int stride = av_sample_fmt_is_planar(fmt) ? 1 : f->ch_layout.nb_channels;
    const uint8_t* d = f->extended_data[0];
    // Planar and packed variants share one case through the packed equivalent; integers are scaled
    // to -1..1, and any other format gives 0.
    switch (av_get_packed_sample_fmt(fmt)) {
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float*>(d)[i * stride];
    case AV_SAMPLE_FMT_DBL:
        return float(reinterpret_cast<const double*>(d)[i * stride]);
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const int16_t*>(d)[i * stride] / 32768.0f;
    case AV_SAMPLE_FMT_S32:
        return float(reinterpret_cast<const int32_t*>(d)[i * stride] / 2147483648.0);
    default:
        return 0.0f;
    }
}

void takeVideoFrame(MediaProbe& p, const AVFrame* f)
{
    // Only the first decoded frame's colour tags are kept.
    if (p.videoFrames == 0) {
        p.frameMatrix = f->colorspace;
        p.framePrimaries = f->color_primaries;
        p.frameTransfer = f->color_trc;
        p.frameRange = f->color_range;
    }
    if (f->key_frame || f->pict_type == AV_PICTURE_TYPE_I)
        p.keyFrames.push_back(p.videoFrames);
    ++p.videoFrames;
    // Frame counts and key frames cover every pixel format; pixels are read only from 4:2:0 planar
    // frames.
    if (f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P)
        return;
    const int w = f->width, h = f->height;
    p.centreLuma.push_back(f->data[0][size_t(h / 2) * f->linesize[0] + w / 2]);
    p.lastFrame.assign(size_t(w) * h * 3 / 2, 0);
    uint8_t* out = p.lastFrame.data();
    for (int plane = 0; plane < 3; ++plane) {
        // Rows are copied one at a time because linesize may exceed the visible width; the result
        // is tightly packed I420, 115200 bytes for 320x240.
        const int pw = plane ? w / 2 : w, ph = plane ? h / 2 : h;
        for (int y = 0; y < ph; ++y) {
            std::memcpy(out, f->data[plane] + size_t(y) * f->linesize[plane], pw);
            out += pw;
        }
    }
}

// Averages absolute sample values over fixed windows. A final partial window is dropped, and a
// window of 0 never fills, so no levels appear when there is no audio stream.
struct LevelMeter {
    int window = 0;
    int filled = 0;
    double sum = 0;
    void add(MediaProbe& p, float v)
    {
        sum += std::fabs(v);
        if (++filled == window) {
            p.audioLevels.push_back(float(sum / window));
            filled = 0;
            sum = 0;
        }
    }
};

void takeAudioFrame(MediaProbe& p, LevelMeter& meter, const AVFrame* f)
{
    // Counts samples per channel; levels use channel 0 only.
    p.audioSamples += f->nb_samples;
    for (int i = 0; i < f->nb_samples; ++i)
        meter.add(p, sampleOfChannel0(f, i));
}

} // namespace

MediaProbe probeMedia(const std::string& path)
{
    MediaProbe p;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        p.error = "cannot open " + path;
        return p;
    }
    InputPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        p.error = "no stream info in " + path;
        return p;
    }
    // Set only once stream info was read; earlier failures leave opened false with error set.
    p.opened = true;
    p.formatName = input->iformat->name;

    const int vi = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int ai = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    CodecPtr video, audio;
    if (vi >= 0) {
        AVStream* s = input->streams[vi];
        video = openDecoder(s);
        p.hasVideo = video != nullptr;
        p.videoTag = s->codecpar->codec_tag;
        p.width = s->codecpar->width;
        p.height = s->codecpar->height;
        // avg_frame_rate is used when known, else r_frame_rate; a zero denominator becomes 1 so
        // the stored ratio stays defined.
        AVRational rate = s->avg_frame_rate.num ? s->avg_frame_rate : s->r_frame_rate;
        p.frameRateNum = rate.num;
        p.frameRateDen = rate.den ? rate.den : 1;
        p.sarNum = s->codecpar->sample_aspect_ratio.num;
        p.sarDen = s->codecpar->sample_aspect_ratio.den;
        p.videoCodec = avcodec_get_name(s->codecpar->codec_id);
    }
    LevelMeter meter;
    if (ai >= 0) {
        AVStream* s = input->streams[ai];
        audio = openDecoder(s);
        p.hasAudio = audio != nullptr;
        p.sampleRate = s->codecpar->sample_rate;
        p.channels = s->codecpar->ch_layout.nb_channels;
        p.audioFrameSize = s->codecpar->frame_size;
        // One twentieth of a second: 2400 samples at 48000 Hz.
        meter.window = p.sampleRate / 20;
        p.audioCodec = avcodec_get_name(s->codecpar->codec_id);
    }

    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    auto drain = [&](AVCodecContext* c, bool isVideo) {
        while (avcodec_receive_frame(c, frame.get()) == 0) {
            if (isVideo)
                takeVideoFrame(p, frame.get());
            else
                takeAudioFrame(p, meter, frame.get());
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        // Packets of other streams, and of a stream whose decoder did not open, are skipped.
        if (video && packet->stream_index == vi) {
            // Send errors are not checked; the drain then simply finds no new frame.
            avcodec_send_packet(video.get(), packet.get());
            drain(video.get(), true);
        } else if (audio && packet->stream_index == ai) {
            avcodec_send_packet(audio.get(), packet.get());
            drain(audio.get(), false);
        }
        av_packet_unref(packet.get());
    }
    if (video) {
        // A null packet starts the flush, and the drain after it collects frames the decoder still
        // held.
        avcodec_send_packet(video.get(), nullptr);
        drain(video.get(), true);
        // When the stream parameters give no audio frame size, the opened decoder's value is used.
        if (!p.audioFrameSize && audio)
            p.audioFrameSize = audio->frame_size;
    }
    if (audio) {
        avcodec_send_packet(audio.get(), nullptr);
        drain(audio.get(), false);
        if (!p.audioFrameSize)
            p.audioFrameSize = audio->frame_size;
    }
    return p;
}

ContainerColour probeContainerColour(const std::string& path)
{
    ContainerColour colour;
    AVFormatContext* raw = nullptr;
    // Reads headers only: no stream info is searched, nothing is decoded, and the first video
    // stream wins.
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        return colour;
    InputPtr input(raw);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVCodecParameters* par = input->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            colour.matrix = par->color_space;
            colour.primaries = par->color_primaries;
            colour.transfer = par->color_trc;
            colour.range = par->color_range;
            break;
        }
    }
    return colour;
}

bool extractAudioStream(const std::string& from, const std::string& to, bool append)
{
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, from.c_str(), nullptr, nullptr) < 0)
        return false;
    InputPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return false;
    const int ai = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (ai < 0)
        return false;
    // Truncates unless append is set, so several files can be joined into one elementary stream.
    std::ofstream out(to, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    PacketPtr packet(av_packet_alloc());
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        // Payloads are written as they are, with nothing added between packets.
        if (packet->stream_index == ai)
            out.write(reinterpret_cast<const char*>(packet->data), packet->size);
        av_packet_unref(packet.get());
    }
    return bool(out);
}

} // namespace pictavo::test
