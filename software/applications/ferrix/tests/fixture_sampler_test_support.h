/*
 * Builds a small project in the database before each test and opens it in the engine, so that
 * sampler tests start from known spaces, fixtures and cache contents. Set-up has a fixed order:
 * one commit creates the objects, a second one tells the usage tracker which space each sampler
 * serves, then the transponders are connected, and the project is opened last. Tear-down
 * disconnects the transponders before the base class cleans up and then empties the sampler cache,
 * which is shared between tests. The accessors give tests the undo stack, the selection and the
 * stored geometry.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtCore/QPointF>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "editor_state_test_support.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "groups/space.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/fixture_sampler.h"
#include "output/pixel_matrix.h"
#include "ru_dev/commands/command_usage_tracking.h"

namespace fixture_sampler_test {

// A real engine over a project whose space 3 (inside the project space, at (1000, 2000),
// named "Lobby", dark blue) samples its four fixtures with sampler 7: single-cell fixtures
// 100 apart on a line, so that the default grid is one row of four columns, 400 by 100
// around (150, 50). Space 4 has sampler 8 and no fixtures. The sampler, space and
// instance arrays reach the engine's handlers as the application routes them.
class FixtureSamplerTest : public editor_state_test::EditorStateTest
{
protected:
    static constexpr int32_t SPACE = 3;
    static constexpr int32_t OTHER_SPACE = 4;
    static constexpr int32_t SAMPLER = 7;
    static constexpr int32_t OTHER_SAMPLER = 8;
    static constexpr QRgb SPACE_COLOUR = 0xFF102080u;

    void SetUp() override
    {
        EditorStateTest::SetUp();
        {
            Archive::EditContext context;
            UsageTracker::getOrCreateAll();
            // The project space has id 0 and side 10000, which holds both children without
            // overlap: Lobby spans x 1000 to 4000 and Hall x 5000 to 8000, both y 2000 to 5000.
            addNewObject(0, square(-1, QPointF(0, 0), 10000, Space::NO_PIXEL_MATRIX));
            auto* lobby = square(0, QPointF(1000, 2000), 3000, uint32_t(SAMPLER));
            lobby->userId = UserObjectId(1, QStringLiteral("Lobby"));
            lobby->colour = SPACE_COLOUR;
            addNewObject(SPACE, lobby);
            auto* hall = square(0, QPointF(5000, 2000), 3000, uint32_t(OTHER_SAMPLER));
            hall->userId = UserObjectId(2, QStringLiteral("Hall"));
            addNewObject(OTHER_SPACE, hall);
            // Sampler and pixel matrix share one id, so the pixelMatrixId of a space also finds
            // its sampler.
            for (int32_t sampler : {SAMPLER, OTHER_SAMPLER}) {
                addNewObject(Archive::ObjectId(sampler), new FixtureSampler());
                addNewObject(Archive::ObjectId(sampler), new PixelMatrix());
            }
            auto* single = new FixtureModel();
            single->spec.geometry = {{0, 0}};
            addNewObject(1, single);
            // Ids run in parallel: fixture 10 + i has element 100 + i and instance 200 + i. The
            // instances are centred at x 0, 100, 200 and 300, so with a width of 100 they cover
            // -50 to 350.
            for (int i = 0; i < 4; ++i) {
                auto* fixture = new Fixture();
                fixture->fixtureType = 1;
                fixture->elementIds.push_back(Archive::ObjectId(100 + i));
                addNewObject(Archive::ObjectId(10 + i), fixture);
                auto* instance = new FixtureInstance();
                instance->fixtureId = Archive::ObjectId(10 + i);
                instance->location = SpaceLocation(SPACE, QPointF(100.0 * i, 50));
                instance->width = 100;
                instance->height = 100;
                addNewObject(Archive::ObjectId(200 + i), instance);
            }
            context.commit();
        }
        {
            Archive::EditContext context;
            UsageTracker::activateProject();
            // These pairs must agree with the pixelMatrixId given to the spaces above.
            UsageTracker::setSamplerSource(SAMPLER, SamplerSource{45, SPACE});
            UsageTracker::setSamplerSource(OTHER_SAMPLER, SamplerSource{45, OTHER_SPACE});
            FixtureSamplerCache::clearAll();
            context.commit();
        }
        // Connected only after both commits, so the set-up edits do not arrive at the engine as
        // changes.
        m_samplers = std::make_unique<Archive::ArrayTransponder>(
            FixtureSampler::ARRAY_ID,
            [this](const Archive::ArrayChangeSignal& signal) { engine->onFixtureSamplerArrayChanged(signal); });
        m_spaces = std::make_unique<Archive::ArrayTransponder>(
            Space::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) { engine->onSpaceArrayChanged(signal); });
        m_instances = std::make_unique<Archive::ArrayTransponder>(
            FixtureInstance::ARRAY_ID,
            [this](const Archive::ArrayChangeSignal& signal) { engine->onFixtureInstanceArrayChanged(signal); });
        openProject();
    }

    void TearDown() override
    {
        // The callbacks use the engine, so they go before the base class takes its state down.
        m_samplers.reset();
        m_spaces.reset();
        m_instances.reset();
        EditorStateTest::TearDown();
        for (int32_t id = 0; id < FixtureSamplerCache::TABLE_SIZE; ++id)
            FixtureSamplerCache::invalidate(id);
    }

    // The outline repeats its first point to close the polygon. The space is not stored yet, so a
    // caller can still set fields before handing it to addNewObject.
    static Space* square(int32_t parent, QPointF position, double side, uint32_t sampler)
    {
        auto* space = new Space();
        space->location = SpaceLocation(Archive::ObjectId(parent), position);
        space->outline = {QPointF(0, 0), QPointF(side, 0), QPointF(side, side), QPointF(0, side), QPointF(0, 0)};
        space->pixelMatrixId = sampler;
        return space;
    }

    UndoManager& undo() { return *engine->editingContext().undoManager(); }
    QUndoStack& projectStack() { return *engine->editingContext().undoManager()->baseStack(); }

    void selectSpace(int32_t spaceId)
    {
        engine->editingContext().selectionManager()->selectSpace(Archive::ObjectId(spaceId),
                                                                 SelectionManager::SelectExclusive);
    }

    // Returns by value, so a test can keep the geometry from before an edit. The sampler must
    // exist, because the object found is used directly.
    static std::optional<FixtureSamplerGeometry> storedGeometry(int32_t sampler = SAMPLER)
    {
        return Archive::get<FixtureSampler>(Archive::ObjectId(sampler))->geometry;
    }

    // As a member it lives from before SetUp until after TearDown.
    ScopedCommandUsageTracking tracking;

private:
    std::unique_ptr<Archive::ArrayTransponder> m_samplers;
    std::unique_ptr<Archive::ArrayTransponder> m_spaces;
    std::unique_ptr<Archive::ArrayTransponder> m_instances;
};

} // namespace fixture_sampler_test
