/*
 * Checks which selections the filters let through and when a context manager reports a change. A
 * filter answers for one object or for a whole id set, given the array it belongs to. Painter and
 * single-array filters decide by the array alone, while the scene editor's filter also compares
 * the ids with the edit it gets from a callback. The context test runs a real state machine, whose
 * queued work must be flushed before events are counted.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtStateMachine/QState>
#include <QtStateMachine/QStateMachine>
#include <QtTest/QSignalSpy>

#include "appengine/selection_filter.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine/zelvo_state_transitions.h"

namespace selection_filter_test {

using Bits = SelectionFilter::IdSet;

Bits bits(size_t size, std::initializer_list<size_t> ids)
{
    // The set has exactly this size, so each id must be below it.
    Bits set(size);
    for (size_t id : ids)
        set.set(id);
    return set;
}

// The scene editor's edit as the filter reads it.
struct FakeSceneEdit : SceneEditScope
{
    bool hasEditedScene() const override { return editing; }
    uint8_t editedSceneType() const override { return type; }
    const Bits& editableFixtures() const override { return fixtures; }
    const Bits& editableFixtureElements() const override { return elements; }

    // The filter gets references to these sets and reads the other values through the overrides,
    // so a test can change a field between two questions and the next answer follows it.
    bool editing = true;
    uint8_t type = 0;
    Bits fixtures = bits(2000, {4, 7});
    Bits elements = bits(2000, {10});
};


TEST(SelectionFilterTest, PainterFiltersAdmitTheirArraysWhateverTheIndices)
{
    FixturePainterSelectionFilter fixturePainter;
    StationPainterSelectionFilter stationPainter;
    SingleArraySelectionFilter scenes(48);
    struct Row
    {
        SelectionFilter* filter;
        Archive::ArrayId array;
        bool accepted;
    } rows[] = {
        {&fixturePainter, 2, true},  {&fixturePainter, 4, true},  {&fixturePainter, 30, true},
        {&fixturePainter, 3, false}, {&fixturePainter, 45, false}, {&fixturePainter, 19, false},
        {&stationPainter, 19, true}, {&stationPainter, 20, true}, {&stationPainter, 50, true},
        {&stationPainter, 2, false}, {&scenes, 48, true},         {&scenes, 45, false},
    };
    for (const Row& row : rows) {
        // The ids are deliberately high, up to 3999 in a set of 4000, to show that they play no
        // part in the answer.
        EXPECT_EQ(row.filter->acceptsObject(row.array, 1999), row.accepted) << row.array;
        EXPECT_EQ(row.filter->acceptsSet(row.array, bits(4000, {0, 3999})), row.accepted) << row.array;
    }
}

TEST(SceneEditorSelectionFilterTest, OnlyWhatTheEditedSceneAddressesCanBeSelected)
{
    FakeSceneEdit edit;
    const SceneEditScope* scope = nullptr;
    // The lambda captures the pointer variable by reference, so assigning scope later changes what
    // the filter sees.
    SceneEditorSelectionFilter filter([&scope] { return scope; });
    EXPECT_FALSE(filter.acceptsObject(2, 4)) << "no scene editor: nothing";

    // The filter asks for the edit at every question, not once when it is made.
    scope = &edit;
    // Scene types 0 and 1 must give identical answers.
    for (const uint8_t type : {uint8_t(0), uint8_t(1)}) {
        edit.type = type;
        EXPECT_TRUE(filter.acceptsObject(2, 4));
        EXPECT_FALSE(filter.acceptsObject(2, 5));
        EXPECT_FALSE(filter.acceptsObject(2, 2000)) << "beyond the editor's set counts as not contained";
        EXPECT_TRUE(filter.acceptsObject(3, 10));
        EXPECT_FALSE(filter.acceptsObject(3, 4));
        EXPECT_FALSE(filter.acceptsObject(4, 4)) << "every other array is refused";
        EXPECT_TRUE(filter.acceptsSet(2, bits(2000, {4, 7})));
        EXPECT_FALSE(filter.acceptsSet(2, bits(2000, {4, 5}))) << "one fixture outside refuses the whole set";
        // This set is longer than the editor's 2000 bits. Fixture 4 is editable, but 2050 lies
        // past the end and has to refuse the whole set.
        EXPECT_FALSE(filter.acceptsSet(2, bits(2100, {4, 2050})));
    }

    // A timeline scene admits no selection at all, nor does an editor without a scene.
    edit.type = 2;
    EXPECT_FALSE(filter.acceptsObject(2, 4));
    EXPECT_FALSE(filter.acceptsSet(3, bits(2000, {10})));
    // The type goes back to one that admits fixture 4, so the refusal below can come only from the
    // missing scene.
    edit.type = 0;
    edit.editing = false;
    EXPECT_FALSE(filter.acceptsObject(2, 4));
}

TEST(ZelvoContextManagerTest, OnlyAChangeOfContextIsPostedAndAnnounced)
{
    // A machine that counts the SwitchContext events it receives.
    struct Counter : StateMachineEventTransition
    {
        using StateMachineEventTransition::StateMachineEventTransition;
        void onTransition(QEvent*) override { ++count; }
        int count = 0;
    };
    QStateMachine machine;
    auto* state = new QState(&machine);
    machine.setInitialState(state);
    auto* switches = new Counter(SwitchContextEvent::type(), state);
    machine.start();
    // Starting a QStateMachine is asynchronous. Flushing here puts it into its initial state
    // before the manager posts anything.
    ZelvoStateMachine::flushQueuedCalls(&machine);

    ZelvoContextManager manager(&machine);
    QSignalSpy changes(&manager, &ZelvoContextManager::contextChanged);
    EXPECT_EQ(manager.context(), ZelvoContext::Home);
    manager.setContext(ZelvoContext::Scenes);
    // Setting the current context again must add neither an event nor a signal, so both counts
    // stay at 1.
    manager.setContext(ZelvoContext::Scenes);
    ZelvoStateMachine::flushQueuedCalls(&machine);
    EXPECT_EQ(switches->count, 1);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].value<ZelvoContext>(), ZelvoContext::Scenes);

    // Home was the context at the start, but Scenes is current now, so this is a real change and
    // raises the count to 2.
    manager.setContext(ZelvoContext::Home);
    ZelvoStateMachine::flushQueuedCalls(&machine);
    EXPECT_EQ(switches->count, 2);
    EXPECT_EQ(manager.context(), ZelvoContext::Home);
}

} // namespace selection_filter_test
