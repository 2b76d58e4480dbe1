// The interactions helper over an open project, driven through its own widgets: input
// and output chosen on the property, provider and instance pages, the value-type checks of
// the summary page, creating, editing, deleting and the one project step of Finish, Cancel
// asking before it discards, and the list's marks on broken bindings. Each state is also
// drawn as a review picture.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QHelpEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>
#include <QtCore/QSortFilterProxyModel>

#include "appengine/services/library_services.h"
#include "appengine/style/zelvo_style.h"
#include "configure_interactions_test_support.h"
#include "helper_look_test_support.h"
#include "helpers/configure_interactions/configure_interaction_bindings_helper.h"
#include "helpers/configure_interactions/interaction_binding_editor.h"
#include "helpers/configure_interactions/interaction_binding_summary_page.h"
#include "helpers/configure_interactions/interaction_binding_waypoint_widget.h"
#include "helpers/configure_interactions/interaction_bindings_list_page.h"
#include "helpers/configure_interactions/interaction_property_pages.h"
#include "helpers/configure_interactions/interaction_transform_card_button.h"
#include "interactions/interaction_transform_definition.h"
#include "kit_test_support.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "models/interaction_binding_model.h"
#include "models/interaction_summary_texts.h"
#include "project_models_test_support.h"
#include "review_pictures.h"
#include "widgets/object_view_widget.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"

namespace configure_interaction_bindings_helper_test {
namespace {

using namespace configure_interactions_test;
using Helper = ConfigureInteractionBindingsHelper;

// The interactions project over an editing context of its own, whose binding list follows
// the commits as an engine's would, with the transforms the helper offers, in the
// application's look. Message boxes are answered at once.
class ConfigureInteractionBindingsHelperTest : public InteractionsContextTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the models below are built on its context.
        InteractionsContextTest::SetUp();
        // An empty runner returns at once, so no QMessageBox can block a test. Messages shown as
        // overlays do not pass through it; answerWith() deals with those.
        Korvel::setMessageBoxRunner([](QMessageBox&) {});
        models = std::make_unique<helper_context_test::ProjectModelsFixture>(
            *context, std::vector<Archive::ArrayId>{InteractionBinding::ARRAY_ID});
        window.resize(1000, 760);
        // A child widget counts as visible only when its parents are shown, and click() asserts
        // visibility, so the window is shown before anything is placed in it.
        window.show();
    }

    void TearDown() override
    {
        // The helper was built on the models' applicationModels, so it is destroyed before them.
        // The empty runner then removes the replacement, which would otherwise stay in force for
        // later tests.
        helper.reset();
        models.reset();
        Korvel::setMessageBoxRunner({});
    }

    // As the launcher runs it: the helper's scope opens as it is shown.
    void open()
    {
        helper = std::make_unique<Helper>(context->helperContext(libraries), models->applicationModels, &window);
        helper->undoManager()->activate();
        // Shown with show() rather than exec(), so control returns to the test and the steps run
        // straight on, without a nested event loop.
        helper->show();
        QApplication::processEvents();
    }

    // With no current page this gives -1, so a comparison with a page id fails cleanly instead of
    // reading an empty optional.
    HelperPageId current() const { return helper->currentPageId().value_or(-1); }
    InteractionBindingSummaryPage& summary() const { return *helper->summaryPage(); }
    InteractionBindingEditor& editor() const { return *helper->editor(); }
    // Works for list pages; another kind of page, or null, gives an empty text, which then fails
    // the comparison in the test.
    QString title(HelperPage* page) const
    {
        if (auto* list = qobject_cast<HelperListPage*>(page))
            return list->header()->titleLabel()->text();
        return {};
    }

    void picture(const QString& name)
    {
        korvel::test::saveReviewPicture(&window, kit_test::pictureName(QStringLiteral("interactions_") + name,
                                                                       QStringLiteral("default")));
    }

    // Asserts that the widget is visible but not that it is enabled. A disabled button ignores the
    // click, so that case shows up in the page check that follows.
    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QApplication::processEvents();
    }
    // The tool button of a list action, as the user presses it.
    void clickAction(int kind)
    {
        ObjectViewWidget* view = helper->listPage()->listView();
        QAction* action = view->action(kind);
        ASSERT_NE(action, nullptr);
        // Finds the button through its default action, so the press goes through the widget the
        // user sees, and click() fails if the action's button is hidden.
        for (auto* tool : view->findChildren<QToolButton*>())
            if (tool->defaultAction() == action)
                return click(tool);
        FAIL() << "no button for action " << kind;
    }
    // Clicks the row of the current list page whose text is the text.
    void clickRow(const QString& text)
    {
        auto* page = qobject_cast<HelperListPage*>(helper->currentPage());
        ASSERT_NE(page, nullptr);
        QListView* view = page->view();
        // The text must match exactly and the first match wins. The row is scrolled into view
        // before its rectangle is read, since a row outside the viewport would be missed by the
        // click. The click may change the current page, so the method returns without touching the
        // view again.
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            if (index.data().toString() == text) {
                view->scrollTo(index);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
                QApplication::processEvents();
                return;
            }
        }
        FAIL() << "no row " << text.toStdString() << " among " << rows(page).join(QLatin1Char('|')).toStdString();
    }
    // Gives the texts in the order the view's model has them, so a comparison with a list also
    // checks the sorting.
    static QStringList rows(HelperListPage* page)
    {
        QStringList texts;
        for (int row = 0; row < page->view()->model()->rowCount(); ++row)
            texts << page->view()->model()->index(row, 0).data().toString();
        return texts;
    }
    // Finds a binding by its id, held in Qt::UserRole + 1, because the row number need not equal
    // the id. An unknown id gives an invalid index. A row with nothing in that role would read as
    // 0 and so match id 0.
    QModelIndex bindingRow(Archive::ObjectId id) const
    {
        const QAbstractItemModel* model = helper->listPage()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(Qt::UserRole + 1).toUInt() == id)
                return model->index(row, 0);
        return {};
    }
    // Picks one end of the binding on the summary page, through the pages the rows lead to.
    void choose(bool sink, const QStringList& path)
    {
        click(sink ? summary().sinkCard() : summary().sourceCard());
        // The path names one row for each page that actually appears. A page with a single choice
        // is passed over, so one tag set needs just "Active Tag", while an intensity needs
        // "Intensity Master" and then the space.
        for (const QString& row : path)
            clickRow(row);
    }

    // Answers the next message over the helper with the button and keeps its texts.
    void answerWith(const QString& buttonText)
    {
        // Has to be called before the click that raises the message, because the message is
        // answered while that click is still being handled. The text is captured by value, since
        // the lambda runs after this method has returned.
        QTimer::singleShot(0, &window, [this, buttonText] {
            ZelvoMessageOverlayDialog* dialog = nullptr;
            for (auto* shown : window.findChildren<ZelvoMessageOverlayDialog*>())
                if (shown->isVisible())
                    dialog = shown;
            ASSERT_NE(dialog, nullptr);
            // Title and text are appended as a pair, so a second message starts at index 2 unless
            // the test clears the list in between.
            messages << dialog->header()->titleLabel()->text();
            messages << dialog->header()->subtitleLabel()->text();
            for (QAbstractButton* button : dialog->buttonBox()->buttons())
                if (button->text() == buttonText) {
                    // Returns right after the click, because the answer may close the dialog whose
                    // buttons are being walked.
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no button " << buttonText.toStdString();
            // Without a matching button the message would stay open and the test would hang, so it
            // is rejected after the failure is recorded.
            dialog->reject();
        });
    }

    // Members are built in order of declaration, so the application's look is in place before the
    // window and its children exist, and it outlasts them.
    helper_context_test::ApplicationLook look;
    // Of the library services only the transform library is set; the helper gets its transforms
    // from here.
    const LibraryServices libraries{LibraryServices::Members{.interactionTransformLibrary = &transforms}};
    std::unique_ptr<helper_context_test::ProjectModelsFixture> models;
    QWidget window;
    // Declared after its parent window, so that it is destroyed before it and is not deleted
    // twice.
    std::unique_ptr<Helper> helper;
    QStringList messages;
};

TEST_F(ConfigureInteractionBindingsHelperTest, EndsChosenThroughThePagesAreCheckedAndCreated)
{
    // Counted before the helper opens, as the baseline for the single step that Finish may add.
    const int steps = history().count();
    open();
    EXPECT_EQ(helper->titleLabel()->text(), QStringLiteral("Configure Interactions"));
    ASSERT_EQ(current(), Helper::BindingsListPage);
    EXPECT_EQ(helper->listPage()->titleLabel()->text(), QStringLiteral("There are no interactions."));
    ObjectViewWidget* list = helper->listPage()->listView();
    // On an empty list Edit and Delete are hidden, not just disabled; they appear once a binding
    // exists.
    EXPECT_FALSE(list->action(ObjectViewWidget::EditAction)->isVisible());
    EXPECT_FALSE(list->action(ObjectViewWidget::DeleteAction)->isVisible());
    EXPECT_EQ(list->action(ObjectViewWidget::AddAction)->toolTip().contains(QStringLiteral("Create a new interaction")), true);
    picture(QStringLiteral("list_empty"));

    clickAction(ObjectViewWidget::AddAction);
    ASSERT_EQ(current(), Helper::BindingSummaryPage);
    EXPECT_EQ(summary().titleLabel()->text(), QStringLiteral("Create an interaction"));
    EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Create interaction"));
    // With neither end chosen the cards show prompts, and there is no error yet: a missing end
    // disables the button, while the error label is kept for ends that do not fit together.
    EXPECT_EQ(summary().sourceCard()->text(), QStringLiteral("Select an input..."));
    EXPECT_EQ(summary().sinkCard()->text(), QStringLiteral("Select an output..."));
    EXPECT_FALSE(summary().transformCard()->isVisible());
    EXPECT_FALSE(summary().errorLabel()->isVisible());
    EXPECT_FALSE(summary().secondArrow()->isVisible());
    EXPECT_TRUE(summary().firstArrow()->isVisible());
    picture(QStringLiteral("summary_creating_empty"));
    // An incomplete binding is refused, whether through the button or the helper.
    EXPECT_FALSE(helper->finishButton()->isEnabled());
    QTest::mouseClick(helper->finishButton(), Qt::LeftButton);
    helper->accept();
    QApplication::processEvents();
    EXPECT_EQ(current(), Helper::BindingSummaryPage);
    EXPECT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 0);

    // A DALI group: the only interface is passed over, its 17 instances are listed.
    click(summary().sourceCard());
    ASSERT_EQ(current(), Helper::PropertyPage);
    EXPECT_EQ(title(helper->propertyPage()), QStringLiteral("Select an input type"));
    // The pointer is used again after the output is chosen, so the test relies on the property
    // page keeping one strip for both directions.
    InteractionBindingWaypointWidget* strip = helper->propertyPage()->waypoints();
    EXPECT_TRUE(strip->station(InteractionBindingWaypointWidget::InputStation)->isCurrent());
    EXPECT_FALSE(strip->station(InteractionBindingWaypointWidget::OutputStation)->isCurrent());
    EXPECT_FALSE(strip->station(InteractionBindingWaypointWidget::PropertiesStation)->isVisible());
    picture(QStringLiteral("property_page_input"));
    clickRow(QStringLiteral("DALI Direct Level"));
    ASSERT_EQ(current(), Helper::PropertyInstancePage);
    EXPECT_EQ(title(helper->instancePage()), QStringLiteral("Select an input"));
    EXPECT_EQ(rows(helper->instancePage()).size(), 17);
    picture(QStringLiteral("instance_page_dali"));
    // Back from the instances returns to the property page, the provider page was skipped.
    click(helper->backButton());
    ASSERT_EQ(current(), Helper::PropertyPage);
    clickRow(QStringLiteral("DALI Direct Level"));
    // The filter finds the row by part of its text, but clickRow() needs the whole text, so the
    // full row is kept and used again further down. value(0) gives an empty string when nothing
    // matches, which the assertion below catches.
    const QString group3 = rows(helper->instancePage()).filter(QStringLiteral("DALI Group 3")).value(0);
    ASSERT_FALSE(group3.isEmpty()) << rows(helper->instancePage()).join(QLatin1Char('|')).toStdString();
    clickRow(group3);
    ASSERT_EQ(current(), Helper::BindingSummaryPage);
    EXPECT_EQ(editor().binding().sourceKey(), daliLevel(3));
    EXPECT_EQ(summary().sourceCard()->text(), editor().sourceText());
    // The subtitle names the value type of the chosen end. The two types together decide whether
    // the ends connect directly, through a transform or not at all.
    EXPECT_EQ(summary().sourceCard()->cardStyle().subtitle, QStringLiteral("Level"));
    // The two entries left are the list and the summary. Going back from the summary therefore
    // leads to the list and not into pages whose choice is already made.
    EXPECT_EQ(helper->history().size(), 2u) << "the choice pages left the history";

    // A space's active scene: the provider page lists the spaces in natural order.
    click(summary().sinkCard());
    EXPECT_EQ(title(helper->propertyPage()), QStringLiteral("Select an output type"));
    EXPECT_TRUE(strip->station(InteractionBindingWaypointWidget::OutputStation)->isCurrent());
    EXPECT_FALSE(strip->station(InteractionBindingWaypointWidget::InputStation)->isCurrent());
    EXPECT_EQ(strip->station(InteractionBindingWaypointWidget::InputStation)->secondLine(), editor().sourceText());
    picture(QStringLiteral("property_page_output"));
    clickRow(QStringLiteral("Active Scene"));
    ASSERT_EQ(current(), Helper::PropertyProviderPage);
    EXPECT_EQ(title(helper->providerPage()), QStringLiteral("Select a space"));
    // Natural order compares the numbers, so 2 comes before 10; plain text order would put "Lobby
    // 10" first.
    EXPECT_EQ(rows(helper->providerPage()), (QStringList{"Lobby 2", "Lobby 10"}));
    picture(QStringLiteral("provider_page_spaces"));
    clickRow(QStringLiteral("Lobby 2"));
    ASSERT_EQ(current(), Helper::BindingSummaryPage);
    EXPECT_EQ(editor().binding().targetKey(), activeScene(LOBBY_2));
    // Level to Scene has no way across: the error is shown, no transform is offered and Create
    // stays off. The second arrow is still drawn, unlike for a direct connection.
    EXPECT_TRUE(summary().errorLabel()->isVisible());
    EXPECT_EQ(summary().errorLabel()->text(), QStringLiteral("It is not possible to connect Level to Scene"));
    EXPECT_FALSE(summary().transformCard()->isVisible());
    EXPECT_TRUE(summary().secondArrow()->isVisible());
    EXPECT_FALSE(helper->finishButton()->isEnabled());
    picture(QStringLiteral("summary_cannot_connect"));

    // A tag set's active tag reaches a level through a transform, chosen from the card.
    choose(false, {QStringLiteral("Active Tag")});
    ASSERT_EQ(current(), Helper::BindingSummaryPage) << "one tag set: straight back";
    EXPECT_EQ(editor().binding().sourceKey(), activeTag());
    EXPECT_EQ(summary().sourceCard()->cardStyle().subtitle, QStringLiteral("Tag"));
    choose(true, {QStringLiteral("Intensity Master"), QStringLiteral("Lobby 10")});
    // Tag to Level is possible, but only with a transform. The card is offered, yet the binding
    // counts as incomplete until its properties are set.
    EXPECT_TRUE(summary().transformCard()->isVisible());
    EXPECT_EQ(summary().transformCard()->text(), QStringLiteral("Edit the properties for Tag to Level..."));
    EXPECT_TRUE(summary().transformCard()->isEnabled());
    EXPECT_TRUE(summary().transformCard()->toolTip().isEmpty());
    // Create is off until the properties are set, and the page says so under the card.
    EXPECT_FALSE(helper->finishButton()->isEnabled());
    EXPECT_TRUE(summary().errorLabel()->isVisible());
    EXPECT_EQ(summary().errorLabel()->text(), QStringLiteral("The properties for Tag to Level are not set yet."));
    // The disabled button explains itself with the same text as the label under the card.
    EXPECT_EQ(helper->finishButton()->toolTip(), summary().errorLabel()->text());
    picture(QStringLiteral("summary_transform_needed"));

    // The same value type on both ends connects directly.
    choose(false, {QStringLiteral("DALI Direct Level"), group3});
    EXPECT_FALSE(summary().transformCard()->isVisible());
    EXPECT_FALSE(summary().errorLabel()->isVisible());
    EXPECT_FALSE(summary().secondArrow()->isVisible());
    EXPECT_TRUE(helper->finishButton()->isEnabled());
    picture(QStringLiteral("summary_creating_valid"));
    click(helper->finishButton());
    ASSERT_EQ(current(), Helper::BindingsListPage);
    // The binding is already in the archive at this point, while the project's history has not
    // grown: the helper collects its changes in a scope of its own.
    ASSERT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 1);
    EXPECT_EQ(helper->listPage()->titleLabel()->text(), QStringLiteral("Interactions"));
    EXPECT_TRUE(list->action(ObjectViewWidget::EditAction)->isVisible());
    EXPECT_EQ(history().count(), steps) << "nothing reaches the project before Finish";

    click(helper->finishButton());
    EXPECT_FALSE(helper->isVisible());
    // Everything done in the helper becomes one step. Positions on the stack start at 0, so with 4
    // steps before, the count is now 5 and the new step's text is at index 4.
    ASSERT_EQ(history().count(), steps + 1);
    EXPECT_EQ(history().text(steps), QStringLiteral("Configure Interactions"));
    // One undo has to remove the binding, which shows that the step really contains the helper's
    // work.
    history().undo();
    EXPECT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 0);
}

TEST_F(ConfigureInteractionBindingsHelperTest, TheListMarksBrokenBindingsAndDeletesOnlyWhenConfirmed)
{
    // One sound binding and two broken ones: the second has the same key at both ends, and the
    // third leads from a tag to a level without the transform this needs.
    addBinding(0, pushButton(), suppressSchedule());
    addBinding(1, intensity(LOBBY_2), intensity(LOBBY_2));
    addBinding(2, activeTag(), intensity(LOBBY_10));
    // Taken after the bindings are added, so the setup is not counted as the helper's work.
    const int steps = history().count();
    open();
    EXPECT_EQ(helper->listPage()->titleLabel()->text(), QStringLiteral("Interactions"));
    QAbstractItemView* view = helper->listPage()->listView()->view();
    auto* delegate = qobject_cast<InteractionBindingItemDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QColor negative = ZelvoStyle::colour(ZelvoStyle::Negative);
    // An empty problem stands for a sound binding, which must show none of the marks.
    const struct
    {
        Archive::ObjectId id;
        const char* problem;
    } cases[] = {
        {0, ""},
        {1, "The input and output are the same."},
        {2, "Missing properties."},
    };
    for (const auto& entry : cases) {
        const QModelIndex index = bindingRow(entry.id);
        ASSERT_TRUE(index.isValid()) << entry.id;
        // The style option is filled in by hand so that the delegate can be asked for the row's
        // card directly, and text and colours are compared without reading pixels.
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.rect = view->visualRect(index);
        option.widget = view;
        const CardStyle card = delegate->rowOptions(option, index);
        // True when the text has at least one character. The subtitle, the detailed text flag, the
        // border colour and the subtitle colour all have to agree with it, so a half-marked row
        // fails.
        const bool broken = *entry.problem != 0;
        EXPECT_EQ(card.subtitle, QString::fromLatin1(entry.problem)) << entry.id;
        EXPECT_EQ(card.has(CardStyle::DetailedText), broken) << entry.id;
        EXPECT_EQ(card.borderColour == negative, broken) << entry.id;
        EXPECT_EQ(card.subtitleColour == negative, broken) << entry.id;
    }
    picture(QStringLiteral("list_valid_and_broken"));

    // Two selected: Edit off, Delete asks with the count; refusing deletes nothing.
    view->selectionModel()->select(bindingRow(1), QItemSelectionModel::ClearAndSelect);
    // Select adds to the selection, whereas ClearAndSelect on the line before replaces it;
    // together they leave exactly two rows selected.
    view->selectionModel()->select(bindingRow(2), QItemSelectionModel::Select);
    ObjectViewWidget* list = helper->listPage()->listView();
    EXPECT_FALSE(list->action(ObjectViewWidget::EditAction)->isEnabled());
    EXPECT_TRUE(list->action(ObjectViewWidget::DeleteAction)->isEnabled());
    // Queued before the action is pressed, as the question is answered while the press is still
    // being handled.
    answerWith(QStringLiteral("Cancel"));
    clickAction(ObjectViewWidget::DeleteAction);
    // Several bindings are asked about by number; a single one, further down, is named by its two
    // ends and has a title in the singular.
    EXPECT_EQ(messages, (QStringList{"Delete interactions", "Do you want to delete 2 interactions?"}));
    EXPECT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 3);

    // The answers are appended, so the list is emptied for the next comparison to see one message
    // alone.
    messages.clear();
    view->selectionModel()->select(bindingRow(2), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(list->action(ObjectViewWidget::EditAction)->isEnabled());
    answerWith(QStringLiteral("Delete"));
    clickAction(ObjectViewWidget::DeleteAction);
    const QString expected = QStringLiteral("Do you want to delete the interaction between %1 and %2?")
                                 .arg(interactionSummaryText(activeTag(), flavour()),
                                      interactionSummaryText(intensity(LOBBY_10), flavour()));
    EXPECT_EQ(messages, (QStringList{"Delete an interaction", expected}));
    // Asking the archive for a deleted id gives a result that tests as false.
    EXPECT_FALSE(Archive::get<InteractionBinding>(2));
    EXPECT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 2);
    // The selection must not keep the id of a deleted binding, or Delete would stay enabled with
    // nothing to act on.
    EXPECT_FALSE(helper->listPage()->selectedBindings().any()) << "the deleted binding left the selection";
    EXPECT_FALSE(list->action(ObjectViewWidget::DeleteAction)->isEnabled());

    click(helper->finishButton());
    ASSERT_EQ(history().count(), steps + 1);
    EXPECT_EQ(history().text(steps), QStringLiteral("Configure Interactions"));
    // The deletion was confirmed inside the helper, yet it comes back with one undo of the
    // helper's step.
    history().undo();
    EXPECT_TRUE(Archive::get<InteractionBinding>(2));
}

TEST_F(ConfigureInteractionBindingsHelperTest, EditingReplacesTheBindingAndCancelAsksBeforeItDiscards)
{
    // Kept in a variable because the test later compares the stored transform with this very
    // object.
    auto flip = std::make_shared<FlipBoolTransformDefinition>();
    addBinding(0, pushButton(), suppressSchedule(), flip);
    const int steps = history().count();
    open();
    QAbstractItemView* view = helper->listPage()->listView()->view();

    // Nothing changed: Cancel goes back without asking.
    const QPoint row = view->visualRect(bindingRow(0)).center();
    // Double-clicking a row opens the same page as the Edit action used further down. The centre
    // of the row was worked out beforehand, while the list was showing.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row);
    QApplication::processEvents();
    ASSERT_EQ(current(), Helper::BindingSummaryPage);
    EXPECT_EQ(summary().titleLabel()->text(), QStringLiteral("Edit interaction"));
    EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Commit changes"));
    // The pointer is used through several visits to the summary, so the test relies on the page
    // keeping one card and updating it.
    InteractionTransformCardButton* card = summary().transformCard();
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->text(), QStringLiteral("Flip"));
    EXPECT_EQ(card->cardStyle().subtitle, transformDescriptionText(flip));
    EXPECT_FALSE(card->cardStyle().has(CardStyle::Arrow));
    // The card edits the transform's properties and removes the transform.
    ASSERT_EQ(card->cardStyle().actions.size(), 2);
    EXPECT_EQ(card->cardStyle().actions.back().id, InteractionTransformCardButton::DeleteAction);
    picture(QStringLiteral("summary_editing_with_transform"));
    // No answer is queued here. The list of messages has to stay empty, as nothing in the binding
    // was changed.
    click(helper->cancelButton());
    EXPECT_EQ(current(), Helper::BindingsListPage);
    EXPECT_TRUE(messages.isEmpty());

    view->selectionModel()->select(bindingRow(0), QItemSelectionModel::ClearAndSelect);
    clickAction(ObjectViewWidget::EditAction);
    ASSERT_EQ(current(), Helper::BindingSummaryPage);
    // The delete action's tool tip, then the action itself.
    const CardStyle filled = card->filledCardStyle();
    QPoint onDelete;
    // Searches from the right edge, at half the card's height, for the first point the hit test
    // assigns to the delete action. The loop ends as soon as the point is no longer null, and the
    // assertion below catches a card without that action.
    for (int x = card->width() - 1; x >= 0 && onDelete.isNull(); --x)
        if (ZelvoStyle::hitTestRowAction(filled, QPoint(x, card->height() / 2)).first
            == InteractionTransformCardButton::DeleteAction)
            onDelete = QPoint(x, card->height() / 2);
    ASSERT_FALSE(onDelete.isNull());
    // The help event is sent directly, so the tip appears at once instead of after a hover delay.
    // It carries the position twice, within the card and on the screen, because the tip's text
    // depends on the action under it.
    QHelpEvent tip(QEvent::ToolTip, onDelete, card->mapToGlobal(onDelete));
    QApplication::sendEvent(card, &tip);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Delete interaction properties"))) << QToolTip::text().toStdString();
    // The tip is hidden before the click so that it does not linger into the following steps.
    QToolTip::hideText();
    QTest::mouseClick(card, Qt::LeftButton, {}, onDelete);
    QApplication::processEvents();
    EXPECT_FALSE(editor().binding().transform());
    // Without a transform the card has an arrow and no actions; with one it is the other way
    // round. This is how the two states can be told apart.
    EXPECT_TRUE(card->cardStyle().has(CardStyle::Arrow));
    EXPECT_TRUE(card->cardStyle().actions.isEmpty());
    EXPECT_EQ(card->text(), QStringLiteral("Edit the properties for On/Off to On/Off..."));
    // Here the transform is optional, unlike for Tag to Level, where Create stays off until one is
    // set.
    EXPECT_TRUE(helper->finishButton()->isEnabled()) << "on/off drives on/off directly";
    picture(QStringLiteral("summary_editing_transform_removed"));

    // Changed: Cancel asks, and staying keeps the change.
    answerWith(QStringLiteral("Cancel"));
    click(helper->cancelButton());
    // value(0) gives an empty string if no message came, so a missing question fails the
    // comparison rather than reading past the end.
    EXPECT_EQ(messages.value(0), QStringLiteral("Discard all changes made?"));
    EXPECT_EQ(current(), Helper::BindingSummaryPage);
    EXPECT_FALSE(editor().binding().transform());
    // The second answer discards the edit, which leads to the list but does not close the helper.
    answerWith(QStringLiteral("Discard"));
    click(helper->cancelButton());
    EXPECT_EQ(current(), Helper::BindingsListPage);
    // Compares pointers, not contents: the editor worked on its own binding, and the stored one
    // still holds the same transform object.
    EXPECT_EQ(Archive::get<InteractionBinding>(0)->transform(), flip) << "the stored binding is untouched";

    // A controller input through the port page, committed as a replacement.
    view->selectionModel()->select(bindingRow(0), QItemSelectionModel::ClearAndSelect);
    clickAction(ObjectViewWidget::EditAction);
    click(summary().sourceCard());
    clickRow(QStringLiteral("Digital Input"));
    ASSERT_EQ(current(), Helper::PropertyInstancePage);
    EXPECT_EQ(title(helper->instancePage()), QStringLiteral("Select an input port"));
    picture(QStringLiteral("instance_page_ports"));
    ASSERT_EQ(rows(helper->instancePage()).size(), 2);
    // Takes the second of the two ports. Ports count from 0, so row 1 corresponds to the last
    // argument, 1, of the key expected below.
    clickRow(rows(helper->instancePage()).value(1));
    ASSERT_EQ(current(), Helper::BindingSummaryPage);
    EXPECT_EQ(editor().binding().sourceKey(), Key(Lomba::digitalInputPropertyId, CONTROLLER, 0, 1));
    EXPECT_FALSE(editor().binding().transform()) << "a new input drops the transform";
    click(helper->finishButton());
    ASSERT_EQ(current(), Helper::BindingsListPage);
    // The commit replaces the binding under its old id 0, so the count below stays at 1 instead of
    // growing to 2.
    EXPECT_EQ(Archive::get<InteractionBinding>(0)->sourceKey(), Key(Lomba::digitalInputPropertyId, CONTROLLER, 0, 1));
    EXPECT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 1);

    // Cancel on the list asks, then rolls the helper's work back.
    messages.clear();
    answerWith(QStringLiteral("Discard"));
    click(helper->cancelButton());
    EXPECT_EQ(messages.value(0), QStringLiteral("Discard all changes made?"));
    EXPECT_FALSE(helper->isVisible());
    // The replacement had already been committed within the helper, so discarding on the list has
    // to bring back both the old input and the transform, which the committed version no longer
    // had.
    EXPECT_EQ(Archive::get<InteractionBinding>(0)->sourceKey(), pushButton());
    // Checks the type of the restored transform, not its identity, so a rollback that rebuilds the
    // object passes as well.
    EXPECT_EQ(Archive::get<InteractionBinding>(0)->transform()->typeNumber(), FlipBoolTransformDefinition::TYPE_NUMBER);
    EXPECT_EQ(history().count(), steps);
}

TEST_F(ConfigureInteractionBindingsHelperTest, AddOnAFullProjectSaysSoAndStaysOnTheList)
{
    inContext([&] {
        // Fills every id from 0 up to the capacity less one. All the bindings share the same two
        // keys, so the number of objects alone is what brings the limit into play.
        for (Archive::ObjectId id = 0; id < Archive::ObjectId(Archive::arrayCapacity(InteractionBinding::ARRAY_ID)); ++id) {
            auto* binding = new InteractionBinding();
            binding->setSourceKey(pushButton());
            binding->setTargetKey(suppressSchedule());
            addNewObject(id, binding);
        }
    });
    open();
    answerWith(QStringLiteral("Ok"));
    clickAction(ObjectViewWidget::AddAction);
    // This message has a title and no further text, which is why the second entry is empty.
    EXPECT_EQ(messages, (QStringList{"The maximum number of interactions have already been created.", ""}));
    EXPECT_EQ(current(), Helper::BindingsListPage);
}

TEST_F(ConfigureInteractionBindingsHelperTest, TheTransformCardLeadsToTheChoiceAndItsEditActionToTheProperties)
{
    open();
    clickAction(ObjectViewWidget::AddAction);
    // One row is enough for the input: the helper returns straight to the summary, ready for the
    // output to be chosen.
    choose(false, {QStringLiteral("Push Button")});
    choose(true, {QStringLiteral("Intensity Master"), QStringLiteral("Lobby 2")});
    InteractionTransformCardButton* card = summary().transformCard();
    ASSERT_TRUE(card->isVisible());
    EXPECT_TRUE(card->isEnabled());
    EXPECT_TRUE(card->toolTip().isEmpty());
    // Without a transform, a click on the card leads to the choice of transforms; its properties
    // page comes after that choice.
    click(card);
    ASSERT_EQ(current(), Helper::TransformPage);
    // The page offers Back and nothing else, because clicking a row both makes the choice and
    // moves on.
    EXPECT_EQ(helper->page(Helper::TransformPage)->buttonMask(), HelperNavigationMask(HelperNavigation::Back));

    // The level toggle; the properties page follows, and its Finish returns to the summary
    // with the transform in place.
    clickRow(QStringLiteral("Toggle"));
    ASSERT_EQ(current(), Helper::TransformPropertiesPage);
    // The transform is already in the edited binding when its properties page opens, before Finish
    // is pressed there.
    ASSERT_TRUE(editor().binding().transform());
    // "Toggle" between on/off and a level is made with a pair of fractions, so the row's text
    // alone does not tell the type.
    EXPECT_EQ(editor().binding().transform()->typeNumber(), FractionPairTransformDefinition::TYPE_NUMBER);
    // The initial properties are accepted as they are, which makes the binding complete and turns
    // Create on.
    click(helper->finishButton());
    ASSERT_EQ(current(), Helper::BindingSummaryPage);
    EXPECT_EQ(card->text(), QStringLiteral("Toggle"));
    ASSERT_EQ(card->cardStyle().actions.size(), 2);
    EXPECT_TRUE(helper->finishButton()->isEnabled());

    // The edit action leads to the properties page again; Cancel there returns as well.
    const CardStyle filled = card->filledCardStyle();
    QPoint onEdit;
    // Searches from the left edge this time, for the edit action; the search for the delete action
    // in the test above starts from the right.
    for (int x = 0; x < card->width() && onEdit.isNull(); ++x)
        if (ZelvoStyle::hitTestRowAction(filled, QPoint(x, card->height() / 2)).first
            == InteractionTransformCardButton::EditAction)
            onEdit = QPoint(x, card->height() / 2);
    ASSERT_FALSE(onEdit.isNull());
    QTest::mouseClick(card, Qt::LeftButton, {}, onEdit);
    QApplication::processEvents();
    ASSERT_EQ(current(), Helper::TransformPropertiesPage);
    click(helper->cancelButton());
    EXPECT_EQ(current(), Helper::BindingSummaryPage);
    // Cancel on the properties page gives up that visit, not the transform that was there before
    // it.
    EXPECT_TRUE(editor().binding().transform());
}

TEST_F(ConfigureInteractionBindingsHelperTest, TheWaypointStripShowsTheBindingBeingBuilt)
{
    // The strip is tested on its own, with a local editor and no helper. The editor is declared
    // first because the strip is built on it and so must be destroyed before it.
    InteractionBindingEditor editor(context->helperContext(), &transforms);
    InteractionBindingWaypointWidget strip(editor, &window);
    strip.resize(760, strip.sizeHint().height());
    strip.show();
    QApplication::processEvents();
    using W = InteractionBindingWaypointWidget;
    // For each state: the two ends, whether a transform is set, the station to make current, and
    // whether the properties station shows and with which second line. That station needs both
    // ends, so it is hidden in the first two states.
    const struct
    {
        const char* name;
        Key source;
        Key sink;
        bool flip;
        int station;
        bool properties;
        const char* propertiesLine;
    } states[] = {
        {"nothing_chosen", Key(), Key(), false, W::InputStation, false, ""},
        {"input_chosen", pushButton(), Key(), false, W::OutputStation, false, ""},
        {"both_chosen", pushButton(), suppressSchedule(), false, W::PropertiesStation, true, ""},
        {"with_transform", pushButton(), suppressSchedule(), true, W::PropertiesStation, true, "Flip"},
    };
    for (const auto& state : states) {
        // Clears the ends and the transform of the state before, so the order of the table does
        // not matter.
        editor.reset();
        editor.setSource(state.source);
        editor.setSink(state.sink);
        // Set after both ends, since choosing a new input drops the transform.
        if (state.flip)
            editor.setTransform(std::make_unique<FlipBoolTransformDefinition>());
        // The current station is set from outside and does not follow from the editor, whereas the
        // second lines and the visible stations do.
        strip.setCurrentStation(state.station);
        QApplication::processEvents();
        EXPECT_EQ(strip.station(W::InputStation)->text(), QStringLiteral("Input")) << state.name;
        EXPECT_EQ(strip.station(W::OutputStation)->text(), QStringLiteral("Output")) << state.name;
        // An end that is not chosen yet has an invalid key, and its station must then show an
        // empty second line.
        EXPECT_EQ(strip.station(W::InputStation)->secondLine(), state.source.isValid() ? editor.sourceText() : QString())
            << state.name;
        EXPECT_EQ(strip.station(W::OutputStation)->secondLine(), state.sink.isValid() ? editor.sinkText() : QString())
            << state.name;
        EXPECT_EQ(strip.station(W::PropertiesStation)->isVisible(), state.properties) << state.name;
        // Arrow 1, the second one, comes and goes together with the properties station, so no
        // arrow points at a hidden station.
        EXPECT_EQ(strip.arrow(1)->isVisible(), state.properties) << state.name;
        EXPECT_EQ(strip.station(W::PropertiesStation)->secondLine(), QString::fromLatin1(state.propertiesLine))
            << state.name;
        for (int station : {W::InputStation, W::PropertiesStation, W::OutputStation}) {
            const CardStyle card = strip.station(station)->filledCardStyle();
            EXPECT_EQ(strip.station(station)->isCurrent(), station == state.station) << state.name;
            // The border takes the palette's Button colour on the current station and must differ
            // from it on the other two, so the highlight is checked in both directions.
            EXPECT_EQ(card.borderColour == strip.palette().color(QPalette::Button), station == state.station)
                << state.name << " " << station;
        }
        korvel::test::saveReviewPicture(&strip, kit_test::pictureName(QStringLiteral("interactions_waypoints_")
                                                                          + QLatin1String(state.name),
                                                                      QStringLiteral("default")));
    }
}

} // namespace
} // namespace configure_interaction_bindings_helper_test
