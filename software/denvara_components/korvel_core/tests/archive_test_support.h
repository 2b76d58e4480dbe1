#pragma once

// A small persistent class and a database fixture shared by the object database tests.

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "archive/archive_access.h"
#include "archive/database.h"
#include "archive/edit_context.h"
#include "archive/object_base.h"
#include "archive/object_ptr.h"
#include "archive/persistent_class.h"

namespace archive_test {

class TestObject : public Archive::ObjectBase
{
public:
    static constexpr int32_t TYPE_NUMBER = 9001;

    TestObject() = default;
    explicit TestObject(int v) : value(v) {}

    int32_t typeNumber() const override { return TYPE_NUMBER; }
    TestObject* clone() const override { return new TestObject(*this); }

    int value = 0;
};

class DerivedTestObject : public TestObject
{
public:
    using TestObject::TestObject;
    DerivedTestObject* clone() const override { return new DerivedTestObject(*this); }
};

inline Archive::ObjectPtr<TestObject> makeObject(int value)
{
    return Archive::ObjectPtr<TestObject>::fromNewObject(new TestObject(value));
}

// The value of the object a handle holds.
inline int valueOf(const Archive::PointerBase& handle)
{
    return Archive::ConstObjectPtr<TestObject>::castFrom(handle)->value;
}

inline TestObject* writable(const Archive::ObjectPtr<Archive::ObjectBase>& handle)
{
    return Archive::ObjectPtr<TestObject>::castFrom(handle).get();
}

// A write handle on a version that was stored, as an undo step keeps it to put it back.
inline Archive::ObjectPtr<Archive::ObjectBase> asWritable(const Archive::PointerBase& handle)
{
    Archive::ObjectPtr<Archive::ObjectBase> writableHandle;
    static_cast<Archive::PointerBase&>(writableHandle) = handle;
    return writableHandle;
}

// Persistent classes that state their array, as the typed access functions
// expect. Array 1 ("alpha" of the fixture below) holds Items, their kind
// SpecialItem and the unrelated OtherItem; array 2 ("beta") holds BetaItems.
class Item : public Archive::PersistentClass<Item, 9011, "TestItem", 1>
{
public:
    Item() = default;
    explicit Item(int v) : value(v) {}

    int value = 0;
};

class SpecialItem : public Archive::PersistentClass<SpecialItem, 9012, "TestSpecialItem", 1, Item>
{
public:
    using PersistentClass::PersistentClass;
};

class OtherItem : public Archive::PersistentClass<OtherItem, 9013, "TestOtherItem", 1>
{
public:
    // Every copy, including the clones an edit makes.
    static inline int copies = 0;

    OtherItem() = default;
    explicit OtherItem(int v) : value(v) {}
    OtherItem(const OtherItem& other) : PersistentClass(other), value(other.value) { ++copies; }

    int value = 0;
};

class BetaItem : public Archive::PersistentClass<BetaItem, 9014, "TestBetaItem", 2>
{
public:
    int value = 0;
};

// A stored version of any of the test classes above, with its value.
template <class T>
Archive::ObjectPtr<Archive::ObjectBase> makeItem(int value)
{
    auto object = Archive::ObjectPtr<T>::fromNewObject(new T());
    object->value = value;
    return object;
}

// The value of an Item handle, or -1 when it holds none.
inline int itemValue(const Archive::PointerBase& handle)
{
    const auto item = Archive::ConstObjectPtr<Item>::castFrom(handle);
    return item ? item->value : -1;
}

// Runs a function on a thread of its own and passes on anything it throws.
inline void runOnThread(const std::function<void()>& function)
{
    std::exception_ptr failure;
    std::thread thread([&] {
        try {
            function();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

// Expects `statement` to raise the archive error `code`.
#define EXPECT_ARCHIVE_ERROR(statement, expectedCode)                                                   \
    do {                                                                                                \
        try {                                                                                           \
            statement;                                                                                  \
            ADD_FAILURE() << "no archive error from " #statement;                                       \
        } catch (const Archive::archive_exception& error) {                                             \
            EXPECT_EQ(error.code(), (expectedCode)) << error.what();                                    \
        }                                                                                               \
    } while (0)

// The lock-order checks exist only in builds with KORVEL_DEBUG_CHECKS; a test of
// them is skipped elsewhere.
#ifdef KORVEL_DEBUG_CHECKS
#define SKIP_WITHOUT_DEBUG_CHECKS() static_cast<void>(0)
#else
#define SKIP_WITHOUT_DEBUG_CHECKS() GTEST_SKIP() << "needs a build with KORVEL_DEBUG_CHECKS"
#endif

// A database with three arrays: 1 "alpha" (persistent, 1000 slots), 2 "beta"
// (persistent, 10 slots) and 3 "gamma" (transient, 300 slots), in the
// declaration order 2, 1, 3.
class ArchiveFixture : public ::testing::Test
{
protected:
    static constexpr Archive::ArrayId Alpha = 1;
    static constexpr Archive::ArrayId Beta = 2;
    static constexpr Archive::ArrayId Gamma = 3;

    void SetUp() override
    {
        ASSERT_EQ(Archive::currentDatabase(), Archive::NO_DATABASE) << "a test left a database behind";
        m_databaseId = Archive::createDatabase(descriptor(), arrays());
    }

    void TearDown() override
    {
        while (Archive::databaseExists(Archive::CURRENT_DATABASE))
            Archive::destroyDatabase(Archive::CURRENT_DATABASE);
        for (Archive::DatabaseId id = 1; id < 16; ++id) {
            if (Archive::databaseExists(id))
                Archive::destroyDatabase(id);
        }
    }

    static Archive::DatabaseDescriptor descriptor()
    {
        Archive::DatabaseDescriptor d;
        d.name = QStringLiteral("Test");
        d.binaryExtension = QStringLiteral("bin");
        d.textExtension = QStringLiteral("txt");
        d.headerFileName = QStringLiteral(".test");
        return d;
    }

    static Archive::ArrayDescriptorList arrays()
    {
        return {{Beta, Archive::ArrayDescriptor::Binary, QStringLiteral("beta"), 10},
                {Alpha, Archive::ArrayDescriptor::Binary, QStringLiteral("alpha"), 1000},
                {Gamma, Archive::ArrayDescriptor::BinaryTransient, QStringLiteral("gamma"), 300},
                {-1, 0, QString(), 0}};
    }

    Archive::Database& database() { return Archive::resolveDatabase(m_databaseId); }
    Archive::Array& array(Archive::ArrayId arrayId) { return database().requireArray(arrayId); }

    // Adds and commits one object of a test class; returns its ObjectId.
    template <class T>
    Archive::ObjectId storeItem(int value, Archive::ObjectId objectId = Archive::INVALID_OBJECT)
    {
        Archive::EditContext context;
        auto object = makeItem<T>(value);
        Archive::add(T::ARRAY_ID, objectId, object);
        context.commit();
        return objectId;
    }

    // Adds and commits one object; returns its ObjectId.
    Archive::ObjectId store(int value, Archive::ArrayId arrayId = Alpha,
                            Archive::ObjectId objectId = Archive::INVALID_OBJECT)
    {
        Archive::EditContext context;
        auto object = makeObject(value);
        Archive::add(arrayId, objectId, object);
        context.commit();
        return objectId;
    }

    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
};

} // namespace archive_test
