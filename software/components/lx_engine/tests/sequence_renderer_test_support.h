#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "framebuilding/look_accumulator.h"
#include "groups/group.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/pixel_matrix.h"
#include "programming/timeline_fragment.h"

// What the tests of the renderers that step through colour sequences share: a database
// with two fixture types, fixtures and pixel matrices made on demand, and the look
// elements and sequences an accumulator ends with.
namespace SequenceRendererTests {

constexpr Archive::ObjectId MIXING_MODEL = 1;
constexpr Archive::ObjectId PLAIN_MODEL = 2;

inline RGBData colour(uint8_t r, uint8_t g, uint8_t b, uint8_t level = RGBData::NEUTRAL_LEVEL)
{
    return RGBData(r, g, b, 255, level, RGBData::COMPLETE);
}

// A fixture type element with the functions 0 to 3 (and 4 with a colour temperature) over
// 0..255; the flags decide colour mixing.
inline FixtureModelElement modelElement(uint16_t flags, bool colourTemperature = false)
{
    FixtureModelElement element;
    element.flags = flags;
    const uint32_t last = colourTemperature ? 4 : 3;
    for (uint32_t function = 0; function <= last; ++function)
        element.parameters[function].ranges.push_back(ParamRange(0, 255, QString(), ParamRange::Proportional));
    return element;
}

// Element 0 of the mixing type mixes colour and has a colour temperature; element 1 of it
// and the plain type's only element do neither.
class SequenceRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = Archive::currentDatabase();
        m_database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        Archive::setCurrentDatabase(m_database);
        Archive::EditContext context;
        auto* mixing = new FixtureModel();
        mixing->elements = {modelElement(FixtureModelElement::CmyMixing, true), modelElement(0)};
        add<FixtureModel>(MIXING_MODEL, mixing);
        auto* plain = new FixtureModel();
        plain->elements = {modelElement(0)};
        add<FixtureModel>(PLAIN_MODEL, plain);
        for (const Archive::ObjectId id : {Group::ALL_GROUPS, Group::ALL_FIXTURES, Group::ALL_PIXEL_MATRICES}) {
            auto* group = new Group();
            group->setKind(GroupKind::BuiltIn);
            add<Group>(id, group);
        }
        context.commit();
    }

    void TearDown() override
    {
        Archive::setCurrentDatabase(m_previous);
        Archive::destroyDatabase(m_database);
    }

    template <class T>
    static void add(Archive::ObjectId id, T* object)
    {
        auto handle = Archive::ObjectPtr<T>::fromNewObject(object);
        Archive::add(T::ARRAY_ID, id, handle);
    }

    // A fixture of the model with elements first, first + 1, ... (element index = position).
    static void addFixture(Archive::ObjectId id, Archive::ObjectId model, Archive::ObjectId first, uint32_t count)
    {
        auto* fixture = new Fixture();
        fixture->fixtureType = model;
        for (uint32_t i = 0; i < count; ++i) {
            fixture->elementIds.push_back(first + i);
            auto* element = new FixtureElement();
            element->set(id, i);
            add<FixtureElement>(first + i, element);
        }
        add<Fixture>(id, fixture);
    }

    // A width x 1 matrix of plain one-element fixtures firstFixture, firstFixture + 1, ...
    // whose elements first, first + 1, ... lie at x = 0, 1, ...
    static void addRowMatrix(Archive::ObjectId matrixId, Archive::ObjectId firstFixture, Archive::ObjectId first,
                             int32_t width)
    {
        Archive::EditContext context;
        auto* matrix = new PixelMatrix();
        matrix->setSize(QSize(width, 1));
        for (int32_t x = 0; x < width; ++x) {
            addFixture(firstFixture + x, PLAIN_MODEL, first + x, 1);
            matrix->addFixture(PixmatFixtureInfo(firstFixture + x, first + x, QPoint(x, 0)));
        }
        add<PixelMatrix>(matrixId, matrix);
        Archive::edit<Group>(Group::ALL_PIXEL_MATRICES)->keys.push_back(FixOrGroupKey::pixelMatrix(matrixId));
        context.commit();
    }

    static TimelineFragment fragment(int32_t kind, int32_t start = 0, int32_t end = 10000, int32_t fade = 0)
    {
        TimelineEl record;
        record.value.setKind(kind);
        return TimelineFragment(record, -1, start, end, fade, 500);
    }

    template <class Record>
    static Record& payload(TimelineFragment& fragment)
    {
        return *fragment.timelineEl().value.record<Record>();
    }

    static Look lookOf(const LookAccumulator& accumulator)
    {
        Look look;
        accumulator.toLook(look, 0);
        return look;
    }

    static std::vector<Lkel> elementsOf(const LookAccumulator& accumulator) { return lookOf(accumulator).elements; }

    // (element, function) of every look element, in look order.
    static std::vector<std::pair<uint16_t, uint8_t>> written(const LookAccumulator& accumulator)
    {
        std::vector<std::pair<uint16_t, uint8_t>> result;
        for (const Lkel& e : elementsOf(accumulator))
            result.emplace_back(e.fixelId(), e.funcId());
        return result;
    }

    Archive::DatabaseId m_database = Archive::NO_DATABASE;
    Archive::DatabaseId m_previous = Archive::NO_DATABASE;
};

} // namespace SequenceRendererTests
