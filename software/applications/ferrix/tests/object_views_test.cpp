/*
 * Drives list widgets and the id containers behind them through real signals, synthetic mouse
 * events and direct calls, then compares rows, ids, visibility and signal counts. An ordered
 * subset of ids feeds two columns of cards, and dragging or clicking a card writes back to that
 * subset, so tests check both sides after a step. Helper classes record calls, count name lookups
 * or fix texts so that results can be compared exactly. Declaration order matters in many tests:
 * models, delegates, text providers and subsets are passed by pointer or reference and are
 * declared before the widget that uses them. Layouts are settled by hand, with processEvents() or
 * activate(), before positions are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "kit_test_support.h"
#include "korvel_widgets/widgets/drag_box_layout.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "models/ordered_subset_of_object_ids.h"
#include "widgets/object_id_subset_widget.h"
#include "widgets/object_view_widget.h"
#include "widgets/painter_library_view.h"
#include "widgets/reorderable_object_id_card_list.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/zelvo_header_label.h"

using kit_test::forEachTheme;
using Ids = std::vector<Archive::ObjectId>;

namespace {

// Rows drawn as the application's list rows, titled by their display text.
class ObjectViewRowDelegate : public AbstractZelvoItemDelegate
{
public:
    // The kind is set once here. The per-index hook below adds nothing, so rows differ only in
    // what the base class fills in.
    ObjectViewRowDelegate() { card.kind = CardStyle::Row; }
    void updateStyleOption(CardStyle&, const QModelIndex&) const override {}
};

// Texts of a page that lists users.
class UserActionTexts : public ObjectViewActionInterface
{
public:
    // Only the Add action is reworded. The other three keep the texts the interface gives by
    // default, which the test checks as "Edit", "Delete" and "Settings".
    void setAddActionText(QAction* action) override { action->setText(QStringLiteral("Add user")); }
};

// Builds four top-level rows, numbered 0 to 3. The parent owns the model, so it has to outlive the
// view that shows it.
QStandardItemModel* sampleUsers(QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    for (const char* name : {"Facility manager", "Night porter", "Programmer", "Reception"})
        model->appendRow(new QStandardItem(QString::fromLatin1(name)));
    return model;
}

// Names objects "Scene <id>".
class SceneNumberLookup : public CachingNameLookup
{
protected:
    // Counts real lookups, which is how the caching test tells a cached answer from a fresh one.
    // Id 3 gets an overlong name so that card tests can check eliding against a short one such as
    // "Scene 1".
    QString lookupName(Archive::ObjectId id) override
    {
        ++lookups;
        return id == 3 ? QStringLiteral("Evening, very long name that is longer than the card can show")
                       : QStringLiteral("Scene %1").arg(id);
    }

public:
    int lookups = 0;
};

// Keeps the order of the cards, so a comparison checks the order on screen as well as the
// membership.
Ids idsOf(const QList<ObjectCard*>& cards)
{
    Ids ids;
    for (const ObjectCard* card : cards)
        ids.push_back(card->objectId());
    return ids;
}

// The centre of the card's action button with the id, found by hit testing along the
// card's middle line; an invalid point when there is none.
QPoint actionCentre(const CardStyle& card, int id)
{
    // The scan runs from the right edge leftwards one pixel at a time. Hits with another id are
    // passed over, and the first match returns the centre of the button's own rectangle, not the
    // pixel that was hit.
    const int y = int(card.rect.center().y());
    for (int x = int(card.rect.right()); x >= 0; --x) {
        const auto [hit, rect] = ZelvoStyle::hitTestRowAction(card, QPoint(x, y));
        if (hit == id)
            return rect.center();
    }
    return QPoint(-1, -1);
}

// Delivers the event synchronously, past the event queue. The position is in the widget's own
// coordinates and the global one is derived at the moment of the call, so callers must map it
// afresh once the widget has moved. The buttons argument is the state after the event: left for a
// press or a move, none for a release.
void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A library list that records what it hands to its painter.
class RecordingLibraryView : public PainterLibraryView
{
public:
    using PainterLibraryView::selectedIndexes;
    using PainterLibraryView::startDrag;

    // Rows are appended in the order of the calls, so a test can see a missing call as well as an
    // extra one. The using lines above make the two inherited members callable from a test.
    std::vector<int> clickedRows;
    std::vector<int> draggedRows;

protected:
    // Neither override calls its base, so a drag is only noted and startDrag() returns at once
    // instead of running a real drag.
    void itemClicked(const QModelIndex& index) override { clickedRows.push_back(index.row()); }
    void startItemDrag(const QModelIndex& index) override { draggedRows.push_back(index.row()); }
};

} // namespace

// --- ObjectViewWidget ---------------------------------------------------------------------------

TEST(ObjectViewWidget, ShowsTheEmptyStatePageUntilTheRootHasRows)
{
    QStandardItemModel model;
    auto* folder = new QStandardItem(QStringLiteral("Folder"));
    model.appendRow(folder);
    std::unique_ptr<ObjectViewWidget> widget(ObjectViewWidget::createListView(nullptr));
    widget->emptyStateHeader()->setTitle(QStringLiteral("No users yet"));
    widget->resize(320, 240);
    widget->show();
    EXPECT_FALSE(widget->isShowingView());

    // The model itself has one row, but the folder chosen as root has none. The page follows the
    // rows below the root, not those of the whole model.
    widget->setModel(&model, folder->index());
    EXPECT_EQ(widget->rootIndex(), folder->index());
    EXPECT_FALSE(widget->isShowingView());
    EXPECT_TRUE(widget->emptyStateHeader()->isVisible());
    // The header hides a text it does not have.
    EXPECT_TRUE(widget->emptyStateHeader()->titleLabel()->isVisible());
    EXPECT_FALSE(widget->emptyStateHeader()->subtitleLabel()->isVisible());

    // No events are processed between the insertion and the check, so the page must switch
    // directly on the model's signal.
    folder->appendRow(new QStandardItem(QStringLiteral("Night porter")));
    EXPECT_TRUE(widget->isShowingView());
    EXPECT_TRUE(widget->view()->isVisible());
    folder->removeRow(0);
    EXPECT_FALSE(widget->isShowingView());

    // At the top level the folder itself is a row.
    widget->setRootIndex(QModelIndex());
    EXPECT_TRUE(widget->isShowingView());
    // clear() resets the model instead of announcing removed rows, so this takes a different path
    // from removeRow() above. It also deletes the folder item, which must not be used afterwards.
    model.clear();
    EXPECT_FALSE(widget->isShowingView());
}

TEST(ObjectViewWidget, ARootOfAnotherModelBecomesTheTopLevel)
{
    QStandardItemModel shown;
    QStandardItemModel other;
    shown.appendRow(new QStandardItem(QStringLiteral("Shown")));
    other.appendRow(new QStandardItem(QStringLiteral("Other")));
    other.item(0)->appendRow(new QStandardItem(QStringLiteral("Child")));
    std::unique_ptr<ObjectViewWidget> widget(ObjectViewWidget::createListView(nullptr));

    // The index passed as root has a child of its own but belongs to the other model. It is
    // dropped in favour of an invalid root, and the page then shows the single top-level row of
    // the model that was set.
    widget->setModel(&shown, other.index(0, 0));
    EXPECT_EQ(widget->view()->model(), &shown);
    EXPECT_FALSE(widget->rootIndex().isValid());
    EXPECT_TRUE(widget->isShowingView());

    // The same rule holds when the root is set on its own, after the model.
    widget->setRootIndex(other.index(0, 0));
    EXPECT_FALSE(widget->rootIndex().isValid());

    // After a change of model the old one no longer switches the page.
    QStandardItemModel empty;
    widget->setModel(&empty);
    EXPECT_FALSE(widget->isShowingView());
    // Appending announces an insertion and clear() a reset, so the model that was replaced sends
    // both kinds of change while the page must stay on the empty state.
    shown.appendRow(new QStandardItem(QStringLiteral("Later")));
    shown.clear();
    EXPECT_FALSE(widget->isShowingView());
    // The new model is the one being listened to now, so its first row brings the view back.
    empty.appendRow(new QStandardItem(QStringLiteral("First")));
    EXPECT_TRUE(widget->isShowingView());
}

TEST(ObjectViewWidget, ActionsAreWordedByTheInterfaceAndReportTheSelection)
{
    forEachTheme([](const QString& theme) {
        // The texts and the owner of the model come before the widget, so they are destroyed after
        // it.
        UserActionTexts texts;
        QObject owner;
        ObjectViewWidget widget(new QListView, &texts);
        widget.setModel(sampleUsers(&owner));
        widget.show();

        EXPECT_EQ(widget.action(ObjectViewWidget::AddAction)->text(), QStringLiteral("Add user"));
        EXPECT_EQ(widget.action(ObjectViewWidget::EditAction)->text(), QStringLiteral("Edit"));
        EXPECT_EQ(widget.action(ObjectViewWidget::DeleteAction)->text(), QStringLiteral("Delete"));
        EXPECT_EQ(widget.action(ObjectViewWidget::SettingsAction)->text(), QStringLiteral("Settings"));
        // Valid kinds run from 0 to 3. A number on either side of that range yields a null
        // pointer, which callers have to expect.
        EXPECT_EQ(widget.action(4), nullptr);
        EXPECT_EQ(widget.action(-1), nullptr);
        for (int kind = 0; kind < 4; ++kind)
            EXPECT_FALSE(widget.action(kind)->icon().isNull()) << kind << theme.toStdString();

        QAction* add = widget.action(ObjectViewWidget::AddAction);
        QAction* remove = widget.action(ObjectViewWidget::DeleteAction);
        QAction* edit = widget.action(ObjectViewWidget::EditAction);
        // Add is the only action a page starts with. Delete and Edit must be both hidden and
        // disabled, since a disabled action also ignores its shortcuts.
        EXPECT_TRUE(add->isVisible() && add->isEnabled());
        EXPECT_FALSE(remove->isVisible() || remove->isEnabled());
        EXPECT_FALSE(edit->isVisible() || edit->isEnabled());
        EXPECT_FALSE(widget.action(ObjectViewWidget::SettingsAction)->isVisible());
        EXPECT_EQ(remove->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));

        // The widget configures the view it is handed: a plain QListView starts with single
        // selection and a frame. Through the focus proxy, focus given to the page lands in the
        // list.
        QAbstractItemView* view = widget.view();
        EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
        EXPECT_TRUE(view->hasMouseTracking());
        EXPECT_EQ(static_cast<QFrame*>(view)->frameStyle(), 0);
        EXPECT_EQ(widget.focusProxy(), view);

        QSignalSpy added(&widget, &ObjectViewWidget::addNewItem);
        QSignalSpy deleted(&widget, &ObjectViewWidget::deleteItems);
        QSignalSpy edited(&widget, &ObjectViewWidget::editItems);
        QAbstractItemModel* users = view->model();
        // The Select flag adds to what is already selected, so after both calls rows 1 and 3 are
        // selected together.
        view->selectionModel()->select(users->index(1, 0), QItemSelectionModel::Select);
        view->selectionModel()->select(users->index(3, 0), QItemSelectionModel::Select);
        add->trigger();
        // QAction::trigger() does nothing on a disabled action, so without this the spy would stay
        // empty.
        remove->setEnabled(true);
        remove->trigger();
        edit->setEnabled(true);
        edit->trigger();
        EXPECT_EQ(added.count(), 1);
        // Asserted rather than expected, because the first emission is read below and must exist.
        ASSERT_EQ(deleted.count(), 1);
        ASSERT_EQ(edited.count(), 1);
        // The order of selected indexes depends on the selection model, so rows are sorted before
        // they are compared.
        const auto rows = [](const QModelIndexList& list) {
            std::vector<int> result;
            for (const QModelIndex& index : list)
                result.push_back(index.row());
            std::sort(result.begin(), result.end());
            return result;
        };
        // at(0).at(0) is the first argument of the first emission: the list of indexes that the
        // signal carries, which must match the live selection checked below.
        EXPECT_EQ(rows(deleted.at(0).at(0).value<QModelIndexList>()), (std::vector<int>{1, 3}));
        EXPECT_EQ(rows(edited.at(0).at(0).value<QModelIndexList>()), (std::vector<int>{1, 3}));
        EXPECT_EQ(rows(widget.selectedIndexes()), (std::vector<int>{1, 3}));
    });
}

TEST(ObjectViewWidget, TheSeparatorStandsOnlyBetweenVisibleActionsAndSettings)
{
    std::unique_ptr<ObjectViewWidget> widget(ObjectViewWidget::createListView(nullptr));
    QToolBar* bar = widget->toolBar();
    const QList<QAction*> actions = bar->actions();
    const auto separator = std::find_if(actions.begin(), actions.end(), [](QAction* a) { return a->isSeparator(); });
    // The iterator is dereferenced further down, so a bar without a separator has to stop the test
    // here.
    ASSERT_NE(separator, actions.end());
    // The separator is the last but one action, with Settings alone behind it. Whatever counts as
    // the left side therefore stands before it.
    ASSERT_EQ(separator + 1, actions.end() - 1);
    EXPECT_EQ(actions.back(), widget->action(ObjectViewWidget::SettingsAction));
    QAction* line = *separator;
    // The line needs Settings visible and at least one other action visible. Add alone: hidden.
    // Add and Delete: hidden. With Settings as well: shown. Settings alone: hidden again. Edit and
    // Settings: shown.
    EXPECT_FALSE(line->isVisible());

    widget->action(ObjectViewWidget::DeleteAction)->setVisible(true);
    EXPECT_FALSE(line->isVisible());
    widget->action(ObjectViewWidget::SettingsAction)->setVisible(true);
    EXPECT_TRUE(line->isVisible());
    widget->action(ObjectViewWidget::DeleteAction)->setVisible(false);
    widget->action(ObjectViewWidget::AddAction)->setVisible(false);
    EXPECT_FALSE(line->isVisible());
    widget->action(ObjectViewWidget::EditAction)->setVisible(true);
    EXPECT_TRUE(line->isVisible());
}

TEST(ObjectViewWidget, Pictures)
{
    // An ASSERT inside the callback leaves only the callback, so a failure under one theme does
    // not by itself skip the next.
    forEachTheme([](const QString& theme) {
        QObject owner;
        // Item views do not take ownership of a delegate, so it is declared before the widget and
        // outlives it.
        ObjectViewRowDelegate delegate;
        std::unique_ptr<ObjectViewWidget> widget(ObjectViewWidget::createListView(nullptr));
        widget->setTitle(QStringLiteral("Users"));
        widget->setItemDelegate(&delegate);
        QStandardItemModel* users = sampleUsers(&owner);
        widget->setModel(users);
        // Delete is made visible without being enabled while Edit gets both, so the picture does
        // not depend on the selection made later.
        widget->action(ObjectViewWidget::DeleteAction)->setVisible(true);
        widget->action(ObjectViewWidget::EditAction)->setVisible(true);
        widget->action(ObjectViewWidget::EditAction)->setEnabled(true);
        widget->action(ObjectViewWidget::SettingsAction)->setVisible(true);
        widget->resize(360, 300);
        ASSERT_TRUE(kit_test::showActive(widget.get()));
        widget->view()->selectionModel()->select(users->index(1, 0), QItemSelectionModel::Select);
        kit_test::saveWidgetPicture(widget.get(), QStringLiteral("object_view_widget"), theme);

        // Replacing the model by one without rows turns the same widget to its empty page, so both
        // pictures come from one instance.
        QStandardItemModel none;
        widget->setModel(&none);
        widget->emptyStateHeader()->setTitle(QStringLiteral("No users"));
        widget->emptyStateHeader()->setSubtitle(QStringLiteral("Add a user to let someone log in to the controller."));
        // Lets the changed header texts pass through layout and painting before the picture is
        // taken.
        QApplication::processEvents();
        kit_test::saveWidgetPicture(widget.get(), QStringLiteral("object_view_widget_empty"), theme);
    });
}

// --- PainterLibraryView -------------------------------------------------------------------------

TEST(PainterLibraryView, HandsClicksAndDragsOfThePressedItemToThePainter)
{
    QStandardItemModel model;
    for (const char* name : {"Wall washer", "Downlight (locked)", "Spot"}) {
        auto* item = new QStandardItem(QString::fromLatin1(name));
        model.appendRow(item);
    }
    // Clears the drag flag of the middle row only. Its neighbours keep the default, which allows
    // dragging.
    model.item(1)->setDragEnabled(false);
    RecordingLibraryView view;
    view.setModel(&model);
    view.resize(240, 200);
    view.show();
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_TRUE(view.dragEnabled());
    EXPECT_EQ(view.flexibleOrientations(), 2);
    EXPECT_EQ(view.frameStyle(), 0);

    // visualRect() answers in viewport coordinates, which is why the mouse events below go to the
    // viewport and not to the view.
    const QPoint first = view.visualRect(model.index(0, 0)).center();
    const QPoint locked = view.visualRect(model.index(1, 0)).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(view.pressedIndex(), model.index(0, 0));
    // The selection mode permits no selection, yet selectedIndexes() answers with the pressed
    // item. For this view the pressed item stands in for a selection.
    EXPECT_EQ(view.selectedIndexes(), QModelIndexList{model.index(0, 0)});
    // Called directly instead of by moving the mouse, so the result does not depend on the
    // platform's drag distance.
    view.startDrag(Qt::CopyAction);
    EXPECT_EQ(view.draggedRows, (std::vector<int>{0}));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, first);
    EXPECT_FALSE(view.pressedIndex().isValid());
    EXPECT_TRUE(view.selectedIndexes().isEmpty());
    EXPECT_EQ(view.clickedRows, (std::vector<int>{0}));

    // An item that may not be dragged is clicked, never dragged.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, locked);
    view.startDrag(Qt::CopyAction);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, locked);
    EXPECT_EQ(view.draggedRows, (std::vector<int>{0}));
    EXPECT_EQ(view.clickedRows, (std::vector<int>{0, 1}));

    // With no button down there is nothing to drag.
    view.startDrag(Qt::CopyAction);
    EXPECT_EQ(view.draggedRows, (std::vector<int>{0}));
    EXPECT_TRUE(view.selectionModel()->selectedIndexes().isEmpty());
}

// --- OrderedSubsetOfObjectIds and the name lookup -----------------------------------------------

TEST(OrderedSubsetOfObjectIds, TakesCandidatesOnceAndMovesByTargetPosition)
{
    OrderedSubsetOfObjectIds subset;
    // Three signals are kept apart: one for replaced contents, one for a changed membership and
    // one for a move within the subset.
    QSignalSpy resets(&subset, &OrderedSubsetOfObjectIds::reset);
    QSignalSpy changes(&subset, &OrderedSubsetOfObjectIds::subsetChanged);
    QSignalSpy orders(&subset, &OrderedSubsetOfObjectIds::subsetOrderChanged);
    subset.setIds({5, 7, 9, 11}, {});
    EXPECT_EQ(resets.count(), 1);

    // Both calls change nothing and emit nothing: 4 is not among the candidates, and 11 is a
    // candidate that was not included.
    subset.setIncluded(4, true);
    subset.setIncluded(11, false);
    EXPECT_EQ(changes.count(), 0);
    // The second 7 is already included, so four calls give three signals. New ids go to the end,
    // which makes the subset follow the order of inclusion.
    for (Archive::ObjectId id : {5u, 7u, 9u, 7u})
        subset.setIncluded(id, true);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(subset.subset(), (Ids{5, 7, 9}));
    EXPECT_EQ(subset.indexOf(9), 2);
    // A candidate outside the subset has no position, just like an unknown id.
    EXPECT_EQ(subset.indexOf(11), -1);
    EXPECT_FALSE(subset.contains(11));

    struct Move
    {
        Archive::ObjectId id;
        // Names a gap in the list as it stands before the move, not the final index: 0 is before
        // the first id and the size of the list is behind the last.
        int position;
        Ids expected;
    };
    // The rows run one after another, starting from {5, 7, 9}. Moving 5 to gap 3 puts it last. In
    // {9, 5, 7} the id 5 has index 1, so gaps 1 and 2 both touch it and leave the order alone.
    // Position 99 is brought down to the end and -4 up to the start.
    const Move moves[] = {
        {5, 3, {7, 9, 5}}, {5, 0, {5, 7, 9}}, {9, 0, {9, 5, 7}}, {5, 1, {9, 5, 7}}, {5, 2, {9, 5, 7}},
        {9, 99, {5, 7, 9}}, {7, -4, {7, 5, 9}},
    };
    int emitted = 0;
    for (const Move& move : moves) {
        subset.move(move.id, move.position);
        EXPECT_EQ(subset.subset(), move.expected) << move.id << " to " << move.position;
        // A move of an included id is reported even if the order stays the same, as with the two
        // moves that leave {9, 5, 7} in place.
        EXPECT_EQ(orders.count(), ++emitted);
    }
    // 11 is not in the subset, so this is ignored without a signal, unlike a move that merely has
    // no effect.
    subset.move(11, 0);
    EXPECT_EQ(orders.count(), emitted);

    subset.setIncluded(5, false);
    EXPECT_EQ(subset.subset(), (Ids{7, 9}));
    // setIds takes what it is given.
    subset.setIds({1}, {2, 2});
    // The subset was given as {2, 2} although 2 is no candidate, and both entries were kept. One
    // removal must take out both copies.
    subset.setIncluded(2, false);
    EXPECT_TRUE(subset.subset().empty());
    subset.clear();
    subset.clear();
    // Two calls of setIds() and two of clear() make four. Clearing an empty object still counts as
    // a reset.
    EXPECT_EQ(resets.count(), 4);
    EXPECT_TRUE(subset.ids().empty());
}

TEST(CachingNameLookup, AsksOncePerIdUntilEmptied)
{
    // Three calls for two different ids cost two lookups. After clearCache() the known id 4 is
    // looked up again, which makes three.
    SceneNumberLookup lookup;
    EXPECT_EQ(lookup.name(4), QStringLiteral("Scene 4"));
    EXPECT_EQ(lookup.name(4), QStringLiteral("Scene 4"));
    EXPECT_EQ(lookup.name(5), QStringLiteral("Scene 5"));
    EXPECT_EQ(lookup.lookups, 2);
    lookup.clearCache();
    lookup.name(4);
    EXPECT_EQ(lookup.lookups, 3);
}

// --- ObjectIdSubsetWidget ---------------------------------------------------------------------------

namespace {

struct SubsetWidgetFixture
{
    explicit SubsetWidgetFixture(const Ids& chosen, QSize size = QSize(320, 420))
    {
        // The candidates are 1 to 4 in every fixture, so the remaining cards are whatever the
        // argument leaves out.
        subset.setIds({1, 2, 3, 4}, chosen);
        widget = std::make_unique<ObjectIdSubsetWidget>(subset, names);
        widget->setChosenLabelText(QStringLiteral("Scenes"));
        widget->setRemainingLabelText(QStringLiteral("Unused scenes"));
        widget->resize(size);
        widget->show();
        // Layout has to run before a test reads card heights or looks for a button.
        QApplication::processEvents();
    }

    // Runs the card's hover action as a user would: pointer over it, click on the button.
    // The pointer is brought onto the button first, from beside it: Qt drops a move to
    // where the pointer already is, and an earlier test may have left it anywhere.
    void clickAction(ObjectCard* card)
    {
        // The action is part of the card's style only while the card counts as hovered. Without
        // the attribute the search finds no button and returns an x of -1, which the assertion
        // below catches.
        card->setAttribute(Qt::WA_UnderMouse, true);
        const QPoint at = actionCentre(card->filledCardStyle(), 0);
        ASSERT_GE(at.x(), 0);
        QTest::mouseMove(card, at + QPoint(1, 1));
        QTest::mouseMove(card, at);
        // The synthetic moves can change the attribute through enter and leave handling, so it is
        // set again for the click.
        card->setAttribute(Qt::WA_UnderMouse, true);
        QTest::mouseClick(card, Qt::LeftButton, {}, at);
        // Lets the cards be rebuilt after the membership changed. The card passed in must not be
        // used after this, and callers fetch the cards again.
        QApplication::processEvents();
    }

    // The widget is built on the two objects declared before it. Members are destroyed in reverse
    // order, so the widget goes first.
    OrderedSubsetOfObjectIds subset;
    SceneNumberLookup names;
    std::unique_ptr<ObjectIdSubsetWidget> widget;
};

} // namespace

TEST(ObjectIdSubsetWidget, ShowsTheChosenAndTheRemainingObjectsAsCards)
{
    SubsetWidgetFixture fixture({3, 1});
    ObjectIdSubsetWidget& widget = *fixture.widget;
    // Chosen cards follow the order of the subset, {3, 1}. Remaining cards follow the order of the
    // candidates, {2, 4}.
    EXPECT_EQ(idsOf(widget.chosenCards()), (Ids{3, 1}));
    EXPECT_EQ(idsOf(widget.remainingCards()), (Ids{2, 4}));
    EXPECT_TRUE(widget.chosenLabel()->isVisible());
    EXPECT_TRUE(widget.remainingLabel()->isVisible());
    for (ObjectCard* card : widget.chosenCards() + widget.remainingCards()) {
        EXPECT_EQ(card->cardStyle().kind, int(CardStyle::Row));
        EXPECT_TRUE(card->testAttribute(Qt::WA_Hover));
        EXPECT_EQ(card->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        EXPECT_EQ(card->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
    EXPECT_EQ(widget.chosenCards().front()->filledCardStyle().title, fixture.names.name(3));
    // A long name is elided, never widening the page.
    EXPECT_EQ(widget.chosenCards().at(0)->minimumSizeHint(), widget.chosenCards().at(1)->minimumSizeHint());
    // The fixture is 320 wide and its first card has the overlong name, so the page must still fit
    // at that width.
    EXPECT_LE(widget.minimumSizeHint().width(), 320);

    // With nothing left over, the label of the empty list hides along with its cards. The next
    // step checks the opposite case.
    fixture.subset.setIds({1, 2, 3, 4}, {1, 2, 3, 4});
    QApplication::processEvents();
    EXPECT_EQ(widget.remainingCards().size(), 0);
    EXPECT_TRUE(widget.chosenLabel()->isVisible());
    EXPECT_FALSE(widget.remainingLabel()->isVisible());

    fixture.subset.setIds({1, 2, 3, 4}, {});
    QApplication::processEvents();
    EXPECT_EQ(idsOf(widget.remainingCards()), (Ids{1, 2, 3, 4}));
    EXPECT_FALSE(widget.chosenLabel()->isVisible());
    EXPECT_TRUE(widget.remainingLabel()->isVisible());
}

TEST(ObjectIdSubsetWidget, TheHoverButtonMovesACardBetweenTheLists)
{
    forEachTheme([](const QString& theme) {
        SubsetWidgetFixture fixture({3, 1});
        ObjectIdSubsetWidget& widget = *fixture.widget;

        ObjectCard* remaining = widget.remainingCards().front();
        // Wherever an earlier test left the pointer, this card starts without it.
        remaining->setAttribute(Qt::WA_UnderMouse, false);
        // No pointer, no button: the action exists in the style only during hover.
        EXPECT_TRUE(remaining->filledCardStyle().actions.isEmpty());
        remaining->setAttribute(Qt::WA_UnderMouse, true);
        const CardStyle hovered = remaining->filledCardStyle();
        // Guards the access to the first action below.
        ASSERT_EQ(hovered.actions.size(), 1);
        EXPECT_EQ(hovered.actions[0].id, 0);
        EXPECT_TRUE(hovered.actions[0].state & QStyle::State_Enabled);
        // A remaining card lies flat: no hover look, no drag handle.
        EXPECT_FALSE(hovered.state & QStyle::State_MouseOver);
        EXPECT_EQ(hovered.backgroundColour, hovered.palette.color(QPalette::Window));
        EXPECT_FALSE(hovered.has(CardStyle::Decoration));

        fixture.clickAction(remaining);
        // A card added by its button goes to the end of the subset, so {3, 1} becomes {3, 1, 2}.
        EXPECT_EQ(fixture.subset.subset(), (Ids{3, 1, 2})) << theme.toStdString();
        EXPECT_EQ(idsOf(widget.chosenCards()), (Ids{3, 1, 2}));
        EXPECT_EQ(idsOf(widget.remainingCards()), (Ids{4}));

        // Fetched only now, since the click above changed the membership and rebuilt the cards.
        ObjectCard* chosen = widget.chosenCards().front();
        chosen->setAttribute(Qt::WA_UnderMouse, true);
        const CardStyle chosenStyle = chosen->filledCardStyle();
        EXPECT_TRUE(chosenStyle.state & QStyle::State_MouseOver);
        EXPECT_TRUE(chosenStyle.has(CardStyle::Decoration));
        // The expected icon size is read from the active style, so the check follows the style's
        // metric instead of a fixed number.
        const int extent = QApplication::style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, chosen);
        EXPECT_EQ(chosenStyle.iconSize, QSize(extent, extent));
        EXPECT_DOUBLE_EQ(chosenStyle.opacity, 1.0);
        fixture.clickAction(chosen);
        EXPECT_EQ(fixture.subset.subset(), (Ids{1, 2})) << theme.toStdString();
        // The removed id 3 returns to its place among the candidates, before 4, and not to the end
        // of the remaining list.
        EXPECT_EQ(idsOf(widget.remainingCards()), (Ids{3, 4}));
    });
}

TEST(ObjectIdSubsetWidget, DraggingAChosenCardReordersTheSubset)
{
    SubsetWidgetFixture fixture({1, 2, 3, 4});
    ObjectIdSubsetWidget& widget = *fixture.widget;
    const QList<ObjectCard*> cards = widget.chosenCards();
    ObjectCard* dragged = cards.front();
    const int height = dragged->height();
    ASSERT_GT(height, 0);
    // Cards are rebuilt only when the membership changes.
    QSignalSpy rebuilt(&fixture.subset, &OrderedSubsetOfObjectIds::subsetChanged);

    // The pointer is followed in the box's coordinates, since the card moves under it.
    QWidget* box = dragged->parentWidget();
    // The start point is 20 from the left edge at half height, expressed in the box, which stays
    // put during the drag.
    const QPoint start = dragged->mapTo(box, QPoint(20, height / 2));
    sendMouse(dragged, QEvent::MouseButtonPress, dragged->mapFrom(box, start), Qt::LeftButton);
    // Dimming starts with the press itself, before any movement, and halves the opacity.
    EXPECT_TRUE(dragged->isDimmed());
    EXPECT_DOUBLE_EQ(dragged->filledCardStyle().opacity, 0.5);
    QPoint at = start;
    // Moves in steps of 4 down to twice the card's height. With a height of 40 that is 20 moves,
    // from 4 to 80, which carries the card two places down. Events are processed after each step
    // so that the next mapping sees where the layout has put the card.
    for (int dy = 4; dy <= 2 * height; dy += 4) {
        at = start + QPoint(0, dy);
        sendMouse(dragged, QEvent::MouseMove, dragged->mapFrom(box, at), Qt::LeftButton);
        QApplication::processEvents();
    }
    sendMouse(dragged, QEvent::MouseButtonRelease, dragged->mapFrom(box, at), Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(dragged->isDimmed());
    // Id 1 has gone from index 0 to index 2, and ids 2 and 3 have each moved up by one.
    EXPECT_EQ(fixture.subset.subset(), (Ids{2, 3, 1, 4}));
    EXPECT_EQ(fixture.subset.indexOf(1), 2);
    EXPECT_EQ(idsOf(widget.chosenCards()), (Ids{2, 3, 1, 4}));
    // A reorder leaves the membership alone, so no rebuild happens in the middle of a drag. That
    // keeps the dragged card alive, and the last check finds the very same object at its new
    // index.
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_EQ(widget.chosenCards().at(2), dragged);
}

TEST(ObjectIdSubsetWidget, ScrollsBackToTheTop)
{
    OrderedSubsetOfObjectIds subset;
    SceneNumberLookup names;
    Ids ids;
    // Forty candidates in a window 200 high make the content overflow. The assertion on the
    // maximum below keeps the test from passing without anything to scroll.
    for (Archive::ObjectId id = 1; id <= 40; ++id)
        ids.push_back(id);
    subset.setIds(ids, {1, 2, 3});
    ObjectIdSubsetWidget widget(subset, names);
    widget.resize(300, 200);
    widget.show();
    QApplication::processEvents();
    QScrollBar* bar = widget.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    widget.scrollToTop();
    EXPECT_EQ(bar->value(), 0);
    // A second call when already at the top must change nothing.
    widget.scrollToTop();
    EXPECT_EQ(bar->value(), 0);
}

TEST(ObjectIdSubsetWidget, Pictures)
{
    forEachTheme([](const QString& theme) {
        SubsetWidgetFixture fixture({3, 1}, QSize(340, 330));
        ObjectIdSubsetWidget& widget = *fixture.widget;
        ASSERT_TRUE(kit_test::showActive(&widget));
        // One card in each list is marked as hovered at the same time, which a single pointer
        // could not do, so one picture shows both hover looks.
        widget.chosenCards().at(1)->setAttribute(Qt::WA_UnderMouse, true);
        widget.remainingCards().at(0)->setAttribute(Qt::WA_UnderMouse, true);
        QApplication::processEvents();
        kit_test::saveWidgetPicture(&widget, QStringLiteral("object_id_subset_widget"), theme);
    });
}

// --- ReorderableObjectIdCardList ------------------------------------------------------------------

TEST(ReorderableObjectIdCardList, KeepsTheIdsInTheOrderOfItsCards)
{
    ReorderableObjectIdCardList list;
    EXPECT_EQ(list.frameStyle(), 0);
    for (Archive::ObjectId id : {10u, 20u, 30u, 40u})
        list.addCard(new ReorderableWidget, id);
    // The spy is created after the cards were added, so the counts start at zero whatever
    // addCard() emits.
    QSignalSpy changed(&list, &ReorderableObjectIdCardList::idsChanged);

    struct Reorder
    {
        int from;
        // The final index of the card, unlike the gap number taken by the subset's move().
        int to;
        Ids expected;
    };
    // Starting from {10, 20, 30, 40}, moving 0 to 2 gives {20, 30, 10, 40}, and moving 3 to 0 then
    // brings 40 to the front. The last three change nothing: the same place, a target of 4 where
    // the last index is 3, and a negative source. Indexes out of range are ignored, not clamped.
    const Reorder reorders[] = {
        {0, 2, {20, 30, 10, 40}}, {3, 0, {40, 20, 30, 10}}, {1, 1, {40, 20, 30, 10}}, {0, 4, {40, 20, 30, 10}},
        {-1, 0, {40, 20, 30, 10}},
    };
    int emitted = 0;
    for (const Reorder& reorder : reorders) {
        // Worked out before the signal is sent, while the list still has its old order.
        const bool moves = reorder.expected != list.ids();
        // The signal is emitted by hand, without a drag, to test only how the ids follow it.
        emit list.widgetReordered(reorder.from, reorder.to);
        EXPECT_EQ(list.ids(), reorder.expected) << reorder.from << " to " << reorder.to;
        if (moves) {
            ++emitted;
            ASSERT_EQ(changed.count(), emitted);
            EXPECT_EQ(changed.back().at(0).value<Ids>(), reorder.expected);
        }
        // Also reached by the entries that change nothing, where the count must not grow.
        EXPECT_EQ(changed.count(), emitted);
    }
}

// --- Icons follow the theme -------------------------------------------------------------------------

TEST(ObjectViewWidget, ViewAndCardIconsFollowAChangeOfTheme)
{
    using theme_test::inkOf;
    const theme_test::ThemeStateGuard guard;
    // The theme is given a pointer to the preferences, so they are declared first and outlive it.
    // Both exist before the widgets, whose first icons are then already dark themed.
    theme_test::MemoryPreferences preferences(QStringLiteral("dark"));
    ZelvoAppTheme theme(&preferences);
    std::unique_ptr<ObjectViewWidget> view(ObjectViewWidget::createListView(nullptr));
    view->show();
    SubsetWidgetFixture fixture({2});
    ObjectCard* chosen = fixture.widget->chosenCards().front();
    // Asks for the icons anew on each call. Keeping the first icons would hide whether the action
    // and the card have changed.
    const auto inks = [&] {
        return std::vector<QRgb>{inkOf(view->action(ObjectViewWidget::AddAction)->icon(), QIcon::Normal).rgb(),
                                 inkOf(view->action(ObjectViewWidget::SettingsAction)->icon(), QIcon::Normal).rgb(),
                                 inkOf(chosen->filledCardStyle().icon, QIcon::Normal).rgb()};
    };
    EXPECT_EQ(inks(), std::vector<QRgb>(3, theme_test::darkInk.rgb()));
    // Writing the preference is the only step between the two checks. No events are processed and
    // no widget is rebuilt, so the icons have to change in place.
    preferences.setValue(0, QStringLiteral("light"));
    EXPECT_EQ(inks(), std::vector<QRgb>(3, theme_test::lightInk.rgb()));
}

TEST(ReorderableObjectIdCardList, ADraggedCardTakesItsIdAlong)
{
    ReorderableObjectIdCardList list;
    std::vector<ReorderableWidget*> cards;
    for (Archive::ObjectId id : {10u, 20u, 30u, 40u}) {
        cards.push_back(new ReorderableWidget);
        // A fixed height makes the positions used in the drag predictable.
        cards.back()->setFixedHeight(30);
        list.addCard(cards.back(), id);
    }
    list.resize(200, 300);
    list.show();
    // Places the cards at once, without waiting for the event loop.
    list.content()->layout()->activate();
    QSignalSpy changed(&list, &ReorderableObjectIdCardList::idsChanged);

    // The second card, dragged below the last one.
    ReorderableWidget* dragged = cards[1];
    // Turns a height in the content into a position on the dragged card. It has to be evaluated
    // for each event, because the card's own position changes during the drag.
    const auto inCard = [&](int contentY) { return dragged->mapFrom(list.content(), QPoint(50, contentY)); };
    sendMouse(dragged, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    // This first move goes 30 down from the press and gets the drag under way before the long move
    // to the target.
    sendMouse(dragged, QEvent::MouseMove, QPoint(10, 40), Qt::LeftButton);
    // Four cards of 30 take up 120 before any spacing, so 125 aims at the lower end of the list.
    sendMouse(dragged, QEvent::MouseMove, inCard(125), Qt::LeftButton);
    // Applies the new order before the release, so that the position mapped for it matches where
    // the card now is.
    list.content()->layout()->activate();
    sendMouse(dragged, QEvent::MouseButtonRelease, inCard(125), Qt::NoButton);
    list.content()->layout()->activate();

    // Widgets and ids are compared separately, since a card that moved without its id would pass
    // one check and fail the other.
    EXPECT_EQ(list.widgets(), (QList<QWidget*>{cards[0], cards[2], cards[3], cards[1]}));
    EXPECT_EQ(list.ids(), (Ids{10, 30, 40, 20}));
    // The card passes two others on its way, yet the ids are reported once for the whole drag.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<Ids>(), (Ids{10, 30, 40, 20}));
}
