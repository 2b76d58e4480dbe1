#pragma once

// The running application's controller table, pointed at the stand-in controller on
// loop-back, or kept off the network again, as the settings of the "ControllerComms" group say.

#include <cstdint>

#include <QtCore/QString>

#include "../controller_comms_test_settings.h"
#include "app/zelvo_app_engine.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "comms/node_controller.h"
#include "comms/remote_site_node_record.h"
#include "output/controller.h"
#include "project/build_info.h"
#include "property_models/controller_property_model.h"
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

// A controller the table knows only through the remote site (online there, not on the
// local network), its identifier made from the stand-in's.
inline NodeKey addRemoteSiteOnlyController(const QString& standInIdentifier)
{
    const NodeKey remote = NodeKey::ownModel(7, QStringLiteral("REMOTE%1").arg(standInIdentifier));
    nodes().onRemoteSiteNodeAdded(remote, 0, BuildInfo::softwareVersion(), 512,
                                  RemoteSiteNodeRecord{"s1", "dev-9", "Entrance", 1, 0});
    nodes().setRemoteSiteStatus(remote, 1);
    return remote;
}

// The project's first controller bound to the controller of `key`, as the window shows it.
inline void bindTheProjectsController(const NodeKey& key)
{
    {
        Archive::EditContext context;
        Archive::edit<Controller>(0)->setSerialNumber(key.identifier(), 0);
        UsageTracker::commitWithUsage(context);
    }
    running_app::engine().workspaceServices().controllerPropertyModel()->refreshFromProject();
}

} // namespace controller_comms_gui_support
