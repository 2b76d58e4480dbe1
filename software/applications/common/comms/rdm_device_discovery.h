#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include "comms/rdm_types.h"
#include "output/node_key.h"
#include "output/rdm_device_id.h"
#include "output/rdm_universe_key.h"

class NodeController;
class NodeWatcher;
class QTimer;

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

private:
    void onDeviceFound(const NodeKey& key, const Rdm::UniverseKey& universe, const Rdm::DeviceInfo& info);
    void onDescriptionUpdated(const Rdm::DescriptionKey& key, const QByteArray& text);

    NodeController* m_controller;
    NodeWatcher* m_watcher;
    Rdm::UniverseKey m_universe;
    std::map<Rdm::DescriptionKey, QByteArray> m_descriptions;
};

// One RDM discovery on a universe: whether it can start, its progress through the 48-bit
// UID space (which the controller searches in increasing order), the devices found, and
// its end when the controller reports the last UID or falls silent. GUI thread only.
class RdmDeviceDiscovery : public QObject
{
    Q_OBJECT

public:
    enum Status : int {
        NoController = 0,
        Offline = 1,
        NotLocal = 2,
        NotAuthenticated = 3,
        Ready = 4,
        Discovering = 5,
        Finished = 6,
    };
    Q_ENUM(Status)

    static constexpr int SILENCE_MS = 5000;
    static constexpr int ART_NET_SILENCE_MS = 20000;

    explicit RdmDeviceDiscovery(QObject* parent = nullptr);
    ~RdmDeviceDiscovery() override;

    void setInterface(const std::shared_ptr<RdmUniverseCommsInterface>& comms);
    const std::shared_ptr<RdmUniverseCommsInterface>& interface() const { return m_comms; }
    void start();
    void stop();
    Status status() const { return m_status; }
    // The silence that ends a discovery (tests).
    QTimer* timer() const { return m_timer; }

    // The share of the UID space searched when the search stands at uid, 0 to 100.
    static uint progressOf(const Rdm::DeviceId& uid);

signals:
    void statusChanged(Status status);
    void discoveryProgress(uint progress);
    void deviceDiscovered(Rdm::DeviceInfo deviceInfo);

private:
    void updateStatus();
    void onDeviceReport(const Rdm::DeviceInfo& info);
    void endDiscovery();

    std::shared_ptr<RdmUniverseCommsInterface> m_comms;
    Status m_status = NoController;
    QTimer* m_timer;
};
