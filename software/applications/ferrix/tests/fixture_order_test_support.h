#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include <QtCore/QPointF>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "editor_state_test_support.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "plan_tools/fixture_order_editor.h"
#include "scratch_project_database.h"

namespace fixture_order_test {

// A real engine over a project of two spaces: the project space 0 (0..10000 both ways) and
// space 1 inside it at (1000, 2000). Fixtures are placed with placeFixture; once they are
// all there, enterMode makes space 1 active and enters the fixture order mode.
class FixtureOrderTest : public editor_state_test::EditorStateTest
{
protected:
    static constexpr int32_t SPACE = 1;
    static constexpr QPointF SPACE_ORIGIN{1000, 2000};

    void SetUp() override
    {
        EditorStateTest::SetUp();
        editor = engine->canvasServices().fixtureOrderEditor();
        Archive::EditContext context;
        addNewObject(0, square(-1, QPointF(0, 0), 10000));
        addNewObject(SPACE, square(0, SPACE_ORIGIN, 5000));
        context.commit();
    }

    static Space* square(int32_t parent, QPointF position, double side)
    {
        auto* space = new Space();
        space->location = SpaceLocation(Archive::ObjectId(parent), position);
        space->outline = {QPointF(0, 0), QPointF(side, 0), QPointF(side, side), QPointF(0, side), QPointF(0, 0)};
        return space;
    }

    // A fixture with the stored order and one instance at each point of the space; its id.
    uint32_t placeFixture(int32_t order, std::initializer_list<QPointF> points, int32_t spaceId = SPACE)
    {
        Archive::EditContext context;
        auto fixture = Archive::create<Fixture>();
        fixture->effectOrder = order;
        const uint32_t id = fixture->objectId();
        for (const QPointF& point : points) {
            auto instance = Archive::create<FixtureInstance>();
            instance->fixtureId = id;
            instance->location = SpaceLocation(Archive::ObjectId(spaceId), point);
            instanceIds.push_back(instance->objectId());
        }
        context.commit();
        return id;
    }

    // The usage index is built from what was placed, space 1 becomes the active space and
    // the mode is entered (again).
    void enterMode()
    {
        if (!projectOpen) {
            Archive::EditContext context;
            UsageTracker::activateProject();
            context.commit();
            openProject();
            projectOpen = true;
        }
        engine->editingContext().selectionManager()->selectSpace(SPACE, SelectionManager::SelectExclusive);
        post(zelvoStateEventType<ZelvoStateEventKind::ActivateFixtureOrderEditor>());
        ASSERT_TRUE(editor->isActive());
    }

    void select(std::initializer_list<uint32_t> fixtures)
    {
        bitvector bits(FixtureOrderEditor::FIXTURE_BITS);
        for (const uint32_t id : fixtures)
            bits.set(id);
        engine->editingContext().selectionManager()->selectFixtures(bits, SelectionManager::SelectExclusive);
    }

    std::vector<int32_t> ordersOf(const std::vector<uint32_t>& fixtures) const
    {
        std::vector<int32_t> orders;
        for (const uint32_t id : fixtures)
            orders.push_back(editor->orderOf(id));
        return orders;
    }

    static std::vector<int32_t> storedOrdersOf(const std::vector<uint32_t>& fixtures)
    {
        std::vector<int32_t> orders;
        for (const uint32_t id : fixtures)
            orders.push_back(Archive::get<Fixture>(id)->effectOrder);
        return orders;
    }

    static bitvector fixtureSet(std::initializer_list<uint32_t> ids)
    {
        bitvector bits(FixtureOrderEditor::FIXTURE_BITS);
        for (const uint32_t id : ids)
            bits.set(id);
        return bits;
    }

    FixtureOrderEditor* editor = nullptr;
    std::vector<uint32_t> instanceIds;
    bool projectOpen = false;
};

} // namespace fixture_order_test
