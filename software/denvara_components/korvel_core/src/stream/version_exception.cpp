#include "stream/version_exception.h"

#include "stream/stream_errors.h"

version_exception::version_exception(uint16_t supportedVersion, uint16_t fileVersion)
    : std::runtime_error(StreamError::FileVersionTooNew)
    , m_supportedVersion(supportedVersion)
    , m_fileVersion(fileVersion)
{
}
