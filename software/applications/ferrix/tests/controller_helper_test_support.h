#pragma once

#include <functional>

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>

#include "appengine/zelvo_app_engine.h"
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

// Triggers the page action (what its button does) and hands the modal helper of the kind
// to the body once it shows a page; whatever the body leaves open is closed.
template <class Helper>
void runHelperFromAction(QAction* action, const std::function<void(Helper&)>& body)
{
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    bool ran = false;
    QTimer::singleShot(0, [&] {
        Helper* helper = nullptr;
        comms_test::waitFor([&] {
            for (QWidget* widget : QApplication::allWidgets()) {
                if ((helper = qobject_cast<Helper*>(widget)))
                    return helper->isVisible() && helper->currentPageId().has_value();
            }
            return false;
        });
        if (!helper)
            return;
        ran = true;
        body(*helper);
        if (helper->isVisible())
            helper->reject();
    });
    action->trigger();
    EXPECT_TRUE(ran) << "the helper was not shown";
}

} // namespace controller_helper_test
