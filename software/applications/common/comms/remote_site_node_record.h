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
