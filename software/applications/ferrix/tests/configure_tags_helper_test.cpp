// The whole tag helper over an open project, driven through its real widgets: a set
// of a kind is created, named and given a tag, another set is deleted, and Finish leaves
// one project step; Cancel and Escape leave the project alone; the project's capacities
// and a set's own tag limit refuse with the helper's messages; an opening-times set shows
// its week, whose periods are created and edited on a page of their own.
#include <gtest/gtest.h>

#include <algorithm>

#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolBar>

#include "appengine/services/workspace_services.h"
#include "configure_tags_test_support.h"
#include "helpers/configure_tags/configure_tag_set_page.h"
#include "helpers/configure_tags/configure_tags_helper.h"
#include "helpers/configure_tags/configure_tags_helper_pages.h"
#include "helpers/configure_tags/form_components.h"
#include "helpers/configure_tags/opening_times/configure_open_period_page.h"
#include "helpers/configure_tags/opening_times/opening_times_tags_widget.h"
#include "models/opening_times_model.h"
#include "helpers/configure_tags/select_behaviour_page.h"
#include "helpers/configure_tags/tag_list_widget.h"
#include "helpers/configure_tags/tag_set_kind_widgets.h"
#include "review_pictures.h"
#include "ru_dev/models/tag_model.h"
#include "ru_dev/operations/tag_operations.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"
#include "widgets/object_view_widget.h"
#include "widgets/schedule/schedule_views.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"

namespace configure_tags_helper_test {
namespace {

using configure_tags_test::ConfigureTagsModelsTest;

// A window with a helper that is built by open() and not in SetUp, so that a test can first fill
// the project and note its counts and steps. The tests then act through pages and buttons, and
// read results from the project itself.
class ConfigureTagsHelperTest : public ConfigureTagsModelsTest
{
protected:
    void SetUp() override
    {
        ConfigureTagsModelsTest::SetUp();
        services = std::make_unique<WorkspaceServices>(models->workspaceServices());
        window.resize(1000, 760);
        window.show();
    }

    void TearDown() override
    {
        // Goes before the project it works on. A test may have dropped the helper already, and
        // resetting an empty pointer does nothing.
        helper.reset();
        ConfigureTagsModelsTest::TearDown();
    }

    // As the launcher runs it: the helper's scope opens as it is shown.
    void open()
    {
        // May be called again in the same test: the new helper is built first and the old one is
        // deleted by the assignment, so pointers to pages or widgets of the old helper end here.
        helper = std::make_unique<ConfigureTagsHelper>(helperContext(), &window);
        helper->undoManager()->activate();
        helper->show();
        QApplication::processEvents();
    }

    // Gives -1 when no page is current, so a comparison with a page id fails normally instead of
    // reading an empty optional.
    HelperPageId current() const { return helper->currentPageId().value_or(-1); }
    // The cast is unchecked and relies on the helper having registered this type of page under
    // this id.
    TagSetsPage* listPage() const { return static_cast<TagSetsPage*>(helper->page(ConfigureTagsHelper::TagSets)); }
    SelectBehaviourPage* behaviourPage() const
    {
        return static_cast<SelectBehaviourPage*>(helper->page(ConfigureTagsHelper::SelectBehaviour));
    }

    // The assertions leave this function but not the calling test, which goes on with the failure
    // recorded. If the button opens a message, mouseClick does not return until it is answered, so
    // answerWith has to be called earlier.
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
        // Looks for the tool button that stands for the action and clicks it, which also checks
        // that it is visible. Without such a button the action is triggered directly.
        for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
            if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->defaultAction() == action)
                return click(tool);
        action->trigger();
        QApplication::processEvents();
    }
    // The page keys its buttons by the kind wrapped in a QVariant. The behaviour page must be
    // current, since click refuses a button that is not visible.
    void chooseKind(TagSet::Type kind) { click(behaviourPage()->button(QVariant::fromValue(kind))); }

    // Answers the next message over the helper with the button and keeps its texts.
    void answerWith(const QString& buttonText)
    {
        // Fires inside the message's own event loop, so the answer must be queued before the click
        // that opens the message. The window as context drops the call if the window is gone by
        // then.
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
            // Closes the message after the failure is recorded, so that the test does not wait in
            // it.
            dialog->reject();
        });
    }

    QWidget window;
    std::unique_ptr<ConfigureTagsHelper> helper;
    // Collects the texts of each answered message and is not emptied by open(); tests that expect
    // silence or a second message clear it themselves.
    QStringList messages;
};

// Follows one session through three levels: the list, the page of a set and the page of a tag.
// Finish on an inner page hands its changes to the level outside it, and the project's stack gets
// its one step when the list is finished.
TEST_F(ConfigureTagsHelperTest, CreatingConfiguringAndDeletingFinishesAsOneProjectStep)
{
    const auto doomed = makeSet(TagSet::Type::Season);
    // Read after the set is made, so that whatever makeSet leaves on the project's stack is not
    // counted as the helper's work.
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
    // The set already exists when its page appears: choosing a kind creates it, and the page is
    // told its id.
    const Archive::ObjectId created = helper->tagSetPage()->tagSetId;
    ASSERT_TRUE(set(created));
    EXPECT_EQ(set(created)->type(), TagSet::Type::Custom);
    // A set can start with tags of its own, so later counts are compared with this number.
    const int builtInTags = PellixOperations::tagCount(created);

    QLineEdit* name = helper->tagSetPage()->nameComponent()->lineEdit;
    // Selected so that the typed name replaces the proposed one instead of being added to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Moods"));
    // Return would press the helper's default button; leaving the field commits the name.
    QTest::keyClick(name, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(set(created)->userObjectId.name(), QStringLiteral("Moods"));
    korvel::test::saveReviewPicture(helper.get(), QStringLiteral("configure_tags_helper_tag_set"));

    auto* tags = helper->tagSetPage()->findChild<TagListWidget*>();
    ASSERT_NE(tags, nullptr);
    // The page swaps its tags widget by the kind of the set; a custom set has to bring this one,
    // and the message names what came instead.
    auto* customTags = qobject_cast<CustomTagsWidget*>(helper->tagSetPage()->currentTagsWidget);
    ASSERT_NE(customTags, nullptr) << (helper->tagSetPage()->currentTagsWidget
                                           ? helper->tagSetPage()->currentTagsWidget->metaObject()->className()
                                           : "none");
    clickAction(customTags->tagList, ObjectViewWidget::AddAction);
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTag);
    EXPECT_TRUE(helper->tagPage()->isCreating);
    EXPECT_EQ(PellixOperations::tagCount(created), builtInTags + 1) << "entering the tag page made the tag";
    korvel::test::saveReviewPicture(helper.get(), QStringLiteral("configure_tags_helper_tag"));
    // Finish means "back to the set" here and not "close the helper": the same button is clicked
    // once on each level.
    click(helper->finishButton());
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet) << "Finish on the tag page returns";
    EXPECT_EQ(helper->tagSetPage()->tagSetId, created);
    EXPECT_EQ(PellixOperations::tagCount(created), builtInTags + 1);
    click(helper->finishButton());
    ASSERT_EQ(current(), ConfigureTagsHelper::TagSets);
    EXPECT_TRUE(set(created));

    // The season set is row 0 or 1: select it by its id.
    QAbstractItemView* list = listPage()->listView()->view();
    // Finds the row by its text, which works because the other set is now called "Moods".
    // ClearAndSelect leaves that row alone selected, so Delete asks about one set.
    for (int row = 0; row < listPage()->model()->rowCount(); ++row)
        if (listPage()->model()->index(row, 0).data().toString().contains(QStringLiteral("Season")))
            list->selectionModel()->select(listPage()->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    answerWith(QStringLiteral("Delete"));
    clickAction(listPage()->listView(), ObjectViewWidget::DeleteAction);
    // Gone as seen through the open helper, while the project's stack below has still not changed.
    EXPECT_FALSE(set(doomed));

    EXPECT_EQ(undo().baseStack()->count(), stepsBefore) << "nothing reaches the project before Finish";
    click(helper->finishButton());
    // Finishing hides the helper but does not delete it, as the fixture's pointer owns it.
    EXPECT_FALSE(helper->isVisible());
    QUndoStack& history = *undo().baseStack();
    // Creating, naming, adding a tag and deleting the other set arrive together as one step.
    ASSERT_EQ(history.count(), stepsBefore + 1);
    EXPECT_EQ(history.text(history.count() - 1), QStringLiteral("Configure Tag Sets"));
    // One undo has to reverse the session in both directions: the created set disappears and the
    // deleted one returns.
    history.undo();
    QApplication::processEvents();
    EXPECT_FALSE(set(created));
    EXPECT_TRUE(set(doomed));
}

// Runs the ways out one after another on the same project, with a new helper for each. The counts
// of sets and steps taken at the start have to hold again after each round.
TEST_F(ConfigureTagsHelperTest, CancelAndEscapeLeaveTheProjectAsItWas)
{
    const int stepsBefore = undo().baseStack()->count();
    const int setsBefore = Archive::objectCount(TagSet::ARRAY_ID);
    open();
    // Finish without a change leaves no step.
    click(helper->finishButton());
    EXPECT_EQ(undo().baseStack()->count(), stepsBefore);

    open();
    // No answer is queued, so the click has to close the helper without opening a message.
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
    // The set counts as existing while the helper is open, although nothing has reached the
    // project's stack yet.
    EXPECT_EQ(Archive::objectCount(TagSet::ARRAY_ID), setsBefore + 1);
    // This "Cancel" is the button of the question, not of the helper: it keeps the helper open
    // with its changes.
    answerWith(QStringLiteral("Cancel"));
    click(helper->cancelButton());
    EXPECT_TRUE(messages.contains(QStringLiteral("Discard all changes made?")));
    EXPECT_TRUE(helper->isVisible());
    // The same click again, answered the other way; now the kept set goes too.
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
    // Leaves a kept set behind in the helper and moves on to the behaviour page, so that Escape
    // has something to undo.
    clickAction(listPage()->listView(), ObjectViewWidget::AddAction);
    ASSERT_EQ(current(), ConfigureTagsHelper::SelectBehaviour);
    // The page shows no Cancel button: Escape is the dialog's reject.
    helper->reject();
    QApplication::processEvents();
    EXPECT_FALSE(helper->isVisible());
    // The set that was kept with Finish on its page is undone as well, since the helper as a whole
    // was never finished.
    EXPECT_EQ(Archive::objectCount(TagSet::ARRAY_ID), setsBefore);
    EXPECT_EQ(undo().baseStack()->count(), stepsBefore);
}

// Changes a set on its page, cancels there and then finishes the helper. The dropped rename must
// not survive as an empty step in the project's history.
TEST_F(ConfigureTagsHelperTest, FinishingAfterDiscardingASetsChangesLeavesNoProjectStep)
{
    const auto season = makeSet(TagSet::Type::Season);
    const QString name = set(season)->userObjectId.name();
    const int stepsBefore = undo().baseStack()->count();
    open();
    QAbstractItemView* list = listPage()->listView()->view();
    for (int row = 0; row < listPage()->model()->rowCount(); ++row) {
        const QModelIndex index = listPage()->model()->index(row, 0);
        // Matches the row by the object id held in the model, so the search does not depend on
        // names or order.
        if (index.data(TagModel::ObjectIdRole).toInt() == int(season))
            list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    }
    clickAction(listPage()->listView(), ObjectViewWidget::EditAction);
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet);
    ASSERT_EQ(helper->tagSetPage()->tagSetId, season);

    QLineEdit* nameField = helper->tagSetPage()->nameComponent()->lineEdit;
    nameField->selectAll();
    QTest::keyClicks(nameField, QStringLiteral("Renamed"));
    // Leaving the field is what commits the name; the assertion below makes sure there really is a
    // change for Cancel to drop.
    QTest::keyClick(nameField, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(set(season)->userObjectId.name(), QStringLiteral("Renamed"));

    // Cancel on the set page drops its changes and returns to the list without a question.
    click(helper->cancelButton());
    ASSERT_EQ(current(), ConfigureTagsHelper::TagSets);
    EXPECT_EQ(set(season)->userObjectId.name(), name);
    // Nothing of the page's work may remain on the helper's own stack, which is what lets Finish
    // end without a step.
    EXPECT_FALSE(helper->undoManager()->canUndo());

    click(helper->finishButton());
    EXPECT_FALSE(helper->isVisible());
    EXPECT_EQ(undo().baseStack()->count(), stepsBefore) << "a step that changes nothing";
    EXPECT_EQ(set(season)->userObjectId.name(), name);
}

// Checks both sides of the limit: with 39 sets Add still moves on, with 40 it is answered by a
// message and the list stays.
TEST_F(ConfigureTagsHelperTest, TheProjectHoldsFortyTagSetsAndTheHelperRefusesTheFortyFirst)
{
    EXPECT_EQ(Archive::arrayCapacity(TagSet::ARRAY_ID), 40);
    EXPECT_EQ(Archive::arrayCapacity(Tag::ARRAY_ID), 800);
    EXPECT_EQ(Archive::arrayCapacity(52), 1000);
    // Fills up from whatever the project already holds: an empty project gets 39 sets, one that
    // holds 4 gets 35.
    for (int i = Archive::objectCount(TagSet::ARRAY_ID); i < 39; ++i)
        makeSet(TagSet::Type::Custom);
    open();
    clickAction(listPage()->listView(), ObjectViewWidget::AddAction);
    EXPECT_EQ(current(), ConfigureTagsHelper::SelectBehaviour) << "the fortieth still fits";
    // The set is created when a kind is chosen, so going back from here leaves the count at 39.
    click(helper->backButton());
    ASSERT_EQ(current(), ConfigureTagsHelper::TagSets);

    // Made while the helper is open: the check has to count the sets at the moment Add is pressed,
    // not when the helper was opened.
    makeSet(TagSet::Type::Custom);
    answerWith(QStringLiteral("Ok"));
    clickAction(listPage()->listView(), ObjectViewWidget::AddAction);
    EXPECT_EQ(current(), ConfigureTagsHelper::TagSets);
    EXPECT_TRUE(messages.contains(QStringLiteral("The tags couldn't be created.")));
    // The number in the text is the capacity checked at the top of the test.
    EXPECT_TRUE(messages.contains(QStringLiteral("The maximum number of 40 set(s) of tags have already been created.")))
        << messages.join(QLatin1Char('|')).toStdString();
}

// This limit belongs to the kind of the set and not to the project: 7 tags for a type-of-day set
// and 20 for a custom one. The message names the tag set, unlike the one for a full project.
TEST_F(ConfigureTagsHelperTest, AFullTagSetRefusesANewTagWithItsKindsLimit)
{
    struct Case
    {
        TagSet::Type kind;
        int limit;
    };
    for (const Case& c : {Case{TagSet::Type::TypeOfDay, 7}, Case{TagSet::Type::Custom, 20}}) {
        // Both rounds share the lines below; the trace adds the limit to a failure so that the
        // round can be told.
        SCOPED_TRACE(c.limit);
        const auto full = makeSet(c.kind);
        inContext([&] {
            // Counted again after each tag, so it stops at the limit however many tags the kind
            // starts with: from 2 tags a limit of 7 takes 5 more.
            while (PellixOperations::tagCount(full) < c.limit) {
                auto tag = Archive::create<Tag>();
                PellixOperations::addTagToTagSet(*tag, full);
            }
        });
        // The title is the same in both rounds, so a text kept from the first could pass the
        // second.
        messages.clear();
        open();
        // Emits the list's own signal, which opens the page of the set without selecting a row
        // first.
        listPage()->editTagSet(full);
        QApplication::processEvents();
        ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet);
        auto* tags = qobject_cast<TagListTagsWidget*>(helper->tagSetPage()->currentTagsWidget);
        ASSERT_NE(tags, nullptr);
        answerWith(QStringLiteral("Ok"));
        // Sends the request straight from the widget, so the refusal is tested where the helper
        // handles it and does not depend on the state of a button.
        emit tags->createNewTag();
        QApplication::processEvents();
        EXPECT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet) << "no tag page";
        EXPECT_TRUE(messages.contains(QStringLiteral("The tag couldn't be created.")));
        EXPECT_TRUE(messages.contains(
            QStringLiteral("The maximum number of %1 tag(s) have already been created in the tag set.").arg(c.limit)))
            << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(PellixOperations::tagCount(full), c.limit);
        // Ends this round's helper, so that the next set is made and filled with no helper open.
        helper.reset();
    }
}

// --- Opening times ------------------------------------------------------------------------

class ConfigureOpeningTimesTest : public ConfigureTagsHelperTest
{
protected:
    // Saves the default locale and sets British English, since the tests compare day names such as
    // "Monday" and type hours on a 24-hour clock. It has to happen before open(), because widgets
    // take the default locale when they are built.
    void SetUp() override
    {
        ConfigureTagsHelperTest::SetUp();
        locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        setId = makeSet(TagSet::Type::OpeningTimes);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The widgets go first and the locale is restored after them, so later tests in the same
        // process find the default they started with.
        ConfigureTagsHelperTest::TearDown();
        QLocale::setDefault(locale);
    }

    // The helper open on the opening-times set's page.
    OpeningTimesTagsWidget* openSet()
    {
        open();
        // Goes to the set's page by the list's signal, with no row selected.
        listPage()->editTagSet(setId);
        QApplication::processEvents();
        // An EXPECT, because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet);
        // Null when the page shows another kind of widget; the callers check that before they use
        // the week.
        return qobject_cast<OpeningTimesTagsWidget*>(helper->tagSetPage()->currentTagsWidget);
    }
    void press(OpeningTimesTagsWidget* week, QAction* action)
    {
        // A click on a disabled button would do nothing and the failure would show up later, so
        // the state is checked first. An action without a button in the tool bar gives null, which
        // click reports.
        ASSERT_TRUE(action->isEnabled());
        click(qobject_cast<QAbstractButton*>(week->toolBar->widgetForAction(action)));
    }
    ConfigureOpenPeriodWidget& form() const { return *helper->openPeriodPage()->periodWidget(); }
    // Types the hours into a time field as the user does.
    static void typeHours(QTimeEdit* edit, const QString& hours)
    {
        // With the hour section selected the typed digits replace the hours and leave the minutes:
        // "18" typed into 17:00 gives 18:00.
        edit->setFocus();
        edit->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(edit, hours);
        QApplication::processEvents();
    }

    // How many of the set's periods the week shows.
    size_t shown(OpeningTimesTagsWidget* week) const
    {
        // The view answers with one entry for each period asked about and null for one it does not
        // show, so the entries that are not null are counted.
        const auto items = week->view->firstItemsOf(periods());
        return size_t(std::count_if(items.begin(), items.end(), [](const auto* item) { return item != nullptr; }));
    }
    // A reference to the live list of the model, which changes with each edit. A test that
    // compares old with new takes a copy first.
    const std::vector<Scheduling::Instance>& periods() const
    {
        return models->openingTimesModel.items();
    }
    // Counts the steps on the tag-set page's own stack, which lies between the period page and the
    // project.
    int scopeSteps() const { return helper->tagSetPage()->undoManager()->stack()->count(); }

    QLocale locale;
    Archive::ObjectId setId = Archive::INVALID_OBJECT;
};

// Adds a period and keeps it, adds one and discards it after an edit, then adds one and cancels
// untouched. Of the three only the first may be left, and it reaches the project as part of a
// single step.
TEST_F(ConfigureOpeningTimesTest, AddOnTheWeekCreatesAPeriodThatFinishKeepsAndCancelTakesAway)
{
    const size_t before = periods().size();
    const int stepsBefore = undo().baseStack()->count();
    OpeningTimesTagsWidget* week = openSet();
    ASSERT_NE(week, nullptr) << "an opening-times set shows its week";
    EXPECT_TRUE(week->isVisible());
    // The week's mouse handler needs the set as well, since it creates periods for it.
    EXPECT_EQ(week->mouseHandler->tagSetId, setId);
    EXPECT_EQ(shown(week), before) << "the week shows the set's periods";
    EXPECT_GT(before, 0u);

    press(week, week->addAction);
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureOpenPeriod);
    ConfigureOpenPeriodPage* page = helper->openPeriodPage();
    EXPECT_TRUE(page->isCreating);
    EXPECT_EQ(page->tagSetId, setId);
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Create open period"));
    EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Create"));
    EXPECT_TRUE(helper->cancelButton()->isVisible());
    EXPECT_FALSE(helper->backButton()->isVisible());
    // The period exists from the moment the page is entered; Create keeps it and Cancel removes it
    // again.
    ASSERT_EQ(periods().size(), before + 1) << "entering the page made the period";
    // A new period starts as Monday 09:00 to 17:00, and the later steps build on these values.
    EXPECT_EQ(form().startDay->currentText(), QStringLiteral("Monday"));
    EXPECT_EQ(form().startTime->time(), QTime(9, 0));
    EXPECT_EQ(form().endTime->time(), QTime(17, 0));
    EXPECT_TRUE(form().isSameDayMode());

    // Finish keeps the period as one step of the tag-set page and returns there.
    const int steps = scopeSteps();
    typeHours(form().endTime, QStringLiteral("18"));
    click(helper->finishButton());
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet);
    EXPECT_EQ(helper->tagSetPage()->tagSetId, setId);
    EXPECT_EQ(helper->tagSetPage()->currentTagsWidget, week);
    EXPECT_EQ(scopeSteps(), steps + 1) << "the new period and its edit are one step";
    // Steps are indexed from zero, so the index equal to the old count is the step just added.
    EXPECT_EQ(helper->tagSetPage()->undoManager()->stack()->text(steps), QStringLiteral("Create open period"));
    ASSERT_EQ(periods().size(), before + 1);
    EXPECT_EQ(shown(week), before + 1);
    // Finds the new period by its length: 18 minus 9 is 9 hours, or 32400 seconds, and the set's
    // other periods are shorter.
    const auto longest = std::max_element(periods().begin(), periods().end(), [](const auto& a, const auto& b) {
        return a.duration < b.duration;
    });
    EXPECT_EQ(longest->duration, 9 * 3600) << "Monday 09:00 to 18:00";

    // Cancel after an edit asks, then takes the new period away again.
    press(week, week->addAction);
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureOpenPeriod);
    ASSERT_EQ(periods().size(), before + 2);
    // The edit is what makes Cancel ask; the third attempt below leaves the form alone and must
    // not be asked.
    typeHours(form().startTime, QStringLiteral("10"));
    answerWith(QStringLiteral("Discard"));
    click(helper->cancelButton());
    EXPECT_TRUE(messages.contains(QStringLiteral("Discard all changes made?")));
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet);
    EXPECT_EQ(periods().size(), before + 1);
    EXPECT_EQ(scopeSteps(), steps + 1);

    // Without an edit Cancel does not ask.
    messages.clear();
    press(week, week->addAction);
    // No answer is queued, and the list of messages was cleared just before, so a question here
    // would be noticed.
    click(helper->cancelButton());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet);
    EXPECT_EQ(periods().size(), before + 1);

    // Requests from the week count only while its page is shown.
    click(helper->finishButton());
    ASSERT_EQ(current(), ConfigureTagsHelper::TagSets);
    // Sent by the widget while the list is the current page. Acting on it would make a period or
    // open a page outside the set's scope, so the helper has to ignore both signals.
    emit week->addPeriod(TimeRangeInWeek{2, QTime(8, 0), 2, QTime(9, 0)});
    emit week->editPeriod(Archive::ObjectId(periods().front().eventId));
    QApplication::processEvents();
    EXPECT_EQ(current(), ConfigureTagsHelper::TagSets);
    EXPECT_EQ(periods().size(), before + 1);

    click(helper->finishButton());
    QUndoStack& history = *undo().baseStack();
    // The kept period went through three scopes, period page, set page and helper, and still ends
    // as one project step.
    ASSERT_EQ(history.count(), stepsBefore + 1);
    EXPECT_EQ(history.text(history.count() - 1), QStringLiteral("Configure Tag Sets"));
    history.undo();
    QApplication::processEvents();
    EXPECT_EQ(periods().size(), before);
}

// Commits two edits as one step, then drops a further edit on the period page, then drops the
// committed step on the set page. Each Cancel undoes its own level and no more.
TEST_F(ConfigureOpeningTimesTest, EditingAPeriodCommitsOneStepAndCancelLeavesTheProjectUnchanged)
{
    OpeningTimesTagsWidget* week = openSet();
    ASSERT_NE(week, nullptr);
    ASSERT_FALSE(periods().empty());
    // Copies, not references: the model's list changes with the edits below, and these hold the
    // values to compare with.
    const Scheduling::Instance chosen = periods().front();
    const std::vector<Scheduling::Instance> original = periods();
    // Edit works on the selected period, and press requires the action to be enabled, so the
    // selection comes first.
    week->view->selectInstances({chosen});
    QApplication::processEvents();

    press(week, week->editAction);
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureOpenPeriod);
    ConfigureOpenPeriodPage* page = helper->openPeriodPage();
    EXPECT_FALSE(page->isCreating);
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Edit open period"));
    EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Commit"));
    EXPECT_EQ(form().startTime->time(), chosen.start.time());
    korvel::test::saveReviewPicture(
        helper.get(), QStringLiteral("configure_tags_helper_open_period_x%1").arg(helper->devicePixelRatioF()));

    // Two edits, one step.
    const int steps = scopeSteps();
    form().startDay->setFocus();
    // The down key moves the combo box to the next day, which shifts the period by one day and
    // keeps its time.
    QTest::keyClick(form().startDay, Qt::Key_Down);
    typeHours(form().startTime, QStringLiteral("07"));
    QApplication::processEvents();
    // Looked up by event id, since the position in the list may change when a period moves to
    // another day.
    const auto edited = models->openingTimesModel.findItem(chosen.eventId);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->start.date(), chosen.start.date().addDays(1)) << "a day later";
    EXPECT_EQ(edited->start.time(), QTime(7, 0));
    click(helper->finishButton());
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet);
    EXPECT_EQ(scopeSteps(), steps + 1);
    EXPECT_EQ(helper->tagSetPage()->undoManager()->stack()->text(steps), QStringLiteral("Edit open period"));
    EXPECT_EQ(models->openingTimesModel.findItem(chosen.eventId)->start.time(), QTime(7, 0));

    // Cancel on the period page drops its edits; Cancel on the set page drops the commit.
    week->view->selectInstances({*models->openingTimesModel.findItem(chosen.eventId)});
    QApplication::processEvents();
    press(week, week->editAction);
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureOpenPeriod);
    typeHours(form().endTime, QStringLiteral("20"));
    EXPECT_EQ(models->openingTimesModel.findItem(chosen.eventId)->end().time(), QTime(20, 0));
    answerWith(QStringLiteral("Discard"));
    click(helper->cancelButton());
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet);
    // The end is back at its original time because the commit changed the day and the start alone;
    // the next check shows that the committed start of 07:00 was not dropped with it.
    EXPECT_EQ(models->openingTimesModel.findItem(chosen.eventId)->end().time(),
              chosen.end().time());
    EXPECT_EQ(models->openingTimesModel.findItem(chosen.eventId)->start.time(), QTime(7, 0));

    click(helper->cancelButton());
    ASSERT_EQ(current(), ConfigureTagsHelper::TagSets);
    ASSERT_EQ(periods().size(), original.size());
    // Compared index by index, so the order of the periods has to be restored along with their
    // values.
    for (size_t i = 0; i < original.size(); ++i) {
        EXPECT_EQ(periods()[i].eventId, original[i].eventId);
        EXPECT_EQ(periods()[i].start, original[i].start);
        EXPECT_EQ(periods()[i].duration, original[i].duration);
    }
}

// Leaves room for exactly one more event: the first Add takes the last place and the second is
// refused before the period page opens.
TEST_F(ConfigureOpeningTimesTest, AFullScheduleRefusesANewPeriodWithItsCapacity)
{
    const int capacity = Archive::arrayCapacity(Zelvo::SchedulingEvent::ARRAY_ID);
    ASSERT_EQ(capacity, 1000);
    // Counted before: the count is of what is committed.
    const int missing = capacity - 1 - int(Archive::objectCount(Zelvo::SchedulingEvent::ARRAY_ID));
    inContext([&] {
        for (int i = 0; i < missing; ++i)
            Archive::create<Zelvo::SchedulingEvent>();
    });
    ASSERT_EQ(int(Archive::objectCount(Zelvo::SchedulingEvent::ARRAY_ID)), capacity - 1);
    const size_t before = periods().size();
    OpeningTimesTagsWidget* week = openSet();
    ASSERT_NE(week, nullptr);
    press(week, week->addAction);
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureOpenPeriod) << "the thousandth still fits";
    // Entering the page makes the event, so the last place is taken before Finish is pressed.
    EXPECT_EQ(int(Archive::objectCount(Zelvo::SchedulingEvent::ARRAY_ID)), capacity);
    click(helper->finishButton());
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet);

    answerWith(QStringLiteral("Ok"));
    press(week, week->addAction);
    EXPECT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet);
    EXPECT_TRUE(messages.contains(QStringLiteral("Not enough capacity to add new open period")));
    EXPECT_TRUE(messages.contains(QStringLiteral("The maximum number of 1000 scheduled event(s) have already been created.")))
        << messages.join(QLatin1Char('|')).toStdString();
    // The period that fitted is kept and the refused one left nothing behind.
    EXPECT_EQ(periods().size(), before + 1);
    EXPECT_EQ(int(Archive::objectCount(Zelvo::SchedulingEvent::ARRAY_ID)), capacity);
}

// Draws the week and the form of a new period. The pixel ratio is part of the picture's name, so
// runs at different display scales do not overwrite each other.
TEST_F(ConfigureOpeningTimesTest, TheWeekAndThePeriodPageAreDrawnForReview)
{
    OpeningTimesTagsWidget* week = openSet();
    ASSERT_NE(week, nullptr);
    korvel::test::saveReviewPicture(
        helper.get(), QStringLiteral("configure_tags_helper_opening_times_x%1").arg(helper->devicePixelRatioF()));
    press(week, week->addAction);
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureOpenPeriod);
    // Clicked so that the second picture shows the form after the switch and not in its opening
    // state.
    form().sameDay->click();
    QApplication::processEvents();
    korvel::test::saveReviewPicture(
        helper.get(), QStringLiteral("configure_tags_helper_new_period_x%1").arg(helper->devicePixelRatioF()));
}

TEST_F(ConfigureTagsHelperTest, TheProjectHoldsEightHundredTagsAndTheHelperRefusesAnotherWithItsMessage)
{
    const int capacity = Archive::arrayCapacity(Tag::ARRAY_ID);
    ASSERT_EQ(capacity, 800);
    // Made before the project is filled, because its own tags need room and have to be part of the
    // count below.
    const auto custom = makeSet(TagSet::Type::Custom);
    const int missing = capacity - 1 - int(Archive::objectCount(Tag::ARRAY_ID));
    inContext([&] {
        // These tags are added to no set, so the custom set stays below its own limit and the
        // refusal can come from the project's capacity alone.
        for (int i = 0; i < missing; ++i)
            Archive::create<Tag>();
    });
    ASSERT_EQ(int(Archive::objectCount(Tag::ARRAY_ID)), capacity - 1);
    // Read before the helper adds a tag; the last check expects one more than this.
    const int inSet = PellixOperations::tagCount(custom);
    open();
    listPage()->editTagSet(custom);
    QApplication::processEvents();
    auto* tags = qobject_cast<CustomTagsWidget*>(helper->tagSetPage()->currentTagsWidget);
    ASSERT_NE(tags, nullptr);
    clickAction(tags->tagList, ObjectViewWidget::AddAction);
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTag) << "the eight hundredth still fits";
    click(helper->finishButton());
    ASSERT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet);
    EXPECT_EQ(int(Archive::objectCount(Tag::ARRAY_ID)), capacity);

    answerWith(QStringLiteral("Ok"));
    // Uses the widget found before the tag page was visited, so it relies on the set page still
    // showing the same one.
    clickAction(tags->tagList, ObjectViewWidget::AddAction);
    EXPECT_EQ(current(), ConfigureTagsHelper::ConfigureTagSet) << "no tag page";
    EXPECT_TRUE(messages.contains(QStringLiteral("The tag couldn't be created.")));
    // The text for a full project does not mention a tag set, which tells it apart from the
    // message for a full set.
    EXPECT_TRUE(messages.contains(QStringLiteral("The maximum number of 800 tag(s) have already been created.")))
        << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(int(Archive::objectCount(Tag::ARRAY_ID)), capacity);
    EXPECT_EQ(PellixOperations::tagCount(custom), inSet + 1);
}

} // namespace
} // namespace configure_tags_helper_test
