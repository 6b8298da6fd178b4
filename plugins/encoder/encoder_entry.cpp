// The exported C entry points of BrenwickEncoder.so. One file is open at a time; the calls
// come from one thread (the production run), the lock only guards against misuse.

#include "av_log_route.h"
#include "brenwick_encoder.h"
#include "encoder_session.h"
#include "encoder_settings.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

namespace {

using pictavo::encoder::EncoderArguments;
using pictavo::encoder::EncoderSession;
using pictavo::encoder::EncoderSettings;

std::mutex gMutex;
std::string gLastError;
int gLastErrorNumber = 0;
// FFmpeg gets its own log callback back when the library is unloaded, after the session below.
pictavo::avlog::RouteReset gLogReset;
// Declared after the texts so that a file still open when the library is unloaded is
// finished first.
std::unique_ptr<EncoderSession> gSession;

void note(const std::string& text)
{
    pictavo::avlog::note("BrenwickEncoder", text.c_str());
}

// Nothing may leave the library as an exception: a failed allocation becomes a result code.
template <typename Body> int guarded(Body body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        try {
            gLastError = e.what();
        } catch (...) {
        }
        gLastErrorNumber = 0;
        pictavo::avlog::note("BrenwickEncoder", e.what());
        return kEncoderEncodeFailed;
    }
}

int report(int code, const std::string& text, int errorNumber = 0)
{
    gLastError = text;
    gLastErrorNumber = errorNumber;
    note(text);
    return code;
}

void clearError()
{
    gLastError.clear();
    gLastErrorNumber = 0;
}

// Finishes the open file, draining the encoders or not, and reports the outcome.
int closeSession(bool drain)
{
    if (!gSession)
        return report(kEncoderNotOpen, "closeEncoder: no video file is open");
    std::string error;
    const int result = gSession->finish(error, drain);
    const int errorNumber = gSession->failureErrorNumber();
    gSession.reset();
    if (result != kEncoderOk)
        return report(result, error, errorNumber);
    clearError();
    return int(kEncoderOk);
}

} // namespace

extern "C" {

int initEncoder(int width, int height, const char* outputPath, const char* /*yuvPath*/,
                const char* audioPath, const char* audioCodec, const char* audioBitrate,
                const char* audioSampleRate, const char* audioChannels, const char* videoCodec,
                const char* videoBitrate, const char* frameSize, const char* frameRate)
{
    std::lock_guard lock(gMutex);
    return guarded([&] {
        clearError();
        if (gSession) {
            // A file nobody closed: finish it so that it stays playable.
            std::string error;
            const int result = gSession->finish(error, true);
            gSession.reset();
            if (result != kEncoderOk)
                note(error);
        }

        EncoderArguments arguments;
        arguments.width = width;
        arguments.height = height;
        arguments.outputPath = outputPath;
        arguments.audioPath = audioPath;
        arguments.audioCodec = audioCodec;
        arguments.audioBitrate = audioBitrate;
        arguments.audioSampleRate = audioSampleRate;
        arguments.audioChannels = audioChannels;
        arguments.videoCodec = videoCodec;
        arguments.videoBitrate = videoBitrate;
        arguments.frameSize = frameSize;
        arguments.frameRate = frameRate;

        EncoderSettings settings;
        std::string error;
        int result = pictavo::encoder::resolveSettings(arguments, settings, error);
        if (result != kEncoderOk)
            return report(result, error);
        int errorNumber = 0;
        result = EncoderSession::open(settings, gSession, error, errorNumber);
        if (result != kEncoderOk)
            return report(result, error, errorNumber);
        return int(kEncoderOk);
    });
}

int EncOneFrame(const unsigned char* yuvFrame)
{
    std::lock_guard lock(gMutex);
    return guarded([&] {
        if (!gSession)
            return report(kEncoderNotOpen, "EncOneFrame: no video file is open");
        if (!yuvFrame)
            return report(kEncoderBadArgument, "EncOneFrame: no frame was given");
        std::string error;
        const int result = gSession->submit(yuvFrame, error);
        if (result != kEncoderOk)
            return report(result, error, gSession->failureErrorNumber());
        clearError();
        return int(kEncoderOk);
    });
}

int closeEncoder(void)
{
    std::lock_guard lock(gMutex);
    return guarded([] { return closeSession(true); });
}

int closeEncoderNow(void)
{
    std::lock_guard lock(gMutex);
    return guarded([] { return closeSession(false); });
}

int encoderSetMusicFade(long long totalFrames, int fadeMilliseconds)
{
    std::lock_guard lock(gMutex);
    return guarded([&] {
        if (!gSession)
            return report(kEncoderNotOpen, "encoderSetMusicFade: no video file is open");
        gSession->setMusicFade(totalFrames, fadeMilliseconds);
        return int(kEncoderOk);
    });
}

const char* encoderLastError(void)
{
    std::lock_guard lock(gMutex);
    return gLastError.c_str();
}

int encoderLastErrorNumber(void)
{
    std::lock_guard lock(gMutex);
    return gLastErrorNumber;
}

void encoderSetLog(EncoderLogFunction writeLine)
{
    std::lock_guard lock(gMutex);
    pictavo::avlog::routeTo(writeLine);
}

} // extern "C"
