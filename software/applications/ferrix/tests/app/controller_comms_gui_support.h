#pragma once

// Points the running application's controller table at the stand-in controller on loop-back,
// or keeps it off the network again, as the settings of the "ControllerComms" group say.

#include <cstdint>

#include "../controller_comms_test_settings.h"
#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"

namespace controller_comms_gui_support {

inline void applyCommsSettings(uint16_t discoveryPort, bool onLoopback)
{
    controller_comms_test::restartTable(*ZelvoApp::applicationInstance->engine()->deviceServices().nodeController(),
                                                  discoveryPort, onLoopback);
}

} // namespace controller_comms_gui_support
