#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QString>
#include <QVariant>
#include <boost/dynamic_bitset.hpp>

#include "archive/array_object_change.h"
#include "archive/object_ptr.h"
#include "archive/sequence_word.h"
#include "archive/thread_edit_state.h"
#include "archive/transponder_list.h"
#include "io/copied_ranges.h"
#include "stream/bitvector.h"

class BinaryInStream;
class InStream;
class OutStream;

namespace Archive {

class Database;
class StagedFiles;
struct DatabaseCallbacks;

// One array of a database: the stored objects of one kind in slots indexed by
// ObjectId, the ObjectId allocator, the dirty marks of the next save, the change
// set that a commit gathers for change notification, and a cached checksum.
//
// The array has no lock of its own. The lookups named in the database's access
// table (slot, findInContext, nextStored, nextCurrent, checksum) take the
// database lock they need themselves; every other member expects the caller to
// hold the database's locks as the commit and the edit functions do.
class Array
{
public:
    static constexpr uint32_t BinaryFlag = 0x80000000u;
    static constexpr uint32_t TextFlag = 0x40000000u;
    static constexpr uint32_t BlockSizeMask = 0x3FFFFFFFu;
    static constexpr uint32_t TransientBlockSize = 0x3FFFFFFFu;

    // Hands out ObjectIds: fresh ones from 0 upwards, and ids given back, first in first out.
    class IdAllocator
    {
    public:
        // While no more than this many freed ids wait, fresh ids are preferred.
        static constexpr std::size_t ReuseThreshold = 100;

        explicit IdAllocator(uint32_t capacity = 0) : m_capacity(capacity) {}

        void clear();
        uint32_t capacity() const { return m_capacity; }
        ObjectId nextFresh() const { return m_nextFresh; }
        void setNextFresh(ObjectId id) { m_nextFresh = id; }
        bool freshAvailable() const { return m_nextFresh < m_capacity; }

        std::size_t freeCount() const { return m_freeTickets.size(); }
        bool isFree(ObjectId id) const { return m_freeTickets.count(id) != 0; }
        void pushFree(ObjectId id);
        // Takes this very id off the free list; false when it is not there.
        bool takeFree(ObjectId id);
        ObjectId popOldestFree();
        // The waiting ids, oldest first.
        std::vector<ObjectId> freeIds() const;

    private:
        uint32_t m_capacity;
        ObjectId m_nextFresh = 0;
        // A queue of (id, ticket) with lazy deletion: an entry counts only while its
        // ticket is the id's current one, so taking an id out of the middle is O(1).
        std::deque<std::pair<ObjectId, uint32_t>> m_freeQueue;
        std::unordered_map<ObjectId, uint32_t> m_freeTickets;
        uint32_t m_nextTicket = 0;
    };

    Array(ArrayId arrayId, int32_t capacity);
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array();

    // --- Set-up and format ---------------------------------------------------
    void setup(Database* database, uint32_t flags, const QString& name);
    ArrayId arrayId() const { return m_arrayId; }
    uint32_t flags() const { return m_flags; }
    const QString& name() const { return m_name; }
    int32_t capacity() const { return static_cast<int32_t>(m_ids.capacity()); }
    Database* database() const { return m_database; }
    DatabaseId databaseId() const;
    uint32_t blockSize() const { return m_flags & BlockSizeMask; }
    bool isTransient() const { return blockSize() == TransientBlockSize; }
    bool isBinary() const { return (m_flags & BinaryFlag) != 0; }
    // 1 selects the binary form, 0 the text form; returns the previous binary bit.
    int setFormat(int binary);
    // Replaces the block size; returns the previous one.
    uint32_t setBlockSize(uint32_t blockSize);
    // Releases every slot and forgets ids, dirty marks and the checksum.
    void clear();

    // --- Stored state (caller holds the read lock or stronger) -------------------
    int32_t objectCount() const { return m_objectCount; }
    int32_t slotCount() const { return static_cast<int32_t>(m_slots.size()); }
    bool holdsObject(ObjectId objectId) const { return objectId < m_slots.size() && m_slots[objectId].hasObject(); }
    // The stored handle with the slot's word and stamp; beyond the slots an empty handle with zeros.
    const ConstObjectPtr<ObjectBase>& storedSlot(ObjectId objectId) const;
    uint32_t sequence(ObjectId objectId) const;

    // --- Lookups that take their own lock -----------------------------------
    // Read lock: a copy of the slot (null for INVALID_OBJECT or beyond the slots).
    ConstObjectPtr<ObjectBase> slot(ObjectId objectId) const;
    // Context lock: the object as the calling thread sees it.
    ConstObjectPtr<ObjectBase> findInContext(ObjectId objectId) const;
    // Read lock: the first stored object after the id (from the start for
    // INVALID_OBJECT); null at the end. Error 12 from an id at or beyond the slots.
    ConstObjectPtr<ObjectBase> nextStored(ObjectId after) const;
    // Context lock: the same over the calling thread's view. Error 12 from an id
    // beyond the slots with no view entry at or above it.
    ConstObjectPtr<ObjectBase> nextCurrent(ObjectId after) const;

    // A clone of the stored object carrying its ObjectId, word and stamp; empty for
    // a free slot and, without cloning, for an object that fails the class check.
    // The caller holds the context lock.
    ObjectPtr<ObjectBase> editableCopy(ObjectId objectId, ObjectClassCheck check = nullptr) const;

    // The calling thread's pending view of this array: created on demand, looked
    // up (null when none), dropped. They live in the thread's edit context.
    ArrayView& threadView() const;
    ArrayView* existingThreadView() const;
    void dropThreadView() const;

    // --- ObjectIds (caller holds the context lock) ---------------------------
    // INVALID_OBJECT asks for any id; otherwise that very id is reserved.
    bool allocateId(ObjectId& objectId);
    // Error 10 when the slot holds an object.
    void releaseId(ObjectId objectId);
    const IdAllocator& idAllocator() const { return m_ids; }

    // --- Commit pre-checks -----------------------------------------------------
    bool canAdd(ObjectId objectId, uint32_t newSequence, bool forced) const;
    // Inline: a commit asks it of every edited object.
    bool canEdit(ObjectId objectId, uint32_t newSequence, bool forced) const
    {
        return holdsObject(objectId)
            && (forced || newSequence == SequenceWord::advanced(m_slots[objectId].sequence()));
    }
    bool prepareRemove(ObjectId objectId, uint32_t expectedSequence, bool forced);
    bool canRestore(ObjectId objectId, uint32_t expectedSequence) const;

    // --- Commit apply steps (each records the change and marks the slot dirty) --
    void add(ObjectId objectId, const PointerBase& object, uint32_t stamp, bool forced);
    ConstObjectPtr<ObjectBase> remove(ObjectId objectId, uint32_t expectedSequence, uint32_t stamp, bool forced);
    ConstObjectPtr<ObjectBase> replace(ObjectId objectId, const PointerBase& object, uint32_t stamp, bool forced);
    // replace (unforced) taking the handle over and returning nothing: a commit that keeps
    // no undo record moves both versions instead of counting them up and down again.
    void replaceDiscarding(ObjectId objectId, PointerBase&& object, uint32_t stamp);
    void restore(ObjectId objectId, const PointerBase& object, uint32_t stamp);

    // --- Change set -------------------------------------------------------------
    void clearChanges();
    // Exchanges the array's change set with the caller's.
    void takeChanges(ArrayChangeSet& changes);
    const ArrayChangeSet& pendingChanges() const { return m_changes; }

    // --- Change notification ----------------------------------------------------------
    // The transponders registered with this array.
    TransponderList& objectTransponders() { return m_objectTransponders; }
    TransponderList& arrayTransponders() { return m_arrayTransponders; }
    const TransponderList& objectTransponders() const { return m_objectTransponders; }
    const TransponderList& arrayTransponders() const { return m_arrayTransponders; }
    // Announces one commit's change set, which the commit has taken out of the
    // array: an object signal for each change in ObjectId order to the object
    // transponders, then one array signal to the array transponders. Only
    // transponders registered before `registeredBefore` are told. Nothing for an
    // empty set.
    void emitChangeSignals(ArrayChangeSet&& changes,
                           uint64_t registeredBefore = TransponderList::EveryTransponder);

    // --- Dirty marks and checksum ------------------------------------------------
    // Inline: every change of a commit marks its slot.
    void markDirty(ObjectId objectId)
    {
        if (!isTransient()) {
            if (objectId >= m_dirty.size())
                m_dirty.resize(static_cast<std::size_t>(objectId) + 1);
            m_dirty.set(objectId);
        }
        m_checksumStale = true;
    }
    bool isDirty(ObjectId objectId) const;
    const bitvector& dirtyMarks() const { return m_dirty; }
    void clearDirtyMarks();
    // Read lock: CRC-32 over the object count and every slot's index, word and stamp.
    uint32_t checksum() const;

    // --- Files (the caller holds the database lock, or all four when loading) -------
    // Writes the array: with a stream, every slot into it; otherwise into its own
    // file or block files under folder, every block when `all` is set, else only
    // the dirty ones (nothing at all when none is dirty). The callbacks may be null.
    // Without staging the array stages, puts in place and, unless `all` is set,
    // clears its dirty marks itself; with staging (or a stream) the caller puts the
    // files in place and then clears the marks, so a save that fails keeps them.
    void save(OutStream* stream, uint16_t streamVersion, const QString& folder, bool all,
              const DatabaseCallbacks* callbacks, StagedFiles* staging = nullptr);
    // Reads the array from the stream, or from its files under folder (a missing
    // file leaves it empty). The load context becomes context value 2 of the files'
    // streams; highestVersionSeen, when given, is raised to every file's version.
    // Files of both formats for one array are refused with error 9: which of them
    // holds the latest edits cannot be told. An entry that is not a file where a file of
    // the array belongs is refused with error 5, naming it. Returns whether any file
    // was read.
    bool load(InStream* stream, const QString& folder, uint16_t highestVersion, const QVariant& loadContext,
              uint16_t* highestVersionSeen);
    // The array's files under folder that are not in its own format: its single file
    // and its block files of the other extension. A save that finds any writes the
    // whole array in its own format and removes them.
    QStringList otherFormatFiles(const QString& folder) const;
    // The array element over the slots first to end - 1.
    void writeObjects(OutStream& out, ObjectId first, ObjectId end, const DatabaseCallbacks* callbacks) const;
    // After the files of a save are in place: the single file this array wrote in it
    // becomes the one its next save may copy unchanged objects from.
    void adoptWrittenFile();
    // How many slots the last save of the array's single file copied from the previous
    // file instead of writing them again.
    int32_t copiedSlots() const { return m_copiedSlots; }
    // Reads one array element into the slots. Errors 9 for a second object in a
    // slot and for an ObjectId at or beyond the capacity.
    void readArray(InStream& in, uint16_t highestVersion);
    // The name of a block file without its extension: "first" for blocks of one
    // slot, else "first-last".
    static QString blockFileBaseName(ObjectId first, uint32_t blockSize);
    // The block size that a block file's name implies; 1 for a name that is not a range.
    static uint32_t blockSizeFromFileName(const QString& fileName);

    // Which file a stored layout describes: a file replaced or touched since has another.
    using FileIdentity = ::FileIdentity;
    // Where each slot's element lies in a binary single file of the array: its offset
    // and length, 0 for a slot the file does not hold.
    struct StoredLayout
    {
        QString path;
        FileIdentity identity;
        uint16_t version = 0;
        std::vector<uint64_t> offsets;
        std::vector<uint32_t> lengths;
        // Of a file a save wrote: the bytes it copied from the previous file, and that file.
        std::vector<CopiedRanges::Range> copied;
        FileIdentity source;
    };

private:
    void writeFile(const QString& path, uint16_t streamVersion, ObjectId first, ObjectId end,
                   const DatabaseCallbacks* callbacks) const;
    // One slot's element.
    void writeSlot(OutStream& out, ObjectId objectId, const DatabaseCallbacks* callbacks) const;
    // The array's own binary single file at finalPath, written to path; the slots that are
    // not dirty are copied from the file there now when it is the one last written or read
    // (and `all` is clear), since an object that did not change streams to the same bytes.
    void writeSingleBinaryFile(const QString& path, const QString& finalPath, uint16_t streamVersion, bool all,
                               const DatabaseCallbacks* callbacks);
    // Stages the dirty slots as patches of that same file when each streams to as many
    // bytes as the file holds for it; false (nothing staged) when it must be written whole.
    bool patchSingleBinaryFile(StagedFiles& files, const QString& finalPath, uint16_t streamVersion,
                               const DatabaseCallbacks* callbacks);
    void readSlots(InStream& in, uint16_t highestVersion, const BinaryInStream* positions,
                   StoredLayout* layout);
    void readFile(const QString& path, bool binary, uint16_t highestVersion, const QVariant& loadContext,
                  uint16_t* highestVersionSeen, bool singleFile = false);
    bool anyDirty(ObjectId first, ObjectId end) const;

    ConstObjectPtr<ObjectBase> nextStoredUnlocked(ObjectId after) const;
    ConstObjectPtr<ObjectBase> nextCurrentUnlocked(ObjectId after) const;
    uint64_t databaseSerial() const;
    bool onNotifyingThread() const;
    void growTo(ObjectId objectId);
    void recordChange(ObjectId objectId, const ConstObjectPtr<ObjectBase>& newObject,
                      const ConstObjectPtr<ObjectBase>& oldObject);
    // The step both replaces share; the old version goes to the change set and, when
    // asked for, to `old` too.
    void swapIn(ObjectId objectId, ConstObjectPtr<ObjectBase>&& object, uint32_t stamp, bool forced,
                ConstObjectPtr<ObjectBase>* old);
    [[noreturn]] void raise(int32_t code, ObjectId objectId) const;

    // The first occupied slot at or after the index; npos when none.
    std::size_t firstOccupiedFrom(std::size_t index) const;

    ArrayId m_arrayId;
    uint32_t m_flags = BinaryFlag;
    QString m_name;
    std::vector<ConstObjectPtr<ObjectBase>> m_slots;
    // One bit per slot, set while the slot holds an object, so that a walk over a
    // sparse array skips empty slots 64 at a time. Whatever fills or empties a
    // slot keeps it in step (growTo sizes both).
    boost::dynamic_bitset<uint64_t> m_occupied;
    int32_t m_objectCount = 0;
    IdAllocator m_ids;
    bitvector m_dirty;
    Database* m_database = nullptr;
    ArrayChangeSet m_changes;
    TransponderList m_objectTransponders;
    TransponderList m_arrayTransponders;
    mutable bool m_checksumStale = true;
    mutable uint32_t m_checksum = 0;
    // The binary single file as last read or put in place, and as written by a save whose
    // files are not yet in place.
    std::unique_ptr<StoredLayout> m_storedLayout;
    std::unique_ptr<StoredLayout> m_writtenLayout;
    int32_t m_copiedSlots = 0;
};

} // namespace Archive
