/*
 * Catches fatal signals and reports the crash, either over a Unix socket to a monitor process or,
 * failing that, in a text file of its own. The CrashHandler constructor opens the dump folder and
 * the socket, sets up a signal stack and installs the signal handler last, leaving all it needs in
 * one global state. On a crash the first thread to arrive takes a backtrace, delivers the report,
 * restores the earlier signal handlers and lets the signal strike again. One CrashHandler owns the
 * state at a time; a newer one takes it over, and the destructor of the older one then leaves it
 * alone.
 */
#include "os/crash/crash_handler.h"

#include "os/crash/crash_monitor_protocol.h"
#include "os/crash/crash_paths.h"
#include "os/crash/shared_client_info.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

// Everything the signal handler touches is prepared beforehand and kept here:
// inside the handler only async-signal-safe calls are made.
namespace crash_handler_detail {

// The position in this list is also the index into State::previous.
constexpr int handledSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
constexpr int signalCount = int(std::size(handledSignals));
// A stack overflow leaves no room on the normal stack, so the handler needs one of its own, large
// enough for the frame array, the unwinder and the text buffers.
constexpr size_t alternateStackSize = 256 * 1024;
constexpr int maxFrames = 128;

// A signal handler gets no context argument of its own, so this has to be global. A descriptor of
// -1 means there is no folder or no monitor.
struct State
{
    CrashHandler* owner = nullptr;
    int dumpFolder = -1;
    int monitor = -1;
    const uint8_t* sharedBlock = nullptr;
    // Empty when there is no block for the handler to remove.
    char sharedMemoryName[256] = {};
    struct sigaction previous[signalCount] = {};
    void* alternateStack = nullptr;
    stack_t previousStack = {};
    bool stackInstalled = false;
    // Id of the thread that is reporting a crash, 0 while there is none; real thread ids are
    // positive.
    std::atomic<long> crashingThread{0};
};

State state;

long threadId()
{
    return long(::syscall(SYS_gettid));
}

// Text output without the allocator or stdio, which a crash may have broken.
class Writer
{
public:
    // After the first failed write the later calls write nothing, so a whole chain can be checked
    // once through ok().
    explicit Writer(int fd) : m_fd(fd) {}

    Writer& text(const char* text) { return bytes(text, std::strlen(text)); }
    Writer& bytes(const char* data, size_t length)
    {
        // write() may take just part of the data, so the rest is sent in further rounds; an
        // interrupted call is repeated.
        while (length > 0 && m_ok) {
            const ssize_t written = ::write(m_fd, data, length);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                m_ok = false;
                break;
            }
            data += written;
            length -= size_t(written);
        }
        return *this;
    }
    // Digits come out lowest first and are then reversed: 139 gives 9, 3, 1 and is written as
    // "139". The buffer holds the 20 decimal digits of the largest 64-bit value; the digit table
    // ends at base 16.
    Writer& number(unsigned long long value, unsigned base = 10)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0);
        char reversed[24];
        for (int i = 0; i < count; ++i)
            reversed[i] = digits[count - 1 - i];
        return bytes(reversed, size_t(count));
    }
    // A text field of the shared block, up to its first zero.
    Writer& field(SharedClientInfo::Field which)
    {
        if (!state.sharedBlock)
            return *this;
        const SharedClientInfo::Span where = SharedClientInfo::span(which);
        const char* start = reinterpret_cast<const char*>(state.sharedBlock + where.offset);
        // A text that fills its whole field has no closing zero, so the length is bounded by the
        // field's size.
        return bytes(start, strnlen(start, where.size));
    }
    bool ok() const { return m_ok; }

private:
    int m_fd;
    bool m_ok = true;
};

void writeBacktrace(int fd, void* const* frames, int frameCount)
{
    // backtrace_symbols_fd formats into the stack and writes straight to fd.
    backtrace_symbols_fd(frames, frameCount, fd);
}

// Sends a line such as "crash 4242 4250 11 0" (process, thread, signal, address in hex), the
// backtrace lines and "end", then waits for the monitor's confirmation. False, for whatever
// reason, makes the caller write its own dump.
bool handToMonitor(int signal, const siginfo_t* info, void* const* frames, int frameCount)
{
    const int fd = state.monitor;
    if (fd < 0)
        return false;

    // A monitor that went away must not turn the crash into SIGPIPE.
    struct sigaction ignorePipe{}, previousPipe{};
    ignorePipe.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignorePipe, &previousPipe);

    Writer out(fd);
    out.text("crash ").number(unsigned(::getpid())).text(" ").number(unsigned(threadId())).text(" ")
        .number(unsigned(signal)).text(" ").number(reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), 16)
        .text("\n");
    if (out.ok())
        writeBacktrace(fd, frames, frameCount);
    out.text("end\n");

    bool written = false;
    if (out.ok()) {
        char reply[32] = {};
        size_t received = 0;
        const size_t expected = std::strlen(CRASH_MONITOR_REPLY_WRITTEN);
        timespec start{};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        // The reply may arrive in pieces. Each round waits just for what is left of the one time
        // limit, so interruptions and partial reads don't prolong it.
        while (received < expected) {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            // The nanosecond part may be negative: from 10.9 s to 11.1 s it is 1000 - 800 = 200
            // ms.
            const long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
            if (elapsed >= CRASH_MONITOR_REPLY_TIMEOUT_MS)
                break;
            pollfd wait{fd, POLLIN, 0};
            const int ready = ::poll(&wait, 1, int(CRASH_MONITOR_REPLY_TIMEOUT_MS - elapsed));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            const ssize_t n = ::read(fd, reply + received, expected - received);
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the monitor closed the connection before the reply was complete.
            if (n <= 0)
                break;
            received += size_t(n);
        }
        written = received == expected && std::memcmp(reply, CRASH_MONITOR_REPLY_WRITTEN, expected) == 0;
    }

    ::sigaction(SIGPIPE, &previousPipe, nullptr);
    return written;
}

// "crash_<pid>_<seconds>.txt", with a counter when that name is taken.
int createDumpFile()
{
    if (state.dumpFolder < 0)
        return -1;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The name is tried plain first, then with "_1" up to "_99": crash_4242_1700000000.txt, then
    // crash_4242_1700000000_1.txt.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char name[96];
        size_t length = 0;
        auto append = [&](const char* text) {
            // One byte is held back for the closing zero; text that doesn't fit is cut off.
            while (*text && length + 1 < sizeof name)
                name[length++] = *text++;
        };
        auto appendNumber = [&](unsigned long long value) {
            char digits[24];
            int count = 0;
            do {
                digits[count++] = char('0' + value % 10);
                value /= 10;
            } while (value != 0);
            while (count > 0 && length + 1 < sizeof name)
                name[length++] = digits[--count];
        };
        append("crash_");
        appendNumber(unsigned(::getpid()));
        append("_");
        appendNumber(static_cast<unsigned long long>(now.tv_sec));
        if (attempt > 0) {
            append("_");
            appendNumber(attempt);
        }
        append(".txt");
        name[length] = '\0';
        // O_EXCL makes a taken name fail instead of overwriting an earlier dump. The path is
        // relative to the folder opened at installation, so no folder path has to be built here.
        const int fd = ::openat(state.dumpFolder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Another number helps just against a taken name; other errors, such as a full disk, end
        // the search.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes the readable dump used when the monitor did not confirm one. Without a shared block the
// application lines are left out and the signal, ids and backtrace remain.
bool writeOwnDump(int signal, const siginfo_t* info, void* const* frames, int frameCount)
{
    const int fd = createDumpFile();
    if (fd < 0)
        return false;
    Writer out(fd);
    out.text("Crash dump\nSignal: ").number(unsigned(signal))
        .text("\nFault address: 0x").number(reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), 16)
        .text("\nProcess: ").number(unsigned(::getpid()))
        .text("\nThread: ").number(unsigned(threadId()));
    if (state.sharedBlock) {
        // The version is four single bytes: 2, 5, 1, 3 is written as "2.5.1 stage 3".
        const uint8_t* version = state.sharedBlock + SharedClientInfo::span(SharedClientInfo::Field::SoftwareVersion).offset;
        out.text("\nApplication: ").field(SharedClientInfo::Field::ApplicationName)
            .text("\nProduct: ").field(SharedClientInfo::Field::DisplayName)
            .text("\nVersion: ").number(version[0]).text(".").number(version[1]).text(".").number(version[2])
            .text(" stage ").number(version[3])
            .text("\nRevision: ").field(SharedClientInfo::Field::SourceRevision)
            .text("\nProject: ").field(SharedClientInfo::Field::ProjectPath);
    }
    out.text("\nBacktrace:\n");
    if (out.ok())
        writeBacktrace(fd, frames, frameCount);
    // The process is about to end, so the dump counts as written once fsync() has put it on disk.
    const bool ok = out.ok() && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Decides whether a crash counts as handled: exactly when its dump was written.
bool crashDumpWritten(bool succeeded)
{
    return succeeded;
}

// Called both from inside the signal handler and from uninstall(); sigaction() is allowed in
// either place.
void restorePreviousHandlers()
{
    for (int i = 0; i < signalCount; ++i)
        ::sigaction(handledSignals[i], &state.previous[i], nullptr);
}

// Runs on the crashing thread, on the alternate stack if that thread has one. It doesn't end the
// process itself except when the signal can't be sent again.
void onFatalSignal(int signal, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    const long self = threadId();
    long expected = 0;
    // Succeeds just for the thread that finds 0. On failure, expected receives the id of the
    // thread already reporting, which tells a second crashing thread from a fault in this one.
    if (!state.crashingThread.compare_exchange_strong(expected, self)) {
        if (expected != self) {
            // Another thread is writing its dump and will end the process; wait for it.
            for (;;)
                ::pause();
        }
        // A fault inside the handler itself: give up on the dump.
        restorePreviousHandlers();
        ::raise(signal);
        return;
    }

    // Kept on the stack because the heap may be damaged; 128 pointers take 1 KiB on a 64-bit
    // system.
    void* frames[maxFrames];
    const int frameCount = ::backtrace(frames, maxFrames);
    bool written = handToMonitor(signal, info, frames, frameCount);
    if (!written) {
        written = writeOwnDump(signal, info, frames, frameCount);
        // With no monitor to read and remove the shared block, nobody else will.
        if (written && state.sharedMemoryName[0])
            ::shm_unlink(state.sharedMemoryName);
    }
    crashDumpWritten(written);

    // Must come before the signal strikes again, or it would end up in this handler once more.
    restorePreviousHandlers();
    // A fault repeats when the handler returns; a signal sent by a call such as
    // abort() or raise() does not, so it is sent again to this thread.
    if (!info || info->si_code <= 0 || signal == SIGABRT) {
        // The signal is blocked while this handler runs, so it stays pending until the return and
        // then meets the restored handler. If sending fails, the process exits with the shell's
        // code for a signal, 134 for SIGABRT (6).
        if (::syscall(SYS_tgkill, ::getpid(), self, signal) != 0)
            ::_exit(128 + signal);
    }
    errno = savedErrno;
}

// Returns a connected and registered socket, or -1, which leaves the process to write its own
// dumps. It runs at installation, so a crash finds the connection already open.
int connectToMonitor(const QString& socketPath)
{
    const CrashMonitorAddress address = crashMonitorAddressFor(socketPath);
    if (!address.isValid())
        return -1;

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) == 0;
    if (ok) {
        // Only a monitor of this same user may receive our crash reports.
        ucred peer{};
        socklen_t length = sizeof peer;
        // The kernel supplies the peer's user id, so it doesn't depend on what the other side says
        // about itself.
        ok = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid();
    }
    if (ok) {
        const QByteArray hello = "register " + QByteArray::number(qint64(::getpid())) + "\n";
        // A partly sent line counts as failure too, since the monitor would lack the full
        // registration. MSG_NOSIGNAL turns a closed connection into an error instead of SIGPIPE.
        ok = ::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL) == hello.size();
    }
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// An alternate stack belongs to one thread, so this covers just the thread that constructs the
// CrashHandler; others without one run the handler on their normal stack. Failure is tolerated,
// and the handlers are installed anyway.
void installAlternateStack()
{
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= alternateStackSize)
        return; // the thread has a large enough one already
    void* memory = ::mmap(nullptr, alternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = alternateStackSize;
    if (::sigaltstack(&stack, &state.previousStack) != 0) {
        ::munmap(memory, alternateStackSize);
        return;
    }
    state.alternateStack = memory;
    state.stackInstalled = true;
}

// Called from another thread, this leaves the memory mapped, because the installing thread's
// signal stack still points to it.
void removeAlternateStack()
{
    if (!state.stackInstalled)
        return;
    stack_t current{};
    // Only the thread that installed it, and not while running on it.
    if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == state.alternateStack && !(current.ss_flags & SS_ONSTACK)) {
        ::sigaltstack(&state.previousStack, nullptr);
        ::munmap(state.alternateStack, alternateStackSize);
    }
    state.alternateStack = nullptr;
    state.stackInstalled = false;
}

void closeFiles()
{
    if (state.dumpFolder >= 0)
        ::close(state.dumpFolder);
    if (state.monitor >= 0)
        ::close(state.monitor);
    // Back to -1, so the numbers, which the system may hand out again, are not used or closed
    // twice.
    state.dumpFolder = -1;
    state.monitor = -1;
}

// The handlers go first: a crash during the remaining steps must not enter onFatalSignal() while
// its stack, files and block are being taken away.
void uninstall()
{
    restorePreviousHandlers();
    removeAlternateStack();
    closeFiles();
    state.sharedBlock = nullptr;
    state.sharedMemoryName[0] = '\0';
    state.owner = nullptr;
}

} // namespace crash_handler_detail

CrashHandler::CrashHandler(const QString& dumpFolder, const QString& socketPath, const uint8_t* sharedBlock,
                           const QString& sharedMemoryName)
{
    using namespace crash_handler_detail;
    // Without this, the earlier instance's handler would be saved as the previous one, and
    // restoring it after a crash would lead back into onFatalSignal().
    if (state.owner)
        uninstall();
    state.owner = this;
    state.crashingThread = 0;

    if (!dumpFolder.isEmpty())
        state.dumpFolder = ::open(QFile::encodeName(dumpFolder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (!socketPath.isEmpty())
        state.monitor = connectToMonitor(socketPath);
    // Just the pointer is kept, so the block must stay mapped while this handler is installed.
    state.sharedBlock = sharedBlock;
    const QByteArray name = QFile::encodeName(sharedMemoryName);
    // The extra byte is the closing zero, so names up to 255 bytes fit. A longer one is dropped
    // whole, since a shortened name could belong to another object.
    if (sharedBlock && size_t(name.size()) < sizeof state.sharedMemoryName)
        std::memcpy(state.sharedMemoryName, name.constData(), size_t(name.size()) + 1);

    // The first call loads the unwinder, which must not happen inside a crash.
    void* frames[1];
    ::backtrace(frames, 1);

    installAlternateStack();
    struct sigaction action{};
    action.sa_sigaction = onFatalSignal;
    // SA_SIGINFO supplies the fault address and si_code; SA_ONSTACK selects the alternate stack
    // set up just before.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Blocks the whole list while the handler runs, so a second signal sent to this thread doesn't
    // interrupt the dump.
    for (int signal : handledSignals)
        sigaddset(&action.sa_mask, signal);
    // Last step, because a signal may arrive as soon as its handler is in place and then needs the
    // complete state.
    for (int i = 0; i < signalCount; ++i)
        ::sigaction(handledSignals[i], &action, &state.previous[i]);
}

CrashHandler::~CrashHandler()
{
    // When a newer CrashHandler has taken over, the older one's destruction must not remove the
    // handlers now in use.
    if (crash_handler_detail::state.owner == this)
        crash_handler_detail::uninstall();
}

bool CrashHandler::isOutOfProcess() const
{
    // Tells that the monitor was connected at installation; the connection isn't tested again
    // here.
    return crash_handler_detail::state.owner == this && crash_handler_detail::state.monitor >= 0;
}

bool CrashHandler::hasDumpFolder() const
{
    // False as well when a folder was given but couldn't be opened, or when another instance has
    // taken over.
    return crash_handler_detail::state.owner == this && crash_handler_detail::state.dumpFolder >= 0;
}
