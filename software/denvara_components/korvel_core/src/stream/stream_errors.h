#pragma once

#include <QtCore/QString>

// The fixed texts of the runtime errors raised by the object streams. Readers and tests
// compare against these, so they live here once.
namespace StreamError {

inline constexpr const char* UnableToOpenFile = "Unable to open file";
inline constexpr const char* FileDoesNotExist = "Unable to open file, file doesn't exist";
inline constexpr const char* NotValidFormat = "Error file not in valid format";
inline constexpr const char* ReadingFileHeader = "Error reading file header";
inline constexpr const char* ReadingFromFile = "Error reading from file";
inline constexpr const char* WritingToFile = "Error writing to file";
inline constexpr const char* VersionNotPresent = "Error file version information not present";
inline constexpr const char* FileVersionTooNew = "File version too new";
// %1 is the registered name of the expected tag.
inline constexpr const char* TagMismatch = "Tag mismatch when trying to read opening tag %1";

// Raises std::runtime_error with the given text.
[[noreturn]] void raise(const char* text);
// Raises the tag-mismatch error for the expected tag, named as the stream names it.
[[noreturn]] void raiseTagMismatch(const QString& expectedName);

} // namespace StreamError
