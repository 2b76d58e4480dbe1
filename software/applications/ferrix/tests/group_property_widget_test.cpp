/*
 * Drives the group property page as a user would and checks what it shows and what reaches the
 * archive. Groups are written into the archive and selected, the page follows the selection
 * through the group property model, and its editors send changes back the same way. The
 * application models have to be populated before the page is built and before groups are added, as
 * the groups take their colour from them. Editor signals are emitted by hand, since setting a
 * value from code does not count as user input in Qt.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "korvel_widgets/input/korvel_tool_button.h"
#include "models/zelvo_application_models.h"
#include "models/zelvo_item_colour_model.h"
#include "output/fixture.h"
#include "property_model_test_support.h"
#include "property_models/group_property_model.h"
#include "ru_dev/operations/space_operations.h"
#include "widgets/group_property_widget.h"
#include "widgets/read_only_combo_box.h"
#include "widgets/user_number_spin_box.h"

namespace group_property_widget_test {
namespace {

using Model = GroupPropertyModel;

class GroupPropertyWidgetTest : public property_model_test::EngineModelTest
{
protected:
    // The page comes last: it is built from the workspace services, whose application models are
    // filled just before. The six fixtures are enough for the largest case, which uses numbers 0
    // to 4.
    void SetUp() override
    {
        arrays.push_back(std::make_unique<Archive::ArrayTransponder>(
            Group::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) { models().onArrayChanged(signal); }));
        inContext([this] {
            space = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 100, 100)), -1);
            for (int i = 0; i < 6; ++i)
                fixtures.push_back(Archive::create<Fixture>()->objectId());
        });
        engine.workspaceServices().applicationModels()->populate();
        page = std::make_unique<GroupPropertyWidget>(engine.workspaceServices());
        page->resize(320, 420);
        page->show();
    }
    // Destroys the page while the engine whose services it was given still exists.
    void TearDown() override { page.reset(); }

    // Members are positions in the fixtures list. With inSpace set, the group is tied to the space
    // made in SetUp; otherwise it stays a plain group.
    Archive::ObjectId addGroup(int32_t number, const QString& name, std::initializer_list<int> members,
                               bool inSpace = false)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] {
            auto group = Archive::create<Group>();
            group->userId.setNumber(number);
            group->userId.setName(name);
            UsageTracker::claimNumber(Group::ARRAY_ID, uint32_t(number), false, -1);
            // A colour of the page's palette, so that the colour box shows it.
            group->colour = engine.workspaceServices().applicationModels()->itemColours()->item(2)->data(
                Qt::UserRole + 1).value<QColor>().rgba();
            if (inSpace)
                group->makeSpaceGroup(space);
            for (const int member : members)
                group->keys.push_back(FixOrGroupKey::fixture(uint16_t(fixtures[size_t(member)])));
            id = group.objectId();
        });
        return id;
    }

    void select(std::initializer_list<Archive::ObjectId> groups)
    {
        ZelvoSelectionManager& selection = *engine.editingContext().selectionManager();
        SelectionManager::Bits bits(selection.selectionOfKind(Group::ARRAY_ID));
        for (const Archive::ObjectId id : groups)
            bits.set(id);
        selection.select(Group::ARRAY_ID, bits, SelectionManager::SelectExclusive);
        // Lets pending events run, so that the page has settled before a test reads or grabs it.
        QApplication::processEvents();
    }

    QString summary() const { return page->summaryLabel()->text(); }

    // Holds -1 until SetUp has created the space.
    int32_t space = -1;
    std::vector<Archive::ObjectId> fixtures;
    std::unique_ptr<GroupPropertyWidget> page;
};

// The wording depends on the number of groups, the union of their fixtures and the intersection.
// {0, 1, 2} with {2, 3, 4} gives 5 in total and 1 shared; when union and intersection agree, as
// with {0, 1, 2} twice, the text speaks of the same 3 fixtures.
TEST_F(GroupPropertyWidgetTest, TheSummaryCountsTheFixtures)
{
    const struct
    {
        std::vector<std::vector<int>> groups;
        const char* text;
    } cases[] = {
        // Without a translation loaded the page shows the source texts of the plural forms.
        {{{0, 1, 2, 3}}, "The group contains 4 fixture(s)."},
        {{{0}}, "The group contains 1 fixture(s)."},
        {{{0, 1, 2}, {0, 1, 2}}, "The groups contain the same 3 fixture(s)."},
        {{{0, 1, 2}, {2, 3, 4}}, "The groups contain 5 fixture(s) in total.\n1 of them is/are in all of the groups."},
        {{{0, 1}, {2, 3}}, "The groups contain 4 fixture(s) in total.\n0 of them is/are in all of the groups."},
        {{{}, {}}, "The group(s) is/are empty."},
    };
    // Runs on across the cases, because the groups of earlier cases stay in the archive. The six
    // cases make ten groups, numbered 1 to 10.
    int32_t number = 1;
    for (const auto& entry : cases) {
        std::vector<Archive::ObjectId> ids;
        for (const std::vector<int>& members : entry.groups) {
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            inContext([&] {
                auto group = Archive::create<Group>();
                group->userId.setNumber(number++);
                for (const int member : members)
                    group->keys.push_back(FixOrGroupKey::fixture(uint16_t(fixtures[size_t(member)])));
                id = group.objectId();
            });
            ids.push_back(id);
        }
        ZelvoSelectionManager& selection = *engine.editingContext().selectionManager();
        SelectionManager::Bits bits(selection.selectionOfKind(Group::ARRAY_ID));
        for (const Archive::ObjectId id : ids)
            bits.set(id);
        // The exclusive selection keeps the groups of earlier cases out of the count. The summary
        // is read right after it, without running the event loop.
        selection.select(Group::ARRAY_ID, bits, SelectionManager::SelectExclusive);
        EXPECT_EQ(summary(), QString::fromLatin1(entry.text));
    }
}

TEST_F(GroupPropertyWidgetTest, EditsGoThroughTheModel)
{
    const Archive::ObjectId a = addGroup(1, {}, {0, 1});
    addGroup(2, QStringLiteral("Back"), {});
    select({a});
    // The default name appears as the placeholder only. As text it could be taken for a name the
    // user typed and be stored.
    EXPECT_TRUE(page->nameEditor()->text().isEmpty());
    EXPECT_EQ(page->nameEditor()->placeholderText(), QStringLiteral("Group 1"));
    EXPECT_TRUE(page->numberEditor()->isEnabled());
    EXPECT_EQ(page->numberEditor()->value(), 1);
    EXPECT_FALSE(page->spaceView()->isVisibleTo(page.get())) << "a plain group belongs to no space";

    page->nameEditor()->setText(QStringLiteral("Front"));
    // QLineEdit emits editingFinished on Return or loss of focus, not on setText.
    emit page->nameEditor()->editingFinished();
    EXPECT_EQ(Archive::get<Group>(a)->userId.name(), QStringLiteral("Front"));
    EXPECT_EQ(page->nameEditor()->text(), QStringLiteral("Front"));

    // The second group already has number 2, so the model refuses the edit, and the editor must go
    // back to 1 instead of showing a number the group does not have.
    page->numberEditor()->setValue(2);
    emit page->numberEditor()->editingFinished();
    EXPECT_EQ(Archive::get<Group>(a)->userId.number(), 1) << "2 belongs to the other group";
    EXPECT_EQ(page->numberEditor()->value(), 1) << "the refused number is taken back";

    // Takes the last colour. The row must be above 0, so the box has to offer at least two.
    const int row = page->colourEditor()->count() - 1;
    ASSERT_GT(row, 0);
    page->colourEditor()->setCurrentIndex(row);
    // QComboBox emits activated only when the user picks an entry; setCurrentIndex alone does not.
    emit page->colourEditor()->activated(row);
    EXPECT_EQ(QColor::fromRgba(Archive::get<Group>(a)->colour),
              page->colourEditor()->itemData(row, Qt::UserRole + 1).value<QColor>());
    EXPECT_EQ(page->trailingActions(), QList<QAction*>{models().groupPropertyModel()->action(Model::DeleteAction)});
}

// An empty name over "Front" and "Back" is refused. Unlike the number editor, the name field is
// left as typed, here empty, and no command is pushed.
TEST_F(GroupPropertyWidgetTest, RefusedNameKeepsTheTypedText)
{
    const Archive::ObjectId a = addGroup(1, QStringLiteral("Front"), {});
    const Archive::ObjectId b = addGroup(2, QStringLiteral("Back"), {});
    select({a, b});
    EXPECT_FALSE(page->numberEditor()->isEnabled());
    page->nameEditor()->setText(QString());
    emit page->nameEditor()->editingFinished();
    EXPECT_EQ(stack().count(), 0);
    EXPECT_TRUE(page->nameEditor()->text().isEmpty());
}

// Both groups belong to the same space, so the page can name it. Their fixtures {0, 1} and {1, 2}
// share one of three, which makes the shared set differ from the whole and brings up its button.
TEST_F(GroupPropertyWidgetTest, SpaceGroupsShowTheirSpace)
{
    const Archive::ObjectId a = addGroup(1, QStringLiteral("Wash"), {0, 1}, true);
    const Archive::ObjectId b = addGroup(2, QStringLiteral("Spots"), {1, 2}, true);
    select({a, b});
    EXPECT_TRUE(page->spaceView()->isVisibleTo(page.get()));
    // Without a current entry there is no item data to compare, so the test stops here.
    ASSERT_GE(page->spaceView()->currentIndex(), 0);
    EXPECT_EQ(page->spaceView()->itemData(page->spaceView()->currentIndex(), Qt::UserRole + 1).toInt(), space);
    EXPECT_TRUE(page->selectSharedFixturesButton()->isVisibleTo(page.get()));
    // addGroup gave both groups the colour of palette item 2, and the box lists it at the same
    // position.
    EXPECT_EQ(page->colourEditor()->currentIndex(), 2);

    // Pictures are written only when this variable names a folder. The folder has to exist, as
    // saving an image does not create it and the check on save would fail.
    const QString folder = qEnvironmentVariable("FERRIX_REVIEW_DIR");
    const QImage picture = page->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("group_property_widget.png"))));
    }
    // A second picture shows the page for a single group.
    select({a});
    QApplication::processEvents();
    const QImage single = page->grab().toImage();
    if (!folder.isEmpty()) {
        EXPECT_TRUE(single.save(QDir(folder).filePath(QStringLiteral("group_property_widget_one.png"))));
    }
}

} // namespace
} // namespace group_property_widget_test
