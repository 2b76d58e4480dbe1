/*
 * Keeps one runtime for each stored module and instance that could be started and drives them
 * through events. Other threads post a request and, where they need an answer, wait on its future
 * for a limited time; event() hands the request to a handler that fulfils the promise. Archive
 * changes are gathered under m_mutex and take effect when an ApplyChanges event is handled.
 * Instances run in the Lua state of their module, so modules are created before them and destroyed
 * after them. loadProject() builds the state that the handlers work on.
 */
#include "io_modules/iom_runtime_manager.h"

#include <functional>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <lua.hpp>

#include "archive/change_signal.h"
#include "archive/typed_access.h"
#include "io_modules/io_module.h"
#include "io_modules/iom_http.h"
#include "io_modules/iom_instance.h"
#include "io_modules/iom_lua_utils.h"
#include "io_modules/iom_rdm.h"
#include "io_modules/iom_runtime_module.h"
#include "os/log_message.h"
#include "script/script_sandbox.h"

namespace iom_runtime_manager_detail {

constexpr unsigned RUNTIME_MANAGER_LOG = 5;

// Shared by the whole process, not kept per manager. A new value counts for waits that start
// afterwards; a wait already under way keeps the timeout it has read.
std::atomic<int64_t> answerTimeoutMs{2000};

void post(IoMRuntimeManager* manager, QEvent* event)
{
    // Qt's queue owns the event from here on and deletes it after delivery, so a poster must not
    // touch it again after this call.
    QCoreApplication::postEvent(manager, event, Qt::HighEventPriority);
}

// Waits for the runtime thread's answer; false when it did not come in time or the
// runtime went away with the request still queued (its promise broken).
template <class T>
bool awaitAnswer(std::future<T>& answer, const char* request, const char* consequence)
{
    const auto timeout = IoMRuntimeManager::answerTimeout();
    // A broken promise makes the future ready as well, so true does not prove that there is an
    // answer: callers must still catch std::future_error from get().
    if (answer.wait_for(timeout) != std::future_status::ready) {
        logMessage(RUNTIME_MANAGER_LOG, 1, "IO-module runtime did not answer a %s within %lld ms: %s", request,
                   static_cast<long long>(timeout.count()), consequence);
        return false;
    }
    return true;
}

} // namespace iom_runtime_manager_detail

using namespace iom_runtime_manager_detail;

// --- State -------------------------------------------------------------------------------

IoMRuntimeState::IoMRuntimeState() : http(std::make_shared<IoMHttp>()), rdm(std::make_unique<IoMRdm>())
{
}

IoMRuntimeState::~IoMRuntimeState()
{
    // Each runtime's cleanup runs as it goes, whatever the run state.
    while (!instances.empty()) {
        // Goes from the highest id down. The runtime is still in the map while its cleanup runs
        // and is destroyed only by the erase.
        const auto last = std::prev(instances.end());
        last->second->cleanup();
        instances.erase(last);
    }
    // Released between instances and modules: replies in flight may hold handlers that live in a
    // module's Lua state, so they have to go before that state does.
    http.reset();
    while (!modules.empty()) {
        const auto last = std::prev(modules.end());
        last->second->cleanup();
        modules.erase(last);
    }
    rdm.reset();
}

// --- Manager -----------------------------------------------------------------------------

IoMRuntimeManager::IoMRuntimeManager() : QObject(nullptr), m_factory(IoMRuntimeFactory::installed())
{
}

IoMRuntimeManager::~IoMRuntimeManager()
{
    // Acts only while running; in the other run states the runtimes get their cleanup from the
    // destructor of the state. After a running manager was cleaned up here, that destructor calls
    // cleanup() on each runtime once more, so a runtime has to accept a second call.
    cleanup();
    m_hasState.store(false);
    m_state.reset();
}

std::chrono::milliseconds IoMRuntimeManager::answerTimeout()
{
    return std::chrono::milliseconds(answerTimeoutMs.load());
}

void IoMRuntimeManager::setAnswerTimeout(std::chrono::milliseconds timeout)
{
    answerTimeoutMs.store(timeout.count());
}

void IoMRuntimeManager::loadProject(IoMRuntimeManager* manager, const QString& modulesFolder,
                                    const QString& certificatePath, const QString& keyPath)
{
    // None makes isReady() false while the old runtimes go and the new ones are built. Loaded is
    // stored at the very end, when the maps are complete.
    manager->m_runState.store(IoMRuntimeState::None);
    manager->m_state.reset();
    manager->m_state = std::make_unique<IoMRuntimeState>();
    manager->m_hasState.store(true);
    {
        // The folder must be set before the loops below, because addModule() and addInstance()
        // build their script paths from it. The block ends the lock first, since
        // modulesDirectory() takes the same mutex.
        std::lock_guard lock(manager->m_folderMutex);
        manager->m_modulesFolder = modulesFolder;
        manager->m_certificatePath = certificatePath;
        manager->m_keyPath = keyPath;
    }
    // Modules come first: addInstance() skips an instance whose module has no runtime yet.
    auto modules = Archive::iterate<IoModule>();
    while (modules.advance())
        manager->addModule(modules.current().objectId());
    auto instances = Archive::iterate<IoMInstance>();
    while (instances.advance())
        manager->addInstance(instances.current().objectId());
    manager->m_engineTime.store(0);
    // At this point the main scripts have run, but initialise() has not been called on any
    // runtime; that is left to an Initialise event.
    manager->m_runState.store(IoMRuntimeState::Loaded);
}

bool IoMRuntimeManager::isReady() const
{
    // Read once, so that the three comparisons judge the same value even if the run state changes
    // meanwhile.
    const int32_t state = m_runState.load();
    return state == IoMRuntimeState::Loaded || state == IoMRuntimeState::Initialising
        || state == IoMRuntimeState::Running;
}

int32_t IoMRuntimeManager::runState() const
{
    return m_runState.load();
}

QString IoMRuntimeManager::moduleFolderOf(const IoModule& module) const
{
    // The folder is named by the package's uuid, braces included, and not by its name, so packages
    // of the same name do not collide.
    return modulesDirectory() + QLatin1Char('/') + module.package.uuid.toString(QUuid::WithBraces);
}

void IoMRuntimeManager::addModule(uint32_t moduleId)
{
    // An existing runtime is kept as it is. To take over a changed module, applyPendingChanges()
    // therefore has to remove the old runtime before it calls this.
    if (!m_state || m_state->modules.count(moduleId))
        return;
    const auto module = Archive::get<IoModule>(Archive::ObjectId(moduleId));
    if (!module)
        return;
    const QString folder = moduleFolderOf(*module);
    std::unique_ptr<IoMRuntimeModule> runtime = m_factory->createModule(moduleId, folder);
    if (!runtime) {
        logMessage(RUNTIME_MANAGER_LOG, 2, "IO module %s could not be started.", module->package.name.toUtf8().constData());
        return;
    }
    // The module main script is optional. Without one the module still gets its runtime, because
    // its instances need it to run in.
    if (!module->package.moduleMainScript.isEmpty()) {
        QByteArray bytes;
        bool scrambled = false;
        // Returning here destroys the new runtime before it reaches the map, so the instances of
        // this module will not start either.
        if (!compileMainScript(runtime->luaState(), *module, ModuleMainScript, bytes, scrambled))
            return;
        runtime->runScript(bytes, scrambled);
    }
    // Entered only after the script has run: until then moduleRuntime() returns null for this id.
    m_state->modules[moduleId] = std::move(runtime);
}

void IoMRuntimeManager::addInstance(uint32_t instanceId)
{
    if (!m_state)
        return;
    const auto instance = Archive::get<IoMInstance>(Archive::ObjectId(instanceId));
    if (!instance)
        return;
    const auto module = Archive::get<IoModule>(Archive::ObjectId(instance->moduleId));
    const auto moduleRuntime = m_state->modules.find(instance->moduleId);
    // The module must be both stored and running. An instance skipped here for want of a module
    // runtime gets another chance when that module changes, since applyPendingChanges() adds the
    // stored users of a changed module again.
    if (!module || moduleRuntime == m_state->modules.end() || m_state->instances.count(instanceId))
        return;
    const QString folder = moduleFolderOf(*module);
    QByteArray bytes;
    bool scrambled = false;
    // Each instance reads and checks the package's main script anew, with the Lua state of its
    // module.
    if (!compileMainScript(moduleRuntime->second->luaState(), *module, PackageMainScript, bytes, scrambled))
        return;
    std::unique_ptr<IoMRuntimeInstance> runtime = m_factory->createInstance(*moduleRuntime->second, instanceId, folder, m_state->status);
    if (!runtime)
        return;
    runtime->runScript(bytes, scrambled);
    m_state->instances[instanceId] = std::move(runtime);
}

// Fills bytes with the module's or the package's main script and sets scrambled when the ".dat"
// variant was chosen; the caller passes both on to runScript(). A failure is logged here, so
// callers just return.
bool IoMRuntimeManager::compileMainScript(lua_State* L, const IoModule& module, ScriptKind kind, QByteArray& bytes,
                                          bool& scrambled)
{
    const IoMPackage& package = module.package;
    const QString folder = moduleFolderOf(module);
    const QString& script = kind == ModuleMainScript ? package.moduleMainScript : package.mainScript;
    QString path = folder + QLatin1Char('/') + script;
    scrambled = false;
    // The plain file wins if both exist. Otherwise "main.lua" turns into "main.lua.dat", whose
    // existence is not tested here.
    if (!QFileInfo::exists(path)) {
        path += QStringLiteral(".dat");
        scrambled = true;
    }

    QString error;
    bool read = false;
    // The script name comes from the package and could lead out of its folder, so the complete
    // path, with any ".dat", is checked before the file is read.
    if (!IoMLuaUtils::liesInsideFolder(path, folder)) {
        error = QCoreApplication::translate("IoMLuaUtils", "File lies outside the module folder");
    } else {
        // A runtime without a state of its own still has its script checked.
        lua_State* checker = L ? L : ScriptApi::newScriptState();
        read = checker && IoMLuaUtils::readScriptFile(path, scrambled, checker, bytes, error, package.name);
        // Only a state made here is closed; L belongs to the module's runtime.
        if (!L)
            ScriptApi::closeScriptState(checker);
    }
    if (read)
        return true;

    const char* format = nullptr;
    if (kind == ModuleMainScript)
        format = "Compilation of module main script for IO module %s failed [%s].";
    else if (!package.mainScriptIsInstanceScript())
        format = "Compilation of main script for IO module %s failed [%s].";
    else
        format = "Compilation of instance main script for IO module %s failed [%s].";
    logMessage(RUNTIME_MANAGER_LOG, 2, format, package.name.toUtf8().constData(), error.toUtf8().constData());
    return false;
}

void IoMRuntimeManager::cleanup()
{
    // Any run state but Running makes this a no-op, so a repeated Cleanup event does nothing. The
    // runtimes stay in their maps, and an Initialise event can start them again from Stopped.
    if (!m_state || m_runState.load() != IoMRuntimeState::Running)
        return;
    for (auto& [id, instance] : m_state->instances)
        instance->cleanup();
    for (auto& [id, module] : m_state->modules)
        module->cleanup();
    m_runState.store(IoMRuntimeState::Stopped);
}

void IoMRuntimeManager::queueChanges(const Archive::ArrayChangeSignal& signal)
{
    // Only gathers: calls that come before the next ApplyChanges event are merged into one set per
    // array, and signals of other arrays are ignored. The lock is held just for the merge, so a
    // commit does not wait for scripts.
    std::lock_guard lock(m_mutex);
    if (signal.arrayId == IoModule::ARRAY_ID)
        Archive::mergeChanges(m_pendingModules, signal.changeSet());
    else if (signal.arrayId == IoMInstance::ARRAY_ID)
        Archive::mergeChanges(m_pendingInstances, signal.changeSet());
}

bool IoMRuntimeManager::hasPendingChanges() const
{
    std::lock_guard lock(m_mutex);
    return !m_pendingModules.empty() || !m_pendingInstances.empty();
}

namespace iom_runtime_manager_detail {

// Destroys the runtime of id after its cleanup; while running it goes down first.
// beforeCleanup runs between the two.
template <class Runtime>
void removeRuntime(std::map<uint32_t, std::unique_ptr<Runtime>>& runtimes, uint32_t id, bool running,
                   const std::function<void(Runtime&)>& beforeCleanup = {})
{
    const auto found = runtimes.find(id);
    // An id without a runtime is fine: the removal sets also hold objects that never started.
    if (found == runtimes.end())
        return;
    if (running)
        found->second->netDown(true);
    if (beforeCleanup)
        beforeCleanup(*found->second);
    found->second->cleanup();
    runtimes.erase(found);
}

} // namespace iom_runtime_manager_detail

void IoMRuntimeManager::removeInstanceRuntime(uint32_t instanceId)
{
    removeRuntime(m_state->instances, instanceId, m_runState.load() == IoMRuntimeState::Running);
}

void IoMRuntimeManager::removeModuleRuntime(uint32_t moduleId)
{
    // Replies in flight keep the module's handlers: they go before its Lua state closes.
    IoMHttp* service = m_state->http.get();
    // The template argument is spelled out because the compiler cannot deduce Runtime from a
    // lambda passed for a std::function.
    removeRuntime<IoMRuntimeModule>(m_state->modules, moduleId, m_runState.load() == IoMRuntimeState::Running,
                                    [service](IoMRuntimeModule& module) {
                                        if (service && module.luaState())
                                            service->releaseRepliesOfState(module.luaState());
                                    });
}

void IoMRuntimeManager::applyPendingChanges()
{
    // The changes are taken out under the mutex and applied without it: a commit hands
    // its changes over while holding the lock that the engine thread takes to post its
    // refresh, so it must never wait for scripts to run here.
    Archive::ArrayChangeSet pendingModules;
    Archive::ArrayChangeSet pendingInstances;
    {
        std::lock_guard lock(m_mutex);
        // The swap leaves the members empty. Changes that are queued while the scripts below run
        // are kept for the next ApplyChanges event.
        pendingModules.swap(m_pendingModules);
        pendingInstances.swap(m_pendingInstances);
    }
    // Several events may be posted for one batch; the first takes it all and the later ones end
    // here. Without a state the batch is dropped, as loadProject() reads the stored objects
    // itself.
    if ((pendingModules.empty() && pendingInstances.empty()) || !m_state)
        return;

    // (a) Classify: both versions -> changed, only the current -> added, only the previous
    // -> removed.
    std::set<uint32_t> addedModules, changedModules, removedModules;
    std::set<uint32_t> addedInstances, changedInstances, removedInstances;
    const auto classify = [](const Archive::ArrayChangeSet& changes, std::set<uint32_t>& added,
                             std::set<uint32_t>& changed, std::set<uint32_t>& removed) {
        // An entry with neither version lands in no set and has no effect.
        for (const Archive::ArrayObjectChange& change : changes) {
            if (change.newObject && change.oldObject)
                changed.insert(change.objectId);
            else if (change.newObject)
                added.insert(change.objectId);
            else if (change.oldObject)
                removed.insert(change.objectId);
        }
    };
    classify(pendingModules, addedModules, changedModules, removedModules);
    classify(pendingInstances, addedInstances, changedInstances, removedInstances);

    // The instances that use a changed module run in its Lua state and go with it. So do
    // the instance runtimes of a removed module: none may outlive the state it runs in.
    std::set<uint32_t> usersOfChanged;
    // The stored and the running instances can disagree, so both are searched. An instance moved
    // from module 5 to module 6 is stored with 6 but still runs in the state of 5; if 5 changes or
    // goes, only the second loop finds it.
    auto stored = Archive::iterate<IoMInstance>();
    while (stored.advance()) {
        if (changedModules.count(stored.current()->moduleId))
            usersOfChanged.insert(stored.current().objectId());
    }
    for (const auto& [id, instance] : m_state->instances) {
        const uint32_t moduleId = instance->moduleRuntime().moduleId();
        if (changedModules.count(moduleId) || removedModules.count(moduleId))
            usersOfChanged.insert(id);
    }

    // (b) What goes and what comes.
    std::set<uint32_t> instancesToRemove = removedInstances;
    // A changed object is not updated in place: it is in the set to remove and in the set to add,
    // and so starts afresh with its new data.
    instancesToRemove.insert(changedInstances.begin(), changedInstances.end());
    instancesToRemove.insert(usersOfChanged.begin(), usersOfChanged.end());
    std::set<uint32_t> modulesToRemove = removedModules;
    modulesToRemove.insert(changedModules.begin(), changedModules.end());
    std::set<uint32_t> modulesToAdd = addedModules;
    modulesToAdd.insert(changedModules.begin(), changedModules.end());
    std::set<uint32_t> instancesToAdd = addedInstances;
    // Example: module 3 changes, instances 7 and 8 run in it, and 8 is removed in the same batch.
    // Instances 7 and 8 are taken down, module 3 is rebuilt, and only 7 is added again, because 8
    // is in removedInstances.
    for (const std::set<uint32_t>* again : {&changedInstances, &usersOfChanged}) {
        for (uint32_t id : *again) {
            if (!removedInstances.count(id))
                instancesToAdd.insert(id);
        }
    }

    // (c), (d) Remove, instances first: they live in their modules' states.
    for (uint32_t id : instancesToRemove)
        removeInstanceRuntime(id);
    for (uint32_t id : modulesToRemove)
        removeModuleRuntime(id);

    // (e), (f) Add; while running, new runtimes are initialised and brought up.
    const bool running = m_runState.load() == IoMRuntimeState::Running;
    // Modules before instances, as in loadProject(). The runtime is looked up after addModule()
    // because that may have failed without creating one. When the manager is not running, a new
    // runtime only runs its script and waits for an Initialise event.
    for (uint32_t id : modulesToAdd) {
        addModule(id);
        if (IoMRuntimeModule* module = running ? moduleRuntime(id) : nullptr) {
            module->initialise();
            module->netUp(true);
        }
    }
    // This set can hold instances of a removed module as well; addInstance() skips them because
    // their module has no runtime any more.
    for (uint32_t id : instancesToAdd) {
        addInstance(id);
        if (IoMRuntimeInstance* instance = running ? instanceRuntime(id) : nullptr) {
            instance->initialise();
            instance->netUp(true);
        }
    }
}

// The manager keeps ownership. The pointer dangles once the module is removed or changed or a
// project is loaded, so it should not be held across events.
IoMRuntimeModule* IoMRuntimeManager::moduleRuntime(uint32_t moduleId) const
{
    if (!m_state)
        return nullptr;
    const auto found = m_state->modules.find(moduleId);
    return found == m_state->modules.end() ? nullptr : found->second.get();
}

IoMRuntimeInstance* IoMRuntimeManager::instanceRuntime(uint32_t instanceId) const
{
    if (!m_state)
        return nullptr;
    const auto found = m_state->instances.find(instanceId);
    return found == m_state->instances.end() ? nullptr : found->second.get();
}

void IoMRuntimeManager::setModulesDirectory(const QString& folder)
{
    // Counts for scripts looked up from now on; runtimes that exist already were given their
    // folder when they were created.
    std::lock_guard lock(m_folderMutex);
    m_modulesFolder = folder;
}

QString IoMRuntimeManager::modulesDirectory() const
{
    std::lock_guard lock(m_folderMutex);
    return m_modulesFolder;
}

uint64_t IoMRuntimeManager::engineTime() const
{
    return m_engineTime.load();
}

QString IoMRuntimeManager::certificatePath() const
{
    std::lock_guard lock(m_folderMutex);
    return m_certificatePath;
}

QString IoMRuntimeManager::keyPath() const
{
    std::lock_guard lock(m_folderMutex);
    return m_keyPath;
}

bool IoMRuntimeManager::isCloudConnected() const
{
    return m_cloudConnected;
}

// --- Posting -----------------------------------------------------------------------------

void IoMRuntimeManager::postActionEvent(IoMRuntimeManager* manager, std::shared_ptr<const IoMTriggerData> action,
                                        const TriggerEvent& event)
{
    // Nobody waits for this request. It shares the trigger data and copies the event, so the
    // caller's own may go at once.
    post(manager, new IoMActionEvent(std::move(action), event));
}

void IoMRuntimeManager::postBroadcastEvent(IoMRuntimeManager* manager, std::vector<ScriptApi::Variant> values)
{
    post(manager, new IoMBroadcastEvent(std::move(values)));
}

void IoMRuntimeManager::postClearMatchDataEvent(IoMRuntimeManager* manager, int32_t instanceId, uint16_t triggerId,
                                                int32_t matchKey)
{
    post(manager, new IoMClearMatchDataEvent(instanceId, triggerId, matchKey));
}

void IoMRuntimeManager::postApplyChanges(IoMRuntimeManager* manager)
{
    // Without a state nothing is posted, and the queued changes stay pending.
    if (manager->hasState())
        post(manager, new IoMEvent(IoMEvent::ApplyChanges, 0));
}

bool IoMRuntimeManager::matchTrigger(IoMRuntimeManager* manager, int32_t instanceId, int32_t matchKey,
                                     std::shared_ptr<const IoMTriggerData> trigger,
                                     std::vector<ScriptApi::Variant>& variables)
{
    // The event gets a copy of the variables, and the caller's vector is replaced only when an
    // answer arrives in time; after a timeout or a broken promise it is unchanged. Do not call
    // this on the runtime thread: it would block the very thread that has to answer and run into
    // the timeout.
    return awaitMatch(postMatchEvent(manager, instanceId, matchKey, std::move(trigger), variables), variables);
}

// Posting apart from waiting lets a caller post several requests first and collect the answers
// afterwards.
std::future<IoMMatchEvent::Answer> IoMRuntimeManager::postMatchEvent(IoMRuntimeManager* manager, int32_t instanceId,
                                                                     int32_t matchKey,
                                                                     std::shared_ptr<const IoMTriggerData> trigger,
                                                                     std::vector<ScriptApi::Variant> variables)
{
    auto* event = new IoMMatchEvent(instanceId, matchKey, std::move(trigger), std::move(variables));
    // The future has to be taken before the event is posted, since the runtime thread may handle
    // and delete the event right after that.
    std::future<IoMMatchEvent::Answer> answer = event->answer.get_future();
    post(manager, event);
    return answer;
}

bool IoMRuntimeManager::awaitMatch(std::future<IoMMatchEvent::Answer> answer, std::vector<ScriptApi::Variant>& variables)
{
    // Giving up drops the future only. The promise inside the event stays valid, so a late answer
    // is set without harm and goes unread.
    if (!awaitAnswer(answer, "trigger match", "counted as no match"))
        return false;
    try {
        // get() throws std::future_error if the event was deleted unanswered, be it because its
        // handler threw or because the manager went away first.
        IoMMatchEvent::Answer result = answer.get();
        variables = std::move(result.variables);
        return result.matched;
    } catch (const std::future_error&) {
        logMessage(RUNTIME_MANAGER_LOG, 1, "IO-module runtime stopped before answering a trigger match: counted as no match");
        return false;
    }
}

bool IoMRuntimeManager::testCondition(IoMRuntimeManager* manager, std::shared_ptr<const IoMTriggerData> condition,
                                      const TriggerEvent& event, bool invert)
{
    return awaitCondition(postTestConditionEvent(manager, std::move(condition), event, invert));
}

std::future<bool> IoMRuntimeManager::postTestConditionEvent(IoMRuntimeManager* manager,
                                                            std::shared_ptr<const IoMTriggerData> condition,
                                                            const TriggerEvent& event, bool invert)
{
    auto* request = new IoMTestConditionEvent(std::move(condition), event, invert);
    std::future<bool> answer = request->answer.get_future();
    post(manager, request);
    return answer;
}

bool IoMRuntimeManager::awaitCondition(std::future<bool> answer)
{
    // False whatever the invert flag says: the inversion happens in handleTestCondition(), so an
    // inverted condition without an answer does not turn true.
    if (!awaitAnswer(answer, "condition test", "the condition counts as false"))
        return false;
    try {
        return answer.get();
    } catch (const std::future_error&) {
        logMessage(RUNTIME_MANAGER_LOG, 1,
                   "IO-module runtime stopped before answering a condition test: the condition counts as false");
        return false;
    }
}

bool IoMRuntimeManager::postRefreshEvent(IoMRuntimeManager* manager, uint64_t engineTime)
{
    return awaitRefresh(postRefresh(manager, engineTime));
}

std::future<void> IoMRuntimeManager::postRefresh(IoMRuntimeManager* manager, uint64_t engineTime)
{
    auto* event = new IoMRefreshEvent(engineTime);
    std::future<void> done = event->done.get_future();
    post(manager, event);
    return done;
}

bool IoMRuntimeManager::awaitRefresh(std::future<void> done)
{
    // After a timeout the event is still queued, so the runtime takes over this engine time once
    // it gets to it.
    if (!awaitAnswer(done, "new engine time", "the engine cycle goes on without it"))
        return false;
    try {
        done.get();
        return true;
    } catch (const std::future_error&) {
        return false;
    }
}

// --- Runtime thread ----------------------------------------------------------------------

bool IoMRuntimeManager::event(QEvent* event)
{
    // The types are numbers handed out at run time, not constants, so they are compared one by one
    // and cannot be switch labels. Each cast relies on its type belonging to exactly one class.
    const QEvent::Type type = event->type();
    // Exceptions must not pass into Qt's event loop, so they end here and the manager goes on with
    // the next request.
    try {
        if (type == IoMEvent::eventType())
            handle(static_cast<IoMEvent&>(*event));
        else if (type == IoMRefreshEvent::eventType())
            handleRefresh(static_cast<IoMRefreshEvent&>(*event));
        else if (type == IoMActionEvent::eventType())
            handleAction(static_cast<IoMActionEvent&>(*event));
        else if (type == IoMBroadcastEvent::eventType())
            handleBroadcast(static_cast<IoMBroadcastEvent&>(*event));
        else if (type == IoMClearMatchDataEvent::eventType())
            handleClearMatchData(static_cast<IoMClearMatchDataEvent&>(*event));
        else if (type == IoMMatchEvent::eventType())
            handleMatch(static_cast<IoMMatchEvent&>(*event));
        else if (type == IoMTestConditionEvent::eventType())
            handleTestCondition(static_cast<IoMTestConditionEvent&>(*event));
        else
            return QObject::event(event);
    } catch (const std::exception& error) {
        // A waiting poster sees its promise broken when the event is deleted and counts
        // it as no answer.
        logMessage(RUNTIME_MANAGER_LOG, 1, "IO-module runtime request failed: %s", error.what());
    }
    // A request whose handler threw counts as handled, too.
    return true;
}

void IoMRuntimeManager::handle(IoMEvent& event)
{
    if (!m_state)
        return;
    switch (event.kind) {
    case IoMEvent::Initialise: {
        const int32_t state = m_runState.load();
        // Accepted after loading and after a cleanup. While initialising or running the request is
        // ignored, so no runtime is initialised twice in a row.
        if (state != IoMRuntimeState::Loaded && state != IoMRuntimeState::Stopped)
            return;
        // Until Running is stored below, cleanup() does nothing and runtimes added by a change are
        // not initialised on their own.
        m_runState.store(IoMRuntimeState::Initialising);
        for (auto& [id, module] : m_state->modules)
            module->initialise();
        for (auto& [id, instance] : m_state->instances)
            instance->initialise();
        m_runState.store(IoMRuntimeState::Running);
        return;
    }
    case IoMEvent::Cleanup:
        cleanup();
        return;
    case IoMEvent::NetUp:
        // Going up, modules precede the instances that build on them; NetDown takes the opposite
        // order. Neither looks at the run state.
        for (auto& [id, module] : m_state->modules)
            module->netUp(event.flag != 0);
        for (auto& [id, instance] : m_state->instances)
            instance->netUp(event.flag != 0);
        return;
    case IoMEvent::NetDown:
        for (auto& [id, instance] : m_state->instances)
            instance->netDown(event.flag != 0);
        for (auto& [id, module] : m_state->modules)
            module->netDown(event.flag != 0);
        return;
    case IoMEvent::TimeChange:
        for (auto& [id, module] : m_state->modules)
            module->timeChange();
        for (auto& [id, instance] : m_state->instances)
            instance->timeChange();
        return;
    case IoMEvent::ApplyChanges:
        applyPendingChanges();
        return;
    default:
        return;
    }
}

void IoMRuntimeManager::handleRefresh(IoMRefreshEvent& event)
{
    // Stored first, and even without a state, so that code run by the ticks and refreshes below
    // already reads the new time from engineTime().
    m_engineTime.store(event.engineTime);
    if (m_state) {
        m_state->status.publish();
        m_state->serial.discardWrites();
        m_state->alarms.tick();
        m_state->stopwatches.tick(int64_t(event.engineTime));
        m_state->timers.tick(int64_t(event.engineTime));
        // Instances refresh after the status, alarms, stopwatches and timers they share have moved
        // on to this cycle.
        for (auto& [id, instance] : m_state->instances)
            instance->refresh(event.engineTime);
        // Done per module, because instances have no Lua state of their own.
        for (auto& [id, module] : m_state->modules)
            module->collectGarbageStep();
    }
    // Comes last, so the waiting engine cycle goes on only when the runtimes are up to date. If
    // something above throws, this is skipped and awaitRefresh() returns false.
    event.done.set_value();
}

void IoMRuntimeManager::handleAction(IoMActionEvent& event)
{
    // NO_INSTANCE is sorted out before the id is made unsigned for the lookup.
    if (!event.data || event.data->instanceId == IoMTriggerData::NO_INSTANCE)
        return;
    if (IoMRuntimeInstance* instance = instanceRuntime(uint32_t(event.data->instanceId)))
        instance->runAction(*event.data, event.event);
}

void IoMRuntimeManager::handleBroadcast(IoMBroadcastEvent& event)
{
    if (event.values.empty()) {
        logMessage(RUNTIME_MANAGER_LOG, 5, "Empty broadcast event received");
        return;
    }
    int32_t instanceId = 0;
    // The last value is the address but stays in the list: for the values 5, "go", 12 instance 12
    // receives all three. If it is no integer, or no such instance runs, the broadcast is dropped.
    if (!event.values.back().toInteger(instanceId))
        return;
    if (IoMRuntimeInstance* instance = instanceRuntime(uint32_t(instanceId)))
        instance->broadcastEvent(event.values);
}

void IoMRuntimeManager::handleClearMatchData(IoMClearMatchDataEvent& event)
{
    // The instance may have been removed since its trigger fired; there is nothing to clear then.
    if (IoMRuntimeInstance* instance = instanceRuntime(uint32_t(event.instanceId)))
        instance->clearMatchData(event.triggerId, event.matchKey);
}

void IoMRuntimeManager::handleMatch(IoMMatchEvent& event)
{
    IoMMatchEvent::Answer answer;
    // A negative id means no instance and is caught before the cast, which would turn -1 into
    // 4294967295.
    IoMRuntimeInstance* instance = event.instanceId < 0 ? nullptr : instanceRuntime(uint32_t(event.instanceId));
    if (instance && event.trigger)
        answer.matched = instance->matchTrigger(event.matchKey, *event.trigger, event.variables);
    // The variables go back on a mismatch, too, since awaitMatch() replaces the caller's vector
    // with whatever the answer holds. Without an instance or trigger they return as they came.
    answer.variables = std::move(event.variables);
    event.answer.set_value(std::move(answer));
}

void IoMRuntimeManager::handleTestCondition(IoMTestConditionEvent& event)
{
    bool answer = false;
    if (event.condition && event.condition->instanceId != IoMTriggerData::NO_INSTANCE) {
        // Comparing with != is the exclusive-or: a condition that holds gives true, or false with
        // invert set. When no instance is found the flag is not applied and the answer stays
        // false.
        if (IoMRuntimeInstance* instance = instanceRuntime(uint32_t(event.condition->instanceId)))
            answer = instance->testCondition(*event.condition, event.event) != event.invert;
    }
    event.answer.set_value(answer);
}
