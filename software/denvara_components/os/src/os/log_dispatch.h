#pragma once

#include <cstdarg>
#include <cstdint>

// Runtime log entries (as opposed to the developer's debugPrint output). Every
// entry is printf-formatted into at most 511 characters, stamped with the time
// and handed to each registered sink, in the order the sinks were added.
// Deliveries are serialised by one recursive mutex: a sink is never called by
// two threads at once, and a sink may itself log on its own thread.
//
// Levels are chosen by the writer and passed on unchanged: logMessage() gives
// category * 8 + severity + 130, logPrintf()/logChannelV() give 104 + channel.
//
// Every front end returns -1 when formatting failed and 0 otherwise (nothing is
// delivered for a failed or empty text).

struct LogSink
{
    // time: whole seconds since 1970-01-01 00:00 UTC; text: the zero-terminated entry.
    using Callback = void (*)(int32_t level, int64_t time, const char* text, void* userData);

    Callback callback = nullptr;
    void* userData = nullptr;

    friend bool operator==(const LogSink&, const LogSink&) = default;
};

// Adds a sink after those already registered; false if it is registered already
// or has no callback.
bool addLogSink(const LogSink& sink);
// Removes a sink; false if it was not registered. Takes effect from the next entry.
bool removeLogSink(const LogSink& sink);

// addNewline: end the text with a line feed unless it already ends with one or
// fills the buffer (510 characters or more).
int32_t logDispatch(int32_t level, bool addNewline, const char* format, va_list args);
int32_t logLineV(int32_t level, const char* format, va_list args);
int32_t logLine(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
int32_t logChannelV(int32_t channel, const char* format, va_list args);
int32_t logPrintf(int32_t channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The sink that writes entries to the debugger output (debugPrint), each line
// headed by its level.
LogSink debugOutputLogSink();
// Adds debugOutputLogSink(); test executables and the application call it.
void registerDebugOutputLogSink();
