#pragma once

#include <stdexcept>
#include <string>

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

// A file that could not be written, with the system's error number of the call that
// failed (ENOSPC for a full disk), 0 when the system gave none: a save that fails can say
// why in words. Its text is the one raise gives.
class WriteFailure : public std::runtime_error
{
public:
    WriteFailure(const std::string& text, int systemError) : std::runtime_error(text), m_systemError(systemError) {}
    int systemError() const { return m_systemError; }

private:
    int m_systemError;
};

// Raises WriteFailure with the given text and the system's error number as it stands.
[[noreturn]] void raiseWriteFailure(const char* text);
// Raises the tag-mismatch error for the expected tag, named as the stream names it.
[[noreturn]] void raiseTagMismatch(const QString& expectedName);

} // namespace StreamError
