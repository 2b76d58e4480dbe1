#include "project/build_info.h"

#include "korvel_widgets/settings/versioned_settings.h"
#include "project/build_info_values.h"

namespace BuildInfo {

SoftwareVersion softwareVersion()
{
    return currentSoftwareVersion();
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

QString buildTime()
{
    return QStringLiteral(__TIME__);
}

QDate buildDay()
{
    return dayOfBuildDateText(buildDate());
}

QTime buildTimeOfDay()
{
    return QTime::fromString(buildTime(), QStringLiteral("hh:mm:ss"));
}

QDate dayOfBuildDateText(const QString& text)
{
    // The month abbreviations are English whatever the user's language: fromString reads
    // them so.
    return QDate::fromString(text.simplified(), QStringLiteral("MMM d yyyy"));
}

} // namespace BuildInfo
