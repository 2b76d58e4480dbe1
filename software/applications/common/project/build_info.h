#pragma once

#include <QtCore/QString>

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

} // namespace BuildInfo
