/*
 * Drives module and instance runtimes with small Lua scripts and judges them mainly by what those
 * scripts print to a captured log. The fixture tests create runtimes directly and call them on the
 * test thread, so their results can be checked at once. The IoModulesApi tests start the real
 * runtime, commit edits to the project database and call applyChanges(), then wait, because the
 * work happens on the runtime thread. Log counts add up over a whole test, so each expected number
 * includes the output of earlier steps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <lua.hpp>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "io_modules/io_modules_api.h"
#include "io_modules/iom_lua_utils.h"
#include "io_modules/iom_runtime_module.h"
#include "io_modules_test_support.h"
#include "script/script_sandbox.h"

namespace iom_runtime_handlers_test {

using iom_test::ModuleProject;
using iom_test::ThreadLog;
using ScriptApi::Binding::LuaRef;

// A module runtime and instances of it, made as the runtime manager makes them.
struct IoMHandlers : ::testing::Test
{
    // Registers the module in the project first, because the factory needs the new id and the
    // folder derived from the newest uuid. The returned reference stays valid when later calls
    // grow the vector: growth moves the unique_ptrs, not the modules they own.
    IoMRuntimeModule& module(const QString& name, SoftwareVersion api, const std::vector<QString>& status = {})
    {
        const auto id = project.addModule(name, QString(), QString(), api, {}, false, status);
        modules.push_back(IoMRuntimeFactory().createModule(id, project.moduleFolder(project.uuids.back())));
        EXPECT_NE(modules.back(), nullptr);
        // Short enough that a script which never returns ends the test quickly. The endless
        // handler check quotes this number in its expected message.
        modules.back()->setScriptBudget(std::chrono::milliseconds(200));
        return *modules.back();
    }
    // Each call adds a new instance record, so two calls for one module give two separate
    // instances. The caller owns the result and must let it go before the fixture destroys the
    // module it refers to; a local in the test body does that.
    std::unique_ptr<IoMRuntimeInstance> instance(IoMRuntimeModule& owner)
    {
        return IoMRuntimeFactory().createInstance(owner, project.addInstance(owner.moduleId()), owner.moduleFolder(),
                                                  publisher);
    }

    ModuleProject project;
    ThreadLog log;
    IoMStatusPublisher publisher;
    // Declared last and therefore destroyed first, while the publisher, log and project that the
    // modules were made with still exist.
    std::vector<std::unique_ptr<IoMRuntimeModule>> modules;
};

TEST_F(IoMHandlers, TheCallConventionLogsWhatGoesWrongAndHandsBackOneResult)
{
    lua_State* L = module("Calls", SoftwareVersion(2, 0, 0)).luaState();
    // Runs a chunk and keeps its result in a LuaRef. The pop removes the stack's own copy, so the
    // helper leaves the stack as it found it, which the final height check depends on.
    const auto value = [&](const char* code) {
        EXPECT_EQ(luaL_dostring(L, code), LUA_OK) << lua_tostring(L, -1);
        LuaRef ref(L, -1);
        lua_pop(L, 1);
        return ref;
    };
    const int top = lua_gettop(L);

    // A nil reference stands for a handler the script never set, so it yields an empty result
    // without a log entry. A value of the wrong type, as in the next case, is reported.
    EXPECT_TRUE(IoMLuaUtils::callHandler(L, LuaRef(), "Nil handler").isEmpty());
    EXPECT_FALSE(log.contains("Nil handler"));

    EXPECT_TRUE(IoMLuaUtils::callHandler(L, value("return 5"), "Number handler").isEmpty());
    EXPECT_EQ(log.levelOf("Number handler must be a function."), ThreadLog::ioModuleLevel(2)) << log.all();

    // luaL_dostring uses the source text as the chunk name, which is why the expected message
    // carries the whole snippet in its position prefix.
    EXPECT_TRUE(IoMLuaUtils::callHandler(L, value("return function() error('boom') end"), "Raising handler").isEmpty());
    EXPECT_EQ(log.levelOf("Error calling Raising handler: [string \"return function() error('boom') end\"]:1: boom"),
              ThreadLog::ioModuleLevel(2))
        << log.all();

    // The handler never returns by itself; the script budget set in module() interrupts it, and
    // the interruption is logged like any other handler error.
    IoMLuaUtils::callHandler(L, value("return function() while true do end end"), "Endless handler");
    EXPECT_TRUE(log.contains("Error calling Endless handler: ")) << log.all();
    EXPECT_TRUE(log.contains("running longer than 200 ms")) << log.all();

    // push() and luaL_tolstring() each leave one value on the stack, hence the pop of two. The
    // text is copied into a std::string before the pop, since the Lua string may be collected
    // afterwards.
    const auto resultOf = [&](const LuaRef& result) {
        result.push(L);
        std::string text = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 2);
        return text;
    };
    // Shows that a plain call passes no arguments: select('#', ...) is 0, and 0 + 41 gives 41. One
    // stray argument would give 42.
    EXPECT_EQ(resultOf(IoMLuaUtils::callHandler(L, value("return function(...) return select('#', ...) + 41 end"), "h")),
              "41");
    // The flag arrives as the first argument and nothing follows it, so c is nil and the joined
    // text is "truenil".
    EXPECT_EQ(resultOf(IoMLuaUtils::callHandlerWithFlag(L, value("return function(b, c) return tostring(b) .. tostring(c) end"),
                                                        "h", true)),
              "truenil");
    EXPECT_EQ(resultOf(IoMLuaUtils::callHandlerWithValue(L, value("return function(t) return t.x * 2 end"), "h",
                                                         value("return {x = 21}"))),
              "42");
    // Checked after successful, raising and interrupted calls alike: a path that left a value
    // behind would raise the height above the recorded one.
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(IoMHandlers, ModuleLifecycleCallsReachTheScriptsHandlers)
{
    IoMRuntimeModule& runtime = module("Life", SoftwareVersion(2, 1, 0));
    // The handler is stored under the spelling "initialize" and later run by initialise(); the
    // assert in the script confirms that both spellings read the same handler.
    runtime.runScript("module.initialize = function() print('m init') end\n"
                      "module.net_up = function(b) print('m up', b) end\n"
                      "module.net_down = function(b) print('m down', b) end\n"
                      "module.time_change = function() print('m time') end\n"
                      "module.cleanup = function() print('m cleanup') end\n"
                      "assert(module.initialise == module.initialize)\n",
                      false);
    EXPECT_FALSE(log.contains("Error")) << log.all();
    // Both calls come before initialise(), and neither handler may print yet. The same calls after
    // initialise() do reach the script.
    runtime.netUp(false);
    runtime.netDown(false);
    EXPECT_FALSE(log.contains("m up") || log.contains("m down"));
    runtime.initialise();
    runtime.netUp(true);
    runtime.netDown(true);
    runtime.timeChange();
    runtime.cleanup();
    for (const char* line : {"m init", "m up\ttrue", "m down\ttrue", "m time", "m cleanup"})
        EXPECT_EQ(log.count(line), 1) << line << "\n" << log.all();

    // The handler is read at the time of the call, so a script run later can replace it. A second
    // and third cleanup() on the same runtime therefore meet the number and then the raising
    // function.
    runtime.runScript("module.cleanup = 5", false);
    runtime.cleanup();
    EXPECT_EQ(log.levelOf("Module cleanup handler must be a function."), ThreadLog::ioModuleLevel(2)) << log.all();
    runtime.runScript("module.cleanup = function() error('no cleanup') end", false);
    runtime.cleanup();
    EXPECT_TRUE(log.contains("Error calling Module cleanup handler: [string \"Life module script\"]:1: no cleanup"))
        << log.all();
}

TEST_F(IoMHandlers, InstanceScriptsSeeTheObjectsOfTheirApiVersion)
{
    // With API 1.0 an instance script has no instance object and no shared table, so it sets its
    // own cleanup handler on module instead.
    IoMRuntimeModule& old = module("Old", SoftwareVersion(1, 0, 0));
    auto oldInstance = instance(old);
    oldInstance->runScript("assert(instance == nil)\n"
                           "assert(module.shared_table == nil)\n"
                           "module.cleanup = function() print('v1 cleanup') end\n"
                           "print('v1 name', module.name)",
                           false);
    oldInstance->cleanup();

    IoMRuntimeModule& current = module("New", SoftwareVersion(2, 2, 0));
    // Must run before the instance script, which reads the value back: shared_table carries state
    // from the module's script to those of its instances.
    current.runScript("module.shared_table.v = 3", false);
    auto newInstance = instance(current);
    newInstance->runScript("assert(instance ~= nil)\n"
                           "print('v2 shared', module.shared_table.v, module.name)\n"
                           "instance.cleanup = function() print('v2 cleanup') end",
                           false);
    newInstance->cleanup();
    EXPECT_FALSE(log.contains("Error")) << log.all();
    // print() separates its arguments with tabs. The expected old name includes a space after
    // "Old", so under API 1.0 module.name continues beyond the bare module name.
    for (const char* line : {"v1 cleanup", "v1 name\tOld ", "v2 shared\t3\tNew", "v2 cleanup"})
        EXPECT_EQ(log.count(line), 1) << line << "\n" << log.all();
}

TEST_F(IoMHandlers, ApiGatesPassReleasesOfTheirVersionAndLater)
{
    // One script run under one API version; inInstance chooses whether an instance or the module
    // itself runs it. The error text leaves out the chunk and line prefix, which the loop adds.
    struct Row
    {
        SoftwareVersion api;
        bool inInstance;
        const char* code;
        const char* error;  // empty: runs
    };
    // A release candidate of 2.2.0 ranks below the 2.2.0 release, so gates for 2.2 must still
    // refuse it.
    const SoftwareVersion rc1(2, 2, 0, SoftwareVersion::ReleaseCandidate | 1);
    // Gates apply to reading a handler as well as to assigning one, as the two
    // instance.time_change rows show. The 2.2.1 row checks that a later patch release passes, and
    // that asking for a status the module did not declare gives nil instead of an error.
    const Row rows[] = {
        {{2, 1, 0}, true, "instance:get_status('mode')", "get_status requires API version 2.2 or newer"},
        {rc1, true, "instance:get_status('mode')", "get_status requires API version 2.2 or newer"},
        {rc1, true, "instance:set_status('mode', 'x')", "set_status requires API version 2.2 or newer"},
        {{2, 2, 1}, true,
         "instance:set_status('mode', 'on') assert(instance:get_status('mode') == 'on')"
         " assert(instance:get_status('nope') == nil)",
         ""},
        {{2, 0, 0}, true, "local f = instance.time_change", "time_change requires API version 2.1 or newer"},
        {{2, 0, 0}, true, "instance.time_change = print", "time_change requires API version 2.1 or newer"},
        {{2, 0, 0}, false, "module.time_change = print", "time_change requires API version 2.1 or newer"},
        {{2, 1, 0}, false, "module.time_change = print assert(module.time_change == print)", ""},
        {{2, 1, 0}, false, "local n = module.name", "name requires API version 2.2 or newer"},
        {{2, 1, 0}, false, "local n = module.version", "version requires API version 2.2 or newer"},
        {{2, 1, 0}, false, "local n = module.api_version", "api_version requires API version 2.2 or newer"},
        {{2, 1, 0}, true, "local n = module.api_version", "api_version requires API version 2.2 or newer"},
        {{2, 2, 0}, false, "assert(module.name == 'Gate' and module.api_version == '2.2.0' and module.version == '0.0.0')",
         ""},
        {{2, 2, 0}, false, "module.name = 'x'", "'name' is read-only"},
    };
    for (const Row& row : rows) {
        // The log is shared by all rows, so a row that should run compares the error count with
        // this starting value rather than with zero.
        const int errors = log.count("Error while running");
        IoMRuntimeModule& runtime = module("Gate", row.api, {"mode"});
        // Declared outside the branch so that the instance lives until the row's checks are done.
        // It is destroyed at the end of the pass, before its module, which the fixture keeps.
        std::unique_ptr<IoMRuntimeInstance> gated;
        if (row.inInstance) {
            gated = instance(runtime);
            gated->runScript(row.code, false);
        } else {
            runtime.runScript(row.code, false);
        }
        // Instance scripts run under the module's bare name, module scripts under the name
        // followed by "module script".
        const std::string where = row.inInstance ? "[string \"Gate\"]:1: " : "[string \"Gate module script\"]:1: ";
        if (*row.error) {
            EXPECT_TRUE(log.contains(where + row.error)) << row.code << "\n" << log.all();
        } else {
            EXPECT_EQ(log.count("Error while running"), errors) << row.code << "\n" << log.all();
        }
    }
    EXPECT_TRUE(log.contains("instance:get_status called on Gate ")) << log.all();
}

TEST_F(IoMHandlers, BroadcastValuesReachTheHandlerWithoutTheSendersId)
{
    IoMRuntimeModule& runtime = module("Cast", SoftwareVersion(2, 0, 0));
    auto receiver = instance(runtime);
    receiver->runScript("instance.broadcast_event = function(values)\n"
                        "  print('got', #values, type(values[1]), values[1].integer, values[2].string)\n"
                        "end",
                        false);
    // Three values go in, the last holding the sender's instance id, and the script must count
    // two: #values is 2, then 5 and "x" follow. Elements arrive as userdata, so the script reads
    // them through fields such as integer and string. The id is the receiver's own, and its
    // handler still runs.
    receiver->broadcastEvent({ScriptApi::Variant::integer(5), ScriptApi::Variant::string("x"),
                              ScriptApi::Variant::integer(int32_t(receiver->instanceId()), -1)});
    EXPECT_EQ(log.count("got\t2\tuserdata\t5\tx"), 1) << log.all();
}

TEST_F(IoMHandlers, AnInstanceObjectKeptPastItsInstanceFailsCleanly)
{
    IoMRuntimeModule& runtime = module("Kept", SoftwareVersion(2, 2, 0));
    auto first = instance(runtime);
    // The shared table belongs to the module and outlasts the instance, so the script object stays
    // reachable after the C++ instance is gone.
    first->runScript("module.shared_table.keep = instance", false);
    // Has to happen before the second script runs, or the kept object would still refer to a
    // living instance.
    first.reset();
    auto second = instance(runtime);
    second->runScript("local ok, err = pcall(function() return module.shared_table.keep.name end)\n"
                      "print('kept', ok, err)",
                      false);
    EXPECT_EQ(log.count("kept\tfalse\tThe IO module instance no longer exists"), 1) << log.all();
}

// --- Committed changes on the runtime thread -----------------------------------------------------

TEST(IoMRuntimeChanges, CommittedModuleAndInstanceChangesReachTheRunningRuntime)
{
    ModuleProject project;
    ThreadLog log;
    const auto moduleId = project.addModule("Live", "m.lua", "i.lua", SoftwareVersion(2, 0, 0));
    // Each script prints when it runs and again from its cleanup handler, so the counts of "up"
    // and "down" lines show how often modules and instances were made and taken down.
    project.writeScript(0, "m.lua", "print('module up') module.cleanup = function() print('module down') end");
    project.writeScript(0, "i.lua", "print('instance up') instance.cleanup = function() print('instance down') end");
    project.addInstance(moduleId);
    IoModulesApi::startRuntime(project.modulesFolder(), QString(), QString());
    ASSERT_TRUE(iom_test::waitUntil([] { return IoModulesApi::isRuntimeReady(); }));
    EXPECT_EQ(log.count("instance up"), 1);

    const auto second = project.addInstance(moduleId);
    IoModulesApi::applyChanges();
    EXPECT_TRUE(iom_test::waitUntil([&] { return log.count("instance up") == 2; })) << log.all();

    // A changed module is made again, with every instance that uses it.
    {
        // The block ends the edit context before applyChanges() asks the runtime to pick up the
        // committed change.
        Archive::EditContext context(project.database);
        Archive::edit<IoModule>(moduleId)->name = "Live again";
        context.commit();
    }
    IoModulesApi::applyChanges();
    // Two instances were running and both are made again, so "instance up" goes from 2 to 4. The
    // counts below are read without waiting because the old instances and the old module must be
    // down before the last new instance comes up.
    EXPECT_TRUE(iom_test::waitUntil([&] { return log.count("instance up") == 4; })) << log.all();
    EXPECT_EQ(log.count("instance down"), 2);
    EXPECT_EQ(log.count("module down"), 1);
    EXPECT_EQ(log.count("module up"), 2);

    {
        Archive::EditContext context(project.database);
        // Removes just the second instance. The module and the first instance keep running, so
        // "instance down" rises by one, from 2 to 3.
        Archive::remove(IoMInstance::ARRAY_ID, Archive::get(IoMInstance::ARRAY_ID, second));
        context.commit();
    }
    IoModulesApi::applyChanges();
    EXPECT_TRUE(iom_test::waitUntil([&] { return log.count("instance down") == 3; })) << log.all();

    // A module removed while an instance still names it: the instance goes with the
    // module's state and is not made again.
    {
        Archive::EditContext context(project.database);
        Archive::remove(IoModule::ARRAY_ID, Archive::get(IoModule::ARRAY_ID, moduleId));
        context.commit();
    }
    IoModulesApi::applyChanges();
    // Waiting for the module's cleanup is enough: its last instance is cleaned up before it,
    // bringing "instance down" to 4.
    EXPECT_TRUE(iom_test::waitUntil([&] { return log.count("module down") == 2; })) << log.all();
    EXPECT_EQ(log.count("instance down"), 4);
    // Nothing is left running by now, so stopping must add no further output; the counts below
    // repeat the earlier values.
    IoModulesApi::stopRuntime();
    EXPECT_EQ(log.count("instance up"), 4);
    EXPECT_EQ(log.count("instance down"), 4);
    EXPECT_EQ(log.count("module down"), 2);
}

// Real module folders in a temporary project, on the runtime thread: an instance script
// requires the module's own files and nothing outside its folder.
TEST(IoMRuntimeRequire, InstanceScriptsRequireTheirModulesFilesOnly)
{
    ModuleProject project;
    ThreadLog log;
    QTemporaryDir outside;
    {
        // The inner scope closes the file, so its contents are written out before a script could
        // try to load it.
        QFile secret(outside.path() + "/secret.lua");
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write("return 'leak'");
    }
    const auto moduleId = project.addModule("Files", QString(), "i.lua", SoftwareVersion(2, 0, 0));
    const QString folder = project.moduleFolder(project.uuids.back());
    ASSERT_TRUE(QDir().mkpath(folder + "/lib"));
    project.writeScript(0, "lib/util.lua", "return 'util ok'");
    // Both links sit inside the module folder but lead outside it, one straight to the file and
    // one to its directory. A check on the path's text alone would accept them.
    ASSERT_TRUE(QFile::link(outside.path() + "/secret.lua", folder + "/link.lua"));
    ASSERT_TRUE(QFile::link(outside.path(), folder + "/out"));
    // Dots in a module name stand for directory separators, so lib.util is lib/util.lua and
    // out.secret goes through the linked directory. The last attempt changes package.path to point
    // outside by relative paths, which must not widen the search.
    project.writeScript(0, "i.lua",
                        "print('inside', require('lib.util'))\n"
                        "for _, name in ipairs({'link', 'out.secret', '..secret'}) do\n"
                        "  local ok, err = pcall(require, name) print('escape', ok, err)\n"
                        "end\n"
                        "package.path = '../?.lua;" + QDir(folder).relativeFilePath(outside.path()).toUtf8() + "/?.lua'\n"
                        "print('escape', pcall(require, 'secret'))");
    project.addInstance(moduleId);
    IoModulesApi::startRuntime(project.modulesFolder(), QString(), QString());
    ASSERT_TRUE(iom_test::waitUntil([] { return IoModulesApi::isRuntimeReady(); }));
    IoModulesApi::stopRuntime();
    EXPECT_EQ(log.count("inside\tutil ok"), 1) << log.all();
    for (const char* name : {"link", "out.secret", "..secret", "secret"}) {
        // The opening quote before the name keeps the cases apart: the text for "secret" does not
        // match the message for "out.secret", so each count stays at 1.
        const std::string refusal = std::string("escape\tfalse\trequire \"") + name + "\": Module not found: ";
        EXPECT_EQ(log.count(refusal), 1) << name << "\n" << log.all();
    }
    // Had a require succeeded, pcall would have returned the file's value and print would have put
    // "leak" in the log.
    EXPECT_FALSE(log.contains("leak"));
}

// An instance whose cleanup waits at a gate: the runtime thread stays inside
// applyPendingChanges for as long as the test wants.
struct GatedCleanup
{
    std::promise<void> entered;
    std::promise<void> gate;
    // Initialised from gate, so it must stay declared after it.
    std::shared_future<void> opened = gate.get_future().share();
    // True until the first cleanup claims the wait; later cleanups pass straight through.
    std::atomic<bool> waiting{true};
};

class GatedInstance : public IoMRuntimeInstance
{
public:
    GatedInstance(IoMRuntimeModule& module, uint32_t id, const QString& folder, IoMStatusPublisher& publisher,
                  GatedCleanup& cleanupGate)
        : IoMRuntimeInstance(module, id, folder, publisher), m_gate(cleanupGate)
    {
    }
    // Replaces the base cleanup without calling it, so no script handler runs here.
    void cleanup() override
    {
        // The exchange lets one call through even if several instances are cleaned up. A second
        // set_value() on the same promise would throw.
        if (m_gate.waiting.exchange(false)) {
            m_gate.entered.set_value();
            m_gate.opened.wait();
        }
    }

private:
    GatedCleanup& m_gate;
};

// Replaces instance creation alone; modules still come from the base factory. The gate is held by
// reference and must outlive the factory and its instances.
class GatedFactory : public IoMRuntimeFactory
{
public:
    explicit GatedFactory(GatedCleanup& gate) : m_gate(gate) {}
    std::unique_ptr<IoMRuntimeInstance> createInstance(IoMRuntimeModule& module, uint32_t instanceId,
                                                       const QString& folder, IoMStatusPublisher& publisher) override
    {
        return std::make_unique<GatedInstance>(module, instanceId, folder, publisher, m_gate);
    }

private:
    GatedCleanup& m_gate;
};

// Mended: the runtime applies changes without holding the lock through which commits hand
// their changes over (the commit holds the runtime's lock, which the engine thread needs
// to post its refresh), so a commit never waits for scripts to run.
TEST(IoMRuntimeChanges, ACommitDoesNotWaitWhileTheRuntimeAppliesChanges)
{
    ModuleProject project;
    GatedCleanup gate;
    // Installed before the runtime starts, so that the first instance is already a gated one.
    IoMRuntimeFactory::install(std::make_shared<GatedFactory>(gate));
    const auto moduleId = project.addModule("Slow", QString(), "i.lua", SoftwareVersion(2, 0, 0));
    project.writeScript(0, "i.lua", "");
    const auto instanceId = project.addInstance(moduleId);
    IoModulesApi::startRuntime(project.modulesFolder(), QString(), QString());
    ASSERT_TRUE(iom_test::waitUntil([] { return IoModulesApi::isRuntimeReady(); }));

    // Changing an instance's record makes the runtime replace the running instance, and that calls
    // the cleanup that waits at the gate.
    const auto editInstance = [&] {
        Archive::EditContext context(project.database);
        Archive::edit<IoMInstance>(instanceId)->properties.insert("edited", 1);
        context.commit();
    };
    editInstance();
    IoModulesApi::applyChanges();
    auto entered = gate.entered.get_future();
    // From here the runtime thread is known to be inside cleanup(), so the commits below really
    // overlap with changes being applied.
    ASSERT_EQ(entered.wait_for(std::chrono::seconds(10)), std::future_status::ready);

    // Should the commit wait after all, the watchdog opens the gate and the test fails
    // instead of hanging.
    std::atomic<bool> watchdogFired{false};
    std::promise<void> committed;
    std::thread watchdog([&, done = committed.get_future()] {
        if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            watchdogFired = true;
            gate.gate.set_value();
        }
    });
    project.addInstance(moduleId);
    editInstance();
    // Reached once both edits are through; it ends the watchdog's wait early. Joining before the
    // flag is read settles which side opens the gate.
    committed.set_value();
    watchdog.join();
    EXPECT_FALSE(watchdogFired);
    // A promise can be set once, so the gate is opened here only if the watchdog has not done so.
    // It must be open before stopRuntime(), because the runtime thread is still waiting in
    // cleanup().
    if (!watchdogFired)
        gate.gate.set_value();

    IoModulesApi::applyChanges();
    IoModulesApi::stopRuntime();
    // Takes the test's factory out of use before the gate it refers to goes out of scope.
    IoMRuntimeFactory::install(nullptr);
}

} // namespace iom_runtime_handlers_test
