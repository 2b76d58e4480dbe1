// A click outside the main window's open Add popover only closes it, as a click outside a
// menu does: it neither switches the tab nor turns the toggle it lands on. The clicks come
// through the window, as the window system hands them over.
#include <gtest/gtest.h>

#include <functional>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "appengine/zelvo_preferences.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/context_widget.h"
#include "widgets/painter_widget.h"
#include "widgets/zelvo_tab_widget.h"

namespace window_popups_gui_test {
namespace {

using namespace walkthrough_gui_driver;

// A click at the widget's centre, handed to the main window as the window system hands it.
void clickThroughTheWindow(QWidget* widget)
{
    const QPoint at = widget->mapTo(&window(), widget->rect().center());
    QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, at);
    deliverPosted();
}

class WindowPopupsGuiTest : public WalkthroughWindowTest
{
protected:
    SelectionContextWidget* selection() const { return window().contextWidget()->selectionContext(); }
    // A click on the Control tab, through the window.
    void clickTheControlTab()
    {
        QTabBar* bar = selection()->tabWidget()->tabBar();
        const QRect tab = bar->tabRect(selection()->tabWidget()->indexOf(selection()->controlPage()));
        QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, bar->mapTo(&window(), tab.center()));
        deliverPosted();
    }
};

// The Add popover open, a click on a tab of the bottom panel or on a tool bar toggle: the
// popover closes, and the tab and the toggle stay as they were. The click after it acts.
TEST_F(WindowPopupsGuiTest, AClickOutsideTheAddPopoverOnlyClosesIt)
{
    QAction* snap = engine().workspaceServices().preferences()->action(ZelvoPreferences::SnapToGrid);
    ASSERT_NE(snap, nullptr);
    QToolButton* snapButton = visibleButtonOf(snap);
    ASSERT_NE(snapButton, nullptr);
    QToolButton* add = visibleButtonOf(window().addAction());
    ASSERT_NE(add, nullptr);
    selection()->tabWidget()->setCurrentWidget(selection()->homePage());
    deliverPosted();
    const bool snapping = snap->isChecked();

    struct Row
    {
        const char* what;
        std::function<void()> click;
        std::function<bool()> acted;
    };
    const Row rows[] = {
        {"the Control tab", [this] { clickTheControlTab(); },
         [this] { return selection()->tabWidget()->currentWidget() == selection()->controlPage(); }},
        {"the snap toggle", [snapButton] { clickThroughTheWindow(snapButton); },
         [snap, snapping] { return snap->isChecked() != snapping; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        clickThroughTheWindow(add);
        ASSERT_TRUE(window().painterWidget()->isVisible()) << "the Add popover is open";
        row.click();
        EXPECT_FALSE(window().painterWidget()->isVisible());
        EXPECT_TRUE(PopoverWidget::openPopovers().isEmpty());
        EXPECT_FALSE(row.acted()) << "the click that closed the popover acted";
        row.click();
        EXPECT_TRUE(row.acted()) << "the next click is the user's own";
    }
    snap->setChecked(snapping);
}

} // namespace
} // namespace window_popups_gui_test
