// What the user draws on the plan and chooses in the panes beside it stays as drawn and
// chosen: a space dragged past the board's edge, the properties page of a new selection,
// the Add menu opened again, the array tool's settings while an array is painted, and the
// boundary between the plan and the bottom panel dragged down.
#include <gtest/gtest.h>

#include <string_view>

#include <functional>

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>

#include "appengine/plan/geometry_cache.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_state_change_event.h"
#include "archive/typed_access.h"
#include "canvas/zelvo_plan_scene.h"
#include "commands/fixture_library_commands.h"
#include "fixture_library/fixture_library.h"
#include "groups/space.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "korvel_widgets/state/korvel_state.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "output/fixture_instance.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/context_widget.h"
#include "widgets/fixture_property_widget.h"
#include "widgets/painter_widget.h"
#include "widgets/properties/array_creation_property_widget.h"
#include "widgets/properties/array_creation_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/splitter_geometry_manager.h"
#include "widgets/zelvo_plan_view.h"
#include "widgets/zelvo_progressive_disclosure_button.h"
#include "widgets/zelvo_tab_widget.h"

namespace drawn_and_chosen_gui_test {
namespace {

using namespace walkthrough_gui_driver;

constexpr Archive::ArrayId SPACES = 45;

class DrawnAndChosenGuiTest : public WalkthroughWindowTest
{
protected:
    // The pane of the preference shown with its tool bar toggle, as the user shows it where
    // it made way for another; false where the window has no room for it at all.
    static bool showPane(uint preference)
    {
        QAction* toggle = engine().workspaceServices().preferences()->action(preference);
        if (!toggle)
            return false;
        if (!toggle->isChecked()) {
            QToolButton* button = visibleButtonOf(toggle);
            if (!button)
                return false;
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            settle();
        }
        return toggle->isChecked();
    }
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        helper_gui_driver::resizeToScreen(1600, 1000);
        settle();
        view = window().findChild<ZelvoPlanView*>();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        if (engine().editingContext().stateMachine()->spacePainter()->active()) {
            engine().editingContext().stateMachine()->postEvent(new ExitPainterEvent());
            settle();
        }
        WalkthroughWindowTest::TearDown();
    }

    ZelvoPlanScene& plan() const { return *engine().canvasServices().planScene(); }

    ZelvoPlanView* view = nullptr;
};

// The bottom panel's kept height as on a first run (none), and the kept height and its store
// as they were found once this goes: the window stores the kept height each time it hides,
// and a drag of an earlier test would be kept.
class FirstRunPanelHeight
{
public:
    FirstRunPanelHeight()
        : m_splitter(window().contextSplitter())
    {
        const SplitterGeometryManager::Entry* entry = splitters().entry(m_splitter);
        if (!entry)
            return;
        m_key = entry->settingsKey;
        m_keptBefore = entry->size;
        m_stored = settings().value(m_key, QVariant(), false);
        reset();
    }
    ~FirstRunPanelHeight()
    {
        if (m_key.isEmpty())
            return;
        settings().setValue(m_key, m_keptBefore);
        splitters().restoreGeometry();
        if (m_stored.isValid())
            settings().setValue(m_key, m_stored);
        else
            settings().remove(m_key, false);
        settle();
    }
    FirstRunPanelHeight(const FirstRunPanelHeight&) = delete;
    FirstRunPanelHeight& operator=(const FirstRunPanelHeight&) = delete;

    // None kept again.
    void reset() const
    {
        settings().setValue(m_key, 0);
        splitters().restoreGeometry();
        settle();
    }
    int kept() const { return splitters().entry(m_splitter)->size; }

private:
    static SplitterGeometryManager& splitters() { return SplitterGeometryManager::instance(); }
    static VersionedSettings& settings() { return VersionedSettings::instance(); }

    QSplitter* m_splitter;
    QString m_key;
    int m_keptBefore = 0;
    QVariant m_stored;
};

::testing::AssertionResult inSight(const QWidget* widget);

// The newest space: the one a drag has just made; none when there is no space.
Archive::ObjectId newestSpace()
{
    return walkthrough_gui_driver::newestOf<Space>();
}

// The Add menu's Space card, then a drag on the plan from inside the board to past its
// edge, within the view and beyond it (where the view scrolls under the drag): the space is
// made up to the board's edge, as one "Create Space" step.
TEST_F(DrawnAndChosenGuiTest, ASpaceDraggedPastTheBoardsEdgeIsMadeUpToTheEdge)
{
    view->zoomToFit();
    settle();
    const QRectF board = plan().sceneRect();
    ASSERT_FALSE(board.isEmpty());
    QWidget* port = view->viewport();
    const QPoint corner = view->mapFromScene(board.bottomRight());
    ASSERT_TRUE(port->rect().contains(corner)) << "the fitted board shows whole";
    struct Drag
    {
        const char* what;
        QPoint to;
        bool pastRight;
        bool pastBottom;
    };
    const QPoint from = view->mapFromScene(board.center());
    const Drag drags[] = {
        {"past the right edge, in the view", QPoint(std::min(corner.x() + 30, port->width() - 2), from.y() + 40), true, false},
        {"past the bottom right corner, out of the view", port->rect().bottomRight() + QPoint(40, 40), true, true},
    };
    for (const Drag& drag : drags) {
        SCOPED_TRACE(drag.what);
        view->zoomToFit();
        settle();
        const QPointF start = view->mapToScene(from);
        clickCentre(window().findChild<QWidget*>(QStringLiteral("painterToolButton")));
        clickCentre(window().painterWidget()->findChild<QWidget*>(QStringLiteral("spacePainterButton")));
        ASSERT_TRUE(engine().editingContext().stateMachine()->spacePainter()->active());
        const uint32_t before = Archive::objectCount(SPACES);
        const int steps = helper_gui_driver::projectHistory().index();

        // A hand's drag: what each move posts runs before the next one comes.
        hover(port, from);
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 6; ++i) {
            QTest::mouseMove(port, from + (drag.to - from) * i / 6);
            settle();
        }
        saveForReview(QStringLiteral("space_dragged_past_the_board"));
        QTest::mouseRelease(port, Qt::LeftButton, {}, drag.to);
        settle();

        ASSERT_EQ(Archive::objectCount(SPACES), before + 1) << "the drag made a space";
        EXPECT_EQ(helper_gui_driver::projectHistory().index(), steps + 1);
        EXPECT_EQ(helper_gui_driver::projectHistory().text(steps), QStringLiteral("Create Space"));
        const QRectF made = engine().canvasServices().geometryCache()->spaceOutline(int32_t(newestSpace())).boundingRect();
        EXPECT_TRUE(board.contains(made)) << "the space lies on the board";
        EXPECT_NEAR(made.left(), start.x(), board.width() / 50) << "from where the drag began";
        EXPECT_NEAR(made.top(), start.y(), board.height() / 50);
        if (drag.pastRight) {
            EXPECT_DOUBLE_EQ(made.right(), board.right()) << "to the board's right edge";
        }
        if (drag.pastBottom) {
            EXPECT_DOUBLE_EQ(made.bottom(), board.bottom()) << "to the board's bottom edge";
        }
        engine().editingContext().stateMachine()->postEvent(new ExitPainterEvent());
        settle();
        // The next drag starts on the bare board again.
        helper_gui_driver::projectHistory().undo();
        settle();
    }
}

// The scroll bar's handle dragged with the mouse to the bar's end, as a user scrolls a page
// down.
void dragScrollBarToItsEnd(QScrollBar* bar)
{
    ASSERT_TRUE(bar->isVisible()) << "the page scrolls";
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QPoint grip =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(bar, grip + QPoint(0, bar->height() * i / 4));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(0, bar->height()));
    settle();
    ASSERT_EQ(bar->value(), bar->maximum()) << "the drag took the page to its end";
}

// Two fixtures on the plan, the first clicked and its properties page scrolled down to its
// end: an edit made there keeps the page where the user has it, and a click on the other
// fixture shows the page from its top, its name field where a click aimed at it lands.
TEST_F(DrawnAndChosenGuiTest, TheOtherFixtureClickedShowsItsPropertiesPageFromTheTop)
{
    // A low window, where the page is longer than the pane.
    window().resize(1024, 768);
    settle();
    ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(150, 150), QPoint(450, 350)}));
    settle();
    plan().fitSpaceInView(int32_t(newestSpace()));
    settle();
    const auto clickFixture = [&](int32_t instance) {
        PlanFixture* item = plan().fixtureItem(instance);
        ASSERT_NE(item, nullptr);
        const QPoint at = view->mapFromScene(item->sceneBoundingRect().center());
        hover(view->viewport(), at);
        clickCentre(view->viewport(), at);
        settle();
    };
    PropertiesWidget& properties = *window().propertiesWidget();
    ASSERT_TRUE(showPane(ZelvoPreferences::PropertiesVisible));
    ASSERT_NO_FATAL_FAILURE(clickFixture(0));
    ASSERT_TRUE(properties.isVisible());
    FixturePropertyWidget* page = properties.fixturePage();
    ASSERT_EQ(properties.stack()->currentPage(), page);
    if (!page->disclosureButton()->isChecked())
        clickCentre(page->disclosureButton());
    settle();
    QScrollBar* bar = properties.stack()->containerOf(page)->scrollArea()->verticalScrollBar();
    ASSERT_NO_FATAL_FAILURE(dragScrollBarToItsEnd(bar));
    ASSERT_GT(bar->value(), page->nameEditor()->mapTo(page, QPoint()).y()) << "the name field is out of sight";

    // An edit on the page is no other selection.
    const int scrolled = bar->value();
    QAbstractSpinBox* x = page->xEditor()->spinBox();
    ASSERT_TRUE(x->isVisible());
    helper_gui_driver::retypeBox(x, QStringLiteral("30"));
    QTest::keyClick(x, Qt::Key_Return);
    settle();
    EXPECT_EQ(bar->value(), scrolled) << "the page stays where the user has it";
    saveForReview(QStringLiteral("fixture_page_scrolled_down"));

    ASSERT_NO_FATAL_FAILURE(clickFixture(1));
    ASSERT_EQ(properties.stack()->currentPage(), page);
    ASSERT_EQ(engine().editingContext().selectionManager()->selection(FixtureInstance::ARRAY_ID).count(), 1u);
    EXPECT_EQ(bar->value(), bar->minimum()) << "the other fixture's page shows from its top";
    QLineEdit* name = page->nameEditor();
    const QRect nameInPane(name->mapTo(&properties, QPoint()), name->size());
    EXPECT_TRUE(properties.rect().contains(nameInPane)) << "its name field is in sight";
    EXPECT_EQ(properties.childAt(nameInPane.center()), name) << "a click aimed at the name lands on it";
    saveForReview(QStringLiteral("other_fixture_page_from_the_top"));
}

// The Add menu's fixture library left two ways (a fixture type chosen and a fixture placed
// with it, then the painter finished with Escape; the menu closed with a click on the plan):
// the "+" button opens the menu again on its main page, and a click where "Fixtures" was the
// first time lands on the Fixtures card again.
TEST_F(DrawnAndChosenGuiTest, TheAddMenuOpensOnItsMainPageEveryTime)
{
    const FixtureLibraryEntry* rgb = main_window_test::takeLibraryType(QStringLiteral("RGB"));
    ASSERT_NE(rgb, nullptr);
    settle();
    view->zoomToFit();
    settle();
    QWidget* add = window().findChild<QWidget*>(QStringLiteral("painterToolButton"));
    PainterWidget* menu = window().painterWidget();
    QWidget* fixturesCard = main_window_test::painterPart("fixturePainterButton");
    QWidget* port = view->viewport();
    const auto chooseRgbAndPlaceOne = [&] {
        ASSERT_NO_FATAL_FAILURE(main_window_test::clickFixtureLibraryRow(QStringLiteral("RGB")));
        ASSERT_FALSE(menu->isVisible()) << "the menu makes way for the plan";
        const QPoint at = port->rect().center();
        hover(port, at);
        clickCentre(port, at);
        QTest::keyClick(&window(), Qt::Key_Escape);
        settle();
        ASSERT_TRUE(engine().editingContext().stateMachine()->select()->active()) << "Escape finished the painter";
    };
    const auto clickThePlan = [&] {
        QTest::mouseClick(port, Qt::LeftButton, {}, port->rect().topLeft() + QPoint(5, 5));
        settle();
        ASSERT_FALSE(menu->isVisible()) << "a click outside closes the menu";
    };
    struct Road
    {
        const char* what;
        std::function<void()> leave;
    };
    const Road roads[] = {
        {"a fixture type chosen and placed", chooseRgbAndPlaceOne},
        {"the menu closed with a click on the plan", clickThePlan},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        clickCentre(add);
        ASSERT_TRUE(menu->isVisible());
        ASSERT_EQ(menu->pages()->currentIndex(), int(PainterWidget::MainMenuPage));
        const QPoint aimed = fixturesCard->mapTo(&window(), fixturesCard->rect().center());
        clickCentre(fixturesCard);
        ASSERT_EQ(menu->pages()->currentIndex(), int(PainterWidget::FixtureLibraryPage));
        ASSERT_NO_FATAL_FAILURE(road.leave());

        clickCentre(add);
        ASSERT_TRUE(menu->isVisible());
        EXPECT_EQ(menu->pages()->currentIndex(), int(PainterWidget::MainMenuPage)) << "the menu opens on its main page";
        saveForReview(QStringLiteral("add_menu_opened_again"));
        QWidget* under = window().childAt(aimed);
        EXPECT_TRUE(under == fixturesCard || fixturesCard->isAncestorOf(under))
            << "a click where Fixtures was lands on " << (under ? under->metaObject()->className() : "nothing");
        PopoverWidget::closePopovers();
        settle();
    }
    // On a small screen the menu opens on its main page too, the Fixtures card whole.
    helper_gui_driver::onSmallScreen([&] {
        clickCentre(add);
        clickCentre(fixturesCard);
        PopoverWidget::closePopovers();
        settle();
        clickCentre(add);
        EXPECT_EQ(menu->pages()->currentIndex(), int(PainterWidget::MainMenuPage));
        EXPECT_TRUE(inSight(fixturesCard));
        saveForReview(QStringLiteral("add_menu_opened_again_small_screen"));
        PopoverWidget::closePopovers();
        settle();
    });
}

// The whole of the widget is drawn in the window: shown, and nothing of it clipped by a
// scroll area or the window's edge.
::testing::AssertionResult inSight(const QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return ::testing::AssertionFailure() << (widget ? widget->objectName().toStdString() : "none") << " is hidden";
    if (widget->visibleRegion() != QRegion(widget->rect()))
        return ::testing::AssertionFailure() << widget->objectName().toStdString() << " is drawn only in part, "
                                             << widget->visibleRegion().boundingRect().height() << " of "
                                             << widget->height() << " high";
    return ::testing::AssertionSuccess();
}

// With the browser in the side pane, RGB chosen in the Add menu and an array dragged out on
// the plan: the array's grid settings (counts, spacing, angle) are in sight in the properties
// pane while it is painted, the page shown from its top, on a large and a small screen at every
// scale (those below the grid's counts as far as the window has room); once the array is
// cancelled the bottom panel is as high as before.
TEST_F(DrawnAndChosenGuiTest, AnArraysSettingsAreInSightWhileItIsPainted)
{
    const FixtureLibraryEntry* rgb = main_window_test::takeLibraryType(QStringLiteral("RGB"));
    ASSERT_NE(rgb, nullptr);
    settle();
    FixtureArrayPainterState* painting = engine().editingContext().stateMachine()->fixtureArrayPainter();
    const auto cancel = [painting] {
        if (painting->active())
            clickCentre(visibleButtonOf(painting->cancelAction()));
        settle();
    };
    const auto cancelled = qScopeGuard(cancel);
    PropertiesWidget& properties = *window().propertiesWidget();
    QWidget* panel = window().contextPane();
    const FirstRunPanelHeight firstRun;
    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        SCOPED_TRACE(screen.width());
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        settle();
        // A small screen at double size leaves a window of 512 x 384, where no side pane
        // fits beside the plan at all.
        if (window().width() < 2 * PropertiesWidget::panelWidth(window().style()))
            continue;
        // The browser where the window has room for it (none at double size on the small
        // screen), the properties pane then making way for it.
        if (showPane(ZelvoPreferences::BrowserVisible)) {
            ASSERT_TRUE(window().browser()->isVisible());
        }
        view->zoomToFit();
        settle();

        ASSERT_NO_FATAL_FAILURE(main_window_test::openFixtureLibrary());
        ASSERT_NO_FATAL_FAILURE(main_window_test::clickFixtureLibraryRow(QStringLiteral("RGB")));
        // The type chosen raises the Patch tab, at the panel's height for it.
        const int panelBefore = panel->height();
        QWidget* port = view->viewport();
        // Across the middle of the board, however small the plan is shown.
        const QRect board = view->mapFromScene(plan().sceneRect()).boundingRect() & port->rect();
        const QPoint from = board.center() - QPoint(board.width() / 5, board.height() / 5);
        const QPoint to = board.center() + QPoint(board.width() / 5, board.height() / 5);
        hover(port, from);
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 8; ++i) {
            QTest::mouseMove(port, from + (to - from) * i / 8);
            settle();
        }
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
        settle();
        saveForReview(QStringLiteral("array_painted_with_its_settings_%1").arg(screen.width()));
        ASSERT_TRUE(painting->active()) << "the drag paints an array";

        ASSERT_TRUE(properties.isVisible()) << "the pane that holds the settings shows";
        EXPECT_EQ(properties.stack()->currentPage(), properties.arrayCreationPage());
        auto* arrays = qobject_cast<ArrayCreationWidget*>(properties.arrayCreationPage());
        ASSERT_NE(arrays, nullptr);
        ASSERT_EQ(arrays->pages()->currentIndex(), ArrayCreationWidget::GRID_PAGE);
        // The page opens at its top, its heading and space row in sight; the bottom panel has
        // made way for the settings below them as far as the window has room.
        SemiScrollArea* area = properties.stack()->containerOf(arrays)->scrollArea();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->minimum());
        for (const char* name : {"gridColumns", "gridRows", "arrayAngle", "gridXSpacing", "gridYSpacing"}) {
            SCOPED_TRACE(name);
            QWidget* field = arrays->gridPage()->findChild<QWidget*>(QLatin1String(name));
            ASSERT_NE(field, nullptr);
            const int fieldBottom = field->mapTo(area->widget(), QPoint(0, field->height())).y();
            const bool room = fieldBottom <= area->viewport()->height();
            if (room || std::string_view(name) == "gridColumns" || std::string_view(name) == "gridRows") {
                EXPECT_TRUE(inSight(field));
            }
        }
        EXPECT_TRUE(inSight(window().contextWidget()->selectionContext()->tabWidget()->tabBar()))
            << "the bottom panel keeps its tabs";

        ASSERT_NO_FATAL_FAILURE(cancel());
        ASSERT_FALSE(painting->active());
        EXPECT_EQ(panel->height(), window().contextWidget()->naturalHeight())
            << "the bottom panel is as high as its page has it again, from " << panelBefore;
    }
}

// The boundary between the plan and the bottom panel dragged down past the window's bottom,
// with each of the panel's tabs forward, on a large and a small screen: the panel keeps only
// its tabs and play controls, whole, and the plan takes the rest; the size is kept for the
// next run, and another tab raised keeps it.
TEST_F(DrawnAndChosenGuiTest, TheBottomPanelCanBeDraggedDownToItsTabsAndPlayControls)
{
    QSplitter* splitter = window().contextSplitter();
    ASSERT_TRUE(splitter->isVisible());
    const FirstRunPanelHeight firstRun;

    SelectionContextWidget* selection = showSelectionHome();
    ZelvoTabWidget* tabs = selection->tabWidget();
    QWidget* panel = window().contextPane();
    const auto raise = [&](QWidget* page) {
        const int tab = tabs->indexOf(page);
        ASSERT_GE(tab, 0);
        clickCentre(tabs->tabBar(), tabs->tabBar()->tabRect(tab).center());
        settle();
        ASSERT_EQ(tabs->currentWidget(), page);
    };
    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        settle();
        for (QWidget* page : {selection->homePage(), selection->patchPage(), selection->controlPage()}) {
            SCOPED_TRACE(QStringLiteral("%1 wide, %2").arg(screen.width()).arg(page->objectName()).toStdString());
            firstRun.reset();
            ASSERT_NO_FATAL_FAILURE(raise(page));
            const int planBefore = window().planView()->height();
            const int panelBefore = panel->height();

            QSplitterHandle* handle = splitter->handle(1);
            ASSERT_TRUE(handle->isVisible());
            const QPoint grip = handle->mapTo(splitter, handle->rect().center());
            const QPoint end(grip.x(), splitter->height() + 40);
            QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFrom(splitter, grip));
            for (int step = 1; step <= 4; ++step)
                QTest::mouseMove(handle, handle->mapFrom(splitter, grip + (end - grip) * step / 4));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFrom(splitter, end));
            settle();
            saveForReview(QStringLiteral("bottom_panel_dragged_down_%1").arg(screen.width()));

            const int tabRow = std::max(tabs->tabBar()->height(), tabs->toolBar()->height());
            EXPECT_LE(panel->height(), tabRow + 8)
                << "the panel keeps its tabs and play controls alone, from " << panelBefore;
            EXPECT_GE(window().planView()->height(), planBefore + (panelBefore - panel->height()) - 2)
                << "the plan took the room";
            EXPECT_TRUE(inSight(tabs->tabBar()));
            // Its whole height: a page wider than a small window at double size (Control's)
            // scrolls the row sideways.
            const QRect playControls = tabs->toolBar()->visibleRegion().boundingRect();
            EXPECT_EQ(playControls.height(), tabs->toolBar()->height()) << "the play controls show whole";
            EXPECT_EQ(firstRun.kept(), panel->height()) << "kept for the next run";

            const int dragged = panel->height();
            ASSERT_NO_FATAL_FAILURE(raise(page == selection->homePage() ? selection->patchPage() : selection->homePage()));
            EXPECT_EQ(panel->height(), dragged) << "another tab keeps the height the user gave the panel";
        }
    }
}

} // namespace
} // namespace drawn_and_chosen_gui_test
