/*
 * Tests the preset templates, their building blocks and the library that holds them. Template
 * tests start from the defaults, change the value through setValue or randomise and compare the
 * raw record as well as value(), so that both the stored form and its conversion back are pinned.
 * Seeded draws are checked against a second std::mt19937 with the same seed, stepped by hand in
 * the order that the template has to follow. The library tests watch signals, positions and the
 * number of instances made, and the last tests cover the built-in table and the giving out of
 * template numbers.
 */
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "programming/colour_gradient.h"
#include "ru_dev/media_meta_data_provider.h"
#include "ru_dev/presets/built_in_preset_templates.h"
#include "ru_dev/presets/chase_preset_templates.h"
#include "ru_dev/presets/media_preset_templates.h"
#include "ru_dev/presets/preset_building_blocks.h"
#include "ru_dev/presets/preset_library.h"
#include "project/preset_template_state.h"
#include "ru_dev/presets/preset_random.h"
#include "ru_dev/presets/preset_template_numbers.h"
#include "preset_template_test_support.h"
#include "scratch_project_database.h"

namespace preset_templates_test {

using namespace PresetTemplates;

// Chase stands in as the default template of the test library.
class TestLibrary : public preset_test::TestLibrary
{
public:
    QUuid defaultPresetTemplate() const override { return ChasePresetTemplate::staticId(); }
};

const PropertyKey COLOUR_0{Colour, 0};
const PropertyKey COLOUR_1{Colour, 1};

using preset_test::defaultsOf;
using preset_test::referenceUniform;

// --- Framework -------------------------------------------------------------------------------

TEST(PresetTemplateFramework, SetDefaultsTurnsAnyValueIntoTheTemplatesNumberedDefault)
{
    TestLibrary library;
    ASSERT_TRUE(library.add<ChasePresetTemplate>("Chase"));
    ChasePresetTemplate chaseTemplate(library);
    AbstractPresetTemplate& chase = chaseTemplate;

    ParameterValue value;
    // Starts from a value of another kind with a foreign number, so setDefaults has to replace
    // both and cannot pass by leaving something as it was.
    value.setKind(204);
    value.templateNumber = 9;
    chase.setDefaults(value);
    EXPECT_EQ(value.kind(), 7);
    EXPECT_EQ(value.templateNumber, NO_TEMPLATE_ID) << "the library has not numbered the template";

    // The same chase object gives NO_TEMPLATE_ID before this line and 4 after it: the number is
    // looked up in the library at each setDefaults and not kept from construction.
    library.setNumber(0, 4);
    chase.setDefaults(value);
    EXPECT_EQ(value.templateNumber, 4);

    // A value of kind 7 written by Follow loses every Follow setting.
    FollowPresetTemplate followTemplate(library);
    AbstractPresetTemplate& follow = followTemplate;
    ParameterValue followed = defaultsOf(follow);
    // Both templates use kind 7, so the kind gives no sign that the record is foreign. If
    // setDefaults kept a record of matching kind, Follow's repeat count 3 and style 3 would remain
    // where Chase has 1 and 1.
    chase.setDefaults(followed);
    EXPECT_TRUE(followed.equals(defaultsOf(chase)));
}

TEST(PresetTemplateFramework, PropertyKeysMergeTypeAndIndexAndLabelsFollowTheTypeTable)
{
    // The type goes into the upper 16 bits and the index into the lower: 65539 is 1 × 65536 + 3,
    // with 1 for Colour.
    EXPECT_EQ((PropertyKey{Colour, 3}).merged(), 65539u);
    EXPECT_EQ(propertyName(LoopTime), QStringLiteral("Loop time"));
    EXPECT_EQ(propertyName(Width), QStringLiteral("Width"));
    // 22 has no row in the type table; both lookups answer with an empty string there.
    EXPECT_TRUE(propertyName(22).isEmpty());
    // Step texts are in title case, so they are more than "Set " put before the label: "Loop time"
    // becomes "Set Loop Time".
    EXPECT_EQ(propertyStepText(LoopTime), QStringLiteral("Set Loop Time"));
    EXPECT_EQ(propertyStepText(Width), QStringLiteral("Set Width"));
    EXPECT_TRUE(propertyStepText(22).isEmpty());
    EXPECT_EQ(keyOf(PropertyDescription{TimeProperty{{LoopTime, 0}, 1, 2}}), (PropertyKey{LoopTime, 0}));
}

// --- Chase and Follow ------------------------------------------------------------------------

TEST(ChasePresetTemplate, DescribesItsPropertiesInEditorOrder)
{
    const PropertyDescriptions& properties = ChasePresetTemplate::staticProperties();
    ASSERT_EQ(properties.size(), 4u);
    // get_if gives null if the entry holds another property type, so the null checks in this test
    // also pin the order of the list.
    const auto* colour = std::get_if<ColourProperty>(&properties[0]);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->flags, 1);
    const auto* loop = std::get_if<TimeProperty>(&properties[1]);
    ASSERT_NE(loop, nullptr);
    // Milliseconds, from half a second to one hour. SetValueClampsAsTheDescriptionsSay expects
    // setValue to keep to the same two limits.
    EXPECT_EQ(loop->minimum, 500);
    EXPECT_EQ(loop->maximum, 3600000);
    const auto* density = std::get_if<PercentProperty>(&properties[2]);
    ASSERT_NE(density, nullptr);
    // The description speaks in fractions, so 0.01 is one percent, while the record stores whole
    // percents from 1 to 100.
    EXPECT_DOUBLE_EQ(density->minimum, 0.01);
    EXPECT_EQ(density->decimals, 0);
    const auto* direction = std::get_if<DiscreteProperty>(&properties[3]);
    ASSERT_NE(direction, nullptr);
    ASSERT_EQ(direction->options.size(), 2u);
    EXPECT_STREQ(direction->options[1].text, "Backwards");
    EXPECT_EQ(ChasePresetTemplate::categories(),
              QStringList({QStringLiteral("Basic"), QStringLiteral("Tunable White"), QStringLiteral("Wave")}));
}

TEST(ChasePresetTemplate, DefaultsFillEveryFieldOfTheRecord)
{
    TestLibrary library;
    ChasePresetTemplate chaseTemplate(library);
    AbstractPresetTemplate& chase = chaseTemplate;
    FollowPresetTemplate followTemplate(library);
    AbstractPresetTemplate& follow = followTemplate;
    struct Row
    {
        AbstractPresetTemplate* preset;
        RGBData colour1;
        RGBData colour2;
        uint16_t variant, repeat, style;
    } rows[] = {
        {&chase, presetColour(255, 255, 0), presetColour(255, 0, 0), 1, 1, 1},
        {&follow, presetColour(0, 255, 255), presetColour(0, 0, 255), 0, 3, 3},
    };
    for (const Row& row : rows) {
        const ParameterValue value = defaultsOf(*row.preset);
        const auto* record = value.record<ChaseParameters>();
        ASSERT_NE(record, nullptr);
        SCOPED_TRACE(row.preset->id().toString().toStdString());
        // The colours are stored crosswise: colour index 0 lies in secondColour and index 1 in
        // firstColour. Code that reads the record directly has to keep to this, or the two colours
        // swap.
        EXPECT_EQ(record->secondColour, row.colour1);
        EXPECT_EQ(record->firstColour, row.colour2);
        EXPECT_EQ(record->cycleValue, 10000u);
        EXPECT_EQ(record->firstU16, row.variant);
        EXPECT_EQ(record->secondU16, row.repeat);
        EXPECT_TRUE(record->timeFlag);
        EXPECT_EQ(record->u32, 1u);
        EXPECT_EQ(record->style, row.style);
        EXPECT_EQ(record->direction, 0);
        EXPECT_EQ(record->density, 100);
        EXPECT_EQ(record->lastU16, 0);
        EXPECT_EQ(row.preset->value(value, COLOUR_0).value<RGBData>(), row.colour1);
        EXPECT_EQ(row.preset->value(value, COLOUR_1).value<RGBData>(), row.colour2);
        EXPECT_EQ(row.preset->value(value, PropertyKey{Colour, 5}).value<RGBData>(), row.colour2)
            << "any index but 0 is the second colour";
        // The count can be read although it is fixed at two; KeysOfOtherTemplatesChangeNothing
        // shows that writing it has no effect.
        EXPECT_EQ(row.preset->value(value, PropertyKey{ColourCount, 0}).toInt(), 2);
    }
}

TEST(ChasePresetTemplate, SetValueClampsAsTheDescriptionsSay)
{
    TestLibrary library;
    ChasePresetTemplate chaseTemplate(library);
    AbstractPresetTemplate& chase = chaseTemplate;
    ParameterValue value = defaultsOf(chase);
    // Refers to the record inside value, so it shows each change at once. It relies on setValue
    // writing in place and not replacing the record.
    const auto& record = *value.record<ChaseParameters>();

    // The rows build on one another, as value is not reset between them. "soon" converts to 0 and
    // is raised to 500; as the row before left 2500, this also shows that such text is not
    // ignored. The density rows then expect the loop time 500 that "soon" left. Of the 50.5
    // percent in 0.505 the record keeps 50, and 0.0 and 7.0 end at the limits 1 and 100.
    struct Row
    {
        PropertyKey key;
        QVariant input;
        uint32_t storedLoop;
        uint16_t storedDensity;
    } rows[] = {
        {{LoopTime, 0}, 100, 500, 100},
        {{LoopTime, 0}, 4000000, 3600000, 100},
        {{LoopTime, 0}, QVariant::fromValue(std::chrono::milliseconds(2500)), 2500, 100},
        {{LoopTime, 0}, QStringLiteral("soon"), 500, 100},
        {{Density, 0}, 0.505, 500, 50},
        {{Density, 0}, 0.0, 500, 1},
        {{Density, 0}, 7.0, 500, 100},
    };
    for (const Row& row : rows) {
        chase.setValue(value, row.key, row.input);
        EXPECT_EQ(record.cycleValue, row.storedLoop) << row.input.toString().toStdString();
        EXPECT_EQ(record.density, row.storedDensity) << row.input.toString().toStdString();
    }
    // Reading gives 0.5 and not 0.505, because the record has room for whole percents only.
    chase.setValue(value, {Density, 0}, 0.505);
    EXPECT_DOUBLE_EQ(chase.value(value, {Density, 0}).toDouble(), 0.5);

    // Chase has two directions; 7 lies beyond them and ends up as 1 instead of being refused.
    chase.setValue(value, {Direction, 0}, 7);
    EXPECT_EQ(record.direction, 1);
    EXPECT_EQ(chase.value(value, {Direction, 0}).toInt(), 1);
}

TEST(ChasePresetTemplate, KeysOfOtherTemplatesChangeNothing)
{
    TestLibrary library;
    ChasePresetTemplate chaseTemplate(library);
    AbstractPresetTemplate& chase = chaseTemplate;
    ParameterValue value = defaultsOf(chase);
    const ParameterValue before = value;
    // Style and RepeatCount are settings that Follow takes, and Follow shares this record type, so
    // a setter that wrote them without regard to the template would change a field here.
    for (const PropertyKey key : {PropertyKey{Style, 0}, PropertyKey{RepeatCount, 0}, PropertyKey{ColourCount, 0},
                                  PropertyKey{Width, 0}, PropertyKey{99, 0}}) {
        chase.setValue(value, key, 3);
        // False for an invalid value and also for ColourCount, the one key in the list that Chase
        // can read but not write.
        EXPECT_FALSE(chase.value(value, key).isValid() && key.type != ColourCount);
    }
    EXPECT_TRUE(value.equals(before));
    // Unlike a foreign key, a colour key with unusable input is not ignored: the failed conversion
    // overwrites the yellow default with UNSET_COLOUR.
    chase.setValue(value, COLOUR_0, QStringLiteral("no colour"));
    EXPECT_EQ(value.record<ChaseParameters>()->secondColour, UNSET_COLOUR);
}

TEST(FollowPresetTemplate, StyleOptionsMapToCodesAndRepeatCountIsKept)
{
    TestLibrary library;
    FollowPresetTemplate followTemplate(library);
    AbstractPresetTemplate& follow = followTemplate;
    ParameterValue value = defaultsOf(follow);
    auto& record = *value.record<ChaseParameters>();
    // The record holds codes, not option positions: options 0 to 3 become 1, 3, 4 and 6. Option 7
    // does not exist and falls back to code 1, so it reads back as option 0.
    struct Row
    {
        uint32_t option;
        uint16_t code;
        uint32_t readBack;
    } rows[] = {{0, 1, 0}, {1, 3, 1}, {2, 4, 2}, {3, 6, 3}, {7, 1, 0}};
    for (const Row& row : rows) {
        follow.setValue(value, {Style, 0}, row.option);
        EXPECT_EQ(record.style, row.code) << row.option;
        EXPECT_EQ(follow.value(value, {Style, 0}).toUInt(), row.readBack) << row.option;
    }
    record.style = 5;
    EXPECT_EQ(follow.value(value, {Style, 0}).toUInt(), 0u) << "a code that is none of 3, 4, 6 reads as Smooth";

    // The repeat count is kept between 2 and 20, so 1 is raised and 50 is cut.
    follow.setValue(value, {RepeatCount, 0}, 1);
    EXPECT_EQ(record.secondU16, 2);
    follow.setValue(value, {RepeatCount, 0}, 50);
    EXPECT_EQ(record.secondU16, 20);
    // Follow's shortest loop is 1000, twice that of Chase, although both store it in the same
    // field.
    follow.setValue(value, {LoopTime, 0}, 500);
    EXPECT_EQ(record.cycleValue, 1000u);
    // The shared record does have a density, which Follow's defaults set to 100, but Follow does
    // not offer it as a property.
    EXPECT_FALSE(follow.value(value, {Density, 0}).isValid());
}

TEST(ChasePresetTemplate, SeededRandomiseDrawsInTheOrderOfTheTemplate)
{
    TestLibrary library;
    ChasePresetTemplate chaseTemplate(library);
    AbstractPresetTemplate& chase = chaseTemplate;
    FollowPresetTemplate followTemplate(library);
    AbstractPresetTemplate& follow = followTemplate;
    for (uint32_t seed : {1u, 5489u, 0xdeadbeefu}) {
        // The colours have a seed of their own, so they use up no numbers of the main engine, and
        // the reference below can begin with the loop time.
        const uint32_t colourSeed = seed * 7 + 3;
        // The leading :: picks the global function, which takes a seed; the one used in the
        // PresetRandom tests takes a generator.
        const RandomColourPair pair = ::randomColourPair(int32_t(colourSeed));

        ParameterValue chased = defaultsOf(chase);
        PresetRandom random(seed, colourSeed);
        chase.randomise(chased, random);
        std::mt19937 reference(seed);
        // The order of the reference calls is what is tested: loop time, density, direction.
        // Drawing two of them the other way round would give each the other's number. The loop
        // time comes out as 1000 to 30000 in whole seconds, and the shift by 31 leaves the top
        // bit, 0 or 1.
        const uint32_t loop = (referenceUniform(reference, 30) + 1) * 1000;
        const uint16_t density = uint16_t(referenceUniform(reference, 100) + 1);
        const uint8_t direction = uint8_t(reference() >> 31);
        const auto& c = *chased.record<ChaseParameters>();
        EXPECT_EQ(c.secondColour, pair.first) << seed;
        EXPECT_EQ(c.firstColour, pair.second) << seed;
        EXPECT_EQ(c.cycleValue, loop) << seed;
        EXPECT_EQ(c.density, density) << seed;
        EXPECT_EQ(c.direction, direction) << seed;
        EXPECT_EQ(c.style, 1) << "not drawn";
        EXPECT_EQ(c.secondU16, 1) << "not drawn";

        ParameterValue followed = defaultsOf(follow);
        // A new generator with the same seeds, as the first one was advanced by Chase's draws.
        PresetRandom again(seed, colourSeed);
        follow.randomise(followed, again);
        std::mt19937 followReference(seed);
        const uint32_t followLoop = (referenceUniform(followReference, 30) + 1) * 1000;
        // The top two bits give 0 to 3, so the repeat count is drawn from 2 to 5 only, although
        // setValue takes up to 20. The next draw picks one of the four style codes in the same
        // way.
        const uint16_t repeat = uint16_t((followReference() >> 30) + 2);
        const uint16_t style = STYLE_CODES[followReference() >> 30];
        const uint8_t followDirection = uint8_t(followReference() >> 31);
        const auto& f = *followed.record<ChaseParameters>();
        EXPECT_EQ(f.secondColour, pair.first) << seed;
        EXPECT_EQ(f.cycleValue, followLoop) << seed;
        EXPECT_EQ(f.secondU16, repeat) << seed;
        EXPECT_EQ(f.style, style) << seed;
        EXPECT_EQ(f.direction, followDirection) << seed;
        EXPECT_EQ(f.density, 100) << "not drawn";
    }
}

TEST(ChasePresetTemplate, RandomiseFromTheSystemDiffersBetweenCalls)
{
    TestLibrary library;
    ChasePresetTemplate chaseTemplate(library);
    AbstractPresetTemplate& chase = chaseTemplate;
    // Two draws of loop time, density, direction and colours agree by chance far less often
    // than once in a million; five tries make a false failure unthinkable.
    bool differed = false;
    for (int attempt = 0; attempt < 5 && !differed; ++attempt) {
        ParameterValue a = defaultsOf(chase);
        ParameterValue b = defaultsOf(chase);
        // Without a generator passed in, the test does not know the seeds, so it can compare the
        // two results only with each other.
        chase.randomise(a);
        chase.randomise(b);
        differed = !a.equals(b);
    }
    EXPECT_TRUE(differed);
}

TEST(ChasePresetTemplate, IconPreviewsTheRecordAtTheRequestedSize)
{
    TestLibrary library;
    ChasePresetTemplate chaseTemplate(library);
    AbstractPresetTemplate& chase = chaseTemplate;
    const ParameterValue value = defaultsOf(chase);
    const QIcon icon = chase.icon(value, QSize(64, 64));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(QSize(64, 64)).size(), QSize(64, 64));
}

// --- Building blocks ----------------------------------------------------------------------

TEST(PresetRandom, DrawsStayWithinTheirRanges)
{
    PresetRandom random(42, 43);
    // Collects the distinct results. The expected set has six members, with a gap between 0.5 and
    // 1.0, so an extra fraction fails the test just as a missing one does. The seed is fixed,
    // which makes the run repeatable.
    std::set<double> fractions;
    for (int i = 0; i < 20000; ++i) {
        fractions.insert(random.weightedFadeFraction());
        EXPECT_LT(random.uniform(7), 7u);
        EXPECT_LT(random.top3Bits(), 8u);
        const double d = random.doubleFraction();
        EXPECT_TRUE(d >= 0.0 && d < 1.0);
        const float f = random.floatFraction();
        // The upper bound matters most for float: 4294967295 converted to float rounds up to 2^32,
        // so dividing by 2^32 without care would give exactly 1.0f.
        EXPECT_TRUE(f >= 0.0f && f < 1.0f);
    }
    EXPECT_EQ(fractions, (std::set<double>{0.0, 0.125, 0.25, 0.375, 0.5, 1.0}));
}

TEST(PresetRandom, ColourPairCaseBHasACompleteBlackFirstColour)
{
    // Seeds until the second case turns up; the colour-pair function is deterministic per seed.
    bool seen = false;
    for (uint32_t seed = 1; seed < 200 && !seen; ++seed) {
        // The first seed stays 0, because the pair depends on the colour seed alone.
        const PresetColourPair pair = randomColourPair(PresetRandom(0, seed));
        EXPECT_TRUE(pair.first.isComplete() && pair.second.isComplete());
        if (pair.first.red == 0 && pair.first.green == 0 && pair.first.blue == 0) {
            seen = true;
            EXPECT_EQ(pair.first, presetColour(0, 0, 0));
        }
    }
    // Without this the test would pass even if no seed had led to the black case.
    EXPECT_TRUE(seen);
}

TEST(PresetBuildingBlocks, WorkingColourListBringsBackColoursAfterTheCountDrops)
{
    const RGBData red = presetColour(255, 0, 0);
    const RGBData green = presetColour(0, 255, 0);
    const RGBData blue = presetColour(0, 0, 255);
    std::vector<RGBData> record{red, green, blue};
    WorkingColourList working;
    // Takes over the record's three colours. The working list keeps them when setCount shortens
    // the record, which is how they can return later.
    working.prepare(record);
    working.setCount(record, 1);
    EXPECT_EQ(record, std::vector<RGBData>{red});
    // From one colour to five: green and blue come back from the working list, and positions 3 and
    // 4, which never had a colour, are filled with GROWN_COLOUR.
    working.setCount(record, 5);
    EXPECT_EQ(record, (std::vector<RGBData>{red, green, blue, GROWN_COLOUR, GROWN_COLOUR}));
    EXPECT_EQ(GROWN_COLOUR.componentMask, RGBData::COMPLETE);
    working.setColour(record, 9, red);
    EXPECT_EQ(record.size(), 5u) << "an index beyond the count is ignored";

    std::vector<RGBData> list{red, red, red};
    // The target is longer than the source, so overwriting the first place alone would leave two
    // reds behind.
    assignColourList(list, {blue});
    EXPECT_EQ(list, std::vector<RGBData>{blue});
}

TEST(PresetBuildingBlocks, FadeFractionAnglesAndGradientSpacing)
{
    // Loop time 5000 over four colours, fraction 1.
    EXPECT_EQ(fadeTimeOf(5000.0 / 4, 1.0), 1250u);
    // The inverse of the line above: 5000 over four colours gives 1250 for each, and a fade of
    // 1250 is the whole of that share.
    EXPECT_DOUBLE_EQ(fadeFractionOf(1250, 5000.0 / 4), 1.0);
    EXPECT_DOUBLE_EQ(clampedFraction(-0.5), 0.0);
    EXPECT_DOUBLE_EQ(clampedFraction(1.5), 1.0);

    // The compass form is (450 − angle) mod 360: 90 gives 0, 180 gives 270 and 359 gives 91. The
    // mirror form is 360 − angle without a wrap, so 0 is stored as 360 and not as 0.
    struct AngleRow
    {
        int angle;
        uint16_t compass;
        uint16_t mirror;
    } rows[] = {{0, 90, 360}, {90, 0, 270}, {180, 270, 180}, {359, 91, 1}};
    for (const AngleRow& row : rows) {
        EXPECT_EQ(compassAngleToStored(row.angle), row.compass) << row.angle;
        EXPECT_EQ(compassAngleFromStored(row.compass), row.angle) << row.angle;
        EXPECT_EQ(mirrorAngleToStored(row.angle), row.mirror) << row.angle;
    }
    // The way back is 360 − stored as well, again without a wrap. Angles from 0 to 359 are stored
    // as 360 down to 1, so a stored 0 does not come from them and reads as 360.
    EXPECT_EQ(mirrorAngleFromStored(0), 360);

    ColourGradient gradient;
    setEvenlySpacedGradient(gradient, {presetColour(1, 0, 0), presetColour(2, 0, 0), presetColour(3, 0, 0)});
    std::vector<uint16_t> positions;
    for (const auto& [position, point] : gradient.gradientPoints)
        positions.push_back(position);
    // The points span the full 16 bits. The middle one of three lies at 65535 / 2, which is
    // 32767.5, and is cut to 32767; the lookup below needs that exact key.
    EXPECT_EQ(positions, (std::vector<uint16_t>{0, 32767, 65535}));
    EXPECT_EQ(gradient.gradientPoints.at(32767).colour, presetColour(2, 0, 0));
}

// --- Media and static-scene templates --------------------------------------------------------

TEST(MediaPresetTemplate, WithoutMetadataDefaultsToOneSecondAndHasNoIcon)
{
    // The provider looks the clip up in the open project, which has none.
    ScratchProjectDatabase database;
    TestLibrary library;
    MediaMetaDataProvider provider;
    const QUuid uuid = QUuid::createUuidV5(QUuid(), QStringLiteral("clip"));
    MediaPresetTemplate mediaTemplate(library, uuid, 12, provider);
    AbstractPresetTemplate& media = mediaTemplate;
    EXPECT_EQ(media.id(), uuid);
    ParameterValue value = defaultsOf(media);
    ASSERT_EQ(value.kind(), 200);
    // Not const, because the test later writes a direction into the record that setValue would
    // refuse.
    auto& record = *value.record<MediaParameters>();
    EXPECT_EQ(record.mediaClipId, 12u);
    EXPECT_TRUE(record.timeFlag);
    // With no metadata for the clip a duration of 1000 is assumed, and the played range covers all
    // of it, from 0 to 1000.
    EXPECT_EQ(record.cycleValue, 1000u);
    EXPECT_EQ(record.rangeStart, 0);
    EXPECT_EQ(record.rangeEnd, 1000);
    EXPECT_TRUE(media.icon(value, QSize(64, 64)).isNull());

    // Media knows the directions 0 to 2. Input beyond them leaves the old value in place, whereas
    // Chase turns its 7 into 1.
    media.setValue(value, {Direction, 0}, 2);
    EXPECT_EQ(media.value(value, {Direction, 0}).toUInt(), 2u);
    media.setValue(value, {Direction, 0}, 3);
    EXPECT_EQ(record.direction, 2) << "direction 3 is refused";
    // Bypasses setValue to get an unknown code into the record. Reading it gives an invalid
    // QVariant and not some valid direction.
    record.direction = 9;
    EXPECT_FALSE(media.value(value, {Direction, 0}).isValid());
    media.setValue(value, {ReflectHorizontally, 0}, true);
    EXPECT_EQ(record.reflectHorizontally, 1);
    EXPECT_TRUE(media.value(value, {ReflectHorizontally, 0}).toBool());
    EXPECT_FALSE(media.value(value, {ReflectVertically, 0}).toBool());
    // The record has a cycle value, but for a clip it is the duration and is not offered as a loop
    // time.
    EXPECT_FALSE(media.value(value, {LoopTime, 0}).isValid());
}

TEST(MediaPresetTemplate, SeededRandomiseDrawsDirectionThenBothMirrors)
{
    // The provider looks the clip up in the open project, which has none.
    ScratchProjectDatabase database;
    TestLibrary library;
    MediaMetaDataProvider provider;
    MediaPresetTemplate mediaTemplate(library, QUuid(), 1, provider);
    AbstractPresetTemplate& media = mediaTemplate;
    for (uint32_t seed : {3u, 77u, 1000u}) {
        ParameterValue value = defaultsOf(media);
        PresetRandom random(seed, 0);
        media.randomise(value, random);
        std::mt19937 reference(seed);
        // Three directions need the uniform draw, while the mirrors take just the top bit. For n =
        // 3 the threshold is 2^32 mod 3 = 1, so a number is redrawn only if the low word of the
        // product is 0. The template has to redraw under the same condition, or the mirrors would
        // be taken from other numbers.
        const uint8_t direction = uint8_t(referenceUniform(reference, 3));
        const uint8_t horizontal = uint8_t(reference() >> 31);
        const uint8_t vertical = uint8_t(reference() >> 31);
        const auto& record = *value.record<MediaParameters>();
        EXPECT_EQ(record.direction, direction) << seed;
        EXPECT_EQ(record.reflectHorizontally, horizontal) << seed;
        EXPECT_EQ(record.reflectVertically, vertical) << seed;
        EXPECT_EQ(record.cycleValue, 1000u) << "the clip's duration is not drawn";
    }
}

TEST(StaticScenePresetTemplate, HoldsOnlyTheStaticSceneId)
{
    TestLibrary library;
    StaticScenePresetTemplate sceneTemplate(library, QUuid(), 33);
    AbstractPresetTemplate& scene = sceneTemplate;
    EXPECT_TRUE(scene.properties().empty());
    ParameterValue value = defaultsOf(scene);
    ASSERT_EQ(value.kind(), 100);
    EXPECT_EQ(value.record<StaticSceneParameters>()->staticSceneId, 33u);
    // Keys that other templates use: reading them gives nothing, and writing 5 must not reach the
    // scene id, which is compared after the loop.
    for (const PropertyKey key : {COLOUR_0, PropertyKey{Direction, 0}, PropertyKey{LoopTime, 0}}) {
        EXPECT_FALSE(scene.value(value, key).isValid());
        scene.setValue(value, key, 5);
    }
    // There is nothing to draw in this record, so the id must come through unchanged.
    scene.randomise(value);
    EXPECT_EQ(value.record<StaticSceneParameters>()->staticSceneId, 33u);
    EXPECT_TRUE(scene.icon(value, QSize(64, 64)).isNull());
}

// --- Library -------------------------------------------------------------------------------

// A library that counts the instances its Chase entry makes: an icon is rendered from one.
class CountingLibrary : public TestLibrary
{
public:
    // The second argument of the factory takes over the making of instances and raises the counter
    // of this library. The lambda holds this, which is valid because the library owns the entry
    // and with it the factory.
    bool addCountedChase()
    {
        return insertEntry({NO_TEMPLATE_ID, {}, ChasePresetTemplate::staticId(),
                            std::make_unique<ConcreteFactory<ChasePresetTemplate>>(
                                [] { return QStringLiteral("Chase"); },
                                [this](const Library& library) {
                                    ++instances;
                                    return std::make_unique<ChasePresetTemplate>(library);
                                }),
                            {}});
    }
    using Library::refreshIcon;
    using Library::removeEntry;
    int instances = 0;
};

// The picture is rendered when first drawn, not when the icon is handed out nor when a list
// lays its rows out by the icon's size; once, and again after a refresh. A copy kept past
// its entry, or past the library, draws nothing rather than reading what is gone.
TEST(PresetLibrary, IconIsRenderedWhenFirstDrawnAndAgainAfterARefresh)
{
    // Held by pointer so that the test can destroy the library while icons taken from it still
    // exist.
    auto library = std::make_unique<CountingLibrary>();
    ASSERT_TRUE(library->addCountedChase());
    EXPECT_EQ(library->instances, 0) << "adding renders nothing: the program starts without it";
    const QIcon first = library->icon(0);
    EXPECT_FALSE(first.isNull());
    // Asking for a size must be answered without the picture, since a list does so for rows that
    // it may never paint. The counter below shows that no instance was made for it.
    EXPECT_EQ(first.actualSize(QSize(24, 24)), QSize(24, 24));
    EXPECT_EQ(first.actualSize(QSize(200, 100)), QSize(64, 64)) << "the library's icon size, never more";
    EXPECT_EQ(library->instances, 0) << "nothing drawn yet";

    const QPixmap drawn = first.pixmap(QSize(24, 24), 1.0);
    EXPECT_EQ(drawn.size(), QSize(24, 24));
    EXPECT_EQ(library->instances, 1);
    EXPECT_TRUE(library->entry(0).iconRendered());
    // An icon fetched anew shares the picture already rendered. At ratio 2.0 the 24 × 24 request
    // needs 48 × 48 device pixels, which still makes no second instance.
    const QPixmap sharp = library->icon(0).pixmap(QSize(24, 24), 2.0);
    EXPECT_EQ(sharp.size(), QSize(48, 48)) << "drawn at the screen's pixel ratio";
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(first.actualSize(QSize(24, 24)), QSize(24, 24)) << "the same size once drawn";
    EXPECT_EQ(library->instances, 1) << "rendered once";

    // The result tells whether the uuid has an entry; Follow was not added. The refresh only drops
    // the picture, so the counter stays at 1 until the next drawing.
    EXPECT_TRUE(library->refreshIcon(ChasePresetTemplate::staticId()));
    EXPECT_FALSE(library->refreshIcon(FollowPresetTemplate::staticId()));
    EXPECT_FALSE(library->entry(0).iconRendered());
    const QIcon refreshed = library->icon(0);
    EXPECT_EQ(library->instances, 1);
    EXPECT_FALSE(refreshed.pixmap(QSize(24, 24), 1.0).isNull());
    EXPECT_EQ(library->instances, 2) << "a refreshed icon is rendered again when next drawn";

    // Copies that were never drawn, kept past a refresh, their entry or the library.
    EXPECT_TRUE(library->refreshIcon(ChasePresetTemplate::staticId()));
    const QIcon keptPastARefresh = library->icon(0);
    EXPECT_TRUE(library->refreshIcon(ChasePresetTemplate::staticId()));
    // The copy was taken before the refresh and never drawn. It gives a null pixmap and does not
    // go over to the entry's new picture.
    EXPECT_TRUE(keptPastARefresh.pixmap(QSize(24, 24), 1.0).isNull());
    const QIcon keptPastItsEntry = library->icon(0);
    library->removeEntry(ChasePresetTemplate::staticId());
    EXPECT_TRUE(keptPastItsEntry.pixmap(QSize(24, 24), 1.0).isNull());
    // The entry was just removed, so its uuid is free and the template can be added again.
    ASSERT_TRUE(library->addCountedChase());
    const QIcon drawnBefore = library->icon(0);
    EXPECT_FALSE(drawnBefore.pixmap(QSize(24, 24), 1.0).isNull());
    EXPECT_TRUE(library->refreshIcon(ChasePresetTemplate::staticId()));
    const QIcon keptPastTheLibrary = library->icon(0);
    // Read before the reset, as the counter goes with the library. The 3 are the first drawing,
    // the one after the refresh and the one of the entry added again; the null pixmaps made no
    // instance.
    const int rendered = library->instances;
    library.reset();
    EXPECT_TRUE(keptPastTheLibrary.pixmap(QSize(24, 24), 1.0).isNull());
    EXPECT_EQ(rendered, 3) << "only the pictures that were drawn";
    EXPECT_FALSE(drawnBefore.pixmap(QSize(24, 24), 1.0).isNull()) << "what was drawn stays";
}

TEST(PresetLibrary, EntriesAreUniqueByUuidAndFoundOnlyByTheirNumbers)
{
    TestLibrary library;
    QSignalSpy aboutToAdd(&library, &Library::aboutToAddPresetTemplate);
    QSignalSpy added(&library, &Library::addedPresetTemplate);
    ASSERT_TRUE(library.add<ChasePresetTemplate>("Chase"));
    ASSERT_TRUE(library.add<FollowPresetTemplate>("Follow"));
    // The same uuid under another name is refused, and no signal is sent for it: the spy on added
    // stays at 2.
    EXPECT_FALSE(library.add<ChasePresetTemplate>("Chase again"));
    EXPECT_EQ(library.size(), 2u);
    EXPECT_EQ(added.size(), 2);
    // Sent before the insertion, with the index that the entry is going to have.
    EXPECT_EQ(aboutToAdd.at(1).at(0).value<Library::index_t>(), 1);
    EXPECT_FALSE(library.icon(0).isNull()) << "rendered from the defaults";

    EXPECT_EQ(library.numberOf(ChasePresetTemplate::staticId()), NO_TEMPLATE_ID);
    // Both entries hold NO_TEMPLATE_ID at this point, so a plain comparison would find the first
    // one. The lookup has to turn this number away.
    EXPECT_EQ(library.indexOf(NO_TEMPLATE_ID), -1) << "an unnumbered template cannot be found by number";
    EXPECT_EQ(library.createPresetTemplate(NO_TEMPLATE_ID), nullptr);

    library.setNumber(1, 7);
    EXPECT_EQ(library.indexOf(7), 1);
    auto instance = library.createPresetTemplate(7);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->id(), FollowPresetTemplate::staticId());
    EXPECT_EQ(&instance->library(), &library);
    ParameterValue value;
    instance->setDefaults(value);
    EXPECT_EQ(value.templateNumber, 7);

    // The lists of both entries are merged, and a shared category appears once. Chase alone has
    // these three, so Follow adds none.
    EXPECT_EQ(library.allCategories(),
              QStringList({QStringLiteral("Basic"), QStringLiteral("Tunable White"), QStringLiteral("Wave")}));

    QSignalSpy removed(&library, &Library::removedPresetTemplate);
    library.removeEntry(ChasePresetTemplate::staticId());
    // The second call finds no entry and must not send another signal.
    library.removeEntry(ChasePresetTemplate::staticId());
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<Library::index_t>(), 0);
    // An index is no lasting handle: Follow moves from 1 to 0, while its number 7 still finds it.
    EXPECT_EQ(library.indexOf(7), 0) << "later entries move down";
}

TEST(BuiltInPresetTemplates, TableListsFiftyOneUniqueTemplatesInNameOrder)
{
    const auto table = builtInPresetTemplates();
    ASSERT_EQ(table.size(), 51u);
    std::set<QUuid> ids;
    for (const BuiltInPresetTemplate& row : table) {
        // The table holds the ids as text, and QUuid turns malformed text into a null uuid, so a
        // typing error shows up here.
        EXPECT_FALSE(QUuid(QString::fromLatin1(row.id)).isNull()) << row.className;
        ids.insert(QUuid(QString::fromLatin1(row.id)));
        // The kind stands in the table and is also reported by the factory made from the row; the
        // two must not drift apart.
        EXPECT_EQ(makeBuiltInFactory(row)->kind(), row.kind) << row.className;
    }
    // The set drops duplicates, so a size of 51 means that no two rows share a uuid.
    EXPECT_EQ(ids.size(), 51u);
    // The checks below rely on fixed positions, 5 and 19. A template added ahead of them in the
    // table shifts both.
    EXPECT_STREQ(table[5].className, "ChasePresetTemplate");
    EXPECT_EQ(QUuid(QString::fromLatin1(table[5].id)), ChasePresetTemplate::staticId());
    EXPECT_EQ(QUuid(QString::fromLatin1(table[19].id)), FollowPresetTemplate::staticId());
    EXPECT_EQ(makeBuiltInFactory(table[19])->name(), QStringLiteral("Follow"));
    EXPECT_EQ(makeBuiltInFactory(table[19])->categories(), FollowPresetTemplate::categories());
}

TEST(PresetTemplateNumbers, AnUuidGetsTheNextNumberUnlessNoneIsLeft)
{
    const QUuid a = QUuid::createUuidV5(QUuid(), QStringLiteral("a"));
    const QUuid b = QUuid::createUuidV5(QUuid(), QStringLiteral("b"));
    // The new number is the largest one plus 1, up to 0xfffe. With 0xfffe taken nothing is left to
    // give, and with 0xffff the sum would wrap around to 0 in 16 bits.
    struct Row
    {
        uint16_t largest;   // held by a
        bool entered;
        uint16_t number;    // b's, when entered
    } rows[] = {{0, true, 1}, {0x1234, true, 0x1235}, {0xfffd, true, 0xfffe}, {0xfffe, false, 0}, {0xffff, false, 0}};
    for (const Row& row : rows) {
        PresetTemplateState state;
        state.templateNumbers[a] = row.largest;
        EXPECT_EQ(enterTemplateNumber(state, b), row.entered) << row.largest;
        // A refusal must not leave an entry for b behind in the state.
        EXPECT_EQ(state.templateNumbers.count(b), row.entered ? 1u : 0u) << row.largest;
        if (row.entered) {
            EXPECT_EQ(state.templateNumbers.at(b), row.number) << row.largest;
        }
        // Succeeds even in the rows where the numbers have run out, because a already has one and
        // needs no new one.
        EXPECT_TRUE(enterTemplateNumber(state, a));
        EXPECT_EQ(state.templateNumbers.at(a), row.largest) << "a numbered uuid keeps its number";
    }
    // Counting begins at 0, so 0 is an ordinary number and must not be read as "no number".
    PresetTemplateState empty;
    EXPECT_TRUE(enterTemplateNumber(empty, a));
    EXPECT_EQ(empty.templateNumbers.at(a), 0);
}

} // namespace preset_templates_test
