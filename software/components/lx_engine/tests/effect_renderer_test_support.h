#pragma once

// A project database with two fixture types and the builders' inputs, for the tests of the
// effect renderers.

#include <gtest/gtest.h>

#include <vector>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "framebuilding/element_target_set.h"
#include "framebuilding/look_accumulator.h"
#include "groups/group.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/pixel_matrix.h"
#include "programming/timeline_fragment.h"
#include "scratch_project_database.h"

namespace effect_renderer_test {

// Element 0 mixes colour and has a colour temperature; element 1 has Intensity only.
constexpr Archive::ObjectId MIXING_MODEL = 1;

inline RGBData colour(uint8_t r, uint8_t g, uint8_t b, uint8_t level = RGBData::NEUTRAL_LEVEL, uint8_t alpha = 255)
{
    return RGBData(r, g, b, alpha, level, RGBData::COMPLETE);
}

// A fixture type element with Intensity and, by the flags, the colour functions, each over
// 0..255 (cyan inverted when asked).
inline FixtureModelElement modelElement(uint16_t flags, bool colourTemperature = false, bool invertedCyan = false)
{
    FixtureModelElement element;
    element.flags = flags;
    const uint32_t last = colourTemperature ? 4 : flags != 0 ? 3 : 0;
    for (uint32_t function = 0; function <= last; ++function) {
        uint16_t rangeFlags = ParamRange::Proportional;
        if (function == 1 && invertedCyan)
            rangeFlags |= ParamRange::Inverted;
        element.parameters[function].ranges.push_back(ParamRange(0, 255, QString(), rangeFlags));
    }
    return element;
}

// What the tests read of a look element.
struct Written
{
    uint16_t element;
    uint8_t function;
    bool operator==(const Written&) const = default;
};

class EffectRendererTest : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        Archive::EditContext context;
        auto* mixing = new FixtureModel();
        mixing->elements = {modelElement(FixtureModelElement::CmyMixing, true), modelElement(0)};
        add<FixtureModel>(MIXING_MODEL, mixing);
        for (const Archive::ObjectId id : {Group::ALL_GROUPS, Group::ALL_FIXTURES, Group::ALL_PIXEL_MATRICES}) {
            auto* group = new Group();
            group->setKind(GroupKind::BuiltIn);
            add<Group>(id, group);
        }
        context.commit();
    }


    template <class T>
    static void add(Archive::ObjectId id, T* object)
    {
        addNewObject(id, object);
    }

    // A fixture of the mixing type with elements first (mixing) and first + 1 (Intensity
    // only), committed.
    static void addFixture(Archive::ObjectId id, Archive::ObjectId first)
    {
        Archive::EditContext context;
        auto* fixture = new Fixture();
        fixture->fixtureType = MIXING_MODEL;
        for (uint32_t i = 0; i < 2; ++i) {
            fixture->elementIds.push_back(first + i);
            auto* element = new FixtureElement();
            element->set(id, i);
            add<FixtureElement>(first + i, element);
        }
        add<Fixture>(id, fixture);
        context.commit();
    }

    // A width x 1 pixel matrix with the given fixture elements in its cells, committed.
    static void addMatrix(Archive::ObjectId id, Archive::ObjectId fixture, const std::vector<uint32_t>& elements)
    {
        Archive::EditContext context;
        auto* matrix = new PixelMatrix();
        matrix->setSize(QSize(int(elements.size()), 1));
        for (size_t x = 0; x < elements.size(); ++x)
            matrix->addFixture(PixmatFixtureInfo(fixture, elements[x], QPoint(int(x), 0)));
        add<PixelMatrix>(id, matrix);
        Archive::edit<Group>(Group::ALL_PIXEL_MATRICES)->keys = {FixOrGroupKey::pixelMatrix(uint16_t(id))};
        context.commit();
    }

    static TimelineFragment fragment(int32_t kind, int32_t start = 0, int32_t end = 10000)
    {
        TimelineEl record;
        record.value.setKind(kind);
        return TimelineFragment(record, -1, start, end, 0, 500);
    }

    template <class Record>
    static Record& payload(TimelineFragment& fragment)
    {
        return *fragment.timelineEl().value.record<Record>();
    }

    static ElementTargetSet listSet(std::vector<uint32_t> elements)
    {
        ElementTargetSet set{TimelineEl()};
        set.elements = std::move(elements);
        return set;
    }

    // The look elements of the accumulator in key order.
    static std::vector<Lkel> elementsOf(const LookAccumulator& accumulator)
    {
        Look look;
        accumulator.toLook(look, 0);
        return look.elements;
    }

    static std::vector<Written> writtenOf(const LookAccumulator& accumulator)
    {
        std::vector<Written> written;
        for (const Lkel& e : elementsOf(accumulator))
            written.push_back({e.fixelId(), e.funcId()});
        return written;
    }

};

} // namespace effect_renderer_test
