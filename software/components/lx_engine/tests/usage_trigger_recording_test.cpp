/*
 * Checks which references and GUI features the tracker derives from triggers, conditions and
 * actions, and that these reach the usage index. The plain tests call the footprint functions on
 * objects in memory and need no database. A footprint holds pairs of array number and object id,
 * plus a count for each feature. The activation tests then store such objects and look for the
 * same pairs in the index, once after a full rebuild and once after separate edits.
 */
#include <gtest/gtest.h>

#include "io_modules/iom_type_tracker.h"
#include "io_modules/iom_variable.h"
#include "project/gui_features.h"
#include "triggers/trigger.h"
#include "triggers/trigger_action.h"
#include "triggers/trigger_condition.h"
#include "usage_activation_test_support.h"

namespace usage_trigger_recording_test {

using namespace UsageTracker;
using Slot = TriggerActionData;

using References = std::set<std::pair<int32_t, int32_t>>;
using Features = std::map<int32_t, int32_t>;

// Footprints key their features by plain integers, so the enum values are cast once here.
constexpr int32_t VARIABLES = int32_t(GuiFeature::TriggerVariables);
constexpr int32_t CONTROLLER_EDIT = int32_t(GuiFeature::TriggerControllerEdit);

// The two values go into the first two parameter slots. For a timeline trigger with 4 and 2 these
// come back as the references {14, 4} and {54, 2}.
Trigger trigger(int32_t kind, int32_t p1 = 0, int32_t p2 = 0)
{
    Trigger t;
    t.setKind(kind);
    t.match.parameters[0] = p1;
    t.match.parameters[1] = p2;
    return t;
}

// Works as for triggers, except that a condition keeps its parameters under data.
TriggerCondition condition(int32_t kind, int32_t p1 = 0, int32_t p2 = 0)
{
    TriggerCondition c;
    c.setKind(kind);
    c.data.parameters[0] = p1;
    c.data.parameters[1] = p2;
    return c;
}

// An action whose every variable field names no variable.
TriggerAction action(int32_t kind)
{
    TriggerAction a;
    a.setKind(kind);
    // Zero is a valid variable number, so slots left at zero could count as variables. The fill
    // covers the id slots too, so a test has to set each id that it wants referenced.
    a.data.parameters.fill(NO_TRIGGER_VARIABLE);
    return a;
}

TEST(UsageTriggerRecording, ControllerSelectorsCountTheControllerEditFeature)
{
    struct Row
    {
        int32_t first;
        int32_t second;
        int32_t count;
    };
    // Selectors 0, 12 and -8 each count once, while -1, -2, -4, -6 and -7 count nothing. Both
    // selectors are added up, so {12, 12} and {-8, 0} give 2.
    const Row rows[] = {{-2, -6, 0}, {12, -6, 1}, {12, 12, 2}, {-4, -4, 0}, {-7, -1, 0}, {-8, 0, 2}};
    for (const Row& row : rows) {
        Trigger t = trigger(TRIGGER_STARTUP);
        t.match.controllerSelector = row.first;
        t.match.secondaryControllerSelector = row.second;
        const Features features = UsageTracker::triggerFootprint(t, nullptr).guiFeatures;
        EXPECT_EQ(features.contains(CONTROLLER_EDIT) ? features.at(CONTROLLER_EDIT) : 0, row.count)
            << row.first << ", " << row.second;
    }
}

TEST(UsageTriggerRecording, TriggersByType)
{
    IoMTypeTracker types;
    // The owner is looked up by array number and type: type 5 for triggers (16) belongs to module
    // 3, which yields the reference {40, 3}.
    types.owners[IoMTypeKey(16, 5)] = 3;
    Trigger io = trigger(TRIGGER_IO_MODULE);
    io.match.ioModuleData.get()->typeId = 5;
    io.match.ioModuleData.get()->instanceId = 2;
    // No instance is set here, so the row expects the module alone, with neither a 41 reference
    // nor feature 27.
    Trigger ioWithoutHandler = trigger(TRIGGER_IO_MODULE);
    ioWithoutHandler.match.ioModuleData.get()->typeId = 5;
    Trigger limited = trigger(TRIGGER_STARTUP);
    // The rate limit counts feature 50 whatever the trigger's kind; a start-up trigger adds
    // nothing of its own that could hide it.
    limited.rateLimit = 10;

    struct Row
    {
        const char* what;
        Trigger trigger;
        References references;
        Features features;
    };
    // An id of -1 gives no reference, as for the group of the second row, but the feature can
    // still count: the DALI input with -1 keeps feature 5. The two DALI events differ only in the
    // second parameter, and 0x104 adds feature 34 where 2 does not.
    const Row rows[] = {
        {"timeline end", trigger(TRIGGER_TIMELINE_END, 4, 2), {{14, 4}, {54, 2}}, {}},
        {"timeline start, any group", trigger(TRIGGER_TIMELINE_START, 4, -1), {{14, 4}}, {}},
        {"scene started", trigger(TRIGGER_SCENE_STARTED, 7, 3), {{6, 7}, {54, 3}}, {{6, 1}}},
        {"DALI event", trigger(TRIGGER_DALI_EVENT, 1, 0x104), {{12, 1}}, {{5, 1}, {34, 1}}},
        {"DALI event, plain", trigger(TRIGGER_DALI_EVENT, 1, 2), {{12, 1}}, {{5, 1}}},
        {"DALI input", trigger(TRIGGER_DALI_INPUT, -1), {}, {{5, 1}}},
        {"touch", trigger(25), {}, {{8, 1}}},
        {"DMX input state", trigger(TRIGGER_DMX_INPUT_STATE), {}, {{15, 1}}},
        {"controller offline", trigger(TRIGGER_CONTROLLER_OFFLINE), {}, {{48, 1}}},
        {"IO module", io, {{40, 3}, {41, 2}}, {{27, 1}}},
        {"IO module, no handler", ioWithoutHandler, {{40, 3}}, {}},
        {"rate limited", limited, {}, {{50, 1}}},
        {"RDM poll finished", trigger(TRIGGER_RDM_POLL_FINISHED), {}, {}},
    };
    for (const Row& row : rows) {
        const UsageFootprint footprint = UsageTracker::triggerFootprint(row.trigger, &types);
        EXPECT_EQ(footprint.references, row.references) << row.what;
        EXPECT_EQ(footprint.guiFeatures, row.features) << row.what;
    }
    // Without a type tracker the module cannot be found, but the instance id is stored in the
    // trigger itself and is still reported.
    EXPECT_EQ(UsageTracker::triggerFootprint(io, nullptr).references, (References{{41, 2}})) << "an unknown type has no module";
}

TEST(UsageTriggerRecording, ConditionsByType)
{
    TriggerCondition daliCommand = condition(CONDITION_DALI_COMMAND);
    // This kind takes its DALI interface from byte 0 of the command, where the DALI interface row
    // takes it from the first parameter.
    daliCommand.data.daliCommand.bytes[0] = 2;
    struct Row
    {
        const char* what;
        TriggerCondition condition;
        References references;
        Features features;
    };
    // A script condition counts feature 19 with or without a stored script, and only the id 9
    // gives a reference. A protocol value that is not recognised, such as 3, leaves the footprint
    // empty.
    const Row rows[] = {
        {"timeline running", condition(CONDITION_TIMELINE_RUNNING, 4, 1), {{14, 4}, {54, 1}}, {}},
        {"scene onstage", condition(CONDITION_SCENE_ONSTAGE, 7, 3), {{6, 7}, {54, 3}}, {{6, 1}}},
        {"script", condition(CONDITION_SCRIPT, 9), {{29, 9}}, {{19, 1}}},
        {"quick script", condition(CONDITION_SCRIPT, -1), {}, {{19, 1}}},
        {"DALI interface", condition(CONDITION_DALI_INTERFACE, 3), {{12, 3}}, {{5, 1}}},
        {"DALI command", daliCommand, {{12, 2}}, {{5, 1}}},
        {"Art-Net protocol", condition(CONDITION_OUTPUT_PROTOCOL, 0x10004), {}, {{1, 1}}},
        {"unknown protocol", condition(CONDITION_OUTPUT_PROTOCOL, 3), {}, {}},
        {"remote device 11", condition(CONDITION_REMOTE_DEVICE), {}, {{16, 1}}},
        {"kind 10", condition(10), {}, {{17, 1}}},
        {"touch device", condition(CONDITION_TOUCH_DEVICE), {}, {{8, 1}}},
        {"date and time", condition(CONDITION_DATE_TIME), {}, {}},
    };
    for (const Row& row : rows) {
        const UsageFootprint footprint = UsageTracker::conditionFootprint(row.condition, nullptr);
        EXPECT_EQ(footprint.references, row.references) << row.what;
        EXPECT_EQ(footprint.guiFeatures, row.features) << row.what;
    }
}

TEST(UsageTriggerRecording, ActionsByType)
{
    TriggerAction startFromVariable = action(ACTION_START_TIMELINE);
    startFromVariable.data.parameters[Slot::TARGET_ID] = 5;
    // Variable 0 supplies the target, yet the stored id 5 is still referenced, so the row expects
    // both the timeline and one variable.
    startFromVariable.data.parameters[Slot::TARGET_VAR] = 0;
    startFromVariable.data.parameters[Slot::START_RELEASE_GROUP] = 2;
    TriggerAction startWithoutTimeline = startFromVariable;
    // Only the timeline reference goes away with id -1. The variable and the release group 2 are
    // still reported.
    startWithoutTimeline.data.parameters[Slot::TARGET_ID] = -1;
    TriggerAction rate = action(ACTION_SET_TIMELINE_RATE);
    rate.data.parameters[Slot::TARGET_ID] = 5;
    rate.data.parameters[Slot::TARGET_VAR] = 1;
    // The target and the rate each name a variable, which makes the count 2.
    rate.data.parameters[Slot::RATE_VAR] = 2;
    TriggerAction releaseAll = action(ACTION_RELEASE_ALL);
    releaseAll.data.parameters[2] = 4;
    TriggerAction groupIntensity = action(ACTION_MASTER_INTENSITY);
    // Target kind 3 makes the id count as a reference to array 5, both here and for the RGB action
    // below.
    groupIntensity.data.parameters[Slot::INTENSITY_TARGET_KIND] = 3;
    groupIntensity.data.parameters[Slot::INTENSITY_TARGET_ID] = 6;
    TriggerAction rgb = action(ACTION_SET_RGB);
    rgb.data.parameters[Slot::RGB_TARGET_KIND] = 3;
    rgb.data.parameters[Slot::RGB_TARGET_ID] = 8;
    // Slots 1 and 17 name variables 0 and 1 and count once each. The remaining slots keep the
    // filler and add nothing.
    rgb.data.parameters[1] = 0;
    rgb.data.parameters[17] = 1;
    TriggerAction daliLevel = action(ACTION_DALI_SET_LEVEL);
    daliLevel.data.daliCommand.bytes[0] = 1;
    // The command kind decides which slots are examined. For channels, slots 0, 10 and 6 count,
    // which gives 3; slot 7 holds a valid number as well but must not make it 4.
    daliLevel.data.daliCommand.bytes[2] = DaliMacro::KIND_CHANNELS;
    daliLevel.data.parameters[0] = 0;  // address
    daliLevel.data.parameters[10] = 0; // fade code
    daliLevel.data.parameters[6] = 0;  // amber
    daliLevel.data.parameters[7] = 0;  // x: not examined for this kind
    TriggerAction tridonic = action(ACTION_DALI_COMMAND);
    // Command kind 4 counts feature 34 on top of the DALI feature 5. No interface is set, so no
    // reference is expected.
    tridonic.data.daliCommand.bytes[2] = 4;
    TriggerAction scene = action(ACTION_START_SCENE);
    scene.data.parameters[Slot::TARGET_ID] = 3;
    scene.data.parameters[Slot::START_RELEASE_GROUP] = 1;
    TriggerAction script = action(ACTION_RUN_SCRIPT);
    script.data.parameters[Slot::TARGET_ID] = 2;
    TriggerAction enqueue = action(ACTION_ENQUEUE_TRIGGER);
    enqueue.data.parameters[Slot::TARGET_ID] = 11;
    TriggerAction feedback = action(ACTION_DALI2_SET_FEEDBACK);
    feedback.data.parameters[0] = 2;
    // The interface comes from slot 0 and the variable from slot 3, so the 2 gives {12, 2} and the
    // 7 only raises the variable count.
    feedback.data.parameters[3] = 7;
    TriggerAction protocol = action(ACTION_OUTPUT_PROTOCOL);
    protocol.data.parameters[0] = 16;
    TriggerAction selected = action(ACTION_PAUSE_ALL);
    // An action has a single selector, so a chosen controller counts the feature once. Pausing all
    // by itself brings no reference or feature.
    selected.setControllerSelector(3);

    struct Row
    {
        const char* what;
        TriggerAction action;
        References references;
        Features features;
    };
    // The rows name their case in the first field, which is printed when an expectation fails,
    // since all of them go through the same loop.
    const Row rows[] = {
        {"start timeline from a variable", startFromVariable, {{14, 5}, {54, 2}}, {{VARIABLES, 1}}},
        {"start timeline without a stored timeline", startWithoutTimeline, {{54, 2}}, {{VARIABLES, 1}}},
        {"rate and timeline from variables", rate, {{14, 5}}, {{VARIABLES, 2}}},
        {"release all", releaseAll, {{54, 4}}, {}},
        {"group intensity", groupIntensity, {{5, 6}}, {}},
        {"RGB on a group with two variables", rgb, {{5, 8}}, {{VARIABLES, 2}}},
        {"DALI level by channels", daliLevel, {{12, 1}}, {{5, 1}, {VARIABLES, 3}}},
        {"DALI custom command", tridonic, {}, {{5, 1}, {34, 1}}},
        {"start scene", scene, {{6, 3}, {54, 1}}, {{6, 1}}},
        {"run script", script, {{29, 2}}, {{19, 1}}},
        {"enqueue trigger", enqueue, {{16, 11}}, {}},
        {"DALI-2 feedback", feedback, {{12, 2}}, {{5, 1}, {VARIABLES, 1}}},
        {"output protocol", protocol, {}, {{3, 1}}},
        {"set volume", action(ACTION_SET_VOLUME), {}, {{32, 1}}},
        {"remote site task", action(ACTION_RUN_REMOTE_SITE_TASK), {}, {{37, 1}}},
        {"touch kind 35", action(35), {}, {{8, 1}}},
        {"pause all on a chosen controller", selected, {}, {{CONTROLLER_EDIT, 1}}},
        {"hardware reset", action(ACTION_HARDWARE_RESET), {}, {}},
    };
    for (const Row& row : rows) {
        const UsageFootprint footprint = UsageTracker::actionFootprint(row.action, nullptr);
        EXPECT_EQ(footprint.references, row.references) << row.what;
        EXPECT_EQ(footprint.guiFeatures, row.features) << row.what;
    }
}

TEST(UsageTriggerRecording, ContentTargetsCountByTheirNumbersLowByte)
{
    struct Row
    {
        int32_t number;
        Features features;
    };
    // Numbers 2 and 7 count all three features, 1 leaves out 35, and 0 counts 25 alone. 0x108 is
    // 264 with a low byte of 8, which lies past 7 and so also gives 25 alone.
    const Row rows[] = {{0, {{25, 1}}}, {1, {{25, 1}, {26, 1}}}, {2, {{35, 1}, {25, 1}, {26, 1}}},
                        {7, {{35, 1}, {25, 1}, {26, 1}}}, {0x108, {{25, 1}}}};
    for (const Row& row : rows) {
        TriggerAction a = action(ACTION_MASTER_INTENSITY);
        // Target kind 4 selects a content target, which counts features and is not looked up as a
        // group the way kind 3 is above.
        a.data.parameters[Slot::INTENSITY_TARGET_KIND] = 4;
        a.data.parameters[Slot::INTENSITY_TARGET_ID] = row.number;
        EXPECT_EQ(UsageTracker::actionFootprint(a, nullptr).guiFeatures, row.features) << "target number " << row.number;
    }
}

TEST(UsageTriggerRecording, IoModuleActionsCountTheirVariablePlaceholders)
{
    IoMTypeTracker types;
    types.owners[IoMTypeKey(18, 1)] = 4;
    TriggerAction a = action(ACTION_IO_MODULE);
    auto data = a.data.ioModuleData.get();
    data->typeId = 1;
    data->instanceId = 6;
    // A property counts once when its first field names a variable. That holds for a, with
    // variable 0, and for c, with variable 3; b names none and d is a plain number, so the total
    // is 2.
    data->properties[QStringLiteral("a")] = QVariant::fromValue(IoMVariable{0, 1});
    data->properties[QStringLiteral("b")] = QVariant::fromValue(IoMVariable{IoMVariable::NO_VARIABLE, 1});
    data->properties[QStringLiteral("c")] = QVariant::fromValue(IoMVariable{3, 4});
    data->properties[QStringLiteral("d")] = 12;
    const UsageFootprint footprint = UsageTracker::actionFootprint(a, &types);
    EXPECT_EQ(footprint.references, (References{{40, 4}, {41, 6}}));
    EXPECT_EQ(footprint.guiFeatures, (Features{{VARIABLES, 2}, {27, 1}}));
}

class UsageTriggerActivationTest : public usage_activation_test::ActivationFixture
{
};

TEST_F(UsageTriggerActivationTest, TheRebuildRecordsTriggersConditionsAndActions)
{
    // Everything is added before activate runs, so the index entries checked below come from the
    // rebuild.
    inContext([] {
        IoMTypeTracker types;
        types.owners[IoMTypeKey(17, 2)] = 1;
        add(types, IoMTypeTracker::OBJECT_ID);
        GuiFeatures features;
        // Both features start out disabled, so finding them enabled at the end shows that the
        // rebuild switched them on because of their use.
        features.setState(VARIABLES, GuiFeatures::Disabled);
        features.setState(CONTROLLER_EDIT, GuiFeatures::Disabled);
        add(features, GuiFeatures::OBJECT_ID);
        Trigger numbered = trigger(TRIGGER_TIMELINE_FLAG, 3, 1);
        numbered.id.setNumber(12);
        // The only chosen controller in this data, which gives the controller-edit feature its
        // count of 1.
        numbered.match.controllerSelector = 4;
        add(numbered);
        Trigger unnumbered = trigger(TRIGGER_DALI_COMMAND, 2);
        add(unnumbered);
        TriggerCondition io = condition(CONDITION_IO_MODULE);
        io.data.ioModuleData.get()->typeId = 2;
        add(io);
        TriggerAction start = action(ACTION_START_TIMELINE);
        start.data.parameters[Slot::TARGET_ID] = 3;
        start.data.parameters[Slot::TARGET_VAR] = 0;
        // Group -1 records no use of array 54, so the only group use set up here is group 1 of the
        // first trigger.
        start.data.parameters[Slot::START_RELEASE_GROUP] = -1;
        add(start);
        TriggerAction enqueue = action(ACTION_ENQUEUE_TRIGGER);
        // Id 0 is a valid target: it names the first trigger added, so the entry below has action
        // 1 as a user of trigger 0.
        enqueue.data.parameters[Slot::TARGET_ID] = 0;
        add(enqueue);
    });
    activate();
    EXPECT_FALSE(isNumberFree(16, 12, -1));
    // Two numbers are in use, so the trigger that was given no number here takes part in the pool
    // as well.
    EXPECT_EQ(findNumberPool(16, -1)->usedCount(), 2u);
    // The arguments are the used array, the used id and the array of the users. Timeline 3 is used
    // by trigger 0 and, in the next line, by action 0; ids start from 0 in each array.
    EXPECT_EQ(usersOf(14, 3, 16), UsageIdSet({0}));
    EXPECT_EQ(usersOf(14, 3, 18), UsageIdSet({0}));
    EXPECT_EQ(usersOf(54, 1, 16), UsageIdSet({0}));
    EXPECT_EQ(usersOf(12, 2, 16), UsageIdSet({1}));
    EXPECT_EQ(usersOf(40, 1, 17), UsageIdSet({0}));
    EXPECT_EQ(usersOf(16, 0, 18), UsageIdSet({1}));
    EXPECT_EQ(inUse(CONTROLLER_EDIT), 1);
    EXPECT_EQ(inUse(VARIABLES), 1);
    EXPECT_EQ(inUse(int32_t(GuiFeature::Dali)), 1);
    const auto features = Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID);
    EXPECT_EQ(features->state(VARIABLES), GuiFeatures::Enabled);
    EXPECT_EQ(features->state(CONTROLLER_EDIT), GuiFeatures::Enabled);
}

// Edits of triggers, conditions and actions reach the index through the functions that
// start-up registers for arrays 16 to 18, with the IO-module types as the edit sees them.
TEST_F(UsageTriggerActivationTest, RegisteredFootprintsFollowEditsOfTriggersConditionsAndActions)
{
    // The later steps depend on these registrations, so a mismatch ends the test here.
    ASSERT_EQ(registeredFootprint(16), &triggerObjectFootprint);
    ASSERT_EQ(registeredFootprint(17), &conditionObjectFootprint);
    ASSERT_EQ(registeredFootprint(18), &actionObjectFootprint);
    // Activation runs while none of the test's objects exist, so every entry checked later comes
    // from an edit.
    activate();

    Archive::ObjectId startId = Archive::INVALID_OBJECT;
    {
        // Opened by hand because commitWithUsage needs the context itself.
        Archive::EditContext context;
        IoMTypeTracker types;
        types.owners[IoMTypeKey(17, 2)] = 1;
        add(types, IoMTypeTracker::OBJECT_ID);
        add(trigger(TRIGGER_TIMELINE_FLAG, 3, 1));
        TriggerCondition io = condition(CONDITION_IO_MODULE);
        io.data.ioModuleData.get()->typeId = 2;
        add(io);
        TriggerAction start = action(ACTION_START_TIMELINE);
        start.data.parameters[Slot::TARGET_ID] = 3;
        start.data.parameters[Slot::START_RELEASE_GROUP] = -1;
        startId = add(start);
        commitWithUsage(context);
    }
    EXPECT_EQ(usersOf(14, 3, 16), UsageIdSet({0}));
    EXPECT_EQ(usersOf(54, 1, 16), UsageIdSet({0}));
    EXPECT_EQ(usersOf(40, 1, 17), UsageIdSet({0})) << "the type tracker added in the same edit resolves the module";
    EXPECT_EQ(usersOf(14, 3, 18), UsageIdSet({startId}));

    // The new target has to replace the old one: the action must vanish from the users of timeline
    // 3 as well as appear under timeline 5. The index is updated inside the context, so it is
    // committed together with the change.
    inContext([&] {
        Archive::edit<TriggerAction>(startId)->data.parameters[Slot::TARGET_ID] = 5;
        updateChangedObjects();
    });
    EXPECT_TRUE(usersOf(14, 3, 18).empty());
    EXPECT_EQ(usersOf(14, 5, 18), UsageIdSet({startId}));

    inContext([] {
        // Trigger 0 was the last user of timeline 3, as the action has already moved to 5. With it
        // gone, isUsed has to turn false, while the action's own entry must survive.
        Archive::remove(16, Archive::get(16, 0));
        Archive::remove(17, Archive::get(17, 0));
        updateChangedObjects();
    });
    EXPECT_FALSE(isUsed(14, 3));
    EXPECT_TRUE(usersOf(40, 1, 17).empty());
    EXPECT_EQ(usersOf(14, 5, 18), UsageIdSet({startId}));
}

} // namespace usage_trigger_recording_test
