/*
 * Tests two combo boxes with their own popups, one filtered by a search field and one that lists a
 * few primary rows until a button reveals the rest, along with the list view that sizes itself to
 * its rows. In both popups the list shows a filter model, so a chosen row has to be translated
 * back to the combo box's own model. Filter text and the revealed rows last only while the popup
 * is open. The fixtures wait for an active window before keys are sent.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include "korvel_widgets/input/search_field.h"
#include "korvel_widgets/input/searchable_combo_box.h"
#include "korvel_widgets/input/show_more_combo_box.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "review_pictures.h"

namespace combo_test {

// Reads the first column through the given model, so a filter model yields only the rows that
// pass, in the order shown.
QStringList visibleRows(QAbstractItemModel* model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString();
    return rows;
}

// The window is declared first because the combo box is created as its child. The window also
// deletes it, so the fixture needs no destructor.
struct SearchableFixture : ::testing::Test
{
    QWidget window;
    SearchableComboBox* combo = new SearchableComboBox(&window);

    SearchableFixture()
    {
        combo->addItems({QStringLiteral("ALABAMA"), QStringLiteral("Arizona"), QStringLiteral("Abc"), QStringLiteral("Ohio")});
        combo->resize(160, combo->sizeHint().height());
        window.resize(200, 60);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Goes through popup(), so the tests call it only after showPopup.
    SearchField* field() { return combo->popup()->searchField(); }
};

TEST_F(SearchableFixture, TypingFiltersByAnyPartIgnoringCaseAndReopeningShowsAll)
{
    combo->showPopup();
    ASSERT_NE(combo->popup(), nullptr);
    EXPECT_TRUE(combo->popup()->isVisible());
    // This popup opens over the combo box itself, unlike the other one, which opens below it.
    EXPECT_EQ(combo->popup()->pos(), combo->mapToGlobal(QPoint(0, 0)));
    EXPECT_GE(combo->popup()->width(), combo->width());
    // "ab" is found in ALABAMA and Abc regardless of case; Arizona and Ohio do not contain it.
    QTest::keyClicks(field(), QStringLiteral("ab"));
    EXPECT_EQ(visibleRows(combo->popup()->filterModel()), (QStringList{QStringLiteral("ALABAMA"), QStringLiteral("Abc")}));
    korvel::test::saveReviewPicture(combo->popup(), QStringLiteral("searchable_combo_popup"));
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(combo->popup()->isVisible());
    // Closing forgets the typed text, so all four rows are back.
    combo->showPopup();
    EXPECT_EQ(combo->popup()->filterModel()->rowCount(), 4);
}

TEST_F(SearchableFixture, ArrowsMoveTheRowAndEnterChoosesIt)
{
    QSignalSpy activated(combo, &QComboBox::activated);
    combo->showPopup();
    ShrinkWrappedListView* list = combo->popup()->list();
    EXPECT_EQ(list->currentIndex().row(), 0);
    QSignalSpy up(field(), &SearchField::upPressed);
    QTest::keyClick(field(), Qt::Key_Up); // on the first row the key stays with the field
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(up.count(), 1);
    QTest::keyClick(field(), Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 2);
    EXPECT_TRUE(list->selectionModel()->isSelected(list->currentIndex()));
    // Two steps down from row 0 reach row 2, and Return closes the popup and sends activated
    // exactly once.
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_FALSE(combo->popup()->isVisible());
    EXPECT_EQ(combo->currentIndex(), 2);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 2);

    // A filtered list reports the row of the combo box's own model.
    combo->showPopup();
    // Only Ohio contains "hi", so it is row 0 in the filtered list but row 3 in the combo box.
    // Using the list's row directly would select ALABAMA.
    QTest::keyClicks(field(), QStringLiteral("hi"));
    QTest::keyClick(field(), Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Enter);
    EXPECT_EQ(combo->currentIndex(), 3);
}

TEST_F(SearchableFixture, EnterOnADisabledRowKeepsThePopupOpen)
{
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    model->item(1)->setEnabled(false);
    combo->showPopup();
    QTest::keyClick(field(), Qt::Key_Down);
    // The arrow key still lands on the disabled row; it is the choice that is refused, leaving row
    // 0 selected and the popup open.
    ASSERT_EQ(combo->popup()->list()->currentIndex().row(), 1);
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(combo->popup()->isVisible());
    EXPECT_EQ(combo->currentIndex(), 0);
}

bool primaryPrefix(const QModelIndex& index)
{
    // addItem stores its second argument under Qt::UserRole, which is where the prefix is read
    // from.
    const uint value = index.data(Qt::UserRole).toUInt();
    return value == 8 || value == 16 || value == 24;
}

struct ShowMoreFixture : ::testing::Test
{
    QWidget window;
    ShowMoreComboBox* combo = new ShowMoreComboBox(&window);

    ShowMoreFixture()
    {
        window.resize(200, 60);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Kept out of the constructor so that a test can start with an empty combo box. Prefix p ends
    // up in row p - 1.
    void fill()
    {
        for (int prefix = 1; prefix <= 31; ++prefix)
            combo->addItem(QString::number(prefix), prefix);
    }
    QStringList shown() { return visibleRows(combo->filterModel()); }
};

TEST_F(ShowMoreFixture, EmptyOpensNothingAndNoPredicateShowsOnlyMore)
{
    combo->showPopup();
    // An empty combo box does not even create the popup.
    EXPECT_EQ(combo->popup(), nullptr);
    fill();
    combo->showPopup();
    ASSERT_NE(combo->popup(), nullptr);
    EXPECT_TRUE(combo->popup()->isVisible());
    // Without a predicate no row counts as primary, so the list is empty and the button is the
    // only way to the 31 rows.
    EXPECT_EQ(combo->filterModel()->rowCount(), 0);
    EXPECT_TRUE(combo->popup()->moreButton()->isVisible());
}

TEST_F(ShowMoreFixture, EnterChoosesTheRowTheListShowsAndMoreIsForgottenOnClose)
{
    fill();
    combo->setPrimaryRowFilter(&primaryPrefix);
    combo->setCurrentIndex(0); // prefix 1 is no primary row
    combo->showPopup();
    ShrinkWrappedListView* list = combo->popup()->list();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("8"), QStringLiteral("16"), QStringLiteral("24")}));
    // The current item is not among the three shown rows, so the list marks none instead of
    // falling back to the first.
    EXPECT_FALSE(list->currentIndex().isValid());
    EXPECT_EQ(combo->popup()->pos(), combo->mapToGlobal(QPoint(0, combo->height())));
    korvel::test::saveReviewPicture(combo->popup(), QStringLiteral("show_more_collapsed"));

    // Row 1 of the filtered list is 16. In the combo box row 1 is 2, so a missing translation
    // would show up in the text below.
    list->setCurrentIndex(combo->filterModel()->index(1, 0));
    // Sent as ShortcutOverride, the event Qt offers to the focused widget before the key press
    // itself, and straight to the list so that focus plays no part.
    QKeyEvent enter(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
    EXPECT_FALSE(combo->popup()->isVisible());
    EXPECT_EQ(combo->currentText(), QStringLiteral("16"));

    // The height is measured while the popup is open but before the button is clicked, to compare
    // with the expanded height.
    const int collapsedHeight = [&] {
        combo->showPopup();
        return combo->popup()->height();
    }();
    combo->popup()->moreButton()->click();
    EXPECT_EQ(combo->filterModel()->rowCount(), 31);
    EXPECT_FALSE(combo->popup()->moreButton()->isVisible());
    EXPECT_GT(combo->popup()->height(), collapsedHeight);
    korvel::test::saveReviewPicture(combo->popup(), QStringLiteral("show_more_expanded"));
    // With all rows shown, index 29 is prefix 30.
    list->setCurrentIndex(combo->filterModel()->index(29, 0));
    QApplication::sendEvent(list, &enter);
    EXPECT_EQ(combo->currentText(), QStringLiteral("30"));

    // Reopening is collapsed again, with three rows and the button back.
    combo->showPopup();
    EXPECT_EQ(combo->filterModel()->rowCount(), 3);
    EXPECT_TRUE(combo->popup()->moreButton()->isVisible());
    QKeyEvent escape(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(list, &escape);
    EXPECT_FALSE(combo->popup()->isVisible());
}

TEST(ShrinkWrappedListViewTest, VerticalHintFollowsTheRows)
{
    QStandardItemModel model;
    for (int i = 0; i < 3; ++i) {
        auto* item = new QStandardItem(QStringLiteral("row"));
        item->setSizeHint(QSize(40, 20));
        model.appendRow(item);
    }
    ShrinkWrappedListView view;
    view.setFlexibleOrientations(2);
    view.setSpacing(2);
    view.setModel(&model);
    view.resize(200, 300);
    view.show();
    QApplication::processEvents();
    // A row takes 20 plus the spacing of 2 above and below, 24 in all, so three rows make 72, with
    // a frame at the top and bottom added.
    EXPECT_EQ(view.sizeHint().height(), 3 * (20 + 4) + 2 * view.frameWidth());
    EXPECT_EQ(view.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    model.appendRow(new QStandardItem(QStringLiteral("more")));
    // The new item has no size hint, so its height depends on font and style and only growth can
    // be checked.
    EXPECT_GT(view.sizeHint().height(), 3 * (20 + 4) + 2 * view.frameWidth());
}

} // namespace combo_test
