// Linked into every test executable of a thread-sanitizer build (see sanitizer_options.cpp).
//
// Qt GUI's raster engine splits large fills, image conversions, colour transforms and
// smooth scalings over QThreadPool::globalInstance(): each slice is queued to the pool and
// the painting thread waits on a QSemaphore for all of them. Debian's Qt is not built with
// the thread sanitizer and its pool queue, mutexes and semaphores wait on futexes inside the
// library, so the sanitizer sees none of that order and reports the slices' closures, the
// pool's queue and the image memory as races, with every access inside libQt6Gui and
// libQt6Core. No suppression can name them without also naming our own painting, and
// Qt 6.4 has no switch for it.
//
// Every one of those places in Qt GUI paints on the calling thread when there is no global
// pool (it checks the pointer first, as it must after application shutdown). So here, and
// only for calls made from libQt6Gui itself, QThreadPool::globalInstance() answers that
// there is none: the test programs then paint exactly what they paint otherwise, one slice
// after the other on the painting thread. Every other caller (our code, Qt Concurrent) gets
// Qt's global pool as usual, so races of our own code around the pool are still seen.
//
// Qt Network runs its HTTP work on a thread of its own ("QNetworkAccessManager thread"),
// which runs only Qt's code and talks to the rest through Qt's event queue: its replies
// are queued calls that it allocates and the receiving thread deletes. The order of that
// queue (a mutex inside libQt6Core) is invisible to the sanitizer, and the accesses on
// both sides are inside Qt, so no suppression can name them. So for calls made from
// libQt6Network, QThread::start() makes the new thread tell the sanitizer, as its first
// act, to leave its memory accesses alone (__tsan_ignore_thread_begin(); its locking is
// still seen), and returns only once the thread has emitted started(): the start-up note
// that QObject::moveToThread() leaves for a thread that has not run yet is then never
// needed. Our code never runs on that thread, so no race of ours is hidden by it. (The
// sanitizer still counts that thread's frees: memory our thread allocates and Qt's HTTP
// thread frees is still reported.)
#if defined(__SANITIZE_THREAD__)
#include <QThread>
#include <QThreadPool>

#include <dlfcn.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

// The thread sanitizer's own, not declared in its headers.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace
{

// Whether the code at the address is in the library whose file name starts so.
bool isIn(const void* address, const char* library)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname)
        return false;
    const char* slash = std::strrchr(info.dli_fname, '/');
    const char* name = slash ? slash + 1 : info.dli_fname;
    return std::strncmp(name, library, std::strlen(library)) == 0;
}

// Qt's own definition of the function that this file stands in for.
template<typename Function>
Function qtCoreFunction(const char* mangledName)
{
    void* symbol = dlvsym(RTLD_NEXT, mangledName, "Qt_6");
    if (!symbol) {
        std::fprintf(stderr, "qt_thread_handovers: %s is missing from QtCore\n", mangledName);
        std::abort();
    }
    return reinterpret_cast<Function>(symbol);
}

} // namespace

QThreadPool* QThreadPool::globalInstance()
{
    if (isIn(__builtin_return_address(0), "libQt6Gui.so"))
        return nullptr;
    static const auto qtOwn = qtCoreFunction<QThreadPool* (*)()>("_ZN11QThreadPool14globalInstanceEv");
    return qtOwn();
}

void QThread::start(Priority priority)
{
    static const auto qtOwn = qtCoreFunction<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
    if (!isIn(__builtin_return_address(0), "libQt6Network.so") || isRunning()) {
        qtOwn(this, priority);
        return;
    }
    struct Start
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool started = false;
    };
    const auto start = std::make_shared<Start>();
    // A single-shot connection: Qt drops it on the new thread as it emits started(), and the
    // slot touches its capture only under the mutex, which the waiting caller takes after.
    connect(
        this, &QThread::started, this,
        [start] {
            // On the new thread, which runs nothing but Qt Network's own code.
            __tsan_ignore_thread_begin();
            const std::lock_guard lock(start->mutex);
            start->started = true;
            start->changed.notify_all();
        },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    // A thread must not end while ignored; finished() is emitted on it, before it ends.
    connect(
        this, &QThread::finished, this, [] { __tsan_ignore_thread_end(); },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    qtOwn(this, priority);
    std::unique_lock lock(start->mutex);
    start->changed.wait(lock, [&start] { return start->started; });
}
#endif
