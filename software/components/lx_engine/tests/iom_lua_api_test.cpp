/*
 * Exercises the Lua API that module and instance scripts see, from the registered classes to
 * complete trigger runs. The first fixture creates a bare module through the factory and evaluates
 * expressions in its Lua state; the second also starts the runtime and runs instance scripts whose
 * outcome is read from the log. Stream calls work on an in-memory buffer, so the bytes on both
 * sides can be compared. The final test builds one module, instance and trigger per supported
 * version, then drives runtime ticks and the trigger manager's tick in a fixed order before
 * counting the printed lines.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <QtCore/QBuffer>

#include "io/trigger_manager.h"
#include "io_modules/io_modules_api.h"
#include "io_modules/iom_lua_api.h"
#include "io_modules/iom_lua_objects.h"
#include "io_modules/iom_stream.h"
#include "io_modules/iom_runtime_module.h"
#include "io_modules_test_support.h"
#include "script/binding/lua_binding.h"
#include "trigger_test_support.h"
#include "triggers/trigger_action.h"
#include "triggers/trigger_condition.h"

namespace iom_lua_api_test {

using iom_test::ModuleProject;
using iom_test::ThreadLog;

// The name of a version as the test's log lines tag it ("V221").
std::string tag(const SoftwareVersion& version)
{
    // Tags are unambiguous while every part has one digit: 2.10.0 and 21.0.0 would both give
    // "V2100". The stage is left out.
    return "V" + std::to_string(version.major()) + std::to_string(version.minor()) + std::to_string(version.patch());
}

// --- Registration ----------------------------------------------------------------------------

struct IoMLuaApiRegistration : ::testing::Test
{
    // No runtime is started here. The folder belongs to the module just added, hence the last
    // uuid.
    void SetUp() override
    {
        const auto id = project.addModule("Registered", QString(), QString(), SoftwareVersion(2, 8, 0));
        module = IoMRuntimeFactory().createModule(id, project.moduleFolder(project.uuids.back()));
        ASSERT_NE(module, nullptr);
        // Borrowed from the module, so it is valid no longer than the module is.
        L = module->luaState();
    }
    // tostring of an expression evaluated in the state's global table.
    std::string value(const std::string& expression)
    {
        const std::string code = "return tostring(" + expression + ")";
        // A failing expression comes back as text, so a comparison shows Lua's message instead of
        // aborting the test. Both branches copy the string before popping it, because the pointer
        // belongs to Lua, and leave the stack as they found it.
        if (luaL_dostring(L, code.c_str()) != LUA_OK) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        // Read as a C string, so a result with an embedded zero byte is cut at that byte.
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    // Members are destroyed in reverse order: the module goes before the project that supplied its
    // folder.
    ModuleProject project;
    std::unique_ptr<IoMRuntimeModule> module;
    lua_State* L = nullptr;
};

TEST_F(IoMLuaApiRegistration, EachVersionNamespaceHoldsTheClassesFromItsFirstVersionOn)
{
    std::vector<std::string> names;
    for (const SoftwareVersion& version : IoMLuaApi::supportedVersions())
        names.push_back(IoMLuaApi::versionNamespaceName(version).toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"iomodulesV100", "iomodulesV200", "iomodulesV210", "iomodulesV220",
                                               "iomodulesV221", "iomodulesV230", "iomodulesV240", "iomodulesV250",
                                               "iomodulesV260", "iomodulesV270", "iomodulesV280"}));
    EXPECT_EQ(IoMLuaApi::versionNamespaceName(SoftwareVersion(2, 0, 0, SoftwareVersion::ReleaseCandidate | 1)),
              "iomodulesV200")
        << "the stage is not part of the name";

    // A class and the first version that offers it. The name may contain one dot for a class in a
    // nested table.
    struct Row
    {
        const char* name;
        SoftwareVersion first;
    };
    const Row rows[] = {
        {"Trigger", {1, 0, 0}},          {"Condition", {1, 0, 0}},       {"Action", {1, 0, 0}},
        {"Stream", {1, 0, 0}},           {"Timer", {1, 0, 0}},           {"Alarm", {2, 0, 0}},
        {"Serial", {2, 0, 0}},           {"Stopwatch", {2, 0, 0}},       {"AnalogInput", {2, 0, 0}},
        {"DigitalInput", {2, 0, 0}},     {"DigitalOutput", {2, 0, 0}},   {"SerialInterface", {2, 0, 0}},
        {"gpio.DigitalInputInterface", {2, 0, 0}},                       {"InstanceProperty", {2, 5, 0}},
        {"ModuleProperty", {2, 5, 0}},   {"ModuleTrigger", {2, 6, 0}},
    };
    for (const SoftwareVersion& version : IoMLuaApi::supportedVersions()) {
        const std::string space = IoMLuaApi::versionNamespaceName(version).toStdString();
        for (const Row& row : rows) {
            // Versions before the first one must lack the class, so the table checks absence as
            // well as presence. Alarm, for instance, is expected to be false in iomodulesV100 and
            // true from iomodulesV200 on.
            const bool present = version >= row.first;
            const std::string name = row.name;
            // A nested name becomes "(iomodulesV100.gpio or {}).DigitalInputInterface". Without
            // the "or {}", indexing a missing gpio table would raise an error and value() would
            // return its message instead of "false".
            const size_t dot = name.find('.');
            const std::string path = dot == std::string::npos
                                       ? space + "." + name
                                       : "(" + space + "." + name.substr(0, dot) + " or {})" + name.substr(dot);
            EXPECT_EQ(value(path + " ~= nil"), present ? "true" : "false") << space << "." << row.name;
        }
    }
    // 2.2.1 is a version of its own with the content of 2.2.0.
    EXPECT_EQ(value("(function() local n = 0 for k in pairs(iomodulesV221) do n = n + 1 "
                    "assert(iomodulesV220[k] ~= nil, k) end return n end)()"),
              value("(function() local n = 0 for k in pairs(iomodulesV220) do n = n + 1 end return n end)()"));
    // These tables are globals of the state next to the versioned namespaces.
    for (const char* table : {"v1.Module", "v2.Module", "v2.InstanceEnvModule", "v2.Instance"})
        EXPECT_EQ(value(std::string(table) + " ~= nil"), "true") << table;
    // The values agree with Qt's open mode flags: ReadWrite is 3, Append 4 and Truncate 8, so the
    // sum is 7.
    EXPECT_EQ(value("iomodulesV280.Stream.READ_WRITE_MODE + iomodulesV280.Stream.APPEND_MODE"), "7");
    EXPECT_EQ(value("iomodulesV280.Stream.TRUNCATE_MODE"), "8");
}

// The class metatables belong to the binding: no class may take over the collector's hook.
TEST_F(IoMLuaApiRegistration, NoClassMayRegisterTheCollectorHook)
{
    struct Probe
    {
    };
    using namespace ScriptApi::Binding;
    Namespace target(L, "probe");
    ClassBuilder<Probe> builder(target, "Probe");
    // The first pass tries the hook as a method, the second as a metamethod; both routes must
    // refuse it.
    for (int metamethod = 0; metamethod < 2; ++metamethod) {
        // The raw registration calls work on the function at the top of the stack. A refused one
        // leaves it there, which is why the loop pops it afterwards.
        lua_pushcfunction(L, [](lua_State*) { return 0; });
        try {
            metamethod ? builder.addMetamethodRaw("__gc") : builder.addMethodRaw("__gc");
            // Reached if no exception was thrown, which means the hook was accepted.
            ADD_FAILURE() << "registered";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "__gc metamethod registration is forbidden");
        }
        lua_pop(L, 1);
    }
}

// --- Objects scripts keep, and what they may not do with them ----------------------------------

struct IoMLuaApiObjects : ::testing::Test
{
    void SetUp() override
    {
        // The trigger manager is shared by the whole process, so triggers and queued events of
        // earlier tests must go before this one starts. TearDown clears it again for the next.
        TriggerManager::instance().clear();
        moduleId = project.addModule("Kept", QString(), QString(), SoftwareVersion(2, 8, 0),
                                     {{16, 2, "Pressed"}, {17, 3, "Is"}, {18, 4, "Do"}}, false, {"mode"});
        IoModulesApi::startRuntime(project.modulesFolder(), QString(), QString());
        // Starting the runtime does not mean it is ready, so the test polls before it goes on.
        ASSERT_TRUE(iom_test::waitUntil([] { return IoModulesApi::isRuntimeReady(); }));
        // This module is made directly by the factory, apart from the running runtime, so the
        // tests decide when its scripts run and when its instances end.
        module = IoMRuntimeFactory().createModule(moduleId, project.moduleFolder(project.uuids.back()));
        ASSERT_NE(module, nullptr);
        module->setScriptBudget(std::chrono::milliseconds(200));
    }
    void TearDown() override
    {
        // The module is released while the runtime is still up. The instances are locals of the
        // test bodies and are already gone by now, so none of them outlives its module.
        module.reset();
        IoModulesApi::stopRuntime();
        TriggerManager::instance().clear();
    }
    // Every call adds a new instance to the project, but all of them belong to the one module. Two
    // instances can therefore exchange objects through the module's shared table.
    std::unique_ptr<IoMRuntimeInstance> instance()
    {
        return IoMRuntimeFactory().createInstance(*module, project.addInstance(moduleId), module->moduleFolder(),
                                                  publisher);
    }

    ModuleProject project;
    ThreadLog log;
    // Declared before the module and so destroyed after it. Instances receive it at creation.
    IoMStatusPublisher publisher;
    Archive::ObjectId moduleId;
    std::unique_ptr<IoMRuntimeModule> module;
};

// Every attempt on the API's objects fails with an error that names why, or answers true
// because what it tried was not there; the instance's state goes on working.
TEST_F(IoMLuaApiObjects, EscapeAttemptsOnTheApisObjectsFailCleanly)
{
    // One attempt: a label for failure output, the script to run, and the text its error must
    // contain.
    struct Row
    {
        const char* name;
        const char* code;
        const char* error;  // null: the code asserts what it finds
    };
    // getmetatable gives false where a metatable's __metatable field is false, so a script cannot
    // get hold of the real one. The calls with a dot instead of a colon pass a foreign object as
    // self: t.fire(iomodules.Timer.new()) hands a Timer to a Trigger method, and the message must
    // name both the expected and the received kind.
    const Row rows[] = {
        // Metatables stay hidden and locked.
        {"instance and module metatables", "assert(getmetatable(instance) == false and getmetatable(module) == false)",
         nullptr},
        {"handler object metatables",
         "assert(getmetatable(instance:trigger('Pressed')) == false and getmetatable(instance:condition('Is')) == false"
         " and getmetatable(instance:action('Do')) == false)",
         nullptr},
        {"service object metatables",
         "assert(getmetatable(iomodules.Timer.new()) == false and getmetatable(iomodules.Alarm.new()) == false"
         " and getmetatable(iomodules.Stopwatch.new()) == false and getmetatable(iomodules.Serial.new()) == false)",
         nullptr},
        {"a method replaced on an object", "instance:trigger('Pressed').fire = print", "No writable member 'fire'"},
        {"a read-only property assigned", "instance.name = 'x'", "'name' is read-only"},
        {"a member added to an object", "iomodules.Timer.new().colour = 1", "No writable member 'colour'"},
        {"a constructor replaced", "iomodules.Timer.new = print", "read-only"},
        {"a class replaced in the namespace", "iomodules.Trigger = nil", "read-only"},
        {"a constant replaced", "iomodules.Stream.READ_ONLY_MODE = 3", "read-only"},
        // Methods called on what they were not made for.
        {"a trigger method on a timer", "local t = instance:trigger('Pressed') t.fire(iomodules.Timer.new())",
         "Trigger expected, got Timer"},
        {"a timer method on a trigger", "iomodules.Timer.new().start(instance:trigger('Pressed'))",
         "Timer expected, got Trigger"},
        {"a stream method on a stopwatch", "iomodules.Serial.new().read_bytes(iomodules.Stopwatch.new(), 1)",
         "Serial expected, got Stopwatch"},
        {"an instance method on the module", "instance.broadcast(module, {})", "Instance expected, got InstanceEnvModule"},
        {"an instance method on a number", "instance.get_status(5, 'mode')", "Instance expected, got number"},
        {"a module member on a table", "local f = instance.property f({}, 'x')", "Instance expected, got table"},
        {"a method without its object", "instance.trigger()", "Instance expected, got no value"},
    };
    // One instance serves all rows, so damage done by one attempt would also show in the rows
    // after it.
    auto runtime = instance();
    for (const Row& row : rows) {
        // The log keeps growing across rows, so both counts are taken before the script runs and
        // the checks look at the increase.
        const int errors = log.count("Error while running instance Lua script");
        const int named = row.error ? log.count(row.error) : 0;
        runtime->runScript(row.code, false);
        if (row.error) {
            // The script error and the expected reason must each be logged exactly once more. A
            // failure for some other reason would raise the first count but not the second.
            EXPECT_EQ(log.count("Error while running instance Lua script"), errors + 1) << row.name << "\n" << log.all();
            EXPECT_EQ(log.count(row.error), named + 1) << row.name << "\n" << log.all();
        } else {
            EXPECT_EQ(log.count("Error while running instance Lua script"), errors) << row.name << "\n" << log.all();
        }
        // Probes the instance after each attempt. A working probe logs no error, so the total
        // stays at one more than before for a refused row and unchanged for a row that asserts.
        runtime->runScript("assert(instance:trigger('Pressed') ~= nil)", false);
        EXPECT_EQ(log.count("Error while running instance Lua script"), errors + (row.error ? 1 : 0))
            << "after " << row.name;
    }
}

// Objects of an instance kept past it (here in the module's shared table) are refused with
// a Lua error that a script can catch; none of them reaches the gone runtime.
TEST_F(IoMLuaApiObjects, ObjectsKeptPastTheirInstanceAreRefused)
{
    auto first = instance();
    // The shared table belongs to the module, so what is stored here remains after the instance is
    // destroyed. The test function is set while the trigger is still usable.
    first->runScript("local kept = module.shared_table\n"
                     "kept.instance = instance\n"
                     "kept.trigger = instance:trigger('Pressed')\n"
                     "kept.condition = instance:condition('Is')\n"
                     "kept.action = instance:action('Do')\n"
                     "kept.trigger.test = function() return true end",
                     false);
    EXPECT_FALSE(log.contains("Error")) << log.all();
    // Destroys the instance while the shared table still refers to its objects.
    first.reset();
    auto second = instance();
    // pcall turns each refusal into values, and print separates them with tabs, giving "name",
    // "false" and the message on one line. The lookup below expects the message right after the
    // tab, so no script position may precede it.
    second->runScript("local kept = module.shared_table\n"
                      "local function try(what, f) local ok, e = pcall(f) print(what, ok, e) end\n"
                      "try('name', function() return kept.instance.name end)\n"
                      "try('fire', function() kept.trigger:fire(1) end)\n"
                      "try('test', function() return kept.trigger.test end)\n"
                      "try('condition', function() kept.condition.handler = print end)\n"
                      "try('action', function() return kept.action.description_handler end)\n"
                      "print('still', kept.trigger ~= nil, instance:trigger('Pressed') ~= kept.trigger)",
                      false);
    for (const char* what : {"name", "fire", "test", "condition", "action"})
        EXPECT_EQ(log.count(std::string(what) + "\tfalse\tThe IO module instance no longer exists"), 1) << what << "\n"
                                                                                                         << log.all();
    // The kept object itself is still there and only its use is refused; the new instance hands
    // out a different trigger object.
    EXPECT_EQ(log.count("still\ttrue\ttrue"), 1) << log.all();
    EXPECT_EQ(TriggerManager::instance().queuedCount(), 0u) << "the released trigger queued nothing";
}

// --- Streams and timers as scripts see them --------------------------------------------------

// A stream over an in-memory device, reached from a script as the class Stream.
TEST_F(IoMLuaApiRegistration, StreamBytesCrossAsTheScriptsSeeThem)
{
    QByteArray bytes;
    // The buffer works directly on bytes, so what a script writes can be compared there. Declaring
    // bytes first keeps it alive longer than the device.
    QBuffer device(&bytes);
    // Shared between this function and the Lua object pushed below.
    auto stream = std::make_shared<IoMStream>(L);
    stream->setDevice(&device);
    ScriptApi::Binding::pushObject(L, IoMShared<IoMStream>{stream});
    lua_setglobal(L, "s");
    // Closes the device before its storage is replaced. Opening it again puts the position back to
    // 0.
    const auto fill = [&](const QByteArray& content) {
        device.close();
        bytes = content;
        ASSERT_TRUE(device.open(QIODevice::ReadWrite));
    };
    // Hand-checked vectors: bytes in, what the script reads.
    fill(QByteArray("\x41\x42", 2));
    // A count of zero or less gives an empty table rather than an error; two lengths of 0 join to
    // "00".
    EXPECT_EQ(value("#s:read_bytes(0) .. #s:read_bytes(-3)"), "00");
    // Ten bytes are asked for but two exist, so the read returns what there is: 0x41 is 65 and
    // 0x42 is 66.
    EXPECT_EQ(value("table.concat(s:read_bytes(10), ',')"), "65,66");
    fill(QByteArray("\xC3\x28", 2));
    // 0xC3 announces a two-byte sequence, but 0x28 is no continuation byte. The lead byte is
    // replaced by U+FFFD, written here as EF BF BD, and "(" is kept.
    EXPECT_EQ(value("s:read_string(2) == '\\xEF\\xBF\\xBD('"), "true") << "a malformed sequence reads as U+FFFD";
    fill(QByteArray("\x41\x00\x42", 3));
    EXPECT_EQ(value("s:read_string(3)"), "A");
    EXPECT_EQ(value("s.at_end"), "true") << "all three bytes were consumed";
    // What the script writes, byte for byte.
    fill(QByteArray());
    // Numbers keep their low eight bits: 256 becomes 0x00 and -1 becomes 0xFF. The string 'x' ends
    // the write, so 0x42 is not written and the result is 3.
    EXPECT_EQ(value("s:write_bytes({0x41, 256, -1, 'x', 0x42})"), "3");
    // The string is written up to its zero byte, which leaves "z" alone.
    EXPECT_EQ(value("s:write_string('z\\0y')"), "1");
    // An argument that is not a table writes nothing and reports 0.
    EXPECT_EQ(value("s:write_bytes('abc')"), "0");
    // The explicit length is needed because the expected data contains a zero byte.
    EXPECT_EQ(bytes, QByteArray("\x41\x00\xFF" "z", 4));
    // Three bytes from the table and one from the string put the position at 4.
    EXPECT_EQ(value("s.pos .. ' ' .. tostring(s.readable and s.writeable)"), "4 true");
    EXPECT_EQ(value("s.sequential"), "false");
    // Round trip through the device: what one write puts in, the reads give back.
    EXPECT_EQ(value("s:seek(0) and table.concat(s:read_all_bytes(), ',')"), "65,0,255,122");
    // Twins: carried out at once, the view without the writing members.
    EXPECT_EQ(value("(function() local seen s:seek_async(1, function(full, ok) seen = full.write_bytes ~= nil and ok end)"
                    " return seen end)()"),
              "true");
    // The position is 1 after the seek above. The result string joins "nil" for the absent
    // write_bytes, the 2 bytes read and the open state. Since seen is returned right after the
    // call, it is set only if the callback has already run.
    EXPECT_EQ(value("(function() local seen s:read_bytes_async(2, function(view, t) "
                    "seen = tostring(view.write_bytes) .. #t .. tostring(view.is_open) end) return seen end)()"),
              "nil2true");
    // The seek to 1 plus the two bytes read.
    EXPECT_EQ(value("s.pos"), "3") << "the twin read before its callback ran";
    // Drops the script's reference and forces a collection, so Lua releases its share of the
    // stream here. Otherwise the stream would live until the module's state closes, after the
    // device on this stack is gone.
    lua_pushnil(L);
    lua_setglobal(L, "s");
    lua_gc(L, LUA_GCCOLLECT, 0);
}

// --- Scripts of every version on the runtime thread --------------------------------------------

// A project with one module per supported API version, each with one instance whose
// script wires its trigger, condition and action to handlers and fires the trigger from a
// timer; every project trigger runs the instance's action. The engine's path drives it:
// the runtime's refresh, the trigger manager's tick.
TEST(IoMLuaApiVersions, ScriptsOfEveryVersionFireTriggersThatRunTheirActions)
{
    // One project holds both the modules with their scripts and the triggers that refer to the
    // instances.
    iom_test::ModuleProjectOf<trigger_test::TriggerProject> project;
    ThreadLog log;
    TriggerManager& manager = TriggerManager::instance();
    manager.clear();
    int32_t number = 0;
    for (const SoftwareVersion& version : IoMLuaApi::supportedVersions()) {
        const std::string name = tag(version);
        const auto moduleId = project.addModule(QString::fromStdString(name), "m.lua", "i.lua", version,
                                                {{16, 2, "Pressed"}, {17, 3, "Is"}, {18, 4, "Do"}}, false, {"mode"});
        // Scripts are written by module position, and the module just added is the last one.
        const size_t index = project.uuids.size() - 1;
        // Prints which classes the unversioned name iomodules offers, which shows that it leads to
        // the classes of the module's own version.
        std::string moduleScript = "print('" + name + " module', iomodules ~= nil, iomodules.Alarm ~= nil, "
                                   "iomodules.ModuleTrigger ~= nil)\n";
        // Older modules skip this line, and the check on the log skips them as well.
        if (version >= SoftwareVersion(2, 2, 0))
            moduleScript += "print('" + name + " named', module.name, module.api_version)\n";
        project.writeScript(index, "m.lua", QByteArray::fromStdString(moduleScript));
        // Version 1.0.0 has no instance global, so the script falls back to module. The timer is a
        // global to stay reachable after the script returns. On timeout the trigger fires with
        // level 5; the test handler accepts that level and appends 42, the condition passes
        // because exactly one variable exists, and the action prints "1" and "42". The broadcast
        // of 7 returns through broadcast_event.
        const std::string instanceScript =
            "local self = instance or module\n"
            "local pressed = self:trigger('Pressed')\n"
            "pressed.test = function(match, properties, variables)\n"
            "  variables[#variables + 1] = 42 return match.level == 5 end\n"
            "self:condition('Is').handler = function(properties, variables) return #variables == 1 end\n"
            "self:action('Do').handler = function(properties, variables)\n"
            "  print('" + name + " action', #variables, variables[1].integer) end\n"
            "timer = iomodules.Timer.new()\n"
            "timer.single_shot = true\n"
            "self.broadcast_event = function(values) print('" + name + " heard', #values, values[1].integer) end\n"
            "timer.timeout_handler = function(t)\n"
            "  pressed:fire({level = 5}) self:broadcast({7}) print('" + name + " fired', t.active) end\n"
            "timer:start()\n"
            "print('" + name + " instance', instance ~= nil, iomodules.Timer.new().remaining_time)\n";
        project.writeScript(index, "i.lua", QByteArray::fromStdString(instanceScript));
        const auto instanceId = int32_t(project.addInstance(moduleId));

        ++number;
        auto* action = new TriggerAction;
        // Action, condition and trigger all refer to the same instance. The first argument of
        // triggerData matches the second number in the module's handler row: 4 for "Do", 3 for
        // "Is" and 2 for "Pressed".
        action->setKind(ACTION_IO_MODULE);
        action->data.ioModuleData.set(iom_test::triggerData(4, instanceId));
        const auto actionId = project.addObject(action);
        auto* condition = new TriggerCondition;
        condition->setKind(CONDITION_IO_MODULE);
        condition->data.ioModuleData.set(iom_test::triggerData(3, instanceId));
        const auto conditionId = project.addObject(condition);
        const auto trigger = project.addTrigger(number, TRIGGER_IO_MODULE, {}, {actionId}, number);
        // Fills in the instance the trigger matches and attaches its condition, which the
        // addTrigger call does not carry.
        project.changeTrigger(trigger, [&](Trigger& t) {
            t.match.ioModuleData.set(iom_test::triggerData(2, instanceId));
            t.conditionIds = {conditionId};
        });
    }
    // Runs after the loop, so the list the manager loads covers the triggers of every version.
    project.listTriggers();
    manager.loadTriggers();

    IoModulesApi::startRuntime(project.modulesFolder(), QString(), QString());
    ASSERT_TRUE(iom_test::waitUntil([] { return IoModulesApi::isRuntimeReady(); }));
    IoModulesApi::timeTick(0);  // the timers start their period
    IoModulesApi::timeTick(1);  // and fire: each instance's trigger queues one event
    manager.tick(false);        // matched and tested on the runtime thread; the actions posted
    IoModulesApi::timeTick(2);  // answered once the posted actions ran
    // Stopping comes before the log is examined, so no script adds lines while they are counted.
    IoModulesApi::stopRuntime();
    manager.clear();

    EXPECT_FALSE(log.contains("Error")) << log.all();
    for (const SoftwareVersion& version : IoMLuaApi::supportedVersions()) {
        const std::string name = tag(version);
        // Both the Alarm class and the instance global first appear in 2.0.0, so one flag serves
        // two checks.
        const bool two = version >= SoftwareVersion(2, 0, 0);
        SCOPED_TRACE(name);
        EXPECT_EQ(log.count(name + " module\ttrue\t" + (two ? "true" : "false") + "\t"
                            + (version >= SoftwareVersion(2, 6, 0) ? "true" : "false")),
                  1)
            << log.all();
        if (version >= SoftwareVersion(2, 2, 0)) {
            const std::string api = std::to_string(version.major()) + "." + std::to_string(version.minor()) + "."
                                  + std::to_string(version.patch());
            EXPECT_EQ(log.count(name + " named\t" + name + "\t" + api), 1) << log.all();
        }
        // A stopped timer's remaining time keeps all 32 bits.
        EXPECT_EQ(log.count(name + " instance\t" + (two ? "true" : "false") + "\t4294967295"), 1) << log.all();
        // The timer is single shot, so it is already inactive when its handler runs.
        EXPECT_EQ(log.count(name + " fired\tfalse"), 1) << log.all();
        EXPECT_EQ(log.count(name + " action\t1\t42"), 1) << "the variable the test handler captured\n" << log.all();
        // Every script prints its own tag when it hears a broadcast, so one that crossed into
        // other modules would raise their counts above 1.
        EXPECT_EQ(log.count(name + " heard\t1\t7"), 1) << "the broadcast came back to its sender only\n" << log.all();
    }
}

} // namespace iom_lua_api_test
