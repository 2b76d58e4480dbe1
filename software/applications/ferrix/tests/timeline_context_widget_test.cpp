/*
 * Drives the timeline pane, the static scene pane and the painter page against a real engine and
 * compares what they show with the models behind them. The fixture opens a project, adds enough
 * spaces to overflow a pane and opens a timeline scene of 60000 ms, so each test starts with that
 * scene in the scene editor. The tests then resize, scroll or switch scenes and read the widgets
 * back. Panes and tests share the engine's row model, timescale and current scene, so a change
 * made through the scene editor reaches a pane that is already built.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolBar>

#include "appengine/scene_editor.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine/zelvo_timeline_row_model.h"
#include "appengine/plan/space_meta_data.h"
#include "ru_dev/operations/timeline_operations.h"
#include "ru_dev/timeline/time_cursor.h"
#include "ru_dev/timeline/timescale_model.h"
#include "scene_test_support.h"
#include "appengine/timeline_element_painter.h"
#include "widgets/scene/presets/preset_template_editor_widget.h"
#include "widgets/scene/presets/preset_template_library_widget.h"
#include "appengine/editable_fixture_selector.h"
#include "editor/editor.h"
#include "widgets/scene/cards/colour_cards.h"
#include "widgets/scene/cards/direct_colour_editor_widget.h"
#include "widgets/scene/cards/function_editor_widgets.h"
#include "widgets/scene/cards/intensity_widgets.h"
#include "widgets/scene/timeline/static_scene_context_widget.h"
#include "widgets/scene/timeline/timeline_context_widget.h"
#include "widgets/scene/timeline/timeline_element_painter_widget.h"
#include "widgets/scene/timeline/timeline_rows_widget.h"

namespace timeline_context_widget_test {

using scene_test::inContext;

// A timeline scene over the three spaces open in the scene editor.
class TimelineContextWidgetTest : public scene_test::SceneTest
{
protected:
    // The order matters: the project is opened and the queued calls are run before the scene
    // editor is used, and the space metadata is built a second time once the twenty extra spaces
    // exist, so that it knows them before the timeline scene is opened.
    void SetUp() override
    {
        SceneTest::SetUp();
        engine->workspaceServices().spaceMetaData()->rebuild();
        ZelvoStateMachine* machine = engine->editingContext().stateMachine();
        machine->postOpenProject();
        ZelvoStateMachine::flushQueuedCalls(machine);
        scenes = engine->editingContext().sceneEditor();
        // Enough rows to overflow a pane of ordinary height.
        inContext([&] {
            for (int i = 0; i < 20; ++i)
                PellixOperations::createSpace(QPointF(10 * i, 500), QPolygonF(QRectF(0, 0, 8, 8)), root);
        });
        engine->workspaceServices().spaceMetaData()->rebuild();
        scene = makeTimelineScene(root);
        const int32_t timelineId = Archive::get<Scene>(Archive::ObjectId(scene))->contentId;
        inContext([&] {
            PellixOperations::setTimelineLength(*Archive::edit<Timeline>(Archive::ObjectId(timelineId)), 60000);
        });
        scenes->editScene(scene);
        // Answers for the user when a changed scene is left, so a test that opens another scene
        // does not wait for a reply.
        scenes->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
    }
    // The cursor is reached through the engine, so it is cleared before the base fixture's own
    // tear-down runs.
    void TearDown() override
    {
        engine->simulationServices().timeCursor()->clear();
        SceneTest::TearDown();
    }

    // The height of the rows less the height of the view, but not below zero. With 23 rows of 24
    // px, a view of 400 px could scroll by 552 - 400 = 152, and a view of 600 px by 0.
    int expectedMaximum(const TimelineContextWidget& pane) const
    {
        return std::max(0, scenes->rowModel()->rowCount() * pane.rowHeight() - pane.rowsWidget()->height());
    }

    // Borrowed from the engine and set in SetUp; the fixture does not delete it.
    SceneEditor* scenes = nullptr;
    int32_t scene = -1;
};

TEST_F(TimelineContextWidgetTest, TheScrollRangeFollowsSizeAndRows)
{
    TimelineContextWidget pane(engine->editingContext(), engine->simulationServices(),
                               engine->workspaceServices().spaceMetaData(),
                               engine->canvasServices().spaceGroupCache());
    ASSERT_GT(scenes->rowModel()->rowCount(), 1);
    // Tall enough for the three spaces and the twenty added ones, so the test begins with a hidden
    // bar and can then watch it appear.
    pane.resize(900, 1400);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    ASSERT_GT(scenes->rowModel()->rowCount(), 20);
    EXPECT_EQ(pane.scrollBar()->maximum(), 0) << "every row fits";
    EXPECT_TRUE(pane.scrollBar()->isHidden());
    EXPECT_EQ(pane.rowsWidget()->scrollOffset(), 0);

    // Too short for the rows: the bar scrolls headers and elements together.
    const int needed = scenes->rowModel()->rowCount() * pane.rowHeight();
    // The pane's height less that of the rows is what the parts around them take up. Adding half
    // the needed height leaves a view that shows about half the rows, whatever the style or font
    // makes of the other parts.
    pane.resize(900, pane.height() - pane.rowsWidget()->height() + needed / 2);
    // Qt lays out again through posted events when a child is shown or hidden, so these are
    // handled before any size is read.
    QCoreApplication::processEvents();
    ASSERT_GT(expectedMaximum(pane), 0);
    EXPECT_EQ(pane.scrollBar()->maximum(), expectedMaximum(pane));
    EXPECT_EQ(pane.scrollBar()->pageStep(), pane.rowsWidget()->height());
    EXPECT_FALSE(pane.scrollBar()->isHidden());
    pane.scrollBar()->setValue(pane.rowHeight());
    EXPECT_EQ(pane.rowsWidget()->scrollOffset(), pane.rowHeight());

    // Reset rows without a resize: the range follows.
    scenes->rowModel()->clear();
    EXPECT_EQ(scenes->rowModel()->rowCount(), 0);
    EXPECT_EQ(pane.scrollBar()->maximum(), 0);
    EXPECT_TRUE(pane.scrollBar()->isHidden());
    // Fills the rows again from the scene that is still open; the pane keeps its short size, so
    // the earlier maximum has to come back.
    scenes->rowModel()->refresh();
    EXPECT_EQ(pane.scrollBar()->maximum(), expectedMaximum(pane));
}

TEST_F(TimelineContextWidgetTest, HorizontalWheelScrollsTheTimeWindowByItsWidth)
{
    TimelineContextWidget pane(engine->editingContext(), engine->simulationServices(),
                               engine->workspaceServices().spaceMetaData(),
                               engine->canvasServices().spaceGroupCache());
    pane.resize(900, 400);
    pane.show();
    scenes->timescale()->setRange(10000, 20000);
    // The sideways part, 120, outweighs the vertical 10, as on a touchpad that drifts a little,
    // and the event has to count as horizontal. The window of 10000 to 20000 is 10000 wide and
    // moves on to 20000 to 30000.
    QWheelEvent notch(QPointF(10, 10), pane.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(120, 10), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&pane, &notch);
    EXPECT_EQ(scenes->timescale()->start().count(), 20000);
    EXPECT_EQ(scenes->timescale()->end().count(), 30000);
}

TEST_F(TimelineContextWidgetTest, ThePainterPageFollowsTheOpenScenesSpace)
{
    // The page is built with no scene open, so the space and the template it shows later can only
    // come from following the change of scene.
    scenes->setCurrentScene(Archive::INVALID_OBJECT);
    TimelineElementPainterWidget page(engine->editingContext(), *engine->simulationServices().timelineElementPainter(),
                                      *engine->libraryServices().presetLibrary(),
                                      *engine->workspaceServices().spaceMetaData());
    PresetTemplates::AbstractEditor* controller = engine->simulationServices().timelineElementPainter()->parameters();
    // The lists are compared in order: reset comes before randomise.
    EXPECT_EQ(page.leadingActions(), (QList<QAction*>{controller->resetAction(), controller->randomiseAction()}));
    EXPECT_TRUE(page.actions().contains(controller->randomiseAction()));
    PresetTemplateLibraryWidget* picker = page.editorWidget()->libraryWidget();
    EXPECT_EQ(picker->filterModel()->kinds(), 7) << "scene presets are offered";

    scenes->setCurrentScene(Archive::ObjectId(scene));
    EXPECT_EQ(picker->filterModel()->space(), root);
    EXPECT_EQ(picker->popup()->sceneModel()->space(), root);
    EXPECT_EQ(picker->currentPresetTemplateId(), controller->presetTemplateId())
        << "a timeline selects the painter's template";
    // Closing the scene has to take the space out of the filter again, or the picker would go on
    // offering what suits the scene before.
    scenes->setCurrentScene(Archive::INVALID_OBJECT);
    EXPECT_EQ(picker->filterModel()->space(), -1);
}

TEST_F(TimelineContextWidgetTest, TheStaticScenePaneShowsOnlyCardsTheSelectionCanUse)
{
    // Replaces the timeline scene that SetUp opened; the asker set there settles any question
    // about leaving it.
    scenes->editScene(makeStatic(root));
    StaticSceneContextWidget pane(*engine->editingContext().sceneEditor(), std::make_unique<EditableFixtureSelector>(
                                                           *engine->editingContext().selectionManager(),
                                                           *engine->editingContext().sceneEditor()));
    pane.resize(1200, 300);
    pane.show();
    auto* tools = pane.findChild<QToolBar*>();
    ASSERT_NE(tools, nullptr);
    QStringList texts;
    // Separators become a bar and other actions an empty string, so that counting bars counts
    // separators. Two of the 11 entries are separators, which leaves nine real actions.
    for (QAction* action : tools->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : QString());
    EXPECT_EQ(texts.count(QStringLiteral("|")), 2);
    EXPECT_EQ(tools->actions().size(), 11);

    // Nothing selected: no kind of control to offer.
    emit scenes->lookEditor()->rebuildEditorRequest();
    // isHidden() reads the card's own state. isVisible() would also be false when a parent is not
    // on the screen, and would prove nothing about the card.
    for (QWidget* card : std::initializer_list<QWidget*>{pane.intensityCard(), pane.temperatureCard(),
                                                          pane.swatchCard(), pane.icmyCard(),
                                                          pane.directColourCard(), pane.extendedFunctionCard()})
        EXPECT_TRUE(card->isHidden()) << card->metaObject()->className();
    // Has to run with nothing selected too; no result is checked after it.
    pane.resetView();
}

TEST_F(TimelineContextWidgetTest, RendersThePane)
{
    // The folder has to exist already, as saving a pixmap does not create one.
    const QString folder = qEnvironmentVariable("KORVEL_RENDER_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVEL_RENDER_DIR names no folder for the pictures";
    TimelineContextWidget pane(engine->editingContext(), engine->simulationServices(),
                               engine->workspaceServices().spaceMetaData(),
                               engine->canvasServices().spaceGroupCache());
    pane.resize(1000, 260);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.grab().save(folder + QStringLiteral("/timeline_context.png"));

    // The first pane is still alive here, so it lives through the change to a static scene as
    // well.
    scenes->editScene(makeStatic(root));
    StaticSceneContextWidget statics(*engine->editingContext().sceneEditor(), std::make_unique<EditableFixtureSelector>(
                                                              *engine->editingContext().selectionManager(),
                                                              *engine->editingContext().sceneEditor()));
    statics.resize(1200, 300);
    statics.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&statics));
    statics.grab().save(folder + QStringLiteral("/static_scene_context.png"));
}

} // namespace timeline_context_widget_test
