/*
 * Checks the handles that share ownership of archive objects: ObjectPtr for writing and
 * ConstObjectPtr for reading. Besides its pointer, a handle carries two words, a sequence and a
 * stamp, which can outlast the object in it. The tests follow both through copies, moves and
 * casts, using the use count to tell sharing from moving. They also cover two special values that
 * are neither null nor an object.
 */
#include "archive/object_ptr.h"

#include <gtest/gtest.h>

#include "archive_test_support.h"

namespace archive_object_ptr_test {

using Archive::ConstObjectPtr;
using Archive::ObjectBase;
using Archive::ObjectPtr;
using archive_test::DerivedTestObject;
using archive_test::TestObject;

// Rises with each construction and falls with each destruction, so a return to 0 shows that the
// last handle really deleted its object.
int liveCountedObjects = 0;

class CountedObject : public TestObject
{
public:
    CountedObject() { ++liveCountedObjects; }
    // Copies must be counted as well, since the destructor lowers the count for a clone too.
    CountedObject(const CountedObject& other) : TestObject(other) { ++liveCountedObjects; }
    ~CountedObject() override { --liveCountedObjects; }
    CountedObject* clone() const override { return new CountedObject(*this); }
};


TEST(ArchiveObjectPtr, DefaultHandleIsNullWithZeroWords)
{
    const ConstObjectPtr<TestObject> handle;
    EXPECT_TRUE(handle.isNull());
    EXPECT_FALSE(handle.hasObject());
    EXPECT_FALSE(handle);
    EXPECT_EQ(handle.sequence(), 0u);
    EXPECT_EQ(handle.stamp(), 0u);
    EXPECT_EQ(handle.objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(handle.useCount(), 0);
}

TEST(ArchiveObjectPtr, SharedOwnershipEndsWithTheLastHandle)
{
    ASSERT_EQ(liveCountedObjects, 0);
    {
        // The handle takes over the new object as its only owner; the two numbers become its
        // sequence and stamp.
        auto owner = ObjectPtr<CountedObject>::fromNewObject(new CountedObject, 0x01000001u, 77);
        EXPECT_EQ(owner.useCount(), 1);
        EXPECT_EQ(owner.sequence(), 0x01000001u);
        EXPECT_EQ(owner.stamp(), 77u);
        {
            // Converting to a read handle of the base class shares the object instead of copying
            // it. The count goes to 2 and falls back to 1 when this scope ends, with the object
            // still alive.
            ConstObjectPtr<ObjectBase> reader = owner;
            EXPECT_EQ(owner.useCount(), 2);
            EXPECT_EQ(reader.baseObject(), owner.get());
            EXPECT_EQ(reader.sequence(), 0x01000001u);
        }
        EXPECT_EQ(owner.useCount(), 1);
        EXPECT_EQ(liveCountedObjects, 1);
    }
    EXPECT_EQ(liveCountedObjects, 0);
}

TEST(ArchiveObjectPtr, MoveTakesObjectAndLeavesSourceNull)
{
    auto source = ObjectPtr<TestObject>::fromNewObject(new TestObject(5), 3, 4);
    const TestObject* object = source.get();
    // The object changes hands, while the words are copied: both handles read sequence 3
    // afterwards, but only the target has an object.
    ObjectPtr<TestObject> target(std::move(source));
    EXPECT_TRUE(source.isNull());
    EXPECT_EQ(source.sequence(), 3u); // the source keeps its own words
    EXPECT_EQ(target.get(), object);
    EXPECT_EQ(target.sequence(), 3u);
    EXPECT_EQ(target.stamp(), 4u);

    ObjectPtr<TestObject>& alias = target;
    // This moves the handle onto itself. An assignment that let go of its own object first would
    // destroy it, as no other handle owns it.
    target = std::move(alias);
    EXPECT_EQ(target.get(), object);
    EXPECT_EQ(target.useCount(), 1);
}

TEST(ArchiveObjectPtr, DeletedMarkerSharesItsBlockAndSurvivesConversion)
{
    const auto marker = ConstObjectPtr<ObjectBase>::deletedMarker();
    EXPECT_TRUE(marker.isDeletedMarker());
    EXPECT_FALSE(marker.hasObject());
    // The address 1 is a mark and not a place in memory, so get() has to answer null for it.
    EXPECT_EQ(marker.address(), 1u);
    EXPECT_EQ(marker.get(), nullptr);
    EXPECT_EQ(marker.objectId(), Archive::INVALID_OBJECT);

    const ConstObjectPtr<ObjectBase> copy = marker;
    EXPECT_TRUE(copy.isDeletedMarker());
    EXPECT_TRUE(copy.sharesControlBlockWith(marker));
    EXPECT_GT(marker.useCount(), 0);

    // There is no object whose class could be checked, so the cast passes the marker on. Turning
    // it into null would lose the difference between deleted and absent.
    const auto converted = ConstObjectPtr<DerivedTestObject>::castFrom(marker);
    EXPECT_TRUE(converted.isDeletedMarker());
    EXPECT_TRUE(converted.sharesControlBlockWith(marker));
}

TEST(ArchiveObjectPtr, ReservedValueReadsAsNoObjectAndCopiesAsNull)
{
    // The second special value has address 2. Unlike the deleted marker, it does not survive
    // copying: copy, assignment and cast all yield null.
    auto reserved = ConstObjectPtr<ObjectBase>::reservedValue();
    reserved.setSequence(9);
    EXPECT_EQ(reserved.address(), 2u);
    EXPECT_FALSE(reserved.hasObject());
    EXPECT_FALSE(reserved.isNull());
    EXPECT_EQ(reserved.get(), nullptr);

    const ConstObjectPtr<ObjectBase> copied(reserved);
    EXPECT_TRUE(copied.isNull());
    // Only the reserved state is dropped in the copy; the sequence set above comes along.
    EXPECT_EQ(copied.sequence(), 9u);

    ConstObjectPtr<ObjectBase> assigned = ObjectPtr<TestObject>::fromNewObject(new TestObject(1));
    // The target owned an object before this. It must give that up and end with no block at all,
    // hence the use count of 0.
    assigned = reserved;
    EXPECT_TRUE(assigned.isNull());
    EXPECT_EQ(assigned.useCount(), 0);

    const auto converted = ConstObjectPtr<TestObject>::castFrom(reserved);
    EXPECT_TRUE(converted.isNull());
}

TEST(ArchiveObjectPtr, CastFromChecksTheDynamicClass)
{
    const ConstObjectPtr<ObjectBase> derived = ObjectPtr<DerivedTestObject>::fromNewObject(new DerivedTestObject(3), 11, 12);
    const ConstObjectPtr<ObjectBase> plain = ObjectPtr<TestObject>::fromNewObject(new TestObject(4), 21, 22);

    // The class is judged by the object and not by the handle's type: a DerivedTestObject held as
    // ObjectBase passes as a TestObject, while the plain TestObject below is refused as a
    // DerivedTestObject.
    const auto asBase = ConstObjectPtr<TestObject>::castFrom(derived);
    ASSERT_TRUE(asBase);
    EXPECT_EQ(asBase->value, 3);
    EXPECT_EQ(static_cast<const void*>(asBase.get()), static_cast<const void*>(derived.baseObject()));
    EXPECT_TRUE(asBase.sharesControlBlockWith(derived));

    // A mismatch gives null, yet carries the source's words.
    const auto mismatch = ConstObjectPtr<DerivedTestObject>::castFrom(plain);
    EXPECT_TRUE(mismatch.isNull());
    EXPECT_EQ(mismatch.sequence(), 21u);
    EXPECT_EQ(mismatch.stamp(), 22u);

    const auto fromNull = ConstObjectPtr<TestObject>::castFrom(ConstObjectPtr<ObjectBase>());
    EXPECT_TRUE(fromNull.isNull());
}

TEST(ArchiveObjectPtr, CastAssignToItselfIsHarmless)
{
    auto handle = ConstObjectPtr<TestObject>::castFrom(ObjectPtr<TestObject>::fromNewObject(new TestObject(8), 5, 6));
    // Source and target are the same handle, and it is the sole owner, since the temporary it was
    // cast from is gone. Releasing before taking would delete the object.
    handle.castAssign(handle);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->value, 8);
    EXPECT_EQ(handle.useCount(), 1);
    EXPECT_EQ(handle.sequence(), 5u);
}

TEST(ArchiveObjectPtr, WriteHandleConvertsToReadAndBaseHandles)
{
    auto derived = ObjectPtr<DerivedTestObject>::fromNewObject(new DerivedTestObject(1));
    ObjectPtr<TestObject> base = derived;
    ConstObjectPtr<ObjectBase> reader = base;
    base->value = 42;
    EXPECT_EQ(derived->value, 42);
    // The three owners are derived, base and reader, all on one object, which is why the write
    // through base shows up in derived.
    EXPECT_EQ(derived.useCount(), 3);
    EXPECT_EQ(reader.baseObject(), static_cast<const ObjectBase*>(derived.get()));
    static_assert(!std::is_convertible_v<ConstObjectPtr<TestObject>, ObjectPtr<TestObject>>,
                  "a read handle never becomes writable");
}

// True when a write handle can be cast from the given source. Asking through a concept turns a
// call that must not compile into a plain false that can be asserted.
template <class Source>
concept WriteCastable = requires(const Source& source) { ObjectPtr<TestObject>::castFrom(source); };

TEST(ArchiveObjectPtr, ConvertingAHandleThatIsGivenUpMovesItsBlock)
{
    const auto owner = ObjectPtr<DerivedTestObject>::fromNewObject(new DerivedTestObject(1), 3, 4);
    ConstObjectPtr<ObjectBase> untyped = owner;
    const auto typed = ConstObjectPtr<TestObject>::castFrom(std::move(untyped));
    EXPECT_TRUE(untyped.isNull());
    // The owner and the untyped handle already make 2. A cast that copied would give 3 and leave
    // the untyped handle filled.
    EXPECT_EQ(typed.useCount(), 2) << "moved, not shared a third time";
    EXPECT_EQ(typed.sequence(), 3u);
    EXPECT_EQ(typed.stamp(), 4u);

    // The same holds for write handles: the cast empties its source, and the result still writes
    // to the object that owner reads.
    ObjectPtr<ObjectBase> writable = owner;
    auto writableTyped = ObjectPtr<TestObject>::castFrom(std::move(writable));
    EXPECT_TRUE(writable.isNull());
    writableTyped->value = 5;
    EXPECT_EQ(owner->value, 5);

    // A write handle comes only from a write handle.
    static_assert(WriteCastable<ObjectPtr<ObjectBase>>);
    static_assert(!WriteCastable<ConstObjectPtr<ObjectBase>>);
}

} // namespace archive_object_ptr_test
