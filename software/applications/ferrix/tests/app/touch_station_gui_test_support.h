#pragma once

#include <functional>

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QToolButton>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "canvas/station_painter.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_scene.h"
#include "helpers/touch_station/configure_touch_station_helper.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "output/remote_device.h"
#include "property_models/engine_property_models.h"
#include "property_models/station_property_model.h"
#include "stations/station.h"
#include "stations/touch_station.h"
#include "tests/app/walkthrough_gui_driver.h"

// The touch-station helper as the main window's tests meet it: found once it shows, driven
// from inside its own event loop, and opened from a panel's page on the Network tab.
namespace touch_station_gui_test {

// The station added to the project with its link device, the remote device the network
// knows the station by and without which a panel's interface cannot be edited. The link's
// key is 'o' and keyBase plus the station's id; its serial number is serialPrefix and the
// id, or none (as a link not yet commissioned has) when serialPrefix is empty. Both are
// added in the caller's edit context, which commits them.
inline Archive::ObjectId addStationWithLink(TouchStation* station, int keyBase, const QString& serialPrefix = {})
{
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    auto handle = Archive::ObjectPtr<TouchStation>::fromNewObject(station);
    Archive::add(Station::ARRAY_ID, id, handle);
    auto* link = new RemoteDevice(RDKey('o', uint8_t(keyBase + id)));
    link->setPrimaryValue(id);
    if (!serialPrefix.isEmpty())
        link->setSerialNumber(serialPrefix + QString::number(id));
    auto device = Archive::ObjectPtr<RemoteDevice>::fromNewObject(link);
    Archive::ObjectId deviceId = Archive::INVALID_OBJECT;
    Archive::add(RemoteDevice::ARRAY_ID, deviceId, device);
    UsageTracker::updateRemoteDevice(*device);
    return id;
}

// The helper that shows: over the main window, or in a window of its own when the window
// it was made for is gone.
inline ConfigureTouchStationHelper* shownTouchStationHelper()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* helper = qobject_cast<ConfigureTouchStationHelper*>(widget); helper && helper->isVisible())
            return helper;
    }
    return nullptr;
}

// Runs the body inside the helper's own loop once the helper shows; the loops that run
// before it (a station's creation posts its events) pass the turn on.
inline void whenTouchStationHelperShows(const std::function<void(ConfigureTouchStationHelper*)>& body,
                                        int turnsLeft = 200)
{
    QTimer::singleShot(0, &walkthrough_gui_driver::window(), [body, turnsLeft] {
        if (ConfigureTouchStationHelper* helper = shownTouchStationHelper())
            body(helper);
        else if (turnsLeft > 0)
            whenTouchStationHelperShows(body, turnsLeft - 1);
    });
}

// A plain click in the middle of the plan with the station painter armed with the device
// model, as a user places one device (no Ctrl held from before), the pointer brought there
// first; the body runs inside the helper the placing opens, which is cancelled if the body
// leaves it open. The painter is disarmed afterwards.
inline void placeByClickAndDriveHelper(const QUuid& model,
                                       const std::function<void(ConfigureTouchStationHelper*)>& body)
{
    using walkthrough_gui_driver::deliverPosted;
    using walkthrough_gui_driver::engine;
    using walkthrough_gui_driver::window;
    QTest::keyRelease(window().windowHandle(), Qt::Key_Control);
    engine().canvasServices().stationPainter()->selectModel(model);
    deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    auto* view = qobject_cast<QGraphicsView*>(window().planView());
    ASSERT_NE(view, nullptr);
    QWidget* target = view->viewport();
    QTest::mouseMove(target, target->rect().center());
    deliverPosted();
    whenTouchStationHelperShows([body](ConfigureTouchStationHelper* shown) {
        QPointer<ConfigureTouchStationHelper> helper = shown;
        const auto cancel = qScopeGuard([&] {
            if (helper && helper->isVisible())
                helper->reject();
        });
        body(shown);
    });
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    deliverPosted();
    engine().canvasServices().stationPainter()->deactivate();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
}

// The visible tool button of the action, the last one found; none without the action.
inline QToolButton* visibleButtonOf(QAction* action)
{
    QToolButton* found = nullptr;
    for (auto* candidate : walkthrough_gui_driver::window().findChildren<QToolButton*>())
        if (action && candidate->defaultAction() == action && candidate->isVisible())
            found = candidate;
    return found;
}

// The plan of the Network tab fitted to everything on it, as its window now lays it out;
// null when the window shows none.
inline PlanView* fittedNetworkPlan()
{
    using walkthrough_gui_driver::deliverPosted;
    using walkthrough_gui_driver::engine;
    engine().workspaceServices().contextManager()->setContext(ZelvoContext::Network);
    deliverPosted();
    // The side panes settle their room on a zero timer after the window's size or page
    // changed, and a settled pane can bring a scroll bar and a new height in turn: the plan
    // is fitted once its viewport keeps its size.
    for (int pass = 0; pass < 5; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    auto* canvas = walkthrough_gui_driver::window().findChild<PlanView*>();
    if (canvas)
        canvas->fitInView(engine().canvasServices().planScene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    return canvas;
}

// The panel selected by a click on the plan of the Network tab.
inline void selectPanelOnNetworkPlan(Archive::ObjectId stationId)
{
    using walkthrough_gui_driver::deliverPosted;
    using walkthrough_gui_driver::engine;
    PlanView* canvas = fittedNetworkPlan();
    ASSERT_NE(canvas, nullptr);
    ZelvoPlanStationItem* item = engine().canvasServices().planScene()->stationItem(int32_t(stationId));
    ASSERT_NE(item, nullptr);
    const QPoint at = canvas->mapFromScene(item->sceneBoundingRect().center());
    // The canvas counts a press near the last one, soon after it, as its second click: an
    // earlier test's press at the same place must not make this one a double click.
    const int doubleClickInterval = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(1);
    QTest::mouseMove(canvas->viewport(), at);
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, at);
    QApplication::setDoubleClickInterval(doubleClickInterval);
    deliverPosted();
    ASSERT_TRUE(engine().editingContext().selectionManager()->isSelected(Station::ARRAY_ID, stationId));
}

// The panel selected by a click on the plan of the Network tab, and the "Edit interface..."
// button its page then shows.
inline void selectPanelAndFindEditButton(Archive::ObjectId stationId, QToolButton*& button)
{
    button = nullptr;
    selectPanelOnNetworkPlan(stationId);
    if (::testing::Test::HasFatalFailure())
        return;
    button = visibleButtonOf(walkthrough_gui_driver::engine().workspaceServices().propertyModels()
                                 ->stationPropertyModel()->action(StationPropertyModel::EditInterfaceAction));
    ASSERT_NE(button, nullptr) << "the station's page offers Edit interface...";
}

// Selects the panel on the plan by a click and opens its interface with the page's
// "Edit interface..." button; the body runs inside the helper, which it leaves open or closed.
inline void editInterface(Archive::ObjectId stationId, const std::function<void(ConfigureTouchStationHelper&)>& body)
{
    QToolButton* button = nullptr;
    selectPanelAndFindEditButton(stationId, button);
    if (::testing::Test::HasFatalFailure())
        return;
    bool ran = false;
    whenTouchStationHelperShows([&](ConfigureTouchStationHelper* shown) {
        QPointer<ConfigureTouchStationHelper> helper = shown;
        const auto cancel = qScopeGuard([&] {
            if (helper && helper->isVisible())
                helper->reject();
        });
        ran = true;
        body(*helper);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    walkthrough_gui_driver::deliverPosted();
    EXPECT_TRUE(ran) << "the helper opened";
}

} // namespace touch_station_gui_test
