/*
 * Loads the encoder library with dlopen, finds its entry points by name with dlsym, and wraps each
 * call so that a missing entry point gives a fixed answer instead of a crash. load() always
 * unloads first, and unload() clears every pointer, so the handle and the function pointers are
 * always set or cleared together.
 */
#include "production/encoder_library.h"

#include "core/log.h"
#include "core/result_codes.h"

#include <dlfcn.h>

namespace pictavo {

namespace {

// dlerror hands back the pending error text and clears it; null means no error is pending.
std::string dlErrorText()
{
    const char* text = dlerror();
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

EncoderLibrary::~EncoderLibrary()
{
    unload();
}

bool EncoderLibrary::load(const std::string& path)
{
    // Releases an earlier handle first, so a failed load leaves nothing loaded.
    unload();
    loadError_.clear();
    // Clears any stale error, so the text read after dlopen belongs to this call.
    dlerror();
    // RTLD_LOCAL: the entry points are only reached through the handle, so that every load
    // gets a fresh copy of the library's state.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        loadError_ = dlErrorText();
        if (loadError_.empty())
            loadError_ = "cannot load " + path;
        return false;
    }
    init_ = reinterpret_cast<InitFunction>(dlsym(handle_, "initEncoder"));
    frame_ = reinterpret_cast<FrameFunction>(dlsym(handle_, "EncOneFrame"));
    close_ = reinterpret_cast<CloseFunction>(dlsym(handle_, "closeEncoder"));
    closeNow_ = reinterpret_cast<CloseFunction>(dlsym(handle_, "closeEncoderNow"));
    error_ = reinterpret_cast<ErrorFunction>(dlsym(handle_, "encoderLastError"));
    errorNumber_ = reinterpret_cast<ErrorNumberFunction>(dlsym(handle_, "encoderLastErrorNumber"));
    fade_ = reinterpret_cast<FadeFunction>(dlsym(handle_, "encoderSetMusicFade"));
    using SetLogFunction = void (*)(void (*)(const char*));
    const auto setLog = reinterpret_cast<SetLogFunction>(dlsym(handle_, "encoderSetLog"));
    // The optional entry points that were not found leave errors pending; clearing them keeps a
    // later dlerror from reporting them.
    dlerror();
    if (init_ == nullptr || frame_ == nullptr || close_ == nullptr) {
        std::string missing;
        if (init_ == nullptr)
            missing += " initEncoder";
        if (frame_ == nullptr)
            missing += " EncOneFrame";
        if (close_ == nullptr)
            missing += " closeEncoder";
        loadError_ = path + " lacks the entry points" + missing;
        // Also clears the optional pointers resolved above, so loaded() turns false and no call
        // reaches the unloaded code.
        unload();
        return false;
    }
    // The log function is handed over only once the three required entry points are known to be
    // there.
    if (setLog != nullptr)
        setLog(&writeLibraryLog);
    return true;
}

void EncoderLibrary::unload()
{
    if (handle_ != nullptr)
        dlclose(handle_);
    handle_ = nullptr;
    init_ = nullptr;
    frame_ = nullptr;
    close_ = nullptr;
    closeNow_ = nullptr;
    error_ = nullptr;
    errorNumber_ = nullptr;
    fade_ = nullptr;
}

int EncoderLibrary::initEncoder(const EncoderInitArguments& a) const
{
    if (init_ == nullptr)
        return kResultFailed;
    return init_(a.width, a.height, a.outputPath.c_str(), a.yuvPath.c_str(), a.audioPath.c_str(),
                 a.audioCodec.c_str(), a.audioBitrate.c_str(), a.audioSampleRate.c_str(),
                 a.audioChannels.c_str(), a.videoCodec.c_str(), a.videoBitrate.c_str(),
                 a.frameSize.c_str(), a.frameRate.c_str());
}

int EncoderLibrary::encodeFrame(const unsigned char* yuvFrame) const
{
    return frame_ != nullptr ? frame_(yuvFrame) : kResultFailed;
}

int EncoderLibrary::closeEncoder() const
{
    return close_ != nullptr ? close_() : kResultFailed;
}

int EncoderLibrary::closeEncoderNow() const
{
    // Without closeEncoderNow this falls back to closeEncoder, which answers kResultFailed when
    // nothing is loaded.
    return closeNow_ != nullptr ? closeNow_() : closeEncoder();
}

int EncoderLibrary::setMusicFade(long long totalFrames, int milliseconds) const
{
    // A library without the fade answers kResultOk, so the run goes on with the music unchanged.
    return fade_ != nullptr ? fade_(totalFrames, milliseconds) : kResultOk;
}

int EncoderLibrary::lastErrorNumber() const
{
    return errorNumber_ != nullptr ? errorNumber_() : 0;
}

std::string EncoderLibrary::lastError() const
{
    if (error_ == nullptr)
        return std::string();
    const char* text = error_();
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace pictavo
