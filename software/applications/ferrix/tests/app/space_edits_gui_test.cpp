// Space edits, turned on from the selected space's page, say how they end and end as every
// other mode does: Escape, their Finish button, or a click that leaves no space selected.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "canvas/zelvo_plan_scene.h"
#include "commands/space_commands.h"
#include "groups/space.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "property_models/engine_property_models.h"
#include "property_models/space_property_model.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/state_tool_bar.h"
#include "widgets/zelvo_plan_view.h"

namespace space_edits_gui_test {
namespace {

using namespace walkthrough_gui_driver;


class SpaceEditsGuiTest : public WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        view = window().findChild<ZelvoPlanView*>();
        ASSERT_NE(view, nullptr);
        plan().setClickClock(&clicksFarApart);
        // A space in the board's middle.
        const QRectF board = plan().sceneRect();
        const QRectF middle(board.center() - QPointF(board.width() * 0.15, board.height() * 0.15),
                            QSizeF(board.width() * 0.3, board.height() * 0.3));
        ASSERT_TRUE(engine().editingContext().undoManager()->push(new CreateSpaceCommand(
            0, middle.topLeft(), QPolygonF(QRectF(QPointF(), middle.size())), engine().editingContext(),
            engine().nextSpaceColour(), engine().workspaceServices().preferences())));
        space = newestOf<Space>();
        settle();
    }
    void TearDown() override
    {
        plan().setClickClock(nullptr);
        WalkthroughWindowTest::TearDown();
    }

    static ZelvoPlanScene& plan() { return *engine().canvasServices().planScene(); }
    static QAbstractState* editing() { return engine().editingContext().stateMachine()->spaceEditActive(); }
    static QAction* turnOn()
    {
        return engine().workspaceServices().propertyModels()->spacePropertyModel()->action(
            SpacePropertyModel::SpaceEdits);
    }
    void click(const QPoint& at)
    {
        hover(view->viewport(), at);
        clickCentre(view->viewport(), at);
        settle();
    }
    QPoint spaceMiddle() const
    {
        return view->mapFromScene(plan().spaceItem(int32_t(space))->sceneBoundingRect().center());
    }
    // The space clicked, and the edits turned on with its page's button.
    void selectAndTurnOn()
    {
        click(spaceMiddle());
        ASSERT_TRUE(engine().editingContext().selectionManager()->isSelected(Space::ARRAY_ID, space));
        QToolButton* button = visibleButtonOf(turnOn());
        ASSERT_NE(button, nullptr) << "the space's page offers the edits";
        clickCentre(button);
        settle();
        ASSERT_TRUE(editing()->active());
    }

    ZelvoPlanView* view = nullptr;
    Archive::ObjectId space = Archive::INVALID_OBJECT;
};

// Turned on, the edits name themselves below the plan, say how to end them and offer Finish;
// Escape ends them, and so does Finish, a click outside the board and a click on the bare
// board beside the space. The space stays selected where the click did not choose otherwise.
TEST_F(SpaceEditsGuiTest, SpaceEditsSayHowToEndThemAndEndAsEveryModeDoes)
{
    auto* bar = qobject_cast<StateToolBar*>(window().stateToolBar());
    ASSERT_NE(bar, nullptr);
    ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
    SpaceEditState* mode = engine().editingContext().stateMachine()->spaceEditState();
    ASSERT_NE(mode, nullptr);
    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        SCOPED_TRACE(screen.width());
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        settle();
        view->zoomToFit();
        // Room round the board, for a click beside it.
        view->transformController()->zoomOutAction()->trigger();
        settle();

        ASSERT_NO_FATAL_FAILURE(selectAndTurnOn());
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("Editing spaces..."));
        EXPECT_TRUE(bar->tipLabel()->text().contains(QStringLiteral("Press Escape to finish.")))
            << bar->tipLabel()->text().toStdString();
        QToolButton* finish = visibleButtonOf(mode->finishAction());
        ASSERT_NE(finish, nullptr) << "the mode offers Finish";
        EXPECT_TRUE(finish->isEnabled());
        EXPECT_EQ(finish->text(), QStringLiteral("Finish"));
        helper_gui_driver::pictureInBothThemes(QStringLiteral("space_edits_on_%1").arg(screen.width()));

        QTest::keyClick(&window(), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(editing()->active()) << "Escape ends them";
        EXPECT_TRUE(selection->isSelected(Space::ARRAY_ID, space));
        EXPECT_FALSE(turnOn()->isChecked());
        EXPECT_FALSE(bar->titleLabel()->isVisible()) << "no mode named below the plan";
        // Escape again goes no further: the space stays selected.
        QTest::keyClick(&window(), Qt::Key_Escape);
        settle();
        EXPECT_TRUE(selection->isSelected(Space::ARRAY_ID, space));

        ASSERT_NO_FATAL_FAILURE(selectAndTurnOn());
        clickCentre(visibleButtonOf(mode->finishAction()));
        settle();
        EXPECT_FALSE(editing()->active()) << "Finish ends them";
        EXPECT_TRUE(selection->isSelected(Space::ARRAY_ID, space));

        const QRectF board = view->mapFromScene(plan().sceneRect()).boundingRect();
        // Beside the board a click selects nothing and leaves the selection alone; on the bare
        // board it takes the space's selection away.
        const struct
        {
            const char* what;
            QPoint at;
            bool deselects;
        } clicks[] = {
            {"outside the board", QPoint(int(board.left()) - 12, int(board.center().y())), false},
            {"on the bare board", QPoint(int(board.left()) + 12, int(board.top()) + 12), true},
        };
        for (const auto& away : clicks) {
            SCOPED_TRACE(away.what);
            ASSERT_TRUE(view->viewport()->rect().contains(away.at)) << "the spot is in sight";
            ASSERT_NO_FATAL_FAILURE(selectAndTurnOn());
            click(away.at);
            EXPECT_EQ(selection->isSelected(Space::ARRAY_ID, space), !away.deselects);
            EXPECT_FALSE(editing()->active()) << "the click ends them";
            EXPECT_FALSE(turnOn()->isChecked());
        }
    }
}

// A space drawn with the spaces' painter turns the edits on for it beneath the painter: the
// painter still names itself below the plan and its Escape comes first; the next Escape ends
// the edits, which say so as the painter ends.
TEST_F(SpaceEditsGuiTest, EditsBegunByThePainterComeAfterIt)
{
    auto* bar = qobject_cast<StateToolBar*>(window().stateToolBar());
    ASSERT_NE(bar, nullptr);
    ZelvoStateMachine* machine = engine().editingContext().stateMachine();
    helper_gui_driver::resizeToScreen(1600, 1000);
    settle();
    view->zoomToFit();
    settle();
    clickCentre(window().findChild<QWidget*>(QStringLiteral("painterToolButton")));
    clickCentre(window().painterWidget()->findChild<QWidget*>(QStringLiteral("spacePainterButton")));
    settle();
    ASSERT_TRUE(machine->spacePainter()->active());
    const QRectF board = plan().sceneRect();
    const QPoint from = view->mapFromScene(board.topLeft() + QPointF(board.width() * 0.05, board.height() * 0.05));
    const QPoint to = view->mapFromScene(board.topLeft() + QPointF(board.width() * 0.25, board.height() * 0.25));
    QWidget* port = view->viewport();
    hover(port, from);
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 8; ++i) {
        QTest::mouseMove(port, from + (to - from) * i / 8);
        settle();
    }
    QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    settle();
    ASSERT_NE(newestOf<Space>(), space) << "a space was drawn";
    ASSERT_TRUE(editing()->active()) << "the drawn space's edits are on";
    ASSERT_TRUE(machine->spacePainter()->active());
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("Painting spaces...")) << "the painter stays innermost";

    QTest::keyClick(&window(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(machine->spacePainter()->active()) << "Escape ends the painter first";
    EXPECT_TRUE(editing()->active());
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("Editing spaces..."));
    helper_gui_driver::pictureInBothThemes(QStringLiteral("space_edits_after_the_painter"));

    QTest::keyClick(&window(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(editing()->active()) << "then the edits";
    EXPECT_FALSE(bar->titleLabel()->isVisible());
}

} // namespace
} // namespace space_edits_gui_test
