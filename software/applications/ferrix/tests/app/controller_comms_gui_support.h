#pragma once

// Points the running application's controller table at the stand-in controller on loop-back,
// or keeps it off the network again, as the settings of the "ControllerComms" group say.

#include <cstdint>

#include <QtCore/QSettings>

#include "../controller_comms_test_settings.h"
#include "appengine/zelvo_app.h"
#include "appengine/zelvo_app_engine.h"
#include "comms/comms_settings.h"
#include "comms/node_controller.h"
#include "loopback_comms.h"

namespace controller_comms_gui_support {

inline void applyCommsSettings(uint16_t discoveryPort, bool onLoopback)
{
    QSettings settings;
    if (onLoopback)
        controller_comms_test::pointAtLoopback(settings, discoveryPort);
    else
        controller_comms_test::keepOffNetwork(settings);
    settings.beginGroup(ZelvoAppEngine::controllerCommsSettingsGroup());
    const CommsSettings comms = CommsSettings::read(settings);
    settings.endGroup();
    NodeController& nodes = *ZelvoApp::applicationInstance->engine()->nodeController();
    nodes.stop();
    nodes.setSettings(comms);
    nodes.interfaceMonitor().setInterfaceSource(&loopback_comms::loopbackInterfaces);
    nodes.start();
}

} // namespace controller_comms_gui_support
