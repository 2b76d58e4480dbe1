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
// needed. Our code never runs on that thread, so no race of ours is hidden by it. The
// ignoring lasts until the thread has ended QThread's own clean-up, which deletes the
// objects living in it after finished(). (An ignored thread's frees are not counted, and
// what it allocates is not taken for a write.) Qt GUI's file-system model (the file dialog
// uses one) has a thread of the same kind, QFileInfoGatherer, which reads file facts and
// sends them as queued calls: it is started, and ignored, the same way. (We set no icon
// provider, the one thing of ours that thread could run.) So is Qt QML's type loader
// thread ("QQmlThread"), which reads and compiles QML for an engine: the engine's thread
// hands it the documents to load, and it hands back what it compiled, as messages in a
// list under a mutex of Qt QML's own; the thread is woken by a posted event only when the
// list was empty, so a message added while it works is taken with no order the sanitizer
// can see, and the documents' storage that it frees or fills is reported. It runs none of
// our code (we install no URL interceptor, network factory or QML plugin; image providers
// run on a thread of their own).
//
// Every thread posts to the GUI thread's objects through QCoreApplication::postEvent(),
// which inserts the event into that thread's posted-event list under the list's mutex
// (inside libQt6Core, unseen). Two threads posting at once (the playback thread's state
// events while the GUI thread's own widgets post theirs) are then reported as a race on
// the list's storage, with only Qt's unnamed insertion and our callers on the stacks. So
// for the calls that come through the symbol (our code and the other Qt libraries; Qt
// Core's own calls go straight to its definition), the accesses made inside postEvent()
// are ignored: it runs none of our code. The event's own hand-over is made visible
// instead: the poster releases the event's address before the call, and the receiving
// thread acquires it as Qt delivers the event (Qt's event-notify callback, which
// QCoreApplication runs for every event before the receiver gets it). Without that, only
// Qt's wake-up of the receiving thread (a write to its event descriptor, which the
// sanitizer does see) ordered the two, and Qt writes none while that thread is awake.
//
// A signal emitted on a thread other than the GUI thread (a pool thread announcing a result)
// reaches receivers in other threads as queued calls that Qt Core makes and posts itself,
// inside QMetaObject::activate(), past the postEvent() above. Two pool threads announcing at
// once, or one announcing while the GUI thread takes or removes its posted events, were then
// reported on the posted-event list's storage, with only Qt's unnamed insertion and our
// emitting function on the stacks. So an activation on such a thread (for the calls that
// come through the symbol: our signals and those of the other Qt libraries) has its memory
// accesses ignored while Qt runs its own code in it (its locking is still seen), and watched
// again for every slot of ours that it calls directly: the functions and member functions
// we connect are wrapped, as they are connected, in a slot object of this file that ends the
// ignoring for the call, and the slots Qt calls by their index (string connections) are
// delimited by Qt Core's signal-spy hooks, the ones its test library's signal dumper uses.
// The emitting thread releases the sender's address and the wrapper acquires it before each
// call, queued or direct, as Qt's posted-event mutex orders the queued ones. The slot object
// itself is handed over the same way: the connecting thread releases it once it is made,
// and every call, comparison and its end acquire it first (a connection made on one thread
// is called and dropped on others). Qt counts the references to a slot object inside its
// own code, and the last one to go (a queued call's event, or the connection when its
// sender or receiver goes) may be on another thread than a call that ran: each call
// releases the slot object's end once it returns, and its end acquires all of them.
// Nothing of ours then runs ignored: a queued call runs later on its receiver's thread, and
// a direct one between the hooks or inside the wrapper. The GUI thread's activations are
// left as they are (they run QML's signal handlers, which call our code unwrapped).
//
// QThreadPool::start(std::function) hands the function to a pool thread. A thread that is
// new has it through pthread_create(), which the sanitizer sees; a thread that waits in the
// pool for more work (one a test before left idle) is woken under the pool's mutex, inside
// libQt6Core, and the function's captures, written by the starting thread, are then
// reported as read without order by the pool thread. So for the calls that come through
// the symbol, the function is wrapped in a runnable of this file: the starting thread
// releases the runnable's address once it is built, and the pool thread acquires it as the
// first act of its run(), before the captures are read (Qt deletes the runnable after
// run() on that thread). Qt's own version does just this: it makes a runnable that deletes
// itself and starts it with the priority given. The threads of every pool (Qt's global one
// and the pools of our own, such as the frame builders') also keep the pool's own lists, of
// queued runnables and of waiting and expired threads, under that mutex: a thread puts
// itself back into them after each runnable and takes itself out when it expires, moving
// the lists' storage about, which was reported between two pool threads with only Qt's
// frames (its array growth) on the stacks. So a pool thread ignores its memory accesses
// from the end of each function of ours (after its captures are destroyed) until it starts
// the next one (its locking is still seen), and our runnables are run as such functions, so
// that none runs on a thread still ignoring. Qt's array growth called from our own code is
// then still watched, on pool threads as on any other.
//
// Qt's strings, byte arrays and lists share one block of storage between their copies, and
// count the copies in an atomic at the block's start: whoever drops the last copy frees the
// block, and the count's acquire and release order every thread's use of the block before
// that free. A copy dropped in our code is seen (Qt's inline code that changes the count is
// compiled into ours); one dropped inside Qt's libraries is not. So when the playback thread
// dropped its copy of an archive object's text and the GUI thread then deleted the line
// edit that held the last one, the free inside Qt Widgets was reported against the playback
// thread's decrement of the count, with no frame of ours on the freeing side. Qt frees such a
// block only through QArrayData::deallocate(), which Qt's other libraries call through the
// symbol (Qt Core's own calls go straight to its definition): so here the freeing thread first
// acquires the block's address, where every thread that changed the count released, as Qt's
// own last decrement does. Nothing is ignored, and for our own frees it adds nothing: a block
// written or grown on two threads without order is reported as before.
//
// QProcess starts its child with a vfork-like clone() (CLONE_VM | CLONE_VFORK): the child
// runs in the parent's memory until it execs. The sanitizer's clone() handling takes every
// clone that is no thread for a fork: it raises the calling thread's ignore counts before,
// lowers them in the child (the parent's own, in that shared memory) and again in the
// parent after. The calling thread is then left ignoring its interceptors, so none of its
// later locking is seen and every hand-over it makes under a mutex is reported as a race.
// So such a clone is made a plain fork-like one here (the child gets a copy of the memory
// and the parent goes on at once); QProcess learns about the child's start through its
// pipe either way, as it does where it forks.
//
// Debian's Lua is C, built with _FORTIFY_SOURCE: a Lua error jumps back to its protected
// call with __longjmp_chk(), which the sanitizer does not intercept (it does intercept the
// _setjmp() that Lua calls first). The sanitizer's own stack of our functions is then not
// unwound to the protected call: the frames of our functions that raised the error stay on
// it, every later report of that thread shows them below its real frames, and a long run
// with many script errors grows it without end. So Lua's jumps (and only Lua's) go through
// longjmp(), which the sanitizer intercepts and unwinds; they lose only glibc's check that
// the jump goes up the stack, which Lua's own protected calls keep anyway. The other callers
// keep glibc's checked jump, which the sanitizer does not see: so this function itself is
// not instrumented, or its own frame would stay on the sanitizer's stack at each of their
// jumps. Qt's raster engine jumps so whenever the cells of an antialiased fill or stroke
// outgrow its pool, some thousand times in a window test: the stack then grew without end,
// every allocation stored a new and longer copy of it (gigabytes within a minute) and the
// allocations became ever slower.
#if defined(__SANITIZE_THREAD__)
#include <QArrayData>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <dlfcn.h>
#include <sched.h>
#include <setjmp.h>
#include <sys/types.h>

#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// The thread sanitizer's own, not declared in its headers.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);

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

// A thread must not end while ignored, but Qt's HTTP thread frees the objects that lived
// in it (its HTTP delegates and connection cache, deleted later) after it emitted
// finished(), when QThread's own clean-up sends the deferred deletes. C++ destructors of
// thread-local objects run once the thread's function has returned, so after all of that,
// and before the sanitizer's own end of the thread (a thread-specific-data destructor).
void endIgnoringAtThreadExit()
{
    struct EndIgnore
    {
        bool armed = false;
        ~EndIgnore()
        {
            if (armed)
                __tsan_ignore_thread_end();
        }
    };
    thread_local EndIgnore endIgnore;
    endIgnore.armed = true;
}

// On the receiving thread, for every event Qt delivers: what the poster did before posting
// it happened before (a no-op for events that were sent, not posted).
bool acquireDeliveredEvent(void** data)
{
    __tsan_acquire(data[1]);
    if (static_cast<QEvent*>(data[1])->type() == QEvent::MetaCall)
        __tsan_acquire(data[0]);
    return false;
}

const bool deliveredEventsAcquired = QInternal::registerCallback(QInternal::EventNotifyCallback, &acquireDeliveredEvent);

// On a pool thread: whether its memory accesses are ignored, as they are while it runs Qt's
// own code between two of our functions. Ended before the thread ends.
struct PoolBookkeeping
{
    bool ignoring = false;
    ~PoolBookkeeping()
    {
        if (ignoring)
            __tsan_ignore_thread_end();
    }
};
thread_local PoolBookkeeping poolBookkeeping;

// A function started on a QThreadPool; its address, released by the starting thread, is
// acquired by the pool thread before anything else of it is read. The pool thread's
// accesses are ignored from the end of the function (its captures destroyed first, still
// watched) to the start of the next one of ours.
class HandedOverFunction final : public QRunnable
{
public:
    explicit HandedOverFunction(std::function<void()> function) : m_function(std::move(function)) {}

    void run() override
    {
        if (poolBookkeeping.ignoring) {
            __tsan_ignore_thread_end();
            poolBookkeeping.ignoring = false;
        }
        __tsan_acquire(this);
        m_function();
        m_function = nullptr;
        poolBookkeeping.ignoring = true;
        __tsan_ignore_thread_begin();
    }

private:
    std::function<void()> m_function;
};

QThreadPool* qtsGlobalPool()
{
    static const auto qtOwn = qtCoreFunction<QThreadPool* (*)()>("_ZN11QThreadPool14globalInstanceEv");
    return qtOwn();
}

void qtsStart(QThreadPool* pool, QRunnable* runnable, int priority)
{
    static const auto qtOwn = qtCoreFunction<void (*)(QThreadPool*, QRunnable*, int)>("_ZN11QThreadPool5startEP9QRunnablei");
    qtOwn(pool, runnable, priority);
}

} // namespace

QThreadPool* QThreadPool::globalInstance()
{
    if (isIn(__builtin_return_address(0), "libQt6Gui.so"))
        return nullptr;
    return qtsGlobalPool();
}

void QThread::start(Priority priority)
{
    static const auto qtOwn = qtCoreFunction<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
    const void* caller = __builtin_return_address(0);
    const bool qtsOwnThread = isIn(caller, "libQt6Network.so")
        || (isIn(caller, "libQt6Gui.so") && std::strcmp(metaObject()->className(), "QFileInfoGatherer") == 0)
        || (isIn(caller, "libQt6Qml.so") && objectName() == QLatin1String("QQmlThread"));
    if (!qtsOwnThread || isRunning()) {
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
            // On the new thread, which runs nothing but Qt's own code.
            __tsan_ignore_thread_begin();
            endIgnoringAtThreadExit();
            const std::lock_guard lock(start->mutex);
            start->started = true;
            start->changed.notify_all();
        },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    qtOwn(this, priority);
    std::unique_lock lock(start->mutex);
    start->changed.wait(lock, [&start] { return start->started; });
}

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    static const auto qtOwn =
        qtCoreFunction<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(event);
    __tsan_ignore_thread_begin();
    qtOwn(receiver, event, priority);
    __tsan_ignore_thread_end();
}

// QMetaObject::invokeMethod() with a function queues the function for the object's thread
// in an event Qt Core makes and posts itself, past the postEvent() above. For a call that
// queues (the connection asks it, or the object lives in another thread), nothing of ours
// runs inside, so the accesses are ignored as in postEvent(), and the caller releases the
// object's address, which the object's thread acquires as it is delivered a metacall.
bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type, void* ret)
{
    static const auto qtOwn = qtCoreFunction<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    const Qt::ConnectionType kind = Qt::ConnectionType(type & ~Qt::UniqueConnection & ~Qt::SingleShotConnection);
    const bool queues = object
        && (kind == Qt::QueuedConnection
            || (kind == Qt::AutoConnection && object->thread() != QThread::currentThread()));
    if (!queues)
        return qtOwn(object, slot, type, ret);
    __tsan_release(object);
    __tsan_ignore_thread_begin();
    const bool invoked = qtOwn(object, slot, type, ret);
    __tsan_ignore_thread_end();
    return invoked;
}

// QMetaObject::invokeMethod() with a method's name (as the application object's post-commit
// callback calls its virtual slot from whichever thread committed) posts the call too, in
// an event Qt Core makes itself inside the same library, past the postEvent() above: a pool
// thread's commit was reported on the GUI thread's posted-event list, against the GUI
// thread's own posting, with only Qt's unnamed insertion and our callback on the stacks.
// For a call that queues and passes no arguments, nothing of ours runs inside (Qt looks the
// name up in the tables moc wrote and posts an event of its own), so it is ignored as in
// invokeMethodImpl(), with the same release of the object. A call with arguments is left
// watched: Qt copies them into its event with their types' copy constructors, which may be
// ours.
bool QMetaObject::invokeMethod(QObject* object, const char* member, Qt::ConnectionType type, QGenericReturnArgument ret,
                               QGenericArgument val0, QGenericArgument val1, QGenericArgument val2, QGenericArgument val3,
                               QGenericArgument val4, QGenericArgument val5, QGenericArgument val6, QGenericArgument val7,
                               QGenericArgument val8, QGenericArgument val9)
{
    static const auto qtOwn = qtCoreFunction<bool (*)(
        QObject*, const char*, Qt::ConnectionType, QGenericReturnArgument, QGenericArgument, QGenericArgument,
        QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
        QGenericArgument, QGenericArgument)>("_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturn"
                                             "Argument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_");
    const Qt::ConnectionType kind = Qt::ConnectionType(type & ~Qt::UniqueConnection & ~Qt::SingleShotConnection);
    const bool queues = object
        && (kind == Qt::QueuedConnection
            || (kind == Qt::AutoConnection && object->thread() != QThread::currentThread()));
    // Qt takes the arguments up to the first without a type name.
    const bool withArguments = val0.name() != nullptr;
    if (!queues || withArguments)
        return qtOwn(object, member, type, ret, val0, val1, val2, val3, val4, val5, val6, val7, val8, val9);
    __tsan_release(object);
    __tsan_ignore_thread_begin();
    const bool invoked = qtOwn(object, member, type, ret, val0, val1, val2, val3, val4, val5, val6, val7, val8, val9);
    __tsan_ignore_thread_end();
    return invoked;
}

namespace
{

// The GUI thread: static initialisation runs on it.
const Qt::HANDLE guiThreadId = QThread::currentThreadId();

// Whether this thread ignores its memory accesses for Qt's part of an activation.
thread_local bool ignoringActivation = false;

// Around a slot of ours that Qt calls inside an ignored activation: watched, then ignored
// again.
class WatchedSlotCall
{
public:
    WatchedSlotCall() : m_wasIgnoring(ignoringActivation)
    {
        if (m_wasIgnoring) {
            ignoringActivation = false;
            __tsan_ignore_thread_end();
        }
    }
    ~WatchedSlotCall()
    {
        if (m_wasIgnoring) {
            __tsan_ignore_thread_begin();
            ignoringActivation = true;
        }
    }
    WatchedSlotCall(const WatchedSlotCall&) = delete;
    WatchedSlotCall& operator=(const WatchedSlotCall&) = delete;

private:
    const bool m_wasIgnoring;
};

// A function or member function connected by our code, called through the connected slot
// object inside a watched call. Comparing (disconnecting, unique connections) asks the
// wrapped one.
class WatchedSlotObject final : public QtPrivate::QSlotObjectBase
{
public:
    WatchedSlotObject(const QObject* sender, QtPrivate::QSlotObjectBase* wrapped)
        : QSlotObjectBase(&impl), m_sender(sender), m_wrapped(wrapped)
    {
    }

private:
    ~WatchedSlotObject() = default;

    static void impl(int which, QSlotObjectBase* self, QObject* receiver, void** arguments, bool* result)
    {
        auto* const watched = static_cast<WatchedSlotObject*>(self);
        // Made on the connecting thread before Qt saw it.
        __tsan_acquire(watched);
        switch (which) {
        case Destroy:
            // After every call, on whichever thread each ran.
            __tsan_acquire(watched->callsEnded());
            watched->m_wrapped->destroyIfLastRef();
            delete watched;
            break;
        case Call: {
            {
                const WatchedSlotCall call;
                // Directly or queued: what the sender's thread did before it emitted happened
                // before (Qt's posted-event mutex orders a queued call so).
                __tsan_acquire(const_cast<QObject*>(watched->m_sender));
                watched->m_wrapped->call(receiver, arguments);
            }
            // Released on an address of its own, so that two calls on two threads stay
            // unordered for each other.
            __tsan_release(watched->callsEnded());
            break;
        }
        case Compare:
            *result = watched->m_wrapped->compare(arguments);
            break;
        default:
            break;
        }
    }

    // What the calls release as they end and the slot object's end acquires.
    void* callsEnded() { return &m_callsEnded; }

    // Only its address is used, as the emitting thread's release (the sender may be gone by
    // the time a queued call is delivered).
    const QObject* const m_sender;
    char m_callsEnded = 0;
    QtPrivate::QSlotObjectBase* const m_wrapped;
};

// The slots called by index nest; each slot_end undoes its own slot_begin.
thread_local std::vector<bool> indexedSlotsEndedIgnoring;

void indexedSlotBegins(QObject*, int, void**)
{
    indexedSlotsEndedIgnoring.push_back(ignoringActivation);
    if (ignoringActivation) {
        ignoringActivation = false;
        __tsan_ignore_thread_end();
    }
}

void indexedSlotEnds(QObject*, int)
{
    if (indexedSlotsEndedIgnoring.empty())
        return;
    const bool endedIgnoring = indexedSlotsEndedIgnoring.back();
    indexedSlotsEndedIgnoring.pop_back();
    if (endedIgnoring) {
        __tsan_ignore_thread_begin();
        ignoringActivation = true;
    }
}

} // namespace

// Qt Core's signal-spy hooks, as Qt Core defines them (its test library's signal dumper sets
// them; our test programs do not use it).
struct QSignalSpyCallbackSet
{
    using BeginCallback = void (*)(QObject* caller, int signalOrMethodIndex, void** arguments);
    using EndCallback = void (*)(QObject* caller, int signalOrMethodIndex);
    BeginCallback signal_begin_callback;
    BeginCallback slot_begin_callback;
    EndCallback signal_end_callback;
    EndCallback slot_end_callback;
};
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callbacks);

namespace
{
const bool indexedSlotsWatched = [] {
    static QSignalSpyCallbackSet callbacks{nullptr, &indexedSlotBegins, nullptr, &indexedSlotEnds};
    qt_register_signal_spy_callbacks(&callbacks);
    return true;
}();
} // namespace

void QMetaObject::activate(QObject* sender, const QMetaObject* metaObject, int localSignalIndex, void** arguments)
{
    static const auto qtOwn = qtCoreFunction<void (*)(QObject*, const QMetaObject*, int, void**)>(
        "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    if (ignoringActivation || QThread::currentThreadId() == guiThreadId) {
        qtOwn(sender, metaObject, localSignalIndex, arguments);
        return;
    }
    __tsan_release(sender);
    ignoringActivation = true;
    __tsan_ignore_thread_begin();
    qtOwn(sender, metaObject, localSignalIndex, arguments);
    __tsan_ignore_thread_end();
    ignoringActivation = false;
}

QMetaObject::Connection QObject::connectImpl(const QObject* sender, void** signal, const QObject* receiver, void** slotPointer,
                                             QtPrivate::QSlotObjectBase* slotObject, Qt::ConnectionType type,
                                             const int* types, const QMetaObject* senderMetaObject)
{
    static const auto qtOwn = qtCoreFunction<QMetaObject::Connection (*)(
        const QObject*, void**, const QObject*, void**, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, const int*,
        const QMetaObject*)>("_ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject");
    if (slotObject) {
        slotObject = new WatchedSlotObject(sender, slotObject);
        __tsan_release(slotObject);
    }
    return qtOwn(sender, signal, receiver, slotPointer, slotObject, type, types, senderMetaObject);
}

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    if (!functionToRun)
        return;
    auto* const runnable = new HandedOverFunction(std::move(functionToRun));
    __tsan_release(runnable);
    qtsStart(this, runnable, priority);
}

void QThreadPool::start(QRunnable* runnable, int priority)
{
    // Our runnables run as functions, so that none of them is run on a pool thread that
    // still ignores Qt's bookkeeping.
    if (!runnable || isIn(__builtin_return_address(0), "libQt6")) {
        qtsStart(this, runnable, priority);
        return;
    }
    start(
        [runnable] {
            const bool deleteAfter = runnable->autoDelete();
            runnable->run();
            if (deleteAfter)
                delete runnable;
        },
        priority);
}

void QArrayData::deallocate(QArrayData* data, qsizetype objectSize, qsizetype alignment) noexcept
{
    static const auto qtOwn =
        qtCoreFunction<void (*)(QArrayData*, qsizetype, qsizetype)>("_ZN10QArrayData10deallocateEPS_xx");
    // The count is the block's first member: its last decrement, wherever it ran, is ordered
    // after every thread's change of it.
    if (data)
        __tsan_acquire(data);
    qtOwn(data, objectSize, alignment);
}

extern "C" __attribute__((noreturn, no_sanitize("thread"))) void __longjmp_chk(jmp_buf environment, int value)
{
    using LongJmpChk = void (*)(jmp_buf, int);
    static const auto glibcs = reinterpret_cast<LongJmpChk>(dlsym(RTLD_NEXT, "__longjmp_chk"));
    if (isIn(__builtin_return_address(0), "liblua"))
        longjmp(environment, value);
    if (!glibcs) {
        std::fprintf(stderr, "qt_thread_handovers: __longjmp_chk is missing\n");
        std::abort();
    }
    glibcs(environment, value);
    __builtin_unreachable();
}

extern "C" int clone(int (*function)(void*), void* stack, int flags, void* argument, ...)
{
    // The optional arguments, passed on as they came (the callee reads only those its
    // flags name).
    va_list more;
    va_start(more, argument);
    pid_t* parentTid = va_arg(more, pid_t*);
    void* tls = va_arg(more, void*);
    pid_t* childTid = va_arg(more, pid_t*);
    va_end(more);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    if (!next) {
        std::fprintf(stderr, "qt_thread_handovers: clone is missing\n");
        std::abort();
    }
    if ((flags & (CLONE_VM | CLONE_VFORK)) == (CLONE_VM | CLONE_VFORK) && !(flags & CLONE_THREAD))
        flags &= ~(CLONE_VM | CLONE_VFORK);
    return next(function, stack, flags, argument, parentTid, tls, childTid);
}
#endif
