#pragma once

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QTime>

#include "core/software_version.h"

// What identifies this build of the program: stamped into provenance records and into
// the record of the software that saved a database.
namespace BuildInfo {

// The running program's version (the one the application sets at start-up).
SoftwareVersion softwareVersion();
// The short commit id of the sources, "unknown" outside a checkout.
QString sourceRevision();
// English month abbreviation, the day padded with a space to two characters, the year.
QString buildDate();
// The time of day of the build, "hh:mm:ss".
QString buildTime();

// The build's day and time of day as values, for texts a user reads: the raw texts above
// are what the saved records hold.
QDate buildDay();
QTime buildTimeOfDay();
// The day a text of buildDate's form names ("Jan  2 2027"); invalid for any other text.
QDate dayOfBuildDateText(const QString& text);

} // namespace BuildInfo
