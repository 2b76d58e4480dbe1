// Devices placed on the plan with the add panel's device tool, as a new user places the first:
// every click of the tool on the plan creates one, and a click that can create none is told
// why in the status line before it is made.
#include <memory>

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>

#include "archive/typed_access.h"
#include "canvas/station_painter.h"
#include "canvas/zelvo_plan_scene.h"
#include "groups/space.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "stations/station.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/touch_station_gui_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/state_tool_bar.h"
#include "widgets/station_library_widget.h"

namespace device_placing_gui_test {
namespace {

using namespace walkthrough_gui_driver;

// The plan's clock for telling a double click: every press comes at the same moment, as the
// presses of a quick hand do.
uint64_t sameMoment()
{
    return 5000;
}

class DevicePlacingGuiTest : public main_window_test::BoxesAnsweredWindowTest
{
protected:
    void SetUp() override
    {
        BoxesAnsweredWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        helper_gui_driver::showWindowForPictures();
        // A space in the middle of the plan, as the user draws the first one.
        UndoManager* undo = engine().editingContext().undoManager();
        auto* space = new CreateSpaceCommand(0, QPointF(200, 150), QPolygonF(QRectF(0, 0, 400, 300)),
                                             engine().editingContext(), engine().nextSpaceColour(),
                                             engine().workspaceServices().preferences());
        ASSERT_TRUE(undo->push(space));
        m_space = Archive::ObjectId(space->spaceId());
        settle();
        m_canvas = window().findChild<PlanView*>();
        ASSERT_NE(m_canvas, nullptr);
        m_canvas->fitInView(QRectF(0, 0, 1000, 700), Qt::KeepAspectRatio);
        settle();
        engine().canvasServices().planScene()->setClickClock(&sameMoment);
    }
    void TearDown() override
    {
        engine().canvasServices().planScene()->setClickClock(nullptr);
        engine().canvasServices().stationPainter()->deactivate();
        settle();
        BoxesAnsweredWindowTest::TearDown();
    }

    // The add panel's Devices card, then the row of the model, as the user chooses it.
    void chooseDeviceModel(const QString& name)
    {
        ASSERT_NO_FATAL_FAILURE(main_window_test::openAddPanelCard("devicePainterButton"));
        auto* library = window().painterWidget()->findChild<StationLibraryWidget*>();
        ASSERT_NE(library, nullptr);
        ASSERT_NO_FATAL_FAILURE(main_window_test::clickRowWhere(library->view(), Qt::DisplayRole, name));
        settle();
        ASSERT_FALSE(engine().canvasServices().stationPainter()->stationModelKey().isNull());
    }

    QPoint onPlan(const QPointF& at) const { return m_canvas->mapFromScene(at); }

    // Watches for the device's configuration helper, which a click opens at once (modally,
    // inside the click): it is cancelled and noted. The watch ends within a few turns of the
    // event loop, so that it never outlives the test and closes a later test's helper.
    static std::shared_ptr<bool> cancelAHelperThatShows()
    {
        auto shown = std::make_shared<bool>(false);
        touch_station_gui_test::whenTouchStationHelperShows(
            [shown](ConfigureTouchStationHelper* helper) {
                *shown = true;
                helper->reject();
            },
            3);
        return shown;
    }
    static void endTheWatch()
    {
        for (int turn = 0; turn < 6; ++turn)
            QCoreApplication::processEvents();
    }

    // A plain click on the plan; true when it opened the device's configuration helper,
    // which is cancelled.
    bool clickOpensTheHelper(const QPoint& at)
    {
        const std::shared_ptr<bool> shown = cancelAHelperThatShows();
        hover(m_canvas->viewport(), at);
        clickCentre(m_canvas->viewport(), at);
        settle();
        endTheWatch();
        return *shown;
    }

    static int stationsInProject()
    {
        int count = 0;
        for (auto it = Archive::iterate<Station>(); it.advance();)
            ++count;
        return count;
    }

    Archive::ObjectId m_space = Archive::INVALID_OBJECT;
    PlanView* m_canvas = nullptr;
};

// The space clicked (selected), the device chosen, the space clicked again at the same spot:
// the plan took the tool's first click for the second of a double click on the space, fitted
// the space and created nothing, without a word; on free plan the same click created the
// device. It is the tool's click now, wherever it falls, and quick Ctrl+clicks at one spot
// create one device each.
TEST_F(DevicePlacingGuiTest, TheToolsFirstClickOnASpaceCreatesTheDevice)
{
    const QPoint inSpace = onPlan(QPointF(400, 300));
    ASSERT_EQ(engine().canvasServices().planScene()->spaceItemAt(m_canvas->mapToScene(inSpace)), int32_t(m_space));
    hover(m_canvas->viewport(), inSpace);
    clickCentre(m_canvas->viewport(), inSpace);
    settle();
    ASSERT_NO_FATAL_FAILURE(chooseDeviceModel(QStringLiteral("Rezar 5")));
    const QTransform before = m_canvas->transform();
    EXPECT_TRUE(clickOpensTheHelper(inSpace)) << "the device is configured as it is created";
    EXPECT_EQ(m_canvas->transform(), before) << "the plan is not fitted to the space";
    EXPECT_TRUE(m_boxes.empty());

    ASSERT_NO_FATAL_FAILURE(chooseDeviceModel(QStringLiteral("Rezar 5")));
    const int stations = stationsInProject();
    hover(m_canvas->viewport(), inSpace);
    // A helper opened here would be a plain click's: it is closed, and counted as wrong.
    QTest::keyPress(window().windowHandle(), Qt::Key_Control);
    for (int click = 0; click < 2; ++click) {
        const std::shared_ptr<bool> shown = cancelAHelperThatShows();
        QTest::mouseClick(m_canvas->viewport(), Qt::LeftButton, Qt::ControlModifier, inSpace);
        settle();
        endTheWatch();
        EXPECT_FALSE(*shown) << "click " << click;
    }
    QTest::keyRelease(window().windowHandle(), Qt::Key_Control);
    settle();
    EXPECT_EQ(stationsInProject(), stations + 2) << "one device a click";
    for (auto it = Archive::iterate<Station>(); it.advance();)
        EXPECT_EQ(it.current()->location.spaceId, m_space);
    EXPECT_EQ(m_canvas->transform(), before);
    saveForReview(QStringLiteral("devices_placed_in_space"));
}

// Off the plan (beside the canvas) a click of the tool creates nothing: the status line says
// so while the pointer is there, and the usual words come back on the plan.
TEST_F(DevicePlacingGuiTest, OffThePlanTheStatusLineSaysAClickCreatesNothing)
{
    ASSERT_NO_FATAL_FAILURE(chooseDeviceModel(QStringLiteral("Rezar 5")));
    auto* bar = qobject_cast<StateToolBar*>(window().stateToolBar());
    ASSERT_NE(bar, nullptr);
    const QString usual = QStringLiteral(
        "Click on the canvas to create a device. Ctrl+click to create multiple devices. Press Escape to cancel.");
    EXPECT_EQ(bar->tipLabel()->text(), usual);
    const QPoint offPlan = onPlan(QPointF(-60, 300));
    ASSERT_TRUE(m_canvas->viewport()->rect().contains(offPlan));
    ASSERT_FALSE(engine().canvasServices().planScene()->sceneRect().contains(m_canvas->mapToScene(offPlan)));
    hover(m_canvas->viewport(), offPlan);
    settle();
    const QString outside =
        QStringLiteral("Outside the plan: click on the canvas to create a device. Press Escape to cancel.");
    EXPECT_EQ(bar->tipLabel()->text(), outside);
    EXPECT_TRUE(bar->tipLabel()->isVisible());
    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        settle();
        EXPECT_TRUE(helper_gui_driver::shownWhole(bar->tipLabel())) << screen.width();
        saveForReview(QStringLiteral("device_tool_off_plan_%1").arg(screen.width()));
    }
    helper_gui_driver::showWindowForPictures();
    settle();
    const int stations = stationsInProject();
    const QPoint again = onPlan(QPointF(-60, 300));
    hover(m_canvas->viewport(), again);
    EXPECT_FALSE(clickOpensTheHelper(again));
    EXPECT_EQ(stationsInProject(), stations);
    EXPECT_EQ(bar->tipLabel()->text(), outside) << "still said where the click was";
    hover(m_canvas->viewport(), onPlan(QPointF(400, 300)));
    settle();
    EXPECT_EQ(bar->tipLabel()->text(), usual);
}

} // namespace
} // namespace device_placing_gui_test
