#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/universe.h"
#include "patch/patch_index.h"
#include "scratch_project_database.h"

// Small pieces of a patched project, built in the open edit context.
namespace patch_test {

// A fixture with its elements, which take the next free ids; returns the element ids.
inline std::vector<int32_t> addFixture(Archive::ObjectId fixtureId, uint32_t elementCount)
{
    auto* fixture = new Fixture();
    std::vector<int32_t> elements;
    for (uint32_t index = 0; index < elementCount; ++index) {
        auto element = Archive::create<FixtureElement>();
        element->set(fixtureId, index);
        fixture->elementIds.push_back(element->objectId());
        elements.push_back(int32_t(element->objectId()));
    }
    addNewObject(fixtureId, fixture);
    return elements;
}

// A universe stored without entering it in the usage index.
inline int32_t addUniverse(int32_t controllerId, const UniverseAddress& address)
{
    auto universe = Archive::ObjectPtr<Universe>::fromNewObject(new Universe(uint32_t(controllerId), address));
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::add(Universe::ARRAY_ID, id, universe);
    return int32_t(id);
}

// A fixture element's channels at patch point 0.
inline PatchPoint point(int32_t fixture, int32_t element, int32_t universe, uint16_t start, uint16_t count)
{
    return {fixture, element, -1, universe, 0, start, count, count, 0};
}

// A project with an empty usage index and one edit context open all along, as a
// command's step has it; commit() stores what the test built so far and opens the next.
class OpenContextTest : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        context = std::make_unique<Archive::EditContext>(m_scratch.id());
        UsageTracker::getOrCreateAll();
    }

    void commit()
    {
        context->commit();
        context = std::make_unique<Archive::EditContext>(Archive::currentDatabase());
    }

    std::unique_ptr<Archive::EditContext> context;
};

} // namespace patch_test
