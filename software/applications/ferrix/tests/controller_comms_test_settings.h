#pragma once

#include <cstdint>

#include <QtCore/QSettings>
#include <QtCore/QStringList>

#include "appengine/zelvo_app_engine.h"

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

} // namespace controller_comms_test
