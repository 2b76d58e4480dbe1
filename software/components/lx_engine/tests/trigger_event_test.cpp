/*
 * Checks trigger events as records: filling them, drawing them from the pool, merging two of them
 * and testing one against a trigger. The tests call coalesce and matches directly, with no manager
 * or queue in between. The trigger given to matches may stand outside the project, but a timeline
 * named by the event has to be in it, because captured values are read from there. A match
 * replaces the variables left by the one before, so checks on variables belong directly after
 * their match.
 */
#include <gtest/gtest.h>

#include <climits>

#include "io/trigger_event.h"
#include "io/trigger_io_bridge.h"
#include "trigger_test_support.h"

namespace trigger_event_test {

using ScriptApi::Variant;
using trigger_test::TriggerProject;

// initialise puts TRIGGER_NUM_TYPES and source -1 into the record, so type and source are written
// after it; the other way round they would be lost.
TriggerEventPtr newEvent(int32_t type, int32_t source = -1)
{
    TriggerEventPtr event(TriggerEvent::allocate());
    event->initialise();
    event->type = type;
    event->setSourceId(source);
    return event;
}

// Parameters beyond the given list keep the Trigger's own defaults. The list must fit into
// match.parameters. The result is not added to the project, so only code that takes the trigger by
// reference can use it.
Trigger makeTrigger(int32_t number, int32_t kind, std::vector<int32_t> parameters)
{
    Trigger trigger;
    trigger.id = UserObjectId(number, QString());
    trigger.setKind(kind);
    for (size_t i = 0; i < parameters.size(); ++i)
        trigger.match.parameters[i] = parameters[i];
    return trigger;
}

TEST(TriggerEventRecord, InitialiseAndDirect)
{
    TriggerProject project;
    const Archive::ObjectId flagTrigger = project.addTrigger(1, TRIGGER_TIMELINE_FLAG);

    TriggerEventPtr event(TriggerEvent::allocate());
    event->initialise();
    EXPECT_EQ(event->type, TRIGGER_NUM_TYPES);
    EXPECT_EQ(event->time, INT64_MAX);
    EXPECT_EQ(event->attributeA, 100);
    EXPECT_EQ(event->attributeB, 1);
    EXPECT_EQ(event->flags, 0xDFFF);
    EXPECT_EQ(event->sourceId(), -1);

    // The type is taken from the trigger stored under this id, which is why the project needs one.
    // The two flags are the condition check and propagation, in that order.
    event->initialiseDirect(int32_t(flagTrigger), false, true);
    EXPECT_EQ(event->type, TRIGGER_TIMELINE_FLAG);
    EXPECT_TRUE(event->direct());
    EXPECT_FALSE(event->checkConditions());
    EXPECT_TRUE(event->propagate());

    // The whole id travels: a trigger beyond 65535 is not confused with its low 16 bits.
    event->initialiseDirect(70000, true, false);
    // Cut to 16 bits, 70000 would read back as 4464 (70000 - 65536).
    EXPECT_EQ(event->targetTriggerId(), 70000);
    EXPECT_EQ(event->type, 29) << "no such trigger: an event that firing drops";

    event->initialiseDirect(TriggerEvent::DIRECT_NOTHING, true, true);
    EXPECT_EQ(event->type, 29);
    // This reserved target needs no trigger in the project: it turns the event into an IO-module
    // event with its own action id.
    event->initialiseDirect(TriggerEvent::DIRECT_IO_BROADCAST, true, true);
    EXPECT_EQ(event->type, TRIGGER_IO_MODULE);
    EXPECT_EQ(event->ioModuleTriggerId(), TriggerEvent::IO_MODULE_ACTION_BROADCAST);
}

TEST(TriggerEventRecord, PoolGrowsAndCopiesAreDeep)
{
    std::vector<TriggerEventPtr> events;
    // All 200 events are held at once, so none can go back to the pool and be handed out a second
    // time.
    for (int i = 0; i < 200; ++i) {
        events.emplace_back(TriggerEvent::allocate());
        ASSERT_TRUE(events.back());
        events.back()->initialise();
        events.back()->variables.push_back(Variant::string("captured"));
    }
    TriggerEvent copy;
    copy.copyFrom(*events[7]);
    // Emptying the source after the copy shows whether the two share storage: a shallow copy would
    // lose "captured" here.
    events[7]->destroyContents();
    ASSERT_EQ(copy.variables.size(), 1u);
    EXPECT_STREQ(copy.variables[0].text(), "captured");
}

TEST(TriggerEventCoalesce, ByType)
{
    auto a = newEvent(6, 1);
    auto b = newEvent(6, 2);
    EXPECT_TRUE(TriggerEvent::coalesce(*a, *b)) << "type 6 merges whatever the payload";
    auto c = newEvent(TRIGGER_IO_MODULE);
    auto d = newEvent(TRIGGER_IO_MODULE);
    EXPECT_FALSE(TriggerEvent::coalesce(*c, *d));
    auto e = newEvent(6);
    // b and a differed in source and still merged, but attributeB 2 against the initial 1 keeps
    // events apart even for type 6.
    e->attributeB = 2;
    EXPECT_FALSE(TriggerEvent::coalesce(*a, *e));

    // Type 23 merges only when the byte arrays are equal. The earlier event stays and takes over
    // the later one's source and time: 5 becomes 9 and 10 becomes 20.
    auto q = newEvent(23, 5);
    q->time = 10;
    q->byteArrays = {{1, 2}};
    auto n = newEvent(23, 9);
    n->time = 20;
    n->byteArrays = {{1, 2}};
    EXPECT_TRUE(TriggerEvent::coalesce(*q, *n));
    EXPECT_EQ(q->sourceId(), 9);
    EXPECT_EQ(q->time, 20);
    // q still holds {1, 2} after the first merge, so {3} differs from it.
    n->byteArrays = {{3}};
    EXPECT_FALSE(TriggerEvent::coalesce(*q, *n));
}

// matches writes its result to the log, so the capture lets a test check level and text along with
// the return value.
struct MatchFixture : ::testing::Test
{
    TriggerProject project;
    script_test::LogCapture log;
};

TEST_F(MatchFixture, TimelineEvents)
{
    // Number 12, group 3: the capture yields the number, while the trigger's second parameter is
    // compared with the group.
    const Archive::ObjectId timeline = project.addTimeline(12, 3);
    auto start = newEvent(TRIGGER_TIMELINE_START, int32_t(timeline));

    // -1 leaves a parameter open: any timeline, any group. The final 0 keeps the restart option
    // off.
    Trigger any = makeTrigger(5, TRIGGER_TIMELINE_START, {-1, -1, -1, 0});
    // A leftover value: if matches only appended, 99 would still be in front of the captured 12.
    start->variables.push_back(Variant::integer(99));
    EXPECT_TRUE(start->matches(any, true));
    ASSERT_EQ(start->variables.size(), 1u) << "emptied before capturing";
    EXPECT_EQ(start->variables[0], Variant::integer(12));
    EXPECT_TRUE(trigger_test::logged(log, 4, "Trigger 5 (Timeline Start): Matched"));

    Trigger otherGroup = makeTrigger(6, TRIGGER_TIMELINE_START, {-1, 4, -1, 0});
    EXPECT_FALSE(start->matches(otherGroup, true));
    Trigger sameGroup = makeTrigger(6, TRIGGER_TIMELINE_START, {-1, 3, -1, 0});
    EXPECT_TRUE(start->matches(sameGroup, true));

    // One above the real id, so it cannot name this timeline.
    Trigger specific = makeTrigger(7, TRIGGER_TIMELINE_START, {int32_t(timeline) + 1});
    EXPECT_FALSE(start->matches(specific, true));
    Trigger exact = makeTrigger(7, TRIGGER_TIMELINE_START, {int32_t(timeline)});
    EXPECT_TRUE(start->matches(exact, true));
    EXPECT_TRUE(start->variables.empty()) << "a specific target captures nothing";

    // The option byte skips the timeline's own restarts, not commanded starts.
    Trigger skipping = makeTrigger(8, TRIGGER_TIMELINE_START, {-1, -1, -1, 1});
    start->setTransitionFlag(1);
    EXPECT_FALSE(start->matches(skipping, true));
    start->setTransitionFlag(0);
    EXPECT_TRUE(start->matches(skipping, true));

    // A missing timeline leaves the match standing without a capture.
    auto missing = newEvent(TRIGGER_TIMELINE_END, 999);
    // The trigger asks for group 4, yet id 999 resolves to no timeline whose group could rule the
    // match out.
    EXPECT_TRUE(missing->matches(makeTrigger(9, TRIGGER_TIMELINE_END, {-1, 4}), true));
    EXPECT_TRUE(missing->variables.empty());
}

TEST_F(MatchFixture, FlagEvents)
{
    Archive::ObjectId timeline = 0;
    {
        auto* object = new Timeline;
        object->id = UserObjectId(3, QString());
        // Two flags with different ids, positions and names, so that a lookup of the wrong one
        // shows in the captured values.
        object->insertFlag(1500, 41, UserObjectId(2, "Chorus"));
        object->insertFlag(3000, 42, UserObjectId(7, QString()));
        timeline = project.addObject(object);
    }
    auto flag = newEvent(TRIGGER_TIMELINE_FLAG, int32_t(timeline));
    // The event carries just the flag's id; position, name and number are looked up in the
    // timeline during the match.
    flag->setFlagId(41);

    // A specific timeline, any flag: position, name and number of the flag.
    EXPECT_TRUE(flag->matches(makeTrigger(1, TRIGGER_TIMELINE_FLAG, {int32_t(timeline), -1, -1}), true));
    ASSERT_EQ(flag->variables.size(), 3u);
    EXPECT_EQ(flag->variables[0], Variant::integer(1500));
    EXPECT_STREQ(flag->variables[1].text(), "Chorus");
    EXPECT_EQ(flag->variables[2], Variant::integer(2));

    // Any timeline, any flag: the timeline's number, then the three flag values.
    EXPECT_TRUE(flag->matches(makeTrigger(2, TRIGGER_TIMELINE_FLAG, {-1, -1, -1}), true));
    ASSERT_EQ(flag->variables.size(), 4u);
    EXPECT_EQ(flag->variables[0], Variant::integer(3));

    // A specific flag compares it, also when the timeline is any.
    EXPECT_TRUE(flag->matches(makeTrigger(3, TRIGGER_TIMELINE_FLAG, {int32_t(timeline), -1, 41}), true));
    EXPECT_FALSE(flag->matches(makeTrigger(3, TRIGGER_TIMELINE_FLAG, {int32_t(timeline), -1, 42}), true));
    EXPECT_TRUE(flag->matches(makeTrigger(4, TRIGGER_TIMELINE_FLAG, {-1, -1, 41}), true));
    EXPECT_FALSE(flag->matches(makeTrigger(4, TRIGGER_TIMELINE_FLAG, {-1, -1, 42}), true));
    EXPECT_TRUE(trigger_test::logged(log, 4, "Trigger 4 (Flag): Matched"));
}

TEST_F(MatchFixture, StateControllerAndPollEvents)
{
    auto online = newEvent(TRIGGER_CONTROLLER_ONLINE, 7);
    // For this type 0, not -1, means any controller, and only then is the controller captured.
    // Naming controller 7 matches as well but leaves the variables empty.
    EXPECT_TRUE(online->matches(makeTrigger(1, TRIGGER_CONTROLLER_ONLINE, {0}), true));
    ASSERT_EQ(online->variables.size(), 1u);
    EXPECT_EQ(online->variables[0], Variant::integer(7, 99999));
    EXPECT_TRUE(trigger_test::logged(log, 2, "Trigger 1 (Controller online): 7"));
    EXPECT_TRUE(online->matches(makeTrigger(2, TRIGGER_CONTROLLER_ONLINE, {7}), true));
    EXPECT_TRUE(online->variables.empty());
    EXPECT_FALSE(online->matches(makeTrigger(3, TRIGGER_CONTROLLER_ONLINE, {8}), true));

    auto poll = newEvent(TRIGGER_RDM_POLL_FINISHED, 4);
    poll->setSecondValue(5);
    poll->setThirdValue(6);
    // No parameter restricts this type; source, second and third value are captured in that order.
    EXPECT_TRUE(poll->matches(makeTrigger(1, TRIGGER_RDM_POLL_FINISHED, {}), true));
    EXPECT_EQ(poll->variables, (std::vector<Variant>{Variant::integer(4), Variant::integer(5), Variant::integer(6)}));

    auto dmx = newEvent(TRIGGER_DMX_INPUT_STATE);
    // The state has to equal the trigger's first parameter, so 1 matches 1 and not 0.
    dmx->setState(1);
    EXPECT_TRUE(dmx->matches(makeTrigger(1, TRIGGER_DMX_INPUT_STATE, {1}), true));
    EXPECT_FALSE(dmx->matches(makeTrigger(1, TRIGGER_DMX_INPUT_STATE, {0}), true));
    EXPECT_TRUE(trigger_test::logged(log, 4, "Trigger 1 (DMX Input State): Input detected"));

    // matches refuses these types even when event and trigger agree on the type and the parameters
    // are open.
    for (int32_t type : {1, 6, 9, 30, 34, 39, 41}) {
        auto other = newEvent(type);
        EXPECT_FALSE(other->matches(makeTrigger(1, type, {-1, -1, -1}), true)) << type;
    }
}

} // namespace trigger_event_test
