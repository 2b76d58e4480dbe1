#pragma once

#include <cstdint>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "core/software_version.h"

// Where the data the application ships with lies: the fixture library, help pages,
// release documents, themes, firmware images and the crash monitor. Everything is looked
// up relative to the folder of the running executable, in an installation and in a build
// tree (where the data lies one or two levels above the executable), and only there: never
// relative to the current folder, which a user or a shortcut may set anywhere.
//
// Each lookup has a form that takes the application folder, so that it can be tried on a
// folder of one's own; the plain form uses QCoreApplication::applicationDirPath.
namespace ApplicationFolders {

// Shipped data called name: "<app>/<name>", else "<app>/../<name>/ferrix", as a canonical
// path; empty when neither exists.
QString applicationDataFolder(const QString& name);
QString applicationDataFolder(const QString& applicationFolder, const QString& name);

// A shipped file or folder: "<app>/<name>", else "<app>/../<name>", uncanonicalised; empty
// when neither exists.
QString applicationResourcePath(const QString& name);
QString applicationResourcePath(const QString& applicationFolder, const QString& name);

// "<app>/themes" when it exists, else "<app>/orvane/themes" unchecked.
QString themesFolder();
QString themesFolder(const QString& applicationFolder);

// The folders searched for firmware images, in order: "<app>/firmware", and the build
// tree's "<app>/../firmware" and "<app>/../../common/firmware".
QStringList firmwareSearchPaths(const QString& applicationFolder);
// Registers them as the search paths of the prefix "firmware", so that images are opened
// as "firmware:" and the file name. Called once at launch.
void firmwareFolders();

// The firmware a device of the maker must run: every byte of the version equal to the
// expected one. Model codes outside 101 to 119 always match, and so does a model whose
// expected version is all zero. Codes 111 to 113 expect the application's own version.
bool expectedFirmwareMatches(int modelCode, const SoftwareVersion& version);
bool expectedFirmwareMatches(int modelCode, const SoftwareVersion& version, const SoftwareVersion& ownVersion);

// Where the crash monitor executable lies: the folder and the file name (with its leading
// separator), ready for CrashClient::start.
struct CrashMonitorLocation
{
    QString folder;
    QString fileName;
};

// Called first thing in main with the program arguments and the code word "zelvo": gives
// the crash client its shared-memory key (which creates the process's crash-information
// block), then looks for the monitor beside the executable and, failing that, in
// "<two levels up>/crash_monitor/bin/<code word>" (not checked; the crash client reports a
// monitor that does not start). The executable's folder comes from the system, not from
// the first argument, which may be relative; the argument serves only when the system
// cannot say and it is absolute.
void crashMonitorLocation(const QStringList& arguments, CrashMonitorLocation& out, const QString& appCodeWord);
CrashMonitorLocation crashMonitorLocationFor(const QString& programFolder, const QString& appCodeWord);

} // namespace ApplicationFolders
