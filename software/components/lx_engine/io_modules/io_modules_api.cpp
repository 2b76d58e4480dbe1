#include "io_modules/io_modules_api.h"

#include <atomic>
#include <future>
#include <memory>
#include <mutex>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include "archive/archive_exception.h"
#include "archive/array_transponder.h"
#include "archive/typed_access.h"
#include "integrations/mqtt_integration_settings.h"
#include "io/project_folder_names.h"
#include "io/trigger_event.h"
#include "io/trigger_io_bridge.h"
#include "io_modules/io_module.h"
#include "io_modules/iom_instance.h"
#include "io_modules/iom_runtime_manager.h"
#include "os/failed_check.h"
#include "os/log_message.h"
#include "playback/engine_neighbours.h"
#include "project/project_properties.h"
#include "triggers/trigger_action.h"
#include "triggers/trigger_condition.h"

namespace io_modules_api_detail {

constexpr unsigned MODULES_API_LOG = 5;

// The program-wide runtime: the thread object, made on first use and kept until exit
// (started again for each project), and the one manager. The mutex guards the manager
// pointer: posters read it and post under it, the thread's finished handler clears it
// under it before the manager is deleted, so no poster ever posts to a deleted manager.
struct Runtime
{
    std::mutex mutex;
    IoMRuntimeManager* manager = nullptr;
    QThread* thread = nullptr;
    // While stopRuntime() waits for a manager's end: that manager, and the loop the wait
    // runs in, which the finished handler quits once it has deleted the manager. It says so
    // with a call queued under the mutex rather than through the manager's destroyed()
    // signal: Qt queues that one from inside the manager's destructor, on the manager's
    // thread, where nothing orders what it allocates for the GUI thread but Qt's own locks.
    IoMRuntimeManager* stopping = nullptr;
    QEventLoop* stopLoop = nullptr;
    // Hand the commits' changes of the IO modules and their instances to the manager,
    // which applies them when the application posts apply-changes after the edit. GUI
    // thread, while a runtime runs.
    std::unique_ptr<Archive::ArrayTransponder> moduleChanges;
    std::unique_ptr<Archive::ArrayTransponder> instanceChanges;
};

Runtime& runtime()
{
    static Runtime* instance = new Runtime;  // outlives every static that might stop it
    return *instance;
}

void queueChanges(const Archive::ArrayChangeSignal& signal)
{
    Runtime& r = runtime();
    std::lock_guard lock(r.mutex);
    if (r.manager)
        r.manager->queueChanges(signal);
}

// Listens to arrays 40 and 41 of the current database; a runtime without a database
// (nothing to change) listens to nothing.
void listenForChanges(Runtime& r)
{
    try {
        r.moduleChanges = std::make_unique<Archive::ArrayTransponder>(IoModule::ARRAY_ID, &queueChanges);
        r.instanceChanges = std::make_unique<Archive::ArrayTransponder>(IoMInstance::ARRAY_ID, &queueChanges);
    } catch (const Archive::archive_exception&) {
        r.moduleChanges.reset();
        r.instanceChanges.reset();
    }
}

std::atomic<int64_t> stopTimeoutMs{10000};

[[noreturn]] void noRuntime(unsigned line)
{
    fatalError("Assert: '_pRuntimeManager' is FALSE", line, __FILE__);
}

void logNoRuntime(const char* what, const char* consequence)
{
    logMessage(MODULES_API_LOG, 2, "IO-module %s without a running IO-module runtime: %s", what, consequence);
}

// The thread for the next runtime: the program's thread object, unless the last runtime
// never ended; then that one is left to end (and delete itself) and a new one takes over.
QThread* threadForStart(Runtime& r)
{
    if (r.thread && r.thread->isRunning()
        && !r.thread->wait(QDeadlineTimer(std::chrono::milliseconds(stopTimeoutMs.load())))) {
        logMessage(MODULES_API_LOG, 1, "The IO-module runtime of the previous project has still not ended; "
                                     "the IO modules of this project run on a thread of their own");
        QThread* old = r.thread;
        QObject::connect(old, &QThread::finished, old, &QObject::deleteLater);
        if (old->isFinished())
            old->deleteLater();
        r.thread = nullptr;
    }
    if (!r.thread) {
        r.thread = new QThread;
        r.thread->setObjectName(QStringLiteral("io_modules"));
    }
    return r.thread;
}

class RuntimeBridge final : public TriggerIoBridge
{
public:
    void broadcast(const std::vector<ScriptApi::Variant>& values) override { IoModulesApi::broadcast(values); }
    bool matchTrigger(int32_t instanceId, int32_t matchKey, const IoMTriggerData& data,
                      std::vector<ScriptApi::Variant>& variables) override
    {
        return IoModulesApi::matchTrigger(instanceId, matchKey, data, variables);
    }
    void clearMatchData(int32_t instanceId, int32_t matchKey, uint16_t ioModuleTriggerId) override
    {
        IoModulesApi::clearMatchData(instanceId, matchKey, ioModuleTriggerId);
    }
    bool triggersMatchAnyInstance(const IoModule& module) const override { return module.configuration.configFlag; }
    int64_t engineTime() const override { return IoModulesApi::engineTime(); }
    void runAction(const TriggerActionData& action, const TriggerEvent& event) override
    {
        IoModulesApi::runAction(action, event);
    }
    bool checkCondition(const TriggerConditionData& condition, const TriggerEvent& event, bool negate) override
    {
        return IoModulesApi::checkCondition(condition, event, negate);
    }
};

RuntimeBridge& bridge()
{
    static RuntimeBridge instance;
    return instance;
}

class EngineClock final : public IoModuleClockInterface
{
public:
    void timeTick(int64_t engineTime) override
    {
        Runtime& r = runtime();
        std::future<void> done;
        {
            std::lock_guard lock(r.mutex);
            if (!r.manager)
                return;
            done = IoMRuntimeManager::postRefresh(r.manager, uint64_t(engineTime));
        }
        IoMRuntimeManager::awaitRefresh(std::move(done));
    }
};

// Reads of the current project that tolerate a missing database.
template <class T>
Archive::ConstObjectPtr<T> projectObject(Archive::ObjectId id)
{
    try {
        return Archive::get<T>(id);
    } catch (const Archive::archive_exception&) {
        return {};
    }
}

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

} // namespace io_modules_api_detail

using namespace io_modules_api_detail;

namespace IoModulesApi {

RuntimeFiles runtimeFilesFor(const QString& workingFolder)
{
    RuntimeFiles files;
    files.modulesFolder = workingFolder + QLatin1Char('/') + QLatin1String(ProjectFolderNames::ioModulesFolderName);
    const QString certificate = workingFolder + QLatin1Char('/')
        + QLatin1String(ProjectFolderNames::customCertificateFolderName) + QStringLiteral("/certificate.pem");
    if (QFileInfo(certificate).isFile()) {
        files.certificatePath = certificate;
        files.keyPath = certificate;
    }
    return files;
}

// --- Lifecycle ---------------------------------------------------------------------------

void startRuntime(const QString& modulesFolder, const QString& certificatePath, const QString& keyPath)
{
    Runtime& r = runtime();
    {
        std::lock_guard lock(r.mutex);
        if (r.manager)
            fatalError("Assert: '_pRuntimeManager == nullptr' is FALSE", __LINE__, __FILE__);
    }
    QThread* thread = threadForStart(r);
    auto* manager = new IoMRuntimeManager;
    manager->moveToThread(thread);

    auto started = std::make_shared<QMetaObject::Connection>();
    auto finished = std::make_shared<QMetaObject::Connection>();
    // The project loads on the runtime thread as its first work, before any posted event.
    *started = QObject::connect(
        thread, &QThread::started, [manager, modulesFolder, certificatePath, keyPath] {
            IoMRuntimeManager::loadProject(manager, modulesFolder, certificatePath, keyPath);
        });
    // The manager ends with its thread, on that thread.
    *finished = QObject::connect(
        thread, &QThread::finished, manager,
        [manager, started, finished] {
            QObject::disconnect(*started);
            QObject::disconnect(*finished);
            Runtime& current = runtime();
            {
                std::lock_guard lock(current.mutex);
                if (current.manager == manager)
                    current.manager = nullptr;
            }
            delete manager;
            std::lock_guard lock(current.mutex);
            if (current.stopping == manager) {
                current.stopping = nullptr;
                QMetaObject::invokeMethod(current.stopLoop, &QEventLoop::quit, Qt::QueuedConnection);
            }
        },
        Qt::DirectConnection);

    {
        std::lock_guard lock(r.mutex);
        r.manager = manager;
    }
    listenForChanges(r);
    setTriggerIoBridge(&bridge());
    thread->start(QThread::InheritPriority);
}

void stopRuntime()
{
    Runtime& r = runtime();
    IoMRuntimeManager* manager = nullptr;
    {
        std::lock_guard lock(r.mutex);
        manager = r.manager;
    }
    r.moduleChanges.reset();
    r.instanceChanges.reset();
    if (!manager)
        return;
    if (triggerIoBridge() == &bridge())
        setTriggerIoBridge(nullptr);

    QEventLoop loop;
    QThread* thread = nullptr;
    {
        // The manager is deleted on its own thread once that thread has finished; the
        // finished handler then quits this loop, unless the wait gave up first.
        std::lock_guard lock(r.mutex);
        r.stopping = manager;
        r.stopLoop = &loop;
        thread = manager->thread();
    }
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(std::chrono::milliseconds(stopTimeoutMs.load()));
    thread->quit();
    loop.exec();
    bool gone = false;
    {
        // A manager deleted from now on no longer quits the loop, which goes with this call.
        std::lock_guard lock(r.mutex);
        gone = r.stopping != manager;
        r.stopping = nullptr;
        r.stopLoop = nullptr;
    }
    if (gone)
        return;

    {
        std::lock_guard lock(r.mutex);
        if (r.manager == manager)
            r.manager = nullptr;
    }
    logMessage(MODULES_API_LOG, 1, "The IO-module runtime did not stop within %lld ms; it is left to end on its own",
               static_cast<long long>(stopTimeoutMs.load()));
}

bool isRuntimeReady()
{
    Runtime& r = runtime();
    std::lock_guard lock(r.mutex);
    return r.manager && r.manager->isReady();
}

bool hasRuntime()
{
    Runtime& r = runtime();
    std::lock_guard lock(r.mutex);
    return r.manager != nullptr;
}

std::chrono::milliseconds stopTimeout()
{
    return std::chrono::milliseconds(stopTimeoutMs.load());
}

void setStopTimeout(std::chrono::milliseconds timeout)
{
    stopTimeoutMs.store(timeout.count());
}

// --- Per cycle and per edit --------------------------------------------------------------

void timeTick(int64_t engineTime)
{
    Runtime& r = runtime();
    std::future<void> done;
    {
        std::lock_guard lock(r.mutex);
        if (!r.manager)
            noRuntime(__LINE__);
        done = IoMRuntimeManager::postRefresh(r.manager, uint64_t(engineTime));
    }
    IoMRuntimeManager::awaitRefresh(std::move(done));
}

void applyChanges()
{
    Runtime& r = runtime();
    std::lock_guard lock(r.mutex);
    if (r.manager)
        IoMRuntimeManager::postApplyChanges(r.manager);
}

void setModulesFolder(const QString& folder)
{
    Runtime& r = runtime();
    std::lock_guard lock(r.mutex);
    if (!r.manager)
        noRuntime(__LINE__);
    r.manager->setModulesDirectory(folder);
}

IoModuleClockInterface* engineClock()
{
    static EngineClock clock;
    return &clock;
}

// --- Trigger manager bridges -------------------------------------------------------------

void runAction(const TriggerActionData& action, const TriggerEvent& event)
{
    std::shared_ptr<const IoMTriggerData> data = action.ioModuleData.get();
    if (!data)
        return;
    Runtime& r = runtime();
    std::lock_guard lock(r.mutex);
    if (!r.manager) {
        logNoRuntime("action", "ignored");
        return;
    }
    IoMRuntimeManager::postActionEvent(r.manager, std::move(data), event);
}

bool checkCondition(const TriggerConditionData& condition, const TriggerEvent& event, bool negate)
{
    std::shared_ptr<const IoMTriggerData> data = condition.ioModuleData.get();
    if (!data)
        return false;
    Runtime& r = runtime();
    std::future<bool> answer;
    {
        std::lock_guard lock(r.mutex);
        if (!r.manager) {
            logNoRuntime("condition", "the condition counts as false");
            return false;
        }
        answer = IoMRuntimeManager::postTestConditionEvent(r.manager, std::move(data), event, negate);
    }
    return IoMRuntimeManager::awaitCondition(std::move(answer));
}

bool matchTrigger(int32_t instanceId, int32_t matchKey, const IoMTriggerData& trigger,
                  std::vector<ScriptApi::Variant>& variables)
{
    Runtime& r = runtime();
    std::future<IoMMatchEvent::Answer> answer;
    {
        std::lock_guard lock(r.mutex);
        if (!r.manager) {
            logNoRuntime("trigger match", "counted as no match");
            return false;
        }
        answer = IoMRuntimeManager::postMatchEvent(r.manager, instanceId, matchKey,
                                                   std::make_shared<const IoMTriggerData>(trigger), variables);
    }
    return IoMRuntimeManager::awaitMatch(std::move(answer), variables);
}

void clearMatchData(int32_t instanceId, int32_t matchKey, uint16_t triggerId)
{
    Runtime& r = runtime();
    std::lock_guard lock(r.mutex);
    if (!r.manager) {
        logNoRuntime("match data", "nothing to clear");
        return;
    }
    IoMRuntimeManager::postClearMatchDataEvent(r.manager, instanceId, triggerId, matchKey);
}

void broadcast(const std::vector<ScriptApi::Variant>& values)
{
    Runtime& r = runtime();
    std::lock_guard lock(r.mutex);
    if (!r.manager) {
        logNoRuntime("broadcast", "ignored");
        return;
    }
    IoMRuntimeManager::postBroadcastEvent(r.manager, values);
}

// --- Runtime accessors -------------------------------------------------------------------

QString tlsCertificatePath()
{
    Runtime& r = runtime();
    std::lock_guard lock(r.mutex);
    return r.manager ? r.manager->certificatePath() : QString();
}

QString tlsKeyPath()
{
    Runtime& r = runtime();
    std::lock_guard lock(r.mutex);
    return r.manager ? r.manager->keyPath() : QString();
}

bool isTlsConfigured()
{
    return !tlsCertificatePath().isEmpty() && !tlsKeyPath().isEmpty();
}

QString tlsNotConfiguredText()
{
    return QCoreApplication::translate("IoModulesApi",
                                       "TLS is not configured for this project: it has no custom certificate "
                                       "(custom_certificate/certificate.pem).");
}

int64_t engineTime()
{
    Runtime& r = runtime();
    std::lock_guard lock(r.mutex);
    return r.manager ? int64_t(r.manager->engineTime()) : 0;
}

template <class Service>
static Service* stateMember(Service* (IoMRuntimeManager::*member)() const)
{
    io_modules_api_detail::Runtime& r = io_modules_api_detail::runtime();
    std::lock_guard lock(r.mutex);
    return r.manager ? (r.manager->*member)() : nullptr;
}

IoMAlarmSet* alarmRegistry()
{
    return stateMember(&IoMRuntimeManager::alarmSet);
}

IoMGpioRegistry* inputOutputRegistry()
{
    return stateMember(&IoMRuntimeManager::gpioRegistry);
}

IoMSerialManager* serialManager()
{
    return stateMember(&IoMRuntimeManager::serialManager);
}

IoMStopwatchSet* stopwatchRegistry()
{
    return stateMember(&IoMRuntimeManager::stopwatchSet);
}

IoMTimerSet* timerRegistry()
{
    return stateMember(&IoMRuntimeManager::timerSet);
}

IoMHttp* requestManager()
{
    return stateMember(&IoMRuntimeManager::http);
}

IoMRdm* rdmService()
{
    return stateMember(&IoMRuntimeManager::rdm);
}

bool isCloudConnected()
{
    Runtime& r = runtime();
    std::lock_guard lock(r.mutex);
    return r.manager && r.manager->isCloudConnected();
}

// --- MQTT topic root ---------------------------------------------------------------------

void makeTopicSafe(QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'/' || u == u'+' || u == u'#' || u <= 0x1F || (u >= 0x7F && u <= 0xFF))
            continue;
        safe.append(u == u' ' ? QChar(u'_') : c);
    }
    text = safe;
}

QString rootName()
{
    const auto properties = projectObject<ProjectProperties>(ProjectProperties::OBJECT_ID);
    if (properties) {
        QString name = properties->name;
        makeTopicSafe(name);
        if (!name.isEmpty())
            return name;
        QString fileName = properties->fallbackName;
        makeTopicSafe(fileName);
        if (!fileName.isEmpty())
            return fileName;
    }
    return QStringLiteral("root");
}

QString topicRoot()
{
    const auto settings = projectObject<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID);
    if (settings && !settings->topicRoot.isEmpty()) {
        // Wildcards and control characters would make every publication under the root
        // invalid (or a subscription far wider than meant); '/' separates levels and stays.
        QString root;
        for (const QChar c : settings->topicRoot) {
            if (c != u'+' && c != u'#' && !isControl(c))
                root.append(c);
        }
        if (!root.isEmpty())
            return root;
    }
    return rootName();
}

} // namespace IoModulesApi
