#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include "framebuilding/timeline_builder.h"
#include "output/fixture_sampler.h"
#include "stream/bitvector.h"

// One fixture as a sampler sees it: position in the source space's coordinates, angle in
// degrees, and the plan size of one element cell.
struct FixturePlacement
{
    uint32_t fixtureId = 0;
    double x = 0;
    double y = 0;
    uint32_t angle = 0;
    uint32_t width = 0;
    uint32_t height = 0;

    // The extent of the fixture's elements around its position, unrotated; a point for a
    // single-cell fixture.
    QRectF elementBounds() const;
};

// The placements of a sampler's source and the geometry and grid computed from them,
// which apply whenever the sampler has none of its own.
struct SamplerMapping
{
    static constexpr uint64_t NO_SOURCE = ~uint64_t(0);
    static constexpr uint32_t GROUP_SOURCE = 5;
    static constexpr uint32_t SPACE_SOURCE = 45;

    static std::unique_ptr<SamplerMapping> build(int32_t samplerId);
    void addPlacements(const std::vector<FixturePlacement>& list, const QPointF& offset);
    void addSpace(int32_t spaceId, const QPointF& offset, int depth = 0);
    // Union of every placement's element bounds, rotated by its angle.
    QRectF axisAlignedBounds() const;
    // Union of the element bounds in the frame turned by the common angle; the centre
    // is turned back.
    QRectF rotatedBounds(QPointF& centre) const;

    uint64_t source = NO_SOURCE;
    std::vector<FixturePlacement> placements;
    uint32_t minimumWidth = 0xFFFFFFFFu;
    uint32_t minimumHeight = 0xFFFFFFFFu;
    int32_t commonAngle = 0;
    // 0 no placement yet, 2 one common angle, 1 angles differ.
    uint8_t angleState = 0;
    FixtureSamplerGeometry geometry;
    uint16_t rows = 1;
    uint16_t columns = 1;
};

// (fixture id, element id) -> (column, row): the content of a sampler's pixel matrix.
using SamplerCellMap = std::map<std::pair<uint32_t, uint32_t>, std::pair<int32_t, int32_t>>;

// Keeps, per fixture sampler, the mapping of its source's fixtures, and rebuilds the
// sampler's pixel matrix (same object id) when the sampler or what it depends on
// changes, collecting the timelines whose frame arrays must be rendered again. GUI
// thread only; the rebuild entry points run inside the caller's edit context, and every read
// of the source (spaces, groups, fixtures, their instances and types) is of that context's
// view: a command that places fixtures lays them into the matrix it rebuilds.
namespace FixtureSamplerCache {

// Sampler ids run from 0 to TABLE_SIZE - 1; others have no slot and are ignored.
constexpr int32_t TABLE_SIZE = 1830;
constexpr size_t FIXTURE_BITS = 2000;
constexpr size_t INSTANCE_BITS = 4000;
constexpr size_t GROUP_BITS = 1867;
constexpr size_t SPACE_BITS = 30;

using BuildMap = std::map<unsigned, TimelineBuilder::Operations>;
// Adds the timeline work that an 8-byte target key makes stale (the editing operations'
// frame-array invalidation, with its patch-changed flag clear).
using InvalidationFunction = std::function<void(uint64_t targetKey, BuildMap& builds)>;
void setInvalidationFunction(InvalidationFunction function);

// Null for an id without a slot.
const SamplerMapping* mappingOf(int32_t samplerId);
FixtureSamplerGeometry computedGeometry(int32_t samplerId);
// (rows, columns).
std::pair<uint16_t, uint16_t> computedGrid(int32_t samplerId);
std::pair<uint16_t, uint16_t> gridSize(int32_t samplerId);
FixtureSamplerGeometry contentRect(int32_t samplerId);
void invalidate(int32_t samplerId);
void clearAll();
// Whether the slot holds a mapping (for tests).
bool isCached(int32_t samplerId);

// Maps a point of the source to a fractional (column, row) of the grid.
struct GridTransform
{
    GridTransform(const FixtureSamplerGeometry& geometry, std::pair<uint16_t, uint16_t> rowsColumns);
    QPointF map(const QPointF& point) const;

    FixtureSamplerGeometry geometry;
    double cellWidth = 1;
    double cellHeight = 1;
};

void mapPlacements(const std::vector<FixturePlacement>& placements, const GridTransform& transform,
                   const QPointF& offset, std::pair<uint16_t, uint16_t> rowsColumns, SamplerCellMap& cells);
SamplerCellMap buildCellMap(int32_t samplerId);

void rebuildSampler(int32_t samplerId, BuildMap& builds);
void rebuildSamplerForCommand(int32_t samplerId, BuildMap& builds);
void rebuildSpaceSampler(int32_t spaceId, BuildMap& builds);
void onSpaceSamplersChanged(int32_t spaceId, BuildMap& builds);
void onSpaceChanged(int32_t spaceId, BuildMap& builds);
void onFixtureInstanceChanged(int32_t instanceId, BuildMap& builds);
void onSpacesChanged(const bitvector& spaces, BuildMap& builds);
void onSpacesAndAncestorsChanged(const bitvector& spaces, BuildMap& builds);
void onGroupChanged(int32_t groupId, BuildMap& builds);
void rebuildGroupSamplers(const bitvector& groups, BuildMap& builds);

// Supporting look-ups.
std::vector<FixturePlacement> fixturePlacements(const bitvector& fixtures);
std::vector<FixturePlacement> fixtureListOfGroup(int32_t groupId);
std::vector<FixturePlacement> fixtureListOfSpace(int32_t spaceId);
bitvector groupsOfSpace(int32_t spaceId);
bitvector spaceGroupsOfSpaces(const bitvector& spaces);

} // namespace FixtureSamplerCache
