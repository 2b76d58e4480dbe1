/*
 * Exercises the widget gallery: its menu and sample pages, the list and tree items, the delegate
 * with its row actions, and one overlay. Most tests build a StyleHelper on the fixture's host
 * window and reach its pages by number, with the menu as the way in and Back as the way out. The
 * row action test uses its own model, view and delegate, so that real mouse presses pass through
 * the view to the delegate and then to the model.
 */
#include <gtest/gtest.h>

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

#include "appengine/style/zelvo_style.h"
#include "helpers/style/style_helper.h"
#include "kit_test_support.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_pages.h"

namespace style_helper_test {

// Supplies the window that the galleries and views take as parent. Those are locals of the test
// body and are destroyed before this member, so the host never tries to delete an object on the
// stack.
class StyleHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.resize(900, 700);
        ASSERT_TRUE(kit_test::showActive(&host));
    }
    QWidget host;
};


TEST_F(StyleHelperTest, TheMenuLeadsToSevenSamplePages)
{
    StyleHelper gallery(&host);
    gallery.show();
    EXPECT_EQ(gallery.titleLabel()->text(), QStringLiteral("Widget Gallery"));
    EXPECT_EQ(gallery.finishButton()->text(), QStringLiteral("Close"));
    auto* menu = qobject_cast<HelperMenuPage*>(gallery.page(StyleHelper::MENU_PAGE));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->count(), 7);
    // Menu ids start at 1 and this array at 0, so id 1 is compared with "Buttons" and id 7 with
    // "Overlays". A reordered page needs the same change here.
    const char* titles[] = {"Buttons", "Input Widgets", "Item Views", "Bar Widgets", "Containers", "Walkthrough", "Overlays"};
    for (int id = 1; id <= 7; ++id) {
        ASSERT_NE(gallery.samplePage(id), nullptr) << id;
        menu->button(id)->click();
        EXPECT_EQ(gallery.currentPageId(), id);
        EXPECT_TRUE(gallery.backButton()->isVisibleTo(&gallery));
        // findChild returns a single label, so the page title has to be found ahead of any label
        // among the samples.
        EXPECT_EQ(gallery.samplePage(id)->findChild<QLabel*>()->text(), QLatin1String(titles[id - 1]));
        gallery.backButton()->click();
        EXPECT_EQ(gallery.currentPageId(), StyleHelper::MENU_PAGE);
    }
}

TEST_F(StyleHelperTest, HoveringASampleShowsItsSizeAndAutoFillPaintsEverySampleRed)
{
    StyleHelper gallery(&host);
    gallery.show();
    gallery.showPage(1);
    StyleHelperPage* page = gallery.samplePage(1);
    auto* button = qobject_cast<QPushButton*>(page->samples().front());
    ASSERT_NE(button, nullptr);
    // A fixed size makes the expected text exact, whatever the style or font would have chosen.
    button->setFixedSize(120, 30);
    QEvent enter(QEvent::Enter);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the label can be read on the next line.
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(page->sizeLabel()->text(), QStringLiteral("120x30"));

    page->autoFillBox()->setChecked(true);
    // Both properties matter: the flag makes the widget paint its background, and the palette's
    // Window colour decides what it is painted with.
    for (QWidget* sample : page->samples()) {
        EXPECT_TRUE(sample->autoFillBackground());
        EXPECT_EQ(sample->palette().color(QPalette::Window), QColor(Qt::red));
    }
    page->autoFillBox()->setChecked(false);
    for (QWidget* sample : page->samples())
        EXPECT_FALSE(sample->autoFillBackground());
}

TEST_F(StyleHelperTest, TheItemSamplesGrowLongerAndTheFirstRowsKeepNoDecoration)
{
    StyleHelper gallery(&host);
    ASSERT_EQ(gallery.listItems().size(), 10u);
    ASSERT_EQ(gallery.treeItems().size(), 10u);
    EXPECT_EQ(gallery.listItems()[0]->text(), QStringLiteral("Some text"));
    EXPECT_EQ(gallery.listItems()[1]->text(), QStringLiteral("Some text getting longer"));
    EXPECT_EQ(gallery.listItems()[2]->text(), QStringLiteral("Some text getting longer and longer"));
    EXPECT_EQ(gallery.listItems()[0]->data(Qt::UserRole).toString(),
              QStringLiteral("Some detailed text\n(with an optional extra line)"));
    EXPECT_EQ(gallery.treeItems()[3]->parent(), gallery.treeItems()[2]) << "the tree is one chain";
    EXPECT_EQ(gallery.listItems()[9]->data(CardTestItemDelegate::ColourRole).toInt(), 9);
    // Rows 1 to 9 of the list get an icon while row 0 of both list and tree stays bare, which
    // keeps a sample without decoration on view.
    gallery.refreshDecorations();
    EXPECT_TRUE(gallery.listItems()[0]->icon().isNull());
    EXPECT_TRUE(gallery.treeItems()[0]->icon().isNull());
    for (size_t k = 1; k < 10; ++k)
        EXPECT_FALSE(gallery.listItems()[k]->icon().isNull()) << k;

    const QModelIndex first = gallery.listModel()->index(0, 0);
    // The result says whether the action was handled. Action 0 flips the row's toggle value,
    // action 1 is accepted, and action 2 is declined.
    EXPECT_TRUE(gallery.delegate()->actionPressed(0, first));
    EXPECT_TRUE(first.data(CardTestItemDelegate::ToggleRole).toBool());
    EXPECT_TRUE(gallery.delegate()->actionPressed(1, first));
    EXPECT_FALSE(gallery.delegate()->actionPressed(2, first));
}

TEST_F(StyleHelperTest, ClickingTheFirstRowActionTogglesTheRowAndTheSecondIsTaken)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Row")));
    CardTestItemDelegate delegate;
    delegate.showActions = true;
    QListView view(&host);
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.resize(400, 200);
    view.show();
    // Row rectangles depend on the view's layout, so they are read once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QModelIndex row = model.index(0, 0);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = view.visualRect(row);
    const CardStyle card = delegate.rowOptions(option, row);
    // The centre of each action button, found by its hit test.
    QPoint buttons[3];
    bool found[3] = {};
    // Walks the row's middle line pixel by pixel and keeps the centre of the first hit for each
    // action. The positions come from the style's own hit test, so a change of button size or
    // spacing does not break the test.
    for (int x = option.rect.left(); x <= option.rect.right(); ++x) {
        const auto [id, rect] = ZelvoStyle::hitTestRowAction(card, QPoint(x, option.rect.center().y()));
        if (id >= 0 && id < 3 && !found[id]) {
            buttons[id] = rect.center();
            found[id] = true;
        }
    }
    ASSERT_TRUE(found[0] && found[1] && found[2]);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, buttons[0]);
    EXPECT_TRUE(row.data(CardTestItemDelegate::ToggleRole).toBool());
    // A second press on the same action must switch the value back, so it is a toggle and not a
    // one-way set.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, buttons[0]);
    EXPECT_FALSE(row.data(CardTestItemDelegate::ToggleRole).toBool());
    // Starts from an unselected row, so the next check shows whether this press alone selected it.
    view.clearSelection();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, buttons[1]);
    EXPECT_FALSE(view.selectionModel()->isSelected(row)) << "the edit action took the press";
    // The delegate declines action 2, so the press goes on to the view, which selects the row as
    // for any ordinary click.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, buttons[2]);
    EXPECT_TRUE(view.selectionModel()->isSelected(row)) << "the delete action is not handled";
}

TEST_F(StyleHelperTest, TheBusyBarStaysBusyWhateverItReceives)
{
    StyleHelper gallery(&host);
    const auto bars = gallery.samplePage(4)->findChildren<QProgressBar*>();
    ASSERT_EQ(bars.size(), 3);
    // Until the page's timer has fed the bars a few values.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bars[0]->value() >= 3; }, 10000));
    // Minimum and maximum both at 0 are what make a QProgressBar show its busy animation. Checked
    // after values have arrived, this shows that feeding the bar does not give it a range.
    EXPECT_EQ(bars[2]->minimum(), 0);
    EXPECT_EQ(bars[2]->maximum(), 0);
    EXPECT_FALSE(bars[0]->isTextVisible());
    EXPECT_TRUE(bars[1]->isTextVisible());
}

// The gallery's non-blocking sample lays its content out in the framed panel, as every
// overlay does; the overlay's own layout only centres that panel.
TEST(StyleHelperOverlaySample, ShowsItsContentInsideTheFramedPanel)
{
    // The host is never shown: parentage and layout membership are settled when the dialog is
    // constructed.
    QWidget host;
    host.resize(480, 320);
    TestNonBlockingOverlayDialog dialog(&host);
    ASSERT_NE(dialog.frame()->layout(), nullptr);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_TRUE(dialog.frame()->isAncestorOf(buttons));
    // indexOf returns -1 for a widget the layout does not manage directly, so this is stricter
    // than the ancestor check: the buttons must be an item of the panel's own layout.
    EXPECT_GE(dialog.frame()->layout()->indexOf(buttons), 0);
}

} // namespace style_helper_test
