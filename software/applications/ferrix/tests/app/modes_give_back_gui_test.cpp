// What the editors and painters give back as they end without a change: the panes, the
// browser's page, the bottom panel's tab and the selection the user had before; and the plan
// an editor narrows, fitted again.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>

#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_selection_manager.h"
#include "canvas/scene_painter.h"
#include "canvas/station_painter.h"
#include "canvas/zelvo_plan_scene.h"
#include "commands/space_commands.h"
#include "groups/space.h"
#include "property_models/engine_property_models.h"
#include "property_models/space_property_model.h"
#include "appengine/services/workspace_services.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "scenes/scene.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/scene_editor_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/browser.h"
#include "widgets/context_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/zelvo_plan_view.h"

namespace modes_give_back_gui_test {
namespace {

using namespace walkthrough_gui_driver;

// The scene editor's window test, whose edits are discarded unasked.
class ModesGiveBackGuiTest : public scene_editor_test::SceneEditorWindowTest
{
};

// A timeline selected on the browser's Scenes page (or a space on its Spaces page), the
// bottom panel on Control: an array
// painted with RGB from + > Fixtures and cancelled, spaces' painter finished before a space
// is drawn, the timeline opened in the scene editor and cancelled. Each gives back the
// browser's page, the bottom panel's tab and the selection as it gives back the panes, on a
// large and a small screen. The array painter's page opens at its top.
TEST_F(ModesGiveBackGuiTest, EveryModeLeftWithoutAChangeGivesBackWhatTheUserHad)
{
    const FixtureLibraryEntry* rgb = main_window_test::takeLibraryType(QStringLiteral("RGB"));
    ASSERT_NE(rgb, nullptr);
    const Archive::ObjectId timeline = makeScene(Scene::Timeline, QPointF(700, 300));
    ASSERT_NE(timeline, Archive::INVALID_OBJECT);
    settle();
    auto* view = window().findChild<ZelvoPlanView*>();
    ASSERT_NE(view, nullptr);
    ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
    ZelvoStateMachine* machine = engine().editingContext().stateMachine();
    auto* browser = qobject_cast<Browser*>(window().browser());
    ASSERT_NE(browser, nullptr);
    SelectionContextWidget* bottom = window().contextWidget()->selectionContext();
    ZelvoPreferences* preferences = engine().workspaceServices().preferences();
    preferences->setValue(ZelvoPreferences::BrowserVisible, true);
    preferences->setValue(ZelvoPreferences::ToolsVisible, true);

    // The arrays with something selected, and what.
    const auto selected = [selection] {
        std::map<Archive::ArrayId, SelectionManager::Bits> now;
        for (const auto& [array, bits] : selection->selections()) {
            if (bits.any())
                now.emplace(array, bits);
        }
        return now;
    };
    const auto paintAnArrayAndCancel = [&] {
        ASSERT_NO_FATAL_FAILURE(main_window_test::openFixtureLibrary());
        ASSERT_NO_FATAL_FAILURE(main_window_test::clickFixtureLibraryRow(QStringLiteral("RGB")));
        settle();
        QWidget* port = view->viewport();
        const QPoint from = port->rect().center();
        hover(port, from);
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 8; ++i) {
            QTest::mouseMove(port, from + QPoint(90, 60) * i / 8);
            settle();
        }
        QTest::mouseRelease(port, Qt::LeftButton, {}, from + QPoint(90, 60));
        settle();
        ASSERT_TRUE(machine->fixtureArrayPainter()->active());
        // The array's page shows from its top: its heading and space row in sight.
        auto* page = window().propertiesWidget()->arrayCreationPage();
        ASSERT_NE(page, nullptr);
        auto* area = window().propertiesWidget()->stack()->containerOf(page)->scrollArea();
        EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->minimum())
            << "the array's page opens at its top";
        saveForReview(QStringLiteral("give_back_array_painted"));
        clickCentre(visibleButtonOf(machine->fixtureArrayPainter()->cancelAction()));
        settle();
        QTest::keyClick(&window(), Qt::Key_Escape);
        settle();
    };
    const auto finishSpacesUndrawn = [&] {
        clickCentre(window().findChild<QWidget*>(QStringLiteral("painterToolButton")));
        clickCentre(window().painterWidget()->findChild<QWidget*>(QStringLiteral("spacePainterButton")));
        ASSERT_TRUE(machine->spacePainter()->active());
        QTest::keyClick(&window(), Qt::Key_Escape);
        settle();
    };
    const auto finishScenesUnplaced = [&] {
        engine().canvasServices().scenePainter()->setSceneType(Scene::Static);
        settle();
        ASSERT_TRUE(machine->scenePainter()->active());
        QTest::keyClick(&window(), Qt::Key_Escape);
        settle();
        engine().canvasServices().scenePainter()->setSceneType(ScenePainter::NO_SCENE_TYPE);
        settle();
    };
    const auto finishDevicesUnplaced = [&] {
        ASSERT_NO_FATAL_FAILURE(main_window_test::chooseDeviceModel(QStringLiteral("Rezar 5")));
        ASSERT_TRUE(machine->stationPainter()->active());
        QTest::keyClick(&window(), Qt::Key_Escape);
        settle();
    };
    const auto endSpaceEditsWithEscape = [&] {
        QAction* edits =
            engine().workspaceServices().propertyModels()->spacePropertyModel()->action(SpacePropertyModel::SpaceEdits);
        // The space's page offers them where the pane shows, and the plan's menu on the space.
        if (QToolButton* on = visibleButtonOf(edits))
            clickCentre(on);
        else
            edits->trigger();
        settle();
        ASSERT_TRUE(machine->spaceEditActive()->active());
        QTest::keyClick(&window(), Qt::Key_Escape);
        settle();
        ASSERT_FALSE(machine->spaceEditActive()->active());
    };
    const auto openTheTimelineAndCancel = [&] {
        editor()->editScene(int32_t(timeline));
        settleEditor();
        ASSERT_TRUE(editor()->hasEditedScene());
        clickCentre(visibleButtonOf(editor()->cancelAction()));
        settleEditor();
    };
    // A space beside the board's middle, where the array is not painted.
    const QRectF board = engine().canvasServices().planScene()->sceneRect();
    ASSERT_TRUE(engine().editingContext().undoManager()->push(new CreateSpaceCommand(
        0, board.topLeft() + QPointF(board.width() * 0.05, board.height() * 0.05),
        QPolygonF(QRectF(0, 0, board.width() * 0.2, board.height() * 0.2)), engine().editingContext(),
        engine().nextSpaceColour(), preferences)));
    const Archive::ObjectId space = newestOf<Space>();
    // What the user had: an item selected on its page of the browser, or nothing selected and
    // a tab of the bottom panel chosen.
    const struct
    {
        const char* what;
        ZelvoContext context;
        Archive::ArrayId array;
        Archive::ObjectId id;
        QWidget* tab;
    } haves[] = {{"a timeline", ZelvoContext::Scenes, Scene::ARRAY_ID, timeline, bottom->controlPage()},
                 {"a space", ZelvoContext::Spaces, Space::ARRAY_ID, space, bottom->controlPage()},
                 {"nothing on Patch", ZelvoContext::Fixtures, -1, Archive::INVALID_OBJECT, bottom->patchPage()},
                 {"nothing on Home", ZelvoContext::Home, -1, Archive::INVALID_OBJECT, bottom->homePage()},
                 {"nothing on Network", ZelvoContext::Network, -1, Archive::INVALID_OBJECT, bottom->networkPage()}};
    const struct
    {
        const char* what;
        std::function<void()> run;
        // Begun from a space selected only.
        bool editsTheSpace;
    } modes[] = {
        {"an array cancelled", paintAnArrayAndCancel, false},
        {"spaces' painter finished", finishSpacesUndrawn, false},
        {"scenes' painter finished", finishScenesUnplaced, false},
        {"devices' painter finished", finishDevicesUnplaced, false},
        {"the scene editor cancelled", openTheTimelineAndCancel, false},
        {"space edits ended with Escape", endSpaceEditsWithEscape, true},
    };
    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        settle();
        view->zoomToFit();
        settle();
        for (const auto& had : haves) {
            for (const auto& leave : modes) {
                const char* what = leave.what;
                if (leave.editsTheSpace && had.array != Space::ARRAY_ID)
                    continue;
                SCOPED_TRACE(std::string(what) + " with " + had.what + " at " + std::to_string(screen.width()));
                // What the user had, chosen on its page of the browser, or the tab clicked with
                // nothing selected.
                browser->showPageForContext(int(had.context));
                if (had.array == Space::ARRAY_ID) {
                    selection->selectSpace(had.id, SelectionManager::SelectExclusive);
                } else if (had.array == Scene::ARRAY_ID) {
                    selection->selectScene(had.id, SelectionManager::SelectExclusive);
                } else {
                    selection->clearArray(-1);
                    selection->setActiveSpace(0);
                }
                selection->publishChanges();
                settle();
                if (had.array < 0) {
                    QTabBar* tabs = bottom->tabWidget()->tabBar();
                    clickCentre(tabs, tabs->tabRect(bottom->tabWidget()->indexOf(had.tab)).center());
                    settle();
                }
                QWidget* page = browser->pages()->currentWidget();
                QWidget* tab = bottom->tabWidget()->currentWidget();
                const Archive::ObjectId active = selection->activeSpace();
                const std::map<Archive::ArrayId, SelectionManager::Bits> before = selected();
                ASSERT_EQ(tab, had.tab);
                ASSERT_NO_FATAL_FAILURE(leave.run());
                ASSERT_TRUE(machine->select()->active());
                EXPECT_EQ(browser->pages()->currentWidget(), page) << "the browser's page";
                EXPECT_EQ(bottom->tabWidget()->currentWidget(), tab) << "the bottom panel's tab";
                if (had.array >= 0) {
                    EXPECT_TRUE(selection->isSelected(had.array, had.id)) << "what was selected";
                }
                EXPECT_EQ(selected(), before) << "the selection as a whole";
                EXPECT_EQ(selection->activeSpace(), active) << "the space worked in";
                saveForReview(QStringLiteral("give_back_after_%1_%2")
                                  .arg(QString::fromLatin1(what).replace(' ', '_'))
                                  .arg(screen.width()));
            }
        }
    }
}

// The browser shown and the plan fitted, a space at the board's right edge: the timeline
// opened in the scene editor brings its panes beside the plan, and the plan is fitted again
// into what is left, the space whole in sight; cancelled, the plan is fitted to the wider view.
TEST_F(ModesGiveBackGuiTest, TheTimelineEditorRefitsThePlanItNarrows)
{
    ZelvoPreferences* preferences = engine().workspaceServices().preferences();
    preferences->setValue(ZelvoPreferences::BrowserVisible, true);
    preferences->setValue(ZelvoPreferences::PropertiesVisible, false);
    preferences->setValue(ZelvoPreferences::ToolsVisible, false);
    const Archive::ObjectId timeline = makeScene(Scene::Timeline, QPointF(700, 300));
    ASSERT_NE(timeline, Archive::INVALID_OBJECT);
    ZelvoPlanScene& plan = *engine().canvasServices().planScene();
    const QRectF board = plan.sceneRect();
    const QRectF edge(board.right() - board.width() * 0.2, board.top() + board.height() * 0.3, board.width() * 0.2,
                      board.height() * 0.4);
    ASSERT_TRUE(engine().editingContext().undoManager()->push(
        new CreateSpaceCommand(0, edge.topLeft(), QPolygonF(QRectF(QPointF(), edge.size())), engine().editingContext(),
                               engine().nextSpaceColour(), preferences)));
    const Archive::ObjectId space = newestOf<Space>();
    auto* view = window().findChild<ZelvoPlanView*>();
    ASSERT_NE(view, nullptr);
    QWidget* port = view->viewport();
    const auto inSightWhole = [&](const char* when) -> ::testing::AssertionResult {
        const QRectF shown = view->mapFromScene(plan.spaceItem(int32_t(space))->sceneBoundingRect()).boundingRect();
        if (QRectF(port->rect()).adjusted(-1, -1, 1, 1).contains(shown))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << when << ": the space shows at " << shown.left() << ".." << shown.right()
                                             << " in a view " << port->width() << " wide";
    };
    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        SCOPED_TRACE(screen.width());
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        settle();
        view->zoomToFit();
        settle();
        const int wide = port->width();
        EXPECT_TRUE(inSightWhole("fitted"));
        editor()->editScene(int32_t(timeline));
        settleEditor();
        ASSERT_TRUE(editor()->hasEditedScene());
        // A small screen at double size leaves no room beside the plan: the panes make way.
        if (window().width() >= 2 * PropertiesWidget::panelWidth(window().style())) {
            EXPECT_LT(port->width(), wide) << "the editor's panes narrow the plan";
        }
        EXPECT_TRUE(inSightWhole("in the editor"));
        saveForReview(QStringLiteral("timeline_editor_plan_refitted_%1").arg(screen.width()));
        clickCentre(visibleButtonOf(editor()->cancelAction()));
        settleEditor();
        EXPECT_EQ(port->width(), wide);
        EXPECT_TRUE(inSightWhole("after Cancel"));
        EXPECT_TRUE(view->isFitted());
    }
}

} // namespace
} // namespace modes_give_back_gui_test
