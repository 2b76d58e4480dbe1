/*
 * Finds the fixtures of a sampler's source group or space, works out a rectangle and a grid of
 * cells over them, and stores which cell each fixture element falls into as the sampler's pixel
 * matrix. Mappings are built on first use and kept in one table slot per sampler id until they are
 * invalidated. The change handlers turn a changed space, group or instance into sampler ids and
 * end in rebuildSampler. That function drops the slot before it reads grid and rectangle again,
 * edits the matrix when it differs, and then reports stale target keys through the installed
 * function.
 */
#include "framebuilding/fixture_sampler_cache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <QtGui/QTransform>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/fix_or_group_key.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/pixel_matrix.h"
#include "spaces/space_geometry.h"
#include "spaces/space_tree.h"

namespace FixtureSamplerCacheDetail {

using FixtureSamplerCache::TABLE_SIZE;

// One slot per sampler id, null until mappingOf fills it. Callers check hasSlot first, because the
// id is used directly as an index.
std::array<std::unique_ptr<SamplerMapping>, TABLE_SIZE>& table()
{
    static std::array<std::unique_ptr<SamplerMapping>, TABLE_SIZE> entries;
    return entries;
}

FixtureSamplerCache::InvalidationFunction& invalidation()
{
    static FixtureSamplerCache::InvalidationFunction function;
    return function;
}

// The look-ups below return -1 for "no sampler"; this test turns that into a no-op in
// rebuildSampler and invalidate.
bool hasSlot(int32_t samplerId)
{
    return samplerId >= 0 && samplerId < TABLE_SIZE;
}

// Sets a bit of a fixed-size set; ids beyond it are not representable and are left out.
void setWithin(bitvector& bits, int64_t id)
{
    if (id >= 0 && size_t(id) < bits.size())
        bits.set(size_t(id));
}

// A target key: the kind, then the id high byte first, then zeros.
uint64_t targetKey(uint8_t kind, uint32_t id)
{
    // Kind 4 with id 0x0123 gives 0x230104: the kind in the lowest byte, then 0x01, then 0x23. Id
    // bits above the lowest 16 are not carried.
    return uint64_t(kind) | uint64_t((id >> 8) & 0xFF) << 8 | uint64_t(id & 0xFF) << 16;
}

// A running union of rectangles that also counts points (QRectF::united drops them).
struct Extent
{
    void add(const QRectF& r)
    {
        left = std::min(left, r.left());
        top = std::min(top, r.top());
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    QRectF rect() const
    {
        // The edges start inverted, so the first add sets all four. With nothing added, left is
        // still above right and the result is a null rectangle.
        return left > right ? QRectF() : QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    double left = std::numeric_limits<double>::max();
    double top = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    double bottom = std::numeric_limits<double>::lowest();
};

// The size of a fixture's element layout in cells. It is at least 1 x 1, so that elementBounds
// never gets a negative extent from its "minus one". Without a fixture or type the layout argument
// is left untouched.
QSizeF layoutSize(uint32_t fixtureId, std::vector<std::pair<int32_t, int32_t>>* layout = nullptr)
{
    const auto fixture = Archive::getCurrent<Fixture>(Archive::ObjectId(fixtureId));
    const auto type =
        fixture ? Archive::getCurrent<FixtureModel>(fixture->fixtureType) : Archive::ConstObjectPtr<FixtureModel>();
    if (!type)
        return QSizeF(1, 1);
    if (layout)
        *layout = type->spec.geometry;
    const QSizeF size = PixelMatrix::boundingSize(type->spec.geometry);
    return QSizeF(std::max(size.width(), 1.0), std::max(size.height(), 1.0));
}

// The result serves as a sampler id: a sampler and its pixel matrix share one object id. A missing
// group, or one that is not a space group, gives -1.
int32_t samplerOfGroup(int32_t groupId)
{
    const auto group = Archive::getCurrent<Group>(Archive::ObjectId(groupId));
    return group && group->isSpaceGroup() ? group->pixelMatrixId() : -1;
}

int32_t samplerOfSpace(int32_t spaceId)
{
    const auto space = Archive::getCurrent<Space>(Archive::ObjectId(spaceId));
    if (!space || space->pixelMatrixId == Space::NO_PIXEL_MATRIX)
        return -1;
    return int32_t(space->pixelMatrixId);
}

// Ids whose look-up gives -1 cost nothing more, so callers may pass sets that include objects
// without a sampler.
void rebuildSamplers(const bitvector& ids, int32_t (*samplerOf)(int32_t), FixtureSamplerCache::BuildMap& builds)
{
    for (size_t i = ids.find_first(); i != bitvector::npos; i = ids.find_next(i))
        FixtureSamplerCache::rebuildSampler(samplerOf(int32_t(i)), builds);
}

} // namespace FixtureSamplerCacheDetail

using namespace FixtureSamplerCacheDetail;

QRectF FixturePlacement::elementBounds() const
{
    const QSizeF cells = layoutSize(fixtureId);
    // Measured between the centres of the outer elements, hence one cell less than the layout: 3 x
    // 1 cells of width 10 give a rectangle from -10 to 10 with no height.
    const double w = (cells.width() - 1) * width;
    const double h = (cells.height() - 1) * height;
    return QRectF(-w / 2, -h / 2, w, h);
}

// The source packs a kind in its low 32 bits and an object id in its high 32 bits: low word 45 and
// high word 7 mean space 7. The geometry's position is the centre of the rectangle, not its
// corner.
std::unique_ptr<SamplerMapping> SamplerMapping::build(int32_t samplerId)
{
    auto mapping = std::make_unique<SamplerMapping>();
    mapping->source = UsageTracker::samplerSource(samplerId);
    const uint32_t kind = uint32_t(mapping->source);
    const int32_t sourceId = int32_t(mapping->source >> 32);
    if (mapping->source != NO_SOURCE && kind == GROUP_SOURCE)
        mapping->addPlacements(FixtureSamplerCache::fixtureListOfGroup(sourceId), QPointF());
    else if (mapping->source != NO_SOURCE && kind == SPACE_SOURCE)
        mapping->addSpace(sourceId, QPointF());

    // With nothing to measure, a space falls back to its own outline and a group to an empty
    // rectangle, both with a fixed grid of 32 x 32.
    if (mapping->placements.empty()) {
        if (mapping->source != NO_SOURCE && kind == SPACE_SOURCE) {
            const QRectF outline = PellixOperations::spaceBoundingRect(sourceId);
            mapping->geometry.position = outline.center();
            mapping->geometry.size = outline.size();
        } else {
            mapping->geometry.position = QPointF();
            mapping->geometry.size = QSizeF();
        }
        mapping->geometry.angle = 0;
        mapping->rows = 32;
        mapping->columns = 32;
        return mapping;
    }

    QRectF bounds;
    double cellWidth = 0;
    double cellHeight = 0;
    // When all fixtures share one angle the grid turns with them, so their rows and columns line
    // up with its cells and the cell may keep different width and height.
    if (mapping->angleState == 2) {
        mapping->geometry.angle = mapping->commonAngle;
        QPointF centre;
        bounds = mapping->rotatedBounds(centre);
        mapping->geometry.position = centre;
        cellWidth = mapping->minimumWidth;
        cellHeight = mapping->minimumHeight;
    } else {
        mapping->geometry.angle = 0;
        bounds = mapping->axisAlignedBounds();
        mapping->geometry.position = QPointF(bounds.left() + bounds.width() / 2, bounds.top() + bounds.height() / 2);
        // Fixtures at different angles have no common width axis, so the cell is a square of the
        // smallest side found.
        cellWidth = cellHeight = std::min(mapping->minimumWidth, mapping->minimumHeight);
    }
    // A cell of no size fits any number of times: the grid stays one cell wide.
    const auto count = [](double extent, double cell) {
        if (!(cell > 0))
            return uint16_t(1);
        // Bounds run from centre to centre, so one cell is added: 10 elements spaced 20 apart span
        // 180, and 180 / 20 + 1 gives 10. Rounding the extent first keeps a result such as
        // 179.9999 from losing a cell.
        return uint16_t(int64_t(std::floor(double(std::llround(extent)) / cell)) + 1);
    };
    mapping->rows = count(bounds.height(), cellHeight);
    mapping->columns = count(bounds.width(), cellWidth);
    // The size comes from whole cells rather than from the bounds, which puts the outer elements
    // inside the grid: a span of 180 with 10 columns of 20 becomes 200, half a cell more on each
    // side.
    mapping->geometry.size = QSizeF(cellWidth * mapping->columns, cellHeight * mapping->rows);
    return mapping;
}

// Can be called repeatedly; minimums and angle state carry on from the earlier lists. Angles are
// compared as plain numbers, so 0 and 180 degrees count as different. Once the state is 1, no
// later placement brings back a common angle.
void SamplerMapping::addPlacements(const std::vector<FixturePlacement>& list, const QPointF& offset)
{
    for (FixturePlacement placement : list) {
        placement.x += offset.x();
        placement.y += offset.y();
        minimumWidth = std::min(minimumWidth, placement.width);
        minimumHeight = std::min(minimumHeight, placement.height);
        if (angleState == 0) {
            commonAngle = int32_t(placement.angle);
            angleState = 2;
        } else if (angleState == 2 && int32_t(placement.angle) != commonAngle) {
            angleState = 1;
        }
        placements.push_back(placement);
    }
}

// Collects the fixtures of a space and of all its child spaces. Each child's position is added to
// the offset of its parent, so every placement ends up in the coordinates of the source space.
void SamplerMapping::addSpace(int32_t spaceId, const QPointF& offset, int depth)
{
    // Parents stored in a cycle would never end; a tree of 30 spaces is never deeper.
    if (depth > int(FixtureSamplerCache::SPACE_BITS))
        return;
    addPlacements(FixtureSamplerCache::fixtureListOfSpace(spaceId), offset);
    const bitvector children = UsageTracker::childSpaces(spaceId, 0, false);
    for (size_t child = children.find_first(); child != bitvector::npos; child = children.find_next(child)) {
        const auto space = Archive::getCurrent<Space>(Archive::ObjectId(child));
        if (space)
            addSpace(int32_t(child), offset + space->location.position, depth + 1);
    }
}

QRectF SamplerMapping::axisAlignedBounds() const
{
    Extent extent;
    for (const FixturePlacement& p : placements) {
        // The bounds are centred on the origin, so the rotation turns them around the fixture's
        // own position. It therefore has to come before the move to x and y.
        QRectF r = p.elementBounds();
        if (p.angle != 0)
            r = QTransform().rotate(p.angle).mapRect(r);
        extent.add(r.translated(p.x, p.y));
    }
    return extent.rect();
}

// Turning the positions back by the angle makes the fixtures upright, so their bounds need no
// rotation. Two fixtures at (0, 0) and (0, 100), both at 90 degrees, become (0, 0) and (100, 0)
// and widen the columns, not the rows.
QRectF SamplerMapping::rotatedBounds(QPointF& centre) const
{
    const double angle = angleState == 2 ? commonAngle : 0;
    const QTransform back = QTransform().rotate(-angle);
    Extent extent;
    for (const FixturePlacement& p : placements)
        extent.add(p.elementBounds().translated(back.map(QPointF(p.x, p.y))));
    const QRectF bounds = extent.rect();
    // The centre was found in the turned frame; mapping it forward gives the position in the
    // source's own coordinates, which GridTransform subtracts first.
    centre = QTransform().rotate(angle).map(bounds.center());
    return bounds;
}

namespace FixtureSamplerCache {

// With an empty function installed, matrices are still rebuilt but no timeline work is collected.
void setInvalidationFunction(InvalidationFunction function)
{
    invalidation() = std::move(function);
}

// The pointer belongs to the table and is valid until the slot is reset, so it must not be kept
// across invalidate, rebuildSampler or clearAll.
const SamplerMapping* mappingOf(int32_t samplerId)
{
    if (!hasSlot(samplerId))
        return nullptr;
    auto& slot = table()[size_t(samplerId)];
    if (!slot)
        slot = SamplerMapping::build(samplerId);
    return slot.get();
}

FixtureSamplerGeometry computedGeometry(int32_t samplerId)
{
    const SamplerMapping* mapping = mappingOf(samplerId);
    return mapping ? mapping->geometry : FixtureSamplerGeometry();
}

std::pair<uint16_t, uint16_t> computedGrid(int32_t samplerId)
{
    const SamplerMapping* mapping = mappingOf(samplerId);
    return mapping ? std::pair<uint16_t, uint16_t>(mapping->rows, mapping->columns) : std::pair<uint16_t, uint16_t>(1, 1);
}

// Gives (rows, columns), the reverse of the stored order: a stored grid of (16, 4) comes back as
// {4, 16}.
std::pair<uint16_t, uint16_t> gridSize(int32_t samplerId)
{
    // The calling thread's view: a command that has just set the grid rebuilds the pixel
    // matrix from it inside its own edit context.
    const auto sampler = Archive::getCurrent<FixtureSampler>(Archive::ObjectId(samplerId));
    // The sampler's grid is stored as (columns, rows) and counts only when both are set.
    if (sampler && sampler->grid && sampler->grid->first != 0 && sampler->grid->second != 0)
        return {sampler->grid->second, sampler->grid->first};
    return computedGrid(samplerId);
}

// The sampler's own rectangle wins over the computed one. This is decided apart from the grid, so
// a sampler may combine its own rectangle with a computed grid.
FixtureSamplerGeometry contentRect(int32_t samplerId)
{
    const auto sampler = Archive::getCurrent<FixtureSampler>(Archive::ObjectId(samplerId));
    if (sampler && sampler->geometry)
        return *sampler->geometry;
    return computedGeometry(samplerId);
}

void invalidate(int32_t samplerId)
{
    if (hasSlot(samplerId))
        table()[size_t(samplerId)].reset();
}

bool isCached(int32_t samplerId)
{
    return hasSlot(samplerId) && table()[size_t(samplerId)] != nullptr;
}

void clearAll()
{
    for (auto& slot : table())
        slot.reset();
    // The caller gets no list of timelines from this call; the work gathered while rebuilding is
    // dropped.
    BuildMap discarded;
    std::vector<int32_t> ids;
    auto it = Archive::iterate<FixtureSampler>();
    // The ids are collected before any rebuild, because rebuildSampler may edit the archive, which
    // should not happen while it is being iterated.
    while (it.advance())
        ids.push_back(int32_t(it->objectId()));
    for (const int32_t id : ids)
        rebuildSampler(id, discarded);
}

// A count of 0 keeps the cell size of 1 and so avoids dividing by zero. A rectangle of no size
// still gives a cell size of 0, and mapPlacements skips the points that are then not finite.
GridTransform::GridTransform(const FixtureSamplerGeometry& geometry, std::pair<uint16_t, uint16_t> rowsColumns)
    : geometry(geometry)
{
    if (rowsColumns.second > 0)
        cellWidth = geometry.size.width() / rowsColumns.second;
    if (rowsColumns.first > 0)
        cellHeight = geometry.size.height() / rowsColumns.first;
}

// With centre (100, 50), size 200 x 40, no angle and 2 rows by 10 columns, a cell is 20 x 20. The
// point (100, 50) moves to (0, 0), then to (100, 20) from the top left corner, and gives (5, 1).
QPointF GridTransform::map(const QPointF& point) const
{
    QPointF p = point - geometry.position;
    p = QTransform().rotate(-geometry.angle).map(p);
    p += QPointF(geometry.size.width() / 2, geometry.size.height() / 2);
    return QPointF(p.x() / cellWidth, p.y() / cellHeight);
}

// Adds to the cells already there. An element met a second time takes the later cell.
void mapPlacements(const std::vector<FixturePlacement>& placements, const GridTransform& transform,
                   const QPointF& offset, std::pair<uint16_t, uint16_t> rowsColumns, SamplerCellMap& cells)
{
    for (const FixturePlacement& placement : placements) {
        const auto fixture = Archive::getCurrent<Fixture>(Archive::ObjectId(placement.fixtureId));
        if (!fixture)
            continue;
        std::vector<std::pair<int32_t, int32_t>> layout;
        const QSizeF size = layoutSize(placement.fixtureId, &layout);
        const QTransform turn = QTransform().rotate(placement.angle);
        // Layout and element ids are paired by index; where one is longer, its surplus is ignored.
        const size_t elements = std::min(layout.size(), fixture->elementIds.size());
        for (size_t i = 0; i < elements; ++i) {
            // Layout coordinates are fixed point, with 65536 for one cell.
            QPointF p(layout[i].first / 65536.0, layout[i].second / 65536.0);
            // Moves from cell corners to cell centres, measured from the middle of the fixture: in
            // a layout 3 wide, the columns 0, 1 and 2 become -1, 0 and 1.
            p += QPointF(0.5 - size.width() / 2, 0.5 - size.height() / 2);
            p = QPointF(p.x() * placement.width, p.y() * placement.height);
            p = turn.map(p) + QPointF(placement.x, placement.y) + offset;
            const QPointF cell = transform.map(p);
            if (!std::isfinite(cell.x()) || !std::isfinite(cell.y()))
                continue;
            const double column = std::floor(cell.x());
            const double row = std::floor(cell.y());
            // The range is tested on the doubles, before the casts below, so a point far outside
            // cannot overflow an int32_t.
            if (column < 0 || row < 0 || column > rowsColumns.second - 1 || row > rowsColumns.first - 1)
                continue;
            cells[{placement.fixtureId, uint32_t(fixture->elementIds[i])}] = {int32_t(column), int32_t(row)};
        }
    }
}

namespace {

// Walks the same tree with the same offsets as SamplerMapping::addSpace. The two must agree on
// positions, or elements would land beside the grid computed for them.
void mapSpaceCells(int32_t spaceId, const QPointF& offset, const GridTransform& transform,
                   std::pair<uint16_t, uint16_t> grid, SamplerCellMap& cells, int depth)
{
    if (depth > int(SPACE_BITS))
        return;
    mapPlacements(fixtureListOfSpace(spaceId), transform, offset, grid, cells);
    const bitvector children = UsageTracker::childSpaces(spaceId, 0, false);
    for (size_t child = children.find_first(); child != bitvector::npos; child = children.find_next(child)) {
        const auto space = Archive::getCurrent<Space>(Archive::ObjectId(child));
        // Independent spaces play on their own: their fixtures widen the bounds only.
        if (space && space->spaceType == uint8_t(SpaceType::Dependent))
            mapSpaceCells(int32_t(child), offset + space->location.position, transform, grid, cells, depth + 1);
    }
}

} // namespace

// A sampler without a source gets an empty map. The one grid read here serves both for the cell
// size and for the range test, so the two cannot disagree.
SamplerCellMap buildCellMap(int32_t samplerId)
{
    SamplerCellMap cells;
    const uint64_t source = UsageTracker::samplerSource(samplerId);
    if (source == SamplerMapping::NO_SOURCE)
        return cells;
    const auto grid = gridSize(samplerId);
    const GridTransform transform(contentRect(samplerId), grid);
    const int32_t sourceId = int32_t(source >> 32);
    if (uint32_t(source) == SamplerMapping::GROUP_SOURCE)
        mapPlacements(fixtureListOfGroup(sourceId), transform, QPointF(), grid, cells);
    else if (uint32_t(source) == SamplerMapping::SPACE_SOURCE)
        mapSpaceCells(sourceId, QPointF(), transform, grid, cells, 0);
    return cells;
}

void rebuildSampler(int32_t samplerId, BuildMap& builds)
{
    if (!hasSlot(samplerId))
        return;
    // Must come before buildCellMap and gridSize: both may fall back to the cached mapping, which
    // still describes the state before the change.
    invalidate(samplerId);
    const SamplerCellMap cells = buildCellMap(samplerId);
    const auto [rows, columns] = gridSize(samplerId);

    const auto stored = Archive::getCurrent<PixelMatrix>(Archive::ObjectId(samplerId));
    if (!stored)
        return;
    // QSize takes width first, so the (rows, columns) pair is swapped here.
    const QSize size(columns, rows);
    // Equal entry counts are checked first, because the loop below steps through both maps
    // together and relies on neither ending early.
    bool same = stored->size() == size && stored->entries().size() == cells.size();
    if (same) {
        auto cell = cells.begin();
        for (const auto& [key, entry] : stored->entries()) {
            if (key != cell->first || entry.position != QPoint(cell->second.first, cell->second.second)) {
                same = false;
                break;
            }
            ++cell;
        }
    }
    // An unchanged matrix is not edited and makes no timeline stale.
    if (same)
        return;

    auto matrix = Archive::edit<PixelMatrix>(Archive::ObjectId(samplerId));
    matrix->resetLayout();
    matrix->setSize(size);
    for (const auto& [key, cell] : cells)
        matrix->addFixture(PixmatFixtureInfo(key.first, key.second, QPoint(cell.first, cell.second)));

    if (!invalidation())
        return;
    // The matrix itself is reported first, then the group or space it was built from, since either
    // can be the target of a timeline.
    invalidation()(targetKey(4, uint32_t(samplerId)), builds);
    const uint64_t source = UsageTracker::samplerSource(samplerId);
    if (source == SamplerMapping::NO_SOURCE)
        return;
    if (uint32_t(source) == SamplerMapping::GROUP_SOURCE)
        invalidation()(targetKey(3, uint32_t(source >> 32)), builds);
    else if (uint32_t(source) == SamplerMapping::SPACE_SOURCE)
        invalidation()(targetKey(22, uint32_t(source >> 32)), builds);
}

void rebuildSamplerForCommand(int32_t samplerId, BuildMap& builds)
{
    rebuildSampler(samplerId, builds);
}

void rebuildSpaceSampler(int32_t spaceId, BuildMap& builds)
{
    rebuildSampler(samplerOfSpace(spaceId), builds);
}

// Leaves the ancestors alone, unlike onSpaceChanged.
void onSpaceSamplersChanged(int32_t spaceId, BuildMap& builds)
{
    rebuildSampler(samplerOfSpace(spaceId), builds);
    rebuildSamplers(groupsOfSpace(spaceId), &samplerOfGroup, builds);
}

// Ancestors are included because a space's computed bounds take in the fixtures of its child
// spaces.
void onSpaceChanged(int32_t spaceId, BuildMap& builds)
{
    rebuildSamplers(PellixOperations::spaceWithAncestors(spaceId), &samplerOfSpace, builds);
    rebuildSamplers(groupsOfSpace(spaceId), &samplerOfGroup, builds);
}

// Works from the space the instance is in at the time of the call; an instance that no longer
// exists changes nothing.
void onFixtureInstanceChanged(int32_t instanceId, BuildMap& builds)
{
    const auto instance = Archive::getCurrent<FixtureInstance>(Archive::ObjectId(instanceId));
    if (instance)
        onSpaceChanged(int32_t(instance->location.spaceId), builds);
}

void onSpacesChanged(const bitvector& spaces, BuildMap& builds)
{
    rebuildSamplers(spaces, &samplerOfSpace, builds);
    rebuildSamplers(spaceGroupsOfSpaces(spaces), &samplerOfGroup, builds);
}

// Ancestors are added for the space samplers alone; group samplers are looked up for the given
// spaces.
void onSpacesAndAncestorsChanged(const bitvector& spaces, BuildMap& builds)
{
    rebuildSamplers(PellixOperations::spacesWithAncestors(spaces), &samplerOfSpace, builds);
    rebuildSamplers(spaceGroupsOfSpaces(spaces), &samplerOfGroup, builds);
}

void onGroupChanged(int32_t groupId, BuildMap& builds)
{
    rebuildSampler(samplerOfGroup(groupId), builds);
}

void rebuildGroupSamplers(const bitvector& groups, BuildMap& builds)
{
    rebuildSamplers(groups, &samplerOfGroup, builds);
}

// Gives at most one placement per fixture, in order of fixture id. Fixtures without any instance
// are left out.
std::vector<FixturePlacement> fixturePlacements(const bitvector& fixtures)
{
    std::vector<FixturePlacement> placements;
    for (size_t id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id)) {
        const auto fixture = Archive::getCurrent<Fixture>(Archive::ObjectId(id));
        if (!fixture)
            continue;
        bitvector instances(INSTANCE_BITS);
        UsageTracker::addInstancesOfFixture(int32_t(id), instances);
        std::vector<Archive::ConstObjectPtr<FixtureInstance>> found;
        for (size_t i = instances.find_first(); i != bitvector::npos; i = instances.find_next(i))
            if (auto instance = Archive::getCurrent<FixtureInstance>(Archive::ObjectId(i)))
                found.push_back(instance);
        if (found.empty())
            continue;
        FixturePlacement placement;
        placement.fixtureId = uint32_t(id);
        // A fixture of fewer than two elements is placed at the mean of its instances, with no
        // angle: instances at x 0 and 100 give 50, and widths 10 and 15 give 12, as the division
        // drops the fraction.
        if (fixture->elementIds.size() < 2) {
            double x = 0, y = 0;
            uint64_t width = 0, height = 0;
            for (const auto& instance : found) {
                x += instance->location.position.x();
                y += instance->location.position.y();
                width += instance->width;
                height += instance->height;
            }
            placement.x = x / double(found.size());
            placement.y = y / double(found.size());
            placement.width = uint32_t(width / found.size());
            placement.height = uint32_t(height / found.size());
            placement.angle = 0;
        } else {
            // A pixel fixture drawn in more than one place has no one position to sample.
            if (found.size() != 1)
                continue;
            placement.x = found[0]->location.position.x();
            placement.y = found[0]->location.position.y();
            placement.angle = found[0]->angle;
            placement.width = found[0]->width;
            placement.height = found[0]->height;
        }
        placements.push_back(placement);
    }
    return placements;
}

// Going through a set of ids places a fixture once, even if several keys of the group name it. A
// missing group gives an empty list.
std::vector<FixturePlacement> fixtureListOfGroup(int32_t groupId)
{
    const auto group = Archive::getCurrent<Group>(Archive::ObjectId(groupId));
    bitvector fixtures(FIXTURE_BITS);
    if (group)
        for (const FixOrGroupKey& key : group->keys)
            if (key.byte(0) == 1 || key.byte(0) == 7)
                setWithin(fixtures, key.objectId());
    return fixturePlacements(fixtures);
}

std::vector<FixturePlacement> fixtureListOfSpace(int32_t spaceId)
{
    return fixturePlacements(UsageTracker::fixturesInSpace(spaceId, 0));
}

bitvector groupsOfSpace(int32_t spaceId)
{
    bitvector groups(GROUP_BITS);
    auto it = Archive::iterateCurrent<Group>();
    while (it.advance())
        if (it->spaceId() == spaceId)
            setWithin(groups, it->objectId());
    return groups;
}

bitvector spaceGroupsOfSpaces(const bitvector& spaces)
{
    bitvector groups(GROUP_BITS);
    auto it = Archive::iterateCurrent<Group>();
    while (it.advance()) {
        const int32_t space = it->spaceId();
        // The range check guards the test call, as a group's space id may be negative or lie
        // beyond the set.
        if (it->isSpaceGroup() && space >= 0 && size_t(space) < spaces.size() && spaces.test(size_t(space)))
            setWithin(groups, it->objectId());
    }
    return groups;
}

} // namespace FixtureSamplerCache
