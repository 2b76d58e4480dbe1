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
#include <QObject>
#include <QThreadPool>

#include <atomic>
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

public slots:
    void take(int value) { taken += value; }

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

} // namespace qt_thread_handovers_test

#include "qt_thread_handovers_test.moc"
