// Starting a helper process must leave the starting thread as it was: its later locking
// still orders what it hands to other threads (the thread sanitizer's build reports a race
// here if it stops seeing that thread's locking), and the child's start, output, exit code
// and a failed start still reach QProcess.
#include <condition_variable>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

namespace child_process_test {

namespace {

QString shell()
{
    return QStandardPaths::findExecutable(QStringLiteral("sh"));
}

} // namespace

TEST(ChildProcess, OutputExitCodeFolderAndAFailedStartReachTheCaller)
{
    if (shell().isEmpty())
        GTEST_SKIP() << "no sh on the path";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.start(shell(), {QStringLiteral("-c"), QStringLiteral("pwd; echo out; exit 3")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 3);
    const QByteArray expected = QDir(folder.path()).canonicalPath().toUtf8() + "\nout\n";
    EXPECT_EQ(process.readAllStandardOutput(), expected);

    QProcess missing;
    missing.start(folder.path() + QStringLiteral("/no-such-program"), {});
    EXPECT_FALSE(missing.waitForStarted(30000));
    EXPECT_EQ(missing.error(), QProcess::FailedToStart);
}

TEST(ChildProcess, TheStartingThreadsLockingStillOrdersWhatItHandsOver)
{
    if (shell().isEmpty())
        GTEST_SKIP() << "no sh on the path";
    QProcess process;
    process.start(shell(), {QStringLiteral("-c"), QStringLiteral("exit 0")});
    ASSERT_TRUE(process.waitForFinished(30000));

    // A cache entry filled by a worker while the caller waits for it under the same mutex:
    // every access is under the mutex, so none may be reported.
    struct Entry
    {
        double value = 0;
        bool pending = true;
    };
    std::mutex mutex;
    std::condition_variable filledIn;
    std::map<int, Entry> entries;
    std::unique_lock lock(mutex);
    Entry& entry = entries.emplace(1, Entry()).first->second;
    std::thread worker([&] {
        const std::lock_guard workerLock(mutex);
        Entry& filled = entries.find(1)->second;
        filled.value = 2.5;
        filled.pending = false;
        filledIn.notify_all();
    });
    filledIn.wait(lock, [&entry] { return !entry.pending; });
    const Entry seen = entry;
    lock.unlock();
    worker.join();
    EXPECT_FALSE(seen.pending);
    EXPECT_EQ(seen.value, 2.5);
}

} // namespace child_process_test
