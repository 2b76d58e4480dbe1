// What the user draws on the plan and chooses in the panes beside it stays as drawn and
// chosen: a space dragged past the board's edge, the properties page of a new selection,
// the Add menu opened again, the array tool's settings while an array is painted, and the
// boundary between the plan and the bottom panel dragged down.
#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>

#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "archive/typed_access.h"
#include "canvas/zelvo_plan_scene.h"
#include "appengine/plan/geometry_cache.h"
#include "groups/space.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/painter_widget.h"
#include "widgets/zelvo_plan_view.h"

namespace drawn_and_chosen_gui_test {
namespace {

using namespace walkthrough_gui_driver;

constexpr Archive::ArrayId SPACES = 45;

class DrawnAndChosenGuiTest : public WalkthroughWindowTest
{
protected:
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

// The newest space: the one a drag has just made; none when there is no space.
Archive::ObjectId newestSpace()
{
    Archive::ObjectId newest = Archive::INVALID_OBJECT;
    for (auto it = Archive::iterate<Space>(Archive::currentDatabase()); it.advance();) {
        if (newest == Archive::INVALID_OBJECT || it->objectId() > newest)
            newest = it->objectId();
    }
    return newest;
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

} // namespace
} // namespace drawn_and_chosen_gui_test
