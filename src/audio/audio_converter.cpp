/*
 * Loads a conversion library at run time with dlopen and calls its entry points, which are looked
 * up by name. Each wrapper returns a fixed fallback value when its entry point was not found. A
 * stop function and its context are packed into a bridge struct, so the library's C callback can
 * ask the caller whether to stop. StopWatch turns an auto-reset event into such a stop function.
 * queryAudioDuration loads a fresh copy of the library for each call.
 */
#include "audio/audio_converter.h"

#include "core/app_paths.h"
#include "core/auto_reset_event.h"
#include "core/file_work_probe.h"
#include "core/log.h"

#include "xtomp2.h"

#include <dlfcn.h>

#include <vector>

namespace pictavo {

namespace {

// Holds the caller's stop function and its context together, so one pointer passed through the
// library reaches both.
struct StopBridge {
    AudioConverter::StopQuery query;
    void* context;
};

// The callback given to the library; the bool answer becomes 1 or 0.
int askStop(void* bridge)
{
    const auto* stop = static_cast<const StopBridge*>(bridge);
    return stop->query(stop->context) ? 1 : 0;
}

template <typename Function> Function entryPoint(void* symbol)
{
    return reinterpret_cast<Function>(symbol);
}

} // namespace

std::string audioConverterPath()
{
    return joinPath(applicationFolder(), "libxToMp2.so");
}

AudioConverter::AudioConverter(const std::string& libraryPath)
{
    // Clears any earlier error, so the dlerror read after a failed dlopen describes this load.
    dlerror();
    // RTLD_NOW resolves every symbol at load time, so unresolved dependencies fail here and not
    // during a conversion.
    handle_ = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* error = dlerror();
        // Falls back to a message naming the path when dlerror has no text.
        loadError_ = error != nullptr ? error : "cannot load " + libraryPath;
        return;
    }
    // A symbol that is not found leaves its pointer null; every wrapper checks for null before
    // calling.
    convert_ = dlsym(handle_, "xToMp2");
    convertLevelled_ = dlsym(handle_, "xToMp2Levelled");
    timeLength_ = dlsym(handle_, "GetFileTimeLength");
    lastError_ = dlsym(handle_, "xToMp2LastError");
    // FFmpeg's warnings and errors go into the program's log, not to the terminal.
    if (void* setLog = dlsym(handle_, "xToMp2SetLog"))
        entryPoint<XToMp2SetLogFunction>(setLog)(&writeLibraryLog);
}

AudioConverter::~AudioConverter()
{
    if (handle_ != nullptr)
        dlclose(handle_);
}

int AudioConverter::convert(const std::string& source, const std::string& destination,
                            StopQuery stopQuery, void* context, double targetLufs) const
{
    if (convert_ == nullptr)
        return 1;
    StopBridge bridge{stopQuery, context};
    // The bridge and the handle live on this call's stack, so they are valid only until convert
    // returns.
    const XToMp2StopHandle handle{&askStop, &bridge};
    const XToMp2StopHandle* stop = stopQuery != nullptr ? &handle : nullptr;
    // A library without even loudness converts the sound as it is.
    if (targetLufs < 0.0 && convertLevelled_ != nullptr)
        return entryPoint<XToMp2LevelledFunction>(convertLevelled_)(
            source.c_str(), destination.c_str(), stop, targetLufs);
    // Reached when the target is 0 or above, or when the levelled entry point is missing; in both
    // cases targetLufs is not used.
    return entryPoint<XToMp2Function>(convert_)(source.c_str(), destination.c_str(), stop);
}

int AudioConverter::timeLength(const std::string& path) const
{
    if (timeLength_ == nullptr)
        return 0;
    return entryPoint<GetFileTimeLengthFunction>(timeLength_)(path.c_str());
}

std::string AudioConverter::lastError() const
{
    if (lastError_ == nullptr)
        return std::string();
    const auto function = entryPoint<XToMp2LastErrorFunction>(lastError_);
    // Asks first with no buffer to learn the length, then again with room for the text plus its
    // terminating zero.
    const int length = function(nullptr, 0);
    if (length <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    function(buffer.data(), static_cast<int>(buffer.size()));
    return std::string(buffer.data());
}

bool StopWatch::stopRequested()
{
    // Once a stop has been seen, the event is not tested again; testing resets it, so the stop is
    // latched here.
    if (stopped_.load())
        return true;
    if (event_ != nullptr && event_->test())
        stopped_.store(true);
    return stopped_.load();
}

// Matches the StopQuery signature; the context must point to a StopWatch.
bool StopWatch::query(void* stopWatch)
{
    return static_cast<StopWatch*>(stopWatch)->stopRequested();
}

int queryAudioDuration(const std::string& path)
{
    noteFileWork(FileWork::MeasureMusic);
    // Loads the library from its default path for this query and releases it on return.
    const AudioConverter converter;
    // 1 reports a missing library, which callers can tell apart from 0 (no usable audio).
    if (!converter.loaded())
        return 1;
    if (!converter.hasTimeLength())
        return 0;
    return converter.timeLength(path);
}

} // namespace pictavo
