#pragma once

#include <functional>

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "../controller_comms_test_settings.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_selection_manager.h"
#include "comms/comms_settings.h"
#include "comms/node_controller.h"
#include "controller_comms_gui_support.h"
#include "event_loop_wait.h"
#include "helper_gui_driver.h"
#include "loopback_comms.h"
#include "tests/app/running_app.h"
#include "widgets/context_widget.h"
#include "widgets/properties/network_context_widget.h"
#include "widgets/properties_widget.h"

// Reaches the controller and the remote devices as a user does: their cards on the Network
// tab, then the buttons of their page in the properties pane, with the application's
// controller table pointed at a stand-in on loop-back.
namespace network_tab_driver {

using controller_comms_gui_support::applyCommsSettings;
using controller_comms_gui_support::nodes;
using running_app::engine;

inline bool isSelected(Archive::ArrayId array, Archive::ObjectId id)
{
    const auto& selection = engine().editingContext().selectionManager()->selection(array);
    return selection.size() > size_t(id) && selection.test(size_t(id)) && selection.count() == 1;
}

// Clicks the cards of the Network tab until the object is selected; false when none does.
inline bool selectOnNetworkTab(Archive::ArrayId array, Archive::ObjectId id)
{
    engine().workspaceServices().contextManager()->setContext(ZelvoContext::Network);
    // Active too, not only shown: a test that showed a window of its own and closed it leaves
    // no window active, and the keys typed into a helper's fields would then reach nothing.
    if (!kit_test::showActive(&helper_gui_driver::window()))
        return false;
    helper_gui_driver::showWindowForPictures();
    helper_gui_driver::deliverPosted();
    NetworkContextWidget* network = helper_gui_driver::window().contextWidget()->selectionContext()->networkContext();
    if (!network)
        return false;
    QAbstractItemView* view = network->view();
    if (!comms_test::waitFor([&] { return network->isVisible() && view->model()->rowCount() > 0; }))
        return false;
    for (int row = 0; row < view->model()->rowCount() && !isSelected(array, id); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        helper_gui_driver::deliverPosted();
    }
    return isSelected(array, id);
}

// The button of the action in the tool bar above a page of the properties pane, once it is
// shown and enabled; null when it never is.
inline QToolButton* pageButton(QWidget* page, QAction* action)
{
    PropertiesWidget* properties = helper_gui_driver::window().propertiesWidget();
    QToolButton* button = nullptr;
    comms_test::waitFor([&] {
        PropertiesContainerWidget* container = properties->stack()->containerOf(page);
        if (!container || !container->toolBar())
            return false;
        button = qobject_cast<QToolButton*>(container->toolBar()->widgetForAction(action));
        return button && button->isVisible() && button->isEnabled();
    });
    return button && button->isVisible() && button->isEnabled() ? button : nullptr;
}

// Clicks the button, then drives the helper it opens (as helper_gui_driver::driveWhenShown).
template <class Helper>
bool runFromButton(QToolButton* button, const std::function<void(Helper&)>& drive)
{
    return helper_gui_driver::driveWhenShown<Helper>(
        [button] { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }, drive);
}

} // namespace network_tab_driver
