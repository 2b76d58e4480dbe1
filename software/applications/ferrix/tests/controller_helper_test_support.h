#pragma once

#include <functional>

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>

#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "comms/comms_settings.h"
#include "comms/node_controller.h"
#include "controller_comms_test_settings.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "loopback_comms.h"

namespace controller_helper_test {

// The stand-in controller, listening before the engine exists so that the engine's
// settings can name its port; user "alice" with password "s3cret".
struct ListeningFake
{
    ListeningFake()
    {
        listening = fake.listenForSessions() && fake.listenForDatagrams() && fake.listenForDiscovery();
        fake.addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
        QSettings settings;
        controller_comms_test::pointAtLoopback(settings, fake.discoveryPort());
    }
    ~ListeningFake()
    {
        QSettings settings;
        controller_comms_test::keepOffNetwork(settings);
    }
    FakeController fake;
    bool listening = false;
};

// Restarts the engine's controller table on loop-back with the fake's discovery port, or
// off the network again.
inline void applyCommsSettings(NodeController& nodes, uint16_t discoveryPort, bool onLoopback)
{
    controller_comms_test::restartTable(nodes, discoveryPort, onLoopback);
}

// The modal helper of the kind once it shows a page. A helper lies over the main window
// and is visible only while that window is; every helper of the kind is looked at, not the
// first one found. One that never shows a page is closed, so that its modal loop ends and
// the test fails rather than hangs.
template <class Helper>
Helper* shownHelper()
{
    Helper* shown = nullptr;
    const bool found = comms_test::waitFor([&] {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* helper = qobject_cast<Helper*>(widget);
            if (helper && helper->isVisible() && helper->currentPageId().has_value()) {
                shown = helper;
                return true;
            }
        }
        return false;
    });
    if (found)
        return shown;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* helper = qobject_cast<Helper*>(widget); helper && !helper->isHidden())
            helper->reject();
    }
    return nullptr;
}

// Triggers the page action (what its button does) and hands the modal helper of the kind
// to the body once it shows a page; whatever the body leaves open is closed. The main
// window is shown meanwhile, as it is in the program: over a hidden one the helper would
// never be visible, and the body's checks of its visibility would hold for nothing.
template <class Helper>
void runHelperFromAction(QAction* action, const std::function<void(Helper&)>& body)
{
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    QWidget* window = ZelvoGui::mainWindow();
    const bool showsWindow = window && !window->isVisible();
    if (showsWindow)
        window->show();
    bool ran = false;
    QTimer::singleShot(0, [&] {
        Helper* helper = shownHelper<Helper>();
        if (!helper)
            return;
        ran = true;
        body(*helper);
        if (helper->isVisible())
            helper->reject();
    });
    action->trigger();
    if (showsWindow)
        window->hide();
    EXPECT_TRUE(ran) << "the helper was not shown";
}

} // namespace controller_helper_test
