/*
 * Tests the crash client from start to dump: finding or starting a monitor, registering with it
 * over a socket, and writing a dump itself when no monitor does. A fixture redirects the state and
 * runtime folders to a temporary one, and FakeMonitor plays the other end of the socket. Crashes
 * happen in children forked by the death tests, while the parent inspects the files left behind.
 * Socket, semaphore and shared memory names depend on the process id, so whatever belongs to a
 * crashing process has to be set up inside the child.
 */
#include "os/crash/crash_client.h"
#include "os/crash/crash_paths.h"
#include "os/crash/shared_client_info.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QLoggingCategory>

namespace crash_client_test {

// Goes into the dump folder, socket and semaphore names, which keeps these tests apart from other
// services.
const QString SERVICE = QStringLiteral("KorvelCrashTest");

// Dumps, sockets and semaphores of these tests go to a temporary state and
// runtime folder, never to the user's own.
class CrashClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        m_savedState = qgetenv("XDG_STATE_HOME");
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // Remembered apart from the value, because qgetenv gives an empty array both for an unset
        // variable and for an empty one.
        m_hadState = qEnvironmentVariableIsSet("XDG_STATE_HOME");
        m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        const QString runtime = m_temp.path() + QStringLiteral("/run");
        // Created with mode 0700, as a runtime folder is expected to be open to its owner alone.
        ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_temp.path() + QStringLiteral("/state")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

    void TearDown() override
    {
        // The crashed children of the death tests leave their names behind, as any
        // killed process does.
        CrashClient::removeLeftoversOfEndedProcesses(SERVICE);
        // The environment goes back only after the cleanup above, so that the cleanup still works
        // on the temporary folders.
        if (m_hadState)
            qputenv("XDG_STATE_HOME", m_savedState);
        else
            qunsetenv("XDG_STATE_HOME");
        if (m_hadRuntime)
            qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    QString path(const QString& name) const { return m_temp.path() + QLatin1Char('/') + name; }

    // Points the runtime folder at a folder whose socket paths pass the 108 bytes of a
    // socket address, as under a user's own nested temporary folders.
    void useLongRuntimeFolder()
    {
        QString runtime = path(QStringLiteral("run"));
        // Adds 24 characters a round until the folder alone has at least 140, so that it exceeds
        // 108 before a socket name is even appended.
        while (runtime.size() < 140)
            runtime += QStringLiteral("/nested_temporary_folder");
        ASSERT_TRUE(makePrivateFolder(runtime));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        ASSERT_GE(QFile::encodeName(crashMonitorSocketPath(SERVICE, ::getpid())).size(), 108);
    }

    static QString dumpFolder() { return crashDumpFolder(SERVICE); }

    static QStringList dumps() { return QDir(dumpFolder()).entryList(QDir::Files); }

    // Lets a death test count the dumps of one case without those of the case before.
    static void removeDumps()
    {
        for (const QString& name : dumps())
            QFile::remove(dumpFolder() + QLatin1Char('/') + name);
    }

    // Posts the semaphore as a ready monitor would, so start() does not wait.
    static void announceMonitorReady()
    {
        const QByteArray name = crashSemaphoreName(SERVICE, ::getpid()).toUtf8();
        // Created with value 0 if it does not exist yet, then raised to 1. A named semaphore
        // outlives its closing, so start() finds the signal later. The name holds the caller's
        // process id, which is why the death tests do this in the child.
        sem_t* semaphore = ::sem_open(name.constData(), O_CREAT, 0600, 0);
        ASSERT_NE(semaphore, SEM_FAILED);
        ::sem_post(semaphore);
        ::sem_close(semaphore);
    }

    static QByteArray readAll(const QString& file)
    {
        QFile f(file);
        // A file that is missing or cannot be opened reads as empty, which waitForFile relies on.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Waits until the file holds something, woken by its folder's change notices; the
    // deadline only ends a wait for a file that never comes.
    static bool waitForFile(const QString& file, int milliseconds = 10000)
    {
        // Non-blocking, so that the loop that drains the notices below ends when none are left
        // instead of hanging.
        const int notices = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (notices < 0)
            return false;
        const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
        ::inotify_add_watch(notices, folder.constData(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
        const QDeadlineTimer deadline(milliseconds);
        // Checked once after the watch is in place: a file written before the watch gives no
        // notice, and one written after it does.
        bool written = !readAll(file).isEmpty();
        while (!written && !deadline.hasExpired()) {
            pollfd notice{notices, POLLIN, 0};
            // Waits no longer than the time left. A notice may concern another file in the folder,
            // so it merely leads to another look at the file.
            if (::poll(&notice, 1, int(deadline.remainingTime())) > 0) {
                char buffer[4096];
                // Drains the pending notices; left unread, they would make each later poll return
                // at once and turn the wait into a busy loop.
                while (::read(notices, buffer, sizeof buffer) > 0) {
                }
            }
            // Content counts, not existence: a shell creates the file for its redirection before
            // the command writes to it.
            written = !readAll(file).isEmpty();
        }
        ::close(notices);
        return written;
    }

private:
    QTemporaryDir m_temp;
    QByteArray m_savedState;
    QByteArray m_savedRuntime;
    bool m_hadState = false;
    bool m_hadRuntime = false;
};

// Stands in for the monitor program on the socket: it records what the
// application sends and, when asked to, answers a crash report as written.
class FakeMonitor
{
public:
    // HangUp closes the connection without a reply, which tells the application that no dump was
    // written for it.
    enum class Answer { Written, HangUp };

    FakeMonitor(Answer answer, QString transcriptPath) : m_answer(answer), m_transcriptPath(std::move(transcriptPath)) {}

    // Has to run in the process whose client will connect, since the address is made from its
    // process id. Serving is separate, so the socket can be open before the client starts.
    bool listen()
    {
        const CrashMonitorAddress address = crashMonitorAddress(SERVICE, ::getpid());
        if (!address.isValid())
            return false;
        // A socket file left by an earlier bind would make the next one fail. An abstract address
        // has no file to remove.
        if (!address.isAbstract())
            ::unlink(address.address.sun_path);
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Stops at the first step that fails. The length comes with the address because it is part
        // of the name of an abstract socket.
        return m_listener >= 0
            && ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address.address), address.length) == 0
            && ::listen(m_listener, 1) == 0;
    }

    // Serves one connection until the application hangs up or ends a crash report.
    void serve()
    {
        // Blocks until a client connects, so it runs in a thread of its own.
        int connection = ::accept(m_listener, nullptr, nullptr);
        // As the monitor does: a report from another user's process is not taken.
        ucred peer{};
        socklen_t length = sizeof peer;
        if (connection >= 0
            && (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid())) {
            ::close(connection);
            // The rest still runs with an invalid connection, so a refused client leaves an empty
            // transcript.
            connection = -1;
        }
        std::string received;
        char buffer[4096];
        // Reads in pieces, since a report may arrive split. A plain registration contains no "end"
        // line, so the loop then goes on until the client hangs up.
        while (connection >= 0 && received.find("end\n") == std::string::npos) {
            const ssize_t n = ::read(connection, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received.append(buffer, size_t(n));
        }
        // Written before the answer is sent: in the death tests this thread lives in the crashing
        // process, which may be gone as soon as it has its answer.
        const int out = ::open(QFile::encodeName(m_transcriptPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ssize_t ignored = ::write(out, received.data(), received.size());
        ::close(out);
        // Only a complete report is answered, never a mere registration. MSG_NOSIGNAL turns a
        // client that has already left into an error instead of a SIGPIPE that ends the process.
        if (m_answer == Answer::Written && received.find("end\n") != std::string::npos)
            ignored = ::send(connection, "written\n", 8, MSG_NOSIGNAL);
        (void)ignored;
        ::close(connection);
        ::close(m_listener);
        // As the monitor does once it has read the block.
        ::shm_unlink(QFile::encodeName(sharedMemoryName(sharedClientInfoKey(::getpid()))).constData());
    }

private:
    Answer m_answer;
    QString m_transcriptPath;
    int m_listener = -1;
};

// With no new action given, sigaction only reports the present one, so looking does not alter the
// handling under test.
struct sigaction currentAction(int signal)
{
    struct sigaction action{};
    ::sigaction(signal, nullptr, &action);
    return action;
}

TEST_F(CrashClientTest, WithoutMonitorStartGoesOnAndDumpsInProcess)
{
    const QString emptyFolder = path(QStringLiteral("install"));
    ASSERT_TRUE(QDir().mkpath(emptyFolder));
    // Taken before the first start, as the reference for both the change and the restoring checked
    // below.
    const struct sigaction before = currentAction(SIGSEGV);

    CrashClient client;
    // The client is started twice: first with default logging, which must stay silent, then with
    // the debug category on, which must name the way dumps are made.
    testing::internal::CaptureStderr();
    CrashClient::start(client, emptyFolder, QStringLiteral("/orvane_monitor"), SERVICE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string()) << "an ordinary start says nothing";
    CrashClient::stop(client);
    QLoggingCategory::setFilterRules(QStringLiteral("os.crash.debug=true"));
    testing::internal::CaptureStderr();
    CrashClient::start(client, emptyFolder, QStringLiteral("/orvane_monitor"), SERVICE);
    const std::string output = testing::internal::GetCapturedStderr();
    // Filter rules apply to the whole process, so they are reset before other tests run.
    QLoggingCategory::setFilterRules(QString());

    EXPECT_NE(output.find("Internal crash dump generation\n"), std::string::npos) << output;
    EXPECT_TRUE(client.hasCrashHandler());
    EXPECT_FALSE(client.isConnectedToMonitor());
    EXPECT_EQ(client.monitorFolder(), emptyFolder);
    EXPECT_EQ(client.serviceName(), SERVICE);

    struct stat status{};
    ASSERT_EQ(::stat(QFile::encodeName(dumpFolder()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << "dumps go to a folder only this user can read";
    EXPECT_TRUE(dumpFolder().startsWith(path(QStringLiteral("state"))));

    const struct sigaction during = currentAction(SIGSEGV);
    // Without a separate stack a handler could not run after a stack overflow, as there would be
    // no room left for its own frame.
    EXPECT_TRUE(during.sa_flags & SA_ONSTACK) << "the handler runs on its own stack";
    EXPECT_NE(reinterpret_cast<void*>(during.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction));

    CrashClient::stop(client);
    EXPECT_FALSE(client.hasCrashHandler());
    EXPECT_EQ(reinterpret_cast<void*>(currentAction(SIGSEGV).sa_handler), reinterpret_cast<void*>(before.sa_handler))
        << "stopping restores the handling that was there";
}

TEST_F(CrashClientTest, MonitorIsStartedFromItsAbsoluteFolderOnly)
{
    const QString bin = path(QStringLiteral("bin"));
    const QString marker = path(QStringLiteral("monitor_started"));
    ASSERT_TRUE(QDir().mkpath(bin));
    {
        QFile script(bin + QStringLiteral("/orvane_monitor"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s %s %s' \"$1\" \"$2\" \"$PWD\" > '" + QFile::encodeName(marker) + "'\n");
        // Closed before it is started, because the system refuses to execute a file that is still
        // open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    CrashClient client;
    // The script never posts the semaphore, so the signal is given in advance; otherwise start()
    // would wait for it.
    announceMonitorReady();
    CrashClient::start(client, bin, QStringLiteral("/orvane_monitor"), SERVICE);
    ASSERT_TRUE(waitForFile(marker)) << "the monitor writes its marker";
    // The folder is compared in canonical form, as the temporary folder may be reached through a
    // symbolic link.
    EXPECT_EQ(QString::fromUtf8(readAll(marker)),
              QString::number(::getpid()) + QLatin1Char(' ') + SERVICE + QLatin1Char(' ') + QDir(bin).canonicalPath())
        << "arguments: process id and service name; working folder: the monitor's";
    CrashClient::stop(client);

    // A relative folder would resolve against the current folder: nothing is started.
    QFile::remove(marker);
    const QString savedCurrent = QDir::currentPath();
    // Makes "bin" resolve to the folder with the working script, so only the refusal of relative
    // folders can keep the monitor from starting.
    ASSERT_TRUE(QDir::setCurrent(path(QString())));
    announceMonitorReady();
    CrashClient::start(client, QStringLiteral("bin"), QStringLiteral("/orvane_monitor"), SERVICE);
    QDir::setCurrent(savedCurrent);
    // A started monitor is waited for, which takes the ready signal and removes its name;
    // here it is still there, unread.
    const QByteArray readyName = crashSemaphoreName(SERVICE, ::getpid()).toUtf8();
    // Opened without O_CREAT: creating it here would hide that start() had taken the signal and
    // removed the name.
    sem_t* ready = ::sem_open(readyName.constData(), 0);
    ASSERT_NE(ready, SEM_FAILED) << "start() waited for a monitor";
    int readyValue = -1;
    ::sem_getvalue(ready, &readyValue);
    ::sem_close(ready);
    ::sem_unlink(readyName.constData());
    EXPECT_EQ(readyValue, 1);
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(client.hasCrashHandler());
    CrashClient::stop(client);
}

TEST_F(CrashClientTest, RegistersWithAListeningMonitor)
{
    const QString transcript = path(QStringLiteral("transcript"));
    FakeMonitor monitor(FakeMonitor::Answer::Written, transcript);
    // Listening before the client starts lets its connection queue up even if the thread has not
    // reached accept yet.
    ASSERT_TRUE(monitor.listen());
    std::thread serving([&monitor] { monitor.serve(); });
    announceMonitorReady();

    CrashClient client;
    QLoggingCategory::setFilterRules(QStringLiteral("os.crash.debug=true"));
    testing::internal::CaptureStderr();
    // The install folder does not exist, so no program can be started from it and the registration
    // must have reached the fake monitor.
    CrashClient::start(client, path(QStringLiteral("install")), QStringLiteral("/orvane_monitor"), SERVICE);
    const std::string output = testing::internal::GetCapturedStderr();
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(client.isConnectedToMonitor());
    EXPECT_NE(output.find("Registered with crash dump server\n"), std::string::npos) << output;

    CrashClient::stop(client); // hangs up, which ends the monitor's wait
    // The transcript is complete only once serve() has returned, so the join comes before it is
    // read.
    serving.join();
    EXPECT_EQ(readAll(transcript), "register " + QByteArray::number(::getpid()) + "\n");
}

// Crashes run in a child process that the death tests fork.
// The address and thread sanitizers handle the crash signals themselves and report the
// deliberate crash before the crash client sees it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerHandlesCrashes = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang tells sanitizers apart through __has_feature. The test sits in an inner #if because a
// compiler without that macro could not parse it in the outer condition.
constexpr bool kSanitizerHandlesCrashes = true;
#else
constexpr bool kSanitizerHandlesCrashes = false;
#endif
#else
constexpr bool kSanitizerHandlesCrashes = false;
#endif

class CrashClientDeathTest : public CrashClientTest
{
protected:
    void SetUp() override
    {
        // After the base, whose TearDown puts the environment back.
        CrashClientTest::SetUp();
        // Skipping in SetUp keeps the test body from running, while TearDown still restores the
        // environment.
        if (kSanitizerHandlesCrashes)
            GTEST_SKIP() << "the sanitizer catches the deliberate crash itself";
    }
};

// Fills the shared block that the dump later takes its application name and version from. The
// block's key is the process id, so this has to run in the child that will crash.
void writeLaunchInfo()
{
    SharedClientInfo::LaunchInfo info;
    info.applicationName = QStringLiteral("DeathTestApp");
    info.versionMajor = 9;
    info.versionMinor = 8;
    info.versionPatch = 7;
    SharedClientInfo(CrashClient::attachSharedInfo(SharedClientInfo::SIZE, sharedClientInfoKey(::getpid())))
        .writeLaunchInfo(info);
}

void raiseSegv()
{
    ::raise(SIGSEGV);
}

void writeThroughNull()
{
    // Volatile twice: the pointer, so that the compiler cannot assume it is null and drop or
    // replace the write, and its target, so that the store is really made.
    volatile int* volatile pointer = nullptr;
    *pointer = 1;
}

// Recursion the compiler cannot turn into a loop: each frame reads its caller's buffer, and its
// own is read again after the call returns. The depth test merely provides a way out that the
// stack never lasts long enough to reach.
int recurseForEver(volatile char* caller, unsigned long depth)
{
    volatile char frame[4096];
    frame[0] = char(caller ? caller[0] + 1 : 0);
    if (depth == ~0ul)
        return frame[0];
    return recurseForEver(frame, depth + 1) + frame[1];
}

void overflowTheStack()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_STACK, &limit);
    // Lowers the soft limit to 1 MiB, so that frames of over 4096 bytes use it up within about 256
    // calls. This runs in the forked child, so the parent keeps its limit.
    limit.rlim_cur = 1024 * 1024;
    ::setrlimit(RLIMIT_STACK, &limit);
    recurseForEver(nullptr, 0);
}

TEST_F(CrashClientDeathTest, CrashWithoutMonitorWritesADumpToThePrivateFolder)
{
    struct Case
    {
        const char* what;
        void (*crash)();
    } cases[] = {
        {"raised signal", raiseSegv},
        {"write through a null pointer", writeThroughNull},
        {"stack overflow", overflowTheStack},
    };
    for (const Case& c : cases) {
        removeDumps();
        const QString install = path(QStringLiteral("install"));
        // The block runs in the child. It must end by SIGSEGV itself, so the handler may not
        // swallow the crash or exit normally. The expected text is matched against the child's
        // stderr, which is why the debug category is switched on there.
        EXPECT_EXIT(
            {
                writeLaunchInfo();
                announceMonitorReady();
                static CrashClient client;
                QLoggingCategory::setFilterRules(QStringLiteral("os.crash.debug=true"));
                CrashClient::start(client, install, QStringLiteral("/orvane_monitor"), SERVICE);
                c.crash();
            },
            testing::KilledBySignal(SIGSEGV), "Internal crash dump generation")
            << c.what;

        // The parent sees the child's file because both use the redirected state folder. Exactly
        // one dump shows that a crash is not written twice.
        const QStringList written = dumps();
        ASSERT_EQ(written.size(), 1) << c.what;
        const QString file = dumpFolder() + QLatin1Char('/') + written.first();
        EXPECT_TRUE(written.first().startsWith(QStringLiteral("crash_"))) << c.what;
        struct stat status{};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
        // Readable and writable by the owner alone, since a dump may hold private data.
        EXPECT_EQ(status.st_mode & 0777, 0600u) << c.what;

        const QByteArray dump = readAll(file);
        // SIGSEGV has the number 11 on Linux.
        EXPECT_TRUE(dump.contains("\nSignal: 11\n")) << c.what << dump.constData();
        EXPECT_TRUE(dump.contains("\nApplication: DeathTestApp\n")) << c.what << dump.constData();
        EXPECT_TRUE(dump.contains("\nVersion: 9.8.7 ")) << c.what << dump.constData();
        const qsizetype backtrace = dump.indexOf("\nBacktrace:\n");
        ASSERT_GE(backtrace, 0) << c.what;
        // The heading with its line breaks takes 12 bytes, so more than 8 further bytes must
        // follow it.
        EXPECT_GT(dump.size(), backtrace + 20) << c.what << ": the backtrace has frames";
    }
}

TEST_F(CrashClientDeathTest, CrashIsHandedToTheMonitor)
{
    struct Case
    {
        const char* what;
        FakeMonitor::Answer answer;
        // Whether the application has to write a dump itself, which is the case when the monitor
        // hangs up without an answer.
        bool ownDump;
        bool longRuntimeFolder;
    } cases[] = {
        {"monitor writes the dump", FakeMonitor::Answer::Written, false, false},
        {"monitor hangs up: the application dumps itself", FakeMonitor::Answer::HangUp, true, false},
        {"runtime folder too long for a socket path", FakeMonitor::Answer::Written, false, true},
    };
    for (const Case& c : cases) {
        // The long folder stays in the environment until TearDown, so it would also apply to rows
        // placed after this one.
        if (c.longRuntimeFolder)
            useLongRuntimeFolder();
        removeDumps();
        const QString transcript = path(QStringLiteral("transcript"));
        // Removes the transcript of the previous case, which could otherwise satisfy the match
        // below if this child wrote none.
        QFile::remove(transcript);
        const QString install = path(QStringLiteral("install"));
        // Monitor and client both live in the child: the socket name needs its process id, and
        // threads of the parent would not survive the fork. If listening fails, the child exits
        // with 3, which fails the test as it is not a death by signal.
        EXPECT_EXIT(
            {
                static FakeMonitor monitor(c.answer, transcript);
                if (!monitor.listen())
                    std::_Exit(3);
                std::thread([] { monitor.serve(); }).detach();
                announceMonitorReady();
                static CrashClient client;
                QLoggingCategory::setFilterRules(QStringLiteral("os.crash.debug=true"));
                CrashClient::start(client, install, QStringLiteral("/orvane_monitor"), SERVICE);
                raiseSegv();
            },
            testing::KilledBySignal(SIGSEGV), "Registered with crash dump server")
            << c.what;

        const QString text = QString::fromUtf8(readAll(transcript));
        // The crash line must repeat the process id of the registration and name signal 11. At
        // least one non-empty line has to follow before the closing "end".
        const QRegularExpression report(QStringLiteral(R"(^register (\d+)\ncrash \1 \d+ 11 [0-9a-f]+\n(.+\n)+end\n$)"));
        EXPECT_TRUE(report.match(text).hasMatch()) << c.what << "\n" << text.toStdString();
        // After "written" the application must not add a second dump; after a hang-up it has to
        // make its own, or the crash would be lost.
        EXPECT_EQ(dumps().size(), c.ownDump ? 1 : 0) << c.what;
    }
}

} // namespace crash_client_test
