#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

class CrashHandler;

// The application's side of the crash monitor: the shared block that
// describes the application to the monitor, the start of the monitor process
// and the crash handler that hands crashes to it (or dumps them itself).
class CrashClient
{
public:
    CrashClient();
    ~CrashClient();

    CrashClient(const CrashClient&) = delete;
    CrashClient& operator=(const CrashClient&) = delete;

    // The process's one shared block. The first call creates the shared-memory
    // object for the key (later calls reuse it whatever key they pass): a new
    // segment of the given size, zero filled. A segment of this user already
    // under that name was left by an ended process with the same id and is made
    // anew (zero filled) rather than reused; one of another user is not touched.
    // Null, with a debug message, on failure. The segment is removed when the
    // process ends normally.
    static uint8_t* attachSharedInfo(size_t size, const QString& key);
    // Removes, from the folder of POSIX shared memory, this user's blocks
    // ("SvgocsMRYql_<pid>") and the service's ready semaphores whose process has
    // ended, as a killed process leaves them behind; returns how many. Called at
    // start-up.
    static int removeLeftoversOfEndedProcesses(const QString& serviceName,
                                               const QString& sharedMemoryFolder = QStringLiteral("/dev/shm"));
    // The block if attachSharedInfo has succeeded, else null.
    static uint8_t* sharedInfo();

    // Gives the process its shared-memory key, "SvgocsMRYql_" followed by the process
    // id in decimal, and creates or attaches the block under it. Called once at
    // start-up, before the monitor is started, which finds the block by that key.
    static void setSharedMemoryKey(uint32_t processId);
    // The key set by setSharedMemoryKey, empty before.
    static QString sharedMemoryKey();

    // Starts the monitor "<monitorFolder><monitorFileName> <pid> <serviceName>"
    // detached, waits up to 2 s for it to be ready and installs the crash
    // handler (which writes its own dumps when no monitor is connected). The
    // monitor is only ever started from an absolute folder, so it can never be
    // found through PATH or the current folder.
    static CrashClient& start(CrashClient& client, const QString& monitorFolder, const QString& monitorFileName,
                              const QString& serviceName);
    // Removes the crash handler.
    static void stop(CrashClient& client);

    // The start-up of the program's entry function: the shared block under
    // the process's key, then start() with the monitor in the executable's folder.
    static CrashClient& startForProcess(CrashClient& client);
    // The folder of the running executable, from the kernel rather than argv.
    static QString executableFolder();

    const QString& monitorFolder() const { return m_monitorFolder; }
    const QString& monitorFileName() const { return m_monitorFileName; }
    const QString& serviceName() const { return m_serviceName; }
    bool hasCrashHandler() const { return m_handler != nullptr; }
    // Whether crashes go to a crash monitor process.
    bool isConnectedToMonitor() const;

private:
    QString m_monitorFolder;
    QString m_monitorFileName;
    QString m_serviceName;
    std::unique_ptr<CrashHandler> m_handler;
};

// The process's crash-information block (SharedClientInfo::SIZE bytes), or null when no
// shared-memory key has been set (nothing is touched then) or the block can be neither
// created nor attached (the reason went to the debug output). Writers of the block do
// nothing when they get null.
uint8_t* crashReportingContext();
