/*
 * Checks how types are registered under a number and a name, looked up both ways and created, and
 * which errors a bad request raises. The registry is shared by the whole process and refuses a
 * number it already holds, so the test types go in once, through a helper that the tests needing
 * them call first. Expected failures pass through another helper that turns an exception into its
 * text.
 */
#include "stream/type_registry.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "archive/object_base.h"
#include "archive/object_tag.h"
#include "archive/persistent_class.h"
#include "stream/korvel_core_types.h"

namespace type_registry_test {

// Numbers far above every persistent type, so the tests cannot collide with real ones.
constexpr int32_t kFirstTestNumber = 60100;

// The caller names the exception type and Call is deduced. An exception not derived from that type
// is not caught here and fails the test, so the kind of error is checked along with its text.
template <typename Exception, typename Call>
std::string errorText(Call call)
{
    try {
        call();
    } catch (const Exception& error) {
        return error.what();
    }
    // Equal to none of the expected messages, so a call that raises nothing fails the comparison.
    return "(nothing raised)";
}

// Reports 60102, the higher of the two numbers that share a name, so an object created under that
// number can be told from one of the number that owns the name.
class CountingObject : public Archive::ObjectBase
{
public:
    int32_t typeNumber() const override { return kFirstTestNumber + 2; }
};

void registerTestTypes()
{
    // Tests can run alone or in any order; without the flag, the second one to call this in the
    // same process would register 60100 again and raise a logic error.
    static std::once_flag registered;
    std::call_once(registered, [] {
        Archive::TypeRegistry::registerType({kFirstTestNumber, QStringLiteral("FirstOfItsNumber"), nullptr});
        const QString shared = QStringLiteral("SharedByTwo");
        Archive::TypeRegistry::registerType({kFirstTestNumber + 1, shared, &Archive::makeObject<CountingObject>});
        Archive::TypeRegistry::registerType({kFirstTestNumber + 2, shared, &Archive::makeObject<CountingObject>});
        // Registered highest first, as a component linked or called in another order would.
        const QString reversed = QStringLiteral("SharedInReverse");
        Archive::TypeRegistry::registerType({kFirstTestNumber + 5, reversed, nullptr});
        // The lowest number goes in between the other two, so neither a rule that the first
        // registration wins nor one that the last wins would pick 60103.
        Archive::TypeRegistry::registerType({kFirstTestNumber + 3, reversed, nullptr});
        Archive::TypeRegistry::registerType({kFirstTestNumber + 4, reversed, nullptr});
    });
}

TEST(TypeRegistry, DuplicateNumberIsALogicError)
{
    registerTestTypes();
    EXPECT_EQ(errorText<std::logic_error>([] {
                  Archive::TypeRegistry::registerType({kFirstTestNumber, QStringLiteral("SecondOfItsNumber"), nullptr});
              }),
              "Duplicate registration for code 60100");
    // The value kinds are taken too, and the failed registration changed nothing.
    EXPECT_EQ(errorText<std::logic_error>([] { Archive::TypeRegistry::registerType({0, QStringLiteral("int"), nullptr}); }),
              "Duplicate registration for code 0");
    EXPECT_EQ(Archive::TypeRegistry::typeName(kFirstTestNumber), QStringLiteral("FirstOfItsNumber"));
    EXPECT_EQ(Archive::TypeRegistry::typeName(0), QStringLiteral("int32"));
}

TEST(TypeRegistry, SharedNameLooksUpItsLowestNumber)
{
    registerTestTypes();
    const QString name = QStringLiteral("SharedByTwo");
    EXPECT_EQ(Archive::TypeRegistry::typeName(kFirstTestNumber + 1), name);
    EXPECT_EQ(Archive::TypeRegistry::typeName(kFirstTestNumber + 2), name);
    EXPECT_EQ(Archive::TypeRegistry::typeNumber(name), kFirstTestNumber + 1);
    // Only the lowest number owns the name, so going from 60102 to its name and back gives 60101.
    EXPECT_TRUE(Archive::TypeRegistry::ownsName(kFirstTestNumber + 1));
    EXPECT_FALSE(Archive::TypeRegistry::ownsName(kFirstTestNumber + 2));

    std::unique_ptr<Archive::ObjectBase> made(Archive::TypeRegistry::create(kFirstTestNumber + 2));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->typeNumber(), kFirstTestNumber + 2);

    // The order of registration does not decide who owns a shared name.
    const QString reversed = QStringLiteral("SharedInReverse");
    EXPECT_EQ(Archive::TypeRegistry::typeNumber(reversed), kFirstTestNumber + 3);
    EXPECT_TRUE(Archive::TypeRegistry::ownsName(kFirstTestNumber + 3));
    EXPECT_FALSE(Archive::TypeRegistry::ownsName(kFirstTestNumber + 5));
    EXPECT_EQ(Archive::TypeRegistry::typeName(kFirstTestNumber + 5), reversed);
}

TEST(TypeRegistry, LookupFailuresNameWhatWasAskedFor)
{
    struct Row
    {
        const char* what;
        std::function<void()> call;
        const char* text;
    };
    // The message says string, number or id depending on the request. 0 and 51 are registered but
    // cannot be created, so their text differs from that of 59999, which is not registered. The
    // delete frees the object should create return one after all.
    const Row rows[] = {
        {"unknown name", [] { Archive::TypeRegistry::typeNumber(QStringLiteral("NoSuchType")); },
         "Bad registry lookup, string NoSuchType"},
        {"name of the unregistered 15", [] { Archive::TypeRegistry::typeName(15); }, "Bad registry lookup, number 15"},
        {"creating an unknown type", [] { delete Archive::TypeRegistry::create(59999); }, "Bad registry lookup, id 59999"},
        {"creating a value kind", [] { delete Archive::TypeRegistry::create(0); },
         "Trying to make an abstract object, id 0"},
        {"creating the array element", [] { delete Archive::TypeRegistry::create(51); },
         "Trying to make an abstract object, id 51"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(errorText<std::runtime_error>(row.call), row.text) << row.what;
}

TEST(TypeRegistry, FrameworkTypesAndValueKindsAreRegistered)
{
    registerKorvelCoreTypes(); // again: a second call changes nothing
    struct Row
    {
        int32_t number;
        const char* name;
    };
    const Row rows[] = {
        {0, "int32"},      {2, "int8"},         {13, "string"},    {14, "QUuid"},       {16, "pair"},
        {17, "QPoint"},
        {18, "NULL"},      {20, "QHash"},       {22, "QDateTime"}, {23, "QDate"},       {24, "bitvector"},
        {31, "QList"},     {32, "QVariant"},    {33, "QStringList"}, {35, "DateTime"},  {39, "variant"},
        {50, "OldFormatArchiveDatabase"},       {51, "ArchiveArray"}, {52, "ObjectBase"}, {53, "DirectoryBase"},
        {54, "ArchiveFileObjectPtr"},           {55, "ObjectTag"}, {56, "ArchiveDatabase"},
    };
    // Checked in both directions: since a shared name gives its lowest number, this also fails if
    // a lower number takes a listed name.
    for (const Row& row : rows) {
        EXPECT_EQ(Archive::TypeRegistry::typeName(row.number), QLatin1StringView(row.name)) << row.number;
        EXPECT_EQ(Archive::TypeRegistry::typeNumber(QLatin1StringView(row.name)), row.number) << row.name;
    }
    EXPECT_FALSE(Archive::TypeRegistry::isRegistered(15));

    std::unique_ptr<Archive::ObjectBase> plain(Archive::TypeRegistry::create(52));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->typeNumber(), 52);
    EXPECT_EQ(plain->objectId(), Archive::INVALID_OBJECT);

    // An object tag is made holding the default tag, all three fields -1.
    std::unique_ptr<Archive::ObjectBase> tag(Archive::TypeRegistry::create(55));
    // The cast gives null for an empty pointer as well as for another type, so one assertion
    // covers both. The object stays owned by tag.
    auto* held = dynamic_cast<Archive::ValueObject<ObjectTag>*>(tag.get());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->typeNumber(), 55);
    EXPECT_EQ(held->value, ObjectTag());
}

} // namespace type_registry_test
