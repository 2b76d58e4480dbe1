#include <gtest/gtest.h>

#include <lua.hpp>

#include <QtCore/QBuffer>

#include "core/encrypted_file.h"
#include "io/trigger_manager.h"
#include "io_modules/io_modules_api.h"
#include "io_modules/iom_lua_utils.h"
#include "io_modules/iom_runtime_manager.h"
#include "io_modules/iom_runtime_module.h"
#include "io_modules_test_support.h"
#include "script_deadline_escapes.h"
#include "script/script_sandbox.h"
#include "script_test_support.h"

namespace iom_runtime_module_test {

using iom_test::ModuleProject;
using iom_test::ThreadLog;
using iom_test::triggerData;

// --- Script files --------------------------------------------------------------------------

struct IoMScriptFiles : ::testing::Test
{
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir folder;
    lua_State* L = ScriptApi::newScriptState();
    ~IoMScriptFiles() override { ScriptApi::closeScriptState(L); }
};

TEST_F(IoMScriptFiles, ReadScriptFileChecksNameSuffixAndSourceAndKeepsTheStack)
{
    struct Row
    {
        QString name;
        QByteArray bytes;
        bool scrambled;
        QString expectedError;  // empty: accepted
    };
    const Row rows[] = {
        {"plain.lua", "return 1", false, ""},
        {"empty.lua", "", false, ""},
        {"module.1.2.lua", "return 1", false, "File must be in the .lua format"},
        {"upper.LUA", "return 1", false, "File must be in the .lua format"},
        {"plain.lua", "return 1", true, "File could not be found"},  // looks for nothing else
        {"broken.lua", "return (", false, "Failed to load Chunk: "},
        {"binary.lua", QByteArray("\x1bLua\x53\x00", 6), false, "Failed to load Chunk: "},
    };
    lua_pushinteger(L, 7);
    for (const Row& row : rows) {
        const QString path = write(row.name, row.bytes);
        QByteArray bytes = "left over";
        QString error;
        const bool read = IoMLuaUtils::readScriptFile(row.scrambled ? path + ".dat" : path, row.scrambled, L, bytes,
                                                      error, QStringLiteral("Chunk"));
        EXPECT_EQ(read, row.expectedError.isEmpty()) << row.name.toStdString() << ": " << error.toStdString();
        if (read) {
            EXPECT_EQ(bytes, row.bytes);
        } else {
            EXPECT_TRUE(error.startsWith(row.expectedError)) << error.toStdString();
        }
        EXPECT_EQ(lua_gettop(L), 1) << row.name.toStdString();
    }
    QString error;
    QByteArray bytes;
    EXPECT_FALSE(IoMLuaUtils::readScriptFile(folder.path() + "/absent.lua", false, L, bytes, error, "x"));
    EXPECT_EQ(error, "File could not be found");
}

TEST_F(IoMScriptFiles, ScrambledBinaryChunksAreRefusedLikePlainOnes)
{
    // Bytecode of a real function, scrambled as a ".dat" file would hold it.
    ASSERT_EQ(luaL_loadstring(L, "return 42"), LUA_OK);
    QByteArray bytecode;
    lua_dump(
        L,
        [](lua_State*, const void* p, size_t size, void* out) {
            static_cast<QByteArray*>(out)->append(static_cast<const char*>(p), qsizetype(size));
            return 0;
        },
        &bytecode, 0);
    lua_settop(L, 0);
    QByteArray scrambled = bytecode;
    {
        QBuffer device(&scrambled);
        BasicEncryptedFile file(&device);
        scrambled = file.encode(bytecode);
    }
    EXPECT_NE(IoMLuaUtils::loadChunk(L, scrambled, true, "dump"), LUA_OK);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("binary"), std::string::npos) << lua_tostring(L, -1);
    lua_settop(L, 0);

    QByteArray source = "return 6 * 7";
    {
        QBuffer device(&source);
        BasicEncryptedFile file(&device);
        source = file.encode(source);
    }
    ASSERT_EQ(IoMLuaUtils::loadChunk(L, source, true, "scrambled"), LUA_OK);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK);
    EXPECT_EQ(lua_tointeger(L, -1), 42);
}

// --- Module and instance scripts in the sandbox --------------------------------------------

// Runs module scripts in a plain module runtime and reports what they logged.
struct IoMSandbox : ::testing::Test
{
    std::unique_ptr<IoMRuntimeModule> module(const std::vector<ModuleProject::Handler>& handlers = {})
    {
        const auto id = project.addModule("Sandboxed", QString(), QString(), SoftwareVersion(2, 0, 0), handlers);
        return IoMRuntimeFactory().createModule(id, project.moduleFolder(project.uuids.back()));
    }

    ModuleProject project;
    ThreadLog log;
    IoMStatusPublisher publisher;
};

TEST_F(IoMSandbox, EscapeAttemptsFailCleanlyAndTheRuntimeGoesOn)
{
    struct Row
    {
        const char* what;
        const char* script;
        const char* expected;  // in the logged error
    };
    const Row rows[] = {
        {"io.lines", "for l in io.lines('/etc/passwd') do end", "Error while running module Lua script"},
        {"io.output", "io.output('/tmp/iom_escape'):write('x')", "Error while running module Lua script"},
        {"package.loadlib", "package.loadlib('libc.so.6', 'system')", "loadlib"},
        {"dofile", "dofile('/etc/passwd')", "dofile"},
        {"loadfile", "loadfile('/etc/passwd')", "loadfile"},
        {"bytecode through load", "assert(load(string.dump(function() end)))", "Error while running module Lua script"},
        {"endless loop", "while true do end", "running longer than"},
        {"growing string", "local s = 'x' while true do s = s .. s end", "not enough memory"},
        {"exponential pattern", "string.find(('a'):rep(22), ('a*'):rep(22) .. 'b')",
         "running longer than 100 ms"},
        {"exponential pattern through a method", "for x in ('a'):rep(23):gmatch(('a*'):rep(23) .. 'b') do end",
         "running longer than 100 ms"},
    };
    auto runtime = module();
    ASSERT_NE(runtime, nullptr);
    for (const Row& row : rows) {
        const int before = log.count("Error while running module Lua script for IO module Sandboxed");
        runtime->setScriptBudget(script_test::runBudgetFor(row.expected));
        runtime->runScript(row.script, false);
        EXPECT_EQ(log.count("Error while running module Lua script for IO module Sandboxed"), before + 1)
            << row.what << "\n" << log.all();
        EXPECT_TRUE(log.contains(row.expected)) << row.what << "\n" << log.all();
    }
    EXPECT_FALSE(QFile::exists("/tmp/iom_escape"));
    const int errors = log.count("Error while running");
    runtime->runScript("local ok = 1 + 1", false);
    EXPECT_EQ(log.count("Error while running"), errors) << "the state still runs scripts";
}

// Module and instance scripts stop at the deadline, message handlers included, and the
// state still runs scripts afterwards.
TEST_F(IoMSandbox, MessageHandlersOfModuleAndInstanceScriptsStopAtTheDeadline)
{
    auto runtime = module();
    ASSERT_NE(runtime, nullptr);
    auto instance = IoMRuntimeFactory().createInstance(*runtime, project.addInstance(runtime->moduleId()),
                                                       runtime->moduleFolder(), publisher);
    ASSERT_NE(instance, nullptr);
    for (const script_test::DeadlineEscape& row : script_test::kDeadlineEscapes) {
        const int moduleErrors = log.count("Error while running module Lua script for IO module Sandboxed");
        const int instanceErrors = log.count("Error while running instance Lua script for IO module Sandboxed");
        const int stopped = log.count("running longer than");
        runtime->runScript(row.code, false);
        instance->runScript(row.code, false);
        EXPECT_EQ(log.count("Error while running module Lua script for IO module Sandboxed"), moduleErrors + 1) << row.name;
        EXPECT_EQ(log.count("Error while running instance Lua script for IO module Sandboxed"), instanceErrors + 1) << row.name;
        EXPECT_EQ(log.count("running longer than"), stopped + 2) << row.name << "\n" << log.all();
    }
    const int errors = log.count("Error while running");
    runtime->runScript("local ok = 1 + 1", false);
    instance->runScript("local ok = 1 + 1", false);
    EXPECT_EQ(log.count("Error while running"), errors) << log.all();
}

TEST_F(IoMSandbox, InstancesOfAModuleDoNotSeeEachOthersGlobals)
{
    auto runtime = module();
    ASSERT_NE(runtime, nullptr);
    IoMRuntimeFactory factory;
    const auto firstId = project.addInstance(runtime->moduleId());
    const auto secondId = project.addInstance(runtime->moduleId());
    auto first = factory.createInstance(*runtime, firstId, runtime->moduleFolder(), publisher);
    auto second = factory.createInstance(*runtime, secondId, runtime->moduleFolder(), publisher);
    first->runScript("shared_value = 5; print = nil", false);
    second->runScript("if shared_value ~= nil then error('leaked ' .. tostring(shared_value)) end\n"
                      "if print == nil then error('print was taken away') end",
                      false);
    EXPECT_FALSE(log.contains("Error while running instance Lua script")) << log.all();
    second->runScript("controller.x = 1", false);
    EXPECT_TRUE(log.contains("Error while running instance Lua script for IO module Sandboxed")) << log.all();
}

// The value classes of the package's controller namespace are callable and usable through
// the read-only view of an instance's environment.
TEST_F(IoMSandbox, ControllerValueClassesWorkInInstanceScripts)
{
    auto runtime = module();
    ASSERT_NE(runtime, nullptr);
    const auto id = project.addInstance(runtime->moduleId());
    auto instance = IoMRuntimeFactory().createInstance(*runtime, id, runtime->moduleFolder(), publisher);
    instance->runScript("local v = controller.Variant(5, 255) + controller.Variant(2, 255)\n"
                        "if v ~= 7 then error('sum ' .. tostring(v)) end\n"
                        "local d = controller.DateTime.new(2024, 3, 5)\n"
                        "if d.monthday ~= 5 then error('date') end\n"
                        "if getmetatable(controller.time.get_current_time()) ~= false then error('metatable') end\n"
                        "if controllerV12 ~= nil or _G ~= nil then error('state globals reachable') end",
                        false);
    EXPECT_FALSE(log.contains("Error while running instance Lua script")) << log.all();
    instance->runScript("controller.Variant.x = 1", false);
    EXPECT_TRUE(log.contains("Error while running instance Lua script for IO module Sandboxed")) << log.all();
}

TEST_F(IoMSandbox, RequestsForHandlersTheModuleLacksLogAndAnswerFalse)
{
    auto runtime = module({{16, 2, "Pressed"}, {17, 3, "Is on"}, {18, 4, "Switch"}});
    ASSERT_NE(runtime, nullptr);
    const auto id = project.addInstance(runtime->moduleId());
    auto instance = IoMRuntimeFactory().createInstance(*runtime, id, runtime->moduleFolder(), publisher);
    EXPECT_EQ(instance->handlerName(16, 2), "Pressed");
    EXPECT_EQ(instance->handlerName(18, 2), "");

    TriggerEvent event;
    std::vector<ScriptApi::Variant> variables;
    instance->runAction(*triggerData(9, int32_t(id)), event);
    EXPECT_FALSE(instance->matchTrigger(1, *triggerData(9, int32_t(id)), variables));
    EXPECT_FALSE(instance->testCondition(*triggerData(9, int32_t(id)), event));
    EXPECT_EQ(log.levelOf("Unable to find action."), ThreadLog::ioModuleLevel(1));
    EXPECT_EQ(log.levelOf("Unable to find a trigger matching the type fired."), ThreadLog::ioModuleLevel(1));
    EXPECT_EQ(log.levelOf("Unable to find a condition."), ThreadLog::ioModuleLevel(1));

    // Handlers no script has set: a trigger matches every event, a condition does not hold.
    const int lines = log.count("Unable to find");
    instance->runAction(*triggerData(4, int32_t(id)), event);
    EXPECT_TRUE(instance->matchTrigger(1, *triggerData(2, int32_t(id)), variables));
    EXPECT_FALSE(instance->testCondition(*triggerData(3, int32_t(id)), event));
    EXPECT_EQ(log.count("Unable to find"), lines);
}

TEST_F(IoMSandbox, AConditionForAMissingHandlerInvertedAnswersTrue)
{
    const auto moduleId = project.addModule("Cond", QString(), "i.lua");
    project.writeScript(0, "i.lua", "");
    const auto instance = int32_t(project.addInstance(moduleId));
    IoMRuntimeManager manager;
    IoMRuntimeManager::loadProject(&manager, project.modulesFolder(), QString(), QString());
    TriggerEvent event;
    auto answer = IoMRuntimeManager::postTestConditionEvent(&manager, triggerData(3, instance), event, true);
    QCoreApplication::sendPostedEvents(&manager, 0);
    EXPECT_TRUE(IoMRuntimeManager::awaitCondition(std::move(answer)));
    EXPECT_TRUE(log.contains("Unable to find a condition."));
}

} // namespace iom_runtime_module_test

namespace iom_runtime_module_test {

// An instance on the test thread raising events while a runtime (with recording
// instances) runs on its own thread and answers the trigger manager.
struct IoMRaising : ::testing::Test
{
    void SetUp() override
    {
        TriggerManager::instance().clear();
        const auto moduleId = project.addModule("Raiser", QString(), "i.lua", SoftwareVersion(2, 0, 0), {{16, 2, "Pressed"}});
        project.writeScript(0, "i.lua", "");
        instanceId = int32_t(project.addInstance(moduleId));
        IoModulesApi::startRuntime(project.modulesFolder(), QString(), QString());
        ASSERT_TRUE(iom_test::waitUntil([] { return IoModulesApi::isRuntimeReady(); }));
        module = IoMRuntimeFactory().createModule(moduleId, project.moduleFolder(project.uuids.back()));
        ASSERT_NE(module, nullptr);
        instance = IoMRuntimeFactory().createInstance(*module, uint32_t(instanceId), module->moduleFolder(), publisher);
        L = module->luaState();
    }
    void TearDown() override
    {
        IoModulesApi::stopRuntime();
        TriggerManager::instance().clear();
    }

    iom_test::RecordingScope recording;
    ModuleProject project;
    ThreadLog log;
    int32_t instanceId = -1;
    IoMStatusPublisher publisher;
    std::unique_ptr<IoMRuntimeModule> module;
    std::unique_ptr<IoMRuntimeInstance> instance;
    lua_State* L = nullptr;
};

TEST_F(IoMRaising, AFiredTriggerKeepsItsMatchValueUntilItsKeyIsCleared)
{
    lua_newtable(L);
    lua_pushinteger(L, 5);
    lua_setfield(L, -2, "button");
    ASSERT_TRUE(instance->fireTrigger(2, -1));
    lua_pop(L, 1);
    lua_pushboolean(L, 1);
    ASSERT_TRUE(instance->fireTrigger(2, -1));
    lua_pop(L, 1);
    EXPECT_TRUE(log.contains("Unsupported value passed to Trigger:fire")) << log.all();
    EXPECT_EQ(instance->waitingMatchCount(2), 2u);

    instance->pushMatchValue(2, 1);
    ASSERT_TRUE(lua_istable(L, -1));
    lua_getfield(L, -1, "button");
    EXPECT_EQ(lua_tointeger(L, -1), 5);
    lua_pop(L, 2);
    instance->pushMatchValue(2, 2);
    EXPECT_TRUE(lua_isnil(L, -1)) << "a boolean is kept as nil";
    lua_pop(L, 1);

    // The trigger manager fires both events and asks the runtime to drop their match data.
    IoModulesApi::timeTick(10);
    TriggerManager::instance().tick(false);
    IoModulesApi::timeTick(11);  // every request posted before it has been handled
    const std::string id = std::to_string(instanceId);
    EXPECT_EQ(recording.calls.taken(), (std::vector<std::string>{"refresh " + id + " at 10", "clear " + id + " trigger 2 key 1",
                                                                 "clear " + id + " trigger 2 key 2", "refresh " + id + " at 11"}));

    instance->clearMatchData(2, 1);
    instance->clearMatchData(2, 1);  // twice: nothing more to drop
    EXPECT_EQ(instance->waitingMatchCount(2), 1u);
    lua_pushstring(L, "again");
    ASSERT_TRUE(instance->fireTrigger(2, -1));
    lua_pop(L, 1);
    instance->pushMatchValue(2, 3);
    EXPECT_STREQ(lua_tostring(L, -1), "again") << "keys are handed out round the pool";
    lua_pop(L, 1);
}

TEST_F(IoMRaising, FiresAreRefusedForUnknownTypesAndWhileNoRuntimeIsReady)
{
    lua_pushnil(L);
    EXPECT_FALSE(instance->fireTrigger(7, -1));
    EXPECT_TRUE(log.contains("Unable to find a trigger matching the type fired."));
    IoModulesApi::stopRuntime();
    EXPECT_FALSE(instance->fireTrigger(2, -1));
    lua_pop(L, 1);
    EXPECT_TRUE(log.contains("Ignoring trigger:fire while IO module manager is not ready"));
    EXPECT_EQ(TriggerManager::instance().queuedCount(), 0u);
}

// An event the trigger manager never takes is never matched, so nothing would ever clear
// its match value: the value and its key go at once.
TEST_F(IoMRaising, AFireWhoseEventTheQueueRefusesKeepsNoMatchValue)
{
    TriggerManager& manager = TriggerManager::instance();
    while (manager.queuedCount() < TriggerManager::QUEUE_LIMIT) {
        TriggerEventPtr filler(TriggerEvent::allocate());
        filler->initialise();
        filler->type = TRIGGER_STARTUP;
        ASSERT_TRUE(manager.queueEvent(std::move(filler)));
    }
    const int before = lua_gettop(L);
    lua_pushstring(L, "refused");
    EXPECT_FALSE(instance->fireTrigger(2, -1));
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), before);
    EXPECT_TRUE(log.contains("Trigger queue full")) << log.all();
    EXPECT_EQ(instance->waitingMatchCount(2), 0u);
    instance->pushMatchValue(2, 1);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    manager.clear();
}

TEST_F(IoMRaising, ABroadcastComesBackToTheSendingInstance)
{
    ASSERT_TRUE(instance->broadcast({ScriptApi::Variant::integer(5), ScriptApi::Variant::string("x")}));
    TriggerManager::instance().tick(false);
    IoModulesApi::timeTick(1);
    const std::string id = std::to_string(instanceId);
    EXPECT_EQ(recording.calls.taken(), (std::vector<std::string>{"broadcast " + id + " values 3", "refresh " + id + " at 1"}));
}

} // namespace iom_runtime_module_test
