// Which file operations the signed-in user may carry out on the devices of the selected
// site: three queries (site, tenant, devices) in parallel, merged into one answer.

#include <atomic>
#include <mutex>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include "cloud/cloud_connection.h"
#include "cloud/cloud_connection_promise.h"

namespace cloud_device_permissions_detail {

using Permission = Cloud::DevicePermission;
using Permissions = Cloud::DevicePermissions;
using QueryType = CloudConnection::QueryType;

// The grants of one call's three queries.
struct AllPermissions
{
    // Flags that hold for every device through the site. They start empty, and only the Project
    // query writes them, as only the Tenant query writes the field below.
    Permissions project;
    Permissions tenant;
    // Flags granted to single devices. The map is filled with the requested ids before the queries
    // go out.
    std::map<QString, Permissions> devices;
    // Held while the Resources query writes devices; project and tenant are written without it.
    std::mutex mutex;
};

// The service's permission names, with the flag each one grants.
struct PermissionName
{
    const char* name;
    Permission flag;
};
// Each of the three replies is searched for every row, so a new row is picked up at all levels
// without further code.
constexpr PermissionName permissionNames[] = {
    {"logical_device:file:add", Permission::FileAdd},
    {"logical_device:file:transfer", Permission::FileTransfer},
};

// Resource id to allowed, for one permission name, as far as it concerns the user (or
// every user, "*"). A later entry for the same resource overwrites an earlier one.
std::map<QString, bool> grantsOf(const QJsonObject& data, const char* permissionName, const QString& userId)
{
    // Stays empty when the reply lacks the permission name, since missing JSON members read as
    // empty objects and arrays. The merge functions then change nothing.
    std::map<QString, bool> grants;
    const QJsonArray resources =
        data.value(QLatin1String(permissionName)).toObject().value(QLatin1String("resources")).toArray();
    for (const QJsonValue& entryValue : resources) {
        const QJsonObject entry = entryValue.toObject();
        const QString resourceId = entry.value(QLatin1String("resource_id")).toString();
        const QJsonValue resourceType = entry.value(QLatin1String("resource_type"));
        if (!resourceType.isString() || resourceType.toString() != QLatin1String("logical_device")
            || resourceId.isEmpty())
            continue;
        for (const QJsonValue& recipientValue : entry.value(QLatin1String("recipients")).toArray()) {
            const QJsonObject recipient = recipientValue.toObject();
            const QJsonValue recipientType = recipient.value(QLatin1String("recipient_type"));
            if (!recipientType.isString() || recipientType.toString() != QLatin1String("user"))
                continue;
            const QString recipientId = recipient.value(QLatin1String("recipient_id")).toString();
            // The order of recipients decides: "*" with true followed by the user's own id with
            // false gives false, and the reverse order gives true. An entry without a boolean
            // "allowed" counts as false.
            if (recipientId == userId || recipientId == QLatin1String("*"))
                grants[resourceId] = recipient.value(QLatin1String("allowed")).toBool(false);
        }
    }
    return grants;
}

// A grant for every device ("*") sets or clears the level's flag; without one the flag
// keeps its value.
void mergeLevel(Permissions& level, const std::map<QString, bool>& grants, Permission flag)
{
    // Only the "*" entry matters at the site and tenant levels; grants that name a single device
    // there are passed over.
    const auto all = grants.find(QStringLiteral("*"));
    if (all != grants.end())
        level.setFlag(flag, all->second);
}

void mergeDevices(AllPermissions& all, const std::map<QString, bool>& grants, Permission flag)
{
    // An id that was not asked for gets a new entry here, so the answer can hold more ids than the
    // request. Clearing one flag leaves the device's other flag as it was.
    for (const auto& [id, allowed] : grants)
        all.devices[id].setFlag(flag, allowed);
}

} // namespace cloud_device_permissions_detail

Cloud::PromisePtr<CloudConnection::PermissionMap>
CloudConnection::getDevicePermissions(const std::vector<QString>& deviceIds)
{
    using namespace cloud_device_permissions_detail;
    // This promise has no reply of its own. The three count-off callbacks keep it alive, so a
    // caller may set the callback on the returned pointer and let go of it, and doing so aborts
    // none of the queries.
    auto result = std::make_shared<Cloud::Promise<PermissionMap>>();
    auto all = std::make_shared<AllPermissions>();
    // Puts every requested device into the answer, even one that no reply mentions; it then
    // carries just the site and tenant flags.
    for (const QString& id : deviceIds)
        all->devices.emplace(id, Permissions());
    auto errors = std::make_shared<QStringList>();
    // Must equal the number of query types in the loop below: a higher count would never reach the
    // end, a lower one would answer before the last merge.
    auto countdown = std::make_shared<std::atomic<uint8_t>>(3);

    for (QueryType type : {QueryType::Project, QueryType::Tenant, QueryType::Resources}) {
        // The parser of the query merges into the shared record; the callback counts the
        // query off whether it succeeded or not.
        const Parser<QueryType> merge = [this, type, all](const QJsonObject& reply,
                                                          const Cloud::PromisePtr<QueryType>& promise) {
            const QJsonObject data = reply.value(QLatin1String("data")).toObject();
            for (const PermissionName& permission : permissionNames) {
                const std::map<QString, bool> grants = grantsOf(data, permission.name, m_userId);
                if (type == QueryType::Project) {
                    mergeLevel(all->project, grants, permission.flag);
                } else if (type == QueryType::Tenant) {
                    mergeLevel(all->tenant, grants, permission.flag);
                } else {
                    const std::lock_guard<std::mutex> lock(all->mutex);
                    mergeDevices(*all, grants, permission.flag);
                }
            }
            // Comes after the merging because it runs the count-off: when the last query is
            // counted, its grants are already in the record. The type is passed only to have a
            // value; the callback ignores it.
            promise->resolve(type);
        };
        const auto countOff = [result, all, errors, countdown](QueryType, const QString& error) {
            // The same error text from several queries is reported once.
            if (!error.isEmpty() && !errors->contains(error))
                errors->append(error);
            // fetch_sub returns the value before the subtraction, so the three calls see 3, 2 and
            // 1, and the one that sees 1 goes on to build the answer.
            if (countdown->fetch_sub(1) != 1)
                return;
            PermissionMap permissions;
            // The levels are united, so a denial for one device does not take back a site or
            // tenant grant. With site flags 1, device flags 2 and tenant flags 0 the result is 3;
            // with device flags 0 it is still 1.
            for (const auto& [id, flags] : all->devices)
                permissions.emplace(id, all->project | flags | all->tenant);
            // When some queries failed, the callback gets the flags of the others together with a
            // non-empty error text; CloudDeviceDiscovery drops such an answer whole.
            if (result->callback)
                result->callback(permissions, errors->join(QLatin1String(", ")));
        };
        // then() holds the otherwise temporary promise while its reply exists and this connection
        // lives. Without that reference the promise would be destroyed at the end of the statement
        // and abort its reply.
        makePromise<QueryType>(permissionQuery(type, deviceIds), merge)->then(this, countOff);
    }
    return result;
}

// All three queries ask about the same user and resource type and differ only in scope: the site
// by its id, the tenant without an id, or the listed devices.
QNetworkReply* CloudConnection::permissionQuery(QueryType type, const std::vector<QString>& deviceIds)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("recipientType"), QStringLiteral("user"));
    query.addQueryItem(QStringLiteral("recipientIds[]"), queryValue(m_userId));
    query.addQueryItem(QStringLiteral("resourceType"), QStringLiteral("logical_device"));
    switch (type) {
    case QueryType::Project:
        query.addQueryItem(QStringLiteral("context"), QStringLiteral("project"));
        query.addQueryItem(QStringLiteral("contextId"), queryValue(m_siteId));
        break;
    case QueryType::Tenant:
        query.addQueryItem(QStringLiteral("context"), QStringLiteral("tenant"));
        break;
    case QueryType::Resources:
        // One item per device under the same key, so two ids give two resourceIds[] items and an
        // empty list gives none.
        for (const QString& id : deviceIds)
            query.addQueryItem(QStringLiteral("resourceIds[]"), queryValue(id));
        break;
    }
    return get(QStringLiteral("/permissions/get_cumulated"), query);
}
