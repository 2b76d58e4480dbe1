#pragma once

#include <cstdint>
#include <memory>

#include "archive/archive_ids.h"

class CloudConnection;

// Two project-wide settings: which remote-site connection of the cloud service the project
// uses, and which integration protocol is enabled. The connection's portal and site are
// saved in the project properties; the live connection is held by the project's
// ProjectCloudConnection object, which is never saved. Only one integration protocol is
// enabled at a time. Inside the caller's open edit context; archive errors pass to it.
namespace ZelvoOperations {

// Whether storing the connection (null: none) would change the committed current project:
// its portal, its site or the live connection. The stored site name alone is no change.
bool cloudConnectionDiffers(const std::shared_ptr<CloudConnection>& connection);
// Stores the connection's portal, API domain and site in the project properties and makes
// the project's live connection the given one. Null clears the stored site only.
void setProjectCloudConnection(const std::shared_ptr<CloudConnection>& connection,
                               Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

// Kinds are Integrations::Protocol values (appengine/integration_meta_data.h).
// Sets the enabled flag of the protocol's settings; nothing for kind 0 or an unknown kind.
void setIntegrationEnabled(int32_t kind, bool enabled);
// Disables the current protocol and enables the new one, recording it in the usage
// index; nothing when it is already the current one.
void setIntegrationProtocol(int32_t kind);

} // namespace ZelvoOperations
