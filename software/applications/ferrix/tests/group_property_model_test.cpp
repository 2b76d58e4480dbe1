/*
 * Checks the property model that stands for the selected groups: its values, flags, edits and
 * actions. A test writes groups straight into the archive, selects some of them through the
 * engine's selection manager and then asks the model what it shows. Edits go the other way,
 * through setValue, and are judged by the archive and the undo stack. The model is told of commits
 * to the group array through the transponder made in SetUp, so that has to exist before a test
 * adds its groups.
 */
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QColor>
#include <QtGui/QKeySequence>

#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "property_model_test_support.h"
#include "property_models/group_property_model.h"
#include "ru_dev/operations/space_operations.h"

namespace group_property_model_test {
namespace {

using Model = GroupPropertyModel;
// The flags of a property that can be seen and edited. Tests compare whole flag values with it, so
// an extra bit such as Placeholder makes the comparison fail.
constexpr int SHOWN = AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible;

// Fixtures 0 to 3 and the groups the tests make of them, with the model hearing the group
// array's commits as the engine's fan-out hands them on.
class GroupPropertyModelTest : public property_model_test::EngineModelTest
{
protected:
    // The signal handler looks up the models at each call and hands the signal on unchanged. The
    // fixtures are created inside one context, in the order in which the tests number them.
    void SetUp() override
    {
        arrays.push_back(std::make_unique<Archive::ArrayTransponder>(
            Group::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) { models().onArrayChanged(signal); }));
        inContext([this] {
            for (int i = 0; i < 4; ++i)
                fixtures.push_back(Archive::create<Fixture>()->objectId());
        });
    }

    Model& model() { return *models().groupPropertyModel(); }
    ZelvoSelectionManager& selection() { return *engine.editingContext().selectionManager(); }

    // The members are positions in the fixtures list, not object ids: {1, 2} stores the ids of
    // fixtures[1] and fixtures[2] as keys. The colour is ARGB with the alpha in the top byte. The
    // id is returned once the context has ended.
    Archive::ObjectId addGroup(int32_t number, const QString& name, std::initializer_list<int> members,
                               uint32_t colour = 0xFF112233)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] {
            auto group = Archive::create<Group>();
            group->userId.setNumber(number);
            // The number goes to two places, the group's record and the usage tracker's claims for
            // the group array.
            UsageTracker::claimNumber(Group::ARRAY_ID, uint32_t(number), false, -1);
            group->userId.setName(name);
            group->colour = colour;
            for (const int member : members)
                group->keys.push_back(FixOrGroupKey::fixture(uint16_t(fixtures[size_t(member)])));
            id = group.objectId();
        });
        return id;
    }

    // Each call replaces the earlier choice of groups. Tests rely on this to narrow a selection
    // from two groups to one, and to empty it with an empty list.
    void select(std::initializer_list<Archive::ObjectId> groups)
    {
        SelectionManager::Bits bits(selection().selectionOfKind(Group::ARRAY_ID));
        for (const Archive::ObjectId id : groups)
            bits.set(id);
        selection().select(Group::ARRAY_ID, bits, SelectionManager::SelectExclusive);
    }

    QAction* action(int id) { return model().action(id); }

    // Object ids in the order of creation; the list position is the fixture number the tests use.
    std::vector<Archive::ObjectId> fixtures;
};

// A group without a name shows one made from its number, such as "Group 3" for number 3. Groups 3
// and 4 thus have no common name to show, yet both names are defaults, which is what the
// Placeholder flag reports.
TEST_F(GroupPropertyModelTest, DefaultNamesAreAPlaceholderEvenWhenTheyDiffer)
{
    const Archive::ObjectId three = addGroup(3, {}, {});
    const Archive::ObjectId four = addGroup(4, {}, {});
    select({three, four});
    EXPECT_FALSE(model().value(Model::Name).isValid());
    EXPECT_EQ(int(model().flags(Model::Name)), SHOWN | AbstractPropertyModel::Placeholder);
    EXPECT_FALSE(model().value(Model::Number).isValid());
    EXPECT_EQ(int(model().flags(Model::Number)), int(AbstractPropertyModel::Visible));
    EXPECT_FALSE(model().setValue(Model::Name, QString())) << "an empty name over names that differ";
    EXPECT_FALSE(model().setValue(Model::Number, 9u)) << "two groups cannot share a number";
    // Refused edits must not leave a command behind, or undo would have steps that change nothing.
    EXPECT_EQ(stack().count(), 0);

    select({three});
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Group 3"));
    EXPECT_EQ(int(model().flags(Model::Name)), SHOWN | AbstractPropertyModel::Placeholder);
    EXPECT_FALSE(model().setValue(Model::Name, QString())) << "nothing to clear";
    EXPECT_EQ(model().propertyIds(), (QList<int>{0, 1, 2}));
    // The count follows from the selection and cannot be written.
    EXPECT_FALSE(model().setValue(Model::GroupCount, 5u));
    EXPECT_EQ(model().action(4), nullptr);
}

// Two groups are renamed together and the stack grows by one, so a single undo covers the whole
// selection.
TEST_F(GroupPropertyModelTest, EditsAreOneCommandOverTheSelection)
{
    const Archive::ObjectId a = addGroup(1, QStringLiteral("Front"), {});
    const Archive::ObjectId b = addGroup(2, QStringLiteral("Back"), {});
    select({a, b});
    ASSERT_TRUE(model().setValue(Model::Name, QStringLiteral("Stage")));
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(Archive::get<Group>(a)->userId.name(), QStringLiteral("Stage"));
    EXPECT_EQ(Archive::get<Group>(b)->userId.name(), QStringLiteral("Stage"));
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Stage"));
    EXPECT_EQ(int(model().flags(Model::Name)), SHOWN);

    // With both names at "Stage", the empty name is a real change. Over names that differ, the
    // same call is refused.
    ASSERT_TRUE(model().setValue(Model::Name, QString())) << "a common name may be cleared";
    EXPECT_EQ(model().value(Model::Name).isValid(), false) << "the default names differ";
    EXPECT_TRUE(model().flags(Model::Name) & AbstractPropertyModel::Placeholder);

    // A QColor made from three components is opaque, so 10, 20, 30 in hex is stored as 0xFF102030.
    ASSERT_TRUE(model().setValue(Model::Colour, QColor(0x10, 0x20, 0x30)));
    EXPECT_EQ(Archive::get<Group>(a)->colour, 0xFF102030u);
    EXPECT_EQ(model().value(Model::Colour).value<QColor>(), QColor(0x10, 0x20, 0x30));
    ASSERT_TRUE(model().setValue(Model::Colour, QStringLiteral("#405060"))) << "converted from text";
    EXPECT_EQ(Archive::get<Group>(b)->colour, 0xFF405060u);

    select({a});
    EXPECT_FALSE(model().setValue(Model::Number, 2u)) << "used by the other group";
    EXPECT_FALSE(model().setValue(Model::Number, 1u)) << "unchanged";
    // 7 is neither the group's own number nor that of the other group, so of the three attempts
    // this one passes.
    ASSERT_TRUE(model().setValue(Model::Number, 7u));
    EXPECT_EQ(Archive::get<Group>(a)->userId.number(), 7);
    EXPECT_EQ(model().value(Model::Number).toUInt(), 7u);
    stack().undo();
    EXPECT_EQ(model().value(Model::Number).toUInt(), 1u) << "the model follows the group array";
}

// The groups hold fixtures {1, 2} and {2, 3}. All fixtures are the union {1, 2, 3}, so 3; shared
// ones are the intersection {2}, so 1.
TEST_F(GroupPropertyModelTest, FixtureCountsAndSelectActions)
{
    const Archive::ObjectId a = addGroup(1, QStringLiteral("A"), {1, 2});
    const Archive::ObjectId b = addGroup(2, QStringLiteral("B"), {2, 3});
    // The groups exist but none is selected yet, so no action has anything to work on.
    for (int id = 0; id < Model::ACTION_COUNT; ++id)
        EXPECT_FALSE(action(id)->isEnabled()) << id;
    select({a, b});
    EXPECT_EQ(model().value(Model::GroupCount).toUInt(), 2u);
    EXPECT_EQ(model().value(Model::AllFixtureCount).toUInt(), 3u);
    EXPECT_EQ(model().value(Model::SharedFixtureCount).toUInt(), 1u);
    EXPECT_TRUE(action(Model::DeleteAction)->isEnabled());
    EXPECT_TRUE(action(Model::SelectFixturesAction)->isVisible());
    EXPECT_TRUE(action(Model::SelectSharedFixturesAction)->isEnabled());

    action(Model::SelectSharedFixturesAction)->trigger();
    const auto& chosen = selection().selection(Fixture::ARRAY_ID);
    EXPECT_EQ(chosen.count(), 1u);
    EXPECT_TRUE(chosen.test(fixtures[2]));
    // The groups are still the source after the first action has changed the fixture selection:
    // all three fixtures come back, not just the shared one.
    action(Model::SelectFixturesAction)->trigger();
    EXPECT_EQ(selection().selection(Fixture::ARRAY_ID).count(), 3u);

    // With one group the union and the intersection are the same {1, 2}, so a separate action for
    // the shared fixtures would do nothing new.
    select({a});
    EXPECT_EQ(model().value(Model::AllFixtureCount).toUInt(), 2u);
    EXPECT_FALSE(action(Model::SelectSharedFixturesAction)->isVisible()) << "both sets are equal";
    EXPECT_TRUE(action(Model::SelectFixturesAction)->isVisible());
    EXPECT_EQ(model().value(Model::OwningSpace).toUInt(), uint(-1)) << "a plain group belongs to no space";

    const Archive::ObjectId empty = addGroup(3, QStringLiteral("C"), {});
    select({empty});
    EXPECT_FALSE(action(Model::SelectFixturesAction)->isVisible());
    EXPECT_EQ(model().value(Model::SharedFixtureCount).toUInt(), 0u);
    select({});
    EXPECT_FALSE(action(Model::DeleteAction)->isEnabled());
    EXPECT_EQ(model().value(Model::GroupCount).toUInt(), 0u);
}

// The shortcut changes hands with the selection: none at first, Ctrl+G once a space is active,
// none again when a fixture instance is selected. Two enabled actions with one shortcut are
// ambiguous to Qt, which then triggers neither.
TEST_F(GroupPropertyModelTest, CreateEmptyGroupFollowsTheActiveSpaceAndGivesUpCtrlGToInstances)
{
    QAction* create = action(Model::CreateEmptyGroupAction);
    EXPECT_TRUE(create->shortcut().isEmpty()) << "until the first selection that names a space";
    int32_t space = -1;
    inContext([&] { space = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 100, 100)), -1); });
    selection().selectObject(45, Archive::ObjectId(space), SelectionManager::SelectExclusive);
    EXPECT_EQ(model().activeSpace(), space);
    EXPECT_TRUE(create->isEnabled());
    EXPECT_EQ(create->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));

    Archive::ObjectId instance = Archive::INVALID_OBJECT;
    inContext([&] {
        auto created = Archive::create<FixtureInstance>();
        created->fixtureId = fixtures[0];
        instance = created.objectId();
    });
    selection().selectObject(FixtureInstance::ARRAY_ID, instance, SelectionManager::Select);
    EXPECT_TRUE(create->shortcut().isEmpty()) << "Ctrl+G creates a group from the selected fixtures";
}

} // namespace
} // namespace group_property_model_test
