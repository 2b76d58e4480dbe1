/*
 * Tests the index of patch points, which keeps each universe's points in channel order, and the
 * cache that holds such an index for the whole project. The cache is filled by rebuild(), follows
 * the archive through processArchiveChanges(), and gathers the touched universes and controllers
 * until emitPatchChanged() announces them in one signal. The cache is a single shared instance, so
 * its tests clear and rebuild it once their project exists and clear it again before they end.
 */
#include <gtest/gtest.h>

#include "patch/patch_cache.h"
#include "patch/patch_index.h"
#include "project_load_test_support.h"

using load_test::SmallProject;

namespace {

// Gives the start channels in the order the index yields them. Nothing is sorted or merged here,
// so comparing the result with a list also checks the order and shows up duplicates.
std::vector<uint16_t> channelsOf(const PatchIndex& index, int32_t universeId)
{
    std::vector<uint16_t> channels;
    const auto range = index.patchPointsOf(universeId);
    for (auto it = range.first; it != range.second; ++it)
        channels.push_back(it->firstChannel);
    return channels;
}

// Wraps a universe in the untyped handle a change set holds, without adding it to the archive. A
// test can so show the cache a version that the database never stored.
Archive::ConstObjectPtr<Archive::ObjectBase> universeVersion(Universe* universe)
{
    return Archive::ConstObjectPtr<Archive::ObjectBase>::castFrom(Archive::ObjectPtr<Universe>::fromNewObject(universe));
}

} // namespace

TEST(PatchIndex, UniversePatchIsKeptInChannelOrderWithTheElementsFootprint)
{
    SmallProject project(3);
    PatchIndex index;
    // Added out of channel order, one record twice.
    index.addUniversePatch(7, {PatchRecord(project.elements[2], 0, 40, 5)});
    index.addUniversePatch(7, {PatchRecord(project.elements[0], 0, 20, 5), PatchRecord(project.elements[1], 0, 30, 5)});
    index.addUniversePatch(7, {PatchRecord(project.elements[0], 0, 20, 5)});
    EXPECT_EQ(index.size(), 3u);
    EXPECT_EQ(channelsOf(index, 7), (std::vector<uint16_t>{20, 30, 40}));
    const auto first = index.patchPointsOf(7).first;
    EXPECT_EQ(first->sourceId, static_cast<int32_t>(project.fixtures[0]));
    EXPECT_EQ(first->controlledChannels, 4); // five channels, one of them fixed
    // Points start at 20, 30 and 40. Channel 21 is already past the start of the first one,
    // although that point covers 20 to 24, so the search gives 30.
    EXPECT_EQ(index.firstAtOrAfter(7, 21)->firstChannel, 30);
    EXPECT_TRUE(index.hasUniverse(7));
    EXPECT_FALSE(index.hasUniverse(8));
    const auto element = index.patchPointsOfElement(static_cast<int32_t>(project.elements[1]));
    ASSERT_EQ(std::distance(element.first, element.second), 1);
    EXPECT_EQ(element.first->firstChannel, 30);
}

TEST(PatchIndex, FixturePatchesAddOnePointPerElementWithChannels)
{
    SmallProject project;
    PatchIndex index;
    const auto fixture = static_cast<int32_t>(project.fixtures[0]);
    // The arguments are the fixture, the patch point, the universe and the start channel.
    // Repeating the same call leaves a single point.
    index.addPatch(fixture, 0, 3, 100);
    index.addPatch(fixture, 0, 3, 100);
    index.addPatch(fixture, 5, 3, 200); // the type has no channels in patch point 5
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index.begin()->firstChannel, 100);
    EXPECT_EQ(index.begin()->channelCount, 5);
    // A secondary entry with the fixture's id is not one of the fixture's points.
    index.addSecondaryPatch(9, 3, {ZmvPatchRecord(static_cast<uint32_t>(fixture), 1, 300, 8)});
    // The index now holds two points with this source id, but the lookups by fixture must give
    // only the one made by addPatch.
    const auto own = index.patchPointsOfFixture(fixture);
    EXPECT_EQ(std::distance(own.first, own.second), 1);
    EXPECT_EQ(index.selectFixture(fixture).size(), 1u);
}

TEST(PatchIndex, ErasingAndSelecting)
{
    SmallProject project(2);
    PatchIndex index;
    index.addUniversePatch(1, {PatchRecord(project.elements[0], 0, 0, 5), PatchRecord(project.elements[1], 0, 10, 5)});
    index.addUniversePatch(2, {PatchRecord(project.elements[1], 0, 10, 5)});
    index.addSecondaryPatch(4, 1, {ZmvPatchRecord(77, 1, 10, 3)});
    bitvector universes(8);
    universes.set(2);
    // The bit position is the universe id: bit 2 picks the single point of universe 2.
    EXPECT_EQ(index.selectUniverses(universes).size(), 1u);
    bitvector fixtures(8);
    fixtures.set(project.fixtures[0]);
    fixtures.set(project.fixtures[1]);
    // Two points in universe 1 and one in universe 2. The secondary point with source id 77
    // belongs to neither fixture.
    EXPECT_EQ(index.selectFixtures(fixtures).size(), 3u);
    // Every point of universe 1 that starts at channel 10, the secondary one too.
    index.eraseChannels(1, {PatchRecord(project.elements[1], 0, 10, 5)});
    EXPECT_EQ(channelsOf(index, 1), (std::vector<uint16_t>{0}));
    // The same element at the same channel stays in universe 2, because erasing channels is
    // limited to the universe given.
    EXPECT_EQ(channelsOf(index, 2), (std::vector<uint16_t>{10}));
    index.eraseUniverse(1);
    EXPECT_FALSE(index.hasUniverse(1));
    EXPECT_EQ(index.size(), 1u);
}

TEST(PatchCache, FollowsTheUniverseArrayAndAnnouncesWhatChanged)
{
    SmallProject project(2);
    PatchCache& cache = *PatchCache::instance();
    cache.clear();
    cache.rebuild();
    EXPECT_TRUE(cache.isPatched(static_cast<int32_t>(project.fixtures[0])));
    // Two patched elements with four controlled channels each; the fixed channel of each element
    // is not counted.
    EXPECT_EQ(cache.patchedChannelCount(static_cast<int32_t>(project.universeId)), 8);
    EXPECT_EQ(cache.countElementPatches(static_cast<int32_t>(project.elements[0]), -1,
                                        static_cast<int32_t>(project.controller)),
              1);

    std::vector<std::pair<std::set<Archive::ObjectId>, std::set<Archive::ObjectId>>> announced;
    auto connection = QObject::connect(&cache, &PatchCache::patchChanged,
                                       [&](std::set<Archive::ObjectId> u, std::set<Archive::ObjectId> c) {
                                           announced.emplace_back(u, c);
                                       });
    // A rebuild alone leaves nothing to announce. Listeners hear only of changes that came in
    // through processArchiveChanges().
    cache.emitPatchChanged();
    EXPECT_TRUE(announced.empty()) << "nothing changed";

    {
        auto elements = cache.elementsOfController(static_cast<int32_t>(project.controller));
        EXPECT_TRUE(elements.elements().test(project.elements[1]));
    }
    // Not dirty before the change, so the flag seen after it comes from the change itself.
    EXPECT_FALSE(cache.isDirty(static_cast<int32_t>(project.controller)));

    // The universe moves to controller 1 with its patch, less the second record.
    const auto stored = Archive::get<Universe>(project.universeId);
    auto* moved = new Universe(1, stored->address());
    moved->insertPatchRecord(*stored->patch().begin());
    Archive::ArrayChangeSet changes;
    // An entry holds the object id, the new version and the old version. The archive still stores
    // the old universe, so the results below show that the cache takes the new patch from the
    // entry.
    changes.insert({project.universeId, universeVersion(moved), Archive::get(Universe::ARRAY_ID, project.universeId)});
    cache.processArchiveChanges(changes);
    // A move touches both sides: the old controller loses the elements and the new one gains them,
    // so both are marked dirty and both are announced.
    EXPECT_TRUE(cache.isDirty(static_cast<int32_t>(project.controller)));
    EXPECT_TRUE(cache.isDirty(1));
    EXPECT_EQ(cache.patchedChannelCount(static_cast<int32_t>(project.universeId)), 4);
    cache.emitPatchChanged();
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].first, (std::set<Archive::ObjectId>{project.universeId}));
    EXPECT_EQ(announced[0].second, (std::set<Archive::ObjectId>{project.controller, 1}));

    // Removed: all its points go.
    changes.clear();
    // An empty new version means the object was removed. The old version given here has no patch
    // records, so the points have to be found by the universe id and not from that version's
    // patch.
    changes.insert({project.universeId, {}, universeVersion(new Universe(1, stored->address()))});
    cache.processArchiveChanges(changes);
    EXPECT_FALSE(cache.index().hasUniverse(static_cast<int32_t>(project.universeId)));
    QObject::disconnect(connection);
    // Announces the pending removal after the listener is gone, so the shared cache keeps no
    // change that a later test could receive.
    cache.emitPatchChanged();
    cache.clear();
}

TEST(PatchCache, ClearingForgetsChangesNotYetAnnounced)
{
    SmallProject project(2);
    PatchCache& cache = *PatchCache::instance();
    cache.clear();
    cache.rebuild();
    Archive::ArrayChangeSet changes;
    // A removal that is processed but not yet announced. It would show up in the next signal if
    // clear() dropped only the index and kept the list of changes.
    changes.insert({project.universeId, {}, Archive::get(Universe::ARRAY_ID, project.universeId)});
    cache.processArchiveChanges(changes);

    int announced = 0;
    auto connection = QObject::connect(&cache, &PatchCache::patchChanged,
                                       [&](std::set<Archive::ObjectId>, std::set<Archive::ObjectId>) { ++announced; });
    cache.clear();
    cache.emitPatchChanged();
    QObject::disconnect(connection);
    EXPECT_EQ(announced, 0);
}

// A kind 1 controller can name another controller as the source of its second DMX port. The link
// is stored under the universe id and names the controller that outputs it. The owner goes on
// counting the universe's elements only if its kind3Flag is set, so the test runs once with each
// value.
TEST(PatchCache, ATakenOverDmxUniverseCountsForTheControllerThatOutputsIt)
{
    for (bool keep : {false, true}) {
        SmallProject project;
        const auto consumer = static_cast<int32_t>(project.controller);
        const auto owner = static_cast<int32_t>(project.addController(3));
        {
            // Both ends of the takeover are set in one committed edit, before the rebuild that
            // works out the links from them.
            Archive::EditContext context(project.database);
            std::get<Controller::Kind1Block>(Archive::edit<Controller>(consumer)->kindBlock()).secondDmxPortController =
                static_cast<uint32_t>(owner);
            std::get<Controller::Kind3Block>(Archive::edit<Controller>(owner)->kindBlock()).kind3Flag = keep;
            context.commit();
        }
        auto* dmx = new Universe(static_cast<uint32_t>(owner), UniverseAddress(UniverseAddress::Dmx, 0));
        dmx->insertPatchRecord(PatchRecord(project.elements[0], 0, 0, 5));
        const auto dmxId = static_cast<int32_t>(project.addObject(dmx));

        PatchCache& cache = *PatchCache::instance();
        cache.clear();
        cache.rebuild();
        ASSERT_EQ(cache.links().count(dmxId), 1u) << keep;
        EXPECT_EQ(cache.links().at(dmxId).consumer, consumer);
        EXPECT_EQ(cache.elementsOfController(consumer).elements().test(project.elements[0]), true) << keep;
        // The expected value is the flag itself: with false the owner no longer has the element,
        // with true it keeps it beside the consumer.
        EXPECT_EQ(cache.elementsOfController(owner).elements().test(project.elements[0]), keep) << keep;
        cache.clear();
    }
}
