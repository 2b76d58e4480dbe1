/*
 * Covers the fixture model element: its binary and text forms, the changes made when old streams
 * are read, its validation and its queries about channels, colour, levels and slots. Old streams
 * come from writeOldElement, which repeats the layout of a given version by hand; readOld then
 * reads the bytes back under that version, with the object id and collector set as context.
 * Repairs are checked at the last version they apply to and at the next one. Validation and
 * queries work on elements built in memory, largely through param and elementWith.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QVariant>

#include "archive/legacy_streamed_data.h"
#include "lx_objects_test_support.h"
#include "output/fixture_model_element.h"
#include "stream/stream_containers.h"
#include "stream/stream_tags.h"

namespace fixture_model_element_test {

using E = FixtureModelElement;

// Builds a parameter for the tests. The highlight value 0x4242 is a marker that differs from the
// repaired values, so a check can tell whether highlights were touched.
Parameter param(int32_t type, uint16_t offset, uint16_t defaultValue = 0, bool isVirtual = false)
{
    Parameter parameter;
    parameter.type = type;
    parameter.patchOffset = offset;
    parameter.defaultValue = defaultValue;
    parameter.highlightValue = 0x4242;
    parameter.isVirtual = isVirtual;
    parameter.ranges = {ParamRange(0, type == Ltp16Bit || type == Htp16Bit ? 0xFFFF : 0xFF)};
    return parameter;
}

FixtureModelElement elementWith(std::map<uint32_t, Parameter> parameters, std::vector<PatchPointData> points,
                                uint16_t flags = 0)
{
    FixtureModelElement element;
    element.parameters = std::move(parameters);
    element.patchPoints = std::move(points);
    element.flags = flags;
    return element;
}

TEST(FixtureModelElement, ResetGivesTheDefaults)
{
    FixtureModelElement element = elementWith({{0, param(Ltp8Bit, 0)}}, {{0, 1}}, 0x55);
    element.name = QStringLiteral("x");
    element.panDeflection = 540;
    element.reset();
    EXPECT_EQ(element, FixtureModelElement());
    EXPECT_EQ(element.extraShort, 1);
    EXPECT_EQ(element.panDeflection, 360);
    EXPECT_EQ(element.tiltDeflection, 220);
    EXPECT_EQ(element.flags, 0);
    EXPECT_EQ(PatchPointData().patchGroup, 256);
    EXPECT_EQ(PatchPointData().channels, 0);
}

// Fills channels 0, 1 and 2 with one parameter, one constant and one duplicate, which matches the
// single patch point of three channels.
FixtureModelElement sampleElement()
{
    Parameter intensity = param(Ltp8Bit, 0);
    intensity.highlightValue = 0xFF;
    intensity.ranges = {ParamRange(0, 0xFF, QStringLiteral("A"), ParamRange::Proportional)};
    FixtureModelElement element = elementWith({{0, intensity}}, {{0, 3}}, E::HasWhite);
    element.name = QStringLiteral("E");
    element.index = 1;
    element.constantChannels = {{1, 0x80}};
    element.duplicateChannels = {{2, 0}};
    return element;
}

TEST(FixtureModelElement, StreamForm)
{
    const QByteArray bytes =
        lx_objects_test::binaryBytes([](OutStream& out) { Archive::writeFramed(out, sampleElement()); });
    // After tag 0072 the parameter reads type 00, offset 0000, default 0000, highlight 00ff,
    // crossfade 01, virtual 00, scaled 00 and dimmer curve 0000. HasWhite is the 0400 in the final
    // flags word.
    EXPECT_EQ(bytes.toHex(), QByteArray("0082"                                  // FixtureModelElement
                                        "00000002" "0045"                       // name
                                        "0001" "0001"                           // index, extraShort
                                        "0008" "00000001"                       // parameters: map of one
                                        "00000000"                              //   function 0
                                        "0072" "00" "0000" "0000" "00ff" "01" "00" "00" "0000"
                                        "0006" "00000001"                       //   its ranges
                                        "0071" "0000" "00ff" "00000002" "0041" "0002" "0070" "0000"
                                        "0006" "00000001" "0073" "0001" "80"    // constant channels
                                        "0006" "00000001" "012b" "0002" "0000"  // duplicate channels
                                        "0007" "00000001" "0074" "00" "0003"    // patch points
                                        "0168" "0000" "00dc" "0000"             // pan, tilt
                                        "00" "0400"));                          // extraFlag, flags

    // The target starts with function 9 and another patch point; both must be gone afterwards, so
    // reading has to replace the containers and not add to them.
    FixtureModelElement read = elementWith({{9, param(Ltp8Bit, 5)}}, {{1, 1}});
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion,
                                            [&](InStream& in) { Archive::readFramed(in, read); }));
    EXPECT_EQ(read, sampleElement());

    FixtureModelElement text;
    const QString file =
        lx_objects_test::textRoundTrip([](OutStream& out) { Archive::writeFramed(out, sampleElement()); },
                                       [&](InStream& in) { Archive::readFramed(in, text); });
    EXPECT_EQ(text, sampleElement());
    for (const char* element : {"<FixtureModelElement>", "<ConstChanInfo>", "<DuplicateChanInfo>", "<PatchPointData>"})
        EXPECT_TRUE(file.contains(QLatin1String(element))) << element;
}

// A parameter in the form of the given stream version.
void writeParameter(OutStream& out, uint16_t version, const Parameter& parameter)
{
    out.openTag(Parameter::TYPE_NUMBER, true);
    out << quint8(parameter.type) << quint16(parameter.patchOffset) << quint16(parameter.defaultValue)
        << quint16(parameter.highlightValue) << quint8(parameter.crossfade) << parameter.isVirtual
        << parameter.scaledByIntensity;
    // One extra bool sits between intensity scaling and dimmer curve here; a reader that misses it
    // takes the curve from the wrong bytes.
    if (version < 62)
        out << false;
    out << quint16(parameter.dimmerCurve) << parameter.ranges;
    out.closeTag(Parameter::TYPE_NUMBER);
}

// An element in the layout of an older stream version, with the per-element table those
// versions carried.
void writeOldElement(OutStream& out, uint16_t version, const FixtureModelElement& element,
                     const std::vector<quint16>& legacyTable = {})
{
    out.openTag(E::TYPE_NUMBER, true);
    out << element.name << quint16(element.index) << qint16(element.extraShort);
    // The map is written entry by entry, not streamed whole, so that each parameter passes through
    // writeParameter with the chosen version.
    out.openTag(StreamTag::Map, true);
    out << quint32(element.parameters.size());
    for (const auto& [functionId, parameter] : element.parameters) {
        out << quint32(functionId);
        writeParameter(out, version, parameter);
    }
    out.closeTag(StreamTag::Map);
    out << element.constantChannels;
    // Two separate spans carry duplicates, so a single lower bound would misread versions 120 to
    // 143.
    if ((version >= 114 && version <= 119) || version >= 144)
        out << element.duplicateChannels;
    if (version >= 73 && version <= 167)
        out << legacyTable;
    out.openTag(StreamTag::List, true);
    out << quint32(element.patchPoints.size());
    for (const PatchPointData& point : element.patchPoints) {
        out.openTag(PatchPointData::TYPE_NUMBER, true);
        out << quint8(point.patchGroup);
        // A filler for a field that is read and thrown away; -7 would show up if it reached the
        // channel count.
        if (version < 120)
            out << qint16(-7);
        out << quint16(point.channels);
        out.closeTag(PatchPointData::TYPE_NUMBER);
    }
    out.closeTag(StreamTag::List);
    out << quint16(element.panDeflection) << quint16(element.panOffset) << quint16(element.tiltDeflection)
        << quint16(element.tiltOffset) << element.extraFlag << quint16(element.flags);
    if (version < 62)
        out << quint16(1) << quint16(2);
    out.closeTag(E::TYPE_NUMBER);
}

// Reads an element from an old stream; the collector and ObjectId are those a project
// load supplies.
FixtureModelElement readOld(uint16_t version, const FixtureModelElement& written,
                            const std::vector<quint16>& legacyTable = {},
                            const std::shared_ptr<LegacyStreamedData>& legacy = nullptr, uint objectId = 0)
{
    // The same version goes to the layout, the writing stream and the reading stream; if they
    // differed, the reader would expect fields that were never written.
    const QByteArray bytes = lx_objects_test::binaryBytes(
        [&](OutStream& out) { writeOldElement(out, version, written, legacyTable); }, version);
    FixtureModelElement read;
    const bool consumed = lx_objects_test::readBinary(bytes, version, [&](InStream& in) {
        in.setContextValue(0, QVariant(objectId));
        if (legacy)
            in.setContextValue(2, LegacyStreamedData::toVariant(legacy));
        Archive::readFramed(in, read);
    });
    EXPECT_TRUE(consumed) << "version " << version;
    return read;
}

TEST(FixtureModelElement, DuplicateChannelsAreInVersions114To119AndFrom144)
{
    // The flags come near the end of the layout, after the lists that depend on the version, so a
    // list wrongly skipped or read would shift them away from 0x1234.
    FixtureModelElement element = elementWith({}, {{0, 2}});
    element.constantChannels = {{0, 9}};
    element.duplicateChannels = {{1, 0}};
    element.flags = 0x1234; // no repair touches an element without parameters
    struct Row
    {
        uint16_t version;
        bool hasDuplicates;
    };
    for (const Row& row : {Row{113, false}, Row{114, true}, Row{119, true}, Row{120, false}, Row{143, false},
                           Row{144, true}, Row{167, true}, Row{168, true}, Row{61, false}}) {
        // The table {1, 2, 3} is passed for every row, but the writer puts it in only for versions
        // 73 to 167. So 167 has table and duplicates side by side, and 168 has duplicates alone.
        const FixtureModelElement read = readOld(row.version, element, {1, 2, 3});
        EXPECT_EQ(read.duplicateChannels.size(), row.hasDuplicates ? 1u : 0u) << row.version;
        EXPECT_EQ(read.patchPoints, element.patchPoints) << row.version;
        EXPECT_EQ(read.constantChannels, element.constantChannels) << row.version;
        EXPECT_EQ(read.flags, 0x1234) << row.version;
    }
}

TEST(FixtureModelElement, OldPerElementTableGoesToTheCollector)
{
    FixtureModelElement element = elementWith({}, {{0, 1}});
    element.constantChannels = {{0, 1}};
    const auto legacy = std::make_shared<LegacyStreamedData>();

    readOld(100, element, {7, 8, 9}, legacy, 12);
    readOld(100, element, {5}, legacy, 13);
    readOld(100, element, {6, 6}, legacy, 13); // a later element of the same type replaces the table
    // Version 168 is the first without a table, so id 14 must not appear, not even with an empty
    // entry.
    readOld(168, element, {}, legacy, 14);     // no table any more

    const FixtureModelElementLegacy* tables = legacy->findSection<FixtureModelElementLegacy>();
    ASSERT_NE(tables, nullptr);
    const std::map<Archive::ObjectId, std::vector<uint16_t>> expected = {{12, {7, 8, 9}}, {13, {6, 6}}};
    EXPECT_EQ(tables->elementTables, expected);

    // Without a collector the table is read and dropped.
    const FixtureModelElement read = readOld(73, element, {1, 2, 3, 4});
    EXPECT_EQ(read.constantChannels, element.constantChannels);

    // Not written back.
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, read); }),
              lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, element); }));
}

TEST(FixtureModelElement, RepairsOfVersion35)
{
    const std::vector<PatchPointData> points = {{0, 3}};

    // Hue, saturation and brightness move up from warm white, cool white and hue.
    const FixtureModelElement hsb = readOld(
        35, elementWith({{23, param(Ltp8Bit, 0)}, {24, param(Ltp8Bit, 1)}, {25, param(Ltp8Bit, 2)}}, points, E::HsbMixing));
    // Each function moves up by two. 25 is both source and target, so its offset 2 has to be
    // carried to 27 before the offset 0 of 23 replaces it; otherwise a parameter would be lost.
    ASSERT_EQ(hsb.parameters.size(), 3u);
    EXPECT_EQ(hsb.parameter(25)->patchOffset, 0);
    EXPECT_EQ(hsb.parameter(26)->patchOffset, 1);
    EXPECT_EQ(hsb.parameter(27)->patchOffset, 2);

    // Warm and cool white had their places swapped.
    const FixtureModelElement swapped =
        readOld(35, elementWith({{23, param(Ltp8Bit, 0)}, {24, param(Ltp8Bit, 1)}}, points, E::WarmCoolMixing));
    EXPECT_EQ(swapped.parameter(23)->patchOffset, 1);
    EXPECT_EQ(swapped.parameter(24)->patchOffset, 0);

    // With only function 23 stored, its offset 4 goes to 24, and 23 stays in the map as an
    // unpatched parameter of no type. Code that walks the map must expect such an entry.
    const FixtureModelElement oneSided =
        readOld(35, elementWith({{23, param(Ltp8Bit, 4)}}, points, E::WarmCoolMixing));
    EXPECT_EQ(oneSided.parameter(24)->patchOffset, 4);
    ASSERT_NE(oneSided.parameter(23), nullptr);
    EXPECT_EQ(oneSided.parameter(23)->patchOffset, Parameter::NO_PATCH_OFFSET);
    EXPECT_EQ(oneSided.parameter(23)->type, ParameterTypeNotSet);

    // With the subtractive white mode, only that bit goes.
    const FixtureModelElement subtractive = readOld(
        35, elementWith({{23, param(Ltp8Bit, 0)}, {24, param(Ltp8Bit, 1)}}, points,
                        E::WarmCoolMixing | E::WhiteModeSubtractive));
    // The two repairs exclude each other: with both bits stored, the subtractive bit is cleared,
    // WarmCoolMixing stays and the offsets are not swapped.
    EXPECT_EQ(subtractive.flags, E::WarmCoolMixing);
    EXPECT_EQ(subtractive.parameter(23)->patchOffset, 0);

    // Version 36 is read as stored.
    const FixtureModelElement current =
        readOld(36, elementWith({{23, param(Ltp8Bit, 0)}, {24, param(Ltp8Bit, 1)}}, points, E::WarmCoolMixing));
    EXPECT_EQ(current.parameter(23)->patchOffset, 0);
}

TEST(FixtureModelElement, HighlightsOfVersion255AndBelow)
{
    // Each parameter has its own default, 10 to 16, besides the marker 0x4242 as highlight, so the
    // result shows where it came from: the default, the full value of the type, or no change.
    const std::map<uint32_t, Parameter> parameters = {
        {0, param(Ltp8Bit, 0, 10)},       {27, param(Ltp16Bit, 1, 11)},    {6, param(Htp8Bit, 3, 12)},
        {23, param(Ltp8Bit, 4, 13)},      {24, param(Ltp16Bit, 5, 14)},    {10, param(Ltp8Bit, 7, 15)},
        {1, param(Ltp8Bit, 0, 16, true)},
    };
    struct Row
    {
        uint16_t flags;
        uint32_t functionId;
        uint16_t highlight;
    };
    // Without flags, functions 0 and 27 get the full value of their type and the other real ones
    // their default. WarmCoolMixing adds 6, 23 and 24 to the full ones, so 24 goes from 14 to
    // 0xFFFF, while 10 keeps its default 15.
    const Row rows[] = {
        {0, 0, 0xFF},      {0, 27, 0xFFFF},   {0, 6, 12},      {0, 23, 13},    {0, 24, 14},   {0, 10, 15},
        {0, 1, 0x4242}, // virtual: left alone
        {E::WarmCoolMixing, 6, 0xFF},  {E::WarmCoolMixing, 23, 0xFF}, {E::WarmCoolMixing, 24, 0xFFFF},
        {E::WarmCoolMixing, 10, 15},
    };
    for (const Row& row : rows) {
        const FixtureModelElement read = readOld(255, elementWith(parameters, {{0, 9}}, row.flags));
        EXPECT_EQ(read.parameter(row.functionId)->highlightValue, row.highlight)
            << "function " << row.functionId << " flags " << row.flags;
    }
    const FixtureModelElement unrepaired = readOld(256, elementWith(parameters, {{0, 9}}));
    for (const auto& [functionId, parameter] : unrepaired.parameters)
        EXPECT_EQ(parameter.highlightValue, 0x4242) << functionId;
}

TEST(FixtureModelElement, LegacyHueTableElementsOfVersion269)
{
    std::map<uint32_t, Parameter> parameters;
    // Scaling is switched on for all seven, so that the checks can see it cleared on 1 to 3 and
    // kept on 0 and 40.
    for (uint32_t functionId : {0u, 1u, 2u, 3u, 5u, 6u, 40u}) {
        parameters[functionId] = param(Ltp8Bit, uint16_t(functionId));
        parameters[functionId].scaledByIntensity = true;
    }
    const uint16_t flags = E::CmyMixing | E::HueTableMixing | E::HasWhite;

    const FixtureModelElement read = readOld(269, elementWith(parameters, {{0, 41}}, flags));
    // CmyMixing is exchanged for VirtualColour while the other two bits stay, and functions 5 and
    // 6 are dropped along with it.
    EXPECT_EQ(read.flags, E::VirtualColour | E::HueTableMixing | E::HasWhite);
    EXPECT_EQ(read.functionIds(), (std::vector<uint8_t>{0, 1, 2, 3, 40}));
    for (uint32_t functionId : {1u, 2u, 3u})
        EXPECT_FALSE(read.parameter(functionId)->scaledByIntensity) << functionId;
    EXPECT_TRUE(read.parameter(0)->scaledByIntensity);
    EXPECT_TRUE(read.parameter(40)->scaledByIntensity);

    // Neither condition is enough alone: version 270 keeps the flags, and version 269 without
    // HueTableMixing keeps all seven functions.
    EXPECT_EQ(readOld(270, elementWith(parameters, {{0, 41}}, flags)).flags, flags);
    EXPECT_EQ(readOld(269, elementWith(parameters, {{0, 41}}, E::CmyMixing)).parameters.size(), 7u);
}

TEST(FixtureModelElement, Validation)
{
    FixtureModelElement onlyConstant;
    onlyConstant.constantChannels = {{0, 255}};
    onlyConstant.patchPoints = {{1, 1}};

    // 16-bit parameters take two channels, virtual ones none; duplicates and constants one each.
    FixtureModelElement balanced = elementWith(
        {{0, param(Ltp16Bit, 0)}, {1, param(Ltp8Bit, 2)}, {2, param(Ltp8Bit, 0, 0, true)}}, {{0, 2}, {1, 3}});
    // The footprint is 2 + 1 + 0 + 1 + 1 = 5 channels, for the 16-bit, the 8-bit and the virtual
    // parameter, the constant and the duplicate, against 2 + 3 in the points.
    balanced.constantChannels = {{3, 1}};
    balanced.duplicateChannels = {{4, 2}};
    // Copied step by step, so oneShort differs from balanced only by a channel (4 against 5) and
    // perPoint from oneShort only by its flag, which lifts the comparison.
    FixtureModelElement oneShort = balanced;
    oneShort.patchPoints[1].channels = 2;
    FixtureModelElement perPoint = oneShort;
    perPoint.flags = E::ChannelPerPatchPoint;

    FixtureModelElement empty;
    empty.patchPoints = {{0, 1}};
    const FixtureModelElement noPoints = elementWith({{0, param(Ltp8Bit, 0)}}, {});
    // The bad group stands in the second point, so checking only the first would let it through.
    const FixtureModelElement invalidGroup = elementWith({{0, param(Ltp8Bit, 0)}}, {{0, 1}, {-1, 1}});
    const FixtureModelElement noGroup = elementWith({{0, param(Ltp8Bit, 0)}}, {{256, 1}});
    // The channel total is right here, 1 + 0 for one parameter, so the empty point has to be found
    // on its own.
    const FixtureModelElement emptyPoint = elementWith({{0, param(Ltp8Bit, 0)}}, {{0, 1}, {0, 0}});

    struct Row
    {
        const char* what;
        const FixtureModelElement& element;
        const char* message;
    };
    const Row rows[] = {
        {"one constant channel", onlyConstant, nullptr},
        {"balanced footprint", balanced, nullptr},
        {"no content", empty, "No parameters specified"},
        {"no patch points", noPoints, "No patch points specified"},
        {"group -1", invalidGroup, "Invalid patch point specified"},
        {"group 256", noGroup, "Invalid patch point specified"},
        {"empty point", emptyPoint, "Empty patch point specified"},
        {"one channel short", oneShort, "Number of channels in element doesn't match total footprint"},
        {"one channel per point", perPoint, nullptr},
    };
    for (const Row& row : rows) {
        QString message;
        EXPECT_EQ(row.element.validate(message), row.message == nullptr) << row.what;
        EXPECT_EQ(message, row.message ? QString::fromLatin1(row.message) : QString()) << row.what;
    }
}

TEST(FixtureModelElement, ChannelCountByPatchGroup)
{
    // The points lie end to end: offset 0 belongs to group 0, offsets 1 to 3 to group 1. Group -1
    // asks for all groups, and the second argument says whether constant channels count, so the
    // constant at offset 2 takes group 1 from 3 down to 2.
    FixtureModelElement element = elementWith({}, {{0, 1}, {1, 3}});
    element.constantChannels = {{2, 0}};
    EXPECT_EQ(element.channelCount(-1, true), 4);
    EXPECT_EQ(element.channelCount(-1, false), 3);
    EXPECT_EQ(element.channelCount(1, false), 2);
    EXPECT_EQ(element.channelCount(1, true), 3);
    EXPECT_EQ(element.channelCount(0, false), 1);
    EXPECT_EQ(element.channelCount(5, true), 0);

    // A constant channel beyond every point belongs to no group.
    element.constantChannels = {{0, 0}, {9, 0}};
    // Group 0 loses its only channel to the constant at 0; the one at 9 is subtracted from
    // nothing, so group 1 stays at 3.
    EXPECT_EQ(element.channelCount(0, false), 0);
    EXPECT_EQ(element.channelCount(1, false), 3);
    EXPECT_EQ(element.patchGroupOfOffset(3), 1);
    EXPECT_EQ(element.patchGroupOfOffset(4), 256);
}

TEST(FixtureModelElement, FunctionQueries)
{
    // Ids come back as bytes, so 300 turns into 300 - 256 = 44. The result follows the map order
    // 2, 33, 300.
    FixtureModelElement element =
        elementWith({{300, param(Ltp8Bit, 0)}, {2, param(Ltp8Bit, 1)}, {33, param(Ltp8Bit, 2)}}, {{0, 3}});
    EXPECT_EQ(element.functionIds(), (std::vector<uint8_t>{2, 33, 44}));

    // Ten words of 32 bits reach up to id 319. The bit preset in word 0 must survive, as functions
    // are added to the mask and do not replace it.
    std::array<uint32_t, 10> words{};
    words[0] = 1;
    element.markFunctions(words);
    // The id divided by 32 gives the word and the remainder the bit: 2 sets 4 in word 0, making 5
    // with the preset 1; 33 sets bit 1 of word 1; 300 = 9 * 32 + 12 sets bit 12 of word 9, so the
    // full id is used here.
    EXPECT_EQ(words[0], 0x5u);
    EXPECT_EQ(words[1], 0x2u);
    EXPECT_EQ(words[9], 1u << 12);
}

TEST(FixtureModelElement, IntensityAndColour)
{
    struct Row
    {
        const char* what;
        bool hasIntensity;
        bool intensityVirtual;
        uint16_t flags;
        bool affectsColour;
    };
    // Which flags count depends on the intensity: a virtual one affects colour through CMY or hue
    // table mixing, a real one through VirtualColour. Without intensity the answer is false
    // despite the flags.
    const Row rows[] = {
        {"no intensity", false, false, E::CmyMixing | E::VirtualColour, false},
        {"virtual, CMY mixing", true, true, E::CmyMixing, true},
        {"virtual, hue tables", true, true, E::HueTableMixing, true},
        {"virtual, generated colour only", true, true, E::VirtualColour, false},
        {"real, generated colour", true, false, E::VirtualColour, true},
        {"real, CMY mixing", true, false, E::CmyMixing | E::HueTableMixing, false},
    };
    for (const Row& row : rows) {
        std::map<uint32_t, Parameter> parameters = {{1, param(Ltp8Bit, 1)}};
        if (row.hasIntensity)
            parameters[0] = param(Ltp8Bit, 0, 0, row.intensityVirtual);
        const FixtureModelElement element = elementWith(parameters, {{0, 2}}, row.flags);
        EXPECT_EQ(element.intensityAffectsColour(), row.affectsColour) << row.what;
        EXPECT_EQ(element.intensityIsVirtual(), row.hasIntensity && row.intensityVirtual) << row.what;
    }
}

TEST(FixtureModelElement, LevelsAcrossTheProportionalRange)
{
    Parameter zoom = param(Ltp8Bit, 0);
    zoom.ranges = {ParamRange(0, 9, QStringLiteral("Off"), ParamRange::SingleValue), ParamRange(10, 110)};
    Parameter inverted = param(Ltp8Bit, 1);
    inverted.ranges = {ParamRange(100, 200, QString(), ParamRange::Inverted)};
    Parameter single = param(Ltp8Bit, 2);
    single.ranges = {ParamRange(7, 7)};
    const FixtureModelElement element = elementWith({{4, zoom}, {5, inverted}, {6, single}}, {{0, 3}});

    // The result points into the element's own parameter, past the single-value range in front, so
    // it holds only as long as that list of ranges is left alone.
    EXPECT_EQ(element.proportionalRange(4), &element.parameter(4)->ranges[1]);
    EXPECT_EQ(element.proportionalRange(9), nullptr);

    struct Row
    {
        uint32_t functionId;
        uint32_t fraction;
        uint16_t value;
        uint8_t level;
    };
    // A fraction of 65536 is full. Function 4 at 32768 gives 10 + 100 / 2 = 60 and level 127, cut
    // down from 127.5. Inverted function 5 at 16384 gives 200 - 25 = 175, yet its level still
    // rises with the fraction, 63 from 63.75. The one-value range of function 6 gives 7 and level
    // 0 even at 40000, and function 9, which has no parameter, gives 0 for both.
    const Row rows[] = {
        {4, 0, 10, 0},     {4, 32768, 60, 127}, {4, 65536, 110, 255},
        {5, 0, 200, 0},    {5, 16384, 175, 63}, {5, 65536, 100, 255},
        {6, 40000, 7, 0},  {9, 40000, 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(element.valueAt(row.functionId, row.fraction), row.value) << row.functionId << " " << row.fraction;
        EXPECT_EQ(element.levelAt(row.functionId, row.fraction), row.level) << row.functionId << " " << row.fraction;
    }
}

TEST(FixtureModelElement, SlotRanges)
{
    Parameter gobo = param(Ltp8Bit, 0);
    gobo.ranges = {
        ParamRange(0, 9, QStringLiteral("open")),
        ParamRange(10, 19, QStringLiteral("Star")),
        ParamRange(20, 29, QStringLiteral("Spin+"), ParamRange::HiddenMarker),
        ParamRange(30, 39, QStringLiteral("Shake"), 0, RangeMode::Shake),
        ParamRange(40, 49, QStringLiteral("slow rnd")),
        ParamRange(50, 59, QStringLiteral("med rnd")),
        ParamRange(60, 69, QStringLiteral("fast rnd")),
        ParamRange(70, 79, QStringLiteral("Open")),
        ParamRange(80, 89, QStringLiteral("Fast Rnd")),
    };
    const FixtureModelElement element = elementWith({{12, gobo}}, {{0, 1}});
    // Left out are "open" at 0, the hidden marker at 2, the shake range at 3 and the three "rnd"
    // ranges at 4 to 6. Labels are compared with case, so "Open" and "Fast Rnd" remain as 7 and 8.
    // The second argument brings back only "open".
    EXPECT_EQ(element.slotRanges(12, false), (std::vector<int>{1, 7, 8}));
    EXPECT_EQ(element.slotRanges(12, true), (std::vector<int>{0, 1, 7, 8}));
    EXPECT_TRUE(element.slotRanges(13, true).empty());
}

} // namespace fixture_model_element_test
