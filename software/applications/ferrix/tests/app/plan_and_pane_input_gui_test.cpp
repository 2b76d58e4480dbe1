// Input in the running main window as a user gives it: Ctrl+A on the plan, the mouse wheel
// over the properties pane, and the tips of entries that cannot be chosen, each reached from
// the window's own menu, tool bar, tab or button.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include <QtCore/QDeadlineTimer>
#include <QtGui/QHelpEvent>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolTip>

#include "appengine/zelvo_selection_manager.h"
#include "commands/fixture_creation_commands.h"
#include "commands/fixture_library_commands.h"
#include "commands/space_commands.h"
#include "fixture_library/fixture_library.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/fixture_instance.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "helpers/help_center/help_center_helper.h"
#include "widgets/home_widget.h"
#include "widgets/landing/support_widget.h"
#include "widgets/plan_item_visibility_mask_action.h"
#include "widgets/plan_item_visibility_mask_widget.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "widgets/zelvo_plan_view.h"

namespace plan_and_pane_input_gui_test {
namespace {

using namespace walkthrough_gui_driver;

// Three fixtures in each of two spaces, the last one far outside the view.
std::vector<Archive::ObjectId> placeFixtures()
{
    UndoManager* undo = engine().editingContext().undoManager();
    const FixtureLibraryEntry* rgb = nullptr;
    for (const FixtureLibraryEntry* entry : engine().libraryServices().fixtureLibrary()->entries()) {
        if (!rgb && entry->current().model.spec.name == QLatin1String("RGB"))
            rgb = entry;
    }
    EXPECT_NE(rgb, nullptr);
    if (!rgb)
        return {};
    EXPECT_TRUE(undo->push(new AddAndRemoveFixtureModelsCommand({rgb->key}, {}, engine().editingContext(),
                                                                engine().libraryServices().fixtureLibrary())));
    for (const QPointF& where : {QPointF(100, 100), QPointF(6000, 4000)}) {
        auto* space = new CreateSpaceCommand(0, where, QPolygonF(QRectF(0, 0, 600, 500)), engine().editingContext(),
                                             engine().nextSpaceColour(), engine().workspaceServices().preferences());
        EXPECT_TRUE(undo->push(space));
        EXPECT_TRUE(undo->push(new CreateFixtureCommand(rgb->key, space->spaceId(),
                                                        {QPoint(60, 60), QPoint(160, 60),
                                                         QPoint(260, 60)}, engine().editingContext())));
    }
    deliverPosted();
    std::vector<Archive::ObjectId> instances;
    for (auto it = Archive::iterate<FixtureInstance>(Archive::currentDatabase()); it.advance();)
        instances.push_back(it->objectId());
    return instances;
}

ZelvoPlanView* planView()
{
    return window().findChild<ZelvoPlanView*>();
}

// The tip an item view shows over the row, as the pointer resting there asks for it.
QString tipOverRow(QAbstractItemView* view, const QModelIndex& index)
{
    QToolTip::hideText();
    const QPoint at = view->visualRect(index).center();
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

class PlanAndPaneInputGuiTest : public WalkthroughWindowTest
{
protected:
    void TearDown() override
    {
        QToolTip::hideText();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->inherits("QTipLabel"))
                top->hide();
        }
        window().resize(1024, 768);
        deliverPosted();
        WalkthroughWindowTest::TearDown();
    }
};

// Ctrl+A pressed on the plan takes every fixture, those outside the view too, in the Home
// tab's select mode, whatever was selected before.
TEST_F(PlanAndPaneInputGuiTest, CtrlAOnThePlanSelectsEveryFixture)
{
    const std::vector<Archive::ObjectId> instances = placeFixtures();
    ASSERT_EQ(instances.size(), 6u);
    showSelectionHome();
    ZelvoPlanView* view = planView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    QApplication::setActiveWindow(&window());
    engine().editingContext().selectionManager()->selectFixtureInstance(instances.front(),
                                                                        SelectionManager::SelectExclusive);
    engine().editingContext().selectionManager()->publishChanges();
    deliverPosted();
    view->setFocus();
    QTest::keyClick(view->viewport(), Qt::Key_A, Qt::ControlModifier);
    deliverPosted();
    for (const Archive::ObjectId instance : instances)
        EXPECT_TRUE(engine().editingContext().selectionManager()->isSelected(FixtureInstance::ARRAY_ID,
                                                                             instance)) << instance;
}

// Over the properties pane of a selection, the wheel scrolls the pane and leaves the value
// of the spin box, slider or combo box under the pointer alone.
TEST_F(PlanAndPaneInputGuiTest, TheWheelOverThePropertiesPaneScrollsThePane)
{
    const std::vector<Archive::ObjectId> instances = placeFixtures();
    ASSERT_FALSE(instances.empty());
    showSelectionHome();
    engine().editingContext().selectionManager()->selectFixtureInstance(instances.front(),
                                                                        SelectionManager::SelectExclusive);
    engine().editingContext().selectionManager()->publishChanges();
    // A short window leaves the pane less height than the fixture's properties need.
    window().resize(1024, 520);
    deliverPosted();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window().propertiesPane()->isVisible());
    SemiScrollArea* scroller = nullptr;
    QWidget* control = nullptr;
    QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!control && !deadline.hasExpired()) {
        deliverPosted();
        QCoreApplication::processEvents();
        // The page the selection shows, in its container's scroll area.
        scroller = nullptr;
        for (auto* area : window().propertiesPane()->findChildren<QAbstractScrollArea*>()) {
            auto* semi = dynamic_cast<SemiScrollArea*>(area);
            if (semi && semi->isVisible() && semi->widget())
                scroller = semi;
        }
        if (!scroller || scroller->verticalScrollBar()->maximum() == 0)
            continue;
        for (QWidget* child : scroller->widget()->findChildren<QWidget*>()) {
            const bool valued = qobject_cast<QAbstractSpinBox*>(child) || qobject_cast<QAbstractSlider*>(child) ||
                                qobject_cast<QComboBox*>(child);
            if (valued && child->isVisible() && child->isEnabled()) {
                control = child;
                break;
            }
        }
    }
    // The user scrolls the control into sight, and rests the pointer on it.
    if (scroller && control)
        scroller->ensureWidgetVisible(control, 0);
    deliverPosted();
    saveForReview(QStringLiteral("properties_pane_short_window"));
    ASSERT_NE(scroller, nullptr) << "the properties page scrolls";
    ASSERT_GT(scroller->verticalScrollBar()->maximum(), 0) << "the properties page needs more height";
    ASSERT_NE(control, nullptr) << "a value control inside the pane";
    const auto value = [control]() -> QString {
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
            return spin->text();
        if (auto* slider = qobject_cast<QAbstractSlider*>(control))
            return QString::number(slider->value());
        return qobject_cast<QComboBox*>(control)->currentText();
    };
    // Down while the pane can go down, else up.
    QScrollBar* bar = scroller->verticalScrollBar();
    const bool down = bar->value() < bar->maximum();
    const auto wheel = [control, down] {
        const QPointF at(control->width() / 2.0, control->height() / 2.0);
        QWheelEvent event(at, control->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(control, &event);
        deliverPosted();
    };
    SCOPED_TRACE(control->metaObject()->className());
    planView()->setFocus();
    QTest::mouseMove(control);
    ASSERT_TRUE(QRect(QPoint(0, 0), scroller->viewport()->size())
                    .contains(QRect(control->mapTo(scroller->viewport(), QPoint(0, 0)), control->size())));
    const QString before = value();
    const int top = bar->value();
    wheel();
    EXPECT_EQ(value(), before) << "the value under the pointer stays";
    EXPECT_NE(bar->value(), top) << "the pane scrolled";
}

// Entries that cannot be chosen say why in their tips: "Download Project..." in the main
// menu, off while a project is open, the canvas filter's kinds the project
// holds none of, and the walkthroughs that cannot start from where the user is.
TEST_F(PlanAndPaneInputGuiTest, EntriesSayInTheirTipsWhatTheyDoOrWhyTheyAreOff)
{
    // The main menu, as its button opens it.
    QMenu* menu = window().mainMenu();
    QAction* download = window().downloadProjectAction();
    ASSERT_TRUE(menu->actions().contains(download));
    menu->popup(window().mapToGlobal(QPoint(20, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    {
        QToolTip::hideText();
        const QPoint at = menu->actionGeometry(download).center();
        QTest::mouseMove(menu, at);
        QHelpEvent help(QEvent::ToolTip, at, menu->mapToGlobal(at));
        QCoreApplication::sendEvent(menu, &help);
        EXPECT_TRUE(QToolTip::isVisible());
        // A project is open here, and a downloaded one would open in its place.
        EXPECT_FALSE(download->isEnabled());
        const QString expected = download->isEnabled()
            ? QStringLiteral("Download the project of a controller on the network and open it")
            : QStringLiteral("Close the open project first: a downloaded project opens in its place");
        EXPECT_TRUE(QToolTip::text().contains(expected)) << QToolTip::text().toStdString();
        EXPECT_FALSE(QToolTip::text().contains(QStringLiteral("not available yet")));
    }
    menu->hide();
    deliverPosted();

    // The canvas filter, from its tool bar button: a new project holds no stations, say.
    QWidget* filterButton = window().canvasToolBar()->widgetForAction(window().canvasFilterAction());
    ASSERT_NE(filterButton, nullptr);
    clickCentre(filterButton);
    deliverPosted();
    QListView* kinds = nullptr;
    QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!kinds && !deadline.hasExpired()) {
        deliverPosted();
        QCoreApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (auto* content : top->findChildren<PlanItemVisibilityMaskWidget*>()) {
                if (content->isVisible())
                    kinds = content->listView();
            }
        }
    }
    ASSERT_NE(kinds, nullptr) << "the filter's list of kinds is shown";
    int off = 0;
    for (int row = 0; row < kinds->model()->rowCount(); ++row) {
        const QModelIndex index = kinds->model()->index(row, 0);
        SCOPED_TRACE(index.data().toString().toStdString());
        const QString tip = tipOverRow(kinds, index);
        if (index.flags() & Qt::ItemIsEnabled) {
            EXPECT_TRUE(tip.isEmpty()) << tip.toStdString();
            continue;
        }
        ++off;
        EXPECT_FALSE(tip.isEmpty()) << "an entry that is off says why";
    }
    EXPECT_GT(off, 0);
    PopoverWidget::closePopovers();
    deliverPosted();

    // The walkthroughs, from the Home tab's card: each that cannot start from a new project
    // says why.
    SelectionContextWidget* home = showSelectionHome();
    auto* support = home->findChild<SupportWidget*>();
    ASSERT_NE(support, nullptr);
    ASSERT_TRUE(support->walkthroughsButton()->isVisible());
    const bool drove = driveModalHelper<WalkthroughsHelper>(support->walkthroughsButton(), [&](WalkthroughsHelper& helper) {
        QListView* list = nullptr;
        for (QListView* candidate : helper.findChildren<QListView*>()) {
            if (candidate->isVisible() && candidate->model() && candidate->model()->rowCount() > 0)
                list = candidate;
        }
        ASSERT_NE(list, nullptr);
        saveForReview(QStringLiteral("walkthroughs_tips"));
        int rows = 0;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            SCOPED_TRACE(index.data().toString().toStdString());
            const QString tip = tipOverRow(list, index);
            if (index.flags() & Qt::ItemIsEnabled)
                continue;
            EXPECT_FALSE(tip.isEmpty()) << "a walkthrough that cannot start says why";
            ++rows;
        }
        EXPECT_GT(rows, 0) << "a new project leaves some walkthroughs off";
        helper.reject();
    });
    EXPECT_TRUE(drove);
}

} // namespace
} // namespace plan_and_pane_input_gui_test
