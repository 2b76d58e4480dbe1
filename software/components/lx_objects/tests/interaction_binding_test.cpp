#include <gtest/gtest.h>

#include <functional>

#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_registry.h"
#include "stream_version_test_support.h"

namespace interaction_binding_test {

using stream_version_test::StreamBytes;

// A property of type "Any", registered once for these tests.
const QUuid& anyPropertyId()
{
    static const QUuid id = InteractionPropertyRegistry::registerProperty(
        "{5B3C1D2E-0F4A-4B6C-9D8E-7A6B5C4D3E2F}", InteractionValueAny, [] { return QStringLiteral("Any"); });
    return id;
}

InteractionPropertyKey key(const QUuid& property, uint32_t a, uint32_t b = 0, uint32_t c = 0)
{
    return InteractionPropertyKey(property, a, b, c);
}

using namespace LombaIntegration;

bool equalBindings(const InteractionBinding& a, const InteractionBinding& b)
{
    return a == b;
}

stream_version_test::StreamForm<InteractionBinding> bindingForm()
{
    auto form = stream_version_test::bodyForm<InteractionBinding>();
    form.equal = equalBindings;
    return form;
}

StreamBytes keyBytes(const InteractionPropertyKey& k)
{
    StreamBytes b;
    b.tag(521);
    const QByteArray uuid = k.propertyId.toRfc4122();
    b.append(uuid);
    return b.u32(k.providerArrayId).u32(k.providerObjectId).u32(k.channel);
}

TEST(InteractionBinding, StreamFormWithAndWithoutTransform)
{
    InteractionBinding binding;
    EXPECT_EQ(binding.typeNumber(), 522);
    binding.setSourceKey(key(activeTagPropertyId, 46, 3));
    binding.setTargetKey(key(intensityMasterPropertyId, 5, 1, 2));
    stream_version_test::expectCurrentBytes(
        bindingForm(), binding,
        keyBytes(binding.sourceKey()).append(keyBytes(binding.targetKey())).tag(18));
    const InteractionBinding plain =
        stream_version_test::readVersion(bindingForm(), stream_version_test::currentBytes(bindingForm(), binding), 791);
    EXPECT_EQ(plain.transform(), nullptr);
    stream_version_test::expectRoundTrip(bindingForm(), binding);

    auto levels = std::make_shared<TagFractionTransformDefinition>();
    levels->setFraction(7, 0.5);
    binding.setTransform(levels);
    stream_version_test::expectCurrentBytes(bindingForm(), binding,
                                            keyBytes(binding.sourceKey())
                                                .append(keyBytes(binding.targetKey()))
                                                .tag(585).tag(8).u32(1).u32(7).f64(0.5));
    stream_version_test::expectRoundTrip(bindingForm(), binding);
}

// Every transform kind, away from its defaults, inside a binding through both forms.
TEST(InteractionBinding, EveryTransformKindRoundTrips)
{
    auto flip = std::make_shared<FlipBoolTransformDefinition>();
    flip->triggerValue = 1;
    auto pair = std::make_shared<FractionPairTransformDefinition>();
    pair->offLevel = FractionPairTransformDefinition::NO_CHANGE;
    pair->onLevel = 0.75;
    auto raise = std::make_shared<FractionRaiseLowerTransformDefinition>();
    raise->step = -0.25;
    auto threshold = std::make_shared<FractionThresholdTransformDefinition>();
    threshold->threshold = 0.3;
    threshold->onAbove = false;
    auto sceneAdvance = std::make_shared<SceneAdvanceTransformDefinition>();
    sceneAdvance->ids = {4, 2, 9};
    sceneAdvance->setContent(2);
    sceneAdvance->setMode(1);
    auto tagAdvance = std::make_shared<TagAdvanceTransformDefinition>();
    tagAdvance->ids = {1};
    tagAdvance->setContent(1);
    auto sceneMatch = std::make_shared<SceneEqualityTransformDefinition>();
    sceneMatch->id = 12;
    auto tagMatch = std::make_shared<TagEqualityTransformDefinition>();
    tagMatch->id = 13;
    auto sceneLookup = std::make_shared<SceneLookupTransformDefinition>();
    sceneLookup->ids = {3, 0xFFFFFFFF, 5};
    auto tagLookup = std::make_shared<TagLookupTransformDefinition>();
    tagLookup->resize(2);
    auto number = std::make_shared<SceneNumberTransformDefinition>();
    number->setRange(0, 15);
    number->setNumber(40, 3);
    auto scenePair = std::make_shared<ScenePairTransformDefinition>();
    scenePair->onId = 8;
    auto tagPair = std::make_shared<TagPairTransformDefinition>();
    tagPair->offId = 2;
    auto fraction = std::make_shared<TagFractionTransformDefinition>();
    fraction->setFraction(1, 0.1);
    fraction->setFraction(2, 1.0);

    const std::shared_ptr<const InteractionTransformDefinition> all[] = {
        flip, pair, raise, threshold, sceneAdvance, tagAdvance, sceneMatch, tagMatch,
        sceneLookup, tagLookup, number, scenePair, tagPair, fraction};
    for (const auto& definition : all) {
        InteractionBinding binding;
        binding.setSourceKey(key(digitalInputPropertyId, 2, 1));
        binding.setTargetKey(key(activeScenePropertyId, 6, 4));
        binding.setTransform(definition);
        const QByteArray bytes = stream_version_test::currentBytes(bindingForm(), binding);
        const InteractionBinding back = stream_version_test::readVersion(bindingForm(), bytes, 791);
        ASSERT_NE(back.transform(), nullptr);
        EXPECT_EQ(back.transform()->typeNumber(), definition->typeNumber());
        stream_version_test::expectRoundTrip(bindingForm(), binding, std::to_string(definition->typeNumber()));
    }
}

TEST(InteractionBinding, TheLibraryGivesTypesAndTexts)
{
    const struct
    {
        std::shared_ptr<InteractionTransformDefinition> definition;
        int input;
        int output;
        const char* name;
        const char* description;
    } rows[] = {
        {std::make_shared<FlipBoolTransformDefinition>(), 2, 2, "Flip", "Flip the output"},
        {std::make_shared<FractionThresholdTransformDefinition>(), 4, 2, "Threshold",
         "Test if the level has crossed a threshold"},
        {std::make_shared<SceneLookupTransformDefinition>(), 3, 6, "Mapping", "Associate numbers with project scenes"},
        {std::make_shared<SceneNumberTransformDefinition>(), 6, 3, "Number", "Assign a number to a scene"},
        {std::make_shared<TagPairTransformDefinition>(), 2, 5, "Toggle", "Toggle between two tags"},
        {std::make_shared<TagFractionTransformDefinition>(), 5, 4, "Level", "Get a level for a tag"},
    };
    for (const auto& row : rows) {
        const int32_t type = row.definition->typeNumber();
        EXPECT_EQ(row.definition->inputType(), row.input) << type;
        EXPECT_EQ(row.definition->outputType(), row.output) << type;
        EXPECT_EQ(InteractionTransformKinds::name(type), QString::fromLatin1(row.name));
        EXPECT_EQ(InteractionTransformKinds::description(type), QString::fromLatin1(row.description));
    }
    EXPECT_EQ(InteractionTransformKinds::find(123), nullptr);
    // The editing page's title is its own text, not the kind's name.
    EXPECT_EQ(InteractionTransformKinds::editTitle(570), QStringLiteral("Edit scene mapping"));
    EXPECT_EQ(InteractionTransformKinds::editTitle(691), QStringLiteral("Edit the Flip properties"));
    EXPECT_TRUE(InteractionTransformKinds::editTitle(123).isEmpty());
    EXPECT_EQ(InteractionTransformTexts::advanceContent(false, 1, QStringLiteral("Lobby")),
              QStringLiteral("All scenes in Lobby except Off"));
    EXPECT_EQ(InteractionTransformTexts::advanceContent(true, 0, QStringLiteral("Seasons")),
              QStringLiteral("All tags in Seasons"));
    EXPECT_EQ(InteractionTransformTexts::advanceContent(true, 1, QString()), QStringLiteral("Custom"));
    EXPECT_TRUE(InteractionTransformTexts::advanceContent(true, 2, QString()).isEmpty());
    EXPECT_EQ(InteractionTransformTexts::advanceMode(1), QStringLiteral("Random"));
    EXPECT_EQ(InteractionTransformTexts::thresholdSide(false), QStringLiteral("Below the threshold"));

    const FractionPairTransformDefinition pair;
    EXPECT_EQ(pair.offLevel, 0.0);
    EXPECT_EQ(pair.onLevel, 1.0);
    const SceneNumberTransformDefinition number;
    EXPECT_EQ(number.low, INT_MIN);
    EXPECT_EQ(number.high, INT_MAX);
    EXPECT_EQ(ScenePairTransformDefinition().offId, 0xFFFFFFFFu);
    EXPECT_EQ(FractionThresholdTransformDefinition().threshold, 0.5);
}

TEST(InteractionBinding, CopiesShareTheDefinitionAndEditsGoThroughAClone)
{
    InteractionBinding first;
    first.setSourceKey(key(activeTagPropertyId, 46, 3));
    first.setTargetKey(key(intensityMasterPropertyId, 5, 1));
    auto levels = std::make_shared<TagFractionTransformDefinition>();
    levels->setFraction(1, 0.2);
    first.setTransform(levels);

    InteractionBinding copy(first);
    EXPECT_EQ(copy.transform(), first.transform());
    auto edited = std::static_pointer_cast<TagFractionTransformDefinition>(copy.transform()->cloneDefinition());
    edited->setFraction(1, 0.9);
    edited->removeFraction(5);
    copy.setTransform(edited);
    EXPECT_EQ(*levels->fractionFor(1), 0.2);
    EXPECT_EQ(*edited->fractionFor(1), 0.9);
    EXPECT_EQ(edited->fractionFor(5), std::nullopt);
    EXPECT_FALSE(copy == first);
}

TEST(InteractionBinding, SceneNumbersAndLookups)
{
    SceneNumberTransformDefinition number;
    number.setNumber(40, 3);
    number.setNumber(41, 20);
    number.setRange(0, 15);
    EXPECT_EQ(number.numberFor(40), 3);
    EXPECT_EQ(number.numberFor(41), std::nullopt);
    number.setNumber(42, 16);
    EXPECT_EQ(number.numberFor(42), std::nullopt);
    number.setRange(10, 5); // high below low: nothing
    EXPECT_EQ(number.low, 0);
    EXPECT_EQ(number.high, 15);

    SceneLookupTransformDefinition lookup;
    lookup.ids = {1, 2, 3};
    lookup.resize(16);
    ASSERT_EQ(lookup.ids.size(), 16u);
    EXPECT_EQ(lookup.ids[2], 3u);
    EXPECT_EQ(lookup.ids[15], 0xFFFFFFFFu);
    lookup.resize(2);
    EXPECT_EQ(lookup.ids, (std::vector<uint32_t>{1, 2}));
}

TEST(InteractionBinding, DeletedObjectMaintenance)
{
    bitvector deleted(10);
    deleted.set(2);
    deleted.set(9);

    SceneNumberTransformDefinition number;
    number.numbers = {{2, 1}, {3, 2}, {50, 3}};
    EXPECT_TRUE(number.referencesAny(deleted));
    number.removeIds(deleted);
    EXPECT_EQ(number.numbers, (std::map<uint32_t, int32_t>{{3, 2}, {50, 3}}));
    EXPECT_FALSE(number.referencesAny(deleted)); // 50 lies beyond the set

    TagFractionTransformDefinition fraction;
    fraction.levels = {{9, 0.5}, {1, 0.25}};
    fraction.removeIds(deleted);
    EXPECT_EQ(fraction.levels, (std::map<uint32_t, double>{{1, 0.25}}));

    TagAdvanceTransformDefinition advance;
    advance.ids = {9, 1, 2, 4};
    EXPECT_TRUE(advance.referencesAny(deleted));
    advance.removeIds(deleted);
    EXPECT_EQ(advance.ids, (std::vector<uint32_t>{1, 4}));

    SceneLookupTransformDefinition lookup;
    lookup.ids = {0xFFFFFFFF, 2, 5};
    lookup.removeIds(deleted);
    EXPECT_EQ(lookup.ids, (std::vector<uint32_t>{0xFFFFFFFF, 5}));

    TagEqualityTransformDefinition match;
    match.id = 9;
    EXPECT_TRUE(match.removeIds(deleted));
    EXPECT_EQ(match.id, 0xFFFFFFFFu);
    EXPECT_FALSE(match.removeIds(deleted));

    ScenePairTransformDefinition pair;
    pair.offId = 2;
    pair.onId = 3;
    EXPECT_TRUE(pair.referencesAny(deleted));
    pair.removeIds(deleted);
    EXPECT_EQ(pair.offId, 0xFFFFFFFFu);
    EXPECT_EQ(pair.onId, 3u);
}

TEST(InteractionBinding, Validation)
{
    const QUuid any = anyPropertyId();
    const auto flip = [] { return std::make_shared<FlipBoolTransformDefinition>(); }; // On/Off -> On/Off
    const auto threshold = [] { return std::make_shared<FractionThresholdTransformDefinition>(); }; // Level -> On/Off
    const InteractionPropertyKey unset;

    const struct Row
    {
        const char* what;
        InteractionPropertyKey source;
        InteractionPropertyKey target;
        std::shared_ptr<const InteractionTransformDefinition> transform;
        int expected;
    } rows[] = {
        {"sound pass-through", key(digitalInputPropertyId, 2, 1), key(digitalOutputPropertyId, 2, 2), nullptr, 0},
        {"no input", unset, key(digitalOutputPropertyId, 2, 2), nullptr, 1 | 4},
        {"no output", key(digitalInputPropertyId, 2, 1), unset, nullptr, 2 | 4},
        {"same input and output", key(digitalInputPropertyId, 2, 1), key(digitalInputPropertyId, 2, 1), nullptr, 16},
        {"types differ without transform", key(analogInputPropertyId, 2, 1), key(digitalOutputPropertyId, 2, 2),
         nullptr, 4},
        {"transform fits", key(analogInputPropertyId, 2, 1), key(digitalOutputPropertyId, 2, 2), threshold(), 0},
        {"both ends mismatch", key(activeTagPropertyId, 2, 1), key(intensityMasterPropertyId, 2, 2), flip(), 8},
        {"only the source mismatches", key(analogInputPropertyId, 2, 1), key(digitalOutputPropertyId, 2, 2), flip(), 8},
        {"only the target mismatches", key(digitalInputPropertyId, 2, 1), key(intensityMasterPropertyId, 2, 2), flip(),
         8},
        {"Any source matches", key(any, 2, 1), key(digitalOutputPropertyId, 2, 2), threshold(), 0},
        {"Any target matches", key(analogInputPropertyId, 2, 1), key(any, 2, 2), threshold(), 0},
        {"scenes of other providers", key(activeScenePropertyId, 6, 1), key(activeScenePropertyId, 6, 2), nullptr, 32},
        {"tags of other providers", key(activeTagPropertyId, 46, 1), key(activeTagPropertyId, 47, 1), nullptr, 32},
        {"scenes of one provider", key(activeScenePropertyId, 6, 1, 0), key(activeScenePropertyId, 6, 1, 1), nullptr, 0},
    };
    for (const Row& row : rows) {
        InteractionBinding binding;
        binding.setSourceKey(row.source);
        binding.setTargetKey(row.target);
        binding.setTransform(row.transform);
        EXPECT_EQ(binding.validate(), row.expected) << row.what;
    }

    // An unset source drops the transform; with a target set, bit 16 stays clear.
    InteractionBinding binding;
    binding.setSourceKey(key(analogInputPropertyId, 2, 1));
    binding.setTargetKey(key(digitalOutputPropertyId, 2, 2));
    binding.setTransform(threshold());
    binding.setSourceKey(unset);
    EXPECT_EQ(binding.transform(), nullptr);
    EXPECT_TRUE(binding.validate() & InteractionBinding::NoInput);
    EXPECT_FALSE(binding.validate() & InteractionBinding::SameInputAndOutput);
    binding.setSourceKey(key(analogInputPropertyId, 2, 1));
    binding.setTransform(threshold());
    binding.setTargetKey(unset);
    EXPECT_EQ(binding.transform(), nullptr);

    EXPECT_EQ(InteractionBinding::problemText(8), QStringLiteral("Invalid properties."));
    EXPECT_EQ(InteractionBinding::problemText(32), QStringLiteral("This output will always ignore this input."));
}

} // namespace interaction_binding_test
