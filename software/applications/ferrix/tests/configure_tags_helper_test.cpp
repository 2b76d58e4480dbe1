// The whole tag helper over an activated project, driven through its real widgets: a set
// of a kind is created, named and given a tag, another set is deleted, and Finish leaves
// one project step; Cancel and Escape leave the project alone; the project's capacities
// and a set's own tag limit refuse with the helper's messages.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "configure_tags_test_support.h"
#include "helpers/configure_tags/configure_tag_set_page.h"
#include "helpers/configure_tags/configure_tags_helper.h"
#include "helpers/configure_tags/configure_tags_helper_pages.h"
#include "helpers/configure_tags/form_components.h"
#include "helpers/configure_tags/select_behaviour_page.h"
#include "helpers/configure_tags/tag_list_widget.h"
#include "helpers/configure_tags/tag_set_kind_widgets.h"
#include "review_pictures.h"
#include "ru_dev/operations/tag_operations.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "widgets/object_view_widget.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"

namespace configure_tags_helper_test {
namespace {

using configure_tags_test::ConfigureTagsTest;

class ConfigureTagsHelperTest : public ConfigureTagsTest
{
protected:
    void SetUp() override
    {
        ConfigureTagsTest::SetUp();
        window.resize(1000, 760);
        window.show();
    }

    void TearDown() override
    {
        helper.reset();
        ConfigureTagsTest::TearDown();
    }

    // As the launcher runs it: the helper's scope opens as it is shown.
    void open()
    {
        helper = std::make_unique<ConfigureTagsHelper>(engine.get(), &window);
        helper->undoManager()->activate();
        helper->show();
        QApplication::processEvents();
    }

    HelperPageId current() const { return helper->currentPageId().value_or(-1); }
    TagSetsPage* listPage() const { return static_cast<TagSetsPage*>(helper->page(ConfigureTagsHelper::TagSets)); }
    SelectBehaviourPage* behaviourPage() const
    {
        return static_cast<SelectBehaviourPage*>(helper->page(ConfigureTagsHelper::SelectBehaviour));
    }

    void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The tool button of a list's action, as the user presses it.
    void clickAction(ObjectViewWidget* view, int kind)
    {
        QAction* action = view->action(kind);
        ASSERT_NE(action, nullptr);
        for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
            if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->defaultAction() == action)
                return click(tool);
        action->trigger();
        QApplication::processEvents();
    }
    void chooseKind(TagSet::Type kind) { click(behaviourPage()->button(QVariant::fromValue(kind))); }

    // Answers the next message over the helper with the button and keeps its texts.
    void answerWith(const QString& buttonText)
    {
        QTimer::singleShot(0, &window, [this, buttonText] {
            ZelvoMessageOverlayDialog* dialog = nullptr;
            // An earlier message may still be on its way out.
            for (auto* shown : window.findChildren<ZelvoMessageOverlayDialog*>())
                if (shown->isVisible())
                    dialog = shown;
            ASSERT_NE(dialog, nullptr);
            messages << dialog->header()->titleLabel()->text();
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                messages << label->text();
            for (QAbstractButton* button : dialog->buttonBox()->buttons())
                if (button->text() == buttonText) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no button " << buttonText.toStdString();
            dialog->reject();
        });
    }

    QWidget window;
    std::unique_ptr<ConfigureTagsHelper> helper;
    QStringList messages;
};

TEST_F(ConfigureTagsHelperTest, CreatingConfiguringAndDeletingFinishesAsOneProjectStep)
{
    const auto doomed = makeSet(TagSet::Type::Season);
    const int stepsBefore = undo().baseStack()->count();
    open();
    EXPECT_EQ(helper->titleLabel()->text(), QStringLiteral("Configure Tag Sets"));
    EXPECT_EQ(current(), ConfigureTagsHelper::TagSets);
    EXPECT_FALSE(helper->nextButton()->isVisible());
    korvel::test::saveReviewPicture(helper.get(), QStringLiteral("configure_tags_helper_list"));

    clickAction(listPage()->listView(), ObjectViewWidget::AddAction);
    ASSERT_EQ(current(), ConfigureTagsHelper::SelectBehaviour);
    EXPECT_TRUE(helper->backButton()->isVisible());
    korvel::test::saveReviewPicture(helper.get(), QStringLiteral("configure_tags_helper_behaviour"));
    chooseKind(TagSet::Type::Custom);
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet);
    const Archive::ObjectId created = helper->tagSetPage()->tagSetId;
    ASSERT_TRUE(set(created));
    EXPECT_EQ(set(created)->type(), TagSet::Type::Custom);
    const int builtInTags = PellixOperations::tagCount(created);

    QLineEdit* name = helper->tagSetPage()->nameComponent()->lineEdit;
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Moods"));
    // Return would press the helper's default button; leaving the field commits the name.
    QTest::keyClick(name, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(set(created)->userObjectId.name(), QStringLiteral("Moods"));
    korvel::test::saveReviewPicture(helper.get(), QStringLiteral("configure_tags_helper_tag_set"));

    auto* tags = helper->tagSetPage()->findChild<TagListWidget*>();
    ASSERT_NE(tags, nullptr);
    auto* customTags = qobject_cast<CustomTagsWidget*>(helper->tagSetPage()->currentTagsWidget);
    ASSERT_NE(customTags, nullptr) << (helper->tagSetPage()->currentTagsWidget
                                           ? helper->tagSetPage()->currentTagsWidget->metaObject()->className()
                                           : "none");
    clickAction(customTags->tagList, ObjectViewWidget::AddAction);
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTag);
    EXPECT_TRUE(helper->tagPage()->isCreating);
    EXPECT_EQ(PellixOperations::tagCount(created), builtInTags + 1) << "entering the tag page made the tag";
    korvel::test::saveReviewPicture(helper.get(), QStringLiteral("configure_tags_helper_tag"));
    click(helper->finishButton());
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet) << "Finish on the tag page returns";
    EXPECT_EQ(helper->tagSetPage()->tagSetId, created);
    EXPECT_EQ(PellixOperations::tagCount(created), builtInTags + 1);
    click(helper->finishButton());
    ASSERT_EQ(current(), ConfigureTagsHelper::TagSets);
    EXPECT_TRUE(set(created));

    // The season set is row 0 or 1: select it by its id.
    QAbstractItemView* list = listPage()->listView()->view();
    for (int row = 0; row < listPage()->model()->rowCount(); ++row)
        if (listPage()->model()->index(row, 0).data().toString().contains(QStringLiteral("Season")))
            list->selectionModel()->select(listPage()->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    answerWith(QStringLiteral("Delete"));
    clickAction(listPage()->listView(), ObjectViewWidget::DeleteAction);
    EXPECT_FALSE(set(doomed));

    EXPECT_EQ(undo().baseStack()->count(), stepsBefore) << "nothing reaches the project before Finish";
    click(helper->finishButton());
    EXPECT_FALSE(helper->isVisible());
    QUndoStack& history = *undo().baseStack();
    ASSERT_EQ(history.count(), stepsBefore + 1);
    EXPECT_EQ(history.text(history.count() - 1), QStringLiteral("Configure tag sets"));
    history.undo();
    QApplication::processEvents();
    EXPECT_FALSE(set(created));
    EXPECT_TRUE(set(doomed));
}

TEST_F(ConfigureTagsHelperTest, CancelAndEscapeLeaveTheProjectAsItWas)
{
    const int stepsBefore = undo().baseStack()->count();
    const int setsBefore = Archive::objectCount(TagSet::ARRAY_ID);
    open();
    // Finish without a change leaves no step.
    click(helper->finishButton());
    EXPECT_EQ(undo().baseStack()->count(), stepsBefore);

    open();
    click(helper->cancelButton());
    EXPECT_FALSE(helper->isVisible()) << "no question without a change";

    // Cancel on the tag-set page takes the new set away again and returns to the list.
    open();
    clickAction(listPage()->listView(), ObjectViewWidget::AddAction);
    chooseKind(TagSet::Type::Season);
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet);
    click(helper->cancelButton());
    EXPECT_EQ(current(), ConfigureTagsHelper::TagSets);
    EXPECT_EQ(Archive::objectCount(TagSet::ARRAY_ID), setsBefore);

    // A kept set makes the list ask before Cancel discards it.
    clickAction(listPage()->listView(), ObjectViewWidget::AddAction);
    chooseKind(TagSet::Type::Custom);
    click(helper->finishButton());
    ASSERT_EQ(current(), ConfigureTagsHelper::TagSets);
    EXPECT_EQ(Archive::objectCount(TagSet::ARRAY_ID), setsBefore + 1);
    answerWith(QStringLiteral("Cancel"));
    click(helper->cancelButton());
    EXPECT_TRUE(messages.contains(QStringLiteral("Discard all changes made?")));
    EXPECT_TRUE(helper->isVisible());
    answerWith(QStringLiteral("Discard"));
    click(helper->cancelButton());
    EXPECT_FALSE(helper->isVisible());
    EXPECT_EQ(Archive::objectCount(TagSet::ARRAY_ID), setsBefore);
    EXPECT_EQ(undo().baseStack()->count(), stepsBefore);

    // Escape on the behaviour page closes without a question and undoes everything.
    open();
    clickAction(listPage()->listView(), ObjectViewWidget::AddAction);
    chooseKind(TagSet::Type::Custom);
    click(helper->finishButton());
    clickAction(listPage()->listView(), ObjectViewWidget::AddAction);
    ASSERT_EQ(current(), ConfigureTagsHelper::SelectBehaviour);
    // The page shows no Cancel button: Escape is the dialog's reject.
    helper->reject();
    QApplication::processEvents();
    EXPECT_FALSE(helper->isVisible());
    EXPECT_EQ(Archive::objectCount(TagSet::ARRAY_ID), setsBefore);
    EXPECT_EQ(undo().baseStack()->count(), stepsBefore);
}

TEST_F(ConfigureTagsHelperTest, TheProjectHoldsFortyTagSetsAndTheHelperRefusesTheFortyFirst)
{
    EXPECT_EQ(Archive::arrayCapacity(TagSet::ARRAY_ID), 40);
    EXPECT_EQ(Archive::arrayCapacity(Tag::ARRAY_ID), 800);
    EXPECT_EQ(Archive::arrayCapacity(52), 1000);
    for (int i = Archive::objectCount(TagSet::ARRAY_ID); i < 39; ++i)
        makeSet(TagSet::Type::Custom);
    open();
    clickAction(listPage()->listView(), ObjectViewWidget::AddAction);
    EXPECT_EQ(current(), ConfigureTagsHelper::SelectBehaviour) << "the fortieth still fits";
    click(helper->backButton());
    ASSERT_EQ(current(), ConfigureTagsHelper::TagSets);

    makeSet(TagSet::Type::Custom);
    answerWith(QStringLiteral("Ok"));
    clickAction(listPage()->listView(), ObjectViewWidget::AddAction);
    EXPECT_EQ(current(), ConfigureTagsHelper::TagSets);
    EXPECT_TRUE(messages.contains(QStringLiteral("The tags couldn't be created.")));
    EXPECT_TRUE(messages.contains(QStringLiteral("The maximum number of 40 set(s) of tags have already been created.")))
        << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(ConfigureTagsHelperTest, AFullTagSetRefusesANewTagWithItsKindsLimit)
{
    struct Case
    {
        TagSet::Type kind;
        int limit;
    };
    for (const Case& c : {Case{TagSet::Type::TypeOfDay, 7}, Case{TagSet::Type::Custom, 20}}) {
        SCOPED_TRACE(c.limit);
        const auto full = makeSet(c.kind);
        inContext([&] {
            while (PellixOperations::tagCount(full) < c.limit) {
                auto tag = Archive::create<Tag>();
                PellixOperations::addTagToTagSet(*tag, full);
            }
        });
        messages.clear();
        open();
        listPage()->editTagSet(full);
        QApplication::processEvents();
        ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet);
        auto* tags = qobject_cast<TagListTagsWidget*>(helper->tagSetPage()->currentTagsWidget);
        ASSERT_NE(tags, nullptr);
        answerWith(QStringLiteral("Ok"));
        emit tags->createNewTag();
        QApplication::processEvents();
        EXPECT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet) << "no tag page";
        EXPECT_TRUE(messages.contains(QStringLiteral("The tag couldn't be created.")));
        EXPECT_TRUE(messages.contains(
            QStringLiteral("The maximum number of %1 tag(s) have already been created in the tag set.").arg(c.limit)))
            << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(PellixOperations::tagCount(full), c.limit);
        helper.reset();
    }
}

} // namespace
} // namespace configure_tags_helper_test
