// The tag list of the tag-set page over the application's tag tree: its rows, subtitles
// and order, renaming in place, and the actions that add, edit and delete tags.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "appengine/services/workspace_services.h"
#include "configure_tags_test_support.h"
#include "helpers/configure_tags/tag_list_widget.h"
#include "models/zelvo_application_models.h"
#include "review_pictures.h"
#include "ru_dev/commands/tag_commands.h"
#include "ru_dev/models/tag_model.h"
#include "ru_dev/operations/tag_operations.h"
#include "tags/tag_set_kinds.h"

namespace tag_list_widget_test {
namespace {

using configure_tags_test::ConfigureTagsModelsTest;

// Row numbers in these helpers count the rows of the proxy model below the list's root index, so
// they mean positions on screen, not object ids or places in the tag set.
class TagListWidgetTest : public ConfigureTagsModelsTest
{
protected:
    void SetUp() override
    {
        ConfigureTagsModelsTest::SetUp();
        services = std::make_unique<WorkspaceServices>(models->workspaceServices());
    }
    void TearDown() override
    {
        // The widget shows the models of the base fixture, so it has to be destroyed before the
        // base takes them down.
        list.reset();
        ConfigureTagsModelsTest::TearDown();
    }

    // Showing the list at a fixed size and processing events lets the view lay out its rows; the
    // mouse clicks in the tests aim at row rectangles and need them to be in place. A second call
    // replaces the earlier list.
    void showList(Archive::ObjectId tagSetId)
    {
        list = std::make_unique<TagListWidget>(helperContext());
        list->setTagSet(tagSetId);
        list->resize(460, 320);
        list->show();
        QApplication::processEvents();
    }

    // Adds the tag straight to the archive, without a command, so the undo stack does not grow.
    // Without a name the tag keeps an empty one. The id is carried out of the lambda through the
    // captured variable.
    Archive::ObjectId addTag(Archive::ObjectId tagSetId, const QString& name = QString())
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] {
            auto tag = Archive::create<Tag>();
            tag->userObjectId.setName(name);
            PellixOperations::addTagToTagSet(*tag, tagSetId);
            id = tag->objectId();
        });
        return id;
    }

    // The cast is unchecked: the widget's view has to be a QListView.
    QListView* view() const { return static_cast<QListView*>(list->view()); }
    QModelIndex root() const { return list->rootIndex(); }
    int rows() const { return list->proxyModel()->rowCount(root()); }
    QModelIndex row(int r) const { return list->proxyModel()->index(r, 0, root()); }
    // Gives an invalid index when the tag has no row, which a test uses to show that a tag is
    // hidden.
    QModelIndex rowOfTag(Archive::ObjectId tagId) const
    {
        for (int r = 0; r < rows(); ++r)
            if (row(r).data(TagModel::ObjectIdRole).toUInt() == tagId)
                return row(r);
        return {};
    }
    QString text(int r) const { return row(r).data(Qt::DisplayRole).toString(); }
    QString subtitle(int r) const { return row(r).data(TagProxyModel::SubtitleRole).toString(); }

    // A click with Control held toggles a row, so the selection is cleared first and the rows are
    // then added one by one. Naming a row twice would deselect it again.
    void select(std::initializer_list<int> selected)
    {
        view()->clearSelection();
        for (int r : selected)
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              view()->visualRect(row(r)).center());
    }
    QAction* action(int kind) const { return list->action(kind); }

    std::unique_ptr<TagListWidget> list;
};

// A new custom set has two tags, and two more make four. Selecting two leaves two, so Delete is
// offered; selecting three would leave one, so it is not. Edit is off while two rows are selected.
TEST_F(TagListWidgetTest, DeleteLeavesAtLeastTwoTags)
{
    const auto custom = makeSet(TagSet::Type::Custom);
    addTag(custom);
    addTag(custom);
    showList(custom);
    ASSERT_EQ(rows(), 4);
    select({1, 2});
    EXPECT_TRUE(action(ObjectViewWidget::DeleteAction)->isEnabled());
    EXPECT_FALSE(action(ObjectViewWidget::EditAction)->isEnabled());
    select({0, 1, 2});
    EXPECT_FALSE(action(ObjectViewWidget::DeleteAction)->isEnabled());

    select({2, 3});
    action(ObjectViewWidget::DeleteAction)->trigger();
    QApplication::processEvents();
    // Both the archive and the list are checked, after events are processed, so the deletion must
    // have reached the view too.
    EXPECT_EQ(set(custom)->tags.size(), 2u);
    EXPECT_EQ(rows(), 2);
}

// The set has three tags in number order, so row 2 is the tag at position 2 of the set.
TEST_F(TagListWidgetTest, EditAsksForTheLowestSelectedTagAndAddForANewOne)
{
    const auto custom = makeSet(TagSet::Type::Custom);
    addTag(custom);
    showList(custom);
    QSignalSpy edits(list.get(), &TagListWidget::editTag);
    QSignalSpy adds(list.get(), &TagListWidget::newTag);
    // The press of a double click comes first, as a single click.
    const QPoint centre = view()->visualRect(row(2)).center();
    // Press and release come before the double click, and one signal is expected in total: a plain
    // click must not ask for editing.
    QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, centre);
    ASSERT_EQ(edits.count(), 1);
    // takeFirst also empties the spy, so the count after the Edit action starts from zero again.
    EXPECT_EQ(edits.takeFirst().at(0).value<Archive::ObjectId>(), tagOf(custom, 2));
    select({2});
    ASSERT_TRUE(action(ObjectViewWidget::EditAction)->isEnabled());
    action(ObjectViewWidget::EditAction)->trigger();
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.takeFirst().at(0).value<Archive::ObjectId>(), tagOf(custom, 2));
    action(ObjectViewWidget::AddAction)->trigger();
    EXPECT_EQ(adds.count(), 1);
}

// Switching off Add and Delete hides them but leaves Edit working, which is tried with a row
// selected.
TEST_F(TagListWidgetTest, WithoutAddAndDeleteOnlyEditIsOffered)
{
    const auto dial = makeSet(TagSet::Type::RotaryDial);
    showList(dial);
    list->setAddDeleteEnabled(false);
    EXPECT_FALSE(action(ObjectViewWidget::AddAction)->isEnabled());
    EXPECT_FALSE(action(ObjectViewWidget::AddAction)->isVisible());
    EXPECT_FALSE(action(ObjectViewWidget::DeleteAction)->isVisible());
    select({0});
    EXPECT_TRUE(action(ObjectViewWidget::EditAction)->isEnabled());
}

TEST_F(TagListWidgetTest, RenamingInPlacePushesOnlyANewName)
{
    const auto custom = makeSet(TagSet::Type::Custom);
    const Archive::ObjectId second = tagOf(custom, 1);
    // The number is changed before the list is built and before the undo steps are counted, so the
    // later comparisons see the rename alone. The tag has no name of its own: the label after the
    // number follows the new number, giving "5: Tag 5".
    ASSERT_TRUE(undo().push(new SetTagUserNumberCommand(int32_t(second), 5)));
    QApplication::processEvents();
    showList(custom);
    const int before = stack().count();
    const QModelIndex index = rowOfTag(second);
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QStringLiteral("5: Tag 5"));
    EXPECT_FALSE(index.data(Qt::EditRole).isValid()) << "the editor starts empty";

    // Entering the label that is already shown counts as no change: setData returns false and
    // pushes no command, so "Tag 5" is not stored as a real name.
    EXPECT_FALSE(list->proxyModel()->setData(index, QStringLiteral("Tag 5")));
    EXPECT_EQ(stack().count(), before);

    view()->edit(index);
    // The open editor is a child of the view and is found by its type. As it starts empty, the
    // typed keys are the whole new name, and Return commits it.
    auto* editor = view()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Lively"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(stack().count(), before + 1);
    EXPECT_EQ(stack().text(stack().count() - 1), QStringLiteral("Set Tag Name"));
    // The row is looked up again, since a plain model index is not kept up to date when the model
    // changes.
    EXPECT_EQ(rowOfTag(second).data(Qt::DisplayRole).toString(), QStringLiteral("5: Lively"));
}

TEST_F(TagListWidgetTest, SubtitlesSayWhenEachTagApplies)
{
    const auto rhythm = makeSet(TagSet::Type::TwentyFourHourRhythm);
    const auto typeOfDay = makeSet(TagSet::Type::TypeOfDay);
    const auto custom = makeSet(TagSet::Type::Custom);
    const auto dial = makeSet(TagSet::Type::RotaryDial);
    // Tags 0 and 2 are moved to sunrise, the first with an offset of -30 minutes. Tag 1 keeps its
    // clock time of 12:00.
    inContext([&] {
        auto morning = Archive::edit<AstroOrActualTimeTag>(tagOf(rhythm, 0));
        morning->setAstroEvent(uint8_t(AstronomicalEvent::Sunrise));
        morning->setAstroOffset(-30);
        auto evening = Archive::edit<AstroOrActualTimeTag>(tagOf(rhythm, 2));
        evening->setAstroEvent(uint8_t(AstronomicalEvent::Sunrise));
    });
    showList(rhythm);
    // The sign of the offset is written as a separate minus, and tag 2, which is given no offset,
    // shows the event alone.
    EXPECT_EQ(subtitle(0), QStringLiteral("Sunrise - 30min"));
    EXPECT_EQ(subtitle(2), QStringLiteral("Sunrise"));
    // Clock times follow the system locale, so the expected text is formatted the same way instead
    // of being written out.
    EXPECT_EQ(subtitle(1), QLocale::system().toString(QTime(12, 0), QLocale::ShortFormat));
    korvel::test::saveReviewPicture(list.get(), QStringLiteral("tag_list_rhythm"));

    // The same widget is switched from set to set, so its rows and subtitles must follow
    // setTagSet.
    list->setTagSet(typeOfDay);
    EXPECT_EQ(subtitle(0), QStringLiteral("Sun, Sat"));
    EXPECT_EQ(subtitle(1), QStringLiteral("Mon, Tue, Wed, Thu, Fri"));

    list->setTagSet(custom);
    ASSERT_EQ(rows(), 2) << "a custom set lists its default tag";
    EXPECT_EQ(subtitle(0), QStringLiteral("Default"));
    EXPECT_EQ(subtitle(1), QString());

    list->setTagSet(dial);
    EXPECT_EQ(int(set(dial)->tags.size()) - 1, rows()) << "the dial's rest position is hidden";
    EXPECT_EQ(rowOfTag(tagOf(dial, 0)), QModelIndex());
    // Because the tag at position 0 is hidden, row 0 shows the dial's first program, with its
    // label taken from the flavour.
    EXPECT_EQ(subtitle(0), helper_context_test::flavour().rotaryDialProperties().programLabel(0));
}

TEST_F(TagListWidgetTest, TagsAreOrderedByNumberAndANewTagOfTheShownSetIsSelected)
{
    const auto custom = makeSet(TagSet::Type::Custom);
    const auto other = makeSet(TagSet::Type::Custom);
    // Seven tags and the two of a new set make nine. The names run backwards from "Tag Z" to "Tag
    // T", so sorting by name would give a different order.
    for (int i = 0; i < 7; ++i)
        addTag(custom, QStringLiteral("Tag %1").arg(QChar('Z' - i)));
    showList(custom);
    ASSERT_EQ(rows(), 9);
    EXPECT_TRUE(text(8).startsWith(QStringLiteral("9: ")));
    // Added while the list is on screen. Its name would sort first, and "10" compared as text
    // would come before "2", so the last row is right only if numbers are compared as numbers.
    const Archive::ObjectId tenth = addTag(custom, QStringLiteral("A"));
    ASSERT_EQ(rows(), 10);
    EXPECT_EQ(text(9), QStringLiteral("10: A")) << "tag 10 follows tag 9";
    const QModelIndexList selected = view()->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data(TagModel::ObjectIdRole).toUInt(), tenth);
    // The bit set of selected tags is indexed by tag id, not by row.
    EXPECT_TRUE(list->selectedTags().test(tenth));

    // A tag added to a set that is not shown must change neither the rows nor the selection.
    addTag(other);
    EXPECT_EQ(rows(), 10);
    EXPECT_EQ(view()->selectionModel()->selectedIndexes().size(), 1);
    korvel::test::saveReviewPicture(list.get(), QStringLiteral("tag_list_custom"));
}

} // namespace
} // namespace tag_list_widget_test
