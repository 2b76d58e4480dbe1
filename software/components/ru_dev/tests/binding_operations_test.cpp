/*
 * Tests the operations that clean up interaction bindings after scenes, tags or library properties
 * have gone. Bindings are stored in a scratch database, one operation runs in an edit context of
 * its own, and the results are read back after the commit. A binding holds its transform through a
 * shared pointer to const, so several bindings may use one definition. The tests therefore check
 * contents and also addresses, which tell an untouched object from an edited one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_library.h"
#include "interactions/interaction_transform_definition.h"
#include "ru_dev/operations/binding_operations.h"
#include "scratch_project_database.h"

namespace binding_operations_test {

using Definition = std::shared_ptr<const InteractionTransformDefinition>;

// The size must exceed the largest id in the set. The tests use 500 for scenes and 800 for tags.
bitvector ids(size_t size, std::initializer_list<size_t> set)
{
    bitvector bits(size);
    for (size_t id : set)
        bits.set(id);
    return bits;
}

// fill gets the concrete type while it can still be changed; the returned pointer is to const, so
// the definition stays fixed from then on.
template <class T, class F>
Definition make(F&& fill)
{
    auto definition = std::make_shared<T>();
    fill(*definition);
    return definition;
}

class BindingOperationsTest : public ::testing::Test
{
protected:
    // Stores bindings with the given transforms under ids 0, 1, ...
    void store(const std::vector<Definition>& transforms)
    {
        // Everything is committed in one context, so the bindings can be read through Archive::get
        // afterwards. A null transform is accepted and gives a binding without one.
        Archive::EditContext context;
        Archive::ObjectId id = 0;
        for (const Definition& transform : transforms) {
            auto* binding = new InteractionBinding();
            binding->setTransform(transform);
            addNewObject(id++, binding);
        }
        context.commit();
    }

    // Opens a fresh context for the operation and commits it, so that the checks see the stored
    // result and not a pending edit.
    static void run(const std::function<void()>& operation)
    {
        Archive::EditContext context;
        operation();
        context.commit();
    }

    // The address serves as an identity: if it is the same before and after a run, the binding was
    // not edited. The id must exist, since callers dereference the result.
    static const InteractionBinding* binding(Archive::ObjectId id)
    {
        return Archive::get<InteractionBinding>(id).get();
    }

    // The cast to a reference throws if the stored definition is of another kind, so each use also
    // checks that an operation kept the kind. The binding must have a transform.
    template <class T>
    static const T& transformOf(Archive::ObjectId id)
    {
        return dynamic_cast<const T&>(*binding(id)->transform());
    }

    ScratchProjectDatabase database;
};

TEST_F(BindingOperationsTest, DeletedScenesLeaveEachKindOfDefinition)
{
    // The position in this list is the binding's id, from 0 to 5, which the checks below use.
    store({
        make<SceneAdvanceTransformDefinition>([](auto& d) { d.ids = {3, 7, 9, 7}; d.content = 2; d.mode = 1; }),
        make<ScenePairTransformDefinition>([](auto& d) { d.offId = 7; d.onId = 8; }),
        make<ScenePairTransformDefinition>([](auto& d) { d.offId = 7; d.onId = 9; }),
        make<SceneEqualityTransformDefinition>([](auto& d) { d.id = 9; }),
        make<SceneLookupTransformDefinition>([](auto& d) { d.ids = {9, 1, 7}; }),
        make<SceneNumberTransformDefinition>([](auto& d) { d.setRange(1, 10); d.setNumber(7, 2); d.setNumber(1, 3); }),
    });
    run([] { PellixOperations::removeScenesFromBindings(ids(500, {7, 9})); });

    const auto& advance = transformOf<SceneAdvanceTransformDefinition>(0);
    // Of 3, 7, 9, 7 only 3 is left, while content and mode come through the copy unchanged.
    EXPECT_EQ(advance.ids, std::vector<uint32_t>({3}));
    EXPECT_EQ(advance.content, 2);
    EXPECT_EQ(advance.mode, 1);
    // In a pair or an equality an id cannot simply be taken out, so 0xFFFFFFFF takes its place;
    // lists and maps lose the entry instead.
    EXPECT_EQ(transformOf<ScenePairTransformDefinition>(1).offId, 0xFFFFFFFFu);
    EXPECT_EQ(transformOf<ScenePairTransformDefinition>(1).onId, 8u) << "only the deleted id of a pair goes";
    EXPECT_EQ(transformOf<ScenePairTransformDefinition>(2).onId, 0xFFFFFFFFu);
    EXPECT_EQ(transformOf<SceneEqualityTransformDefinition>(3).id, 0xFFFFFFFFu);
    EXPECT_EQ(transformOf<SceneLookupTransformDefinition>(4).ids, std::vector<uint32_t>({1}));
    const auto& number = transformOf<SceneNumberTransformDefinition>(5);
    // The range stays at 1 to 10 although the entry for scene 7 is gone: it is not recalculated
    // from the numbers that are left.
    EXPECT_EQ(number.low, 1);
    EXPECT_EQ(number.high, 10);
    EXPECT_EQ(number.numbers, (std::map<uint32_t, int32_t>{{1, 3}}));
}

TEST_F(BindingOperationsTest, TheListOrderStaysAndRepeatedIdsGoTogether)
{
    store({make<SceneAdvanceTransformDefinition>([](auto& d) { d.ids = {3, 7, 9, 7}; })});
    run([] { PellixOperations::removeScenesFromBindings(ids(500, {7})); });
    // Both 7s go in one pass, and 3 and 9 keep their order.
    EXPECT_EQ(transformOf<SceneAdvanceTransformDefinition>(0).ids, std::vector<uint32_t>({3, 9}));
}

// Shared definitions are never changed in place: each binding that names a deleted id gets
// its own copy; a binding that names none is not even written.
TEST_F(BindingOperationsTest, SharedDefinitionsAreCopiedAndUnaffectedBindingsUntouched)
{
    // Tag 4 is the one to be deleted; tag 5 must survive in both copies. The definition in other
    // names only tag 6 and so is not affected.
    const Definition shared = make<TagFractionTransformDefinition>([](auto& d) { d.setFraction(4, 0.5); d.setFraction(5, 0.25); });
    const Definition flip = std::make_shared<FlipBoolTransformDefinition>();
    const Definition other = make<TagFractionTransformDefinition>([](auto& d) { d.setFraction(6, 1.0); });
    store({shared, shared, flip, other});
    // Read before the run, so that the address can be compared afterwards.
    const InteractionBinding* untouched = binding(3);
    run([] { PellixOperations::removeTagsFromBindings(ids(800, {4})); });

    EXPECT_NE(binding(0)->transform(), shared);
    EXPECT_NE(binding(1)->transform(), shared);
    // The two bindings do not end up sharing one new copy either.
    EXPECT_NE(binding(0)->transform(), binding(1)->transform());
    for (Archive::ObjectId id : {0u, 1u})
        EXPECT_EQ(transformOf<TagFractionTransformDefinition>(id).levels, (std::map<uint32_t, double>{{5, 0.25}}));
    // The test still holds the original, so it can check that both of its entries are there.
    EXPECT_EQ(static_cast<const TagFractionTransformDefinition&>(*shared).levels.size(), 2u) << "the original is kept";
    EXPECT_EQ(binding(2)->transform(), flip);
    EXPECT_EQ(binding(3), untouched) << "a binding that names no deleted tag is not edited";
    EXPECT_EQ(binding(3)->transform(), other);
}

TEST_F(BindingOperationsTest, ScenesAndTagsNeverCross)
{
    // The same number 4 is used as a scene id and as a tag id, so an operation that looked at the
    // number without the kind would change the wrong bindings.
    const Definition sceneAdvance = make<SceneAdvanceTransformDefinition>([](auto& d) { d.ids = {4}; });
    const Definition tagAdvance = make<TagAdvanceTransformDefinition>([](auto& d) { d.ids = {4}; });
    const Definition scenePair = make<ScenePairTransformDefinition>([](auto& d) { d.onId = 4; });
    const Definition tagPair = make<TagPairTransformDefinition>([](auto& d) { d.onId = 4; });
    // The last binding has no transform, so both operations also have to pass over a null pointer.
    store({sceneAdvance, tagAdvance, scenePair, tagPair, nullptr});

    run([] { PellixOperations::removeTagsFromBindings(ids(800, {4})); });
    // Equal pointers show that the scene definition was not even copied, which is stricter than
    // equal contents.
    EXPECT_EQ(binding(0)->transform(), sceneAdvance);
    EXPECT_TRUE(transformOf<TagAdvanceTransformDefinition>(1).ids.empty());
    EXPECT_EQ(binding(2)->transform(), scenePair);
    EXPECT_EQ(transformOf<TagPairTransformDefinition>(3).onId, 0xFFFFFFFFu);
    EXPECT_EQ(binding(4)->transform(), nullptr);

    run([] { PellixOperations::removeScenesFromBindings(ids(500, {4})); });
    EXPECT_TRUE(transformOf<SceneAdvanceTransformDefinition>(0).ids.empty());
    // typeid on a reference to a polymorphic object gives its dynamic type. The list of this
    // binding was emptied by the tag run, so the kind is what is left to check.
    const auto& transform = *binding(1)->transform();
    EXPECT_TRUE(typeid(transform) == typeid(TagAdvanceTransformDefinition));
    EXPECT_EQ(transformOf<ScenePairTransformDefinition>(2).onId, 0xFFFFFFFFu);
}

TEST_F(BindingOperationsTest, BindingEndsThatTheLibraryNoLongerOffersBecomeNull)
{
    using Library = InteractionPropertyLibrary;
    // Space 1 is the only one added, so keys that name space 2 are not offered by the library.
    run([] {
        Library::createIfMissing();
        Library::forEdit()->addSpace(1);
    });
    const auto library = Library::current();
    // The lambda below takes the first property of a side, so both sides must have at least one.
    ASSERT_GT(library->propertyCount(Library::Sources), 0);
    ASSERT_GT(library->propertyCount(Library::Targets), 0);
    const auto keyOf = [&](int side, uint32_t space) {
        // Starts from a key the library really offers and changes only the space, so a good and a
        // gone key differ in nothing else.
        InteractionPropertyKey key = library->keysOf(side, library->propertyAt(side, 0), 45, 1).at(0);
        key.providerObjectId = space;
        return key;
    };
    const InteractionPropertyKey source = keyOf(Library::Sources, 1);
    const InteractionPropertyKey target = keyOf(Library::Targets, 1);
    const InteractionPropertyKey goneSource = keyOf(Library::Sources, 2);
    const InteractionPropertyKey goneTarget = keyOf(Library::Targets, 2);
    {
        Archive::EditContext context;
        // One binding each with a gone target, a gone source, two good ends and a null source. The
        // first two show that the good end is kept when the other is reset.
        const std::pair<InteractionPropertyKey, InteractionPropertyKey> ends[] = {
            {source, goneTarget}, {goneSource, target}, {source, target}, {InteractionPropertyKey(), target}};
        Archive::ObjectId id = 0;
        for (const auto& [from, to] : ends) {
            auto* binding = new InteractionBinding();
            binding->setSourceKey(from);
            binding->setTargetKey(to);
            addNewObject(id++, binding);
        }
        context.commit();
    }
    // Taken after the commit and before the operation, to compare addresses at the end.
    const InteractionBinding* sound = binding(2);
    const InteractionBinding* unbound = binding(3);
    run([&] { PellixOperations::resetDanglingBindingKeys(*Library::current()); });

    EXPECT_EQ(binding(0)->sourceKey(), source);
    EXPECT_TRUE(binding(0)->targetKey().isNull());
    EXPECT_TRUE(binding(1)->sourceKey().isNull());
    EXPECT_EQ(binding(1)->targetKey(), target);
    EXPECT_EQ(binding(2), sound) << "a binding whose ends are offered is not edited";
    EXPECT_EQ(binding(3), unbound) << "a null end has nothing to lose";
}

} // namespace binding_operations_test
