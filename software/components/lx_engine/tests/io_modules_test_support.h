/*
 * Provides what the IO-module tests share: a project whose scripts live in a temporary folder, a
 * log catcher, a small Lua runner and runtime instances that write down requests and do not act on
 * them. RecordingScope installs a factory, the runtime creates its instances through it, and those
 * write into one Calls object under a mutex, because they run on the runtime thread while the test
 * reads from its own. The scope must therefore exist before the runtime starts and outlast it. A
 * gate in Calls can hold the runtime thread to imitate a stuck module.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <optional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "io/trigger_event.h"
#include "io_modules/io_modules_api.h"
#include "io_modules/io_module.h"
#include "io_modules/iom_instance.h"
#include "io_modules/iom_runtime_module.h"
#include "io_modules/iom_trigger_data.h"
#include "os/log_dispatch.h"
#include "output_test_support.h"

namespace iom_test {

// The log lines written while it lives, from any thread.
class ThreadLog
{
public:
    // Registers this object's address, so the object must stay where it is; the mutex member
    // already rules out copying. The destructor builds the same pair of function and address to
    // take the sink out again.
    ThreadLog() { addLogSink(sink()); }
    ~ThreadLog() { removeLogSink(sink()); }

    // The level of a line of category 5 at a severity.
    static int32_t ioModuleLevel(int severity) { return 5 * 8 + severity + 130; }

    bool contains(const std::string& text) const { return count(text) > 0; }
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    int count(const std::string& text) const
    {
        std::lock_guard lock(m_mutex);
        int found = 0;
        for (const auto& line : m_lines)
            found += line.second.find(text) != std::string::npos;
        return found;
    }
    // The level of the first line holding text; -1 when none.
    int32_t levelOf(const std::string& text) const
    {
        std::lock_guard lock(m_mutex);
        for (const auto& line : m_lines) {
            if (line.second.find(text) != std::string::npos)
                return line.first;
        }
        return -1;
    }
    // Joins the lines with nothing between them; the tests use the result as failure text.
    std::string all() const
    {
        std::lock_guard lock(m_mutex);
        std::string text;
        for (const auto& line : m_lines)
            text += line.second;
        return text;
    }

private:
    LogSink sink() { return LogSink{&collect, this}; }
    // Static because a sink is a plain function plus a user pointer, which carries the object. It
    // runs on whichever thread logs, hence the lock.
    static void collect(int32_t level, int64_t, const char* text, void* userData)
    {
        auto* self = static_cast<ThreadLog*>(userData);
        std::lock_guard lock(self->m_mutex);
        self->m_lines.emplace_back(level, text);
    }

    // Mutable so that the const queries can lock it too.
    mutable std::mutex m_mutex;
    std::vector<std::pair<int32_t, std::string>> m_lines;
};

// Runs test code in a Lua state: code that must run, code that must fail (its error text)
// and the text of an expression's value.
struct LuaRunner
{
    // On failure the assertion leaves this function only, and the calling test continues.
    void run(const char* code)
    {
        ASSERT_EQ(luaL_dostring(L, code), LUA_OK) << lua_tostring(L, -1);
    }
    // The error value is popped after its text is copied, so repeated calls do not grow the Lua
    // stack. An error that is not a string or number gives an empty text, as lua_tostring()
    // returns null for it.
    std::string error(const char* code)
    {
        EXPECT_NE(luaL_dostring(L, code), LUA_OK) << code;
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }
    // Wraps the expression, so value("1 + 1") runs "return tostring(1 + 1)" and gives "2". A nil
    // result comes back as the text "nil".
    std::string value(const char* expression)
    {
        const std::string code = std::string("return tostring(") + expression + ")";
        EXPECT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }

    // Borrowed, never closed here. Whoever derives from this has to set it before the first call.
    lua_State* L = nullptr;
};

// Runs the GUI thread's events until done() holds or the time is up.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns at once without
    // handling any events.
    while (!done()) {
        if (timer.elapsed() > timeout.count())
            return false;
        // Work queued for this thread is done only while events are processed; a plain sleep could
        // wait for something that never gets its turn. The short sleep after it keeps the loop
        // from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// A project with IO modules whose script files live in a temporary working folder.
template <class Base>
struct ModuleProjectOf : Base
{
    struct Handler
    {
        // Selects the template list the handler goes into.
        uint32_t kind;  // 16, 17 or 18
        uint16_t typeId;
        QString name;
    };

    QString modulesFolder() const { return folder.path() + QStringLiteral("/io_modules"); }

    // A module with the given API version and script names; handlers are named by kind
    // and type id.
    Archive::ObjectId addModule(const QString& name, const QString& moduleMain, const QString& instanceMain,
                                SoftwareVersion apiVersion = SoftwareVersion(2, 0, 0),
                                const std::vector<Handler>& handlers = {}, bool anyInstance = false,
                                const std::vector<QString>& statusVariables = {}, uint16_t controllerApiVersion = 12)
    {
        auto* module = new IoModule;
        module->name = name;
        module->package.name = name;
        module->package.uuid = QUuid::createUuid();
        module->package.apiVersion = apiVersion;
        module->package.packageWord = controllerApiVersion;
        module->package.moduleMainScript = moduleMain;
        module->package.mainScript = instanceMain;
        module->configuration.configFlag = anyInstance;
        for (const QString& variable : statusVariables) {
            IoMInstanceStatusVariable declared;
            declared.name = variable;
            module->configuration.statusVariables.push_back(declared);
        }
        for (const Handler& handler : handlers) {
            IoMHandlerTemplates& templates = module->configuration.handlerTemplatesByArray[handler.kind];
            // Taken before the push, so it is the position the new entry will get. It counts per
            // kind: two handlers of kind 16 get 0 and 1, and a first one of kind 17 gets 0 again.
            // The two maps below record the link both ways, from kind and type id to the position
            // and back, and must agree.
            const auto index = uint16_t(templates.size());
            IoMTriggerConditionActionTemplate entry;
            entry.name = handler.name;
            templates.push_back(entry);
            module->typeIndex[IoMTypeKey(handler.kind, handler.typeId)] = index;
            module->typeIds[handler.kind][index] = handler.typeId;
        }
        // Made here because writeScript() opens files in this folder and QFile would not create
        // it.
        QDir().mkpath(moduleFolder(module->package.uuid));
        // Kept in the order of adding, which is what lets writeScript() name a module by its
        // number.
        uuids.push_back(module->package.uuid);
        // The explicit "this" is required: addObject() comes from a base that depends on the
        // template parameter and would not be found otherwise.
        return this->addObject(module);
    }

    // Does not touch uuids, so a module may have several instances without shifting the script
    // numbers.
    Archive::ObjectId addInstance(Archive::ObjectId moduleId)
    {
        auto* instance = new IoMInstance;
        instance->moduleId = moduleId;
        return this->addObject(instance);
    }

    QString moduleFolder(const QUuid& uuid) const { return modulesFolder() + QLatin1Char('/') + uuid.toString(QUuid::WithBraces); }
    // Writes a file into the folder of the module added n-th (from 0).
    void writeScript(size_t module, const QString& fileName, const QByteArray& bytes)
    {
        // A number beyond the modules added throws from at(). The file is flushed and closed when
        // it goes out of scope.
        QFile file(moduleFolder(uuids.at(module)) + QLatin1Char('/') + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Deletes the folder with all scripts when the project is destroyed.
    QTemporaryDir folder;
    std::vector<QUuid> uuids;
};

using ModuleProject = ModuleProjectOf<output_test::ProjectDb>;

// A running runtime and, beside it, the runtime of one module of the project, in whose
// Lua state a test runs code against the module's API version.
struct RunningModule : LuaRunner
{
    // The module is added before the runtime starts, and its own runtime is created only once that
    // one is ready. A plain factory creates it on the calling thread, apart from whatever factory
    // is installed, so the test can use the Lua state directly.
    void startModule(const char* name, SoftwareVersion apiVersion)
    {
        const auto id = project.addModule(name, QString(), QString(), apiVersion);
        IoModulesApi::startRuntime(project.modulesFolder(), QString(), QString());
        ASSERT_TRUE(waitUntil([] { return IoModulesApi::isRuntimeReady(); }));
        module = IoMRuntimeFactory().createModule(id, project.moduleFolder(project.uuids.back()));
        ASSERT_NE(module, nullptr);
        L = module->luaState();
    }
    // Releases the module while the runtime still runs, the reverse of the start. L belonged to
    // that module, so no Lua helper may be called afterwards.
    void stopModule()
    {
        module.reset();
        IoModulesApi::stopRuntime();
    }

    ModuleProject project;
    // Declared after the project, so it is destroyed before the folder it was created for.
    std::unique_ptr<IoMRuntimeModule> module;
};

inline std::shared_ptr<IoMTriggerData> triggerData(uint16_t typeId, int32_t instanceId)
{
    auto data = std::make_shared<IoMTriggerData>();
    data->typeId = typeId;
    data->instanceId = instanceId;
    return data;
}

// What the recording runtimes saw, filled on the runtime thread and read by the test.
struct Calls
{
    std::mutex mutex;
    std::vector<std::string> lines;
    // Holds the last script per instance; running another one replaces the bytes.
    std::map<uint32_t, QByteArray> scripts;  // instance id to the bytes it ran
    std::map<uint32_t, bool> scrambled;
    // What the next questions answer.
    bool matchAnswer = true;
    // Both answers are read without the mutex, so set them before the request that needs them is
    // sent.
    bool conditionAnswer = true;
    // While closed, refresh and match wait at it (a stuck IO module).
    std::optional<std::shared_future<void>> gate;

    // Affects later waits only. A thread already waiting keeps the future it copied.
    void setGate(std::optional<std::shared_future<void>> newGate)
    {
        std::lock_guard lock(mutex);
        gate = std::move(newGate);
    }
    void waitAtGate()
    {
        // The future is copied under the lock but waited for outside it. Waiting with the mutex
        // held would block taken() and setGate() in the test for as long as the gate is closed.
        std::optional<std::shared_future<void>> current;
        {
            std::lock_guard lock(mutex);
            current = gate;
        }
        if (current)
            current->wait();
    }

    void add(std::string line)
    {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    // Returns a copy and keeps the lines, so a second call gives the earlier ones again.
    std::vector<std::string> taken()
    {
        std::lock_guard lock(mutex);
        return lines;
    }
};

class RecordingInstance : public IoMRuntimeInstance
{
public:
    RecordingInstance(IoMRuntimeModule& module, uint32_t id, const QString& folder, IoMStatusPublisher& publisher,
                      Calls& calls)
        : IoMRuntimeInstance(module, id, folder, publisher), calls(calls)
    {
    }
    // Stores the bytes without executing them, which is why the tests can do with empty scripts.
    void runScript(const QByteArray& bytes, bool scrambled) override
    {
        std::lock_guard lock(calls.mutex);
        calls.scripts[instanceId()] = bytes;
        calls.scrambled[instanceId()] = scrambled;
    }
    void runAction(const IoMTriggerData& action, const TriggerEvent& event) override
    {
        calls.add("action " + std::to_string(instanceId()) + " type " + std::to_string(action.typeId) + " vars "
                  + std::to_string(event.variables.size()));
    }
    bool matchTrigger(int32_t matchKey, const IoMTriggerData& trigger, std::vector<ScriptApi::Variant>& variables) override
    {
        // Waits before writing its line, so a held match leaves no trace until the gate opens.
        calls.waitAtGate();
        calls.add("match " + std::to_string(instanceId()) + " key " + std::to_string(matchKey) + " type "
                  + std::to_string(trigger.typeId));
        // Added whatever the answer will be. A test can recognise the value 77 further along, for
        // example in the variables an action receives.
        variables.push_back(ScriptApi::Variant::integer(77));
        return calls.matchAnswer;
    }
    bool testCondition(const IoMTriggerData& condition, TriggerEvent&) override
    {
        calls.add("condition " + std::to_string(instanceId()) + " type " + std::to_string(condition.typeId));
        return calls.conditionAnswer;
    }
    void clearMatchData(uint16_t triggerId, int32_t matchKey) override
    {
        calls.add("clear " + std::to_string(instanceId()) + " trigger " + std::to_string(triggerId) + " key "
                  + std::to_string(matchKey));
    }
    void broadcastEvent(const std::vector<ScriptApi::Variant>& values) override
    {
        calls.add("broadcast " + std::to_string(instanceId()) + " values " + std::to_string(values.size()));
    }
    void refresh(uint64_t engineTime) override
    {
        // The same order as in a match: an engine time shows up in the lines only after the gate
        // has let it through.
        calls.waitAtGate();
        calls.add("refresh " + std::to_string(instanceId()) + " at " + std::to_string(engineTime));
    }
    void cleanup() override { calls.add("cleanup " + std::to_string(instanceId())); }

    Calls& calls;
};

// Replaces only the creation of instances; modules still come from the base factory.
class RecordingFactory : public IoMRuntimeFactory
{
public:
    explicit RecordingFactory(Calls& calls) : calls(calls) {}
    std::unique_ptr<IoMRuntimeInstance> createInstance(IoMRuntimeModule& module, uint32_t instanceId,
                                                       const QString& folder, IoMStatusPublisher& publisher) override
    {
        return std::make_unique<RecordingInstance>(module, instanceId, folder, publisher, calls);
    }
    Calls& calls;
};

// Installs the recording factory for the scope of a test.
struct RecordingScope
{
    // The calls member is constructed before this body runs, so the factory receives a reference
    // to a finished object.
    RecordingScope() { IoMRuntimeFactory::install(std::make_shared<RecordingFactory>(calls)); }
    // Takes the recording factory out again. Instances it created still refer to calls, so the
    // runtime has to be stopped before the scope ends.
    ~RecordingScope() { IoMRuntimeFactory::install(nullptr); }
    Calls calls;
};

} // namespace iom_test
