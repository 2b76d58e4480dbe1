#pragma once

#include <QString>

// Where the crash client's files and names live.

// The private folder for crash dumps: "<state home>/<service>/dumps", the
// state home being $XDG_STATE_HOME or ~/.local/state. Never the shared
// temporary folder, which other users can read and plant files in.
QString crashDumpFolder(const QString& serviceName);

// The local socket on which the monitor of a process listens, in the user's
// private runtime folder.
QString crashMonitorSocketPath(const QString& serviceName, qint64 processId);

// The name of the semaphore that the monitor posts when it is ready:
// "semaphore_<service>_<pid>" (with the leading slash of POSIX names).
QString crashSemaphoreName(const QString& serviceName, qint64 processId);

// The shared-memory object name of a block key.
QString sharedMemoryName(const QString& key);

// Creates the folder and its missing parents with mode 0700; true when the
// folder is a real folder of this user, which is then made 0700 if it was not.
bool makePrivateFolder(const QString& path);
