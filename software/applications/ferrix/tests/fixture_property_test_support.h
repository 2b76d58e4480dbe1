#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "appengine/zelvo_state_machine.h"
#include "archive/array_transponder.h"
#include "fixture_commands_test_support.h"
#include "output/layout.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "ru_dev/operations/existing_objects.h"

namespace fixture_property_test {

using fixture_commands_test::inContext;

constexpr int ENABLED = AbstractPropertyModel::Enabled;
constexpr int SHOWN = AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible;

// The shared fixture-command project, with the engine's property models hearing the
// commits of the fixture, instance and layout arrays as the engine's fan-out hands them on.
class FixturePropertyTest : public fixture_commands_test::FixtureCommandsTest
{
protected:
    void SetUp() override
    {
        FixtureCommandsTest::SetUp();
        for (const Archive::ArrayId array : {Fixture::ARRAY_ID, FixtureInstance::ARRAY_ID, Layout::ARRAY_ID}) {
            transponders.push_back(std::make_unique<Archive::ArrayTransponder>(
                array, [this](const Archive::ArrayChangeSignal& signal) { models().onArrayChanged(signal); }));
        }
        QObject::connect(engine->editingContext().undoManager()->baseStack(), &QUndoStack::indexChanged,
                         [] { fixture_commands_test::refreshPatchCache(); });
    }
    void TearDown() override
    {
        transponders.clear();
        FixtureCommandsTest::TearDown();
    }

    EnginePropertyModels& models() { return *engine->workspaceServices().propertyModels(); }
    FixturePropertyModel& model() { return *models().fixturePropertyModel(); }
    ZelvoSelectionManager& selection() { return *engine->editingContext().selectionManager(); }
    QUndoStack& stack() { return *engine->editingContext().undoManager()->baseStack(); }

    // A spot placed at the point in the test space; its instance through the out value.
    Archive::ObjectId place(const QPoint& at, Archive::ObjectId* instance = nullptr)
    {
        return placeFixture(spotType, at, instance);
    }

    // The fixtures with their elements and instances, as a click in the list selects them.
    // In one batch, as one click does.
    void selectFixtures(std::initializer_list<Archive::ObjectId> fixtures)
    {
        selection().lock();
        selection().clearSelection(Fixture::ARRAY_ID);
        for (const Archive::ObjectId id : fixtures)
            selection().selectFixture(id, SelectionManager::Select);
        selection().unlock();
    }

    // One array alone, past the manager's rules that keep fixtures and instances in step.
    void selectOnly(Archive::ArrayId array, std::initializer_list<Archive::ObjectId> ids)
    {
        SelectionManager::Bits bits(array == Fixture::ARRAY_ID ? FixturePropertyModel::FIXTURE_BITS : FixturePropertyModel::INSTANCE_BITS);
        for (const Archive::ObjectId id : ids)
            bits.set(id);
        selection().SelectionManager::select(array, bits, SelectionManager::SelectExclusive);
    }

    const Fixture& fixture(Archive::ObjectId id) { return *Archive::get<Fixture>(id); }
    const FixtureInstance& instance(Archive::ObjectId id) { return *Archive::get<FixtureInstance>(id); }

    // Another space beside the test space, and an instance moved into it with the usage
    // index kept in step.
    static int32_t addSecondSpace()
    {
        int32_t id = -1;
        Archive::EditContext context;
        id = PellixOperations::createSpace({}, QPolygonF(QRectF(300, 0, 100, 100)), -1);
        UsageTracker::commitWithUsage(context);
        return id;
    }
    static void moveInstance(Archive::ObjectId instanceId, int32_t spaceId, const QPointF& at)
    {
        Archive::EditContext context;
        auto moved = PellixOperations::editExisting<FixtureInstance>(instanceId);
        UsageTracker::removeFixtureInstanceFromSpace(*moved);
        moved->location.spaceId = spaceId;
        moved->location.position = at;
        UsageTracker::addFixtureInstanceToSpace(*moved);
        UsageTracker::commitWithUsage(context);
    }

    void enterSelectState()
    {
        engine->editingContext().stateMachine()->postOpenProject();
        ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine());
    }

    std::vector<std::unique_ptr<Archive::ArrayTransponder>> transponders;
};

} // namespace fixture_property_test
