#include "project/build_info.h"

#include "project/build_info_values.h"

namespace BuildInfo {

SoftwareVersion softwareVersion()
{
    return SoftwareVersion(uint8_t(FERRIX_VERSION_MAJOR), uint8_t(FERRIX_VERSION_MINOR), uint8_t(FERRIX_VERSION_PATCH));
}

QString sourceRevision()
{
    return QStringLiteral(FERRIX_SOURCE_REVISION);
}

QString buildDate()
{
    // __DATE__ has exactly this form ("Mmm dd yyyy", a space before a one-digit day).
    return QStringLiteral(__DATE__);
}

} // namespace BuildInfo
