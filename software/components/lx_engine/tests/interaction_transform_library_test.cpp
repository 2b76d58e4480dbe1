/*
 * Pins down the library of transform kinds and the factory that turns their definitions into
 * run-time transforms. The library lists the kinds in a fixed order and makes a definition with
 * default values for an index; the factory chooses the transform class from the definition and
 * gives it the sink to wrap. The tests address kinds by index, so a change in the order of the
 * list upsets the table rows, the default checks and the expected classes together.
 */
#include <climits>
#include <typeinfo>

#include <gtest/gtest.h>

#include "interactions/interaction_property_registry.h"
#include "interactions/interaction_transform_factory.h"
#include "interactions/interaction_transform_library.h"
#include "interactions/interaction_transforms.h"
#include "stream/type_registry.h"

namespace interaction_transform_library_test {

TEST(InteractionTransformLibrary, ListsTheFourteenKindsInOrder)
{
    const InteractionTransformLibrary library;
    // The position in this table is the library index. Read against the descriptions, 2 is on/off,
    // 3 a number, 4 a level, 5 a tag and 6 a scene: type 585 takes a tag (5) and gives a level
    // (4). Names repeat, such as Toggle for three rows, so the type number and not the name tells
    // the kinds apart.
    const struct
    {
        int32_t typeNumber;
        int32_t input;
        int32_t output;
        const char* name;
        const char* description;
    } rows[] = {
        {691, 2, 2, "Flip", "Flip the output"},
        {524, 2, 4, "Toggle", "Toggle between two values"},
        {530, 2, 4, "Raise/Lower", "Raise or lower the current level"},
        {525, 4, 2, "Threshold", "Test if the level has crossed a threshold"},
        {552, 2, 6, "Advance", "Advance to the next scene"},
        {526, 6, 2, "Scene match", "Test if the scene is a match"},
        {570, 3, 6, "Mapping", "Associate numbers with project scenes"},
        {572, 6, 3, "Number", "Assign a number to a scene"},
        {527, 2, 6, "Toggle", "Toggle between two scenes"},
        {551, 2, 5, "Advance", "Advance to the next tag"},
        {528, 5, 2, "Matches", "Test if the tag is a match"},
        {585, 5, 4, "Level", "Get a level for a tag"},
        {622, 3, 5, "Mapping", "Associate numbers with project tags"},
        {529, 2, 5, "Toggle", "Toggle between two tags"},
    };
    // Must hold before the loop, which reads rows[i] up to the library's count and would run past
    // the table if the library were longer.
    ASSERT_EQ(library.count(), std::size(rows));
    for (size_t i = 0; i < library.count(); ++i) {
        const auto& entry = library.entry(i);
        EXPECT_EQ(entry.inputType, rows[i].input) << i;
        EXPECT_EQ(entry.outputType, rows[i].output) << i;
        EXPECT_EQ(entry.factory->name(), QString::fromLatin1(rows[i].name)) << i;
        EXPECT_EQ(entry.factory->description(), QString::fromLatin1(rows[i].description)) << i;
        // The type number is read from a made definition, which shows that entry and definition at
        // one index belong to the same kind.
        const std::unique_ptr<InteractionTransformDefinition> definition = library.createDefinition(i);
        ASSERT_NE(definition, nullptr) << i;
        EXPECT_EQ(definition->typeNumber(), rows[i].typeNumber) << i;
    }
    // The valid indexes are 0 to 13, so 14 is the first past the end; it and the largest size_t
    // must both give null.
    EXPECT_EQ(library.createDefinition(14), nullptr);
    EXPECT_EQ(library.createDefinition(SIZE_MAX), nullptr);
}

TEST(InteractionTransformLibrary, NewDefinitionsCarryTheKindsDefaults)
{
    const InteractionTransformLibrary library;
    const auto threshold = library.createDefinition(3);
    // The cast is to a reference, so a definition of another class throws std::bad_cast instead of
    // giving a null to read through. Index 3 is the Threshold row of the table above.
    const auto& t = dynamic_cast<const FractionThresholdTransformDefinition&>(*threshold);
    EXPECT_EQ(t.threshold, 0.5);
    EXPECT_TRUE(t.onAbove);
    const auto number = library.createDefinition(7);
    const auto& n = dynamic_cast<const SceneNumberTransformDefinition&>(*number);
    EXPECT_EQ(n.low, INT_MIN);
    EXPECT_EQ(n.high, INT_MAX);
    EXPECT_TRUE(n.numbers.empty());
    const auto pair = library.createDefinition(1);
    EXPECT_EQ(dynamic_cast<const FractionPairTransformDefinition&>(*pair).offLevel, 0.0);
    EXPECT_EQ(dynamic_cast<const FractionPairTransformDefinition&>(*pair).onLevel, 1.0);
    const auto advance = library.createDefinition(9);
    const auto& a = dynamic_cast<const TagAdvanceTransformDefinition&>(*advance);
    EXPECT_TRUE(a.ids.empty());
    EXPECT_EQ(a.content, 0);
    EXPECT_EQ(a.mode, 0);
    // The returned pointer is a temporary that lives until the comparison is done, so the cast
    // reference stays valid for it.
    EXPECT_EQ(dynamic_cast<const ScenePairTransformDefinition&>(*library.createDefinition(8)).onId, 0xFFFFFFFFu);
    // Index 10 is the tag match, yet it is read as SceneEqualityTransformDefinition: the cast
    // holds only if the tag definition is that type or derives from it.
    EXPECT_EQ(dynamic_cast<const SceneEqualityTransformDefinition&>(*library.createDefinition(10)).id, 0xFFFFFFFFu);
}

// Every kind of the library, made new or as a project file's reader makes it, becomes the
// run-time transform of its own class, wrapping the binding's sink.
TEST(InteractionTransformFactory, MakesTheTransformOfEachKind)
{
    const InteractionTransformLibrary library;
    const InteractionTransformFactory factory;
    EXPECT_EQ(factory.size(), 14u);
    // Must keep the order of the library's list, since class i is compared with the transform made
    // from definition i.
    const std::type_info* expected[] = {
        &typeid(FlipBoolTransform),       &typeid(FractionPairTransform),  &typeid(FractionRaiseLowerTransform),
        &typeid(FractionThresholdTransform), &typeid(SceneAdvanceTransform), &typeid(SceneEqualityTransform),
        &typeid(SceneLookupTransform),    &typeid(SceneNumberTransform),   &typeid(ScenePairTransform),
        &typeid(TagAdvanceTransform),     &typeid(TagEqualityTransform),   &typeid(TagFractionTransform),
        &typeid(TagLookupTransform),      &typeid(TagPairTransform),
    };
    const auto sink = std::make_shared<InteractionSink>(
        InteractionPropertyKey(LombaIntegration::activeTagPropertyId, 46, InteractionPropertyKey::NO_ID));
    for (size_t i = 0; i < library.count(); ++i) {
        const std::shared_ptr<const InteractionTransformDefinition> made(library.createDefinition(i));
        // The object is made from the type number alone. The static_cast is unchecked, so it
        // relies on that number naming a transform definition.
        const std::shared_ptr<const InteractionTransformDefinition> read(
            static_cast<InteractionTransformDefinition*>(Archive::TypeRegistry::create(made->typeNumber())));
        const std::shared_ptr<const InteractionTransformDefinition> cloned = made->cloneDefinition();
        for (const auto& definition : {made, read, cloned}) {
            // Compares addresses: the new, the read and the cloned definition must share one kind
            // object, not merely have equal ones.
            EXPECT_EQ(&definition->kind(), &made->kind()) << i;
            const std::shared_ptr<InteractionTransform> transform = factory.create(definition, sink);
            ASSERT_NE(transform, nullptr) << i;
            // typeid of a reference to a polymorphic object gives its dynamic class, so a
            // transform of a mere base class would fail here.
            const InteractionTransform& created = *transform;
            EXPECT_EQ(typeid(created), *expected[i]) << i;
            EXPECT_TRUE(transform->targetsSink(sink)) << i;
        }
    }
    // A missing definition gives null. So does a factory without kinds, which is tried with a
    // valid definition so that the null can only come from the factory.
    EXPECT_EQ(factory.create(nullptr, sink), nullptr);
    const InteractionTransformFactory empty{InteractionTransformFactory::Empty()};
    EXPECT_EQ(empty.create(std::shared_ptr<const InteractionTransformDefinition>(library.createDefinition(0)), sink), nullptr);
}

} // namespace interaction_transform_library_test
