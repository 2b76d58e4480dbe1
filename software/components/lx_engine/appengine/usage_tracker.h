#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "appengine/usage_records.h"
#include "archive/archive_exception.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "output/fix_or_group_key.h"

// The project's reverse-reference index: who uses which object, which user numbers are
// taken, which GUI features the project needs. Free functions over the usage records,
// run on the GUI thread inside the caller's edit context; they hold no state and no
// lock of their own.
//
// Readers on other threads get copies (or PoolView snapshots that keep their record
// alive), never a reference into a record that a later commit replaces.
namespace UsageTracker {

// --- Record access ----------------------------------------------------------------

// Makes sure that a record of class T exists at its place; an existing record is left
// untouched and not copied. Needs the calling thread's edit context when the record is
// missing (archive error 14 otherwise).
template <class T>
void getOrCreate(Archive::ArrayId arrayId = T::ARRAY_ID, Archive::ObjectId objectId = T::OBJECT_ID,
                 Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE)
{
    if (Archive::ConstObjectPtr<T>::castFrom(Archive::get(arrayId, objectId, databaseId)))
        return;
    Archive::ObjectPtr<T> record = Archive::ObjectPtr<T>::fromNewObject(new T(), 0, 0);
    Archive::ObjectId id = objectId;
    Archive::add(arrayId, id, record, databaseId);
}

// Every usage record, in the order in which activation creates them.
void getOrCreateAll(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

// The committed record; null before activation.
template <class T>
Archive::ConstObjectPtr<T> committedRecord()
{
    return Archive::get<T>(T::OBJECT_ID);
}

// The record as the calling thread sees it; null before activation.
template <class T>
Archive::ConstObjectPtr<T> currentRecord()
{
    return Archive::getCurrent<T>(T::OBJECT_ID);
}

// The calling thread's writable copy. A missing record (the project was not activated)
// raises archive error 12 rather than being created here, so a command run too early
// aborts instead of writing a half index.
template <class T>
Archive::ObjectPtr<T> editRecord()
{
    Archive::ObjectPtr<T> record = Archive::edit<T>(T::OBJECT_ID);
    if (!record)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, T::OBJECT_ID, T::ARRAY_ID);
    return record;
}

// Removes the serial-number entries of a device: those with the serial index, or all
// of them when serialIndex is -1.
void removeRemoteDeviceSerials(int32_t deviceId, int32_t serialIndex);

// --- User-number pools ------------------------------------------------------------

// Object kinds without an array of their own.
inline constexpr int32_t PIXEL_KIND = 98;

// A read-only pool that keeps the record it lives in alive, so it stays valid whatever
// is committed meanwhile. Empty when the kind or the scope has no pool.
class PoolView
{
public:
    PoolView() = default;
    PoolView(Archive::ConstObjectPtr<Archive::ObjectBase> record, const FreeUserNumbers* pool)
        : m_record(std::move(record)), m_pool(pool)
    {
    }
    explicit operator bool() const { return m_pool != nullptr; }
    const FreeUserNumbers* operator->() const { return m_pool; }
    const FreeUserNumbers& operator*() const { return *m_pool; }
    const FreeUserNumbers* get() const { return m_pool; }

private:
    Archive::ConstObjectPtr<Archive::ObjectBase> m_record;
    const FreeUserNumbers* m_pool = nullptr;
};

// The scope is the scope id of scoped kinds, the owner's id for kinds 2, 48 and 50
// (fixtures, scenes, stations) and -1 otherwise.
PoolView findNumberPool(int32_t kind, int32_t scope);
// The pool in the calling thread's edit context, a missing scoped pool created (never
// for kind 57); null for a kind without pools. Valid until the context ends.
FreeUserNumbers* numberPool(int32_t kind, int32_t scope);
// Takes a number; one that is taken already stays counted once.
void claimNumber(int32_t kind, uint32_t number, bool moveHint, int32_t scope);
void releaseNumber(int32_t kind, uint32_t number, int32_t scope);
// The next free number, taken; 0 when the kind has no pool or the pool is full, and
// then nothing is recorded.
uint32_t allocateNumber(int32_t kind, int32_t scope);
uint32_t nextFreeNumber(int32_t kind, uint32_t start, bool forward, int32_t scope);
uint32_t peekNextNumber(int32_t kind, int32_t scope);
bool isNumberFree(int32_t kind, uint32_t number, int32_t scope);
// The owner-number index of kinds 2, 48 and 50.
void recordNumberOwner(int32_t kind, int32_t owner, int32_t number);
int32_t nextNumberedOwner(int32_t kind, int32_t owner);
int32_t previousNumberedOwner(int32_t kind, int32_t owner);

// --- Generic references -----------------------------------------------------------

// (userKind, userId) refers to (usedKind, usedId). Kinds without a users index and used
// id -1 are ignored.
void addUsage(int32_t usedKind, int32_t usedId, int32_t userKind, int32_t userId);
void removeUsage(int32_t usedKind, int32_t usedId, int32_t userKind, int32_t userId);
// Whether the kind keeps a users index.
bool tracksUsers(int32_t usedKind);

// Keeping the index current. Every command changes the index inside its own edit
// context, so that the commit stores the objects and the index together and an abort
// drops both. Two ways, never both for the same kind:
//  - kinds with a registered footprint (registerFootprint): nothing per command; the
//    command runner commits with commitWithUsage (or calls updateChangedObjects once,
//    just before its commit), which diffs every added, changed or removed object of
//    those kinds. Activation records them with recordRegisteredFootprints, from the
//    same function, so the two cannot drift apart.
//  - kinds kept by explicit operations (fixtures, spaces, universes ...): the command
//    calls its family's add operation after creating or changing an object, and the
//    remove operation with the old object before or after removing it.
//
// What one user object contributes to the index: the objects it refers to and the GUI
// features it uses (feature to count).
struct UsageFootprint
{
    std::set<std::pair<int32_t, int32_t>> references;
    std::map<int32_t, int32_t> guiFeatures;

    void addReference(int32_t usedKind, int32_t usedId)
    {
        if (usedId != -1)
            references.emplace(usedKind, usedId);
    }
    void addGuiFeature(int32_t feature, int32_t count = 1)
    {
        if (count > 0)
            guiFeatures[feature] += count;
    }
    bool operator==(const UsageFootprint&) const = default;
};

// Brings the index from what the user object contributed before the change to what it
// contributes after it, changing only the difference: an added object passes an empty
// `before`, a removed one an empty `after`. Inside the caller's edit context.
void updateFootprint(int32_t userKind, int32_t userId, const UsageFootprint& before, const UsageFootprint& after);

// How the objects of one array contribute to the index. Registered once at start-up,
// before any edit, for each kind whose references the index keeps this way.
using FootprintFunction = UsageFootprint (*)(const Archive::ObjectBase& object);
void registerFootprint(Archive::ArrayId kind, FootprintFunction footprint);
void unregisterFootprint(Archive::ArrayId kind);

// Runs updateFootprint for every object of a registered kind that the calling thread's
// open edit context adds, changes or removes, from its stored and its current state.
// Run it once per context, after the last change and before the commit;
// commitWithUsage does both.
void updateChangedObjects(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
void commitWithUsage(Archive::EditContext& context, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
// Records the footprint of every stored object of every registered kind, as activation
// does for a project whose index starts empty. Inside the caller's edit context.
void recordRegisteredFootprints(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

// --- Small values -----------------------------------------------------------------

void setIntegrationValue(int32_t value);
int32_t nextDaliInterfaceNumber();
int32_t nextMediaClipNumber();
// The lowest free Function id, taken; -1 when none is free.
int32_t allocateFunctionNumber();
void setFunctionUse(int32_t functionNumber, int32_t functionId);
void setBackgroundElementOwner(uint32_t elementId, int32_t ownerKind, int32_t ownerId);
void removeBackgroundElementOwner(uint32_t elementId);
void invalidateControllerLoad(uint32_t controllerId);
void updateKinetPowerSupply(int32_t address, int32_t supplyId, bool add);
// key: the pixel's index in its container (high 24 bits) and the container (low byte).
void addPixture(uint32_t number, uint32_t key);

// Called where the objects change; they feed nothing that is read back.
inline void setObjectFolder(int32_t, int32_t) {}
inline void removeObjectFolder(int32_t) {}
inline void updateKinetPowerSupplyNumber(int32_t, int32_t, bool) {}
inline void markPixelMatrixUse(int32_t, bool) {}
template <class TextParts>
inline void updateTextSlotUse(const TextParts&, bool)
{
}

// --- GUI feature use --------------------------------------------------------------

// Each runs in the caller's edit context, or commits one of its own when the thread has
// none (an archive error then leaves the count unchanged).
void addGuiFeatureUse(int32_t feature);
void releaseGuiFeatureUse(int32_t feature);
void noteGuiFeature(int32_t feature);
void unnoteGuiFeature(int32_t feature);
// The feature of a universe protocol bit, or -1.
int32_t protocolGuiFeature(int32_t protocol);
void addProtocolFeatureUse(int32_t protocol);

// --- Reading ----------------------------------------------------------------------

UsageIdSet usersOf(int32_t usedKind, int32_t usedId, int32_t userKind);
bool isUsed(int32_t usedKind, int32_t usedId);
bool isGuiFeatureInUse(int32_t feature);
bool isGuiFeatureNoted(int32_t feature);
int32_t integrationValue();

} // namespace UsageTracker

namespace UsageTracker {

// --- Space containment ------------------------------------------------------------

// Whether a space is detached from its parent; the space family registers it at
// start-up. Without one no space counts as detached.
using DetachedSpaceTest = bool (*)(Archive::ObjectId spaceId);
void setDetachedSpaceTest(DetachedSpaceTest test);

// The spaces inside a space: recursion 0 the direct children, 1 every descendant, 2 every
// descendant but detached spaces and what lies below them; with includeSelf the space
// itself (never for -1).
bitvector childSpaces(int32_t spaceId, int recursion, bool includeSelf);
// The fixtures placed in the space (by the space of their first recorded instance), with
// recursion 1 or 2 also those of the spaces that childSpaces gives for it.
bitvector fixturesInSpace(int32_t spaceId, int recursion);

} // namespace UsageTracker

// Key expansion's question about spaces, answered by the usage tracker. The project
// side that knows fixtures and groups derives from it.
class UsageKeyResolver : public FixOrGroupKeyResolver
{
public:
    bitvector fixturesInSpace(uint16_t spaceId, int flags) const final;
};
