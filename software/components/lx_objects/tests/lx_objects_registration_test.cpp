#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "archive/persistent_class.h"
#include "lx_objects_registration.h"
#include "lx_objects_test_support.h"
#include "output/fixture_model_key.h"
#include "stream/stream_containers.h"

namespace lx_objects_registration_test {

TEST(LxObjectsRegistration, EveryTypeIsRegisteredOnceUnderItsNumber)
{
    registerLxObjectsTypes(); // a second call changes nothing

    // Ballast monitoring records are rebuilt from the devices, never copied; every other
    // class, the plain station too, copies itself whole.
    const std::set<int32_t> notClonable = {215, 216};
    std::set<int32_t> numbers;
    for (const Archive::TypeRegistration& registration : lxObjectsTypeRegistrations()) {
        SCOPED_TRACE(registration.typeNumber);
        EXPECT_TRUE(numbers.insert(registration.typeNumber).second) << "listed twice";
        EXPECT_EQ(Archive::TypeRegistry::typeName(registration.typeNumber), registration.name);
        if (!registration.factory)
            continue; // an abstract base, never made from a stream
        const std::unique_ptr<Archive::ObjectBase> object(Archive::TypeRegistry::create(registration.typeNumber));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->typeNumber(), registration.typeNumber);
        const std::unique_ptr<Archive::ObjectBase> copy(object->clone());
        if (notClonable.count(registration.typeNumber)) {
            EXPECT_EQ(copy, nullptr);
            continue;
        }
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->typeNumber(), registration.typeNumber);
    }
}

TEST(LxObjectsRegistration, NamesOfTheValueTypes)
{
    struct Row
    {
        int32_t number;
        const char* name;
    };
    const Row rows[] = {
        {112, "RangeMode"},     {113, "ParamRange"},      {114, "Parameter"},
        {127, "FixOrGroupKey"}, {421, "FixtureModelKey"}, {441, "UserObjectId"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Archive::TypeRegistry::typeName(row.number), QString::fromLatin1(row.name));
        EXPECT_EQ(Archive::TypeRegistry::typeNumber(QString::fromLatin1(row.name)), row.number);
    }
}

TEST(LxObjectsRegistration, StreamsCreateValueTypesByTheirNumber)
{
    using KeyObject = Archive::ValueObject<FixtureModelKey>;
    const std::unique_ptr<Archive::ObjectBase> created(Archive::TypeRegistry::create(421));
    ASSERT_NE(dynamic_cast<KeyObject*>(created.get()), nullptr);
    EXPECT_FALSE(static_cast<KeyObject&>(*created).value.isSet());

    auto written = std::make_shared<KeyObject>();
    written->value = FixtureModelKey(12, 3, 4);
    const std::shared_ptr<Archive::ObjectBase> pointer = written;

    std::shared_ptr<Archive::ObjectBase> binary;
    lx_objects_test::readBinary(lx_objects_test::binaryBytes([&](OutStream& out) { writeStreamValue(out, pointer); }),
                                currentStreamVersion, [&](InStream& in) { readStreamValue(in, binary); });
    ASSERT_NE(dynamic_cast<KeyObject*>(binary.get()), nullptr);
    EXPECT_EQ(static_cast<KeyObject&>(*binary).value, FixtureModelKey(12, 3, 4));

    std::shared_ptr<Archive::ObjectBase> text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { writeStreamValue(out, pointer); },
                                   [&](InStream& in) { readStreamValue(in, text); });
    ASSERT_NE(dynamic_cast<KeyObject*>(text.get()), nullptr);
    EXPECT_EQ(static_cast<KeyObject&>(*text).value, FixtureModelKey(12, 3, 4));
}

} // namespace lx_objects_registration_test
