#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

#include "comms/rdm_types.h"
#include "output/node_key.h"
#include "output/rdm_device_id.h"
#include "output/rdm_universe_key.h"

class NodeController;
class NodeWatcher;

// RDM on one universe of one controller: sends the requests for that universe, passes on
// the controller's device reports for it alone and keeps the description texts of device
// models and personalities (from every controller: they belong to the device variant, not
// the universe). GUI thread only.
class RdmUniverseCommsInterface : public QObject
{
    Q_OBJECT

public:
    explicit RdmUniverseCommsInterface(NodeController* controller, QObject* parent = nullptr);
    ~RdmUniverseCommsInterface() override;

    NodeWatcher* watcher() const { return m_watcher; }
    void setNodeKey(const NodeKey& key);
    const NodeKey& nodeKey() const;
    void setUniverseKey(const Rdm::UniverseKey& universe) { m_universe = universe; }
    const Rdm::UniverseKey& universeKey() const { return m_universe; }

    // False for a universe kind without RDM (1, 4 and 128 have it) or when nothing went out.
    bool startDiscovery();
    bool stopDiscovery();
    void identify(const Rdm::DeviceId& uid, bool on);
    // address is 0-based; the device is sent and told address + 1.
    bool setDeviceStartAddress(const Rdm::DeviceId& uid, uint address);
    bool setPersonality(const Rdm::DeviceId& uid, uint personality);
    // A null text when not known yet.
    QString modelDescription(const Rdm::DeviceVariant& variant) const;
    // The personality number when not known yet.
    QString personalityDescription(const Rdm::DeviceVariant& variant, uint personality) const;

signals:
    void nodeChanged();
    void deviceDiscovered(Rdm::DeviceInfo info);
    void deviceStartAddressChanged(Rdm::DeviceId uid, uint address);
    void devicePersonalityChanged(Rdm::DeviceId uid, uint personality);
    void devicePersonalityDescriptionChanged(Rdm::DeviceVariant variant, uint personality);
    void deviceModelDescriptionChanged(Rdm::DeviceVariant variant);

protected:
    // Writes one RDM frame to the watched controller's session; false when nothing went
    // out (no session). The setters announce a change only when their frame went out.
    virtual bool sendFrame(const QByteArray& frame);

private:
    void onDeviceFound(const NodeKey& key, const Rdm::UniverseKey& universe, const Rdm::DeviceInfo& info);
    void onDescriptionUpdated(const Rdm::DescriptionKey& key, const QByteArray& text);

    NodeController* m_controller;
    NodeWatcher* m_watcher;
    Rdm::UniverseKey m_universe;
    std::map<Rdm::DescriptionKey, QString> m_descriptions;
};

Q_DECLARE_METATYPE(Rdm::DeviceVariant)
