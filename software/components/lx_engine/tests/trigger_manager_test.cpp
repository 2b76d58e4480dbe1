/*
 * Follows events through a TriggerManager, from being raised to the actions they run. Triggers are
 * added to a project, listed and loaded; events are then raised into the queue, and tick fires
 * them along the trigger list. A recording handler notes the parameter of each action it runs, so
 * the order of the tags shows which triggers ran and when. Listing has to come before loading, and
 * events raised before loading are dropped. The later tests attach the manager to the IO bridge,
 * the playback engine and the script interface, whose pointers have to be cleared again before the
 * objects behind them end.
 */
#include <gtest/gtest.h>

#include "io/trigger_io_bridge.h"
#include "io/trigger_runtime_steps.h"
#include "naming/object_names.h"
#include "playback/playback_engine.h"
#include "triggers/trigger_script.h"
#include "playback/engine_neighbours.h"
#include "trigger_test_support.h"

namespace trigger_manager_test {

using ScriptApi::Variant;
using trigger_test::ActionRecord;
using trigger_test::TriggerProject;

// The tests borrow this action kind: the fixture registers its recorder for it, so running the
// action leaves a record and writes no message.
constexpr int32_t RECORDED = ACTION_LOG_MESSAGE;

// The recorder writes into records, which a test clears to begin a new count while keeping the
// loaded triggers. The manager is the fixture's own, so nothing queued here carries over to
// another test.
struct ManagerFixture : ::testing::Test
{
    ManagerFixture() { manager.setActionHandler(RECORDED, trigger_test::recorder(records)); }

    // The tag is stored as the action's parameter and comes back through firedTags, which ties a
    // record to the trigger that owns the action.
    Archive::ObjectId action(int32_t tag) { return project.addAction(RECORDED, tag); }

    // The tags stand in the order the actions ran, so comparing the vector checks the order as
    // well as the selection.
    std::vector<int32_t> firedTags() const
    {
        std::vector<int32_t> tags;
        for (const ActionRecord& record : records)
            tags.push_back(record.parameter);
        return tags;
    }

    TriggerProject project;
    TriggerManager manager;
    std::vector<ActionRecord> records;
    script_test::LogCapture log;
};

TEST_F(ManagerFixture, PropagatedEventsFollowTheTriggerListOrder)
{
    // The last argument is the position in the trigger list. Trigger 2 at 1.0 therefore runs
    // before trigger 1 at 3.0, whatever their numbers or the order of adding.
    project.addTrigger(1, TRIGGER_STARTUP, {}, {action(1)}, 3.0);
    project.addTrigger(2, TRIGGER_STARTUP, {}, {action(2)}, 1.0);
    const auto disabled = project.addTrigger(3, TRIGGER_STARTUP, {}, {action(3)}, 2.0);
    project.addTrigger(4, TRIGGER_STARTUP, {}, {action(4)}); // not listed
    // First in the list at 0.5 but of another type, so a start-up event passes over it.
    project.addTrigger(5, TRIGGER_TIMELINE_START, {-1}, {action(5)}, 0.5);
    project.changeTrigger(disabled, [](Trigger& t) { t.enabled = false; });
    // The stop flag is set by default and would end the walk at trigger 2, the first start-up
    // trigger in the list; trigger 1 would then never run.
    for (const auto& listing : project.listings)
        project.changeTrigger(listing.id, [](Trigger& t) { t.stopFlag = false; });
    project.listTriggers();
    manager.loadTriggers();

    manager.raiseStartup();
    manager.tick(false);
    EXPECT_EQ(firedTags(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(manager.queuedCount(), 0u);
}

TEST_F(ManagerFixture, StopFlagEndsTheWalkOnlyAfterActionsRan)
{
    // The lower position makes this the trigger whose stop flag decides whether the second is
    // tried.
    const auto first = project.addTrigger(1, TRIGGER_STARTUP, {}, {action(1)}, 1.0);
    project.addTrigger(2, TRIGGER_STARTUP, {}, {action(2)}, 2.0);
    project.listTriggers();
    manager.loadTriggers();

    // Stop flag set, selector -6 (the defaults): the second is not tried.
    manager.raiseStartup();
    manager.tick(false);
    EXPECT_EQ(firedTags(), (std::vector<int32_t>{1}));

    // Its conditions fail: the walk goes on.
    records.clear();
    // The check replaces the normal condition test. Refusing the first trigger means none of its
    // actions run, and its stop flag then has no effect.
    manager.setConditionCheck([&](TriggerManager&, const Trigger& t, TriggerEvent&) { return t.objectId() != first; });
    manager.raiseStartup();
    manager.tick(false);
    EXPECT_EQ(firedTags(), (std::vector<int32_t>{2}));

    // Another selector: the stop flag does not stop.
    records.clear();
    manager.setConditionCheck({});
    // Changed after loading and without a reload: the next walk already goes by the new selector.
    project.changeTrigger(first, [](Trigger& t) { t.match.secondaryControllerSelector = -2; });
    manager.raiseStartup();
    manager.tick(false);
    EXPECT_EQ(firedTags(), (std::vector<int32_t>{1, 2}));
}

TEST_F(ManagerFixture, TwoTriggersAtOnePositionBothReceiveEvents)
{
    // Both stand at 1.0. A list that kept one trigger for each position would lose one of them.
    project.addTrigger(1, TRIGGER_STARTUP, {}, {action(1)}, 1.0);
    project.addTrigger(2, TRIGGER_STARTUP, {}, {action(2)}, 1.0);
    project.listTriggers();
    // 1 and 2 count the listings here and are not object ids; each is lowered by one to index the
    // vector.
    for (Archive::ObjectId id : {1u, 2u})
        project.changeTrigger(project.listings[id - 1].id, [](Trigger& t) { t.stopFlag = false; });
    manager.loadTriggers();
    manager.raiseStartup();
    manager.tick(false);
    EXPECT_EQ(firedTags(), (std::vector<int32_t>{1, 2}));
}

TEST_F(ManagerFixture, DirectEvents)
{
    // No timeline is started in this test, so only an event addressed to this trigger can run it.
    const auto target = project.addTrigger(1, TRIGGER_TIMELINE_START, {-1}, {action(1)});
    project.listTriggers();
    manager.loadTriggers();
    manager.setConditionCheck([](TriggerManager&, const Trigger&, TriggerEvent&) { return false; });

    // Forced (no condition check): runs although its conditions fail; keeps its variables.
    manager.raiseScriptEventWithVariables(int32_t(target), {Variant::integer(42)}, false, true);
    manager.raiseScriptEvent(int32_t(target), true, true);
    manager.tick(false);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].variables, std::vector<Variant>{Variant::integer(42)});
    // A direct event goes to its trigger without matching. That is also why 42 survives: matching
    // would have emptied the variables first.
    EXPECT_FALSE(trigger_test::logged(log, 4, "Trigger 1 (Timeline Start): Matched"));

    // An id whose low 16 bits name the trigger is another trigger: nothing runs.
    records.clear();
    manager.setConditionCheck({});
    TriggerEventPtr wide(TriggerEvent::allocate());
    // Set up for the real trigger first, so that the event gets a valid type. Given the wide id
    // straight away, it would become type 29 and be dropped before any ids are compared.
    wide->initialiseDirect(int32_t(target), false, true);
    // Its low 16 bits equal the target's id, so a comparison cut to 16 bits would run the wrong
    // trigger.
    const int32_t wideId = 65536 + int32_t(target);
    std::memcpy(wide->payload, &wideId, sizeof wideId);
    // fire bypasses the queue, so the altered payload is used exactly as written.
    manager.fire(*wide, false);
    EXPECT_TRUE(records.empty());

    // Type 29 and a missing trigger do nothing.
    manager.raiseScriptEvent(TriggerEvent::DIRECT_NOTHING, false, true);
    manager.raiseScriptEvent(5000, false, true);
    manager.tick(false);
    EXPECT_TRUE(records.empty());
}

TEST_F(ManagerFixture, NumberIndex)
{
    // Two triggers share number 7; the lookup gives the one added first.
    const auto lower = project.addTrigger(7, TRIGGER_STARTUP);
    project.addTrigger(7, TRIGGER_STARTUP);
    const auto other = project.addTrigger(8, TRIGGER_STARTUP);
    project.listTriggers();
    manager.loadTriggers();
    EXPECT_EQ(manager.triggerIdForNumber(7), int32_t(lower));
    EXPECT_EQ(manager.triggerIdForNumber(8), int32_t(other));
    // An unknown number gives -1, which callers have to tell apart from an object id.
    EXPECT_EQ(manager.triggerIndexFromNumber(9), -1);
    const auto& byName = manager.numberIndex().get<TriggerManager::ByName>();
    // The trigger has no stored name, so the name index holds it under its default name.
    EXPECT_EQ(byName.count(QStringLiteral("Trigger 8")), 1u);

    // Shared again by the same thread while held (a script run by an action).
    QReadLocker outer(&manager.indexLock());
    EXPECT_EQ(manager.triggerIdForNumber(8), int32_t(other));
}

TEST_F(ManagerFixture, ResetKeepsTheTriggersAndClearEmptiesEverything)
{
    project.addTrigger(1, TRIGGER_STARTUP, {}, {action(1)}, 1.0);
    // Two controllers are needed for hasSeveralControllers to become true, which clear must later
    // undo.
    project.addController();
    project.addController();
    project.listTriggers();
    manager.loadTriggers();
    EXPECT_TRUE(manager.hasSeveralControllers());

    // reset raises the start-up event itself: each tick after it runs trigger 1 although nothing
    // else was raised. Two rounds give two records, so the triggers survive a reset.
    manager.reset();
    manager.tick(false);
    manager.reset();
    manager.tick(false);
    EXPECT_EQ(firedTags(), (std::vector<int32_t>{1, 1}));

    // Through the playback engine's interface as well.
    records.clear();
    manager.engineLink()->reset();
    manager.engineLink()->tick(0);
    EXPECT_EQ(firedTags(), (std::vector<int32_t>{1}));

    // Left in the queue on purpose, so that clear has an event to drop.
    manager.raiseStartup();
    manager.clear();
    EXPECT_EQ(manager.queuedCount(), 0u);
    EXPECT_FALSE(manager.hasSeveralControllers());
    EXPECT_EQ(manager.triggerIdForNumber(1), -1);
    records.clear();
    // The manager still accepts the event after clear, but no trigger is loaded for it to find.
    manager.raiseStartup();
    manager.tick(false);
    EXPECT_TRUE(records.empty());
}

TEST_F(ManagerFixture, LoadDropsEventsQueuedForTheLastProject)
{
    const auto trigger = project.addTrigger(1, TRIGGER_STARTUP, {}, {action(1)}, 1.0);
    project.listTriggers();
    // Raised before loading: one start-up event and one addressed to a trigger by id. Both kinds
    // have to go, since an id from one project may name something else in the next.
    manager.raiseStartup();
    manager.raiseScriptEvent(int32_t(trigger), false, true);
    manager.loadTriggers();
    EXPECT_EQ(manager.queuedCount(), 0u);
    manager.tick(false);
    EXPECT_TRUE(records.empty());
}

TEST_F(ManagerFixture, TickFiresTheQueuedEventsPlusTwenty)
{
    // Each run enqueues the trigger again: the queue never runs dry.
    const auto looping = project.addTrigger(1, TRIGGER_STARTUP, {}, {action(1)}, 1.0);
    project.listTriggers();
    manager.loadTriggers();
    // Takes the place of the fixture's recorder. An empty record is enough here because only the
    // number of runs counts.
    manager.setActionHandler(RECORDED, [&](TriggerManager& m, const Trigger&, const TriggerEvent&, const TriggerActionData&) {
        records.push_back({});
        m.raiseScriptEvent(int32_t(looping), false, true);
    });
    manager.tick(false);
    EXPECT_TRUE(records.empty()) << "nothing queued: nothing fired";

    // With 30 events waiting, the tick may fire 30 + 20 = 50. Each run takes one event and adds
    // one, so 30 are still queued afterwards. The surplus lets follow-up events run in the same
    // tick while keeping a self-feeding queue from holding it forever.
    for (int i = 0; i < 30; ++i)
        manager.raiseScriptEvent(int32_t(looping), false, true);
    manager.tick(false);
    EXPECT_EQ(records.size(), 50u);
    EXPECT_EQ(manager.queuedCount(), 30u);
}

TEST_F(ManagerFixture, SelfRaisingChainStopsWithALogLine)
{
    const auto looping = project.addTrigger(1, TRIGGER_STARTUP, {}, {action(1)}, 1.0);
    project.listTriggers();
    manager.loadTriggers();
    manager.setActionHandler(RECORDED, [&](TriggerManager& m, const Trigger&, const TriggerEvent&, const TriggerActionData&) {
        records.push_back({});
        m.raiseScriptEvent(int32_t(looping), false, true);
    });
    manager.raiseStartup();
    // The limit of 10 frames only keeps the test from looping endlessly if the chain is not cut.
    // Ending takes several ticks when the chain is longer than one tick's allowance.
    for (int frame = 0; frame < 10 && manager.queuedCount() > 0; ++frame)
        manager.tick(false);
    EXPECT_EQ(manager.queuedCount(), 0u);
    // The run caused by the start-up event counts as one; MAX_HOPS events raised from within
    // actions follow it, and the next one is dropped with the log line.
    EXPECT_EQ(records.size(), size_t(TriggerManager::MAX_HOPS) + 1);
    EXPECT_TRUE(trigger_test::logged(log, 1, "Trigger event of type 0 dropped: chain"));
}

TEST_F(ManagerFixture, QueueIsBounded)
{
    // Start-up events are not merged, otherwise the count would stay at one. The five beyond the
    // limit are discarded, and no trigger needs to be loaded for that.
    for (size_t i = 0; i < TriggerManager::QUEUE_LIMIT + 5; ++i)
        manager.raiseStartup();
    EXPECT_EQ(manager.queuedCount(), TriggerManager::QUEUE_LIMIT);
    EXPECT_TRUE(trigger_test::logged(log, 1, "Trigger queue full"));
}

TEST_F(ManagerFixture, EnqueueMergesUntilANonPropagatingEvent)
{
    auto timeEvent = [] {
        TriggerEventPtr event(TriggerEvent::allocate());
        event->initialise();
        event->type = TRIGGER_DATE_TIME;
        return event;
    };
    // An empty result means the queue took the event; a returned one was merged into a waiting
    // event and is the caller's again.
    EXPECT_FALSE(manager.enqueueEvent(timeEvent()));
    EXPECT_TRUE(manager.enqueueEvent(timeEvent())) << "merged: handed back";
    // The last argument turns propagation off. Merging across such an event would move the later
    // time event ahead of it, so the search goes back no further.
    manager.raiseScriptEvent(TriggerEvent::DIRECT_NOTHING, false, false);
    EXPECT_FALSE(manager.enqueueEvent(timeEvent())) << "the search stops at the local event";
    // The first time event, the local one and the second time event; the merged one added nothing.
    EXPECT_EQ(manager.queuedCount(), 3u);
}

TEST_F(ManagerFixture, TimelineEndFiresAtOnce)
{
    const auto timeline = project.addTimeline(4);
    project.addTrigger(1, TRIGGER_TIMELINE_END, {-1, -1}, {action(1)}, 1.0);
    project.listTriggers();
    manager.loadTriggers();
    // No tick is needed: the actions have run by the time this returns, and nothing passes through
    // the queue.
    manager.fireTimelineEnded(int32_t(timeline), 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].variables, std::vector<Variant>{Variant::integer(4)});
    EXPECT_EQ(manager.queuedCount(), 0u);
}

// Accepts each match it is asked about and captures the match key, so a record's variable tells
// which event led to it. The calls are kept in vectors for checking.
class FakeBridge : public TriggerIoBridge
{
public:
    void broadcast(const std::vector<Variant>& values) override { broadcasts.push_back(values); }
    bool matchTrigger(int32_t instanceId, int32_t matchKey, const IoMTriggerData&, std::vector<Variant>& variables) override
    {
        matched.push_back({instanceId, matchKey});
        variables.push_back(Variant::integer(matchKey));
        return answer;
    }
    void clearMatchData(int32_t instanceId, int32_t matchKey, uint16_t trigger) override
    {
        cleared.push_back({instanceId, matchKey, trigger});
    }
    bool triggersMatchAnyInstance(const IoModule&) const override { return true; }
    int64_t engineTime() const override { return 0; }

    bool answer = true;
    std::vector<std::vector<Variant>> broadcasts;
    std::vector<std::vector<int32_t>> matched;
    std::vector<std::vector<int32_t>> cleared;
};

TEST_F(ManagerFixture, IoModuleEvents)
{
    FakeBridge bridge;
    // The pointer is process-wide and the bridge is local to this test, so it is set back to null
    // at the end.
    setTriggerIoBridge(&bridge);
    const auto trigger = project.addTrigger(1, TRIGGER_IO_MODULE, {}, {action(1)}, 1.0);
    project.changeTrigger(trigger, [](Trigger& t) {
        auto data = std::make_shared<IoMTriggerData>();
        // Type 9 and instance 4 have to agree with the event's trigger id and instance id. The
        // events with keys 77 and 78 do; the one with instance 5 does not.
        data->typeId = 9;
        data->instanceId = 4;
        t.match.ioModuleData.set(data);
    });
    project.listTriggers();
    manager.loadTriggers();

    auto ioEvent = [](uint16_t ioTrigger, int32_t instance, int32_t key) {
        TriggerEventPtr event(TriggerEvent::allocate());
        event->initialise();
        event->type = TRIGGER_IO_MODULE;
        event->setIoModuleTriggerId(ioTrigger);
        event->setIoModuleInstanceId(instance);
        event->setIoModuleMatchKey(key);
        return event;
    };
    EXPECT_FALSE(manager.enqueueEvent(ioEvent(9, 4, 77)));
    EXPECT_FALSE(manager.enqueueEvent(ioEvent(9, 4, 78))) << "IO-module events are never merged";
    EXPECT_FALSE(manager.enqueueEvent(ioEvent(9, 5, 79))) << "another instance";
    manager.tick(false);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].variables, std::vector<Variant>{Variant::integer(77)});
    // Three events were fired and two matched. Clearing only after a match would leave the third
    // event's data with the bridge.
    EXPECT_EQ(bridge.cleared.size(), 3u) << "match data cleared whether or not anything matched";
    EXPECT_EQ(bridge.cleared[2], (std::vector<int32_t>{5, 79, 9}));

    // An Enqueue Trigger broadcast: its variables go to the IO modules.
    TriggerEventPtr broadcast(TriggerEvent::allocate());
    // This event is addressed to no trigger: firing it passes its variables to the bridge's
    // broadcast.
    broadcast->initialiseDirect(TriggerEvent::DIRECT_IO_BROADCAST, true, true);
    broadcast->variables = {Variant::integer(1), Variant::integer(2)};
    manager.queueEvent(std::move(broadcast));
    manager.tick(false);
    ASSERT_EQ(bridge.broadcasts.size(), 1u);
    EXPECT_EQ(bridge.broadcasts[0].size(), 2u);
    setTriggerIoBridge(nullptr);
}

TEST_F(ManagerFixture, ScriptQueueInterface)
{
    const auto trigger = project.addTrigger(3, TRIGGER_STARTUP, {}, {action(1)});
    project.listTriggers();
    manager.loadTriggers();
    // Scripts see the manager only through this interface, so the calls are made through a
    // reference to it.
    ScriptApi::ScriptTriggerQueue& queue = manager;
    // The index returned for a number is the trigger's object id, and the raise functions take
    // that same value.
    const int32_t index = queue.triggerIndexFromNumber(3);
    EXPECT_EQ(index, int32_t(trigger));
    queue.raiseScriptEventWithVariables(index, {Variant::string("x")}, true, false);
    manager.tick(false);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].variables.at(0).text(), "x");
}

} // namespace trigger_manager_test

namespace trigger_manager_test {

TEST_F(ManagerFixture, ActivationConnectsTheEngineAndTheScripts)
{
    PlaybackEngine engine;
    const auto trigger = project.addTrigger(6, TRIGGER_SCENE_STARTED, {-1, -1}, {action(1)}, 1.0);
    project.listTriggers();
    // No separate loadTriggers call is needed: the number lookup below already works after
    // activation, which also sets the engine's and the scripts' pointers.
    activateTriggerRuntime(engine, manager);
    ASSERT_EQ(engine.triggerManager(), manager.engineLink());
    ASSERT_EQ(ScriptApi::scriptTriggerQueue(), &manager);
    EXPECT_EQ(ScriptApi::scriptTriggerQueue()->triggerIndexFromNumber(6), int32_t(trigger));

    // The trigger's two open parameters accept scene 77, which does not exist in the project.
    engine.triggerManager()->raiseSceneStarted(77, 0);
    engine.triggerManager()->tick(0);
    EXPECT_EQ(firedTags(), (std::vector<int32_t>{1}));

    deactivateTriggerRuntime(manager);
    EXPECT_EQ(manager.triggerIdForNumber(6), -1);
    // The script queue pointer is process-wide while manager and engine end with the test, so both
    // links are cut here.
    ScriptApi::setScriptTriggerQueue(nullptr);
    engine.setTriggerManager(nullptr);
}

TEST(TriggerNames, DefaultsAndStoredNames)
{
    TriggerProject project;
    const auto unnamed = project.addTrigger(4, TRIGGER_STARTUP);
    EXPECT_EQ(ObjectNames::triggerName(unnamed), "Trigger 4");
    // The second argument puts the user number in front of the name, even when the default name
    // already contains it.
    EXPECT_EQ(ObjectNames::triggerName(unnamed, true), "4: Trigger 4");
    auto* script = new TriggerScript;
    script->id = UserObjectId(2, QString());
    const auto scriptId = project.addObject(script);
    EXPECT_EQ(ObjectNames::triggerScriptName(scriptId), "Trigger Script 2");
    // An id that names no object gives an empty string, not a default name.
    EXPECT_EQ(ObjectNames::triggerScriptName(Archive::INVALID_OBJECT), "");
}

} // namespace trigger_manager_test
