/*
 * Tests a fixture model as a whole: its defaults, its stream layout now and in older versions, its
 * validation, its queries, the conversion to hue tables and the writing of default levels. Small
 * builders make parameters, elements and models, and the tests alter one detail at a time. The
 * stream tests write a model to bytes and read it back, with writeOldModel laying out older
 * versions by hand so that the reader's upgrades can be checked. The conversion and level tests
 * depend on patch offsets, since these decide the order of hue tables and the channel each value
 * lands on.
 */
#include <gtest/gtest.h>

#include <QtCore/QtGlobal>

#include "lx_objects_test_support.h"
#include "output/built_in_tables.h"
#include "output/fixture_model.h"
#include "stream/stream_containers.h"
#include "stream/stream_tags.h"
#include "stream/type_registry.h"

namespace fixture_model_test {

using E = FixtureModelElement;

const QUuid sampleUuid(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"));

// The highlight value 0x4242 is a marker: it is neither zero nor full, so a test can tell whether
// reading a stream replaced it.
Parameter param(int32_t type, uint16_t offset, bool isVirtual = false)
{
    Parameter parameter;
    parameter.type = type;
    parameter.patchOffset = offset;
    parameter.isVirtual = isVirtual;
    parameter.highlightValue = 0x4242;
    // One range covers the whole type, 0 to 0xFFFF for the two 16-bit types and 0 to 0xFF for the
    // others. Conversion to hue tables refuses a parameter with more than one range.
    parameter.ranges = {ParamRange(0, type == Ltp16Bit || type == Htp16Bit ? 0xFFFF : 0xFF)};
    return parameter;
}

// Neither the index nor the name is set here; tests that need them assign them afterwards. Offsets
// and patch points are taken as given, so the caller has to make them agree.
FixtureModelElement elementWith(std::map<uint32_t, Parameter> parameters, std::vector<PatchPointData> points,
                                uint16_t flags = 0)
{
    FixtureModelElement element;
    element.parameters = std::move(parameters);
    element.patchPoints = std::move(points);
    element.flags = flags;
    return element;
}

// Fills in what validation asks of every model, a name, a key, a class, a size and one geometry
// point per element, so that a test can break a single rule. The points are counted for all
// elements, so a hidden element needs its geometry adjusted by the caller.
FixtureModel modelWith(int32_t modelClass, std::vector<FixtureModelElement> elements)
{
    FixtureModel model;
    model.spec.name = QStringLiteral("Type");
    model.spec.key = FixtureModelKey(3, 4, 5);
    model.spec.modelClass = modelClass;
    model.spec.setElementSize(100, 100);
    // Has to come before the move on the next line, which would leave no dependable element count.
    model.spec.geometry.assign(elements.size(), {0, 0});
    model.elements = std::move(elements);
    return model;
}

// Compares member by member so that a failure names the part that differs. The object id is not
// compared.
void expectSameModel(const FixtureModel& read, const FixtureModel& written)
{
    EXPECT_EQ(read.spec, written.spec);
    EXPECT_EQ(read.manufacturerName, written.manufacturerName);
    EXPECT_EQ(read.elements, written.elements);
    EXPECT_EQ(read.patchMap, written.patchMap);
    EXPECT_EQ(read.patchGroupNames, written.patchGroupNames);
    EXPECT_EQ(read.hueTables, written.hueTables);
    EXPECT_EQ(read.definitionResource, written.definitionResource);
    EXPECT_EQ(read.definitionFile, written.definitionFile);
}

TEST(FixtureModel, RegisteredNames)
{
    struct Row
    {
        int32_t number;
        const char* name;
    };
    // These numbers open the frames in the binary form: 230 appears there as 00e6 and 121 as 0079.
    // Renumbering a type would make existing streams unreadable.
    const Row rows[] = {
        {115, "ConstChanInfo"}, {116, "PatchPointData"}, {121, "FixtureModelSpec"}, {123, "Function"},
        {124, "PatchMapEntry"}, {130, "FixtureModelElement"}, {208, "CrossfadePath"}, {209, "FxTable"},
        {210, "DimmerCurve"},   {230, "FixtureModel"},   {270, "HueTable"},          {297, "RdmKey"},
        {299, "DuplicateChanInfo"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Archive::TypeRegistry::typeName(row.number), QString::fromLatin1(row.name)) << row.number;
    EXPECT_EQ(FixtureModel::ARRAY_ID, 34);
}

TEST(FixtureModel, NewTypesHoldTheDefaults)
{
    const FixtureModel model;
    EXPECT_FALSE(model.spec.key.isSet());
    EXPECT_FALSE(model.spec.uuid.isNull());
    // Each new spec generates its own uuid, so two default models never compare equal through it.
    // Tests that compare bytes assign a fixed one.
    EXPECT_NE(FixtureModelSpec().uuid, model.spec.uuid);
    EXPECT_EQ(model.spec.shape, 1);
    // 0xFFFF stands for a size that was not set, and validation refuses a model that still has it.
    EXPECT_EQ(model.spec.elementWidth, 0xFFFF);
    EXPECT_EQ(model.spec.personality, 0xFFFF);
    EXPECT_EQ(model.spec.generator, 0xFFFF);
    EXPECT_EQ(model.spec.geometry, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
    EXPECT_EQ(model.objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(PatchMapEntry().patchGroup, 256);
    EXPECT_EQ(PatchMapEntry().patchIndex, 0xFFFF);
    EXPECT_EQ(HueTable().white, 255);

    FixtureModelSpec spec;
    // setElementSize clamps each side to 40 to 10240, so 10 becomes 40 and 20000 becomes 10240.
    // Values inside the limits pass unchanged. Assigning elementWidth directly skips the clamp.
    spec.setElementSize(10, 20000);
    EXPECT_EQ(spec.elementWidth, 40);
    EXPECT_EQ(spec.elementHeight, 10240);
    spec.setElementSize(600, 41);
    EXPECT_EQ(spec.elementWidth, 600);
    EXPECT_EQ(spec.elementHeight, 41);
}

// Small enough for its bytes to be spelled out, with the uuid fixed because a generated one would
// differ on each run. It has a patch map entry but no elements, which streaming accepts although
// validation would not.
FixtureModel sampleModel()
{
    FixtureModel model;
    model.spec.key = FixtureModelKey(3, 4, 5);
    model.spec.rdmKeys = {RdmKey(0x1234, 0x56, 1)};
    model.spec.uuid = sampleUuid;
    // The flag has no byte of its own in the stream: it is written as a suffix to the name, so "M"
    // goes out as "M (Legacy)".
    model.spec.legacy = true;
    model.spec.name = QStringLiteral("M");
    model.spec.modelClass = ModelClassLed;
    model.spec.shape = FixtureModelSpec::Square;
    model.spec.elementWidth = 600;
    model.spec.elementHeight = 600;
    // Coordinates carry 16 fraction bits, so this is the point (1, 2).
    model.spec.geometry = {{0x10000, 0x20000}};
    model.spec.dimmerCurve = 7;
    model.spec.personality = 2;
    model.spec.generator = 0x0103;
    model.manufacturerName = QStringLiteral("X");
    model.patchMap = {{1, 0}};
    model.patchGroupNames = {{0, QStringLiteral("Intensity")}};
    model.definitionResource = QUuid();
    return model;
}

TEST(FixtureModel, StreamForm)
{
    const QByteArray bytes = lx_objects_test::binaryBytes([](OutStream& out) { writeStreamValue(out, sampleModel()); });
    // Frames have an opening tag but neither a length nor a closing mark in binary, so one field
    // of the wrong width shifts everything after it. String lengths count bytes: the ten
    // characters of "M (Legacy)" take 20, written as 00000014. A null string is ffffffff with no
    // characters.
    EXPECT_EQ(bytes.toHex(),
              QByteArray("00e6"                                            // FixtureModel
                         "0079"                                            // FixtureModelSpec
                         "01a5" "0003" "0004" "0005"                       //   key
                         "0009" "00000001" "0129" "1234" "0056" "01"       //   RDM keys
                         "00112233445566778899aabbccddeeff"                //   uuid
                         "00000014" "004d00200028004c00650067006100630079" "0029" // "M (Legacy)"
                         "04" "00"                                         //   class, shape
                         "0258" "0258"                                     //   element size
                         "0006" "00000001" "0010" "00010000" "00020000"    //   geometry
                         "0000000000000000" "07" "0002" "0103"             //   extra, curve, personality, generator
                         "00000002" "0058"                                 // manufacturer name
                         "0006" "00000000"                                 // elements
                         "0006" "00000001" "007c" "01" "0000"              // patch map
                         "0008" "00000001" "00000000"                      // patch group names
                         "00000012" "0049006e00740065006e0073006900740079"
                         "0006" "00000000"                                 // hue tables
                         "00000000000000000000000000000000" "ffffffff"));  // definition resource and file

    FixtureModel read;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { readStreamValue(in, read); }));
    expectSameModel(read, sampleModel());
    // The suffix has to turn back into the flag and leave the name, or a second write would add it
    // twice.
    EXPECT_TRUE(read.spec.legacy);
    EXPECT_EQ(read.spec.name, QStringLiteral("M"));
}

TEST(HueTable, StreamForm)
{
    HueTable table;
    table.functionId = 7;
    table.name = QStringLiteral("R");
    table.white = 0;
    table.levels[0] = 1;
    table.levels[2047] = 2;
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, table); });
    // The parts are the frame tag, function id, name (a length of four bytes plus one two-byte
    // character), white, array tag, level count and 2048 levels. The first six add up to 19 bytes,
    // so the levels begin at offset 19.
    ASSERT_EQ(bytes.size(), 2 + 4 + 6 + 1 + 2 + 4 + 2048);
    EXPECT_EQ(bytes.left(19).toHex(), QByteArray("010e" "00000007" "00000002" "0052" "00" "0022" "00000800"));
    EXPECT_EQ(bytes.mid(19, 1).toHex(), QByteArray("01"));
    EXPECT_EQ(bytes.right(1).toHex(), QByteArray("02"));

    // More than 2048 levels is a damaged stream.
    QByteArray tooLong = bytes;
    // The count sits at offset 15, after 2 + 4 + 6 + 1 + 2 bytes, and becomes 2049. The byte
    // appended next supplies the extra level, so the exception comes from the count and not from
    // running out of data.
    tooLong.replace(15, 4, QByteArray::fromHex("00000801"));
    tooLong.append('\0');
    HueTable read;
    EXPECT_THROW(lx_objects_test::readBinary(tooLong, currentStreamVersion,
                                             [&](InStream& in) { Archive::readFramed(in, read); }),
                 std::runtime_error);

    // Fewer levels leave the rest at zero.
    HueTable shorter;
    // Writes the frame by hand, because a HueTable cannot hold fewer than 2048 levels.
    const QByteArray few = lx_objects_test::binaryBytes([](OutStream& out) {
        out.openTag(270, true);
        out << quint32(9) << QStringLiteral("G") << quint8(3);
        out << std::array<quint8, 2>{5, 6};
        out.closeTag(270);
    });
    // Without old contents the test could not tell levels that were cleared from levels that were
    // skipped.
    shorter.levels.fill(9);
    EXPECT_TRUE(lx_objects_test::readBinary(few, currentStreamVersion,
                                            [&](InStream& in) { Archive::readFramed(in, shorter); }));
    EXPECT_EQ(shorter.levels[1], 6);
    EXPECT_EQ(shorter.levels[2], 0);
    EXPECT_EQ(shorter.levels[2047], 0);
}

// Gives nearly every member a value unlike its default, so that a member lost in streaming or
// cloning shows. The first element fills five channels: pan on 0 and 1, intensity on 2, a constant
// on 3 and on 4 a duplicate of channel 2.
FixtureModel richModel()
{
    FixtureModel model = sampleModel();
    model.spec.legacy = false;
    model.spec.rdmKeys = {RdmKey(1, 2, 3), RdmKey(1, 1, 9)};
    model.spec.extraValue = 0x0102030405060708ull;
    Parameter pan = param(Ltp16Bit, 0);
    // Replaces the plain range with a named one, so that the range's text and mode also travel
    // through the stream.
    pan.ranges = {ParamRange(0, 0xFFFF, QStringLiteral("Pan"), ParamRange::Proportional, RangeMode::Continuous)};
    FixtureModelElement first = elementWith({{0, param(Ltp8Bit, 2)}, {9, pan}}, {{1, 2}, {0, 1}}, E::HasWhite);
    first.name = QStringLiteral("Head");
    first.constantChannels = {{3, 200}};
    first.duplicateChannels = {{4, 2}};
    first.patchPoints[0].channels = 2;
    first.patchPoints.push_back({5, 2});
    first.extraFlag = true;
    first.extraShort = -4;
    FixtureModelElement second = elementWith({{40, param(Ltp8Bit, 0)}}, {{0, 1}}, E::Hidden);
    second.index = 1;
    model.elements = {first, second};
    model.patchMap = {{1, 1}, {0, 0}};
    model.patchGroupNames = {{0, QStringLiteral("Intensity")}, {1, QStringLiteral("Fixture")}, {5, QStringLiteral("Beam")}};
    HueTable table;
    table.functionId = 40;
    table.name = QStringLiteral("Lime");
    table.white = 17;
    // Multiplying by 7 and keeping the low byte varies the levels, so shifted or truncated data
    // does not match: position 37 gives 259, stored as 3.
    for (int i = 0; i < HueTable::POSITIONS; ++i)
        table.levels[i] = uint8_t(i * 7);
    model.hueTables = {table};
    model.definitionResource = sampleUuid;
    model.definitionFile = QStringLiteral("custom.txt");
    return model;
}

TEST(FixtureModel, RoundTripsInBothForms)
{
    const FixtureModel model = richModel();
    FixtureModel binary;
    EXPECT_TRUE(lx_objects_test::readBinary(
        lx_objects_test::binaryBytes([&](OutStream& out) { writeStreamValue(out, model); }), currentStreamVersion,
        [&](InStream& in) { readStreamValue(in, binary); }));
    expectSameModel(binary, model);

    FixtureModel text;
    const QString file = lx_objects_test::textRoundTrip([&](OutStream& out) { writeStreamValue(out, model); },
                                                        [&](InStream& in) { readStreamValue(in, text); });
    expectSameModel(text, model);
    for (const char* element : {"<FixtureModel>", "<FixtureModelSpec>", "<RdmKey>", "<PatchMapEntry>", "<HueTable>"})
        EXPECT_TRUE(file.contains(QLatin1String(element))) << element;

    // clone() hands over a new object through the base class, and the unique_ptr takes ownership.
    // The cast proves that the copy kept its full type.
    std::unique_ptr<Archive::ObjectBase> copy(model.clone());
    auto* clone = dynamic_cast<FixtureModel*>(copy.get());
    ASSERT_NE(clone, nullptr);
    expectSameModel(*clone, model);
}

// What a stream of an older version held, beside the model's fields.
struct OldForm
{
    // Up to version 299 the reader multiplies stored sizes by ten, so 60 becomes 600; from 300 on
    // it stays 60.
    uint16_t storedWidth = 60;
    uint16_t storedHeight = 60;
    // Geometry points in whole units (shifted by 16 when read).
    std::vector<std::pair<quint16, quint16>> geometry = {{1, 2}};
};

// A fixture type in the layout of an older stream version (elements in their current
// form, which versions from 168 share).
void writeOldModel(OutStream& out, uint16_t version, const FixtureModel& model, const OldForm& old = {})
{
    const FixtureModelSpec& spec = model.spec;
    out.openTag(FixtureModel::TYPE_NUMBER, true);
    out.openTag(FixtureModelSpec::TYPE_NUMBER, true);
    // Six bits hold the mode, so model 4 and mode 5 give 4 * 64 + 5 = 261. A mode of 64 or more
    // would carry into the model, so models written in the two-value form need modes up to 63.
    const uint16_t legacyModelNumber = uint16_t(spec.key.modelId() * 64 + spec.key.modeId());
    // From 264 on the key has its own frame, but the third value came only with 266. Versions 264
    // and 265 therefore write a frame around two values.
    if (version >= 264) {
        out.openTag(FixtureModelKey::TYPE_NUMBER, true);
        if (version >= 266)
            out << quint16(spec.key.manufacturerId()) << quint16(spec.key.modelId()) << quint16(spec.key.modeId());
        else
            out << quint16(spec.key.manufacturerId()) << legacyModelNumber;
        out.closeTag(FixtureModelKey::TYPE_NUMBER);
    } else {
        out << quint16(spec.key.manufacturerId()) << legacyModelNumber;
    }
    if (version >= 110) {
        out << spec.rdmKeys;
    } else {
        // These versions have room for exactly one key and write it without a frame. A model
        // without RDM keys still fills the space, with a default key.
        const RdmKey key = spec.rdmKeys.empty() ? RdmKey() : *spec.rdmKeys.begin();
        out << quint16(key.manufacturerId) << quint16(key.deviceModelId) << quint8(key.personality);
    }
    if (version >= 7)
        out << spec.uuid;
    // The name goes out exactly as it is, without the suffix that the current writer adds for the
    // legacy flag. A test that wants the suffix puts it into the name.
    out << spec.name << quint8(spec.modelClass) << quint8(spec.shape) << old.storedWidth << old.storedHeight;
    // Version 62 is the exception: it stores 16-bit points again, although 55 to 61 already use
    // 32-bit ones.
    if (version >= 55 && version != 62) {
        out << spec.geometry;
    } else {
        // Repeats the tags of a vector of pairs by hand, because the points here are unsigned
        // 16-bit numbers in whole units.
        out.openTag(StreamTag::Vector, true);
        out << quint32(old.geometry.size());
        for (const auto& [x, y] : old.geometry) {
            out.openTag(StreamTag::Pair, true);
            out << x << y;
            out.closeTag(StreamTag::Pair);
        }
        out.closeTag(StreamTag::Vector);
    }
    // The casts fix the width of each field in the stream, whatever type the member has.
    out << quint64(spec.extraValue) << quint8(spec.dimmerCurve) << quint16(spec.personality) << quint16(spec.generator);
    out.closeTag(FixtureModelSpec::TYPE_NUMBER);
    if (version >= 587)
        out << model.manufacturerName;
    out << model.elements << model.patchMap << model.patchGroupNames;
    // Before version 73 not even an empty vector is written. Within a table the name came with 167
    // and the function id with 168, and the id precedes the name.
    if (version >= 73) {
        out.openTag(StreamTag::Vector, true);
        out << quint32(model.hueTables.size());
        for (const HueTable& table : model.hueTables) {
            out.openTag(HueTable::TYPE_NUMBER, true);
            if (version >= 168)
                out << quint32(table.functionId);
            if (version >= 167)
                out << table.name;
            out << quint8(table.white) << table.levels;
            out.closeTag(HueTable::TYPE_NUMBER);
        }
        out.closeTag(StreamTag::Vector);
    }
    if (version >= 609)
        out << model.definitionResource << model.definitionFile;
    out.closeTag(FixtureModel::TYPE_NUMBER);
}

// Writing and reading use the same version, so what comes back shows only what the reader changed
// or filled in. Members the version does not store keep the values of a new model.
FixtureModel readOldModel(uint16_t version, const FixtureModel& model, const OldForm& old = {})
{
    const QByteArray bytes =
        lx_objects_test::binaryBytes([&](OutStream& out) { writeOldModel(out, version, model, old); }, version);
    FixtureModel read;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, version, [&](InStream& in) { readStreamValue(in, read); }))
        << "version " << version;
    return read;
}

TEST(FixtureModel, OldStreamVersions)
{
    FixtureModel model = richModel();
    // The rows go below version 168, where elements had another layout than the one writeOldModel
    // writes. An empty vector avoids the difference.
    model.elements.clear();
    model.patchMap.clear();

    struct Row
    {
        uint16_t version;
        bool geometryIn16Bits;
        bool sizeInMillimetres;
        bool singleRdmKey;
        bool hasUuid;
        bool hasHueTables;
        bool hueTableName;
        bool hueTableFunction;
        bool manufacturerName;
        bool definition;
    };
    // The versions stand at the changes of the layout, several with the last version before the
    // change, such as 6 and 7 or 299 and 300. Version 62 has a row of its own because its geometry
    // returns to the 16-bit form for that one version.
    const Row rows[] = {
        {6, true, true, true, false, false, false, false, false, false},
        {7, true, true, true, true, false, false, false, false, false},
        {54, true, true, true, true, false, false, false, false, false},
        {55, false, true, true, true, false, false, false, false, false},
        {62, true, true, true, true, false, false, false, false, false},
        {63, false, true, true, true, false, false, false, false, false},
        {73, false, true, true, true, true, false, false, false, false},
        {110, false, true, false, true, true, false, false, false, false},
        {167, false, true, false, true, true, true, false, false, false},
        {168, false, true, false, true, true, true, true, false, false},
        {299, false, true, false, true, true, true, true, false, false},
        {300, false, false, false, true, true, true, true, false, false},
        {587, false, false, false, true, true, true, true, true, false},
        {609, false, false, false, true, true, true, true, true, true},
    };
    const OldForm old;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        const FixtureModel read = readOldModel(row.version, model, old);
        EXPECT_EQ(read.spec.key, model.spec.key);
        EXPECT_EQ(read.spec.name, model.spec.name);
        // The stored points 1 and 2 are shifted left by 16 when read, which gives 0x10000 and
        // 0x20000.
        const std::vector<std::pair<int32_t, int32_t>> wholeUnits = {{0x10000, 0x20000}};
        EXPECT_EQ(read.spec.geometry, row.geometryIn16Bits ? wholeUnits : model.spec.geometry);
        EXPECT_EQ(read.spec.elementWidth, row.sizeInMillimetres ? 600 : 60);
        EXPECT_EQ(read.spec.elementHeight, row.sizeInMillimetres ? 600 : 60);
        // Before version 110 only the first key of the set was written, so only that one can come
        // back.
        const std::set<RdmKey> firstKey = {*model.spec.rdmKeys.begin()};
        EXPECT_EQ(read.spec.rdmKeys, row.singleRdmKey ? firstKey : model.spec.rdmKeys);
        // Version 6 has no uuid in the stream. The model then keeps the one generated when it was
        // constructed, which differs from the sample but is not null.
        EXPECT_EQ(read.spec.uuid == model.spec.uuid, row.hasUuid);
        EXPECT_FALSE(read.spec.uuid.isNull());
        EXPECT_EQ(read.spec.extraValue, model.spec.extraValue);
        EXPECT_EQ(read.spec.generator, model.spec.generator);
        EXPECT_EQ(read.patchGroupNames, model.patchGroupNames);
        // Stops this test when the count is wrong, since the checks below index the first table.
        ASSERT_EQ(read.hueTables.size(), row.hasHueTables ? 1u : 0u);
        if (row.hasHueTables) {
            EXPECT_EQ(read.hueTables[0].levels, model.hueTables[0].levels);
            EXPECT_EQ(read.hueTables[0].white, 17);
            EXPECT_EQ(read.hueTables[0].name, row.hueTableName ? QStringLiteral("Lime") : QString());
            // Function id 0 is what a table keeps when its stream is too old to hold one.
            EXPECT_EQ(read.hueTables[0].functionId, row.hueTableFunction ? 40u : 0u);
        }
        EXPECT_EQ(read.manufacturerName, row.manufacturerName ? QStringLiteral("X") : QString());
        EXPECT_EQ(read.definitionFile, row.definition ? QStringLiteral("custom.txt") : QString());
        EXPECT_EQ(read.definitionResource, row.definition ? sampleUuid : QUuid());
    }
}

TEST(FixtureModel, LegacySuffixMarksTheType)
{
    FixtureModel model = sampleModel();
    model.spec.legacy = false;
    // The suffix is typed into the name while the flag is off, as in a file whose author chose
    // that name. Reading cannot tell the two apart and sets the flag.
    model.spec.name = QStringLiteral("Bar (Legacy)");
    const QByteArray original = lx_objects_test::binaryBytes([&](OutStream& out) { writeStreamValue(out, model); });
    FixtureModel read;
    lx_objects_test::readBinary(original, currentStreamVersion, [&](InStream& in) { readStreamValue(in, read); });
    EXPECT_TRUE(read.spec.legacy);
    EXPECT_EQ(read.spec.name, QStringLiteral("Bar"));
    // Nothing is lost by that reading: the writer adds the suffix again and produces the same
    // bytes.
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { writeStreamValue(out, read); }), original);

    // The space belongs to the suffix, so this name is kept whole and the flag stays off.
    model.spec.name = QStringLiteral("Bar(Legacy)");
    read = readOldModel(currentStreamVersion, model);
    EXPECT_FALSE(read.spec.legacy);
    EXPECT_EQ(read.spec.name, QStringLiteral("Bar(Legacy)"));
}

TEST(FixtureModelKey, LegacyModels)
{
    struct Row
    {
        FixtureModelKey key;
        int newMode; // -1: not legacy
    };
    // Only certain modes of certain models of manufacturer 0 are replaced, and the new modes start
    // at 64. Those lie beyond the six bits of the old mode number, so they cannot clash with a
    // mode read from an old stream. For model 12, mode 8 becomes 66 while mode 10 is left alone.
    const Row rows[] = {
        {FixtureModelKey(0, 17, 4), 64}, {FixtureModelKey(0, 17, 5), 65}, {FixtureModelKey(0, 17, 6), -1},
        {FixtureModelKey(0, 11, 2), 64}, {FixtureModelKey(0, 11, 3), 65}, {FixtureModelKey(0, 11, 1), -1},
        {FixtureModelKey(0, 83, 3), 65}, {FixtureModelKey(0, 12, 6), 64}, {FixtureModelKey(0, 12, 8), 66},
        {FixtureModelKey(0, 12, 9), 67}, {FixtureModelKey(0, 12, 10), -1}, {FixtureModelKey(1, 12, 8), -1},
        {FixtureModelKey(0, 13, 8), -1},
    };
    for (const Row& row : rows) {
        // A recognisable key, to show that the output argument is untouched when the answer is
        // false.
        FixtureModelKey replacement(7, 7, 7);
        EXPECT_EQ(FixtureModelKey::isLegacyModel(row.key, replacement), row.newMode >= 0) << row.key.toString().toStdString();
        if (row.newMode >= 0) {
            EXPECT_EQ(replacement, FixtureModelKey(row.key.manufacturerId(), row.key.modelId(), row.newMode));
        } else {
            EXPECT_EQ(replacement, FixtureModelKey(7, 7, 7));
        }
    }
}

TEST(FixtureModel, LegacyKeysAreReplacedUpToVersion265)
{
    FixtureModel model = sampleModel();
    // The old number is 12 * 64 + 8 = 776, which splits back into model 12 and mode 8 before the
    // replacement makes it mode 66. From version 266 on the same key is read as it stands.
    model.spec.key = FixtureModelKey(0, 12, 8);
    EXPECT_EQ(readOldModel(263, model).spec.key, FixtureModelKey(0, 12, 66));
    EXPECT_EQ(readOldModel(265, model).spec.key, FixtureModelKey(0, 12, 66));
    EXPECT_EQ(readOldModel(266, model).spec.key, FixtureModelKey(0, 12, 8));
}

TEST(FixtureModel, HueTableParametersGetFullHighlightUpToVersion255)
{
    FixtureModel model = richModel();
    // Function 40 has a hue table in the rich model and function 41 has none, so only 40 is
    // expected to get full highlight from the hue table rule.
    model.elements = {elementWith({{40, param(Ltp16Bit, 0)}, {41, param(Ltp8Bit, 2)}, {0, param(Ltp8Bit, 3)}},
                                  {{0, 4}})};
    model.elements[0].parameters[41].defaultValue = 9;
    model.patchMap.clear();

    const FixtureModel old = readOldModel(255, model);
    EXPECT_EQ(old.elements[0].parameter(40)->highlightValue, 0xFFFF);
    EXPECT_EQ(old.elements[0].parameter(41)->highlightValue, 9);   // the element's own repair
    EXPECT_EQ(old.elements[0].parameter(0)->highlightValue, 0xFF); // Intensity

    // One version later the marker value survives, which puts the limit exactly between 255 and
    // 256.
    const FixtureModel current = readOldModel(256, model);
    EXPECT_EQ(current.elements[0].parameter(40)->highlightValue, 0x4242);
}

TEST(FixtureModel, Validation)
{
    const auto valid = [] {
        FixtureModel model = modelWith(ModelClassLed, {elementWith({{0, param(Ltp8Bit, 0)}}, {{0, 1}})});
        return model;
    };
    // Each row changes a fresh valid model and names the message expected. A null message means
    // that the model has to pass and leave the message empty. The changes capture nothing, which
    // lets them convert to plain function pointers.
    struct Row
    {
        const char* what;
        void (*change)(FixtureModel&);
        const char* message;
    };
    // Where a change breaks several rules, the message shows which is checked first: clearing the
    // elements also makes the geometry count wrong, but the missing elements are reported. A
    // custom key passes with a uuid although it names no model, because the uuid identifies the
    // type instead.
    const Row rows[] = {
        {"valid", [](FixtureModel&) {}, nullptr},
        {"no name", [](FixtureModel& m) { m.spec.name.clear(); }, "No name specified"},
        {"class 12", [](FixtureModel& m) { m.spec.modelClass = 12; }, "Invalid model class"},
        {"class 0", [](FixtureModel& m) { m.spec.modelClass = 0; }, "Model class is not set"},
        {"manufacturer all ones", [](FixtureModel& m) { m.spec.key = FixtureModelKey(0x7FFF, 1, 1); },
         "Invalid manufacturer id"},
        {"custom without key or uuid",
         [](FixtureModel& m) {
             m.spec.key = FixtureModelKey::customManufacturerKey();
             m.spec.uuid = QUuid();
         },
         "Invalid model key"},
        {"custom with uuid", [](FixtureModel& m) { m.spec.key = FixtureModelKey::customManufacturerKey(); }, nullptr},
        {"no model", [](FixtureModel& m) { m.spec.key = FixtureModelKey(5, FixtureModelKey::NO_MODEL, 1); },
         "ModelId not set"},
        {"no elements", [](FixtureModel& m) { m.elements.clear(); }, "No elements specified"},
        {"geometry count", [](FixtureModel& m) { m.spec.geometry.push_back({1, 1}); },
         "Geometry does not match visible element count"},
        {"hidden elements have no geometry",
         [](FixtureModel& m) {
             m.elements.push_back(m.elements[0]);
             m.elements[1].flags = E::Hidden;
         },
         nullptr},
        {"patch map length", [](FixtureModel& m) { m.patchMap = {{0, 0}, {1, 1}}; },
         "Patch Lookup size doesn't match element count"},
        {"patch map index", [](FixtureModel& m) { m.patchMap = {{0, 1}}; },
         "Patchmap contains duplicate or invalid entries"},
        {"no width", [](FixtureModel& m) { m.spec.elementWidth = 0xFFFF; }, "Element dimensions not initialised"},
        {"no height", [](FixtureModel& m) { m.spec.elementHeight = 0xFFFF; }, "Element dimensions not initialised"},
        {"round fountain", [](FixtureModel& m) { m.spec.modelClass = ModelClassFountain; },
         "Fountain fixtures must have a square shape"},
        {"square fountain",
         [](FixtureModel& m) {
             m.spec.modelClass = ModelClassFountain;
             m.spec.shape = FixtureModelSpec::Square;
         },
         nullptr},
        {"square LED", [](FixtureModel& m) { m.spec.shape = FixtureModelSpec::Square; }, nullptr},
        {"square kvessa",
         [](FixtureModel& m) {
             m.spec.modelClass = ModelClassKvessa;
             m.spec.shape = FixtureModelSpec::Square;
         },
         nullptr},
        {"square spot",
         [](FixtureModel& m) {
             m.spec.modelClass = ModelClassSpot;
             m.spec.shape = FixtureModelSpec::Square;
         },
         "Only LED and fountain fixtures can have a shape that isn't round"},
    };
    for (const Row& row : rows) {
        FixtureModel model = valid();
        row.change(model);
        QString message;
        EXPECT_EQ(model.validate(message), row.message == nullptr) << row.what;
        EXPECT_EQ(message, row.message ? QString::fromLatin1(row.message) : QString()) << row.what;
    }
}

TEST(FixtureModel, PatchMapChecksAndSetsTheFirstPatchGroups)
{
    const FixtureModelElement element = elementWith({{0, param(Ltp8Bit, 0)}, {1, param(Ltp8Bit, 1)}}, {{0, 1}, {0, 1}});
    FixtureModel model = modelWith(ModelClassLed, {element, element, element});

    QString message;
    // The second number of each entry has to use every index from 0 to the element count less one
    // exactly once. With three elements, index 3 is out of range here, and the next map uses 0
    // twice.
    model.patchMap = {{0, 0}, {1, 1}, {2, 3}};
    EXPECT_FALSE(model.validate(message));
    model.patchMap = {{0, 0}, {1, 0}, {2, 1}};
    EXPECT_FALSE(model.validate(message));
    EXPECT_EQ(model.elements[1].patchPoints[0].patchGroup, 0) << "a failing map changes nothing";

    // The indices 2, 0 and 1 form a full set, so validation passes and also changes the model:
    // entry i gives its group to the first patch point of element i. Later points keep theirs.
    model.patchMap = {{1, 2}, {7, 0}, {1, 1}};
    EXPECT_TRUE(model.validate(message)) << message.toStdString();
    EXPECT_EQ(model.elements[0].patchPoints[0].patchGroup, 1);
    EXPECT_EQ(model.elements[1].patchPoints[0].patchGroup, 7);
    EXPECT_EQ(model.elements[1].patchPoints[1].patchGroup, 0);
    // Each point has one channel. Group 1 is on elements 0 and 2, group 7 on element 1, and the
    // second points add three channels to group 0.
    EXPECT_EQ(model.patchGroupTotals(), (FixtureModel::PatchGroupTotals{{1, 2}, {0, 3}, {7, 1}}));
}

TEST(FixtureModel, WholeTypeQueries)
{
    // Element 0 has channels 0 and 1 in group 0 and channels 2 to 4 in group 1; element 1 adds one
    // channel to group 1 and four to group 2. The constant set below is on channel 3 and so
    // belongs to group 1.
    FixtureModel model = modelWith(ModelClassLed, {elementWith({{0, param(Ltp8Bit, 0, true)}}, {{0, 2}, {1, 3}}),
                                                   elementWith({{9, param(Ltp8Bit, 0)}}, {{1, 1}, {2, 4}})});
    model.elements[0].constantChannels = {{3, 1}};
    // -1 counts across groups, 2 + 3 + 1 + 4 = 10, and false leaves out constant channels. For
    // group 1 that gives 3 + 1 - 1 = 3. The totals per patch group below do include the constant.
    EXPECT_EQ(model.channelCount(-1, true), 10);
    EXPECT_EQ(model.channelCount(-1, false), 9);
    EXPECT_EQ(model.channelCount(1, false), 3);
    EXPECT_EQ(model.patchGroupTotals(), (FixtureModel::PatchGroupTotals{{0, 2}, {1, 4}, {2, 4}}));
    EXPECT_TRUE(model.hasFunction(9));
    EXPECT_FALSE(model.hasFunction(1));
    EXPECT_TRUE(model.hasVirtualIntensity());
    EXPECT_FALSE(model.isSingleGroupSingleElement());

    model.patchGroupNames = {{2, QStringLiteral("Beam")}};
    EXPECT_EQ(model.patchGroupName(2), QStringLiteral("Beam"));
    EXPECT_EQ(model.patchGroupName(1), QString());
    HueTable table;
    table.functionId = 44;
    table.name = QStringLiteral("Red");
    model.hueTables = {table};
    EXPECT_TRUE(model.hasHueTable(44));
    EXPECT_FALSE(model.hasHueTable(0));
    EXPECT_EQ(model.hueTableName(44), QStringLiteral("Red"));
    EXPECT_EQ(model.hueTableName(45), QString());

    // Two patch points still count as a single group when both name group 0. A DALI model with the
    // same layout is excluded.
    const FixtureModel single = modelWith(ModelClassLed, {elementWith({{0, param(Ltp8Bit, 0)}}, {{0, 1}, {0, 2}})});
    EXPECT_TRUE(single.isSingleGroupSingleElement());
    FixtureModel daliSingle = single;
    daliSingle.spec.modelClass = ModelClassDali;
    EXPECT_FALSE(daliSingle.isSingleGroupSingleElement());
}

TEST(FixtureModel, LegacyColourElements)
{
    struct Row
    {
        int32_t modelClass;
        uint16_t flags;
        bool legacy;
    };
    // An element is legacy when an LED model mixes CMY together with white or amber, unless it
    // already has virtual colour or warm and cool mixing. Each of the later rows removes one part
    // of that.
    const Row rows[] = {
        {ModelClassLed, E::CmyMixing | E::HasWhite, true},
        {ModelClassLed, E::CmyMixing | E::HasAmber, true},
        {ModelClassLed, E::CmyMixing, false},
        {ModelClassLed, E::CmyMixing | E::HasWhite | E::VirtualColour, false},
        {ModelClassLed, E::CmyMixing | E::HasWhite | E::WarmCoolMixing, false},
        {ModelClassDali, E::CmyMixing | E::HasWhite, false},
        {ModelClassLed, E::HasWhite, false},
    };
    for (const Row& row : rows) {
        // The flags go on the second element, so a query that looked only at the first would fail.
        const FixtureModel model = modelWith(row.modelClass, {elementWith({}, {}), elementWith({}, {}, row.flags)});
        EXPECT_EQ(model.hasLegacyColourElement(), row.legacy) << row.modelClass << " " << row.flags;
    }
}

TEST(FixtureModel, SimpleLedLayouts)
{
    const auto led = [](std::map<uint32_t, Parameter> parameters) {
        return modelWith(ModelClassLed, {elementWith(std::move(parameters), {{0, 5}})});
    };
    const Parameter real = param(Ltp8Bit, 0);
    const Parameter virt = param(Ltp8Bit, 0, true);
    struct Row
    {
        const char* what;
        FixtureModel model;
        bool simple;
    };
    // Brightness has to come from one real source: either real colours without a real intensity,
    // or a real intensity with virtual colours. Both real or both virtual is refused. Colour
    // temperature, or white without the three colours, is not simple either.
    const Row rows[] = {
        {"RGB", led({{1, real}, {2, real}, {3, real}}), true},
        {"RGB with virtual intensity", led({{0, virt}, {1, real}, {2, real}, {3, real}}), true},
        {"RGB with real intensity", led({{0, real}, {1, real}, {2, real}, {3, real}}), false},
        {"RGBAW", led({{1, real}, {2, real}, {3, real}, {5, real}, {6, real}}), true},
        {"dimmer", led({{0, real}}), true},
        {"virtual colour with real intensity", led({{0, real}, {1, virt}, {2, virt}, {3, virt}}), true},
        {"virtual colour, virtual intensity", led({{0, virt}, {1, virt}, {2, virt}, {3, virt}}), false},
        {"colour temperature", led({{0, real}, {4, real}}), false},
        {"no parameters", led({}), false},
        {"white only", led({{6, real}}), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.model.isSimpleLedLayout(), row.simple) << row.what;

    // The same red, green and blue layout is refused once the class is no longer LED.
    FixtureModel wash = led({{1, real}, {2, real}, {3, real}});
    wash.spec.modelClass = ModelClassWash;
    EXPECT_FALSE(wash.isSimpleLedLayout());
}

TEST(FixtureModel, DaliColourType)
{
    const Parameter real = param(Ltp8Bit, 0);
    struct Row
    {
        const char* what;
        int32_t modelClass;
        std::map<uint32_t, Parameter> parameters;
        uint16_t flags;
        uint8_t type;
    };
    // 255 is the answer for a model that is not DALI, and 0 for one with intensity alone. Colour
    // temperature is decided before white, so both together give 2. White or amber otherwise gives
    // 3, even without other colours.
    const Row rows[] = {
        {"led", ModelClassLed, {{0, real}}, 0, 255},
        {"dimmer", ModelClassDali, {{0, real}}, 0, 0},
        {"colour", ModelClassDali, {{1, real}, {2, real}, {3, real}}, E::CmyMixing, 1},
        {"colour and white", ModelClassDali, {{1, real}, {2, real}, {3, real}, {6, real}}, E::CmyMixing, 3},
        {"colour and amber", ModelClassDali, {{1, real}, {5, real}}, E::CmyMixing, 3},
        {"colour temperature", ModelClassDali, {{0, real}, {4, real}}, 0, 2},
        {"colour temperature and white", ModelClassDali, {{4, real}, {6, real}}, 0, 2},
        {"white alone", ModelClassDali, {{6, real}}, 0, 3},
    };
    for (const Row& row : rows) {
        const FixtureModel model = modelWith(row.modelClass, {elementWith(row.parameters, {{0, 4}}, row.flags)});
        EXPECT_EQ(model.daliColourType(), row.type) << row.what;
    }
}

namespace detail_warnings {
// Qt takes the message handler as a plain function pointer that cannot carry state, so the count
// and the last text live at namespace scope. A test resets the count before installing the
// handler.
int count = 0;
QString last;
void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Messages of other types are dropped while this handler is installed.
    if (type == QtWarningMsg) {
        ++count;
        last = message;
    }
}
} // namespace detail_warnings

TEST(FixtureModel, MapFunctionsRenumbersParametersAndHueTables)
{
    FixtureModel model = modelWith(ModelClassLed, {elementWith({{10, param(Ltp8Bit, 0)}, {11, param(Ltp8Bit, 1)},
                                                                {12, param(Ltp8Bit, 2)}, {13, param(Ltp8Bit, 3)}},
                                                               {{0, 4}})});
    HueTable mapped;
    mapped.functionId = 13;
    HueTable unmapped;
    unmapped.functionId = 99;
    model.hueTables = {mapped, unmapped};

    detail_warnings::count = 0;
    const QtMessageHandler previous = qInstallMessageHandler(detail_warnings::handler);
    // 12 is missing; 11 and 10 both map to 1: the first in function order keeps it.
    model.mapFunctions({{10, 1}, {11, 1}, {13, 7}});
    // Put back before the checks, because an ASSERT returns from the test early and would leave
    // the handler in place for later tests.
    qInstallMessageHandler(previous);

    EXPECT_EQ(detail_warnings::count, 2); // once for function 12, once for hue table 99
    EXPECT_EQ(detail_warnings::last, QStringLiteral("Function not mapped, internal error"));
    const FixtureModelElement& element = model.elements[0];
    // Four parameters shrink to two: 12 has no mapping, and 11 loses the new number 1 to 10.
    ASSERT_EQ(element.parameters.size(), 2u);
    // Offset 0 identifies the parameter that was number 10; offset 1 would mean that 11 had
    // replaced it.
    EXPECT_EQ(element.parameter(1)->patchOffset, 0);
    EXPECT_EQ(element.parameter(7)->patchOffset, 3);
    EXPECT_EQ(model.hueTables[0].functionId, 7u);
    // An unmapped hue table is kept with its old number, whereas an unmapped parameter is removed.
    EXPECT_EQ(model.hueTables[1].functionId, 99u);
}

// Ids start at 100 and the names count from 0, so "Hue Table 2" is function 102. The count limits
// how many emitters a conversion can give a function to.
QMap<QString, uint16_t> hueTableFunctions(int count)
{
    QMap<QString, uint16_t> ids;
    for (int i = 0; i < count; ++i)
        ids.insert(QStringLiteral("Hue Table %1").arg(i), uint16_t(100 + i));
    return ids;
}

TEST(FixtureModel, ConvertToHueTables)
{
    // White first in the patch, then yellow, cyan and magenta.
    FixtureModelElement element = elementWith(
        {{0, param(Ltp8Bit, 4, true)}, {1, param(Ltp8Bit, 2)}, {2, param(Ltp16Bit, 3)}, {3, param(Ltp8Bit, 1)},
         {6, param(Ltp8Bit, 0)}},
        {{0, 5}}, E::CmyMixing | E::HasWhite);
    FixtureModel model = modelWith(ModelClassLed, {elementWith({{0, param(Ltp8Bit, 0)}}, {{0, 1}}), element});

    EXPECT_TRUE(model.convertToHueTables(hueTableFunctions(4)));
    // Conversion adds 64 to the mode, 5 + 64 = 69, so the converted type does not share a key with
    // the original.
    EXPECT_EQ(model.spec.key, FixtureModelKey(3, 4, 69));

    const FixtureModelElement& converted = model.elements[1];
    // CMY mixing gives way to virtual colour and hue table mixing, while the white flag stays. The
    // three colour functions remain as virtual parameters and the emitters get functions of their
    // own.
    EXPECT_EQ(converted.flags, E::VirtualColour | E::HueTableMixing | E::HasWhite);
    for (uint32_t functionId : {1u, 2u, 3u})
        EXPECT_TRUE(converted.parameter(functionId)->isVirtual) << functionId;
    // White has no virtual counterpart left behind: its channel now belongs to function 103.
    EXPECT_EQ(converted.parameter(6), nullptr);

    // Emitters ordered by patch offset: White 0, Blue 1, Red 2, Green 3.
    ASSERT_EQ(model.hueTables.size(), 4u);
    // Ids are handed out in function order, red 100, green 101, blue 102 and white 103, while the
    // tables are sorted by patch offset. That is why the first table has the highest id.
    const struct
    {
        uint32_t functionId;
        const char* name;
        uint8_t white;
    } expected[] = {{103, "White", 255}, {102, "Blue", 0}, {100, "Red", 0}, {101, "Green", 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(model.hueTables[i].functionId, expected[i].functionId) << i;
        EXPECT_EQ(model.hueTables[i].name, QString::fromLatin1(expected[i].name)) << i;
        EXPECT_EQ(model.hueTables[i].white, expected[i].white) << i;
    }
    EXPECT_EQ(model.hueTables[0].levels, HueTable().levels);
    EXPECT_EQ(model.hueTables[1].levels, BuiltInTables::hueLevels(BuiltInTables::HueLevelTable::Blue));
    EXPECT_EQ(model.hueTables[2].levels, BuiltInTables::hueLevels(BuiltInTables::HueLevelTable::Red));

    // The emitter takes over the type and offset of the old parameter, so the channels stay where
    // they were. Default, highlight and range are set anew: off, full for the type, and one range
    // named after the emitter.
    const Parameter* green = converted.parameter(101);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->type, Ltp16Bit);
    EXPECT_EQ(green->patchOffset, 3);
    EXPECT_EQ(green->defaultValue, 0);
    EXPECT_EQ(green->highlightValue, 0xFFFF);
    EXPECT_FALSE(green->isVirtual);
    EXPECT_TRUE(green->scaledByIntensity); // Intensity is virtual
    ASSERT_EQ(green->ranges.size(), 1u);
    EXPECT_EQ(green->ranges[0], ParamRange(0, 0xFFFF, QStringLiteral("Green"), ParamRange::Proportional, 0));
    // The upper end follows each emitter's own type, 0xFF for the 8-bit white beside 0xFFFF for
    // the 16-bit green.
    EXPECT_EQ(converted.parameter(103)->ranges[0].high, 0xFF);

    // The converted element passes its checks: the footprint did not change.
    QString message;
    EXPECT_TRUE(converted.validate(message)) << message.toStdString();
}

TEST(FixtureModel, ConvertToHueTablesWithAmber)
{
    FixtureModelElement element =
        elementWith({{1, param(Ltp8Bit, 0)}, {2, param(Ltp8Bit, 1)}, {5, param(Ltp8Bit, 2)}}, {{0, 3}},
                    E::CmyMixing | E::HasAmber | E::HasWhite | E::WhiteModeAdditive);
    FixtureModel model = modelWith(ModelClassLed, {element});
    EXPECT_TRUE(model.convertToHueTables(hueTableFunctions(3)));
    ASSERT_EQ(model.hueTables.size(), 3u);
    // With amber present, red and green use curves of their own that make room for it. There is no
    // blue here, so amber is the third emitter and gets function 102.
    EXPECT_EQ(model.hueTables[0].levels, BuiltInTables::hueLevels(BuiltInTables::HueLevelTable::RedWithAmber));
    EXPECT_EQ(model.hueTables[1].levels, BuiltInTables::hueLevels(BuiltInTables::HueLevelTable::GreenWithAmber));
    EXPECT_EQ(model.hueTables[2].levels, BuiltInTables::hueLevels(BuiltInTables::HueLevelTable::Amber));
    EXPECT_EQ(model.hueTables[2].white, 255); // additive white mode
    EXPECT_EQ(model.elements[0].parameter(5), nullptr);
    EXPECT_FALSE(model.elements[0].parameter(102)->scaledByIntensity); // no Intensity at all
}

TEST(FixtureModel, ConvertToHueTablesFailures)
{
    const FixtureModelElement element =
        elementWith({{1, param(Ltp8Bit, 0)}, {2, param(Ltp8Bit, 1)}, {6, param(Ltp8Bit, 2)}}, {{0, 3}},
                    E::CmyMixing | E::HasWhite);

    FixtureModel tooFewNames = modelWith(ModelClassLed, {element});
    // Three emitters need three functions and only two are offered. The key has already moved to
    // mode 69 by then, so a false result does not mean that the model is unchanged.
    EXPECT_FALSE(tooFewNames.convertToHueTables(hueTableFunctions(2)));
    EXPECT_EQ(tooFewNames.spec.key.modeId(), 69);

    FixtureModel manyRanges = modelWith(ModelClassLed, {element});
    // A second range makes the parameter impossible to convert, because an emitter gets exactly
    // one range over its whole type.
    manyRanges.elements[0].parameters[2].ranges.push_back(ParamRange(0, 1));
    EXPECT_FALSE(manyRanges.convertToHueTables(hueTableFunctions(3)));
    EXPECT_EQ(manyRanges.spec.key.modeId(), 69);

    FixtureModel nothingToDo = modelWith(ModelClassLed, {elementWith({{0, param(Ltp8Bit, 0)}}, {{0, 1}})});
    // No element mixes colours, so the empty map is enough and the call succeeds. The mode still
    // moves to 69.
    EXPECT_TRUE(nothingToDo.convertToHueTables({}));
    EXPECT_EQ(nothingToDo.spec.key.modeId(), 69);
    EXPECT_TRUE(nothingToDo.hueTables.empty());
}

TEST(BuiltInHueLevels, Shapes)
{
    using BuiltInTables::HueLevelTable;
    struct Row
    {
        HueLevelTable table;
        int position;
        int level;
    };
    // The 2048 positions go once round the hue circle, with corners near each sixth (341, 682,
    // 1024, 1365, 1706). Red falls from 255 at 341 to 0 at 682, so position 512 gives 255 * 170 /
    // 341, cut to 127. The rows with amber show a much steeper fall of red, from 255 at 125 to 0
    // at 166.
    const Row rows[] = {
        {HueLevelTable::Red, 0, 255},        {HueLevelTable::Red, 341, 255},      {HueLevelTable::Red, 682, 0},
        {HueLevelTable::Red, 1365, 0},       {HueLevelTable::Red, 1706, 255},     {HueLevelTable::Red, 2047, 255},
        {HueLevelTable::Red, 512, 127},      {HueLevelTable::Green, 341, 255},    {HueLevelTable::Green, 1023, 255},
        {HueLevelTable::Green, 1365, 0},     {HueLevelTable::Green, 0, 0},        {HueLevelTable::Blue, 682, 0},
        {HueLevelTable::Blue, 1024, 255},    {HueLevelTable::Blue, 1706, 255},    {HueLevelTable::Blue, 2047, 0},
        {HueLevelTable::RedWithAmber, 125, 255}, {HueLevelTable::RedWithAmber, 166, 0},
        {HueLevelTable::GreenWithAmber, 165, 0}, {HueLevelTable::GreenWithAmber, 341, 255},
        {HueLevelTable::Amber, 127, 255},    {HueLevelTable::Amber, 341, 255},    {HueLevelTable::Amber, 682, 0},
        {HueLevelTable::Amber, 2047, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BuiltInTables::hueLevels(row.table)[row.position], row.level)
            << int(row.table) << " at " << row.position;
}

TEST(FixtureModel, DefaultLevelsGoHighByteFirst)
{
    Parameter dimmer16 = param(Ltp16Bit, 0);
    dimmer16.defaultValue = 0x1234;
    dimmer16.highlightValue = 0xABCD;
    const FixtureModel model = modelWith(ModelClassLed, {elementWith({{0, dimmer16}}, {{0, 2}})});

    std::array<uint8_t, 4> dmx{};
    // The arguments are the patch group, the first channel, the buffer, its size and the set of
    // levels, 0 for default and 1 for highlight. The result counts the channels covered.
    EXPECT_EQ(model.writeDefaultLevels(0, 1, dmx, 4, 0), 2);
    EXPECT_EQ(dmx, (std::array<uint8_t, 4>{0x00, 0x12, 0x34, 0x00}));
    EXPECT_EQ(model.writeDefaultLevels(0, 1, dmx, 4, 1), 2);
    EXPECT_EQ(dmx, (std::array<uint8_t, 4>{0x00, 0xAB, 0xCD, 0x00}));

    // Without room for the second byte nothing of the value is written.
    dmx.fill(0);
    // The value needs channels 3 and 4, but the buffer ends after 3. The result is still 2, so it
    // cannot be used to tell how many bytes were written.
    EXPECT_EQ(model.writeDefaultLevels(0, 3, dmx, 4, 0), 2);
    EXPECT_EQ(dmx, (std::array<uint8_t, 4>{}));
}

TEST(FixtureModel, DefaultLevelsOfOnePatchGroup)
{
    // Per element: pan (16-bit) and a constant in the fixture group, then intensity and a
    // copy of it in the intensity group.
    Parameter pan = param(Ltp16Bit, 0);
    pan.defaultValue = 0x8001;
    Parameter intensity = param(Ltp8Bit, 3);
    intensity.defaultValue = 0x77;
    // Channels 0 to 2 belong to group 1 and channels 3 and 4 to group 0. Function 1 is virtual and
    // shares offset 3 with intensity, so writing it would overwrite 0x77.
    FixtureModelElement element = elementWith({{0, intensity}, {9, pan}, {1, param(Ltp8Bit, 3, true)}}, {{1, 3}, {0, 2}});
    element.constantChannels = {{2, 0xC0}};
    // Each pair is a target channel and its source. The first copies intensity within its own
    // block; the second points at pan's fine byte from a source in the other group.
    element.duplicateChannels = {{4, 3}, {1, 3}};
    FixtureModelElement other = element;
    // A different intensity per element shows which element each block came from.
    other.parameters[0].defaultValue = 0x55;
    const FixtureModel model = modelWith(ModelClassLed, {element, other});

    std::array<uint8_t, 8> dmx;
    // 0xEE marks bytes that were never written, which zero could not do.
    dmx.fill(0xEE);
    // Two elements with two channels each in group 0 give 4. The blocks follow one another,
    // although in each element those channels start at offset 3.
    EXPECT_EQ(model.writeDefaultLevels(0, 0, dmx, 8, 0), 4);
    EXPECT_EQ(dmx, (std::array<uint8_t, 8>{0x77, 0x77, 0x55, 0x55, 0xEE, 0xEE, 0xEE, 0xEE}));

    // The fixture group writes pan and the constant, and nothing of the intensity group
    // beyond its block (which would land on channel 8 and on pan's fine byte): the
    // duplicate of channel 3 has no source in this block.
    std::array<uint8_t, 10> wide;
    wide.fill(0xEE);
    EXPECT_EQ(model.writeDefaultLevels(1, 2, wide, 10, 0), 6);
    EXPECT_EQ(wide, (std::array<uint8_t, 10>{0xEE, 0xEE, 0x80, 0x01, 0xC0, 0x80, 0x01, 0xC0, 0xEE, 0xEE}));

    // Blocks are taken in full even where the buffer ends.
    dmx.fill(0xEE);
    // Starting at 4 with a size of 6 leaves room for pan of the first element only. The result
    // still counts both blocks of three channels.
    EXPECT_EQ(model.writeDefaultLevels(1, 4, dmx, 6, 0), 6);
    EXPECT_EQ(dmx, (std::array<uint8_t, 8>{0xEE, 0xEE, 0xEE, 0xEE, 0x80, 0x01, 0xEE, 0xEE}));

    // A group no element has.
    EXPECT_EQ(model.writeDefaultLevels(3, 0, dmx, 8, 0), 0);

    // Elements whose points are single channels write nothing.
    FixtureModel perPoint = model;
    // Assigning replaces any other flags.
    for (FixtureModelElement& e : perPoint.elements)
        e.flags = E::ChannelPerPatchPoint;
    EXPECT_EQ(perPoint.writeDefaultLevels(0, 0, dmx, 8, 0), 0);
}

} // namespace fixture_model_test
