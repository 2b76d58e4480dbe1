// The project load and unload of the playback engine: from the stored project to the
// engine's indexes, driver sets, element players, patch, playbacks and curve tables.

#include "playback/playback_engine.h"

#include <algorithm>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "os/failed_check.h"
#include "os/log_message.h"
#include "output/controller.h"
#include "output/crossfade_path.h"
#include "output/dimmer_curve.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/fx_table.h"
#include "output/pixel_matrix.h"
#include "output/universe.h"
#include "playback/astro_clock.h"
#include "playback/cuelist_adapter.h"
#include "playback/dali_play_fix_element.h"
#include "playback/interaction_registry.h"
#include "playback/output_drivers.h"
#include "playback/output_live.h"
#include "playback/output_live_mask.h"
#include "playback/play_curves.h"
#include "playback/play_el.h"
#include "playback/play_el_list.h"
#include "playback/play_fix_element.h"
#include "playback/space_engine.h"
#include "playback/tag_engine.h"
#include "playback/text_slots.h"
#include "playback/playback_base.h"
#include "programming/cue_list.h"
#include "programming/playback_group.h"
#include "programming/timeline.h"
#include "scenes/static_scene.h"
#include "schedule/schedule_engine.h"
#include "util/astronomical_event_calculator.h"

namespace {

constexpr unsigned kPlaybackLogCategory = 5;
constexpr int kPlaybackLogSeverity = 2;
constexpr uint16_t kPixelElementFlags = 0x0005; // bits 0 and 2 of the element flags

// Tells whether the archive holds an array for T at all. The loaders in this file ask this before
// they iterate or fetch, so a project that stores none of a type skips that step instead of
// working on a missing array.
template <class T>
bool storedArray()
{
    return Archive::findArray(T::ARRAY_ID) != nullptr;
}

} // namespace

// An object whose id lies beyond its slot table would write past the table: it is left
// out of the engine, and the log says so.
bool PlaybackEngine::fitsTable(uint64_t objectId, size_t tableSize, const char* what)
{
    // The bound is exclusive: with a table of 1000 slots, id 999 passes and id 1000 is logged and
    // refused. The id comes in as 64 bits, so the comparison happens before a caller narrows it to
    // int32_t.
    if (objectId < tableSize)
        return true;
    logMessage(kPlaybackLogCategory, kPlaybackLogSeverity, "Skipped %s %llu: the engine holds ids below %zu", what,
               static_cast<unsigned long long>(objectId), tableSize);
    return false;
}

// Builds the engine's state in dependency order: indexes, driver sets, universes, element players,
// patch, pixel matrices, playbacks, curves, then spaces, tags and schedule. Later steps look up
// what earlier ones inserted, so moving a step can make it silently find nothing, because most
// lookups just skip a missing object.
void PlaybackEngine::loadProject(const QString& projectFolder, bool keepGroupFaders)
{
    KORVEL_TRAP(isRunning());

    m_frameArrayFolder = projectFolder + QStringLiteral("/framearrays/");
    m_framePeriod = DEFAULT_FRAME_PERIOD;
    setRate(EngineFixed::ONE);
    m_skipNextFlush = true;
    // This function does not lift the suspension itself, so whoever calls it has to resume the
    // engine after the load.
    setSuspended(true);

    // loadIndexes carries the old playback group maps over unchanged; the rebuild that follows
    // replaces them with those of the new project.
    loadIndexes();
    rebuildPlaybackGroupIndex();

    // Driver sets and universes.
    std::vector<UniversePatchChange> patch;
    size_t universes = 0;
    // Controllers go before universes because a universe's driver is created inside the set of its
    // owner, and a universe that finds no set is skipped.
    if (storedArray<Controller>()) {
        auto it = Archive::iterate<Controller>();
        while (it.advance()) {
            if (fitsTable(it.current().objectId(), DriverSetTable::SIZE, "controller"))
                ensureDriverSet(static_cast<int32_t>(it.current().objectId()));
        }
    }
    if (storedArray<Universe>()) {
        auto it = Archive::iterate<Universe>();
        while (it.advance()) {
            if (it->address().kind() == UniverseAddress::Dali) {
                // Patched to the DALI players, whatever owns the universe.
                if (!it->patch().empty())
                    patch.push_back({{}, it.current(), {}, it->patch()});
                continue;
            }
            OutputDrivers* set = m_driverSets.at(static_cast<int32_t>(it->ownerValue()));
            // A universe without an owner, or whose owner has no driver set, gets no driver and
            // adds neither to the patch nor to the count.
            if (static_cast<int32_t>(it->ownerValue()) == -1 || !set)
                continue;
            set->create(*it);
            // Counts only universes that got a driver; DALI universes left the loop above. The
            // total sizes the live output reserve at the end of the load.
            ++universes;
            if (!it->patch().empty())
                patch.push_back({{}, it.current(), {}, it->patch()});
        }
    }

    // The players have to exist before the collected patch is applied, since applyPatchChanges
    // looks each one up by element id and passes over those it does not find.
    if (storedArray<FixtureElement>()) {
        auto it = Archive::iterate<FixtureElement>();
        while (it.advance())
            createElementPlayer(it.current());
    }
    applyPatchChanges(patch);

    // Also needs the players: a pixel is indexed only if its element's player can supply the type
    // definition.
    if (storedArray<PixelMatrix>()) {
        auto it = Archive::iterate<PixelMatrix>();
        while (it.advance())
            indexPixelMatrix(it.current());
    }

    if (storedArray<Cuelist>()) {
        auto it = Archive::iterate<Cuelist>();
        while (it.advance())
            addTimelinePlayback(it.current().objectId(), *it);
    }
    if (storedArray<StaticScene>()) {
        auto it = Archive::iterate<StaticScene>();
        while (it.advance())
            addScenePlayback(it.current());
    }

    reloadCurveTables();
    TextGenerator::registerProject();

    m_enginePlaybacks[OverridePlaybackIndex]->priority = static_cast<int16_t>(m_projectReader->overridePriority());

    // Held until the function returns, so it covers not only the faders but also the spaces, tags,
    // schedule and memory reserve below.
    std::lock_guard lock(m_groupFaderMutex);
    m_calculator->setLocationFromProject(Archive::CURRENT_DATABASE);
    // The spaces come first, so that a kept space master finds its space to attach to.
    m_spaceEngine->loadSpaces();
    m_tagEngine->rebuild();
    if (keepGroupFaders) {
        // The players that counted the faders are new: the faders count and attach anew.
        for (auto& [key, fader] : m_groupFaders) {
            // Zeroed before attaching again; otherwise the counts from the previous players would
            // be added to the new ones.
            fader.users = 0;
            addGroupFader(key, fader);
        }
    } else {
        m_groupFaders.clear();
    }
    m_scheduleEngine->loadProject();
    m_scheduleEngine->createInteractionEndpoints(*m_interactions);
    // Comes last because it counts the parameters of the players and walks the cues of the
    // timelines, both filled above.
    reserveFrameMemory(universes);
}

void PlaybackEngine::reserveFrameMemory(size_t universes)
{
    // What the flush of the universes reads and posts, made before the first frame needs it.
    OutputLiveMask::instance();
    OutputLive::reserve(universes);

    // A parameter holds a handful of elements at once: a scene underneath, the cues of an
    // overlapping crossfade, an override. Room for ELEMENTS_PER_PARAMETER more than are in use
    // on every parameter, and a spill block for each, covers a show's first plays; the pools
    // keep what they grew, so a second load asks for nothing more.
    constexpr size_t ELEMENTS_PER_PARAMETER = 4;
    // Parameters are counted by width since 8-bit and 16-bit elements live in separate pools. With
    // 100 narrow and 20 wide parameters the pools reserve 400 and 80 elements, the spill pool 120
    // blocks and the walk trail 480 entries.
    size_t narrow = 0;
    size_t wide = 0;
    for (const PlayFixElement* player : m_players.list()) {
        for (const PlayParam& param : player->params())
            ++(param.is16Bit() ? wide : narrow);
    }
    PlayElPool<LtpPlayEl<uint8_t>>::reserve(narrow * ELEMENTS_PER_PARAMETER);
    PlayElPool<LtpPlayEl<uint16_t>>::reserve(wide * ELEMENTS_PER_PARAMETER);
    PlayElList::SpillPool::reserve(narrow + wide);
    m_walkTrail.reserve((narrow + wide) * ELEMENTS_PER_PARAMETER);

    for (TimelinePlayback* timeline : m_timelines.list()) {
        if (!timeline->cuelist)
            continue;
        // One prepared look is sized for the biggest cue of the list: cues with 12, 40 and 7
        // elements reserve 40. A list whose cues are all empty reserves nothing.
        size_t largest = 0;
        for (const PlayCue& cue : timeline->cuelist->cues)
            largest = std::max(largest, cue.look.elements.size());
        if (largest > 0)
            timeline->reservePreparedLook(largest);
    }
}

// Reads the archive into a local set of maps and takes the mutex only to exchange it, so readers
// such as timelineName never see a half-filled index and do not wait for the archive pass.
void PlaybackEngine::loadIndexes()
{
    PlaybackIndexes indexes;
    if (storedArray<Fixture>()) {
        auto it = Archive::iterate<Fixture>();
        // try_emplace keeps the first entry: if objects 12 and 30 both carry user number 5 and 12
        // is met first, number 5 keeps leading to 12.
        while (it.advance())
            indexes.fixtures.try_emplace(it->userId.number(), static_cast<int32_t>(it.current().objectId()));
    }
    if (storedArray<Group>()) {
        auto it = Archive::iterate<Group>();
        while (it.advance()) {
            // The group with object id 0 is deliberately left out of the number index.
            if (it.current().objectId() != 0)
                indexes.groups.try_emplace(it->userId.number(), static_cast<int32_t>(it.current().objectId()));
        }
    }
    if (storedArray<Timeline>()) {
        auto it = Archive::iterate<Timeline>();
        while (it.advance())
            enterTimeline(indexes, static_cast<int32_t>(it.current().objectId()), *it);
    }
    if (storedArray<StaticScene>()) {
        auto it = Archive::iterate<StaticScene>();
        while (it.advance())
            enterScene(indexes, static_cast<int32_t>(it.current().objectId()), it->userId.number());
    }
    std::lock_guard lock(m_indexMutex);
    // Moves the current group maps into the new set before it replaces m_indexes. Without these
    // two swaps the assignment would wipe what rebuildPlaybackGroupIndex had filled in.
    indexes.playbackGroups.swap(m_indexes.playbackGroups);
    indexes.groupNames.swap(m_indexes.groupNames);
    m_indexes = std::move(indexes);
}

// Enters a timeline into both maps or into neither. If its number or its id is already known the
// call changes nothing, so each id in the number map also has a name.
void PlaybackEngine::enterTimeline(PlaybackIndexes& indexes, int32_t id, const Timeline& timeline)
{
    const int32_t number = timeline.id.number();
    if (indexes.timelines.count(number) || indexes.timelineNames.count(id))
        return;
    indexes.timelines.emplace(number, id);
    const QString& name = timeline.id.name();
    // An unnamed timeline gets a name from its number, so number 7 reads "Timeline 7".
    indexes.timelineNames.emplace(id, name.isEmpty() ? QStringLiteral("Timeline %1").arg(number) : name);
}

// The map is keyed by user number, so finding an id takes a walk over all entries. A scene already
// entered keeps its number, and a number already taken keeps its scene.
void PlaybackEngine::enterScene(PlaybackIndexes& indexes, int32_t id, int32_t userNumber)
{
    for (const auto& [number, sceneId] : indexes.scenes) {
        if (sceneId == id)
            return;
    }
    indexes.scenes.try_emplace(userNumber, id);
}

// Returns a copy made under the lock, so the caller can keep it while the index is replaced. An
// unknown id gives an empty string.
QString PlaybackEngine::timelineName(int32_t timelineId) const
{
    std::lock_guard lock(m_indexMutex);
    auto it = m_indexes.timelineNames.find(timelineId);
    return it == m_indexes.timelineNames.end() ? QString() : it->second;
}

// Can run on its own, without the other indexes. If no playback groups are stored, the empty maps
// are swapped in and the index ends up empty.
void PlaybackEngine::rebuildPlaybackGroupIndex()
{
    std::map<int32_t, int32_t> numbers;
    std::map<std::string, int32_t> names;
    if (storedArray<PlaybackGroup>()) {
        auto it = Archive::iterate<PlaybackGroup>();
        while (it.advance()) {
            const auto id = static_cast<int32_t>(it.current().objectId());
            numbers.try_emplace(it->id.number(), id);
            names.try_emplace(it->displayName(false).toStdString(), id);
        }
    }
    // The old maps land in the locals, which are destroyed after the lock is released, so freeing
    // them does not hold up readers.
    std::lock_guard lock(m_indexMutex);
    m_indexes.playbackGroups.swap(numbers);
    m_indexes.groupNames.swap(names);
}

// The playback is given its engine before the table takes ownership of it, so one found in the
// table already has the pointer set.
void PlaybackEngine::addTimelinePlayback(uint32_t id, const Cuelist& cuelist)
{
    if (!fitsTable(id, TimelineTable::SIZE, "timeline"))
        return;
    std::unique_ptr<TimelinePlayback> playback = TimelinePlayback::fromCuelist(cuelist, id);
    playback->engine = this;
    m_timelines.insert(id, std::move(playback));
}

void PlaybackEngine::addScenePlayback(const Archive::ConstObjectPtr<StaticScene>& scene)
{
    const Archive::ObjectId id = scene.objectId();
    if (!fitsTable(id, SceneTable::SIZE, "static scene"))
        return;
    auto playback = std::make_unique<StaticScenePlayback>(0, 0, id);
    playback->engine = this;
    // A playback made here has laid no element on any player (a playback clears its
    // elements before it goes), so clearing them (setScene), a pass over every player's
    // parameters that also unsettles each of them, would change nothing. At a load, or
    // when a project's scenes arrive as changes after an open, that pass ran once for
    // every scene.
    playback->takeScene(scene);
    m_scenes.insert(id, std::move(playback));
}

// Files each stored object in the slot of its own id. It only fills slots; emptying them is left
// to unloadProject. The play curves are refreshed last, once all three tables are up to date.
void PlaybackEngine::reloadCurveTables()
{
    const auto load = [](auto& table, auto iterator, const char* what) {
        while (iterator.advance()) {
            if (fitsTable(iterator.current().objectId(), table.size(), what))
                table[iterator.current().objectId()] = iterator.current();
        }
    };
    if (storedArray<CrossfadePath>())
        load(m_crossfadePaths, Archive::iterate<CrossfadePath>(), "crossfade path");
    if (storedArray<DimmerCurve>())
        load(m_dimmerCurves, Archive::iterate<DimmerCurve>(), "dimmer curve");
    if (storedArray<FxTable>())
        load(m_fxTables, Archive::iterate<FxTable>(), "FX table");
    refreshPlayCurves();
}

// Makes the one player for an element and stores it under the element's object id, the key by
// which the patch and pixel matrix code find it. The null test must come first, as the id is read
// from the element.
void PlaybackEngine::createElementPlayer(const Archive::ConstObjectPtr<FixtureElement>& element)
{
    if (!element || !fitsTable(element.objectId(), PlayerTable::SIZE, "fixture element"))
        return;
    const Archive::ConstObjectPtr<Fixture> fixture =
        storedArray<Fixture>() ? Archive::get<Fixture>(element->fixtureId()) : Archive::ConstObjectPtr<Fixture>();
    if (!fixture)
        return; // an element without its fixture has nothing to play
    // The fixture, not the element, decides the player class. daliPlayerOf in applyPatchChanges
    // later casts on the strength of isDali, so DALI fixtures must get the derived class here.
    if (fixture->daliColourType != Fixture::NOT_DALI) {
        auto player = std::make_unique<DaliPlayFixElement>(element, element.objectId(), m_playCurves.get());
        player->rebuildDali();
        m_players.insert(element.objectId(), std::move(player));
        return;
    }
    auto player = std::make_unique<PlayFixElement>(element, element.objectId(), m_playCurves.get());
    player->rebuild();
    m_players.insert(element.objectId(), std::move(player));
}

// Works in four passes over all changes: DALI removals, DALI additions, driver removals, driver
// additions. Removing everything of a kind before adding keeps a removal in a later change from
// undoing an addition in an earlier one. A change from a DALI to a driver universe is handled by
// the first and last pass.
void PlaybackEngine::applyPatchChanges(const std::vector<UniversePatchChange>& changes)
{
    // DALI universes are played by the DALI players, never by a driver: their records
    // are DALI addresses (first channel) of the elements' patch points.
    const auto daliPlayerOf = [this](uint32_t elementId) -> DaliPlayFixElement* {
        // The record's fixtureId serves as an element id here: it indexes the player table, which
        // is filled by element object id.
        PlayFixElement* player = m_players.at(elementId);
        return player && player->isDali() ? static_cast<DaliPlayFixElement*>(player) : nullptr;
    };
    for (const UniversePatchChange& change : changes) {
        if (!change.oldUniverse || change.oldUniverse->address().kind() != UniverseAddress::Dali)
            continue;
        const auto address = static_cast<int32_t>(change.oldUniverse->address().value());
        for (const PatchRecord& record : change.removed) {
            if (DaliPlayFixElement* player = daliPlayerOf(record.fixtureId))
                player->removeTarget(address, static_cast<uint8_t>(record.startChannel),
                                     static_cast<int32_t>(record.patchGroup));
        }
    }
    for (const UniversePatchChange& change : changes) {
        if (!change.newUniverse || change.newUniverse->address().kind() != UniverseAddress::Dali)
            continue;
        const auto address = static_cast<int32_t>(change.newUniverse->address().value());
        for (const PatchRecord& record : change.added) {
            if (DaliPlayFixElement* player = daliPlayerOf(record.fixtureId))
                player->addTarget(address, static_cast<uint8_t>(record.startChannel),
                                  static_cast<int32_t>(record.patchGroup));
        }
    }
    for (const UniversePatchChange& change : changes) {
        if (!change.oldUniverse || change.removed.empty()
            || change.oldUniverse->address().kind() == UniverseAddress::Dali)
            continue;
        OutputDrivers* set = m_driverSets.at(static_cast<int32_t>(change.oldUniverse->ownerValue()));
        if (!set)
            continue;
        // Needs only the universe and the record, not the player, so a range can be unpatched even
        // when its element has no player.
        for (const PatchRecord& record : change.removed)
            set->unpatchRange(*change.oldUniverse, record);
    }
    for (const UniversePatchChange& change : changes) {
        if (!change.newUniverse || change.added.empty()
            || change.newUniverse->address().kind() == UniverseAddress::Dali)
            continue;
        OutputDrivers* set = m_driverSets.at(static_cast<int32_t>(change.newUniverse->ownerValue()));
        if (!set)
            continue;
        for (const PatchRecord& record : change.added) {
            if (!fitsTable(record.fixtureId, PlayerTable::SIZE, "patched fixture element"))
                continue;
            PlayFixElement* player = m_players.at(record.fixtureId);
            const FixtureModelElement* definition = player ? player->typeElement() : nullptr;
            // Definition is non-null only if the player is, which makes the dereference valid. A
            // record whose element has no player or no type definition stays unpatched.
            if (definition)
                set->patchElement(*change.newUniverse, *definition, record, *player);
        }
    }
}

// Gives each pixel element of a matrix a pixel number: the base of its position within the cell
// plus the rank of its fixture at that position. If three cells hold fixtures 1, then 2, then 3
// and 4, position 0 yields pixels 0, 1 and 2; position 1 is first met with three fixtures counted,
// so its base is 3 and fixture 4 gets pixel 3.
void PlaybackEngine::indexPixelMatrix(const Archive::ConstObjectPtr<PixelMatrix>& matrix)
{
    if (!matrix)
        return;
    const auto matrixId = static_cast<int32_t>(matrix.objectId());
    // Per position within a cell: the fixtures met there and the pixel index of the first.
    std::vector<std::vector<uint32_t>> fixtures;
    std::vector<int32_t> base;
    int32_t distinct = 0;
    for (const auto& [cell, pairs] : matrix->insidePixels()) {
        for (size_t k = 0; k < pairs.size(); ++k) {
            const auto [fixtureId, elementId] = pairs[k];
            PlayFixElement* player = m_players.at(elementId);
            const FixtureModelElement* definition = player ? player->typeElement() : nullptr;
            // Either of the two bits is enough: flags 0x0004 pass, 0x0002 do not.
            if (!definition || (definition->flags & kPixelElementFlags) == 0)
                continue;
            // Growing may pass over positions that have had no pixel element yet; their lists stay
            // empty and their base of 0 is a placeholder until the first fixture arrives. The
            // reference below is taken after the resize, which could otherwise invalidate it.
            if (fixtures.size() <= k) {
                fixtures.resize(k + 1);
                base.resize(k + 1, 0);
            }
            std::vector<uint32_t>& list = fixtures[k];
            auto found = std::find(list.begin(), list.end(), fixtureId);
            if (found == list.end()) {
                // The base is fixed when the position meets its first fixture, before that fixture
                // is counted.
                if (list.empty())
                    base[k] = distinct;
                list.push_back(fixtureId);
                ++distinct;
                // Set afresh because push_back may have moved the list's storage and invalidated
                // the iterator.
                found = list.end() - 1;
            }
            const int32_t pixel = base[k] + static_cast<int32_t>(found - list.begin());
            // The entry is created on first use here, so a matrix without a single pixel element
            // gets none. An element that turns up more than once keeps its first pixel number.
            PixelMatrixIndexEntry& entry = m_pixelMatrixIndex[matrixId];
            entry.userNumber = matrix->userObjectId().number();
            entry.pixels.try_emplace(static_cast<int32_t>(elementId), pixel);
        }
    }
}

// Empties what loadProject filled, except the group faders: they stay so that the next load can
// either keep or clear them.
void PlaybackEngine::unloadProject()
{
    KORVEL_TRAP(isRunning());
    // The endpoints are taken out while the schedule is still loaded, the reverse of the order in
    // loadProject, and before the registry itself is cleared.
    m_scheduleEngine->removeInteractionEndpoints(*m_interactions);
    m_scheduleEngine->unloadProject();
    m_tagEngine->unload();
    m_spaceEngine->unloadSpaces();
    m_interactions->clear();
    // patchElement handed the drivers references to players, so the driver sets are cleared before
    // the players.
    m_driverSets.clear();
    m_players.clear();
    m_timelines.clear();
    m_scenes.clear();
    m_crossfadePaths.fill({});
    m_dimmerCurves.fill({});
    m_fxTables.fill({});
    // Calls the curves' own reset rather than dropping the object: the engine keeps it, and the
    // players of the next load are constructed with a pointer to it.
    m_playCurves->reset();
    {
        std::lock_guard lock(m_indexMutex);
        m_indexes = PlaybackIndexes();
    }
    m_pixelMatrixIndex.clear();
    m_calculator->reset();
}
