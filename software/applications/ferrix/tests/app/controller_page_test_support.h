#pragma once

#include <functional>

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_context_manager.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_selection_manager.h"
#include "comms/node_controller.h"
#include "controller_comms_gui_support.h"
#include "event_loop_wait.h"
#include "helper_gui_driver.h"
#include "output/controller.h"
#include "property_models/controller_property_model.h"
#include "review_pictures.h"
#include "tests/app/running_app.h"
#include "tests/kit_test_support.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/properties/controller_property_widget.h"

// The project controller's page on the Network tab of the main window, and its buttons as
// a user clicks them.
namespace controller_page_test {

using controller_comms_gui_support::nodes;
using running_app::app;
using running_app::engine;

// A review picture of the helper, named "<name>_<group>" (and the scale).
inline void helperPicture(QWidget* helper, const QString& name, const QString& group)
{
    helper_gui_driver::deliverPosted();
    korvel::test::saveReviewPicture(helper, kit_test::pictureName(name, group));
}

inline bool isAt(HelperWidget& helper, int id)
{
    return helper.currentPageId() == std::optional<HelperPageId>(id);
}

// The page of controller 0, selected on the Network tab of the window shown as large as a
// 1600 x 1000 screen.
inline ControllerPropertyWidget* controllerPage()
{
    engine().workspaceServices().contextManager()->setContext(ZelvoContext::Network);
    engine().editingContext().selectionManager()->clearAll();
    engine().editingContext().selectionManager()->selectObject(Controller::ARRAY_ID, 0,
                                                               SelectionManager::SelectExclusive);
    engine().editingContext().selectionManager()->publishChanges();
    app().mainWindow()->show();
    helper_gui_driver::showWindowForPictures();
    ControllerPropertyWidget* found = nullptr;
    comms_test::waitFor([&] {
        for (ControllerPropertyWidget* page : app().mainWindow()->findChildren<ControllerPropertyWidget*>()) {
            if (page->isVisible())
                found = page;
        }
        return found != nullptr;
    });
    return found;
}

// The visible, enabled button of the page's action: one of the page's own, or one on the
// properties pane's tool bar (the actions beside the heading); null when there is none.
inline QToolButton* actionButton(ControllerPropertyWidget* page, ControllerPropertyModel::ActionId action)
{
    QToolButton* button = page->button(action);
    if (!button) {
        for (QToolButton* candidate : app().mainWindow()->findChildren<QToolButton*>()) {
            if (candidate->defaultAction() == engine().workspaceServices().controllerPropertyModel()->action(action))
                button = candidate;
        }
    }
    return button && button->isVisible() && button->isEnabled() ? button : nullptr;
}

// Clicks the page's button for the action and drives the helper of the type it opens.
template <class Helper>
void runFromControllerPage(ControllerPropertyModel::ActionId action, const std::function<void(Helper&)>& drive)
{
    ControllerPropertyWidget* page = controllerPage();
    ASSERT_NE(page, nullptr);
    QToolButton* button = nullptr;
    ASSERT_TRUE(comms_test::waitFor([&] { return (button = actionButton(page, action)) != nullptr; }))
        << "action " << int(action);
    EXPECT_TRUE(helper_gui_driver::driveWhenShown<Helper>(
        [&] { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }, drive));
}

} // namespace controller_page_test
