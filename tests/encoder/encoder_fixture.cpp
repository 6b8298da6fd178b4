/*
 * Loads the encoder shared library once and builds the inputs that encoder tests feed it: I420
 * frames of set colours, moving luma or noise, and a 16-bit PCM tone WAV. EncoderCall::init and
 * encodeFrames both call through the cached encoderLibrary() table, so initEncoder must succeed
 * before encodeFrames sends pictures.
 */
#include "encoder_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>

namespace pictavo::test {

const EncoderLibrary& encoderLibrary()
{
    // A function-local static is initialised once, on first call, even with several threads; a
    // failed load is cached too, so later calls see the same loadError and null pointers.
    static const EncoderLibrary library = [] {
        EncoderLibrary lib;
        const char* dir = std::getenv("PICTAVO_APP_DIR");
        const std::string path = std::string(dir ? dir : ".") + "/BrenwickEncoder.so";
        // RTLD_NOW resolves every undefined symbol at load time, so a missing dependency fails
        // here with a dlerror message rather than later inside a test.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            // dlerror can return null; the path is then stored as the message.
            lib.loadError = why ? why : path;
            return lib;
        }
        // dlsym yields null for an absent symbol; loaded() requires only the first four, so
        // setMusicFade may stay null on a loaded library.
        lib.init = reinterpret_cast<InitEncoderFunction>(dlsym(handle, "initEncoder"));
        lib.encodeFrame = reinterpret_cast<EncOneFrameFunction>(dlsym(handle, "EncOneFrame"));
        lib.close = reinterpret_cast<CloseEncoderFunction>(dlsym(handle, "closeEncoder"));
        lib.lastError =
            reinterpret_cast<EncoderLastErrorFunction>(dlsym(handle, "encoderLastError"));
        lib.setMusicFade =
            reinterpret_cast<EncoderSetMusicFadeFunction>(dlsym(handle, "encoderSetMusicFade"));
        return lib;
    }();
    return library;
}

int EncoderCall::init() const
{
    // With the defaults and an empty frameSize this passes "320x240".
    const std::string size =
        frameSize.empty() ? std::to_string(width) + "x" + std::to_string(height) : frameSize;
    // Returns initEncoder's status unchanged.
    return encoderLibrary().init(width, height, output.c_str(), "/nonexistent/menu_pic/in.yuv",
                                 audio.c_str(), audioCodec.c_str(), audioBitrate.c_str(),
                                 sampleRate.c_str(), channels.c_str(), videoCodec.c_str(),
                                 videoBitrate.c_str(), size.c_str(), frameRate.c_str());
}

std::vector<uint8_t> solidFrame(int width, int height, Yuv colour)
{
    const Yuv colours[4] = {colour, colour, colour, colour};
    return quadrantFrame(width, height, colours);
}

std::vector<uint8_t> quadrantFrame(int width, int height, const Yuv (&colours)[4])
{
    // I420 is a full-size Y plane followed by U and V at half width and half height. For 320x240
    // that is 76800 + 19200 + 19200 = 115200 bytes, with U at offset 76800 and V at 96000.
    std::vector<uint8_t> frame(size_t(width) * height * 3 / 2);
    uint8_t* y = frame.data();
    uint8_t* u = y + size_t(width) * height;
    uint8_t* v = u + size_t(width / 2) * (height / 2);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            y[size_t(row) * width + col] = colours[(row >= height / 2) * 2 + (col >= width / 2)].y;
    for (int row = 0; row < height / 2; ++row)
        for (int col = 0; col < width / 2; ++col) {
            // Chroma rows and columns are half size, so the quadrant borders fall at a quarter of
            // the full width and height.
            const Yuv& c = colours[(row >= height / 4) * 2 + (col >= width / 4)];
            u[size_t(row) * (width / 2) + col] = c.u;
            v[size_t(row) * (width / 2) + col] = c.v;
        }
    return frame;
}

std::vector<uint8_t> movingFrame(int width, int height, int number)
{
    // Every byte starts at 128, so both chroma planes stay neutral and only luma is written.
    std::vector<uint8_t> frame(size_t(width) * height * 3 / 2, 128);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            frame[size_t(row) * width + col] = uint8_t(16 + (col * 2 + row + number * 7) % 200);
    return frame;
}

std::vector<uint8_t> noiseFrame(int width, int height, uint32_t seed)
{
    std::vector<uint8_t> frame(size_t(width) * height * 3 / 2);
    // The seed is mixed into the starting state, so equal seeds give equal frames.
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& b : frame) {
        state = state * 1664525u + 1013904223u;
        // Each byte, chroma included, takes the top 8 bits of the state, mapped into 16..235.
        b = uint8_t(16 + (state >> 24) % 220);
    }
    return frame;
}

bool writeToneWav(const std::string& path, double seconds, int sampleRate, int channels)
{
    // For 1 s at 48000 Hz stereo: 48000 frames, dataBytes 192000, a RIFF size field of 192036,
    // byte rate 192000 and block align 4.
    const uint32_t frames = uint32_t(seconds * sampleRate);
    const uint32_t dataBytes = frames * channels * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(sampleRate));
    u32(uint32_t(sampleRate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        // A 440 Hz sine of amplitude 16000 out of 32767, written identically to every channel.
        const auto s = int16_t(std::lround(16000.0 * std::sin(2 * M_PI * 440.0 * i / sampleRate)));
        for (int c = 0; c < channels; ++c)
            u16(uint16_t(s));
    }
    // False when opening or any write failed.
    return bool(out);
}

int encodeFrames(int width, int height, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::vector<uint8_t> frame = movingFrame(width, height, i);
        // Stops at the first non-zero result, so no later frames are sent.
        if (const int result = encoderLibrary().encodeFrame(frame.data()))
            return result;
    }
    return 0;
}

} // namespace pictavo::test
