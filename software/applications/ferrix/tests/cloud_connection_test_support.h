#pragma once

#include <memory>

#include <QtCore/QString>

#include "cloud/cloud_connection.h"

namespace cloud_test {

// A shared connection to a site of a fixed portal, as the cloud helper hands one over.
inline std::shared_ptr<CloudConnection> connection(const QString& siteId, const QString& siteName)
{
    auto made = std::make_unique<CloudConnection>();
    made->setOriginDomain(QByteArrayLiteral("portal.example.com"));
    made->setApiDomain(QStringLiteral("api.example.com"));
    made->setSite(siteId, siteName);
    return shareCloudConnection(std::move(made));
}

} // namespace cloud_test
