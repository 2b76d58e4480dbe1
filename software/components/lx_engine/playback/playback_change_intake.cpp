// The change intake of the playback engine: once per frame, everything committed since
// the last frame, applied in one pass that rebuilds only what the changed objects touch.

#include "playback/playback_engine.h"

#include <algorithm>
#include <set>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/pixel_matrix.h"
#include "output/universe.h"
#include "playback/cuelist_adapter.h"
#include "playback/output_drivers.h"
#include "playback/play_fix_element.h"
#include "playback/playback_base.h"
#include "programming/cue_list.h"
#include "programming/timeline.h"
#include "scenes/static_scene.h"

namespace {

// Applies the changes committed to the archive to the live playback state: driver sets, element
// players, universe channels, timelines, scenes and lookup indexes. applyArchiveChanges tests the
// flag bits and hands each step the change set of its array, and a step tells an addition, an edit
// or a removal by which of the old and new versions is present. The steps run in a fixed order,
// because later ones look up what earlier ones created or removed. A ChangePass carries driver
// sets taken out by the controller step over to the universe step. Steps that touch players or
// universes end in applyPatchChanges, which gets the patch records to unlink and to link.
constexpr uint32_t kControllersBit = 0x1;
constexpr uint32_t kUniversesBit = 0x2;
constexpr uint32_t kCuelistsBit = 0x4;
constexpr uint32_t kElementsBit = 0x8;
constexpr uint32_t kTimelinesBit = 0x10;
constexpr uint32_t kGroupsBit = 0x20;
constexpr uint32_t kStaticScenesBit = 0x40;
constexpr uint32_t kFixturesBit = 0x80;
// Three bits tested as one mask: any one of them empties and reloads all three kinds of curve
// table.
constexpr uint32_t kCurveTableBits = 0x100 | 0x200 | 0x400;
constexpr uint32_t kFrameArraysBit = 0x800;
constexpr uint32_t kPixelMatricesBit = 0x10000;
constexpr uint32_t kPlaybackGroupsBit = 0x4000000;

// Gives null both for an empty handle and for an object of another type, so callers read null as
// "no such version". The pointer is borrowed from the handle and must not outlive the change
// entry.
template <class T>
const T* versionOf(const Archive::ConstObjectPtr<Archive::ObjectBase>& handle)
{
    return dynamic_cast<const T*>(handle.get());
}

// Unlike versionOf, this yields a handle and not a bare pointer, for callers that store the
// version or pass it on, as the universe step does in its patch changes.
template <class T>
Archive::ConstObjectPtr<T> typedHandle(const Archive::ConstObjectPtr<Archive::ObjectBase>& handle)
{
    return Archive::ConstObjectPtr<T>::castFrom(handle);
}

// The universe's owner value serves as the controller id, which is the key into both the driver
// set table and the removed sets.
int32_t controllerOf(const Universe& universe)
{
    return static_cast<int32_t>(universe.ownerValue());
}

bool sameOptions(const Fixture& a, const Fixture& b)
{
    return a.invertPan == b.invertPan && a.invertTilt == b.invertTilt && a.swapPanTilt == b.swapPanTilt;
}

uint8_t interfaceCountOf(const Controller& controller)
{
    return static_cast<uint8_t>(controller.dmxRefreshRate());
}

} // namespace

// What one change pass keeps between its steps.
struct PlaybackEngine::ChangePass
{
    // Keyed by controller id. The map owns the sets, so channel tables inside them stay reachable
    // after the controller has left the engine's own table.
    std::map<int32_t, std::unique_ptr<OutputDrivers>> removedSets;

    // Returns a borrowed pointer, or null when this pass removed no such controller; the caller
    // then falls back to the live table.
    OutputDrivers* removedSet(int32_t controllerId) const
    {
        auto it = removedSets.find(controllerId);
        return it == removedSets.end() ? nullptr : it->second.get();
    }
};

// Order matters here. Controllers come before universes, so that new driver sets exist and removed
// ones are parked. Elements come before universes and fixtures, so that players exist when
// channels are linked or options updated. Cue lists come before timelines, because the timeline
// step skips an id that has no playback yet.
void PlaybackEngine::applyArchiveChanges(uint32_t flags, std::map<int32_t, Archive::ArrayChangeSet>& pending)
{
    // A flag may be set without an entry in the pending map; the step then runs over an empty set.
    // That set is static because the lambda returns a reference, which must stay valid after the
    // call.
    const auto changesOf = [&pending](int32_t arrayId) -> const Archive::ArrayChangeSet& {
        static const Archive::ArrayChangeSet none;
        auto it = pending.find(arrayId);
        return it == pending.end() ? none : it->second;
    };
    // Being a local, it is destroyed on return, and the driver sets it owns go with it.
    ChangePass pass;
    if (flags & kControllersBit)
        applyControllerChanges(changesOf(Controller::ARRAY_ID), pass);
    if (flags & kElementsBit)
        applyElementChanges(changesOf(FixtureElement::ARRAY_ID));
    if (flags & kUniversesBit)
        applyUniverseChanges(changesOf(Universe::ARRAY_ID), pass);
    if (flags & kFixturesBit)
        applyFixtureChanges(changesOf(Fixture::ARRAY_ID));
    if (flags & kGroupsBit)
        applyGroupChanges(changesOf(Group::ARRAY_ID));
    if (flags & kCuelistsBit)
        applyCuelistChanges(changesOf(Cuelist::ARRAY_ID));
    if (flags & kTimelinesBit)
        applyTimelineChanges(changesOf(Timeline::ARRAY_ID));
    if (flags & kStaticScenesBit)
        applyStaticSceneChanges(changesOf(StaticScene::ARRAY_ID));
    if (flags & kCurveTableBits) {
        // Re-read whole: a deleted table leaves its slot empty instead of playing on.
        m_crossfadePaths.fill({});
        m_dimmerCurves.fill({});
        m_fxTables.fill({});
        reloadCurveTables();
    }
    if (flags & kPixelMatricesBit)
        applyPixelMatrixChanges(changesOf(PixelMatrix::ARRAY_ID));
    if (flags & kPlaybackGroupsBit)
        rebuildPlaybackGroupIndex();
    if (flags & kFrameArraysBit) {
        for (TimelinePlayback* timeline : m_timelines.list()) {
            if (timeline->holding || timeline->onstage)
                timeline->clearElements();
        }
    }
    applySpaceAndTagChanges(flags, pending);
    // The removed driver sets go last: the universe step may still have taken tables
    // from them.
}

void PlaybackEngine::applyControllerChanges(const Archive::ArrayChangeSet& changes, ChangePass& pass)
{
    for (const Archive::ArrayObjectChange& change : changes) {
        if (!fitsTable(change.objectId, DriverSetTable::SIZE, "controller"))
            continue;
        const auto id = static_cast<int32_t>(change.objectId);
        const auto* now = versionOf<Controller>(change.newObject);
        const auto* before = versionOf<Controller>(change.oldObject);
        if (now) {
            // An edited controller keeps its driver set, and with it the linked channels. Only a
            // change in the compared value triggers a refresh, so a mere rename, for example, does
            // nothing here.
            if (OutputDrivers* set = m_driverSets.at(id)) {
                if (before && interfaceCountOf(*before) != interfaceCountOf(*now))
                    set->refreshAll();
            } else {
                ensureDriverSet(id);
            }
        } else if (std::unique_ptr<OutputDrivers> set = m_driverSets.take(id)) {
            // Ownership moves from the live table to the pass. From here on a lookup in the live
            // table misses this controller, and the universe step finds its set through removedSet
            // instead.
            pass.removedSets[id] = std::move(set);
        }
    }
}

void PlaybackEngine::applyElementChanges(const Archive::ArrayChangeSet& changes)
{
    // Ids are gathered and relinked together after the loop, so the universes are walked once for
    // the batch and an element listed twice is linked once.
    std::set<uint32_t> relink;
    for (const Archive::ArrayObjectChange& change : changes) {
        if (!fitsTable(change.objectId, PlayerTable::SIZE, "fixture element"))
            continue;
        if (change.newObject) {
            PlayFixElement* player = m_players.at(change.objectId);
            // An added element that already has a player is left alone: without an old version
            // neither branch below applies.
            if (!player) {
                createElementPlayer(typedHandle<FixtureElement>(change.newObject));
                relink.insert(change.objectId);
            } else if (change.oldObject) {
                // The update may lay the parameters out anew: the channels that point at
                // them are linked again below.
                player->update(typedHandle<FixtureElement>(change.newObject));
                relink.insert(change.objectId);
            }
        } else {
            // Its channels must not point at a player that is gone.
            unlinkElement(change.objectId);
            m_players.take(change.objectId);
        }
    }
    relinkElements(relink);
}

// Driver entries are created, removed or moved inside the loop, while patch differences are only
// collected. They are applied in one call at the end, when the entries they refer to are in place.
void PlaybackEngine::applyUniverseChanges(const Archive::ArrayChangeSet& changes, ChangePass& pass)
{
    const auto setOf = [this](int32_t controllerId) { return m_driverSets.at(controllerId); };
    std::vector<UniversePatchChange> patch;
    for (const Archive::ArrayObjectChange& change : changes) {
        const auto now = typedHandle<Universe>(change.newObject);
        const auto before = typedHandle<Universe>(change.oldObject);
        if (now && !before) {
            if (OutputDrivers* set = setOf(controllerOf(*now))) {
                set->create(*now);
                // A universe without patch records has nothing to link, so the new driver entry is
                // enough.
                if (!now->patch().empty())
                    patch.push_back({{}, now, {}, now->patch()});
            }
        } else if (before && !now) {
            if (OutputDrivers* set = setOf(controllerOf(*before))) {
                set->removeUniverse(*before);
                if (!before->patch().empty())
                    patch.push_back({before, {}, before->patch(), {}});
            }
        } else if (before && now) {
            const int32_t co = controllerOf(*before);
            const int32_t cn = controllerOf(*now);
            if (co == cn && before->address() != now->address()) {
                // A new address (another kind, or another number) is another driver entry:
                // the universe leaves the old one and is added and patched anew.
                if (OutputDrivers* set = setOf(co)) {
                    set->removeUniverse(*before);
                    set->create(*now);
                    if (!now->patch().empty())
                        patch.push_back({{}, now, {}, now->patch()});
                }
                // The whole new patch has been queued as added, so the difference computed further
                // down must not be queued as well.
                continue;
            }
            // The universe moves to another controller and takes its channel table along. Say it
            // goes from controller 3 to 5 while 3 is deleted in the same pass: set 3 already sits
            // in the pass, the table is swapped out of it, set 5 creates the universe and the
            // table is swapped in.
            if (co != cn) {
                UniverseChannels table;
                // A parked set is destroyed as a whole at the end of the pass, so the universe is
                // not removed from it singly; a live set has to drop its entry.
                if (OutputDrivers* removed = pass.removedSet(co)) {
                    removed->swapChannels(*before, table);
                } else if (OutputDrivers* set = setOf(co)) {
                    set->swapChannels(*before, table);
                    set->removeUniverse(*before);
                }
                if (OutputDrivers* set = setOf(cn); set && now->address().kind() != UniverseAddress::Dali) {
                    set->create(*now);
                    if (!table.empty())
                        set->swapChannels(*now, table);
                    else if (!now->patch().empty())
                        patch.push_back({{}, now, {}, now->patch()}); // nothing to take over
                }
            }
            // Reached by moved universes too. The table carried over reflects the old patch, so
            // any difference to the new patch still has to be applied.
            if (before->patch() == now->patch())
                continue;
            UniversePatchChange moved{before, now, {}, {}};
            // Both ranges must be sorted by the same ordering, which the patch containers have to
            // provide. With an old patch of A, B and a new one of B, C, removed becomes A and
            // added becomes C, while B keeps its link untouched.
            std::set_difference(before->patch().begin(), before->patch().end(), now->patch().begin(),
                                now->patch().end(), std::inserter(moved.removed, moved.removed.end()));
            std::set_difference(now->patch().begin(), now->patch().end(), before->patch().begin(),
                                before->patch().end(), std::inserter(moved.added, moved.added.end()));
            patch.push_back(std::move(moved));
        }
    }
    applyPatchChanges(patch);
}

// Fixture edits reach the players through the fixture's element ids. Elements whose player was
// rebuilt or updated are collected and relinked once at the end; number changes touch only the
// index.
void PlaybackEngine::applyFixtureChanges(const Archive::ArrayChangeSet& changes)
{
    std::set<uint32_t> affected;
    for (const Archive::ArrayObjectChange& change : changes) {
        const auto id = static_cast<int32_t>(change.objectId);
        const auto* now = versionOf<Fixture>(change.newObject);
        const auto* before = versionOf<Fixture>(change.oldObject);
        if (now && !before) {
            // try_emplace does not overwrite: if the number is already in the index, the entry
            // that holds it stays.
            updateIndexes([&](PlaybackIndexes& indexes) { indexes.fixtures.try_emplace(now->userId.number(), id); });
            continue;
        }
        if (before && !now) {
            updateIndexes([&](PlaybackIndexes& indexes) { indexes.fixtures.erase(before->userId.number()); });
            continue;
        }
        if (!now || !before)
            continue;
        const bool typeChanged = now->fixtureType != before->fixtureType;
        if (typeChanged) {
            for (Archive::ObjectId element : now->elementIds) {
                if (!fitsTable(element, PlayerTable::SIZE, "fixture element"))
                    continue;
                // For a DALI fixture a new type means a new player, not an update of the old one.
                // The channels are unlinked first, since they point at the player about to be
                // destroyed, and the relink at the end ties them to its replacement.
                if (now->daliColourType != Fixture::NOT_DALI && Archive::findArray(FixtureElement::ARRAY_ID)) {
                    unlinkElement(element);
                    m_players.take(element);
                    createElementPlayer(Archive::get<FixtureElement>(element));
                }
                affected.insert(element);
            }
        }
        if (now->userId.number() != before->userId.number()) {
            updateIndexes([&](PlaybackIndexes& indexes) {
                indexes.fixtures.erase(before->userId.number());
                indexes.fixtures.try_emplace(now->userId.number(), id);
            });
        }
        const bool levelChanged = now->maximumIntensity != before->maximumIntensity;
        // A type change counts as an option change, so players that were not rebuilt above still
        // get their update here.
        const bool optionsChanged = !sameOptions(*now, *before) || typeChanged;
        if ((levelChanged || optionsChanged) && Archive::findArray(FixtureElement::ARRAY_ID)) {
            for (Archive::ObjectId element : now->elementIds) {
                PlayFixElement* player = m_players.at(element);
                if (!player)
                    continue;
                player->update(Archive::get<FixtureElement>(element));
                affected.insert(element); // the update may lay the parameters out anew
            }
        }
        // The curve is set directly on the players without an update, so this change alone asks
        // for no relink.
        if (now->dimmerCurve != before->dimmerCurve) {
            for (Archive::ObjectId element : now->elementIds) {
                if (PlayFixElement* player = m_players.at(element))
                    player->setDimmerCurve(now->dimmerCurve);
            }
        }
    }
    relinkElements(affected);
}

void PlaybackEngine::applyGroupChanges(const Archive::ArrayChangeSet& changes)
{
    updateIndexes([&](PlaybackIndexes& indexes) {
        for (const Archive::ArrayObjectChange& change : changes) {
            const auto* now = versionOf<Group>(change.newObject);
            const auto* before = versionOf<Group>(change.oldObject);
            // The old number leaves the index before the new one is entered. A group renumbered
            // from 4 to 7 erases 4 and then enters 7; an edit that keeps the number touches
            // neither. Object id 0 is not entered.
            if (before && (!now || now->userId.number() != before->userId.number()))
                indexes.groups.erase(before->userId.number());
            if (now && change.objectId != 0 && (!before || now->userId.number() != before->userId.number()))
                indexes.groups.try_emplace(now->userId.number(), static_cast<int32_t>(change.objectId));
        }
    });
}

void PlaybackEngine::applyCuelistChanges(const Archive::ArrayChangeSet& changes)
{
    for (const Archive::ArrayObjectChange& change : changes) {
        if (!fitsTable(change.objectId, TimelineTable::SIZE, "cue list"))
            continue;
        const auto* now = versionOf<Cuelist>(change.newObject);
        TimelinePlayback* playback = m_timelines.at(change.objectId);
        if (!now) {
            if (playback) {
                // The playback is stopped while it is still in the table, and only then taken out.
                playback->stop();
                m_timelines.take(change.objectId);
            }
        } else if (playback) {
            // An edit swaps the cue list inside the existing playback instead of replacing the
            // playback object.
            playback->setCuelist(makePlayCuelist(*now));
        } else {
            addTimelinePlayback(change.objectId, *now);
        }
    }
}

void PlaybackEngine::applyTimelineChanges(const Archive::ArrayChangeSet& changes)
{
    for (const Archive::ArrayObjectChange& change : changes) {
        const auto id = static_cast<int32_t>(change.objectId);
        TimelinePlayback* playback = m_timelines.at(change.objectId);
        // Timeline and cue list share the object id, and playbacks are made in the cue list step.
        if (!playback)
            continue;
        const auto* now = versionOf<Timeline>(change.newObject);
        updateIndexes([&](PlaybackIndexes& indexes) {
            const auto eraseTimeline = [&indexes, id] {
                // Entries are searched by id and not by number, because the number they were
                // entered under may differ from the current one.
                std::erase_if(indexes.timelines, [id](const auto& entry) { return entry.second == id; });
                indexes.timelineNames.erase(id);
            };
            if (!now) {
                eraseTimeline();
                return;
            }
            auto entered = indexes.timelines.find(now->id.number());
            // If the number still leads to this id, only the name is refreshed. Otherwise the
            // entry is rebuilt: when timeline 12 goes from number 3 to 5, the lookup of 5 does not
            // give 12, the entry under 3 is erased by id, and 12 is entered anew.
            if (entered != indexes.timelines.end() && entered->second == id && indexes.timelineNames.count(id)) {
                indexes.timelineNames[id] =
                    now->id.name().isEmpty() ? QStringLiteral("Timeline %1").arg(now->id.number()) : now->id.name();
                return;
            }
            eraseTimeline();
            enterTimeline(indexes, id, *now);
        });
        // Deleting the timeline object clears its index entries but leaves the playback in place;
        // the cue list step is what removes playbacks.
        if (now)
            playback->setTimeline(now);
    }
}

void PlaybackEngine::applyStaticSceneChanges(const Archive::ArrayChangeSet& changes)
{
    for (const Archive::ArrayObjectChange& change : changes) {
        const auto id = static_cast<int32_t>(change.objectId);
        const auto now = typedHandle<StaticScene>(change.newObject);
        // Used in two ways: handed to updateIndexes for a deleted scene, and called inside a
        // running index update for a renumbered one.
        const auto eraseScene = [id](PlaybackIndexes& indexes) {
            std::erase_if(indexes.scenes, [id](const auto& entry) { return entry.second == id; });
        };
        if (!now) {
            if (StaticScenePlayback* playback = m_scenes.at(change.objectId)) {
                playback->stop();
                m_scenes.take(change.objectId);
            }
            updateIndexes(eraseScene);
            continue;
        }
        if (!fitsTable(change.objectId, SceneTable::SIZE, "static scene"))
            continue;
        if (StaticScenePlayback* playback = m_scenes.at(change.objectId))
            playback->setScene(now);
        else
            addScenePlayback(now);
        // A new scene enters the index as the load would have entered it.
        updateIndexes([&](PlaybackIndexes& indexes) {
            // If the number already leads to this scene, the index stays as it is. Otherwise the
            // entry under the former number is dropped first, so the scene is not listed twice.
            auto entered = indexes.scenes.find(now->userId.number());
            if (entered != indexes.scenes.end() && entered->second == id)
                return;
            eraseScene(indexes);
            enterScene(indexes, id, now->userId.number());
        });
    }
}

void PlaybackEngine::applyPixelMatrixChanges(const Archive::ArrayChangeSet& changes)
{
    for (const Archive::ArrayObjectChange& change : changes) {
        // An edit is a removal and an addition: elements taken out of the matrix leave
        // its entry, and a deleted matrix leaves the index.
        m_pixelMatrixIndex.erase(static_cast<int32_t>(change.objectId));
        // For a deleted matrix there is no new version, and the erase above is the whole job.
        if (change.newObject)
            indexPixelMatrix(typedHandle<PixelMatrix>(change.newObject));
    }
}

// Scans the universes in the archive and lists the records of the given elements as both removed
// and added, so that applying the result unlinks and links them again. If element 12 has two
// records in universe 1 and none in universe 2, one change with those two records comes back. No
// elements or no universe array gives an empty list.
std::vector<UniversePatchChange> PlaybackEngine::patchOfElements(const std::set<uint32_t>& elements) const
{
    std::vector<UniversePatchChange> changes;
    if (elements.empty() || !Archive::findArray(Universe::ARRAY_ID))
        return changes;
    auto it = Archive::iterate<Universe>();
    while (it.advance()) {
        UniversePatchChange change{it.current(), it.current(), {}, {}};
        for (const PatchRecord& record : it->patch()) {
            if (elements.count(record.fixtureId))
                change.removed.insert(record);
        }
        if (change.removed.empty())
            continue;
        change.added = change.removed;
        changes.push_back(std::move(change));
    }
    return changes;
}

// Takes the relink list and empties its added side, which leaves a pure removal. Call it before
// the element's player is destroyed.
void PlaybackEngine::unlinkElement(uint32_t elementId)
{
    std::vector<UniversePatchChange> changes = patchOfElements({elementId});
    for (UniversePatchChange& change : changes)
        change.added.clear();
    applyPatchChanges(changes);
}

// Needed after a player was created or updated, since its channels may refer to parameters that
// have moved. An empty set costs no scan.
void PlaybackEngine::relinkElements(const std::set<uint32_t>& elements)
{
    applyPatchChanges(patchOfElements(elements));
}
