#pragma once

#include <QString>

#include <sys/socket.h>
#include <sys/un.h>

// Where the crash client's files and names live.

// The private folder for crash dumps: "<state home>/<service>/dumps", the
// state home being $XDG_STATE_HOME or ~/.local/state. Never the shared
// temporary folder, which other users can read and plant files in.
QString crashDumpFolder(const QString& serviceName);

// The local socket on which the monitor of a process listens, in the user's
// private runtime folder.
QString crashMonitorSocketPath(const QString& serviceName, qint64 processId);

// The address of a monitor's socket. A socket address holds at most 108 bytes
// of path, so a long runtime folder (a test's nested temporary folders, a
// user's own) would leave the monitor unreachable: where the path does not fit,
// the address is instead a name in Linux's abstract namespace made from the
// path, "\0<file name of the path>_<16 hex digits of the SHA-256 of the path>",
// the same in the monitor and in the application. An abstract name has no file
// permissions, so each end checks through SO_PEERCRED that the other runs as
// the same user, as they do on the socket file too.
struct CrashMonitorAddress
{
    sockaddr_un address{};
    socklen_t length = 0; // 0: no address

    bool isValid() const { return length > 0; }
    bool isAbstract() const { return isValid() && address.sun_path[0] == '\0'; }
};

// The address for a socket path: the path itself where it fits, else its abstract
// name; invalid for an empty path.
CrashMonitorAddress crashMonitorAddressFor(const QString& socketPath);
CrashMonitorAddress crashMonitorAddress(const QString& serviceName, qint64 processId);

// The name of the semaphore that the monitor posts when it is ready:
// "semaphore_<service>_<pid>" (with the leading slash of POSIX names).
QString crashSemaphoreName(const QString& serviceName, qint64 processId);

// The shared-memory object name of a block key.
QString sharedMemoryName(const QString& key);

// Creates the folder and its missing parents with mode 0700; true when the
// folder is a real folder of this user, which is then made 0700 if it was not.
bool makePrivateFolder(const QString& path);
