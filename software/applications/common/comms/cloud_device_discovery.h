#pragma once

#include <cstdint>

#include <QtCore/QString>

// What the remote-site service reports of one controller of a site, in the order the
// service gives it. The texts mean nothing to the controller table beyond being shown
// and compared.
struct RemoteSiteNodeRecord
{
    QString siteId;
    QString device;
    QString name;
    uint8_t state = 0;
    uint32_t connection = 0;

    bool operator==(const RemoteSiteNodeRecord&) const = default;
};

// The remote-site device discovery as the controller table sees it. The cloud client
// implements it: it polls the service for the site the user works with and reports each
// controller to NodeController::onRemoteSiteNodeAdded, the polled status to
// NodeController::setRemoteSiteStatus, and a site it stops polling to
// NodeController::onRemoteSiteNodeLost. The table asks for an early poll when a
// controller says its own remote-site connection changed.
class CloudDeviceDiscovery
{
public:
    virtual ~CloudDeviceDiscovery() = default;

    // Poll the service again soon; the answers arrive later through the table's
    // remote-site operations.
    virtual void requestPoll() = 0;
};
