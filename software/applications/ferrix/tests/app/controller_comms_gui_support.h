#pragma once

// The running application's controller table, pointed at the stand-in controller on
// loop-back, or kept off the network again, as the settings of the "ControllerComms" group say.

#include <cstdint>

#include "../controller_comms_test_settings.h"
#include "app/zelvo_app_engine.h"
#include "comms/node_controller.h"
#include "tests/app/running_app.h"

namespace controller_comms_gui_support {

inline NodeController& nodes()
{
    return *running_app::engine().deviceServices().nodeController();
}

// Discovery to the stand-in's port on loop-back, or (onLoopback false) off every network.
inline void applyCommsSettings(uint16_t discoveryPort, bool onLoopback)
{
    controller_comms_test::restartTable(nodes(), discoveryPort, onLoopback);
}

} // namespace controller_comms_gui_support
