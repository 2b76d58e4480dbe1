/*
 * Drives the launched program's window through its context manager, selection manager and state
 * machine, then checks which page, tab or tool bar item the panels show. A test sets a context,
 * publishes a selection or posts a mode event, lets the machine's queued calls run, and reads the
 * current page back. The application, engine and window outlive a single test, so the fixture
 * opens a new project with nothing selected before the body and closes it afterwards. Modes must
 * be left in the reverse order of entering them, because pages saved on entry come back on exit.
 */
#include <gtest/gtest.h>

#include <QtStateMachine/QAbstractState>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_context_manager.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "review_pictures.h"
#include "running_app.h"
#include "tests/kit_test_support.h"
#include "appengine/simulation/simulation_controller.h"
#include "widgets/context_widget.h"
#include "widgets/simulation/simulated_absolute_time_widget.h"
#include "widgets/fixture_property_widget.h"
#include "widgets/fixture_sampler_property_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/zelvo_tab_widget.h"

namespace context_panels_gui_test {
namespace {

using running_app::app;
using running_app::engine;
using running_app::window;

// The properties and context panels of the launched program's window, on a new project.
class ContextPanelsGuiTest : public ::testing::Test
{
protected:
    // A fatal failure in here makes GoogleTest skip the test body, but TearDown still runs.
    void SetUp() override
    {
        // Qt by default quits the application when its last visible window closes, and this one
        // has further tests to serve.
        app().setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(app().onNewProject());
        // The machine's pending calls have to run before its state is read on the next line.
        flush();
        ASSERT_TRUE(machine()->select()->active());
        // A new project selects its default controller and universe; start from nothing.
        engine().editingContext().selectionManager()->clearArray(-1);
        // Clearing takes effect for the panels once it is published. This comes before Home is set
        // because Home keeps the page it finds for as long as that page's selection lasts.
        engine().editingContext().selectionManager()->publishChanges();
        engine().workspaceServices().contextManager()->setContext(ZelvoContext::Home);
        flush();
    }
    void TearDown() override
    {
        running_app::deselectAndCloseProject();
        flush();
    }

    static ZelvoStateMachine* machine() { return engine().editingContext().stateMachine(); }
    // Runs what the machine has queued, so that a test can read the result of its last step at
    // once instead of waiting on the event loop.
    static void flush() { ZelvoStateMachine::flushQueuedCalls(machine()); }
    static void post(QEvent::Type type)
    {
        // The machine takes ownership of a posted event, so it is allocated here and not deleted.
        // It is a plain QEvent carrying just the type number, which means the transitions under
        // test can rely on the type and on no further event data.
        machine()->postEvent(new QEvent(type));
        flush();
    }
    static void setContext(ZelvoContext context)
    {
        engine().workspaceServices().contextManager()->setContext(context);
        flush();
    }
    static PropertiesWidget& properties() { return *window().propertiesWidget(); }
    // Gives the page inside its container, whereas currentWidget() gives the container itself.
    // Compare page pointers with this one.
    static QWidget* shownPage() { return properties().stack()->currentPage(); }
    static bool showsNothing()
    {
        // The label sits in the stack directly, without a page container, so it is compared with
        // currentWidget().
        return properties().stack()->currentWidget() == properties().stack()->noSelectionLabel();
    }
    static SelectionContextWidget& tabs() { return *window().contextWidget()->selectionContext(); }
    static QWidget* currentTab() { return tabs().tabWidget()->currentWidget(); }
    // Selected as a view would, bypassing the kind rules, so that kinds may be mixed.
    static void selectRaw(Archive::ArrayId array, Archive::ObjectId id)
    {
        // The object is added to what is already selected, so earlier selections of other kinds
        // remain until they are cleared. No flush follows the publish: tests read the page
        // straight after this call and so expect the panel to respond to the publish itself.
        engine().editingContext().selectionManager()->selectObject(array, id, SelectionManager::Select);
        engine().editingContext().selectionManager()->publishChanges();
    }
};

TEST_F(ContextPanelsGuiTest, ThePropertiesPageFollowsTheContextAndItsSelection)
{
    ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
    EXPECT_TRUE(showsNothing()) << "nothing selected after opening";
    EXPECT_EQ(properties().stack()->noSelectionLabel()->text(), QStringLiteral("Nothing is selected"));
    EXPECT_FALSE(properties().stack()->noSelectionLabel()->isEnabled()) << "drawn greyed";

    setContext(ZelvoContext::Fixtures);
    // Array 2 is the one the fixture page answers to; the tables further down pair the other
    // arrays with their pages in the same way.
    selectRaw(2, 0);
    EXPECT_EQ(shownPage(), properties().fixturePage());
    selection->clearArray(2);
    selection->publishChanges();
    EXPECT_TRUE(showsNothing());

    // Both a controller and a remote device: the controller's page wins.
    setContext(ZelvoContext::Network);
    // The device is selected first and shows its own page while alone. Adding the controller must
    // then replace that page, although the device is still selected.
    selectRaw(20, 0);
    EXPECT_EQ(shownPage(), properties().devicePage());
    selectRaw(19, 0);
    EXPECT_EQ(shownPage(), properties().controllerPage());

    // The home context keeps what shows.
    setContext(ZelvoContext::Home);
    EXPECT_EQ(shownPage(), properties().controllerPage());

    // The rows run in sequence without clearing between them. When Scenes is set, for example, the
    // object in array 5 from the Groups row is still selected along with the controller and the
    // device, so the label proves that the page depends on the context's own kind and not on the
    // selection being empty.
    const struct
    {
        ZelvoContext context;
        Archive::ArrayId array;
        QWidget* page;
    } rows[] = {{ZelvoContext::Groups, 5, properties().groupPage()},
                {ZelvoContext::Scenes, 48, properties().scenePage()},
                {ZelvoContext::Spaces, 45, properties().spacePage()},
                {ZelvoContext::MediaClips, 7, properties().mediaClipPage()}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.context));
        setContext(row.context);
        EXPECT_TRUE(showsNothing()) << "nothing of the context's kind is selected";
        selectRaw(row.array, 0);
        EXPECT_EQ(shownPage(), row.page);
    }
}

// The home context chooses no page, yet a page whose selection is gone shows nothing real.
TEST_F(ContextPanelsGuiTest, TheHomeContextKeepsAPageOnlyWhileItsSelectionLasts)
{
    // The rows here are cleared one by one, unlike those of the previous test. Controller and
    // device share the Network context and the controller's page wins, so an object of array 19
    // left over from its row would hide the device page that the next row expects.
    ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
    const struct
    {
        ZelvoContext context;
        Archive::ArrayId array;
        QWidget* page;
    } rows[] = {{ZelvoContext::Fixtures, 2, properties().fixturePage()},
                {ZelvoContext::Groups, 5, properties().groupPage()},
                {ZelvoContext::Network, 19, properties().controllerPage()},
                {ZelvoContext::Network, 20, properties().devicePage()},
                {ZelvoContext::Scenes, 48, properties().scenePage()},
                {ZelvoContext::Spaces, 45, properties().spacePage()},
                {ZelvoContext::MediaClips, 7, properties().mediaClipPage()}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.array);
        setContext(row.context);
        selectRaw(row.array, 0);
        // Fatal, because the checks below say nothing about keeping a page that never showed.
        ASSERT_EQ(shownPage(), row.page);
        setContext(ZelvoContext::Home);
        EXPECT_EQ(shownPage(), row.page) << "home keeps the page";
        // Something of another kind comes and goes: the page's own selection is still there.
        const Archive::ArrayId other = row.array == 2 ? 5 : 2;
        // The row for array 2 borrows array 5 and the other rows borrow array 2, so clearing the
        // borrowed array cannot touch the row's own selection.
        selectRaw(other, 1);
        selection->clearArray(other);
        selection->publishChanges();
        EXPECT_EQ(shownPage(), row.page);
        selection->clearArray(row.array);
        selection->publishChanges();
        EXPECT_TRUE(showsNothing()) << "the page's selection is gone";
    }

    // Closing the project on the home context, as the tour ends, leaves no page behind.
    setContext(ZelvoContext::MediaClips);
    selectRaw(7, 0);
    ASSERT_EQ(shownPage(), properties().mediaClipPage());
    setContext(ZelvoContext::Home);
    // With the modified flag down there are no unsaved changes for the close to consider. Nothing
    // else closes the project before the label is checked, so canCloseProject() is expected to do
    // more than answer yes or no.
    app().setProjectModified(false);
    ASSERT_TRUE(app().canCloseProject());
    flush();
    EXPECT_TRUE(showsNothing());
}

// The nesting runs fixture page, scene editor page, sampler page. Leaving the sampler must uncover
// the scene editor's page, and leaving the scene editor must uncover the fixture page.
TEST_F(ContextPanelsGuiTest, ModePagesStackOverTheSelectionsPageAndLeaveInOrder)
{
    setContext(ZelvoContext::Fixtures);
    selectRaw(2, 0);
    ASSERT_EQ(shownPage(), properties().fixturePage());

    post(ActivateSceneEditorEvent::type());
    ASSERT_TRUE(machine()->editScene()->active());
    EXPECT_EQ(shownPage(), properties().sceneEditorPage());
    // Outside a mode these two steps would bring up the controller page, as the first test shows.
    // Here they must leave the mode's page alone.
    setContext(ZelvoContext::Network);
    selectRaw(19, 0);
    EXPECT_EQ(shownPage(), properties().sceneEditorPage()) << "the scene editor owns the panel";
    EXPECT_NE(properties().stack()->containerOf(properties().sceneEditorPage())->scrollArea(), nullptr)
        << "a low window scrolls the scene editor's page inside the pane";

    post(ActivateFixtureSamplerEditorEvent::type());
    EXPECT_EQ(shownPage(), properties().fixtureSamplerPage());
    post(DeactivateFixtureSamplerEditorEvent::type());
    EXPECT_EQ(shownPage(), properties().sceneEditorPage()) << "back to the outer mode's page";

    // Left with nothing changed, the editor gives back the selection it found.
    post(DeactivateSceneEditorEvent::type());
    ASSERT_TRUE(machine()->select()->active());
    EXPECT_EQ(shownPage(), properties().fixturePage()) << "the page of the selection given back";
    // Zero means that every page saved on entering a mode was taken back on leaving. One left over
    // would surface at some later exit.
    EXPECT_EQ(properties().stack()->savedCount(), 0u);

    // The array painter's page, and the fixture order page.
    post(ActivateFixturePainterEvent::type());
    // The array painter is entered from within the fixture painter, so it takes two events to get
    // back out.
    post(ActivateFixtureArrayPainterEvent::type());
    EXPECT_EQ(shownPage(), properties().arrayCreationPage());
    // Committing ends the inner array painter and the next event leaves the outer painter. Both
    // come before the order editor is asked for.
    post(CommitAndCompleteFixtureArrayPainterEvent::type());
    post(ExitPainterEvent::type());
    post(zelvoStateEventType<ZelvoStateEventKind::ActivateFixtureOrderEditor>());
    EXPECT_EQ(shownPage(), properties().fixtureOrderPage());
    post(DeactivateFixtureOrderEditorEvent::type());
    EXPECT_EQ(shownPage(), properties().fixturePage());
}

TEST_F(ContextPanelsGuiTest, TheSavedStackReturnsToWhatShowedAndFallsBackToTheLabel)
{
    // A stack of the test's own, so that pages can be pushed and popped without the window's modes
    // taking part.
    PropertiesStackedWidget stack;
    auto* page = new EmptyPropertiesPage(QStringLiteral("page"));
    auto* container = new PropertiesContainerWidget(page);
    stack.addPage(page, container);
    // Never added to the stack, so there is no container to show for it.
    QWidget stranger;

    stack.showPage(page);
    // The push saves the page in view even though it cannot show the stranger. That keeps pushes
    // and pops paired: the saved count goes from 0 to 1 here, the first pop returns to the page
    // and brings it back to 0, and the second pop finds nothing saved and shows the label.
    stack.pushPage(&stranger);
    EXPECT_EQ(stack.currentWidget(), container) << "an unknown page changes nothing";
    stack.popPage();
    EXPECT_EQ(stack.currentWidget(), container) << "but what showed was saved";
    stack.popPage();
    EXPECT_EQ(stack.currentWidget(), stack.noSelectionLabel()) << "an empty stack falls back to the label";
    stack.showPage(&stranger);
    EXPECT_EQ(stack.currentWidget(), stack.noSelectionLabel());

    // Emptied first, so that the text checked below can only have been set by the label's handling
    // of the language change.
    stack.noSelectionLabel()->setText(QString());
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers before it returns and does not take ownership, which is why the event
    // can live on the stack and no flush is needed.
    QCoreApplication::sendEvent(stack.noSelectionLabel(), &change);
    EXPECT_EQ(stack.noSelectionLabel()->text(), QStringLiteral("Nothing is selected"));
}

TEST_F(ContextPanelsGuiTest, ThePanelWidthComesFromTheToolBarMetricsAlone)
{
    // Worked out from the style alone, before any page is chosen. The same number must hold again
    // once the fixture page is showing, so page content cannot widen the panel.
    const int width = PropertiesWidget::panelWidth(properties().style());
    EXPECT_EQ(properties().width(), width);
    // Equal minimum and maximum fix the width, leaving a layout no room to stretch or squeeze it.
    EXPECT_EQ(properties().minimumWidth(), width);
    EXPECT_EQ(properties().maximumWidth(), width);
    setContext(ZelvoContext::Fixtures);
    selectRaw(2, 0);
    EXPECT_EQ(properties().width(), width);
    // Nine tool buttons fit in a page's tool bar.
    QToolBar* bar = properties().stack()->containerOf(properties().fixturePage())->toolBar();
    const QStyle* style = bar->style();
    const int icon = style->pixelMetric(QStyle::PM_ToolBarIconSize);
    // A lower bound that counts bare icons without button padding: with icons of 24 pixels, for
    // instance, the panel has to be at least 216 wide.
    EXPECT_GE(width, 9 * icon);
}

// The Patch tab made ready while Home shows takes the geometry it is laid out at when a
// selection turns to it (the layouts it asks for done, the panel's height not yet grown to
// it), in a window whose bottom panel has the Patch page scroll (the tab's scroll bar narrows
// it) and in one tall enough for it: its grid is then drawn for the size it first paints at.
TEST_F(ContextPanelsGuiTest, ThePatchTabIsMadeReadyAtTheGeometryItShowsAt)
{
    // The window is shared with the other tests, so its size is put back at the end.
    const QSize kept = window().size();
    QWidget* patch = tabs().patchPage();
    const auto settle = [] {
        // Carrying out one layout can post requests for others, so a single pass might stop with
        // geometry still due to change.
        for (int pass = 0; pass < 2; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    };
    // The first two sizes differ in height alone, which isolates the effect of the scroll bar; the
    // third is both narrower and lower.
    for (const QSize& size : {QSize(1600, 1000), QSize(1600, 1600), QSize(1100, 700)}) {
        window().resize(size);
        setContext(ZelvoContext::Home);
        // Home's layout has to be finished first, since the prepared geometry is worked out while
        // Home is the page on show.
        settle();
        ASSERT_EQ(currentTab(), tabs().homePage());
        ASSERT_TRUE(patch->isHidden());
        const QRect home = tabs().homePage()->geometry();
        ASSERT_TRUE(tabs().preparePatchPage()) << size.width() << "x" << size.height();
        // Copied before the context changes, because turning to the tab lays the page out again
        // and may overwrite it.
        const QRect prepared = patch->geometry();
        setContext(ZelvoContext::Fixtures);
        // Delivers layout requests and nothing else, unlike settle(). Running the remaining events
        // would let the panel grow and compare a later geometry than the one the page first shows
        // at.
        for (int pass = 0; pass < 2; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_EQ(currentTab(), patch);
        EXPECT_EQ(patch->geometry(), prepared)
            << size.width() << "x" << size.height() << ", home " << home.width() << "x" << home.height();
        // Lets the rest of the change finish before the next size is tried.
        settle();
    }
    setContext(ZelvoContext::Home);
    window().resize(kept);
    settle();
}

TEST_F(ContextPanelsGuiTest, TabsAndContextFollowEachOther)
{
    ZelvoTabWidget* tabWidget = tabs().tabWidget();
    // Fatal, because the loop below indexes this many tabs and titles.
    ASSERT_EQ(tabWidget->tabBar()->count(), 4);
    const QString titles[] = {QStringLiteral("Home"), QStringLiteral("Patch"), QStringLiteral("Control"),
                              QStringLiteral("Network")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabWidget->tabBar()->tabText(i), titles[i]);
        EXPECT_TRUE(tabWidget->tabBar()->tabToolTip(i).contains(titles[i]));
    }
    EXPECT_EQ(window().findChild<ZelvoTabWidget*>(QStringLiteral("selectionContextTabWidget")), tabWidget);
    EXPECT_EQ(window().findChild<QWidget*>(QStringLiteral("controlContextWidget")), tabs().controlPage());

    ZelvoContextManager* contexts = engine().workspaceServices().contextManager();
    // This direction goes from context to tab; the steps after it raise tabs by hand and read the
    // context that results.
    setContext(ZelvoContext::Groups);
    EXPECT_EQ(currentTab(), tabs().patchPage());
    tabWidget->setCurrentWidget(tabs().homePage());
    flush();
    EXPECT_EQ(contexts->context(), ZelvoContext::Home);
    tabWidget->setCurrentWidget(tabs().patchPage());
    flush();
    // Groups was the last context shown on this tab, yet coming from Home the tab starts again at
    // Fixtures.
    EXPECT_EQ(contexts->context(), ZelvoContext::Fixtures);
    tabWidget->setCurrentWidget(tabs().networkPage());
    flush();
    EXPECT_EQ(contexts->context(), ZelvoContext::Network);

    // Patch keeps groups.
    setContext(ZelvoContext::Groups);
    tabWidget->setCurrentWidget(tabs().homePage());
    // Raising Patch by hand from Home gives Fixtures, as seen above. Here the tab is raised
    // because of the context, so it must not overwrite Groups. There is no flush after the switch
    // to Home, so the later request also has to win over anything that switch left queued.
    setContext(ZelvoContext::Groups);
    EXPECT_EQ(currentTab(), tabs().patchPage());
    EXPECT_EQ(contexts->context(), ZelvoContext::Groups);

    // Control: nothing selected gives scenes; a selected space gives spaces; media stays.
    tabWidget->setCurrentWidget(tabs().controlPage());
    flush();
    EXPECT_EQ(contexts->context(), ZelvoContext::Scenes);
    tabWidget->setCurrentWidget(tabs().homePage());
    // Selected while Home is up, so the choice of Spaces has to be made from the selection at the
    // moment the Control tab is raised.
    selectRaw(45, 0);
    tabWidget->setCurrentWidget(tabs().controlPage());
    flush();
    EXPECT_EQ(contexts->context(), ZelvoContext::Spaces);
    // The space is still selected at this point. If the tab chose its context again, MediaClips
    // would be replaced by Spaces.
    setContext(ZelvoContext::MediaClips);
    EXPECT_EQ(currentTab(), tabs().controlPage());
    EXPECT_EQ(contexts->context(), ZelvoContext::MediaClips) << "raising the tab sets nothing new";

    // Going by way of Home makes the next step a real change of tab.
    setContext(ZelvoContext::Home);
    EXPECT_EQ(currentTab(), tabs().homePage());
    setContext(ZelvoContext::Spaces);
    EXPECT_EQ(currentTab(), tabs().controlPage()) << "a context set on the canvas raises its tab";
    EXPECT_EQ(contexts->context(), ZelvoContext::Spaces);
}

TEST_F(ContextPanelsGuiTest, TheContextPanelShowsTheToolsOfTheModeAndTheClockDuringSimulation)
{
    ContextWidget* context = window().contextWidget();
    EXPECT_EQ(context->stack()->currentWidget(), context->selectionContext());
    // QAction::isVisible() reports the action's own flag, so these checks do not depend on the
    // window being on screen.
    EXPECT_FALSE(tabs().clockAction()->isVisible());
    EXPECT_FALSE(tabs().clockSeparator()->isVisible());

    post(ActivateProjectSimulationEvent::type());
    ASSERT_TRUE(machine()->projectSimulationActive()->active());
    EXPECT_TRUE(tabs().clockAction()->isVisible());
    EXPECT_TRUE(tabs().clockSeparator()->isVisible());
    post(DeactivateProjectSimulationEvent::type());
    EXPECT_FALSE(tabs().clockAction()->isVisible());
    EXPECT_FALSE(tabs().clockSeparator()->isVisible());

    post(zelvoStateEventType<ZelvoStateEventKind::ActivateFixtureOrderEditor>());
    EXPECT_EQ(context->stack()->currentWidget(), context->fixtureOrderContext());
    post(DeactivateFixtureOrderEditorEvent::type());
    EXPECT_EQ(context->stack()->currentWidget(), context->selectionContext());

    // Entered straight from selection here, not from within the scene editor as in the properties
    // test.
    post(ActivateFixtureSamplerEditorEvent::type());
    EXPECT_EQ(context->stack()->currentWidget(), context->emptyPage()) << "the space's sampler";
    post(DeactivateFixtureSamplerEditorEvent::type());
    EXPECT_EQ(context->stack()->currentWidget(), context->selectionContext());

    post(ActivateSceneEditorEvent::type());
    EXPECT_EQ(context->stack()->currentWidget(), context->sceneEditorContext());
    post(DeactivateSceneEditorEvent::type());

    post(ActivateFixturePainterEvent::type());
    post(ActivateFixtureArrayPainterEvent::type());
    // The same two events do change the properties panel, which turns to its array creation page;
    // only this panel stays as it was.
    EXPECT_EQ(context->stack()->currentWidget(), context->selectionContext()) << "the tabs stay while an array is painted";
    post(CommitAndCompleteFixtureArrayPainterEvent::type());
    EXPECT_EQ(context->stack()->currentWidget(), context->selectionContext());
    // The commit ended just the array painter, so the enclosing painter still has to be left.
    post(ExitPainterEvent::type());
}

// Saves pictures of the window in several states for a person to look at. The width of the tab's
// page is the one layout property that is checked automatically.
TEST_F(ContextPanelsGuiTest, TheWindowWithItsPanelsForReview)
{
    window().resize(1280, 800);
    window().show();
    setContext(ZelvoContext::Fixtures);
    selectRaw(2, 0);
    // Layout and painting have to run before the widths below are measured and the picture is
    // taken.
    QCoreApplication::processEvents();
    // What the selection brings is laid out whole before it paints: the tab's page is as
    // wide as the area that shows it, none of it under the area's scroll bar.
    auto* scroller = window().findChild<QScrollArea*>(QStringLiteral("tabPageScroller"));
    ASSERT_NE(scroller, nullptr);
    // A page wider than the viewport would have its right edge cut off or hidden beneath the
    // scroll bar.
    EXPECT_EQ(scroller->widget()->width(), scroller->viewport()->width());
    korvel::test::saveReviewPicture(&window(), QStringLiteral("main_window_panels"));
    // Without this the fixture chosen above would stay selected in the pictures that follow.
    engine().editingContext().selectionManager()->clearArray(-1);
    engine().editingContext().selectionManager()->publishChanges();
    setContext(ZelvoContext::Scenes);
    QCoreApplication::processEvents();
    korvel::test::saveReviewPicture(&window(), QStringLiteral("main_window_nothing_selected"));
    setContext(ZelvoContext::Home);
    QCoreApplication::processEvents();
    korvel::test::saveReviewPicture(&window(), QStringLiteral("main_window_home"));
    post(zelvoStateEventType<ZelvoStateEventKind::ActivateSpacePainter>());
    QCoreApplication::processEvents();
    korvel::test::saveReviewPicture(&window(), QStringLiteral("main_window_space_painter"));
    // The painter is left before the order editor is entered, so that the next picture shows one
    // mode alone.
    post(ExitPainterEvent::type());
    post(zelvoStateEventType<ZelvoStateEventKind::ActivateFixtureOrderEditor>());
    QCoreApplication::processEvents();
    korvel::test::saveReviewPicture(&window(), QStringLiteral("main_window_fixture_order"));
    post(DeactivateFixtureOrderEditorEvent::type());
    // Records that the end was reached. It cannot turn an earlier failed check into a pass.
    SUCCEED();
}

// While simulating, the selection tool bar carries the transport and the simulated clock.
TEST_F(ContextPanelsGuiTest, TheSelectionToolBarCarriesTheTransportAndTheClockPicture)
{
    SimulatorActions& transport = engine().simulationServices().simulationController()->actions();
    QToolBar* bar = tabs().tabWidget()->toolBar();
    std::vector<QAction*> onBar;
    // Walks the bar in display order and keeps only the transport's actions, skipping separators
    // and other tools. The comparison below therefore checks the order as well as the set: a
    // swapped, repeated or additional transport action would fail it.
    for (QAction* action : bar->actions())
        for (int kind = 0; kind < SimulatorActions::KindCount; ++kind)
            if (action == transport.action(kind))
                onBar.push_back(action);
    EXPECT_EQ(onBar, (std::vector<QAction*>{transport.action(SimulatorActions::Play),
                                            transport.action(SimulatorActions::Pause),
                                            transport.action(SimulatorActions::Forward),
                                            transport.action(SimulatorActions::Stop)}));
    // The cast gives null both when the action has no widget on this bar and when the widget is of
    // another class.
    EXPECT_NE(qobject_cast<SimulatedAbsoluteTimeWidget*>(bar->widgetForAction(tabs().clockAction())), nullptr);

    window().resize(1280, 800);
    window().show();
    // The clock's action is hidden outside simulation, so the mode has to be active before the bar
    // is pictured.
    post(ActivateProjectSimulationEvent::type());
    QCoreApplication::processEvents();
    korvel::test::saveReviewPicture(bar, QStringLiteral("selection_tool_bar_simulating"));
    post(DeactivateProjectSimulationEvent::type());
}

} // namespace
} // namespace context_panels_gui_test
