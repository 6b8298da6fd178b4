#pragma once

// How HD videos are encoded, shared by the program (colour conversion, size estimate) and the
// encoder library (colour tags, rate control). Header only, without library types, so the
// encoder library can include it too.
//
// HD frames (720 lines and more) are converted with BT.709 and tagged so. The H.264, H.265 and
// AV1 encoders make them at a constant picture quality with the profile's bit rate as a cap:
// slideshow pictures (still photos, slow moves, soft transitions) need far fewer bits than a
// fixed rate at most moments, and a fixed rate starves the few busy ones.

#include <cmath>
#include <string_view>

namespace pictavo::hd {

// Frames of 720 lines and more: BT.709 and quality-targeted encoding.
inline constexpr bool isHdFrame(int /*width*/, int height)
{
    return height >= 720;
}

enum class Encoder { Other, X264, X265, SvtAv1 };

// The encoder a video codec text of a profile (or the encoder library's name of it) names.
inline Encoder encoderOf(std::string_view codec)
{
    for (std::string_view name : {"libx264", "h264", "x264", "avc", "avc1"})
        if (codec == name)
            return Encoder::X264;
    for (std::string_view name : {"libx265", "h265", "hevc", "x265"})
        if (codec == name)
            return Encoder::X265;
    for (std::string_view name : {"libsvtav1", "av1", "svt-av1", "svtav1"})
        if (codec == name)
            return Encoder::SvtAv1;
    return Encoder::Other;
}

// The constant-quality setting of an encoder for HD frames, chosen by measurement on slideshow
// material (bench/hd_quality_table.sh): the encoder's preset, its quality value (CRF), and the
// coded size that setting gave, as bits per frame for a frame of `pixels` pixels:
// bitsScale x pixels ^ 0.75 (busier frames of larger pictures need fewer bits per pixel).
struct QualityTarget {
    const char* preset = nullptr;
    int quality = 0;
    double bitsScale = 0;
    bool targeted() const { return preset != nullptr; }
};

// The setting for an encoder at a frame size; not targeted() for other encoders and below HD.
// On two cores x264's veryfast preset at quality 19 matches the usual recipe (medium, 20) within
// 0.0005 SSIM at 0.9 of its size in under half its time; H.265 and AV1 take fast presets for the
// same reason (their slower presets take several times the H.264 time).
inline QualityTarget qualityTargetOf(Encoder encoder, int width, int height)
{
    if (!isHdFrame(width, height))
        return {};
    switch (encoder) {
    case Encoder::X264:
        return {"veryfast", 19, 1.48};
    case Encoder::X265:
        return {"veryfast", 24, 0.9};
    case Encoder::SvtAv1:
        return {"10", 28, 0.9};
    default:
        return {};
    }
}

// The video bit rate (kilobits per second) to expect from a quality-targeted encoder: the
// measured size of the setting for the frame size and rate, never above the cap.
inline double expectedVideoKbps(const QualityTarget& target, int width, int height,
                                double framesPerSecond, double capKbps)
{
    const double pixels = static_cast<double>(width) * height;
    const double kbps = target.bitsScale * std::pow(pixels, 0.75) * framesPerSecond / 1000.0;
    return capKbps > 0 && kbps > capKbps ? capKbps : kbps;
}

} // namespace pictavo::hd
