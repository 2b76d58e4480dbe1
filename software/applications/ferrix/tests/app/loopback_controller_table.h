#pragma once

#include <cstdint>

#include <QtCore/QSettings>

#include "../controller_comms_test_settings.h"
#include "comms/comms_settings.h"
#include "comms/node_controller.h"
#include "loopback_comms.h"

namespace loopback_controller_table {

// Restarts the application's controller table with discovery pointed at a stand-in
// controller on loop-back (the loop-back interface reports no multicast, so the table is
// given it as its interface source), or kept off every network again.
inline void applyCommsSettings(NodeController& nodes, uint16_t discoveryPort, bool onLoopback)
{
    QSettings settings;
    if (onLoopback)
        controller_comms_test::pointAtLoopback(settings, discoveryPort);
    else
        controller_comms_test::keepOffNetwork(settings);
    settings.beginGroup(ZelvoAppEngine::controllerCommsSettingsGroup());
    const CommsSettings comms = CommsSettings::read(settings);
    settings.endGroup();
    nodes.stop();
    nodes.setSettings(comms);
    nodes.interfaceMonitor().setInterfaceSource(&loopback_comms::loopbackInterfaces);
    nodes.start();
}

} // namespace loopback_controller_table
