/*
 * Reads and writes the project's cloud connection, and switches the enabled flag between
 * integration protocols. A candidate connection is compared first with the saved origin and site,
 * then with the live connection object. Storing it writes the same two places in that order and
 * skips the live object when it already matches. A protocol switch disables the recorded kind,
 * records the new one in UsageTracker and enables it, each kind being mapped to its own settings
 * type.
 */
#include "commands/operations/integration_operations.h"

#include "appengine/integration_meta_data.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "cloud/cloud_connection.h"
#include "cloud/project_cloud_connection.h"
#include "dali/dali_integration_settings.h"
#include "integrations/brevan_config_data.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "integrations/mqtt_integration_settings.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "project/project_properties.h"

namespace ZelvoOperations {
namespace integration_operations_detail {

// Two live connections are the same when both are absent or their states are equal.
bool sameConnection(const CloudConnection* first, const CloudConnection* second)
{
    // With at least one side null, comparing the pointers is true only when both are null, so both
    // can be dereferenced below.
    if (!first || !second)
        return first == second;
    return *first == *second;
}

// Settings has to supply a static OBJECT_ID and an enabled member. When the edit yields no object,
// nothing is set and no error is raised here.
template <class Settings>
void setEnabled(bool enabled)
{
    if (auto settings = Archive::edit<Settings>(Settings::OBJECT_ID))
        settings->enabled = enabled;
}

} // namespace integration_operations_detail

using namespace integration_operations_detail;

bool cloudConnectionDiffers(const std::shared_ptr<CloudConnection>& connection)
{
    const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
    const QString storedSite = properties ? properties->cloudSiteId : QString();
    // Clearing counts as a change only while a site is stored. A leftover origin does not matter,
    // since setProjectCloudConnection leaves it in place when it clears.
    if (!connection)
        return !storedSite.isEmpty();
    if (!properties || properties->cloudOrigin != QString::fromLatin1(connection->originDomain())
        || storedSite != connection->siteId())
        return true;
    // Origin and site match by now, so only the connection state can still differ. A missing live
    // object counts as a null connection, which differs from the given one.
    const auto live = Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID);
    return !sameConnection(live ? live->connection.get() : nullptr, connection.get());
}

void setProjectCloudConnection(const std::shared_ptr<CloudConnection>& connection, Archive::DatabaseId databaseId)
{
    if (auto properties = Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID, databaseId)) {
        if (connection) {
            properties->cloudOrigin = QString::fromLatin1(connection->originDomain());
            // Kept with the portal: a reopened project reaches the service where it was left.
            properties->cloudApiDomain = connection->apiDomain();
            properties->cloudSiteId = connection->siteId();
            properties->cloudSiteName = connection->siteName();
        } else {
            // An empty site id alone marks the project as unconnected, which is what
            // cloudConnectionDiffers tests for a null connection.
            properties->cloudSiteId.clear();
        }
    }
    // Compared on a read-only object first, so that an equal connection causes no edit and the
    // connection object already held stays in place.
    const auto live = Archive::getCurrent<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID, databaseId);
    if (live && sameConnection(live->connection.get(), connection.get()))
        return;
    if (auto editable = Archive::edit<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID, databaseId))
        editable->connection = connection;
}

void setIntegrationEnabled(int32_t kind, bool enabled)
{
    switch (kind) {
    case Integrations::SimpleEthernetApi: setEnabled<SimpleEthernetApiSettings>(enabled); break;
    case Integrations::Dali: setEnabled<DaliIntegrationSettings>(enabled); break;
    case Integrations::Narv: setEnabled<BrevanConfigData>(enabled); break;
    case Integrations::Mqtt: setEnabled<MqttIntegrationSettings>(enabled); break;
    case Integrations::EthernetOutput: setEnabled<EthernetOutputIntegrationSettings>(enabled); break;
    default: break;
    }
}

void setIntegrationProtocol(int32_t kind)
{
    const int32_t current = UsageTracker::integrationValue();
    if (kind == current)
        return;
    // The old kind was read before setIntegrationValue replaces it, as it could not be found
    // afterwards. A current kind without settings reaches the default case and disables nothing.
    setIntegrationEnabled(current, false);
    UsageTracker::setIntegrationValue(kind);
    setIntegrationEnabled(kind, true);
}

} // namespace ZelvoOperations
