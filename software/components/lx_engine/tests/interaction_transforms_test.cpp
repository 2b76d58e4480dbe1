/*
 * Runs the interaction transforms one by one between a given input and a fake sink, and checks
 * both the value that reaches the sink and the sentences that explain it. A row of a table holds a
 * Maker, the value the sink reports, the input and the expected outcome; check() builds a new
 * sink, lets the Maker wrap it, applies the input and compares. Since asking the sink leaves a
 * sentence of its own, the tables also fix when a transform may look at the current value. Random
 * selection and ownership don't fit a table and are tested directly.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "interactions/interaction_property_registry.h"
#include "interactions/interaction_transforms.h"

namespace interaction_transforms_test {

// A sink that reports a chosen current value with a description and records what it gets.
class FakeSink : public InteractionSink
{
public:
    // Sinks made without an argument get equal keys, which the last test uses to show that
    // targetsSink() goes by the sink and not by its key.
    explicit FakeSink(uint32_t owner = 7)
        : InteractionSink(InteractionPropertyKey(LombaIntegration::activeScenePropertyId, 45, owner))
    {
    }
    // Leaves a sentence behind, so a row can tell from the explanation whether the transform
    // asked. appendExplanation completes it with a full stop, hence the form of the constant
    // below.
    InteractionValue currentValue(QStringList& explanation) override
    {
        ++asked;
        appendExplanation(explanation, QStringLiteral("Sink shows its value"));
        return current;
    }
    // Adds no sentence, so what check() compares comes from the transform and from currentValue()
    // alone.
    void apply(const InteractionValue& value, QStringList& explanation) override
    {
        (void)explanation;
        applied.push_back(value);
    }
    // The default is a none value, as from a sink that has nothing to report.
    InteractionValue current;
    std::vector<InteractionValue> applied;
    int asked = 0;
};

using Maker = std::function<std::shared_ptr<InteractionTransform>(std::shared_ptr<FakeSink>)>;

// Returns a recipe, not a transform, so that check() can build one on a sink of its own for each
// row. edit is captured by value because the recipe runs after make() has returned. The definition
// is a local that ends with the call, so a transform must not keep a reference to it.
template <class Transform, class Edit>
Maker make(Edit edit)
{
    return [edit](std::shared_ptr<FakeSink> sink) {
        typename Transform::Definition definition;
        edit(definition);
        return std::make_shared<Transform>(definition, std::move(sink));
    };
}

template <class Transform>
Maker make()
{
    // The empty edit leaves the definition at its defaults; a scene match made this way has no
    // scene set.
    return make<Transform>([](auto&) {});
}

// id(none) is an object value without an object, while {} is no value at all. The rows keep them
// apart: advance answers off with id(none), but a level with {}.
constexpr uint32_t none = InteractionValue::NO_OBJECT;
const InteractionValue on = InteractionValue::onOff(true);
const InteractionValue off = InteractionValue::onOff(false);
InteractionValue level(double v) { return InteractionValue::level(v); }
InteractionValue id(uint32_t v) { return InteractionValue::objectId(v); }
InteractionValue number(int32_t v) { return InteractionValue::number(v); }
const QString asked = QStringLiteral("Sink shows its value.");

// One case. The sentences must match in full, so an empty list also demands that the sink was not
// asked.
struct Row
{
    const char* what;
    Maker transform;
    InteractionValue current; // what the sink reports
    InteractionValue input;
    InteractionValue expected;
    QStringList sentences;
};

// Prints the kind along with the fields, because two values can differ in kind alone, such as off
// and level 0.
std::string show(const InteractionValue& v)
{
    return "kind " + std::to_string(int(v.kind)) + " on " + std::to_string(v.on) + " n " + std::to_string(v.integer) + " f "
        + std::to_string(v.fraction) + " id " + std::to_string(v.id);
}

void check(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        // A new sink and transform for each row keep one row from seeing what an earlier one left.
        auto sink = std::make_shared<FakeSink>();
        sink->current = row.current;
        const std::shared_ptr<InteractionTransform> transform = row.transform(sink);
        QStringList explanation;
        transform->apply(row.input, explanation);
        // The result reaches the sink also when it is none.
        ASSERT_EQ(sink->applied.size(), 1u) << row.what;
        // front() relies on the ASSERT above, which leaves check() when nothing was applied; the
        // rows after that one then don't run.
        EXPECT_EQ(sink->applied.front(), row.expected) << row.what << ": got " << show(sink->applied.front());
        EXPECT_EQ(explanation, row.sentences) << row.what << ": " << explanation.join('|').toStdString();
    }
}

TEST(InteractionTransforms, OnOffAndLevelTransforms)
{
    // triggerValue 0 acts on an input of on, 1 on off, and 2 or the unknown 9 on both. The result
    // negates the sink's value, not the input: with mode 2, the sink off and an input of on, the
    // result is on. An input that doesn't trigger gives none before the sink is asked.
    const auto flip = [](uint8_t mode) { return make<FlipBoolTransform>([mode](auto& d) { d.triggerValue = mode; }); };
    // Both levels are sent as they stand, so an onLevel of 1.5 arrives as 1.5, unlike the result
    // of a raise.
    const auto pair = [](double offLevel, double onLevel) {
        return make<FractionPairTransform>([=](auto& d) {
            d.offLevel = offLevel;
            d.onLevel = onLevel;
        });
    };
    // The step is added to the sink's level and the sum is held within 0 to 1: 0.9 + 0.25 = 1.15
    // gives 1.0, and 0.1 - 0.25 = -0.15 gives 0.0. The sentence takes its verb from the sign and
    // shows the size without it, so -0.25 reads as "Lower 10% by 25%."
    const auto step = [](double s) { return make<FractionRaiseLowerTransform>([s](auto& d) { d.step = s; }); };
    // A level equal to the threshold counts as above, and onAbove only chooses which side means
    // on: 0.5 against 0.5 gives on with true and off with false, under the same sentence. NaN is
    // not greater than or equal to anything, so it lands below.
    const auto threshold = [](double t, bool onAbove) {
        return make<FractionThresholdTransform>([=](auto& d) {
            d.threshold = t;
            d.onAbove = onAbove;
        });
    };
    // Works for one side at a time: as the offLevel it turns off into none, while on still sends
    // 0.7.
    const double noChange = FractionPairTransformDefinition::NO_CHANGE;
    check({
        {"flip on 'turns on' ignores off, without asking the sink", flip(0), off, off, {}, {}},
        {"flip on 'turns on' negates the sink's value", flip(0), on, on, off, {asked}},
        {"flip on 'turns off'", flip(1), off, off, on, {asked}},
        {"flip on 'turns off' ignores on", flip(1), off, on, {}, {}},
        {"flip on change, on", flip(2), off, on, on, {asked}},
        {"flip on change, off", flip(2), on, off, off, {asked}},
        {"flip with any other mode flips on change", flip(9), on, off, off, {asked}},
        {"flip of a sink without a value (Emergency)", flip(0), {}, on, {}, {asked}},
        {"flip of a level", flip(0), on, level(1), {}, {}},
        {"toggle on", pair(0.0, 1.0), {}, on, level(1.0), {}},
        {"toggle off", pair(0.2, 1.0), {}, off, level(0.2), {}},
        {"toggle to 'no change' gives none", pair(noChange, 0.7), {}, off, {}, {}},
        {"toggle on with 'no change' off", pair(noChange, 0.7), {}, on, level(0.7), {}},
        {"toggle levels are not clamped", pair(0.0, 1.5), {}, on, level(1.5), {}},
        {"toggle of a number", pair(0.0, 1.0), {}, number(1), {}, {}},
        {"raise", step(0.25), level(0.9), on, level(1.0), {asked, QStringLiteral("Raise 90% by 25%.")}},
        {"lower", step(-0.25), level(0.1), on, level(0.0), {asked, QStringLiteral("Lower 10% by 25%.")}},
        {"raise by a fraction of a percent", step(0.125), level(0.5), on, level(0.625), {asked, QStringLiteral("Raise 50% by 12.5%.")}},
        {"step 0 keeps the level without a sentence", step(0.0), level(0.4), on, level(0.4), {asked}},
        {"raise on off does nothing", step(0.25), level(0.5), off, {}, {}},
        {"raise a sink without a level", step(0.25), on, on, {}, {asked}},
        {"threshold reached counts as above", threshold(0.5, true), {}, level(0.5), on, {QStringLiteral("The level is above 50%.")}},
        {"above, on when below", threshold(0.5, false), {}, level(0.5), off, {QStringLiteral("The level is above 50%.")}},
        {"below", threshold(0.5, true), {}, level(0.2), off, {QStringLiteral("The level is below 50%.")}},
        {"below, on when below", threshold(0.125, false), {}, level(0.1), on, {QStringLiteral("The level is below 12.5%.")}},
        {"NaN counts as below", threshold(0.5, true), {}, level(std::nan("")), off, {QStringLiteral("The level is below 50%.")}},
        {"threshold of an on/off", threshold(0.5, true), {}, on, {}, {}},
    });
}

TEST(InteractionTransforms, SceneAndTagTransforms)
{
    // Answers an object id with on or off, and an on/off input with none and no sentence.
    const auto equal = [](uint32_t v) { return make<SceneEqualityTransform>([v](auto& d) { d.id = v; }); };
    const auto tagEqual = [](uint32_t v) { return make<TagEqualityTransform>([v](auto& d) { d.id = v; }); };
    // The number is an index into ids. The test for an empty list comes before the look at the
    // input's kind: an on/off input gets a sentence from an empty list, but silence from a filled
    // one.
    const auto lookup = [](std::vector<uint32_t> ids) { return make<SceneLookupTransform>([ids](auto& d) { d.ids = ids; }); };
    const auto tagLookup = [](std::vector<uint32_t> ids) { return make<TagLookupTransform>([ids](auto& d) { d.ids = ids; }); };
    // The maps follow the same order: an empty one explains itself even for a level input. With a
    // filled map, a level or id(none) gives none without a sentence.
    const auto numbers = [](std::map<uint32_t, int32_t> map) {
        return make<SceneNumberTransform>([map](auto& d) { d.numbers = map; });
    };
    // The stored level is passed on without a limit, so 1.25 stays 1.25.
    const auto levels = [](std::map<uint32_t, double> map) {
        return make<TagFractionTransform>([map](auto& d) { d.levels = map; });
    };
    // Off picks offId and on picks onId, so the pair (1, 2) turns on into id 2. A side set to none
    // gives a none value, not id(none).
    const auto scenePair = [](uint32_t offId, uint32_t onId) {
        return make<ScenePairTransform>([=](auto& d) {
            d.offId = offId;
            d.onId = onId;
        });
    };
    const auto tagPair = [](uint32_t offId, uint32_t onId) {
        return make<TagPairTransform>([=](auto& d) {
            d.offId = offId;
            d.onId = onId;
        });
    };
    // Number 0 gives 10, number 2 gives 12, and number 1 falls on the unset slot and is reported
    // as unassigned. Three slots make the range [0, 2], so both 3 and -1 are out of bounds.
    const std::vector<uint32_t> three{10, none, 12};
    check({
        {"scene match", equal(5), {}, id(5), on, {QStringLiteral("The scene matches.")}},
        {"scene mismatch", equal(5), {}, id(6), off, {QStringLiteral("The scene doesn't match.")}},
        {"an unset scene never matches", make<SceneEqualityTransform>(), {}, id(6), off, {QStringLiteral("The scene doesn't match.")}},
        {"tag match", tagEqual(3), {}, id(3), on, {QStringLiteral("The tag matches.")}},
        {"tag mismatch", tagEqual(3), {}, id(4), off, {QStringLiteral("The tag doesn't match.")}},
        {"match of an on/off", equal(5), {}, on, {}, {}},
        {"lookup", lookup(three), {}, number(2), id(12), {}},
        {"lookup past the end", lookup(three), {}, number(3), {},
         {QStringLiteral("The number 3 is out of bounds of the scene lookup [0, 2].")}},
        {"lookup below 0", lookup(three), {}, number(-1), {},
         {QStringLiteral("The number -1 is out of bounds of the scene lookup [0, 2].")}},
        {"lookup of an unassigned number", lookup(three), {}, number(1), {},
         {QStringLiteral("No scene has been assigned to number 1.")}},
        {"empty lookup, whatever the input", lookup({}), {}, on, {}, {QStringLiteral("The scene lookup is empty.")}},
        {"lookup of an on/off", lookup(three), {}, on, {}, {}},
        {"tag lookup past the end", tagLookup(three), {}, number(5), {},
         {QStringLiteral("The number 5 is out of bounds of the tag lookup [0, 2].")}},
        {"tag lookup of an unassigned number", tagLookup(three), {}, number(1), {},
         {QStringLiteral("No tag has been assigned to number 1.")}},
        {"empty tag lookup", tagLookup({}), {}, number(0), {}, {QStringLiteral("The tag lookup is empty.")}},
        {"tag lookup", tagLookup(three), {}, number(0), id(10), {}},
        {"scene number", numbers({{10, 4}}), {}, id(10), number(4), {}},
        {"scene number of no scene is silent", numbers({{10, 4}}), {}, id(none), {}, {}},
        {"empty scene numbers, whatever the input", numbers({}), {}, level(1), {}, {QStringLiteral("The number lookup is empty.")}},
        {"scene number of a level", numbers({{10, 4}}), {}, level(1), {}, {}},
        {"tag level as stored", levels({{3, 1.25}}), {}, id(3), level(1.25), {}},
        {"tag level of no tag is silent", levels({{3, 0.5}}), {}, id(none), {}, {}},
        {"empty tag levels", levels({}), {}, id(3), {}, {QStringLiteral("The level lookup is empty.")}},
        {"scene toggle on", scenePair(1, 2), {}, on, id(2), {}},
        {"scene toggle off", scenePair(1, 2), {}, off, id(1), {}},
        {"scene toggle to an unset scene", scenePair(none, 2), {}, off, {}, {}},
        {"tag toggle", tagPair(8, none), {}, off, id(8), {}},
        {"tag toggle to an unset tag", tagPair(8, none), {}, on, {}, {}},
    });
}

TEST(InteractionTransforms, AdvanceStepsFromTheSinksCurrentValue)
{
    // Mode 0 steps to the id after the sink's current one, mode 1 picks at random, and 7 selects
    // nothing and sends id(none). Off and an empty list send id(none) too, and a single id in
    // random mode is sent at once; in these cases the sink isn't asked.
    const auto advance = [](std::vector<uint32_t> ids, uint8_t mode) {
        return make<SceneAdvanceTransform>([=](auto& d) {
            d.content = 2; // the definition's own list
            d.ids = ids;
            d.mode = mode;
        });
    };
    // For tags, content 1 selects the definition's own list, where scenes need 2.
    const auto tagAdvance = [](std::vector<uint32_t> ids, uint8_t mode) {
        return make<TagAdvanceTransform>([=](auto& d) {
            d.content = 1;
            d.ids = ids;
            d.mode = mode;
        });
    };
    const QString next = QStringLiteral("Selecting next scene.");
    // From 3 in the list 1, 2, 3 the step wraps to 1; a current value of 9, or none, isn't found
    // and leads to the first id. Random over two ids has one choice left once the current id is
    // excluded, so even that result can be stated exactly.
    check({
        {"sequential wraps from the last", advance({1, 2, 3}, 0), id(3), on, id(1), {asked, next}},
        {"sequential moves on", advance({1, 2, 3}, 0), id(1), on, id(2), {asked, next}},
        {"sequential from a scene not in the list", advance({1, 2, 3}, 0), id(9), on, id(1), {asked, next}},
        {"sequential from a sink without a value", advance({1, 2, 3}, 0), {}, on, id(1), {asked, next}},
        {"sequential over tags", tagAdvance({4, 5}, 0), id(4), on, id(5), {asked, QStringLiteral("Selecting next tag.")}},
        {"off sends no object", advance({1, 2, 3}, 0), id(1), off, id(none), {}},
        {"an empty list sends no object", advance({}, 0), id(1), on, id(none), {}},
        {"one id is sent without asking", advance({4}, 1), id(1), on, id(4), {}},
        {"another mode sends no object", advance({1, 2}, 7), id(1), on, id(none), {}},
        {"random over two from one of them", advance({1, 2}, 1), id(1), on, id(2), {asked, QStringLiteral("Selecting random scene.")}},
        {"random over two tags", tagAdvance({1, 2}, 1), id(2), on, id(1), {asked, QStringLiteral("Selecting random tag.")}},
        {"advance of a level", advance({1, 2}, 0), id(1), level(1), {}, {}},
    });

    // Random never repeats the current id, and from outside the list reaches every id.
    auto sink = std::make_shared<FakeSink>();
    const auto random = advance({1, 2, 3, 4}, 1)(sink);
    std::set<uint32_t> fromOutside;
    // If the four ids are drawn evenly, the chance that 200 draws miss one of them is about 4 *
    // 0.75^200, far below 1e-20, so the set check doesn't fail by bad luck.
    for (int i = 0; i < 200; ++i) {
        QStringList explanation;
        sink->current = id(2);
        random->apply(on, explanation);
        // The sink is shared by the whole loop and applied keeps growing, so back() is the result
        // of the latest apply.
        EXPECT_NE(sink->applied.back(), id(2));
        // Id 9 is not in the list, so no id is excluded and the four are all possible.
        sink->current = id(9);
        random->apply(on, explanation);
        fromOutside.insert(sink->applied.back().id);
    }
    EXPECT_EQ(fromOutside, (std::set<uint32_t>{1, 2, 3, 4}));
    // A Maker returns the base type, and the cast is unchecked: it relies on advance() having
    // built a SceneAdvanceTransform. Only the random one of the two has a generator.
    EXPECT_TRUE(std::static_pointer_cast<SceneAdvanceTransform>(random)->hasGenerator());
    EXPECT_FALSE(std::static_pointer_cast<SceneAdvanceTransform>(advance({1, 2}, 0)(sink))->hasGenerator());
}

TEST(InteractionTransforms, ATransformWrapsItsSinkAndHasANullKey)
{
    auto sink = std::make_shared<FakeSink>();
    const auto transform = make<FlipBoolTransform>()(sink);
    // The wrapped sink has a key, but the transform doesn't take it over.
    EXPECT_TRUE(transform->key.isNull());
    EXPECT_TRUE(transform->targetsSink(sink));
    // The other sink has an equal key and still isn't the target.
    EXPECT_FALSE(transform->targetsSink(std::make_shared<FakeSink>()));
    // The route holds the transform through its own shared ownership.
    const std::shared_ptr<InteractionSink> asSink = transform->asSink();
    EXPECT_EQ(asSink.get(), transform.get());
    // transform and asSink share one count. A shared_ptr made anew from the raw pointer would
    // leave this count at 1, and the object would be deleted twice.
    EXPECT_EQ(transform.use_count(), 2);
    QStringList explanation;
    // The transform doesn't pass the question on to its sink, which would have left its sentence
    // in the explanation.
    EXPECT_EQ(transform->currentValue(explanation), InteractionValue());
    EXPECT_TRUE(explanation.isEmpty());
}

} // namespace interaction_transforms_test
