#include <gtest/gtest.h>

#include <vector>

#include "appengine/usage_records.h"
#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/fix_or_group_key.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/fixture_sampler.h"
#include "output/pixel_matrix.h"
#include "scratch_project_database.h"

namespace {

class FixtureSamplerCacheTest : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    static constexpr Archive::ObjectId SAMPLER = 7;
    static constexpr Archive::ObjectId GROUP = 40;

    void SetUp() override
    {
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        auto* single = new FixtureModel();
        single->spec.geometry = {{0, 0}};
        add(1, single);
        // Eight elements in a row.
        auto* bar = new FixtureModel();
        for (int i = 0; i < 8; ++i)
            bar->spec.geometry.push_back({i * 65536, 0});
        add(2, bar);
        context.commit();
        FixtureSamplerCache::clearAll();
        FixtureSamplerCache::setInvalidationFunction(
            [this](uint64_t key, FixtureSamplerCache::BuildMap&) { m_invalidated.push_back(key); });
    }

    void TearDown() override
    {
        FixtureSamplerCache::setInvalidationFunction({});
        for (int32_t id = 0; id < FixtureSamplerCache::TABLE_SIZE; ++id)
            FixtureSamplerCache::invalidate(id);
    }

    template <class T>
    static void add(Archive::ObjectId id, T* object)
    {
        addNewObject(id, object);
    }

    // A fixture of the type with elements from firstElement on, placed by one instance per
    // position (instances numbered from firstInstance).
    static void addFixture(Archive::ObjectId id, Archive::ObjectId type, size_t elements, Archive::ObjectId firstElement,
                           const std::vector<QPointF>& positions, Archive::ObjectId firstInstance, uint16_t angle = 0)
    {
        auto* fixture = new Fixture();
        fixture->fixtureType = type;
        for (size_t i = 0; i < elements; ++i)
            fixture->elementIds.push_back(Archive::ObjectId(firstElement + i));
        add(id, fixture);
        for (size_t i = 0; i < positions.size(); ++i) {
            auto* instance = new FixtureInstance();
            instance->fixtureId = id;
            instance->location = SpaceLocation(0, positions[i]);
            instance->angle = angle;
            instance->width = 100;
            instance->height = 100;
            add(Archive::ObjectId(firstInstance + i), instance);
            FixtureInstance copy = *instance;
            copy.setObjectId(Archive::ObjectId(firstInstance + i));
            UsageTracker::updateFixtureInstance(copy);
        }
    }

    static void addGroupSampler(std::vector<FixOrGroupKey> keys)
    {
        auto* group = new Group();
        group->keys = std::move(keys);
        add(GROUP, group);
        add(SAMPLER, new FixtureSampler());
        add(SAMPLER, new PixelMatrix());
        UsageTracker::setSamplerSource(int32_t(SAMPLER), SamplerSource{5, int32_t(GROUP)});
    }

    static FixOrGroupKey fixtureKey(uint16_t id) { return FixOrGroupKey::make(FixOrGroupKey::Kind::Fixture, id); }

    std::vector<uint64_t> m_invalidated;
};

TEST_F(FixtureSamplerCacheTest, FourFixturesOnALineFillFourColumnsOfOneRow)
{
    {
        Archive::EditContext context;
        for (int i = 0; i < 4; ++i)
            addFixture(Archive::ObjectId(10 + i), 1, 1, Archive::ObjectId(100 + i), {QPointF(100.0 * i, 50)},
                       Archive::ObjectId(200 + i));
        addGroupSampler({fixtureKey(10), fixtureKey(11), fixtureKey(12), fixtureKey(13)});
        context.commit();
    }
    EXPECT_EQ(FixtureSamplerCache::computedGrid(SAMPLER), (std::pair<uint16_t, uint16_t>(1, 4)));
    const FixtureSamplerGeometry geometry = FixtureSamplerCache::computedGeometry(SAMPLER);
    EXPECT_EQ(geometry.size, QSizeF(400, 100));
    EXPECT_EQ(geometry.position, QPointF(150, 50));
    EXPECT_EQ(geometry.angle, 0.0);

    FixtureSamplerCache::BuildMap builds;
    {
        Archive::EditContext context;
        FixtureSamplerCache::rebuildSampler(SAMPLER, builds);
        context.commit();
    }
    const auto matrix = Archive::get<PixelMatrix>(SAMPLER);
    EXPECT_EQ(matrix->size(), QSize(4, 1));
    ASSERT_EQ(matrix->entries().size(), 4u);
    int column = 0;
    for (const auto& [key, entry] : matrix->entries()) {
        EXPECT_EQ(key, PixelMatrix::Key(uint32_t(10 + column), uint32_t(100 + column)));
        EXPECT_EQ(entry.position, QPoint(column, 0));
        ++column;
    }
    // The matrix and then the group (kind 3, id 40) were made stale.
    EXPECT_EQ(m_invalidated, (std::vector<uint64_t>{0x070004, 0x280003}));

    // A matrix that already matches is neither edited nor makes anything stale.
    m_invalidated.clear();
    {
        Archive::EditContext context;
        FixtureSamplerCache::rebuildSampler(SAMPLER, builds);
        context.commit();
    }
    EXPECT_TRUE(m_invalidated.empty());
}

TEST_F(FixtureSamplerCacheTest, PixelFixturePlacedTwiceGetsNoCellsAndOwnGridWins)
{
    {
        Archive::EditContext context;
        addFixture(10, 2, 8, 100, {QPointF(0, 0), QPointF(500, 0)}, 200);
        addFixture(11, 1, 1, 120, {QPointF(0, 300)}, 210);
        addGroupSampler({fixtureKey(10), fixtureKey(11)});
        context.commit();
    }
    const SamplerMapping* mapping = FixtureSamplerCache::mappingOf(SAMPLER);
    ASSERT_TRUE(mapping);
    ASSERT_EQ(mapping->placements.size(), 1u);
    EXPECT_EQ(mapping->placements[0].fixtureId, 11u);
    const SamplerCellMap cells = FixtureSamplerCache::buildCellMap(SAMPLER);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells.begin()->first, (std::pair<uint32_t, uint32_t>(11, 120)));

    {
        Archive::EditContext context;
        auto sampler = Archive::edit<FixtureSampler>(SAMPLER);
        sampler->grid = FixtureSampler::Grid(5, 3);   // (columns, rows)
        context.commit();
    }
    EXPECT_EQ(FixtureSamplerCache::gridSize(SAMPLER), (std::pair<uint16_t, uint16_t>(3, 5)));
    EXPECT_EQ(FixtureSamplerCache::computedGrid(SAMPLER), (std::pair<uint16_t, uint16_t>(1, 1)));
}

TEST_F(FixtureSamplerCacheTest, IdsOutsideTheTableAndTheFixtureSetAreLeftAlone)
{
    {
        Archive::EditContext context;
        addFixture(10, 1, 1, 100, {QPointF(0, 0)}, 200);
        // A key naming fixture 2500 lies beyond the 2,000-bit fixture set.
        addGroupSampler({fixtureKey(10), fixtureKey(2500)});
        context.commit();
    }
    for (int32_t id : {-1, 1830, 5000}) {
        EXPECT_EQ(FixtureSamplerCache::mappingOf(id), nullptr) << id;
        EXPECT_FALSE(FixtureSamplerCache::isCached(id)) << id;
        FixtureSamplerCache::invalidate(id);
        FixtureSamplerCache::BuildMap builds;
        FixtureSamplerCache::rebuildSampler(id, builds);
    }
    EXPECT_TRUE(m_invalidated.empty());
    EXPECT_EQ(FixtureSamplerCache::fixtureListOfGroup(GROUP).size(), 1u);
    EXPECT_TRUE(FixtureSamplerCache::mappingOf(1829));
    EXPECT_TRUE(FixtureSamplerCache::isCached(1829));
    // A sampler without a source: a 32 x 32 grid and no cells.
    EXPECT_EQ(FixtureSamplerCache::computedGrid(1829), (std::pair<uint16_t, uint16_t>(32, 32)));
    EXPECT_TRUE(FixtureSamplerCache::buildCellMap(1829).empty());
}

TEST_F(FixtureSamplerCacheTest, CommonAngleTurnsTheGeometryAndMixedAnglesUseSquareCells)
{
    {
        Archive::EditContext context;
        addFixture(10, 2, 8, 100, {QPointF(0, 0)}, 200, 30);
        addFixture(11, 2, 8, 110, {QPointF(0, 400)}, 210, 30);
        addGroupSampler({fixtureKey(10), fixtureKey(11)});
        context.commit();
    }
    EXPECT_EQ(FixtureSamplerCache::computedGeometry(SAMPLER).angle, 30.0);
    // Every element of both bars lands on a cell of the turned grid.
    EXPECT_EQ(FixtureSamplerCache::buildCellMap(SAMPLER).size(), 16u);
    {
        Archive::EditContext context;
        auto instance = Archive::edit<FixtureInstance>(210);
        FixtureInstance before = *instance;
        before.setObjectId(210);
        UsageTracker::removeFixtureInstance(before);
        instance->angle = 0;
        FixtureInstance after = *instance;
        after.setObjectId(210);
        UsageTracker::updateFixtureInstance(after);
        context.commit();
    }
    FixtureSamplerCache::invalidate(SAMPLER);
    const SamplerMapping* mapping = FixtureSamplerCache::mappingOf(SAMPLER);
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->angleState, 1);
    EXPECT_EQ(mapping->geometry.angle, 0.0);
    const QSizeF size = mapping->geometry.size;
    EXPECT_DOUBLE_EQ(size.width() / mapping->columns, size.height() / mapping->rows);
}

TEST_F(FixtureSamplerCacheTest, SpaceWithoutFixturesSpansItsOutlineWithA32By32Grid)
{
    {
        Archive::EditContext context;
        auto* space = new Space();
        space->outline = {QPointF(-50, 10), QPointF(350, 10), QPointF(350, 210), QPointF(-50, 210)};
        space->pixelMatrixId = uint32_t(SAMPLER);
        add(3, space);
        add(SAMPLER, new FixtureSampler());
        add(SAMPLER, new PixelMatrix());
        UsageTracker::setSamplerSource(int32_t(SAMPLER), SamplerSource{45, 3});
        context.commit();
    }
    const FixtureSamplerGeometry geometry = FixtureSamplerCache::contentRect(SAMPLER);
    EXPECT_EQ(geometry.position, QPointF(150, 110));
    EXPECT_EQ(geometry.size, QSizeF(400, 200));
    EXPECT_EQ(FixtureSamplerCache::gridSize(SAMPLER), (std::pair<uint16_t, uint16_t>(32, 32)));
    FixtureSamplerCache::BuildMap builds;
    {
        Archive::EditContext context;
        FixtureSamplerCache::onSpaceSamplersChanged(3, builds);
        context.commit();
    }
    EXPECT_EQ(Archive::get<PixelMatrix>(SAMPLER)->size(), QSize(32, 32));
    EXPECT_EQ(m_invalidated, (std::vector<uint64_t>{0x070004, 0x030016}));
}

} // namespace
