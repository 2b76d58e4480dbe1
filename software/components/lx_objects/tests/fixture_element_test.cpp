/*
 * Checks how a fixture element stores its fixture, index and range label overrides, and how labels
 * are resolved against a fixture type. The stream checks build bytes by hand and pass them through
 * readElement, which supplies the object id and, if wanted, a collector for data the element
 * itself does not keep. Two layout changes matter: before version 62 a type element is embedded,
 * and before 362 patch records follow. Labels are resolved first against a type in memory and then
 * through a scratch database, where fixture, type and element index must all be found.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QVariant>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/legacy_streamed_data.h"
#include "archive/typed_access.h"
#include "devices_test_support.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "scratch_project_database.h"

namespace fixture_element_test {

using devices_test::StreamBytes;

constexpr uint elementObjectId = 17;

// Reads one element from bytes laid out as in the given stream version. Leftover bytes fail the
// test, which catches a field that was skipped or read with the wrong width.
FixtureElement readElement(const QByteArray& bytes, uint16_t version,
                           const std::shared_ptr<LegacyStreamedData>& collector = nullptr)
{
    FixtureElement element;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, version, [&](InStream& in) {
        // Context values have to be in place before the read: slot 0 carries the object id under
        // which the collector files patch records and the embedded type element.
        in.setContextValue(0, QVariant(elementObjectId));
        if (collector)
            in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(collector));
        element.read(in);
    })) << "bytes left over at version " << version;
    return element;
}

TEST(FixtureElement, ResetAndSet)
{
    FixtureElement element;
    EXPECT_EQ(element.fixtureId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(element.elementIndex(), 0u);
    // Fixture, index and overrides are moved off their defaults first, so that reset has something
    // to undo.
    element.set(4, 9);
    element.setRangeLabelOverride(11, 0, QStringLiteral("Red"));
    EXPECT_EQ(element.fixtureId(), 4u);
    EXPECT_EQ(element.elementIndex(), 9u);
    element.reset();
    EXPECT_EQ(element.fixtureId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(element.elementIndex(), 0u);
    EXPECT_TRUE(element.allRangeLabelOverrides().empty());
}

TEST(FixtureElement, OverridesAreOrderedByFunctionThenRange)
{
    FixtureElement element;
    element.setRangeLabelOverride(13, 0, QStringLiteral("Star"));
    element.setRangeLabelOverride(11, 7, QStringLiteral("Blue"));
    // As a signed number this id would be -1 and sort first, so it tells the two orders apart.
    element.setRangeLabelOverride(0xFFFFFFFF, 0, QStringLiteral("High"));
    element.setRangeLabelOverride(11, 1, QStringLiteral("Red"));
    EXPECT_EQ(element.rangeLabelOverride(11, 7), QStringLiteral("Blue"));
    EXPECT_EQ(element.rangeLabelOverride(11, 2), QString());
    EXPECT_EQ(element.rangeLabelOverrides(11),
              (std::map<uint32_t, QString>{{1, QStringLiteral("Red")}, {7, QStringLiteral("Blue")}}));
    EXPECT_TRUE(element.rangeLabelOverrides(12).empty());
    // Unsigned order: the largest function id comes last.
    EXPECT_EQ(element.allRangeLabelOverrides().rbegin()->first.first, 0xFFFFFFFFu);
}

TEST(FixtureElement, WritesFixtureIndexAndOverrides)
{
    FixtureElement element;
    element.set(3, 2);
    element.setRangeLabelOverride(13, 0, QStringLiteral("Star"));
    element.setRangeLabelOverride(11, 1, QStringLiteral("Red"));
    const QByteArray expected = StreamBytes()
                                    .u32(3)          // fixtureId
                                    .u16(2)          // elementIndex
                                    .tag(8).u32(2)   // the map, by (function, range)
                                    .tag(16).u32(11).u32(1).string(QStringLiteral("Red"))
                                    .tag(16).u32(13).u32(0).string(QStringLiteral("Star"));
    EXPECT_EQ(devices_test::bytesOf(element), expected);

    const FixtureElement read = readElement(expected, currentStreamVersion);
    EXPECT_EQ(read.fixtureId(), 3u);
    EXPECT_EQ(read.elementIndex(), 2u);
    EXPECT_EQ(read.allRangeLabelOverrides(), element.allRangeLabelOverrides());

    const FixtureElement copy = devices_test::textCopy(element);
    EXPECT_EQ(devices_test::bytesOf(copy), expected);
}

// Two legacy patch records framed by type 129 in a set value.
void appendLegacyPatch(StreamBytes& bytes)
{
    // A list of two records. The numbers follow the order of PatchRecord's arguments, so the first
    // one reads back as PatchRecord(5, 0, 10, 3).
    bytes.tag(9).u32(2);
    bytes.tag(129).u32(5).u32(0).u16(10).u16(3);
    bytes.tag(129).u32(5).u32(1).u16(0).u16(2);
}

TEST(FixtureElement, PatchRecordsOfStreamsBefore362GoToTheCollector)
{
    // 361 and 362 sit on either side of the change: from 362 on no record bytes follow the empty
    // map. 61 is left out because its layout differs further.
    for (const uint16_t v : {uint16_t(62), uint16_t(361), uint16_t(362), currentStreamVersion}) {
        SCOPED_TRACE(v);
        StreamBytes bytes;
        bytes.u32(5).u16(1).tag(8).u32(0);
        if (v < 362)
            appendLegacyPatch(bytes);
        const auto collector = std::make_shared<LegacyStreamedData>();
        // Records already filed for the element stay before those read now.
        collector->section<FixtureElementLegacySection>().patchRecords[elementObjectId] = {PatchRecord(9, 9, 9, 9)};

        const FixtureElement read = readElement(bytes, v, collector);
        EXPECT_EQ(read.elementIndex(), 1u);
        const std::vector<PatchRecord>& records =
            collector->findSection<FixtureElementLegacySection>()->patchRecords.at(elementObjectId);
        if (v < 362) {
            EXPECT_EQ(records, (std::vector<PatchRecord>{PatchRecord(9, 9, 9, 9), PatchRecord(5, 0, 10, 3),
                                                         PatchRecord(5, 1, 0, 2)}));
        } else {
            // Only the record filed beforehand is there, so the read neither added to the list nor
            // cleared it.
            EXPECT_EQ(records.size(), 1u);
        }
    }
}

// A fixture-type parameter at stream version 61, framed by 114, with its ranges as
// (low, high, label, modes).
struct OldRange
{
    uint16_t low;
    uint16_t high;
    const char* label;
    uint16_t modes;
};

// Writes one parameter by hand with neutral values, since only its ranges matter to the label
// checks. In order come type, patch offset, default value, highlight value, crossfade, virtual
// flag and intensity scaling.
void appendOldParameter(StreamBytes& bytes, std::initializer_list<OldRange> ranges)
{
    bytes.tag(114).u8(0).u16(0).u16(0).u16(0).u8(1).boolean(false).boolean(false);
    bytes.boolean(false); // dropped before 62
    bytes.u16(0);
    bytes.tag(6).u32(uint32_t(ranges.size()));
    for (const OldRange& range : ranges)
        bytes.tag(113).u16(range.low).u16(range.high).string(QString::fromLatin1(range.label)).u16(0).tag(112).u16(
            range.modes);
}

TEST(FixtureElement, Before62TheEmbeddedTypeElementGivesIndexAndLabels)
{
    const uint16_t v = 61;
    StreamBytes bytes;
    // Here the fixture id is followed directly by the type element, not by an element index; index
    // 4 is taken from inside that element.
    bytes.u32(5);
    // The fixture-type element framed by 130, in its version 61 layout.
    bytes.tag(130).string(QStringLiteral("E")).u16(4).u16(1);
    bytes.tag(8).u32(2);
    bytes.u32(11);
    // The keys use the positions in this list: "Red" becomes (11, 0), "Blue" becomes (11, 1), and
    // "Spin" is dropped for its mode 4.
    appendOldParameter(bytes, {{0, 9, "Red", 0}, {10, 19, "Blue", 0}, {20, 255, "Spin", 4}});
    // This range is unmoded too, yet function 12 yields no override, so a filter on the function
    // is needed besides the one on modes.
    bytes.u32(12);
    appendOldParameter(bytes, {{0, 255, "Other", 0}});
    bytes.tag(6).u32(0);                                  // constant channels
    bytes.tag(7).u32(1).tag(116).u8(0).u16(0).u16(2);      // one patch point
    bytes.u16(360).u16(0).u16(220).u16(0).boolean(false).u16(0);
    bytes.u16(0).u16(0);                                  // dropped before 62
    appendLegacyPatch(bytes);

    const auto collector = std::make_shared<LegacyStreamedData>();
    const FixtureElement read = readElement(bytes, v, collector);
    EXPECT_EQ(read.fixtureId(), 5u);
    EXPECT_EQ(read.elementIndex(), 4u);
    // Only unmoded ranges of the wheel functions, by their position in the list.
    EXPECT_EQ(read.allRangeLabelOverrides(),
              (FixtureElement::RangeLabels{{{11, 0}, QStringLiteral("Red")}, {{11, 1}, QStringLiteral("Blue")}}));

    // Besides giving index and labels, the embedded type element is kept in the collector under
    // the object id, next to the two patch records.
    const FixtureElementLegacySection* section = collector->findSection<FixtureElementLegacySection>();
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->elements.count(elementObjectId), 1u);
    EXPECT_EQ(section->elements.at(elementObjectId).name, QStringLiteral("E"));
    EXPECT_EQ(section->patchRecords.at(elementObjectId).size(), 2u);

    // Without a collector the stream reads alike.
    EXPECT_EQ(readElement(bytes, v).allRangeLabelOverrides(), read.allRangeLabelOverrides());
}

// A wheel with "open", an unlabelled slot, "Red", "Red Blue", "Blue", a moded range and
// a lower-case "red".
FixtureModelElement wheelElement()
{
    // Overrides address a range by its place in this list, not by its values: 0 is "open" and 6 is
    // "red".
    Parameter wheel;
    wheel.ranges = {ParamRange(0, 9, QStringLiteral("open")),      ParamRange(10, 19, QString()),
                    ParamRange(20, 29, QStringLiteral("Red")),     ParamRange(30, 39, QStringLiteral("Red Blue")),
                    ParamRange(40, 49, QStringLiteral("Blue")),    ParamRange(50, 59, QStringLiteral("Spin"), 0, 4),
                    ParamRange(60, 69, QStringLiteral("red"))};
    FixtureModelElement element;
    element.parameters[11] = wheel;
    return element;
}

TEST(FixtureElement, RangeLabelsTakeTheOverrideOfTheFirstMatchingSlot)
{
    // Range 3, "Red Blue", begins with the label of slot 2, "Red". That slot's override "Green"
    // replaces the matching part and the rest stays, giving "Green Blue".
    const FixtureModelElement type = wheelElement();
    FixtureElement plain;
    FixtureElement labelled;
    labelled.setRangeLabelOverride(11, 1, QStringLiteral("Unnamed"));
    labelled.setRangeLabelOverride(11, 2, QStringLiteral("Green"));
    // Never shown: "Red" comes first for "Red Blue".
    labelled.setRangeLabelOverride(11, 3, QStringLiteral("Purple"));
    // Slot 2 still matches "Red Blue" first but has no override, so the search ends there and the
    // label stays as it is; "Purple" on slot 3 is not used.
    FixtureElement secondOnly;
    secondOnly.setRangeLabelOverride(11, 3, QStringLiteral("Purple"));

    struct Row
    {
        const char* what;
        const FixtureElement* element;
        uint32_t function;
        uint32_t range;
        QString shown;
    };
    // Asking beyond the seven ranges, or for a function the type lacks, gives an empty string
    // rather than a failure.
    const Row rows[] = {
        {"no overrides: the type's label", &plain, 11, 3, QStringLiteral("Red Blue")},
        {"open is no slot", &labelled, 11, 0, QStringLiteral("open")},
        {"an unlabelled slot shows its own label", &labelled, 11, 1, QStringLiteral("Unnamed")},
        {"the slot itself", &labelled, 11, 2, QStringLiteral("Green")},
        {"a longer label keeps its tail", &labelled, 11, 3, QStringLiteral("Green Blue")},
        {"the first matching slot decides", &secondOnly, 11, 3, QStringLiteral("Red Blue")},
        {"a slot without override", &labelled, 11, 4, QStringLiteral("Blue")},
        {"a moded range is no slot", &labelled, 11, 5, QStringLiteral("Spin")},
        {"labels compare case-sensitively", &labelled, 11, 6, QStringLiteral("red")},
        {"a range beyond the list", &labelled, 11, 7, QString()},
        {"a function without parameter", &labelled, 12, 0, QString()},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.element->rangeLabel(type, row.function, row.range), row.shown) << row.what;
}

// Gives each test a database with one fixture type of two elements and one fixture of that type,
// so that labels can be looked up by id.
class ElementProject : public ::testing::Test
{
protected:
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

    void SetUp() override
    {
        // Both objects are created while this context is open and go in with one commit; the
        // lookups in the tests depend on it.
        Archive::EditContext context(m_scratch.id());
        auto type = Archive::create<FixtureModel>(m_scratch.id());
        // The wheel sits at index 1 behind a default element, so a lookup that ignored the element
        // index would find no function 11.
        type->elements = {FixtureModelElement(), wheelElement()};
        auto fixture = Archive::create<Fixture>(m_scratch.id());
        fixture->fixtureType = type->objectId();
        m_fixtureId = fixture->objectId();
        context.commit();
    }

    Archive::ObjectId m_fixtureId = Archive::INVALID_OBJECT;
};

TEST_F(ElementProject, RangeLabelsNeedFixtureTypeAndElement)
{
    FixtureElement element;
    element.setRangeLabelOverride(11, 2, QStringLiteral("Green"));
    element.set(m_fixtureId, 1);
    EXPECT_EQ(element.rangeLabel(11, 3, m_scratch.id()), QStringLiteral("Green Blue"));

    element.set(m_fixtureId, 2);
    EXPECT_EQ(element.rangeLabel(11, 3, m_scratch.id()), QString()) << "an element index beyond the type";
    element.set(m_fixtureId + 1, 1);
    EXPECT_EQ(element.rangeLabel(11, 3, m_scratch.id()), QString()) << "no such fixture";

    {
        Archive::EditContext context(m_scratch.id());
        Archive::remove(Fixture::ARRAY_ID, Archive::get(Fixture::ARRAY_ID, m_fixtureId, m_scratch.id()),
                        m_scratch.id());
        context.commit();
    }
    // Back to the index that worked, so that the removed fixture is the only reason left for an
    // empty label.
    element.set(m_fixtureId, 1);
    EXPECT_EQ(element.rangeLabel(11, 3, m_scratch.id()), QString()) << "a deleted fixture";
}

} // namespace fixture_element_test
