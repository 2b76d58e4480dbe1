// Under the thread sanitizer, Qt's own part of a signal emitted on a thread other than the
// GUI thread is kept out of the sanitizer's sight (its queued calls go into Qt's posted-event
// lists under a mutex it cannot see), while every slot of ours that the emission calls
// directly is still watched. These show both halves: pool threads announcing to the GUI
// thread while it posts and takes its own events are no race, and a race of ours inside a
// slot called directly from such an emission is still reported, whichever way it was
// connected.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace qt_thread_handovers_test {

class Announcer : public QObject
{
    Q_OBJECT

signals:
    void announced(int value);
};

class Receiver : public QObject
{
    Q_OBJECT

public:
    int taken = 0;
    int events = 0;

    int noted = 0;

public slots:
    void take(int value) { taken += value; }
    void note() { ++noted; }

protected:
    void customEvent(QEvent*) override { ++events; }
};

#if defined(__SANITIZE_THREAD__)
namespace {

constexpr int POOL_THREADS = 4;
constexpr int ANNOUNCEMENTS = 200;

// Written on the test's thread and in a slot run on another one, with nothing between.
int unordered = 0;

// Emits once on a thread of its own while the calling thread writes `unordered`. The value
// is read back and becomes the exit code: a variable written but never read is dropped by
// the optimiser, writes and all, and there would be no race left to see.
int emitOnAnotherThreadWhileWriting(Announcer& announcer)
{
    std::thread other([&announcer] { emit announcer.announced(1); });
    unordered = 2;
    other.join();
    return unordered;
}

} // namespace
#endif

TEST(QtThreadHandovers, PoolThreadsAnnouncingToTheGuiThreadWhileItPostsItsOwnEventsIsNoRace)
{
#if !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "what the thread sanitizer sees of Qt's queued calls";
#else
    Announcer announcer;
    Receiver receiver;
    // Each announcement names a value its thread wrote just before, with nothing but the
    // queued call between the write and the read.
    std::vector<int> written(POOL_THREADS * ANNOUNCEMENTS, 0);
    int found = 0;
    QObject::connect(&announcer, &Announcer::announced, &receiver, [&](int index) {
        receiver.take(1);
        found += written[index] == index + 1 ? 1 : 0;
    });
    QThreadPool pool;
    pool.setMaxThreadCount(POOL_THREADS);
    std::atomic<int> done{0};
    for (int thread = 0; thread < POOL_THREADS; ++thread) {
        pool.start([&announcer, &done, &written, thread] {
            for (int i = 0; i < ANNOUNCEMENTS; ++i) {
                const int index = thread * ANNOUNCEMENTS + i;
                written[index] = index + 1;
                emit announcer.announced(index);
            }
            ++done;
        });
    }
    int posted = 0;
    while (done.load() < POOL_THREADS || receiver.taken < POOL_THREADS * ANNOUNCEMENTS) {
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        ++posted;
        QCoreApplication::processEvents();
    }
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.taken, POOL_THREADS * ANNOUNCEMENTS);
    EXPECT_EQ(found, POOL_THREADS * ANNOUNCEMENTS);
    EXPECT_EQ(receiver.events, posted);
#endif
}

// A slot called by its name from a pool thread (as the application's post-commit callback
// calls its own) is queued by Qt Core itself, into the same posted-event list. Nothing but
// those queued calls orders what each pool thread wrote before them for the GUI thread: the
// pool's waitForDone() waits under Qt's mutex.
TEST(QtThreadHandovers, PoolThreadsCallingAGuiThreadSlotByItsNameWhileItPostsItsOwnEventsIsNoRace)
{
#if !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "what the thread sanitizer sees of Qt's queued calls";
#else
    Receiver receiver;
    std::vector<int> written(POOL_THREADS * ANNOUNCEMENTS, 0);
    QThreadPool pool;
    pool.setMaxThreadCount(POOL_THREADS);
    for (int thread = 0; thread < POOL_THREADS; ++thread) {
        pool.start([&receiver, &written, thread] {
            for (int i = 0; i < ANNOUNCEMENTS; ++i) {
                const int index = thread * ANNOUNCEMENTS + i;
                written[index] = index + 1;
                QMetaObject::invokeMethod(&receiver, "note", Qt::QueuedConnection);
            }
        });
    }
    int posted = 0;
    while (receiver.noted < POOL_THREADS * ANNOUNCEMENTS) {
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        ++posted;
        QCoreApplication::processEvents();
    }
    pool.waitForDone();
    QCoreApplication::processEvents();
    int found = 0;
    for (int index = 0; index < POOL_THREADS * ANNOUNCEMENTS; ++index)
        found += written[index] == index + 1 ? 1 : 0;
    EXPECT_EQ(found, POOL_THREADS * ANNOUNCEMENTS);
    EXPECT_EQ(receiver.events, posted);
#endif
}

// A sender that goes on its own thread after the GUI thread ran its queued call (as an
// object deleted on its thread announces destroyed()) frees the connected function there.
// Qt counts the references to the function inside its own code, so only the hand-over
// that qt_thread_handovers.cpp makes visible orders the call before that free. The two
// threads wait for each other with relaxed atomics, which order nothing for the sanitizer.
TEST(QtThreadHandovers, ASenderDestroyedOnItsThreadAfterItsQueuedCallRanIsNoRace)
{
#if !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "what the thread sanitizer sees of Qt's queued calls";
#else
    Receiver receiver;
    std::atomic<bool> called{false};
    std::atomic<bool> delivered{false};
    int value = 0;
    std::thread other([&] {
        auto* announcer = new Announcer;
        QObject::connect(announcer, &Announcer::announced, &receiver, [&](int announced) {
            value = announced;
            called.store(true, std::memory_order_relaxed);
        });
        emit announcer->announced(3);
        // Once the GUI thread has delivered (and deleted) the queued call, the connection
        // holds the last reference to the function.
        while (!delivered.load(std::memory_order_relaxed))
            std::this_thread::yield();
        delete announcer;
    });
    while (!called.load(std::memory_order_relaxed))
        QCoreApplication::processEvents();
    delivered.store(true, std::memory_order_relaxed);
    other.join();
    EXPECT_EQ(value, 3);
#endif
}

// Qt counts the copies of a string's storage in the block itself, and whoever drops the last
// copy frees it. Here that is Qt Network (a network address keeps its scope's name, as a line
// edit keeps its text), after another thread dropped its own copy: only Qt's count orders the
// two, and the sanitizer sees it change only in our code. The threads wait for each other with
// a relaxed atomic, which orders nothing for the sanitizer.
TEST(QtThreadHandovers, AStringWhoseLastCopyQtDropsAfterAnotherThreadDroppedItsOwnIsNoRace)
{
#if !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "what the thread sanitizer sees of Qt's shared strings";
#else
    auto address = std::make_unique<QHostAddress>(QStringLiteral("fe80::1"));
    QString theirs;
    {
        const QString scope(64, QLatin1Char('s'));
        address->setScopeId(scope);
        ASSERT_EQ(address->scopeId(), scope);
        theirs = scope;
    }
    std::atomic<bool> dropped{false};
    std::thread other([&theirs, &dropped] {
        theirs = QString();
        dropped.store(true, std::memory_order_relaxed);
    });
    while (!dropped.load(std::memory_order_relaxed))
        std::this_thread::yield();
    // Qt Network drops the last copy, and frees the block.
    address.reset();
    other.join();
#endif
}

TEST(QtThreadHandoversDeathTest, ARaceInASlotCalledDirectlyFromAnotherThreadIsStillReported)
{
#if !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "what the thread sanitizer sees of Qt's queued calls";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sanitizer stops the program at its first report, with its own exit code.
    const auto reported = testing::ExitedWithCode(66);
    const char* const report = "ThreadSanitizer: data race";

    EXPECT_EXIT(
        {
            Announcer announcer;
            QObject::connect(&announcer, &Announcer::announced, &announcer, [](int value) { unordered = value; },
                             Qt::DirectConnection);
            std::exit(emitOnAnotherThreadWhileWriting(announcer));
        },
        reported, report)
        << "a function connected directly";

    EXPECT_EXIT(
        {
            Announcer announcer;
            // The write comes after a signal that the slot emits in turn, and its own slot.
            QObject::connect(&announcer, &Announcer::announced, &announcer, [](int value) {
                Announcer inner;
                Receiver receiver;
                QObject::connect(&inner, &Announcer::announced, &receiver, &Receiver::take, Qt::DirectConnection);
                emit inner.announced(value);
                unordered = receiver.taken;
            }, Qt::DirectConnection);
            std::exit(emitOnAnotherThreadWhileWriting(announcer));
        },
        reported, report)
        << "after a signal emitted inside the slot";

    EXPECT_EXIT(
        {
            Announcer announcer;
            Receiver receiver;
            QObject::connect(&announcer, SIGNAL(announced(int)), &receiver, SLOT(take(int)), Qt::DirectConnection);
            std::thread other([&announcer] { emit announcer.announced(1); });
            receiver.taken = 2;
            other.join();
            std::exit(0);
        },
        reported, report)
        << "a slot connected by its name";
#endif
}

// The free of a string's storage inside Qt is ordered only after what the other threads did
// before they changed its count of copies: a thread that writes into the storage without
// holding a copy (through a pointer kept from one) is still reported against that free.
TEST(QtThreadHandoversDeathTest, AWriteIntoAStringsStorageThatQtFreesIsStillReported)
{
#if !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "what the thread sanitizer sees of Qt's shared strings";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto address = std::make_unique<QHostAddress>(QStringLiteral("fe80::1"));
            address->setScopeId(QString(64, QLatin1Char('s')));
            // Valid while the address keeps the one copy left.
            auto* const kept = const_cast<QChar*>(address->scopeId().constData());
            std::atomic<bool> written{false};
            std::thread other([kept, &written] {
                kept[0] = QLatin1Char('o');
                written.store(true, std::memory_order_relaxed);
            });
            while (!written.load(std::memory_order_relaxed))
                std::this_thread::yield();
            address.reset();
            other.join();
            std::exit(0);
        },
        testing::ExitedWithCode(66), "ThreadSanitizer: data race")
        << "a write into the storage by a thread that held no copy";
#endif
}

// Qt's pool threads keep the pool's lists without our code on their stacks, and nothing
// in the suppressions names Qt's array growth: a string of ours grown on a pool thread of
// our own and on the calling thread, with nothing between, is reported, and many functions
// run on a pool of our own are no race by themselves.
TEST(QtThreadHandoversDeathTest, AStringOfOursGrownOnTwoThreadsIsStillReported)
{
#if !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "what the thread sanitizer sees of Qt's array growth";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        QThreadPool pool;
        pool.setMaxThreadCount(POOL_THREADS);
        std::atomic<int> ran{0};
        for (int i = 0; i < ANNOUNCEMENTS; ++i)
            pool.start([&ran] {
                QString own;
                for (int j = 0; j < 64; ++j)
                    own += QLatin1Char('x');
                ran.fetch_add(int(own.size() / 64));
            });
        pool.waitForDone();
        EXPECT_EQ(ran.load(), ANNOUNCEMENTS);
    }
    EXPECT_EXIT(
        {
            // Each append outgrows the storage, so Qt reallocates it: the pool thread the
            // block this thread made, and this thread the block the pool thread made.
            QString shared(8, QLatin1Char('s'));
            std::atomic<bool> grown{false};
            QThreadPool pool;
            pool.start([&] {
                shared.append(QString(4096, QLatin1Char('p')));
                // A relaxed store orders nothing: the sanitizer still sees two unordered writers.
                grown.store(true, std::memory_order_relaxed);
            });
            while (!grown.load(std::memory_order_relaxed))
                std::this_thread::yield();
            shared.append(QString(65536, QLatin1Char('m')));
            pool.waitForDone();
            std::exit(int(shared.size() % 2));
        },
        testing::ExitedWithCode(66), "ThreadSanitizer: data race")
        << "a string grown on a pool thread of ours and then on the calling thread";
#endif
}

} // namespace qt_thread_handovers_test

#include "qt_thread_handovers_test.moc"
