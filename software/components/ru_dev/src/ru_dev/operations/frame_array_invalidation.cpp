/*
 * Works out which timeline elements depend on a changed row target and records their rebuild work
 * per timeline in the caller's build map. The usage tracker leads from a key to timelines and
 * elements; each element then gets time keys, a renewed frame array, or both, depending on the
 * target kind, the element kind and whether the patch changed. Group variants climb to the
 * containing groups with a visited set. A second path collects the keys under which a fixture can
 * appear, for callers that need the keys rather than the builds.
 */
#include "ru_dev/operations/frame_array_invalidation.h"

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "groups/group.h"
#include "output/fixture.h"
#include "output/frame_array.h"
#include "output/pixel_matrix.h"
#include "programming/timeline.h"

namespace invalidation_detail {

constexpr int32_t GROUP_KIND = 5;
constexpr uint16_t ALL_FIXTURES_GROUP = 1;
// Every kind-5 target at once: its id does not matter.
constexpr uint8_t KIND5_TARGET = 5;
constexpr uint16_t EVERY_KIND5_ID = 0xFFFF;
// Recorded DMX: played back as recorded, so a patch change does not force its times.
constexpr int32_t RECORDED_DMX_KIND = 15;

FixOrGroupKey keyOf(uint8_t kind, uint16_t objectId)
{
    return FixOrGroupKey::make(FixOrGroupKey::Kind(kind), objectId);
}

// Whether a change of a target of this kind makes the element's times stale whatever
// happened: groups, pixel matrices, DALI targets, fixture elements, patch groups and
// spaces are re-resolved when rendered. Fixtures (1, 2) only on a patch change.
bool timesAlwaysStale(uint8_t kind)
{
    using Kind = FixOrGroupKey::Kind;
    switch (kind) {
    case uint8_t(Kind::Group):
    case uint8_t(Kind::PixelMatrix):
    case uint8_t(Kind::DaliInterface):
    case uint8_t(Kind::DaliFixture):
    case uint8_t(Kind::DaliGroup):
    case 20:
    case uint8_t(Kind::Space): return true;
    default: return false;
    }
}

// Both ends are recorded, so an element from 1000 to 4000 adds two time keys carrying the same
// rebuild flag.
void addElementTimes(const TimelineFragment& element, bool rebuild, TimelineBuilder::Operations& builds)
{
    Timeline::addTimeKey(builds, element.getStart(), rebuild);
    Timeline::addTimeKey(builds, element.getEnd(), rebuild);
}

// Stored frames of the element are stale: a new uuid for its frame array's file, and the
// element's frame-array item.
void renewElementFrames(const TimelineFragment& element, TimelineBuilder::Operations& builds)
{
    // A negative id means the element has no frame array, so there is nothing to renew.
    const int32_t frameArrayId = element.getFrameArrayId();
    if (frameArrayId < 0)
        return;
    if (auto frameArray = Archive::edit<FrameArray>(Archive::ObjectId(frameArrayId)))
        frameArray->renewFileUuid(FrameArray::MAIN_FILE_SLOT);
    // Recorded even when the frame array could not be opened for editing above.
    Timeline::addElementFrameKey(builds, frameArrayId, element.getId());
}

void invalidateEveryKind5Target(PellixOperations::TimelineBuildMap& builds, bool patchChanged)
{
    // The tracker's list is walked instead of the caller's key, so whichever kind-5 id was asked
    // for, the elements of every listed target are recorded.
    for (const auto& [timelineId, targets] : UsageTracker::kind5TargetsOfTimelines()) {
        const auto timeline = Archive::getCurrent<Timeline>(Archive::ObjectId(timelineId));
        if (!timeline)
            continue;
        TimelineBuilder::Operations& operations = builds[timelineId];
        for (const auto& target : targets) {
            const uint64_t key = keyOf(KIND5_TARGET, target.first).value();
            // The index may name an element that the current timeline does not have; it is passed
            // over.
            for (const uint32_t elementId : UsageTracker::timelineElementsByTarget(key, int32_t(timelineId)))
                if (const TimelineFragment* element = timeline->element(elementId))
                    addElementTimes(*element, patchChanged, operations);
        }
    }
}

// Adds the key of the group and of every group that holds it, at any depth; a group in
// the set already is not followed again.
void addGroupWithContainers(uint16_t groupId, std::set<FixOrGroupKey>& keys)
{
    // The insert is also the visited test, so groups nested in a circle end here. It means too
    // that a group already in the set is taken to have had its containers added.
    if (!keys.insert(FixOrGroupKey::group(groupId)).second)
        return;
    for (const uint32_t container : UsageTracker::usersOf(GROUP_KIND, groupId, GROUP_KIND))
        addGroupWithContainers(uint16_t(container), keys);
}

// Climbs from the group to its containers and records builds for each one, where
// addGroupWithContainers only collects keys.
void invalidateWithContainers(int32_t groupId, PellixOperations::TimelineBuildMap& builds, std::set<int32_t>& seen)
{
    // A damaged file may nest groups in a circle: each group is visited once.
    if (!seen.insert(groupId).second)
        return;
    PellixOperations::removeFromFrameArrays(FixOrGroupKey::group(uint16_t(groupId)), builds, false);
    for (const uint32_t container : UsageTracker::usersOf(GROUP_KIND, groupId, GROUP_KIND))
        invalidateWithContainers(int32_t(container), builds, seen);
}

} // namespace invalidation_detail

namespace PellixOperations {

void removeFromFrameArrays(const FixOrGroupKey& key, TimelineBuildMap& builds, bool patchChanged)
{
    const uint8_t kind = key.byte(0);
    if (kind == invalidation_detail::KIND5_TARGET) {
        invalidation_detail::invalidateEveryKind5Target(builds, patchChanged);
        return;
    }
    // These two kinds are settled by their own branch below and do not reach timesAlwaysStale.
    const bool fixtureKey =
        kind == uint8_t(FixOrGroupKey::Kind::Fixture) || kind == uint8_t(FixOrGroupKey::Kind::FixtureElement);
    for (const auto& [timelineId, elementIds] : UsageTracker::elementsByTarget(key.value())) {
        const auto timeline = Archive::getCurrent<Timeline>(Archive::ObjectId(timelineId));
        if (!timeline)
            continue;
        // Creates the timeline's entry even if no element below adds anything to it.
        TimelineBuilder::Operations& operations = builds[timelineId];
        for (const uint32_t elementId : elementIds) {
            const TimelineFragment* element = timeline->element(elementId);
            if (!element)
                continue;
            const bool recordedDmx = element->getTimelineEl().kind() == invalidation_detail::RECORDED_DMX_KIND;
            if (fixtureKey) {
                // Without a patch change an ordinary element gets no time keys, only new frames if
                // it has any. With one its times are recorded with rebuild set. Recorded DMX gets
                // time keys in both cases, with rebuild off.
                if (patchChanged || recordedDmx)
                    invalidation_detail::addElementTimes(*element, !recordedDmx, operations);
            } else if (invalidation_detail::timesAlwaysStale(kind)) {
                // The times are recorded in any case here; the patch change only decides the
                // rebuild flag, which stays off for recorded DMX.
                invalidation_detail::addElementTimes(*element, patchChanged && !recordedDmx, operations);
            }
            // Separate from the time keys: stored frames are renewed even when the branches above
            // recorded nothing.
            if (element->getTimelineEl().rendersToFrameArray())
                invalidation_detail::renewElementFrames(*element, operations);
        }
    }
}

void calculateUsedRowKeys(int32_t fixtureId, int32_t elementIndex, std::set<FixOrGroupKey>& keys)
{
    // For -1 this first value is meaningless, as the cast makes it element 65535, and the block
    // below replaces it.
    FixOrGroupKey own = FixOrGroupKey::fixtureElement(uint16_t(fixtureId), uint16_t(elementIndex));
    if (elementIndex == -1) {
        const auto fixture = Archive::getCurrent<Fixture>(Archive::ObjectId(fixtureId));
        // An existing fixture supplies its own key; a missing one falls back to the plain fixture
        // key, so the lookups still run.
        own = fixture ? fixture->makeKey() : FixOrGroupKey::fixture(uint16_t(fixtureId));
    }
    // A key already present is taken as fully handled, and its groups, matrices and space are not
    // looked up again. A caller that inserts such a key by other means would lose those.
    if (!keys.insert(own).second)
        return;

    // Finds the groups that hold the key directly by scanning them all; the containers above them
    // come from the usage index.
    for (auto it = Archive::iterateCurrent<Group>(); it.advance();)
        if (it->containsKey(own))
            invalidation_detail::addGroupWithContainers(uint16_t(it->objectId()), keys);

    // -1 is the whole fixture's entry.
    const uint64_t matrixKey = PixmatFixtureInfo(uint32_t(fixtureId), uint32_t(elementIndex), QPoint()).key64();
    for (auto it = Archive::iterateCurrent<PixelMatrix>(); it.advance();)
        if (it->containsKey(matrixKey))
            keys.insert(FixOrGroupKey::pixelMatrix(uint16_t(it->objectId())));

    // Asked by fixture even for a single element, so an element also brings in the space of its
    // whole fixture.
    const int32_t space = UsageTracker::spaceOfFixture(fixtureId);
    if (space != -1)
        keys.insert(FixOrGroupKey::space(uint16_t(space)));
}

void addAlwaysUsedRowKeys(std::set<FixOrGroupKey>& keys)
{
    keys.insert(FixOrGroupKey::group(invalidation_detail::ALL_FIXTURES_GROUP));
    keys.insert(invalidation_detail::keyOf(invalidation_detail::KIND5_TARGET, invalidation_detail::EVERY_KIND5_ID));
}

void invalidateGroupFrameArrays(int32_t groupId, TimelineBuildMap& builds)
{
    // The containing groups are not followed here, apart from group 1 on the next line;
    // invalidateGroupAndContainers does follow them.
    removeFromFrameArrays(FixOrGroupKey::group(uint16_t(groupId)), builds, false);
    removeFromFrameArrays(FixOrGroupKey::group(invalidation_detail::ALL_FIXTURES_GROUP), builds, false);
}

void invalidateGroupAndContainers(int32_t groupId, TimelineBuildMap& builds)
{
    std::set<int32_t> seen;
    invalidation_detail::invalidateWithContainers(groupId, builds, seen);
}

void installFrameArrayInvalidation()
{
    // The callback captures nothing, so it has no lifetime to watch. It turns the raw 64-bit value
    // back into a key and reports no patch change.
    FixtureSamplerCache::setInvalidationFunction([](uint64_t targetKey, FixtureSamplerCache::BuildMap& builds) {
        removeFromFrameArrays(FixOrGroupKey::fromValue(targetKey), builds, false);
    });
}

} // namespace PellixOperations
