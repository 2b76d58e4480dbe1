#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The stream version this program writes into every object stream, and the highest one
// it reads.
inline constexpr uint16_t currentStreamVersion = 791;

// Raised when a stream was written by a newer program than this one.
class version_exception : public std::runtime_error
{
public:
    version_exception(uint16_t supportedVersion, uint16_t fileVersion);

    uint16_t supportedVersion() const { return m_supportedVersion; }
    uint16_t fileVersion() const { return m_fileVersion; }
    // The database file that says so, relative to its database's folder, where a load of
    // a database's files raised it; empty elsewhere.
    const std::string& file() const { return m_file; }
    void setFile(const std::string& file) { m_file = file; }

private:
    uint16_t m_supportedVersion;
    uint16_t m_fileVersion;
    std::string m_file;
};
