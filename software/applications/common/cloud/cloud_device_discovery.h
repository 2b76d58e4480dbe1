#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include "cloud/cloud_connection.h"

class NodeController;

// Finds the controllers of a remote site through the service, which the LAN discovery
// cannot reach: while the connection is connected to a site it lists the site's devices
// every minute, asks for each one's reported state and registers the controllers with
// NodeController, then hands it their permissions. Dropping the site (or this object)
// drops the site's controllers from the table. GUI thread only.
class CloudDeviceDiscovery : public QObject
{
public:
    static constexpr int POLL_INTERVAL_MS = 60000;

    // The connection must outlive the discovery.
    CloudDeviceDiscovery(CloudConnection* connection, NodeController* nodeController, QObject* parent = nullptr);
    ~CloudDeviceDiscovery() override;

    // Lists the devices now.
    void poll();

    bool isPolling() const { return m_pollTimer.isActive(); }
    const QString& siteId() const { return m_siteId; }

private:
    void onConnectedToSiteChanged(bool connected);
    void onPollRequested();
    void parseCloudDevices(const std::vector<Cloud::Device>& devices);

    CloudConnection* m_connection;
    NodeController* m_nodeController;
    QString m_siteId;
    QTimer m_pollTimer;
    Cloud::PromisePtr<std::vector<Cloud::Device>> m_deviceListPromise;
};
