#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include "comms/rdm_types.h"
#include "comms/rdm_universe_comms_interface.h"
#include "output/node_key.h"
#include "output/rdm_device_id.h"
#include "output/rdm_universe_key.h"

class NodeController;
class NodeWatcher;
class QTimer;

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
