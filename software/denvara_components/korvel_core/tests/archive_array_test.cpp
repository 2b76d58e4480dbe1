#include "archive/array.h"

#include <gtest/gtest.h>

#include "archive/archive_exception.h"
#include "archive/crc32.h"
#include "archive/sequence_word.h"
#include "archive_test_support.h"

namespace archive_array_test {

using Archive::Array;
using Archive::ConstObjectPtr;
using Archive::ObjectBase;
using Archive::ObjectId;
using Archive::ObjectPtr;
using archive_test::TestObject;

ObjectPtr<ObjectBase> newObject(int value, uint32_t sequence)
{
    auto object = ObjectPtr<ObjectBase>::fromNewObject(new TestObject(value), sequence, 0);
    return object;
}

// An array on its own, as the commit steps see it (no database, so no locks).
class ArchiveArrayTest : public ::testing::Test
{
protected:
    ArchiveArrayTest() { array.setup(nullptr, Array::BinaryFlag, QStringLiteral("things")); }

    ObjectId allocate(ObjectId requested = Archive::INVALID_OBJECT)
    {
        ObjectId id = requested;
        EXPECT_TRUE(array.allocateId(id));
        return id;
    }

    // Allocates, adds with the right word and returns the id, as a commit would.
    ObjectId addNew(int value, uint32_t stamp = 100)
    {
        const ObjectId id = allocate();
        auto object = newObject(value, Archive::SequenceWord::nextAddition(array.sequence(id)));
        object->setObjectId(id);
        array.add(id, object, stamp, false);
        return id;
    }

    Array array{7, 1000};
};


TEST(ArchiveCrc32, MostSignificantBitFirstWithoutInversion)
{
    EXPECT_EQ(Archive::crc32Msb("abc", 0), 0x2C17398Cu);
    EXPECT_EQ(Archive::crc32Msb("", 0x12345678u), 0x12345678u);
    // Feeding in parts continues the register.
    EXPECT_EQ(Archive::crc32Msb("c", Archive::crc32Msb("ab", 0)), 0x2C17398Cu);
    const uint8_t bigEndian[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(Archive::crc32MsbBigEndian32(0x12345678u, 7), Archive::crc32Msb(bigEndian, 4, 7));
}

TEST_F(ArchiveArrayTest, ChecksumCoversCountAndEverySlot)
{
    EXPECT_EQ(array.checksum(), 0u) << "no slots";

    const ObjectId id = addNew(1, 0x5F000001u);
    // count 1; slot 0: index 0, word 0x01000001, stamp 0x5F000001; all big-endian.
    const uint8_t expected[] = {0, 0, 0, 1, 0, 0, 0, 0, 0x01, 0, 0, 0x01, 0x5F, 0, 0, 0x01};
    EXPECT_EQ(array.checksum(), Archive::crc32Msb(expected, sizeof expected, 0));

    uint32_t previous = array.checksum();
    auto copy = array.storedSlot(id);
    ObjectPtr<ObjectBase> edited = newObject(2, Archive::SequenceWord::advanced(copy.sequence()));
    array.replace(id, edited, 0x5F000001u, false);
    EXPECT_NE(array.checksum(), previous) << "replace";
    previous = array.checksum();
    array.remove(id, array.sequence(id), 0x5F000001u, false);
    EXPECT_NE(array.checksum(), previous) << "remove";
}

TEST_F(ArchiveArrayTest, FreshIdsArePreferredUntilMoreThanAHundredWait)
{
    for (int i = 0; i < 202; ++i)
        allocate();
    for (ObjectId id = 0; id < 100; ++id)
        array.releaseId(id);
    EXPECT_EQ(allocate(), 202u) << "100 freed ids still leave the fresh ones first";
    array.releaseId(202);
    EXPECT_EQ(array.idAllocator().freeCount(), 101u);
    EXPECT_EQ(allocate(), 0u) << "with 101 freed the oldest freed id comes back";
    EXPECT_EQ(allocate(), 203u);
}

TEST_F(ArchiveArrayTest, RequestedIds)
{
    allocate();
    allocate();
    EXPECT_EQ(allocate(5), 5u);
    EXPECT_EQ(array.idAllocator().freeIds(), (std::vector<ObjectId>{2, 3, 4}));
    EXPECT_EQ(array.idAllocator().nextFresh(), 6u);

    EXPECT_EQ(allocate(3), 3u) << "a skipped id can still be asked for";
    EXPECT_EQ(array.idAllocator().freeIds(), (std::vector<ObjectId>{2, 4}));

    ObjectId taken = 1;
    EXPECT_FALSE(array.allocateId(taken)) << "below the next fresh id and not freed";
    ObjectId tooHigh = 1000;
    EXPECT_FALSE(array.allocateId(tooHigh)) << "beyond the capacity";

    const ObjectId stored = addNew(1);
    array.releaseId(4);
    ObjectId occupied = stored;
    EXPECT_FALSE(array.allocateId(occupied));
    EXPECT_ARCHIVE_ERROR(array.releaseId(stored), Archive::ErrorCode::RecoverIdFailed);
}

TEST_F(ArchiveArrayTest, ExhaustedFreshIdsFallBackToFreedOnesThenFail)
{
    Array small(8, 2);
    small.setup(nullptr, Array::BinaryFlag, QStringLiteral("small"));
    ObjectId a = Archive::INVALID_OBJECT, b = Archive::INVALID_OBJECT, c = Archive::INVALID_OBJECT;
    ASSERT_TRUE(small.allocateId(a));
    ASSERT_TRUE(small.allocateId(b));
    EXPECT_FALSE(small.allocateId(c));
    small.releaseId(a);
    ASSERT_TRUE(small.allocateId(c));
    EXPECT_EQ(c, a);
}

TEST_F(ArchiveArrayTest, AdditionChecksBothPartsOfTheWord)
{
    struct Row
    {
        uint32_t slotWord; // word left in a free slot (0: never used)
        uint32_t newWord;
        bool forced;
        bool expected;
        const char* what;
    };
    const Row rows[] = {
        {0, 0x01000001u, false, true, "first add of a fresh id"},
        {0, 0x00000001u, false, false, "first add without a generation"},
        {0, 0x01000002u, false, false, "first add skipping a change"},
        {0, 0x05000007u, true, true, "forced beyond the slots"},
        {0x01000003u, 0x02000004u, false, true, "reuse of a removed object's id"},
        {0x01000003u, 0x01000004u, false, false, "reuse without a new generation"},
        {0x01000003u, 0x02000009u, false, false, "reuse skipping changes"},
        {0x01000003u, 0x02000009u, true, true, "forcing waives the change count"},
        {0x01000003u, 0x03000004u, true, false, "forcing never waives the generation"},
        {0xFF000003u, 0x00000004u, false, true, "the generation wraps within 8 bits"},
    };
    for (const Row& row : rows) {
        Array fresh(9, 100);
        fresh.setup(nullptr, Array::BinaryFlag, QStringLiteral("rows"));
        ObjectId id = Archive::INVALID_OBJECT;
        if (row.slotWord != 0) {
            ASSERT_TRUE(fresh.allocateId(id));
            fresh.add(id, newObject(1, 0x01000001u), 1, false);
            fresh.remove(id, 0x01000001u, 1, false);
            // Move the free slot to the row's word the way the database would.
            const_cast<ConstObjectPtr<ObjectBase>&>(fresh.storedSlot(id)).setSequence(row.slotWord);
        } else {
            id = 0;
        }
        EXPECT_EQ(fresh.canAdd(id, row.newWord, row.forced), row.expected) << row.what;
    }
}

TEST_F(ArchiveArrayTest, SequenceWordsThroughTheCommitSteps)
{
    const ObjectId id = addNew(1, 10);
    EXPECT_EQ(array.sequence(id), 0x01000001u) << "the first add of an ObjectId";
    EXPECT_EQ(array.storedSlot(id).stamp(), 10u);
    EXPECT_EQ(array.objectCount(), 1);

    EXPECT_TRUE(array.canEdit(id, 0x01000002u, false));
    EXPECT_FALSE(array.canEdit(id, 0x01000003u, false));
    array.replace(id, newObject(2, 0x01000002u), 11, false);
    EXPECT_EQ(array.sequence(id), 0x01000002u) << "an edit adds 1";

    const ConstObjectPtr<ObjectBase> removed = array.storedSlot(id);
    EXPECT_TRUE(array.prepareRemove(id, 0x01000002u, false));
    EXPECT_FALSE(array.prepareRemove(id, 0x01000001u, false));
    array.remove(id, 0x01000002u, 12, false);
    EXPECT_EQ(array.sequence(id), 0x01000003u) << "a remove adds 1";
    EXPECT_FALSE(array.holdsObject(id));
    EXPECT_EQ(array.objectCount(), 0);
    EXPECT_EQ(array.idAllocator().freeIds(), std::vector<ObjectId>{id});

    // Restoring the removed version leaves the word 2 above its value before the remove.
    EXPECT_TRUE(array.canRestore(id, 0xFFFFFFFFu));
    EXPECT_TRUE(array.canRestore(id, 0x01000002u));
    EXPECT_FALSE(array.canRestore(id, 0x01000001u));
    array.restore(id, removed, 13);
    EXPECT_EQ(array.sequence(id), 0x01000004u);
    EXPECT_EQ(array.objectCount(), 1);
}

TEST_F(ArchiveArrayTest, ApplyStepsRefuseWhatTheirChecksWouldRefuse)
{
    const ObjectId id = addNew(1);
    EXPECT_ARCHIVE_ERROR(array.add(id, newObject(2, 0x02000002u), 1, false), Archive::ErrorCode::AddedObjectAlreadyExists);
    EXPECT_ARCHIVE_ERROR(array.add(5, newObject(2, 0x01000003u), 1, false), Archive::ErrorCode::SequenceMismatchOnAdd);
    EXPECT_ARCHIVE_ERROR(array.replace(id, newObject(2, 0x01000005u), 1, false), Archive::ErrorCode::SwapError);
    EXPECT_ARCHIVE_ERROR(array.replace(6, newObject(2, 1), 1, false), Archive::ErrorCode::SwapError);
    EXPECT_ARCHIVE_ERROR(array.remove(id, 0x01000007u, 1, false), Archive::ErrorCode::SequenceMismatchOnRemove);
    EXPECT_ARCHIVE_ERROR(array.remove(6, 0, 1, false), Archive::ErrorCode::SequenceMismatchOnRemove);
    EXPECT_ARCHIVE_ERROR(array.restore(id, newObject(2, 0), 1), Archive::ErrorCode::RestoredObjectAlreadyExists);
    EXPECT_ARCHIVE_ERROR(array.restore(6, ObjectPtr<ObjectBase>(), 1), Archive::ErrorCode::RestoredInvalidObject);
    EXPECT_EQ(array.objectCount(), 1);
    EXPECT_EQ(array.sequence(id), 0x01000001u);
    try {
        array.replace(id, newObject(2, 9), 1, false);
    } catch (const Archive::archive_exception& error) {
        EXPECT_EQ(error.objectId(), id);
        EXPECT_EQ(error.arrayId(), 7);
        EXPECT_EQ(error.databaseId(), -1);
    }
}

TEST_F(ArchiveArrayTest, ChangeSetKeepsTheFirstChangeOfEachObject)
{
    const ObjectId first = addNew(1);
    const ObjectId second = addNew(2);
    array.replace(first, newObject(3, 0x01000002u), 1, false);

    Archive::ArrayChangeSet taken;
    array.takeChanges(taken);
    EXPECT_TRUE(array.pendingChanges().empty());
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken.begin()->objectId, first);
    EXPECT_EQ(archive_test::valueOf(taken.begin()->newObject), 1) << "the addition, recorded first";
    EXPECT_TRUE(taken.begin()->oldObject.isNull());
    EXPECT_EQ(std::next(taken.begin())->objectId, second);
}

TEST_F(ArchiveArrayTest, NextStoredWalksInIdOrder)
{
    EXPECT_TRUE(array.nextStored(Archive::INVALID_OBJECT).isNull()) << "an empty array";
    allocate();
    const ObjectId a = addNew(1);
    allocate();
    const ObjectId b = addNew(2);
    array.remove(a, array.sequence(a), 1, false);
    array.add(a, newObject(3, 0x02000003u), 1, false);
    array.remove(a, array.sequence(a), 1, false);

    EXPECT_EQ(array.slotCount(), 4);
    EXPECT_TRUE(array.holdsObject(b));
    EXPECT_EQ(array.nextStored(Archive::INVALID_OBJECT).objectId(), b);
    EXPECT_TRUE(array.nextStored(b).isNull());
    EXPECT_ARCHIVE_ERROR(array.nextStored(b + 1), Archive::ErrorCode::FindError);
}

TEST_F(ArchiveArrayTest, TransientArraysKeepNoDirtyMarks)
{
    const ObjectId id = addNew(1);
    EXPECT_TRUE(array.isDirty(id));
    array.clearDirtyMarks();
    EXPECT_FALSE(array.isDirty(id));

    Array transient(3, 10);
    transient.setup(nullptr, Array::BinaryFlag | Array::TransientBlockSize, QStringLiteral("t"));
    EXPECT_TRUE(transient.isTransient());
    const uint32_t before = transient.checksum();
    ObjectId tid = Archive::INVALID_OBJECT;
    ASSERT_TRUE(transient.allocateId(tid));
    transient.add(tid, newObject(1, 0x01000001u), 1, false);
    EXPECT_FALSE(transient.isDirty(tid));
    EXPECT_NE(transient.checksum(), before) << "the checksum follows every change";
}

TEST_F(ArchiveArrayTest, FormatAndBlockSizeShareTheFlagWord)
{
    array.setup(nullptr, Array::BinaryFlag | 50, QStringLiteral("things"));
    EXPECT_EQ(array.setFormat(0), 1);
    EXPECT_EQ(array.flags(), Array::TextFlag | 50);
    EXPECT_EQ(array.setFormat(1), 0);
    EXPECT_EQ(array.flags(), Array::BinaryFlag | 50);
    EXPECT_EQ(array.setBlockSize(0), 50u);
    EXPECT_EQ(array.flags(), Array::BinaryFlag);
    EXPECT_FALSE(array.isTransient());
}

TEST_F(ArchiveArrayTest, ClearForgetsSlotsIdsAndMarks)
{
    addNew(1);
    addNew(2);
    array.clear();
    EXPECT_EQ(array.slotCount(), 0);
    EXPECT_EQ(array.objectCount(), 0);
    EXPECT_EQ(array.idAllocator().nextFresh(), 0u);
    EXPECT_EQ(array.idAllocator().freeCount(), 0u);
    EXPECT_FALSE(array.isDirty(0));
    EXPECT_EQ(array.checksum(), 0u);
}

} // namespace archive_array_test
