#pragma once

#include <cstdint>

#include <QtCore/QSettings>
#include <QtCore/QStringList>

#include "app/zelvo_app_engine.h"
#include "comms/comms_settings.h"
#include "comms/node_controller.h"
#include "loopback_comms.h"

// The engine starts its controller table with the settings of its group. Tests keep that
// table off every real network: by default no interface takes part and nothing is sent
// anywhere but loop-back; a test that runs a stand-in controller points discovery at it.
namespace controller_comms_test {

inline void writeCommsSettings(QSettings& settings, const QStringList& interfaces, uint16_t discoveryPort)
{
    settings.beginGroup(ZelvoAppEngine::controllerCommsSettingsGroup());
    settings.setValue(QStringLiteral("destination"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("port"), uint(discoveryPort));
    settings.setValue(QStringLiteral("interfaces"), interfaces);
    settings.setValue(QStringLiteral("sessionGroup"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("deviceBroadcast"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("firstSessionPort"), 0);
    settings.setValue(QStringLiteral("sessionPortCount"), 1);
    settings.endGroup();
}

// No interface is named "none": the table opens no discovery or session socket.
inline void keepOffNetwork(QSettings& settings)
{
    writeCommsSettings(settings, QStringList{QStringLiteral("none")}, 9);
}

// Discovery to a stand-in controller on loop-back.
inline void pointAtLoopback(QSettings& settings, uint16_t discoveryPort)
{
    writeCommsSettings(settings, QStringList{QStringLiteral("lo")}, discoveryPort);
}

// Makes the table lose every node it has heard from, as a table that starts afresh knows
// none. The tests of a suite share the engine's table (one process runs the suite), and a
// stand-in left in it would be taken up again by the next test only at the table's next
// sweep, seconds later. The table reads the system's clock again afterwards.
inline void loseEveryNode(NodeController& nodes)
{
    const int64_t later = nodes.now() + NodeController::REMOTE_SITE_PRESENCE_MS + 1;
    nodes.setTickSource([later] { return later; });
    nodes.sweepNodes();
    nodes.setTickSource({});
}

// Restarts the table with the group's settings, pointed at a stand-in on loop-back (or kept
// off the network, having lost the nodes of the test that ends), seeing only the loop-back
// interface.
inline void restartTable(NodeController& nodes, uint16_t discoveryPort, bool onLoopback)
{
    QSettings settings;
    if (onLoopback)
        pointAtLoopback(settings, discoveryPort);
    else
        keepOffNetwork(settings);
    settings.beginGroup(ZelvoAppEngine::controllerCommsSettingsGroup());
    const CommsSettings comms = CommsSettings::read(settings);
    settings.endGroup();
    nodes.stop();
    if (!onLoopback)
        loseEveryNode(nodes);
    nodes.setSettings(comms);
    nodes.interfaceMonitor().setInterfaceSource(&loopback_comms::loopbackInterfaces);
    nodes.start();
}

} // namespace controller_comms_test
