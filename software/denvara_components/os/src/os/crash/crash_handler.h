#pragma once

#include <QString>

#include <cstdint>

// The process's fatal-signal handler. On SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT or SIGTRAP it writes a text dump with the backtrace: it hands it to
// the crash monitor when one is connected and answers, otherwise it writes the
// dump itself into the dump folder. It then lets the signal take its course,
// so the process still dies of it. The handler runs on an alternate signal
// stack of the thread that created it, so a stack overflow there is caught too.
//
// One handler is active at a time; creating another replaces it. Deleting the
// active handler restores the signal handling that it found.
class CrashHandler
{
public:
    // dumpFolder must be a private folder; socketPath names the monitor's
    // socket (empty: do not connect); sharedBlock (may be null) is the
    // process's shared block, whose object name is sharedMemoryName.
    CrashHandler(const QString& dumpFolder, const QString& socketPath, const uint8_t* sharedBlock,
                 const QString& sharedMemoryName);
    ~CrashHandler();

    CrashHandler(const CrashHandler&) = delete;
    CrashHandler& operator=(const CrashHandler&) = delete;

    // Whether crashes go to a crash monitor process.
    bool isOutOfProcess() const;
    // Whether a dump folder could be opened for dumps written in-process.
    bool hasDumpFolder() const;
};
