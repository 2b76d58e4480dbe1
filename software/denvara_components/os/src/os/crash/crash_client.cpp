#include "os/crash/crash_client.h"

#include "os/crash/crash_handler.h"
#include "os/crash/crash_monitor_protocol.h"
#include "os/crash/crash_paths.h"
#include "os/crash/shared_client_info.h"
#include "os/debug_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSharedMemory>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(crashClientLog, "os.crash", QtInfoMsg)

namespace crash_client_detail {

// Qt's shared-memory error numbers, which the monitor's users know from the messages.
int sharedMemoryErrorCode(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return QSharedMemory::PermissionDenied;
    case EINVAL: return QSharedMemory::InvalidSize;
    case ENAMETOOLONG: return QSharedMemory::KeyError;
    case EEXIST: return QSharedMemory::AlreadyExists;
    case ENOENT: return QSharedMemory::NotFound;
    case ENOMEM:
    case ENOSPC:
    case EMFILE:
    case ENFILE: return QSharedMemory::OutOfResources;
    default: return QSharedMemory::UnknownError;
    }
}

// Removes the shared-memory object of that name when it belongs to this user; names are
// shared by every user of the machine, and another's is left alone.
bool removeIfOwn(const QByteArray& name)
{
    const int fd = ::shm_open(name.constData(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return errno == ENOENT;
    struct stat status{};
    const bool own = ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid();
    ::close(fd);
    return own && (::shm_unlink(name.constData()) == 0 || errno == ENOENT);
}

// The process's one shared-memory object.
class SharedInfoMemory
{
public:
    explicit SharedInfoMemory(const QString& key) : m_name(QFile::encodeName(sharedMemoryName(key))) {}

    ~SharedInfoMemory()
    {
        if (m_data)
            ::munmap(m_data, m_size);
        if (createdByThisProcess())
            ::shm_unlink(m_name.constData());
    }

    // A forked child inherits the mapping but must leave the name to its parent.
    bool createdByThisProcess() const { return m_creator != 0 && m_creator == ::getpid(); }

    uint8_t* attach(size_t size)
    {
        std::lock_guard lock(m_mutex);
        if (m_data)
            return m_data;

        // A block already under this process's name was left by an ended process
        // that had the same id (killed, or a power loss): a live process never shares
        // an id. Its contents describe that other process, so it is never taken as it
        // is: one of this user's is removed and made anew, zero filled.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int fd = ::shm_open(m_name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                if (::ftruncate(fd, off_t(size)) != 0 || !map(fd, size)) {
                    const int error = errno;
                    ::close(fd);
                    ::shm_unlink(m_name.constData());
                    qDebug("Failed to create SharedClientInfo shared memory: %d", sharedMemoryErrorCode(error));
                    return nullptr;
                }
                ::close(fd);
                m_creator = ::getpid();
                std::memset(m_data, 0, size); // a fresh segment reads zero already; this states it
                return m_data;
            }
            if (errno != EEXIST || attempt > 0 || !removeIfOwn(m_name))
                break;
        }
        qDebug("Failed to create SharedClientInfo shared memory: %d",
               sharedMemoryErrorCode(errno == EEXIST ? EACCES : errno));
        return nullptr;
    }

    uint8_t* data()
    {
        std::lock_guard lock(m_mutex);
        return m_data;
    }

    const QByteArray& name() const { return m_name; }

private:
    bool map(int fd, size_t size)
    {
        void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED)
            return false;
        m_data = static_cast<uint8_t*>(memory);
        m_size = size;
        return true;
    }

    std::mutex m_mutex;
    QByteArray m_name;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    pid_t m_creator = 0;
};

std::once_flag sharedInfoOnce;
std::unique_ptr<SharedInfoMemory> sharedInfoMemory;

// The key set at start-up; read by whoever fills the block.
std::mutex sharedKeyMutex;
QString sharedKey;

// Waits for the monitor to say it is ready; a timeout simply ends the wait.
void waitForMonitor(const QString& serviceName)
{
    const QByteArray name = crashSemaphoreName(serviceName, qint64(::getpid())).toUtf8();
    sem_t* semaphore = ::sem_open(name.constData(), O_CREAT, 0600, 0);
    if (semaphore == SEM_FAILED)
        return;
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += CRASH_MONITOR_READY_TIMEOUT_MS / 1000;
    deadline.tv_nsec += long(CRASH_MONITOR_READY_TIMEOUT_MS % 1000) * 1000000;
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000;
    }
    while (::sem_clockwait(semaphore, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR) {
    }
    ::sem_close(semaphore);
    // Named semaphores outlive their users here; the name has served its purpose.
    ::sem_unlink(name.constData());
}

} // namespace crash_client_detail

namespace crash_client_detail {

// The id at the end of a name made for a process ("<prefix><pid>"), or 0.
qint64 processIdOf(const QString& name, const QString& prefix)
{
    bool isNumber = false;
    const qint64 processId = name.mid(prefix.size()).toLongLong(&isNumber);
    if (!isNumber || processId <= 0 || processId > std::numeric_limits<pid_t>::max()
        || name != prefix + QString::number(processId))
        return 0;
    return processId;
}

// A process that is still there, or one of another user (EPERM), keeps its names.
bool hasEnded(qint64 processId)
{
    return ::kill(pid_t(processId), 0) != 0 && errno == ESRCH;
}

} // namespace crash_client_detail

int CrashClient::removeLeftoversOfEndedProcesses(const QString& serviceName, const QString& sharedMemoryFolder)
{
    using namespace crash_client_detail;
    int removed = 0;
    const QString blockPrefix = QString::fromLatin1(SharedClientInfo::KEY_PREFIX);
    const QDir folder(sharedMemoryFolder);
    for (const QString& name : folder.entryList({blockPrefix + QLatin1Char('*')}, QDir::Files | QDir::System)) {
        const qint64 processId = processIdOf(name, blockPrefix);
        if (processId != 0 && hasEnded(processId) && removeIfOwn(QFile::encodeName(sharedMemoryName(name))))
            ++removed;
    }
    // A process killed while it waited for its monitor leaves the semaphore too; the
    // C library keeps a named semaphore as "sem.<name>" in the same folder.
    const QString semaphorePrefix = crashSemaphoreName(serviceName, 0).chopped(1).mid(1);
    if (serviceName.isEmpty())
        return removed;
    for (const QString& file : folder.entryList({QStringLiteral("sem.") + semaphorePrefix + QLatin1Char('*')},
                                                QDir::Files | QDir::System)) {
        const QString name = file.mid(4);
        const qint64 processId = processIdOf(name, semaphorePrefix);
        struct stat status{};
        if (processId == 0 || !hasEnded(processId)
            || ::lstat(QFile::encodeName(folder.filePath(file)).constData(), &status) != 0
            || status.st_uid != ::geteuid())
            continue;
        if (::sem_unlink(QFile::encodeName(QLatin1Char('/') + name).constData()) == 0)
            ++removed;
    }
    return removed;
}

CrashClient::CrashClient() = default;

CrashClient::~CrashClient() = default;

uint8_t* CrashClient::attachSharedInfo(size_t size, const QString& key)
{
    using namespace crash_client_detail;
    std::call_once(sharedInfoOnce, [&key] { sharedInfoMemory = std::make_unique<SharedInfoMemory>(key); });
    return sharedInfoMemory->attach(size);
}

uint8_t* CrashClient::sharedInfo()
{
    using namespace crash_client_detail;
    return sharedInfoMemory ? sharedInfoMemory->data() : nullptr;
}

void CrashClient::setSharedMemoryKey(uint32_t processId)
{
    using namespace crash_client_detail;
    const QString key = sharedClientInfoKey(qint64(processId));
    {
        std::lock_guard lock(sharedKeyMutex);
        sharedKey = key;
    }
    attachSharedInfo(SharedClientInfo::SIZE, key);
}

QString CrashClient::sharedMemoryKey()
{
    using namespace crash_client_detail;
    std::lock_guard lock(sharedKeyMutex);
    return sharedKey;
}

uint8_t* crashReportingContext()
{
    const QString key = CrashClient::sharedMemoryKey();
    if (key.isEmpty())
        return nullptr;
    return CrashClient::attachSharedInfo(SharedClientInfo::SIZE, key);
}

bool CrashClient::isConnectedToMonitor() const
{
    return m_handler && m_handler->isOutOfProcess();
}

CrashClient& CrashClient::start(CrashClient& client, const QString& monitorFolder, const QString& monitorFileName,
                                const QString& serviceName)
{
    using namespace crash_client_detail;
    client.m_monitorFolder = monitorFolder;
    client.m_monitorFileName = monitorFileName;
    client.m_serviceName = serviceName;
    client.m_handler.reset();

    const QString processId = QString::number(qint64(::getpid()));
    bool monitorStarted = false;
    if (QDir::isAbsolutePath(monitorFolder)) {
        const QString program = QDir::cleanPath(monitorFolder + monitorFileName);
        monitorStarted = QProcess::startDetached(program, {processId, serviceName}, monitorFolder);
    }

    // A monitor that could not be started never gets ready: the program starts at once
    // and dumps its crashes itself.
    if (monitorStarted)
        waitForMonitor(serviceName);

    QString dumpFolder = crashDumpFolder(serviceName);
    if (!dumpFolder.isEmpty() && !makePrivateFolder(dumpFolder))
        dumpFolder.clear();

    // The handler removes the block after dumping a crash itself, but only a
    // block that this process created.
    const QString sharedName = sharedInfoMemory && sharedInfoMemory->createdByThisProcess()
        ? QFile::decodeName(sharedInfoMemory->name())
        : QString();
    client.m_handler = std::make_unique<CrashHandler>(
        dumpFolder, crashMonitorSocketPath(serviceName, qint64(::getpid())), sharedInfo(), sharedName);

    // An ordinary start is silent; "os.crash.debug=true" in the logging rules tells how
    // dumps would be made.
    if (crashClientLog().isDebugEnabled()) {
        if (client.m_handler->isOutOfProcess())
            debugPrint("Registered with crash dump server\n");
        else
            debugPrint("Internal crash dump generation\n");
    }
    return client;
}

void CrashClient::stop(CrashClient& client)
{
    client.m_handler.reset();
    client.m_monitorFolder.clear();
    client.m_monitorFileName.clear();
    client.m_serviceName.clear();
}

QString CrashClient::executableFolder()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    return QFileInfo(QFile::decodeName(QByteArray(path, length))).absolutePath();
}

CrashClient& CrashClient::startForProcess(CrashClient& client)
{
    // Blocks of processes that were killed before they could remove theirs would
    // otherwise gather for as long as the machine runs.
    removeLeftoversOfEndedProcesses(QString::fromLatin1(CRASH_SERVICE_NAME));
    setSharedMemoryKey(uint32_t(::getpid()));
    return start(client, executableFolder(), QString::fromLatin1(CRASH_MONITOR_FILE_NAME),
                 QString::fromLatin1(CRASH_SERVICE_NAME));
}
