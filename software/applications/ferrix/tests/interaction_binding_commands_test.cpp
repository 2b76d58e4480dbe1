/*
 * Pushes the create, delete and replace commands for interaction bindings onto an undo stack and
 * checks what the archive and the feature usage count hold afterwards. Each test starts from the
 * same two stored bindings and a usage count of two. A command that should run goes through a
 * comparing helper, which gets one function that writes out the whole state, one that gives just
 * the usage count, and the checks for the done state. Two tests push a command that must be
 * refused, and expect the stack to stay empty.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QtCore/QUuid>

#include "appengine/usage_records.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "commands/interaction_binding_commands.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_transform_definition.h"
#include "project/gui_features.h"
#include "scene_test_support.h"

namespace interaction_binding_commands_test {
namespace {

using scene_test::bits;
using scene_test::inContext;

// The property ids are new random ones on each call, so two bindings made with the same object
// numbers still have different keys. A test that compares keys later has to keep the binding it
// got here.
InteractionBinding makeBinding(uint32_t sourceObject, uint32_t targetObject,
                               std::shared_ptr<const InteractionTransformDefinition> transform)
{
    InteractionBinding binding;
    binding.setSourceKey(InteractionPropertyKey(QUuid::createUuid(), 12, sourceObject));
    binding.setTargetKey(InteractionPropertyKey(QUuid::createUuid(), 2, targetObject));
    binding.setTransform(std::move(transform));
    return binding;
}

// Bindings 0 and 1 stored with their feature uses; binding 1 flips through a transform.
class InteractionBindingCommandsTest : public scene_test::SceneContextTest
{
protected:
    void SetUp() override
    {
        SceneContextTest::SetUp();
        flip = std::make_shared<FlipBoolTransformDefinition>();
        inContext([this] {
            addNewObject(0, new InteractionBinding(makeBinding(1, 2, nullptr)));
            addNewObject(1, new InteractionBinding(makeBinding(3, 4, flip)));
            // The bindings above are stored directly, which counts no feature use, so their two
            // uses are added by hand. Without them the expected counts, 3 after a creation and 0
            // after deleting both, would not come out.
            for (int i = 0; i < 2; ++i)
                UsageTracker::addGuiFeatureUse(int32_t(GuiFeature::Interactions));
        });
    }

    // A feature that has no entry in the map counts as zero uses, so a count that was removed and
    // a count of zero look the same to the tests.
    static int32_t featureUses()
    {
        const auto record = UsageTracker::currentRecord<GuiFeatureUsage>();
        const auto found = record->inUseCounts.find(int32_t(GuiFeature::Interactions));
        return found == record->inUseCounts.end() ? 0 : found->second;
    }

    static QStringList facts() { return {QStringLiteral("interaction uses %1").arg(featureUses())}; }

    // The transform is written as its address, so a copy in place of the shared object changes the
    // text even when its parameters are equal. The usage count is the last row, which lets one
    // comparison cover both the bindings and the count.
    static std::string bindingState()
    {
        QStringList rows;
        for (auto it = Archive::iterate<InteractionBinding>(); it.advance();)
            rows << QStringLiteral("binding %1 %2:%3 -> %4:%5 transform %6")
                        .arg(it.current().objectId())
                        .arg(it->sourceKey().propertyId.toString())
                        .arg(it->sourceKey().providerObjectId)
                        .arg(it->targetKey().propertyId.toString())
                        .arg(it->targetKey().providerObjectId)
                        .arg(quintptr(it->transform().get()));
        rows << facts();
        return rows.join(QLatin1Char('\n')).toStdString();
    }

    void pushAndCompareBindings(StackableCommand* command, const std::function<void()>& checkDone)
    {
        appengine_test::pushAndCompareWithIndex(undo, command, &bindingState, &facts, checkDone);
    }

    // Binding 1 shares this object. The fixture's own share keeps it alive while the binding is
    // deleted, so the address can still be compared after an undo.
    std::shared_ptr<const InteractionTransformDefinition> flip;
};

TEST_F(InteractionBindingCommandsTest, CreatingAddsTheBindingWithItsSharedTransform)
{
    const InteractionBinding binding = makeBinding(5, 6, flip);
    auto* command = new CreateInteractionBindingCommand(binding, editing());
    EXPECT_EQ(command->text(), QStringLiteral("Create Interaction"));
    pushAndCompareBindings(command, [&] {
        // Ids 0 and 1 are taken by the fixture, so the new binding is expected at 2, and the usage
        // count goes from 2 to 3.
        const auto created = Archive::get<InteractionBinding>(2);
        ASSERT_TRUE(created);
        EXPECT_EQ(*created, binding);
        EXPECT_EQ(created->transform().get(), flip.get()) << "the transform is shared, not copied";
        EXPECT_EQ(featureUses(), 3);
    });
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(InteractionBindingCommandsTest, DeletingRestoresIdsKeysTransformsAndUsesOnUndo)
{
    // Each set bit is the object id of a binding to delete: here bits 0 and 1 out of 200.
    auto* command = new DeleteInteractionBindingsCommand(bits(200, {0, 1}), editing());
    EXPECT_EQ(command->text(), QStringLiteral("Delete Interactions"));
    pushAndCompareBindings(command, [] {
        EXPECT_FALSE(Archive::get<InteractionBinding>(0));
        EXPECT_FALSE(Archive::get<InteractionBinding>(1));
        EXPECT_EQ(featureUses(), 0);
    });
    undo.baseStack()->undo();
    // Undo must bring back the very same transform object, not an equal one, and both feature uses
    // with it.
    EXPECT_EQ(Archive::get<InteractionBinding>(1)->transform().get(), flip.get());
    EXPECT_EQ(featureUses(), 2);
}

TEST_F(InteractionBindingCommandsTest, DeletingAnEmptySetIsRefused)
{
    // The push answers false and leaves no entry behind, so the user gets no undo step that does
    // nothing.
    EXPECT_FALSE(undo.push(new DeleteInteractionBindingsCommand(bitvector(200), editing())));
    EXPECT_EQ(undo.baseStack()->count(), 0);
    EXPECT_EQ(featureUses(), 2);
}

TEST_F(InteractionBindingCommandsTest, EditingReplacesBothKeysAndTheTransformOfOneBinding)
{
    // The same kind as the fixture's transform but another object, so the pointer check below can
    // tell the new one from the old.
    const auto other = std::make_shared<FlipBoolTransformDefinition>();
    const InteractionBinding content = makeBinding(7, 8, other);
    auto* command = new ReplaceInteractionBindingCommand(1, content, editing());
    EXPECT_EQ(command->text(), QStringLiteral("Edit Interaction"));
    pushAndCompareBindings(command, [&] {
        const auto edited = Archive::get<InteractionBinding>(1);
        EXPECT_EQ(edited->sourceKey(), content.sourceKey());
        EXPECT_EQ(edited->targetKey(), content.targetKey());
        EXPECT_EQ(edited->transform().get(), other.get()) << "shared with the content, not copied";
        EXPECT_EQ(Archive::get<InteractionBinding>(0)->sourceKey().providerObjectId, 1u) << "the other binding stays";
        EXPECT_EQ(featureUses(), 2);
    });
    undo.baseStack()->undo();
    // This also makes sure that binding 1 has a transform again. The replacement without one below
    // would prove nothing otherwise.
    EXPECT_EQ(Archive::get<InteractionBinding>(1)->transform().get(), flip.get());

    // A binding without transform loses the one it had.
    pushAndCompareBindings(new ReplaceInteractionBindingCommand(1, makeBinding(9, 10, nullptr), editing()),
                           [] { EXPECT_FALSE(Archive::get<InteractionBinding>(1)->transform()); });
}

TEST_F(InteractionBindingCommandsTest, EditingNoBindingIsRefused)
{
    const std::string before = bindingState();
    // The id -1 names no binding. Comparing the whole state text shows that the refused command
    // touched neither a binding nor the usage count, which the empty stack alone would not show.
    EXPECT_FALSE(undo.push(new ReplaceInteractionBindingCommand(-1, makeBinding(7, 8, nullptr), editing())));
    EXPECT_EQ(bindingState(), before);
    EXPECT_EQ(undo.baseStack()->count(), 0);
}

} // namespace
} // namespace interaction_binding_commands_test
