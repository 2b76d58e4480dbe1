/*
 * Runs a trigger, a condition and an action defined in Lua against one IO module instance while
 * the runtime is up. Each test installs handlers by running Lua in the instance, then calls the
 * instance's C++ entry points directly and checks the answer, the captured variables and the log
 * text. The fixture owns the whole chain: the project supplies the folders, the module is made
 * from its folder, and the instance is made from the module. Lua failures surface only as log
 * text, so the log is as much a result as the return values.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include "io/trigger_manager.h"
#include "io_modules/io_modules_api.h"
#include "io_modules/iom_runtime_module.h"
#include "io_modules/iom_variable.h"
#include "io_modules_test_support.h"

namespace iom_runtime_tca_test {

using iom_test::ModuleProject;
using iom_test::ThreadLog;
using ScriptApi::Variant;

// An instance whose script defines a trigger (type 2), a condition (3) and an action (4),
// made beside a running runtime so that fired events reach the real trigger manager.
struct IoMTca : ::testing::Test
{
    void SetUp() override
    {
        // The manager is reached through one shared instance(), so events left by an earlier test
        // would upset the exact queuedCount() check.
        TriggerManager::instance().clear();
        // The second number of each entry is the typeId that data() later passes, and the text is
        // the name Lua looks up, so type 3 is found as condition('Is').
        const auto moduleId = project.addModule("Panel", QString(), "i.lua", SoftwareVersion(2, 0, 0),
                                                {{16, 2, "Pressed"}, {17, 3, "Is"}, {18, 4, "Do"}});
        project.writeScript(0, "i.lua", "");
        instanceId = int32_t(project.addInstance(moduleId));
        IoModulesApi::startRuntime(project.modulesFolder(), QString(), QString());
        // A failed assertion here leaves SetUp early, with module and instance still null, which
        // the resets in TearDown accept.
        ASSERT_TRUE(iom_test::waitUntil([] { return IoModulesApi::isRuntimeReady(); }));
        module = IoMRuntimeFactory().createModule(moduleId, project.moduleFolder(project.uuids.back()));
        ASSERT_NE(module, nullptr);
        instance = IoMRuntimeFactory().createInstance(*module, uint32_t(instanceId), module->moduleFolder(), publisher);
        L = module->luaState();
    }
    void TearDown() override
    {
        // The instance was made from *module, so it goes first. The manager is cleared last, so
        // that events queued up to the stop are dropped as well.
        instance.reset();
        module.reset();
        IoModulesApi::stopRuntime();
        TriggerManager::instance().clear();
    }
    // A failing Lua assert does not come back as a return value; the log check is what turns it
    // into a test failure. The log accumulates, so one such error also fails each later call in
    // the same test.
    void script(const char* code)
    {
        instance->runScript(code, false);
        EXPECT_FALSE(log.contains("Error while running")) << log.all();
    }
    static IoMTriggerData data(uint16_t typeId, QVariantMap properties = {})
    {
        IoMTriggerData result;
        result.typeId = typeId;
        result.properties = std::move(properties);
        return result;
    }
    // The variables go in and out: they are copied into the event and read back after the handler
    // has run, so what one call appends is there for the next.
    bool condition(std::vector<Variant>& variables, QVariantMap properties = {})
    {
        TriggerEvent event;
        event.variables = variables;
        const bool answer = instance->testCondition(data(3, std::move(properties)), event);
        variables = event.variables;
        return answer;
    }

    iom_test::RecordingScope recording;
    ModuleProject project;
    ThreadLog log;
    int32_t instanceId = -1;
    IoMStatusPublisher publisher;
    std::unique_ptr<IoMRuntimeModule> module;
    std::unique_ptr<IoMRuntimeInstance> instance;
    // Borrowed from the module, so it must not be used once the module has been reset.
    lua_State* L = nullptr;
};

TEST_F(IoMTca, ConditionsAnswerByLuaTruthAndMayOnlyExtendTheVariables)
{
    script("assert(instance:condition('Is') ~= nil)\n"
           "assert(instance:condition('Nope') == nil)");
    std::vector<Variant> variables{Variant::integer(1)};
    const struct
    {
        // Lua source pasted after "return", which is why the string row carries its own quotes. In
        // Lua only nil and false are false, so 0 counts as true.
        const char* answer;
        bool expected;
    } rows[] = {{"0", true}, {"nil", false}, {"false", false}, {"'x'", true}};
    for (const auto& row : rows) {
        const std::string code =
            std::string("instance:condition('Is').handler = function(p, v) return ") + row.answer + " end";
        script(code.c_str());
        EXPECT_EQ(condition(variables), row.expected) << row.answer;
    }

    // One variable goes in, so #v + 1 is 2 and the new value lands in v[2], which is variables[1]
    // on the C++ side.
    script("instance:condition('Is').handler = function(p, v) v[#v + 1] = 42; return true end");
    EXPECT_TRUE(condition(variables));
    ASSERT_EQ(variables.size(), 2u);
    EXPECT_EQ(variables[1].value(), 42);

    // The overwrite is dropped and logged, but the handler's true still stands as the answer.
    script("instance:condition('Is').handler = function(p, v) v[1] = 'changed'; return true end");
    EXPECT_TRUE(condition(variables));
    EXPECT_EQ(variables.size(), 2u);
    EXPECT_EQ(variables[0].value(), 1);
    EXPECT_TRUE(log.contains("Handler for condition Is of IO module Panel: When updating captured variables, existing "
                             "captured variables may not be modified."))
        << log.all();
}

TEST_F(IoMTca, ActionsSeeResolvedPropertiesAndAreNotRunWithBadVariables)
{
    // The pcall turns the error from writing to the properties into text the handler can print.
    // print separates its arguments with tabs, hence the tabs in the expected log lines.
    script("instance:action('Do').handler = function(p, v) print('action', p.level, #v)\n"
           "  local ok, e = pcall(function() p.level = 1 end) print('write', e:match('read only table \"action properties\"') ~= nil) end");
    TriggerEvent event;
    event.variables = {Variant::integer(5), Variant::integer(6)};
    // The first number of the IoMVariable is a zero-based index into the event's variables: 1
    // picks the 6 out of {5, 6}.
    instance->runAction(data(4, {{"level", QVariant::fromValue(IoMVariable{1, 1})}}), event);
    EXPECT_TRUE(log.contains("action\t6\t2")) << log.all();
    EXPECT_TRUE(log.contains("write\ttrue")) << log.all();

    // Index 2 is one past the two variables, so the handler is not entered and the count of its
    // printed line stays at 1.
    instance->runAction(data(4, {{"level", QVariant::fromValue(IoMVariable{2, 1})}}), event);
    EXPECT_TRUE(log.contains("Handler for action Do of IO module Panel: Variable assigned to level out of range.")) << log.all();
    EXPECT_TRUE(log.contains("Handler for action Do of IO module Panel: Action not executed due to invalid variables"));
    EXPECT_EQ(log.count("action\t"), 1);

    instance->runAction(data(9), event);
    EXPECT_TRUE(log.contains("Unable to find action."));
}

TEST_F(IoMTca, FiredMatchValuesReachTheTestHandlerUntilCleared)
{
    // The match value is held as the table itself, so setting m.button to 2 after firing changes
    // what the test handler sees. The test handler is installed only after both fires, as matching
    // happens later.
    script("t = instance:trigger('Pressed')\n"
           "t.description_handler = 5\n"
           "assert(t.description_handler == 5 and t.issues_handler == nil)\n"
           "m = {button = 1}\n"
           "t:fire(m)\n"
           "m.button = 2\n"
           "t:fire(true)\n"
           "t.test = function(match, props, vars) print('test', match and match.button, props.want, #vars)\n"
           "  return match ~= nil and match.button == props.want end");
    EXPECT_TRUE(log.contains("Unsupported value passed to Trigger:fire.")) << log.all();
    EXPECT_EQ(TriggerManager::instance().queuedCount(), 2u) << "the boolean fire still queues its event";
    std::vector<Variant> variables;
    // Match 1 belongs to the first fire, whose button is now 2 and equals want. Match 2 had no
    // usable value, so the handler gets nil for it and answers false.
    EXPECT_TRUE(instance->matchTrigger(1, data(2, {{"want", 2}}), variables)) << "the later change to the table shows";
    EXPECT_FALSE(instance->matchTrigger(2, data(2, {{"want", 2}}), variables));
    EXPECT_TRUE(log.contains("test\tnil\t2\t0")) << log.all();

    // Clearing match 1 twice must not touch match 2, so one match is still waiting. Match 1 then
    // fails without its data.
    instance->clearMatchData(2, 1);
    instance->clearMatchData(2, 1);
    EXPECT_EQ(instance->waitingMatchCount(2), 1u);
    EXPECT_FALSE(instance->matchTrigger(1, data(2, {{"want", 2}}), variables));
    EXPECT_TRUE(log.contains("Internal error. Match Properties lost.")) << log.all();

    script("instance:trigger('Pressed').test = 7");
    EXPECT_FALSE(instance->matchTrigger(2, data(2), variables));
    EXPECT_TRUE(log.contains("Test handler for trigger Pressed of IO module Panel must be a function.")) << log.all();
    script("instance:trigger('Pressed').test = nil");
    EXPECT_TRUE(instance->matchTrigger(2, data(2), variables)) << "no test handler matches every event";
}

TEST_F(IoMTca, PropertiesOfTheInstanceAndTheGatedPropertyObject)
{
    // The module was added with version 2.0.0, below the 2.5 named in the message. Passing true as
    // the second argument gives nil for the missing property, while leaving it out raises the
    // version error.
    script("local ok, e = pcall(function() return instance:property('speed') end)\n"
           "print('missing', e)\n"
           "print('object', instance:property_object('speed', true))\n"
           "local ok2, e2 = pcall(function() return instance:property_object('speed') end) print('gate', e2)");
    EXPECT_TRUE(log.contains("Missing property: speed")) << log.all();
    EXPECT_TRUE(log.contains("object\tnil")) << log.all();
    EXPECT_TRUE(log.contains("property_object requires API version 2.5 or newer")) << log.all();
}

} // namespace iom_runtime_tca_test
