#pragma once

// A small project database with functions, fixture types, fixtures and their elements,
// placements, scenes and stations, for the look editor's tests.

#include <gtest/gtest.h>

#include <vector>

#include "archive/archive_access.h"
#include "archive/database.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/function.h"
#include "scenes/scene.h"
#include "stations/station.h"

namespace editor_test {

template <class T>
Archive::ObjectId addObject(const T& value, Archive::ObjectId id = Archive::INVALID_OBJECT)
{
    auto object = Archive::ObjectPtr<T>::fromNewObject(new T(value));
    Archive::add(T::ARRAY_ID, id, object);
    return id;
}

inline Parameter makeParameter(std::vector<ParamRange> ranges, uint16_t defaultValue = 0)
{
    Parameter p;
    p.type = Ltp8Bit;
    p.patchOffset = 0;
    p.defaultValue = defaultValue;
    p.ranges = std::move(ranges);
    return p;
}

class EditorDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Archive::currentDatabase(), Archive::NO_DATABASE) << "a test left a database behind";
        Archive::DatabaseDescriptor descriptor;
        descriptor.name = QStringLiteral("EditorTest");
        m_databaseId = Archive::createDatabase(descriptor,
                                               {{1, Archive::ArrayDescriptor::Binary, QStringLiteral("functions"), 256},
                                                {2, Archive::ArrayDescriptor::Binary, QStringLiteral("fixtures"), 2000},
                                                {3, Archive::ArrayDescriptor::Binary, QStringLiteral("elements"), 2000},
                                                {4, Archive::ArrayDescriptor::Binary, QStringLiteral("instances"), 4000},
                                                {34, Archive::ArrayDescriptor::Binary, QStringLiteral("types"), 500},
                                                {45, Archive::ArrayDescriptor::Binary, QStringLiteral("spaces"), 30},
                                                {48, Archive::ArrayDescriptor::Binary, QStringLiteral("scenes"), 500},
                                                {50, Archive::ArrayDescriptor::Binary, QStringLiteral("stations"), 100},
                                                {-1, 0, QString(), 0}});
    }

    void TearDown() override
    {
        while (Archive::databaseExists(Archive::CURRENT_DATABASE))
            Archive::destroyDatabase(Archive::CURRENT_DATABASE);
    }

    // A fixture type of `elements` copies of the element entry.
    static FixtureModel makeModel(const FixtureModelElement& entry, size_t elements, uint32_t keyWord = 0x1234)
    {
        FixtureModel model;
        for (size_t i = 0; i < elements; ++i) {
            model.elements.push_back(entry);
            model.elements.back().index = uint16_t(i);
        }
        model.spec.key = FixtureModelKey(keyWord);
        return model;
    }

    // Adds a fixture of the type with one element per element entry, the elements at the
    // given ids (inside an open edit context). Returns the fixture id.
    static Archive::ObjectId addFixture(Archive::ObjectId fixtureId, Archive::ObjectId typeId,
                                        const std::vector<Archive::ObjectId>& elementIds, int32_t effectOrder = -1,
                                        uint8_t daliType = Fixture::NOT_DALI)
    {
        Fixture fixture;
        fixture.fixtureType = typeId;
        fixture.elementIds = elementIds;
        fixture.effectOrder = effectOrder;
        fixture.daliColourType = daliType;
        addObject(fixture, fixtureId);
        for (size_t i = 0; i < elementIds.size(); ++i) {
            FixtureElement element;
            element.set(fixtureId, uint32_t(i));
            addObject(element, elementIds[i]);
        }
        return fixtureId;
    }

    static Archive::ObjectId addInstance(Archive::ObjectId id, Archive::ObjectId fixtureId, Archive::ObjectId spaceId)
    {
        FixtureInstance instance;
        instance.fixtureId = fixtureId;
        instance.location.spaceId = spaceId;
        return addObject(instance, id);
    }

    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
};

} // namespace editor_test
