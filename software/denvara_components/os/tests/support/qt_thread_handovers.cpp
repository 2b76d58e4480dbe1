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
// Qt Network starts its HTTP thread ("QNetworkAccessManager thread") and at once moves its
// delegate there with QObject::moveToThread(). While the new thread has not yet run its
// start-up, moveToThread() leaves a note for it that the thread takes and frees when it
// starts; both under the QThread's own mutex, inside libQt6Core. So for calls made from
// libQt6Network, QThread::start() returns once the thread has emitted started(), which it
// does after that start-up, and says so to the sanitizer through a std::mutex: Qt Network
// then moves its delegate into a running thread, as it mostly does anyway.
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
    const QMetaObject::Connection connection = connect(
        this, &QThread::started, this,
        [start] {
            {
                const std::lock_guard lock(start->mutex);
                start->started = true;
            }
            start->changed.notify_all();
        },
        Qt::DirectConnection);
    qtOwn(this, priority);
    {
        std::unique_lock lock(start->mutex);
        start->changed.wait(lock, [&start] { return start->started; });
    }
    disconnect(connection);
}
#endif
