#pragma once

// Sends FFmpeg's own log lines (warnings and errors only) to the program's log instead of the
// terminal. Each plugin library includes this header and gets its own copy of the route; the
// program hands the plugin a function that writes one line into its log file.

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace pictavo::avlog {

// Writes one line (without its newline) into the program's log.
using LineWriter = void (*)(const char* line);

inline std::atomic<LineWriter>& lineWriter()
{
    static std::atomic<LineWriter> writer{nullptr};
    return writer;
}

// What FFmpeg calls for every message, from any of its threads.
inline void forward(void* context, int level, const char* format, va_list arguments)
{
    const LineWriter writer = lineWriter().load();
    if (writer == nullptr || level > AV_LOG_WARNING)
        return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &printPrefix);
    std::size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = '\0';
    if (length > 0)
        writer(line);
}

// From now on FFmpeg's warnings and errors go to `writer`; null gives FFmpeg its own output on
// standard error back.
inline void routeTo(LineWriter writer)
{
    lineWriter().store(writer);
    av_log_set_callback(writer != nullptr ? forward : av_log_default_callback);
}

// A line of the plugin's own: to the program's log when it gave a writer, else to standard
// error with the plugin's name in front.
inline void note(const char* plugin, const char* text)
{
    if (const LineWriter writer = lineWriter().load()) {
        char line[1024];
        std::snprintf(line, sizeof line, "%s: %s", plugin, text);
        writer(line);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", plugin, text);
}

// Gives FFmpeg its own callback back when the plugin is unloaded, so that no call reaches code
// that is gone. A plugin holds one, declared before anything that may still log while it goes.
struct RouteReset {
    RouteReset() = default;
    RouteReset(const RouteReset&) = delete;
    RouteReset& operator=(const RouteReset&) = delete;
    ~RouteReset()
    {
        if (lineWriter().load() != nullptr)
            routeTo(nullptr);
    }
};

} // namespace pictavo::avlog
