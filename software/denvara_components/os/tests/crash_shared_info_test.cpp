/*
 * Checks the byte layout of the shared crash block, its creation and removal as POSIX shared
 * memory, and the names that tie it to a process id. The layout tests wrap a plain array in
 * SharedClientInfo and compare raw bytes, so they need no shared memory. The CrashClient tests
 * share state that lasts as long as the process: one block, and a key that is set once. Those
 * tests therefore look at what earlier ones left behind, or run in a child process. The last test
 * starts this same binary again, kills it, and checks that the next clean-up removes its block.
 */
#include "os/crash/crash_client.h"
#include "os/crash/crash_paths.h"
#include "os/crash/shared_client_info.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace crash_shared_info_test {

using Block = std::array<uint8_t, 436>;

// Copies the text without a terminating zero and without a bounds check. The caller must have
// zeroed the rest of the field, or the expected block will not match one whose texts are
// zero-padded.
void put(Block& block, size_t offset, const char* text)
{
    std::memcpy(block.data() + offset, text, std::strlen(text));
}

// Each text here fits its field, so a test can spoil one value and know that only this one is
// refused. The four version numbers differ, so two swapped bytes would show.
SharedClientInfo::LaunchInfo launchInfo()
{
    SharedClientInfo::LaunchInfo info;
    info.applicationName = QStringLiteral("ferrix");
    info.displayName = QStringLiteral("Zelvo Designer");
    info.organisationName = QStringLiteral("Orvane");
    info.projectExtension = QStringLiteral("vnproj");
    info.archiveFileName = QStringLiteral("archive.dolk");
    info.versionMajor = 3;
    info.versionMinor = 2;
    info.versionPatch = 1;
    info.versionStage = 4;
    info.sourceRevision = QStringLiteral("r4711");
    return info;
}

TEST(CrashSharedInfo, LaunchFieldsLieAtTheirOffsets)
{
    Block block{};
    SharedClientInfo(block.data()).writeLaunchInfo(launchInfo());

    // The whole block is compared rather than single fields, so a write that strays into a
    // neighbouring field or into the bytes after the project path fails too.
    Block expected{};
    put(expected, 0, "ferrix");
    put(expected, 32, "Zelvo Designer");
    put(expected, 64, "Orvane");
    put(expected, 80, "vnproj");
    put(expected, 88, "archive.dolk");
    expected[120] = 3; // major
    expected[121] = 2; // minor
    expected[122] = 1; // patch
    expected[123] = 4; // stage
    put(expected, 124, "r4711");
    expected[156] = 0x6B; // 0x446F6C6B, little-endian
    expected[157] = 0x6C;
    expected[158] = 0x6F;
    expected[159] = 0x44;
    expected[176] = 2;
    EXPECT_EQ(block, expected);

    const SharedClientInfo view(block.data());
    EXPECT_EQ(view.magic(), 0x446F6C6Bu);
    EXPECT_EQ(view.text(SharedClientInfo::Field::DisplayName), QStringLiteral("Zelvo Designer"));
    EXPECT_EQ(view.text(SharedClientInfo::Field::ProjectPath), QString());
}

// A block that held another run's launch: texts that fit replace their field, the others
// stay; the revision and the project fields start empty.
TEST(CrashSharedInfo, LaunchOverAnUsedBlock)
{
    Block block;
    // With 0xFF everywhere, a byte that was never written can be told from one that was set to
    // zero; a zeroed block would hide the difference.
    block.fill(0xFF);
    SharedClientInfo::LaunchInfo info = launchInfo();
    info.organisationName = QStringLiteral("Orvane Dederuva!"); // 16 bytes: does not fit
    info.sourceRevision = QString(32, QLatin1Char('f'));        // does not fit either
    SharedClientInfo(block.data()).writeLaunchInfo(info);

    Block expected;
    expected.fill(0xFF);
    // Covers the two 32-byte name fields, which are zero-padded to their end. Bytes 64 to 79 stay
    // 0xFF, because the 16-byte organisation name leaves no room for a terminator in its 16-byte
    // field.
    std::fill(expected.begin(), expected.begin() + 64, 0);
    put(expected, 0, "ferrix");
    put(expected, 32, "Zelvo Designer");
    std::fill(expected.begin() + 80, expected.begin() + 120, 0);
    put(expected, 80, "vnproj");
    put(expected, 88, "archive.dolk");
    expected[120] = 3;
    expected[121] = 2;
    expected[122] = 1;
    expected[123] = 4;
    std::fill(expected.begin() + 124, expected.begin() + 156, 0); // revision cleared
    expected[156] = 0x6B;
    expected[157] = 0x6C;
    expected[158] = 0x6F;
    expected[159] = 0x44;
    std::fill(expected.begin() + 160, expected.begin() + 176, 0); // no project UUID
    expected[176] = 2;
    // The path field is 256 bytes, 177 to 432. The last three bytes of the block, 433 to 435,
    // belong to no field written here and must still be 0xFF.
    std::fill(expected.begin() + 177, expected.begin() + 433, 0); // no project path
    EXPECT_EQ(block, expected);
}

TEST(CrashSharedInfo, ProjectFieldsAreClearedAndRewritten)
{
    Block block{};
    SharedClientInfo view(block.data());
    view.writeLaunchInfo(launchInfo());
    // Snapshot of the block with no project open; the steps below must come back to exactly these
    // bytes.
    const Block launched = block;

    const QUuid uuid(QStringLiteral("{12345678-9abc-def0-1122-334455667788}"));
    view.setOpenProject(uuid, QStringLiteral("/home/ana/Lobby.vnproj"));
    // The UUID is stored in RFC 4122 byte order, most significant byte first, whatever the
    // machine's own order: 0x12345678 begins with 0x12. The magic number, in contrast, is stored
    // little-endian.
    const uint8_t rfc4122[16] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0,
                                 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    EXPECT_EQ(std::memcmp(block.data() + 160, rfc4122, 16), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + 177), "/home/ana/Lobby.vnproj");
    EXPECT_EQ(view.projectUuid(), uuid);

    // A shorter path leaves no tail of the longer one.
    view.setOpenProject(uuid, QStringLiteral("/p"));
    EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + 177), "/p");
    // The string comparison stops at the zero in byte 179. Byte 180 held the 'm' of "/home", so
    // only this check shows that the old tail was wiped.
    EXPECT_EQ(block[180], 0);

    view.setOpenProject(QUuid(), QString());
    EXPECT_EQ(block, launched) << "no project: both fields zero";

    // The previous step left both fields zero, so they are filled again to give clearOpenProject()
    // something to clear.
    view.setOpenProject(uuid, QStringLiteral("/a"));
    view.clearOpenProject();
    EXPECT_EQ(block, launched);
}

TEST(CrashSharedInfo, TextsMustBeStrictlyShorterThanTheirField)
{
    Block block{};
    SharedClientInfo view(block.data());
    struct Case
    {
        const char* what;
        QString path;
        bool fits;
    } cases[] = {
        {"255 bytes fit", QString(255, QLatin1Char('a')), true},
        {"256 bytes do not", QString(256, QLatin1Char('b')), false},
        {"128 two-byte characters are 256 bytes", QString(128, QChar(0x00E9)), false},
    };
    // The order of the cases matters: the first fills the field, so the second shows that a
    // refused path leaves it empty and not with the earlier project's path. The 255 bytes of the
    // first run from 177 to 431, which leaves 432 for the terminator.
    for (const Case& c : cases) {
        view.setOpenProject(QUuid::createUuid(), c.path);
        EXPECT_EQ(view.text(SharedClientInfo::Field::ProjectPath), c.fits ? c.path : QString()) << c.what;
        EXPECT_EQ(block[431], c.fits ? uint8_t('a') : uint8_t(0)) << c.what;
        EXPECT_EQ(block[432], 0) << c.what << ": the last byte of the field stays zero";
    }

    EXPECT_TRUE(view.writeText(SharedClientInfo::Field::ProjectExtension, QStringLiteral("vnproj")));
    // Eight bytes would fill the eight-byte field, 80 to 87, with no room for the terminator.
    // Unlike setOpenProject(), writeText() keeps the old text when it refuses a new one.
    EXPECT_FALSE(view.writeText(SharedClientInfo::Field::ProjectExtension, QStringLiteral("12345678")));
    EXPECT_EQ(view.text(SharedClientInfo::Field::ProjectExtension), QStringLiteral("vnproj"))
        << "a text that does not fit leaves the field as it was";
}

TEST(CrashSharedInfo, NullBlockIgnoresWrites)
{
    SharedClientInfo view(nullptr);
    EXPECT_FALSE(view.isValid());
    view.writeLaunchInfo(launchInfo());
    view.setOpenProject(QUuid::createUuid(), QStringLiteral("/x"));
    EXPECT_FALSE(view.writeText(SharedClientInfo::Field::ApplicationName, QStringLiteral("x")));
    EXPECT_EQ(view.text(SharedClientInfo::Field::ApplicationName), QString());
    EXPECT_EQ(view.magic(), 0u);
}

TEST(CrashSharedInfo, AttachCreatesTheProcessBlockUnderItsKey)
{
    const QString key = sharedClientInfoKey(qint64(::getpid()));
    EXPECT_EQ(key, QStringLiteral("SvgocsMRYql_") + QString::number(::getpid()));

    uint8_t* block = CrashClient::attachSharedInfo(SharedClientInfo::SIZE, key);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(CrashClient::attachSharedInfo(SharedClientInfo::SIZE, QStringLiteral("other")), block)
        << "one block per process, whatever key later calls pass";
    EXPECT_EQ(CrashClient::sharedInfo(), block);

    // What the monitor sees when it opens the same name.
    const QByteArray name = QFile::encodeName(sharedMemoryName(key));
    const int fd = ::shm_open(name.constData(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat status{};
    ASSERT_EQ(::fstat(fd, &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "other users may not read the block";
    EXPECT_EQ(size_t(status.st_size), SharedClientInfo::SIZE);
    // A second, independent mapping of the same object. It is made before the launch data is
    // written, so the comparison below also shows that later writes reach a reader that is already
    // attached. The mapping outlives the descriptor.
    void* mapped = ::mmap(nullptr, SharedClientInfo::SIZE, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    ASSERT_NE(mapped, MAP_FAILED);

    SharedClientInfo(block).writeLaunchInfo(launchInfo());
    EXPECT_EQ(std::memcmp(mapped, block, SharedClientInfo::SIZE), 0);
    // Two blocks of zeros would compare equal as well; the lowest byte of the magic number proves
    // that the data did arrive.
    EXPECT_EQ(static_cast<const uint8_t*>(mapped)[156], 0x6B);
    ::munmap(mapped, SharedClientInfo::SIZE);
}

// The process's key, set once at start-up, decides whether the block is handed out at all.
TEST(CrashSharedInfo, ReportingContextNeedsTheProcessKey)
{
    // The key cannot be taken back within a process, so the state without a key can be tested only
    // before anything has set it.
    if (!CrashClient::sharedMemoryKey().isEmpty())
        GTEST_SKIP() << "an earlier test in this process has set the key";
    const QByteArray name = QFile::encodeName(sharedMemoryName(sharedClientInfoKey(qint64(::getpid()))));

    // Must be read before the first crashReportingContext() call, so that a block made by that
    // call is not mistaken for one left by an earlier test.
    const bool attachedBefore = CrashClient::sharedInfo() != nullptr; // by an earlier test in this process
    EXPECT_EQ(crashReportingContext(), nullptr) << "no key: no block, even one that exists";
    if (!attachedBefore) {
        EXPECT_EQ(CrashClient::sharedInfo(), nullptr) << "no key: nothing is created";
        EXPECT_LT(::shm_open(name.constData(), O_RDONLY, 0), 0);
    }

    CrashClient::setSharedMemoryKey(uint32_t(::getpid()));
    EXPECT_EQ(CrashClient::sharedMemoryKey(), QStringLiteral("SvgocsMRYql_") + QString::number(::getpid()));
    uint8_t* block = crashReportingContext();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block, CrashClient::sharedInfo());
    EXPECT_EQ(crashReportingContext(), block) << "later calls hand out the same block";
    const int fd = ::shm_open(name.constData(), O_RDONLY, 0);
    EXPECT_GE(fd, 0) << "the monitor finds the block under the process's key";
    ::close(fd);

    // A fresh block is all zeros: the application fills it only once it has launched.
    if (!attachedBefore) {
        // Checked only for a block made in this test, since an earlier test may have written
        // launch data into the shared one.
        EXPECT_EQ(std::count(block, block + SharedClientInfo::SIZE, 0), qsizetype(SharedClientInfo::SIZE));
    }
}

TEST(CrashSharedInfo, EveryProcessHasItsOwnNames)
{
    EXPECT_EQ(sharedClientInfoKey(4321), QStringLiteral("SvgocsMRYql_4321"));
    EXPECT_NE(sharedClientInfoKey(4321), sharedClientInfoKey(4322));
    EXPECT_EQ(crashSemaphoreName(QStringLiteral("OrvaneZelvoCrashServices"), 4321),
              QStringLiteral("/semaphore_OrvaneZelvoCrashServices_4321"));
    EXPECT_NE(crashMonitorSocketPath(QStringLiteral("S"), 4321), crashMonitorSocketPath(QStringLiteral("S"), 4322));
}

} // namespace crash_shared_info_test

namespace crash_shared_info_test {

// The monitor's address fits a socket address whatever the runtime folder's length, and
// two folders never share one.
TEST(CrashSharedInfo, MonitorAddressFitsAnyRuntimeFolder)
{
    const QString shortPath = QStringLiteral("/run/user/1000/S_4321.sock");
    const CrashMonitorAddress fitting = crashMonitorAddressFor(shortPath);
    ASSERT_TRUE(fitting.isValid());
    EXPECT_FALSE(fitting.isAbstract());
    EXPECT_STREQ(fitting.address.sun_path, "/run/user/1000/S_4321.sock");

    // Grows in steps of 24 characters from 4 to 220, well beyond the 108 bytes that sun_path has
    // on Linux, so the path cannot be used as it is.
    QString longFolder = QStringLiteral("/tmp");
    while (longFolder.size() < 200)
        longFolder += QStringLiteral("/a_long_temporary_folder");
    const QString longPath = longFolder + QStringLiteral("/S_4321.sock");
    const CrashMonitorAddress abstract = crashMonitorAddressFor(longPath);
    ASSERT_TRUE(abstract.isValid());
    EXPECT_TRUE(abstract.isAbstract());
    EXPECT_LE(size_t(abstract.length), sizeof(sockaddr_un));
    // An abstract socket name begins after a zero byte and has no terminator, so its size comes
    // from the address length: the total, less the offset of sun_path, less that one zero byte.
    const QByteArray name(abstract.address.sun_path + 1,
                          qsizetype(abstract.length - offsetof(sockaddr_un, sun_path) - 1));
    EXPECT_TRUE(name.startsWith("S_4321.sock_")) << name.constData();
    // The file name and underscore are 12 characters and the suffix is 16, so the name has 28
    // however long the folder is.
    EXPECT_EQ(name.size(), qsizetype(std::strlen("S_4321.sock_")) + 16);

    const CrashMonitorAddress again = crashMonitorAddressFor(longPath);
    EXPECT_EQ(again.length, abstract.length);
    EXPECT_EQ(std::memcmp(&again.address, &abstract.address, abstract.length), 0)
        << "the monitor and the application make the same name";
    // The file name is the same and only the folder differs, by one 'x', so the difference has to
    // come from the suffix.
    const CrashMonitorAddress other = crashMonitorAddressFor(longFolder + QStringLiteral("x/S_4321.sock"));
    EXPECT_NE(std::memcmp(&other.address, &abstract.address, abstract.length), 0);

    EXPECT_FALSE(crashMonitorAddressFor(QString()).isValid());
}

} // namespace crash_shared_info_test

namespace crash_shared_info_test {

const char* const BLOCK_CHILD_VARIABLE = "KORVEL_CRASH_BLOCK_CHILD";

// Opens without O_CREAT, so asking never creates the block it asks about.
bool blockExists(qint64 processId)
{
    const QByteArray name = QFile::encodeName(sharedMemoryName(sharedClientInfoKey(processId)));
    const int fd = ::shm_open(name.constData(), O_RDONLY, 0);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

// Run in a child process by the test below: finds a stale block under its own id (as a
// killed process with the same id would leave it), attaches its block as the program
// does at start-up, says whether it came up cleared, and waits to be killed.
TEST(CrashSharedInfoChild, HoldsItsBlockUntilKilled)
{
    if (!qEnvironmentVariableIsSet(BLOCK_CHILD_VARIABLE))
        GTEST_SKIP() << "run by KilledProcessLeavesNoBlockBehind in a process of its own";
    const QByteArray name = QFile::encodeName(sharedMemoryName(sharedClientInfoKey(::getpid())));
    // Stands in for the block of an earlier process with this id. It has to exist before the key
    // is set below, because the test is about attaching to a name that is already taken.
    const int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(SharedClientInfo::SIZE)), 0);
    void* stale = ::mmap(nullptr, SharedClientInfo::SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    ASSERT_NE(stale, MAP_FAILED);
    std::memset(stale, 0xAB, SharedClientInfo::SIZE);
    ::munmap(stale, SharedClientInfo::SIZE);

    CrashClient::setSharedMemoryKey(uint32_t(::getpid()));
    const uint8_t* block = CrashClient::sharedInfo();
    // A null block counts as not cleared, so a failed attach also makes the parent test fail.
    const bool cleared = block && std::count(block, block + SharedClientInfo::SIZE, 0) == qsizetype(SharedClientInfo::SIZE);
    // The leading newline separates this from the test runner's own output. The flush is needed
    // because stdout is a pipe here and thus buffered: the parent would otherwise wait for text
    // that never leaves this process.
    std::printf("\nblock:%s\n", cleared ? "cleared" : "stale");
    std::fflush(stdout);
    char byte;
    // Blocks until the parent kills this process. Should the parent end first, its end of the pipe
    // closes, read() returns 0 and the child ends too.
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
}

TEST(CrashSharedInfo, KilledProcessLeavesNoBlockBehind)
{
    int input[2];
    int output[2];
    // Close-on-exec keeps the child from inheriting the original pipe ends. If it kept the write
    // end of its own input, it would never see that input end. The copies made by dup2() stay open
    // across exec.
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::setenv(BLOCK_CHILD_VARIABLE, "1", 1);
        // Runs this same binary again with only the child test selected, so the child starts with
        // fresh CrashClient state. If exec fails, _exit() ends the child without running the
        // parent's exit handlers.
        const char* arguments[] = {"korvel_os_tests", "--gtest_filter=CrashSharedInfoChild.HoldsItsBlockUntilKilled",
                                   nullptr};
        ::execv("/proc/self/exe", const_cast<char* const*>(arguments));
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    std::string said;
    char buffer[4096];
    // A pipe may deliver the line in pieces, so reading goes on until the newline after "block:"
    // has come as well.
    while (said.find("block:") == std::string::npos || said.find('\n', said.find("block:")) == std::string::npos) {
        const ssize_t n = ::read(output[0], buffer, sizeof buffer);
        // The parent has closed its copy of the write end, so a child that dies early gives end of
        // file here and not an endless wait.
        if (n <= 0)
            break;
        said.append(buffer, size_t(n));
    }
    EXPECT_NE(said.find("block:cleared"), std::string::npos)
        << "a block left under the same id is never taken as it is\n" << said;
    EXPECT_TRUE(blockExists(child));

    ::kill(child, SIGKILL);
    int status = 0;
    // Reaps the child. Until then its id still belongs to a zombie process, which may not look
    // ended to the clean-up below.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(input[1]);
    ::close(output[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(blockExists(child)) << "a killed process cannot remove its block";

    // This process's own block, of a process that is still running, stays.
    ASSERT_NE(CrashClient::attachSharedInfo(SharedClientInfo::SIZE, sharedClientInfoKey(::getpid())), nullptr);
    // At least one, not exactly one: other killed processes may have left blocks on this machine
    // too.
    EXPECT_GE(CrashClient::removeLeftoversOfEndedProcesses(QString()), 1);
    EXPECT_FALSE(blockExists(child)) << "the next start removes the block of the ended process";
    EXPECT_TRUE(blockExists(::getpid()));
}

} // namespace crash_shared_info_test
