#include "os/log_dispatch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "os/debug_print.h"

namespace detail_log_dispatch {

constexpr size_t BufferSize = 512;
constexpr int32_t ChannelLevelBase = 104;

struct SinkSet
{
    // Recursive, so that a sink may log from inside its callback.
    std::recursive_mutex mutex;
    std::vector<LogSink> sinks; // in delivery order
};

// Never destroyed: threads that log while the process exits must still find it.
SinkSet& sinkSet()
{
    static SinkSet* set = new SinkSet;
    return *set;
}

// Written only from inside deliveries, which the dispatch mutex serialises.
bool debugOutputAtLineStart = true;

void writeToDebugOutput(int32_t level, int64_t /*time*/, const char* text, void* /*userData*/)
{
    // Entries without a line feed continue the current line, so only a line's
    // first piece gets the level.
    if (debugOutputAtLineStart)
        debugPrint("[log %d] ", static_cast<int>(level));
    debugPrint("%s", text);
    const size_t length = std::strlen(text);
    debugOutputAtLineStart = length > 0 && text[length - 1] == '\n';
}

} // namespace detail_log_dispatch

bool addLogSink(const LogSink& sink)
{
    if (!sink.callback)
        return false;
    auto& set = detail_log_dispatch::sinkSet();
    std::lock_guard lock(set.mutex);
    if (std::find(set.sinks.begin(), set.sinks.end(), sink) != set.sinks.end())
        return false;
    set.sinks.push_back(sink);
    return true;
}

bool removeLogSink(const LogSink& sink)
{
    auto& set = detail_log_dispatch::sinkSet();
    std::lock_guard lock(set.mutex);
    const auto found = std::find(set.sinks.begin(), set.sinks.end(), sink);
    if (found == set.sinks.end())
        return false;
    set.sinks.erase(found);
    return true;
}

int32_t logDispatch(int32_t level, bool addNewline, const char* format, va_list args)
{
    using namespace detail_log_dispatch;
    char text[BufferSize];
    if (std::vsnprintf(text, sizeof text, format, args) < 0)
        return -1;
    size_t length = std::strlen(text);
    if (length == 0)
        return 0;
    if (addNewline && length <= BufferSize - 2 && text[length - 1] != '\n') {
        text[length++] = '\n';
        text[length] = '\0';
    }
    const int64_t time = static_cast<int64_t>(std::time(nullptr));

    auto& set = sinkSet();
    std::lock_guard lock(set.mutex);
    if (set.sinks.empty())
        return 0;
    // A copy, so that a sink may add or remove sinks while the entry goes round.
    const std::vector<LogSink> sinks = set.sinks;
    for (const LogSink& sink : sinks)
        sink.callback(level, time, text, sink.userData);
    return 0;
}

int32_t logLineV(int32_t level, const char* format, va_list args)
{
    return logDispatch(level, true, format, args);
}

int32_t logLine(int32_t level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int32_t result = logLineV(level, format, args);
    va_end(args);
    return result;
}

int32_t logChannelV(int32_t channel, const char* format, va_list args)
{
    return logDispatch(detail_log_dispatch::ChannelLevelBase + channel, false, format, args);
}

int32_t logPrintf(int32_t channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int32_t result = logChannelV(channel, format, args);
    va_end(args);
    return result;
}

LogSink debugOutputLogSink()
{
    return LogSink{&detail_log_dispatch::writeToDebugOutput, nullptr};
}

void registerDebugOutputLogSink()
{
    addLogSink(debugOutputLogSink());
}
