#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

#include "comms/rdm_types.h"
#include "output/rdm_device_id.h"
#include "output/rdm_universe_key.h"

class NodeController;
class NodeWatcher;

// RDM access to the devices of one universe of one controller: identify, personality and
// start-address requests, and the description texts the controller reported, cached by
// device variant. The controller is the one its NodeWatcher follows. GUI thread only; the
// requests wait for the controller's answer in a nested event loop.
class RdmUniverseCommsInterface : public QObject
{
    Q_OBJECT

public:
    explicit RdmUniverseCommsInterface(NodeController* controller, QObject* parent = nullptr);
    ~RdmUniverseCommsInterface() override;

    NodeWatcher* nodeWatcher() const { return m_watcher; }
    const Rdm::UniverseKey& universeKey() const { return m_universe; }
    void setUniverseKey(const Rdm::UniverseKey& universe) { m_universe = universe; }

    // DEVICE_MODEL_DESCRIPTION of the device's variant; empty when none is known.
    QString modelDescription(const Rdm::DeviceInfo& device) const;
    // DMX_PERSONALITY_DESCRIPTION of a personality of the device's variant; the number as
    // text when none is known.
    QString personalityDescription(const Rdm::DeviceInfo& device, uint personality) const;

    // True, with the change announced, when the controller took the request.
    bool setDevicePersonality(const Rdm::DeviceInfo& device, uint personality);
    // The address counts from 0; the device and the announcement count from 1.
    bool setDeviceStartAddress(const Rdm::DeviceInfo& device, uint address);
    void setIdentify(const Rdm::DeviceId& device, bool on);

signals:
    void deviceStartAddressChanged(Rdm::DeviceId uid, uint address);
    void devicePersonalityChanged(Rdm::DeviceId uid, uint personality);
    void devicePersonalityDescriptionChanged(Rdm::DeviceVariant variant, uint personality);
    void deviceModelDescriptionChanged(Rdm::DeviceVariant variant);

protected:
    // Sends one RDM frame to the watched controller; NodeController's request result.
    virtual int sendRequest(const QByteArray& frame);

private:
    void onDescription(const Rdm::DescriptionKey& key, const QByteArray& text);

    NodeController* m_controller;
    NodeWatcher* m_watcher;
    Rdm::UniverseKey m_universe;
    std::map<Rdm::DescriptionKey, QString> m_descriptions;
};

Q_DECLARE_METATYPE(Rdm::DeviceVariant)
