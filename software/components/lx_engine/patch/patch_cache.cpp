/*
 * Keeps a derived picture of the patch in memory: the patch points on each universe, the universes
 * whose output passes from one controller to another, and a set of elements per controller.
 * rebuild fills it from the archive, processArchiveChanges follows universe changes and clear
 * empties it, all under the write lock. Element sets are built lazily: a change sets a dirty bit,
 * and elementsOfController recomputes the set on the next request. Changed ids gather until
 * emitPatchChanged sends them in one signal.
 */
#include "patch/patch_cache.h"

#include <QMetaType>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "output/controller.h"
#include "output/pixel_matrix.h"
#include "output/universe.h"
#include "patch/patch_entry_diff.h"
#include "patch/universe_usage_queries.h"

namespace {


// Guards the bit sets and arrays indexed by controller id. The -1 of a universe without an owner
// fails here too.
bool validController(int32_t id)
{
    return id >= 0 && id < PatchCache::CONTROLLER_COUNT;
}

// Gives an empty pointer for a negative id or when the archive has no controller array, so callers
// can pass -1 and test only the result.
Archive::ConstObjectPtr<Controller> storedController(int32_t id)
{
    if (id < 0 || !Archive::findArray(Controller::ARRAY_ID))
        return {};
    return Archive::get<Controller>(static_cast<Archive::ObjectId>(id));
}

// The controller whose first DMX output this one takes over; -1 for none.
int32_t takesDmxFrom(const Controller& controller)
{
    const uint32_t value = controller.kind() == Controller::Hvs ? controller.secondDmxPortController() : Controller::NONE;
    return value == Controller::NONE ? -1 : static_cast<int32_t>(value);
}

// Only an HvsX can name a pixel matrix and only an Hvs can take over an output, so one controller
// never does both.
int32_t pixelMatrixOf(const Controller& controller)
{
    const uint32_t value = controller.kind() == Controller::HvsX ? controller.dviPixelMatrix() : Controller::NONE;
    return value == Controller::NONE ? -1 : static_cast<int32_t>(value);
}

// The answer is stored as the link's keep value and decides whether the owner still counts the
// elements of a universe that another controller has taken over.
bool keepsTakenOverOutput(int32_t controllerId)
{
    const auto controller = storedController(controllerId);
    return controller && controller->kind() == Controller::Kxr && controller->kind3Flag();
}

} // namespace

PatchCache* PatchCache::instance()
{
    static PatchCache* cache = new PatchCache; // lives until the process ends
    return cache;
}

PatchCache::PatchCache()
    : m_dirty(CONTROLLER_COUNT)
{
    // Queued connections find argument types by their registered name, which patchChanged needs
    // when a receiver lives in another thread.
    qRegisterMetaType<std::set<Archive::ObjectId>>("std::set<Archive::ObjectId>");
}

const UniverseUsageQueries& PatchCache::queries() const
{
    return UniverseUsageQueries::stored();
}

void PatchCache::markDirty(int32_t controllerId)
{
    if (validController(controllerId))
        m_dirty.set(static_cast<size_t>(controllerId));
}

void PatchCache::noteController(int32_t controllerId)
{
    // Unlike markDirty, this drops only -1; an id beyond the cached range is still announced.
    if (controllerId != -1)
        m_changedControllers.insert(static_cast<Archive::ObjectId>(controllerId));
}

bool PatchCache::isDirty(int32_t controllerId) const
{
    return validController(controllerId) && m_dirty.test(static_cast<size_t>(controllerId));
}

// Gives a container id for Zmv and ZmvPlus controllers and -1 for other kinds or an absent
// controller. Secondary patches are indexed with this value.
int32_t PatchCache::linkValueOf(int32_t controllerId) const
{
    const auto controller = storedController(controllerId);
    if (!controller || (controller->kind() != Controller::Zmv && controller->kind() != Controller::ZmvPlus))
        return -1;
    return static_cast<int32_t>(controller->pixtureContainerId());
}

void PatchCache::rebuild()
{
    // Nothing is emptied here, so an earlier project's data has to be dropped with clear() first.
    QWriteLocker locker(&m_lock);
    if (Archive::findArray(Controller::ARRAY_ID)) {
        auto it = Archive::iterate<Controller>();
        while (it.advance()) {
            const auto id = static_cast<int32_t>(it.current().objectId());
            if (!validController(id))
                continue;
            const int32_t matrixId = pixelMatrixOf(*it);
            if (matrixId != -1 && Archive::findArray(PixelMatrix::ARRAY_ID)) {
                if (const auto matrix = Archive::get<PixelMatrix>(static_cast<Archive::ObjectId>(matrixId))) {
                    bitvector& set = m_pixelMatrixElements[static_cast<size_t>(id)];
                    set.resize(ELEMENT_BITS);
                    matrix->markElements(set);
                }
            }
            const int32_t owner = takesDmxFrom(*it);
            if (owner != -1) {
                // Only the owner's DMX output 0 is handed over. If controller 7 takes it from
                // controller 3 and it is universe 12, the link is stored under 12 with consumer 7
                // and owner 3. Should two controllers name the same owner, try_emplace keeps the
                // first one met.
                const int32_t universe = queries().findUniverse(owner, UniverseAddress(UniverseAddress::Dmx, 0));
                if (universe != -1)
                    m_links.try_emplace(universe, ControllerLink{id, owner, keepsTakenOverOutput(owner)});
            }
            // The element set is not built here; the dirty bit leaves that to the first request.
            markDirty(id);
        }
    }
    if (Archive::findArray(Universe::ARRAY_ID)) {
        auto it = Archive::iterate<Universe>();
        while (it.advance()) {
            const auto id = static_cast<int32_t>(it.current().objectId());
            if (!it->patch().empty())
                m_index.addUniversePatch(id, it->patch());
            if (!it->zmvPatch().empty())
                m_index.addSecondaryPatch(linkValueOf(static_cast<int32_t>(it->ownerValue())), id, it->zmvPatch());
        }
    }
}

void PatchCache::clear()
{
    QWriteLocker locker(&m_lock);
    m_index.clear();
    m_links.clear();
    for (bitvector& set : m_pixelMatrixElements)
        set.clear();
    for (bitvector& set : m_controllerElements)
        set.reset();
    // With no dirty bits left, elementsOfController returns the emptied sets as they are until
    // rebuild or a change marks a controller again.
    m_dirty.reset();
    // Changes of the project that is going must not be announced as the next one's.
    m_changedUniverses.clear();
    m_changedControllers.clear();
}

void PatchCache::processArchiveChanges(const Archive::ArrayChangeSet& changes)
{
    QWriteLocker locker(&m_lock);
    for (const Archive::ArrayObjectChange& change : changes) {
        const auto universeId = static_cast<int32_t>(change.objectId);
        // A null cast result tells the cases apart: only a new object means created, only an old
        // one deleted, both edited. An object that is not a Universe gives two nulls and is passed
        // over.
        const auto* now = dynamic_cast<const Universe*>(change.newObject.get());
        const auto* before = dynamic_cast<const Universe*>(change.oldObject.get());
        if (now && !before) {
            const auto c = static_cast<int32_t>(now->ownerValue());
            if (!now->patch().empty()) {
                m_index.addUniversePatch(universeId, now->patch());
                m_changedUniverses.insert(change.objectId);
                markDirty(c);
                noteController(c);
            }
            if (c != -1 && !now->zmvPatch().empty()) {
                m_index.addSecondaryPatch(linkValueOf(c), universeId, now->zmvPatch());
                m_changedUniverses.insert(change.objectId);
                noteController(c);
            }
            // The range check comes first because c is used as a bit index and may be -1.
            if (validController(c) && queries().controllersWithLink().test(static_cast<size_t>(c))
                && now->address().kind() == UniverseAddress::Dmx) {
                m_links.try_emplace(universeId,
                                    ControllerLink{queries().linkedController(c), c, keepsTakenOverOutput(c)});
            }
        } else if (before && !now) {
            // The owner has to come from the old object, since a deleted universe has no new one.
            const auto c = static_cast<int32_t>(before->ownerValue());
            markDirty(c);
            noteController(c);
            m_index.eraseUniverse(universeId);
            m_changedUniverses.insert(change.objectId);
            m_links.erase(universeId);
        } else if (before && now) {
            const auto co = static_cast<int32_t>(before->ownerValue());
            const auto cn = static_cast<int32_t>(now->ownerValue());
            bool changed = false;
            // The elements leave one controller and join the other, so both sets are out of date.
            // An owner of -1 is ignored by markDirty.
            if (co != cn) {
                markDirty(co);
                markDirty(cn);
                changed = true;
            }
            if (before->patch() != now->patch()) {
                std::set<PatchRecord> removed;
                std::set<PatchRecord> added;
                // Only the differing records are touched in the index. Removed ones go out before
                // added ones go in, so that the erase cannot hit a new record on the same
                // channels.
                diffPatchEntrySets(before->patch(), now->patch(), added, removed);
                if (!removed.empty())
                    m_index.eraseChannels(universeId, removed);
                if (!added.empty())
                    m_index.addUniversePatch(universeId, added);
                if (!removed.empty() || !added.empty()) {
                    markDirty(cn);
                    m_changedUniverses.insert(change.objectId);
                    changed = true;
                }
            }
            if (before->zmvPatch() != now->zmvPatch()) {
                std::set<ZmvPatchRecord> removed;
                std::set<ZmvPatchRecord> added;
                diffPatchEntrySets(before->zmvPatch(), now->zmvPatch(), added, removed);
                if (!removed.empty()) {
                    if (linkValueOf(co) == -1) {
                        m_index.eraseUniverse(universeId);
                    } else {
                        // eraseChannels takes PatchRecords, so the removed records are converted
                        // with their id, value, start channel and channel count.
                        std::set<PatchRecord> channels;
                        for (const ZmvPatchRecord& record : removed)
                            channels.insert(PatchRecord(record.id, record.value, record.startChannel, record.channelCount));
                        m_index.eraseChannels(universeId, channels);
                    }
                }
                if (!added.empty())
                    m_index.addSecondaryPatch(linkValueOf(cn), universeId, added);
                if (!removed.empty() || !added.empty()) {
                    m_changedUniverses.insert(change.objectId);
                    changed = true;
                }
            }
            if (changed) {
                // With an unchanged owner both calls give the same id, which the set keeps once.
                noteController(co);
                noteController(cn);
            }
        }
    }
}

void PatchCache::emitPatchChanged()
{
    if (m_changedUniverses.empty() && m_changedControllers.empty())
        return;
    std::set<Archive::ObjectId> universes;
    std::set<Archive::ObjectId> controllers;
    // The pending sets are emptied before the signal goes out. A slot that causes further changes
    // then fills fresh sets for the next emit and does not alter the ones being delivered.
    universes.swap(m_changedUniverses);
    controllers.swap(m_changedControllers);
    // The caller must not hold m_lock for writing: a directly connected slot that calls
    // elementsOfController would wait for it forever.
    emit patchChanged(universes, controllers);
}

// Only adds bits, so calls for several universes accumulate in one set. Element ids that are
// negative or at least ELEMENT_BITS are skipped, as they have no bit.
void PatchCache::setUniverseElements(int32_t universeId, bitvector& set) const
{
    const PatchIndex::ChannelRange range = m_index.patchPointsOf(universeId);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->elementId >= 0 && static_cast<size_t>(it->elementId) < ELEMENT_BITS)
            set.set(static_cast<size_t>(it->elementId));
    }
}

PatchCache::ElementSet PatchCache::elementsOfController(int32_t controllerId)
{
    static const bitvector empty(ELEMENT_BITS);
    // Locked by hand because the lock is handed to the returned ElementSet on both return paths;
    // nothing in this method releases it.
    m_lock.lockForRead();
    if (!validController(controllerId))
        return ElementSet(empty, &m_lock);
    const auto r = static_cast<size_t>(controllerId);
    // Several readers can hold m_lock at once, and the code below writes to the cached set, so the
    // mutex lets only one of them recompute.
    std::lock_guard guard(m_elementSetMutex);
    if (m_dirty.test(r)) {
        bitvector& set = m_controllerElements[r];
        // Either branch replaces the old contents, so elements that are no longer patched do not
        // linger. Pixel matrix elements form the base, and patched universes are added to it.
        if (m_pixelMatrixElements[r].any())
            set = m_pixelMatrixElements[r];
        else
            set.resize(ELEMENT_BITS), set.reset();
        set.resize(ELEMENT_BITS);
        for (int32_t universe : queries().universesOf(controllerId)) {
            auto link = m_links.find(universe);
            // In the example of universe 12, controller 3 skips it here and controller 7 picks it
            // up in the loop below. With keep set, both controllers count its elements.
            if (link != m_links.end() && link->second.owner == controllerId && !link->second.keep)
                continue;
            setUniverseElements(universe, set);
        }
        const auto controller = storedController(controllerId);
        const int32_t owner = controller ? takesDmxFrom(*controller) : -1;
        if (owner != -1) {
            for (int32_t universe : queries().universesOf(owner)) {
                auto link = m_links.find(universe);
                if (link != m_links.end() && link->second.consumer == controllerId)
                    setUniverseElements(universe, set);
            }
        }
        // Cleared only once the set is complete, so later calls can return it without recomputing.
        m_dirty.reset(r);
    }
    return ElementSet(m_controllerElements[r], &m_lock);
}

bool PatchCache::isPatched(int32_t fixtureId) const
{
    const PatchIndex::FixtureRange range = m_index.patchPointsOfFixture(fixtureId);
    return range.first != range.second;
}

bool PatchCache::anyPatched(const bitvector& fixtureIds) const
{
    // Visits only the set bits and stops at the first patched fixture; an empty set gives false.
    for (size_t bit = fixtureIds.find_first(); bit != bitvector::npos; bit = fixtureIds.find_next(bit)) {
        if (isPatched(static_cast<int32_t>(bit)))
            return true;
    }
    return false;
}

// Counts patch points, not channels. Passing -1 for patchPoint or controllerId switches that
// filter off. An element with patch points on universes 1 and 2 gives 2 without filters, and 1 for
// a controller that has only universe 2.
int32_t PatchCache::countElementPatches(int32_t elementId, int32_t patchPoint, int32_t controllerId) const
{
    std::set<int32_t> universes;
    if (controllerId != -1)
        universes = queries().universesOf(controllerId);
    int32_t count = 0;
    const PatchIndex::ElementRange range = m_index.patchPointsOfElement(elementId);
    for (auto it = range.first; it != range.second; ++it) {
        if (patchPoint != -1 && it->patchPoint != patchPoint)
            continue;
        if (controllerId != -1 && !universes.count(it->universeId))
            continue;
        ++count;
    }
    return count;
}

// Sums over patch points, so two of them with 3 and 5 controlled channels give 8; channels shared
// by several patch points count once for each. A universe without patch points gives 0.
int32_t PatchCache::patchedChannelCount(int32_t universeId) const
{
    int32_t total = 0;
    const PatchIndex::ChannelRange range = m_index.patchPointsOf(universeId);
    for (auto it = range.first; it != range.second; ++it)
        total += it->controlledChannels;
    return total;
}
