// The resource requests of CloudConnection: sites, devices, device details, new devices
// and the three requests of a file upload.

#include <limits>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include "cloud/cloud_connection.h"
#include "cloud/cloud_connection_promise.h"
#include "device_types/device_model.h"

namespace cloud_connection_resources_detail {

QJsonObject attributesOf(const QJsonObject& resource)
{
    return resource.value(QLatin1String("attributes")).toObject();
}

// "fw" for a firmware image, "proj" for anything else.
QString fileTypeId(uint32_t fileType)
{
    return fileType == CloudConnection::FileToUpload::FIRMWARE_FILE ? QStringLiteral("fw") : QStringLiteral("proj");
}

// A whole number within the signed 32-bit range; 0 for anything else.
int32_t wholeInt32(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (number != double(qint64(number)) || number < double(std::numeric_limits<int32_t>::min())
        || number > double(std::numeric_limits<int32_t>::max()))
        return 0;
    return int32_t(number);
}

QJsonObject newDeviceBody(const QString& logicalDeviceName, const QString& siteId)
{
    const QJsonObject meta{{QStringLiteral("logicalDeviceName"), logicalDeviceName}, {QStringLiteral("projectId"), siteId}};
    return QJsonObject{{QStringLiteral("meta"), meta}};
}

// The four credentials of a new device's connection data, joined by ".".
QString deviceKeyOf(const QJsonObject& reply)
{
    const QJsonObject meta = reply.value(QLatin1String("meta")).toObject();
    QStringList parts;
    for (const char* key : {"deviceToken", "cognitoUsername", "cognitoPassword", "userPoolId"})
        parts.append(meta.value(QLatin1String(key)).toString());
    return parts.join(QLatin1Char('.'));
}

} // namespace cloud_connection_resources_detail

Cloud::PromisePtr<std::vector<Cloud::Site>> CloudConnection::queryCloudSites()
{
    using Sites = std::vector<Cloud::Site>;
    return makePromise<Sites>(
        get(QStringLiteral("/users/") + pathSegment(m_userId) + QStringLiteral("/projects")),
        [this](const QJsonObject& reply, const Cloud::PromisePtr<Sites>& promise) {
            Sites sites;
            for (const QJsonValue& element : reply.value(QLatin1String("data")).toArray()) {
                const QJsonObject resource = element.toObject();
                Cloud::Site site{resource.value(QLatin1String("id")).toString(),
                                 cloud_connection_resources_detail::attributesOf(resource)
                                     .value(QLatin1String("name"))
                                     .toString()};
                // The selected site's name is filled in quietly: the site itself is the same.
                if (site.id == m_siteId)
                    m_siteName = site.name;
                sites.push_back(std::move(site));
            }
            promise->resolve(sites);
        });
}

Cloud::PromisePtr<std::vector<Cloud::Device>> CloudConnection::queryCloudDevices()
{
    using Devices = std::vector<Cloud::Device>;
    return makePromise<Devices>(
        get(QStringLiteral("/projects/") + pathSegment(m_siteId) + QStringLiteral("/logical_devices")),
        [](const QJsonObject& reply, const Cloud::PromisePtr<Devices>& promise) {
            Devices devices;
            for (const QJsonValue& element : reply.value(QLatin1String("data")).toArray()) {
                const QJsonObject resource = element.toObject();
                const QJsonObject a = cloud_connection_resources_detail::attributesOf(resource);
                Cloud::Device device;
                device.id = resource.value(QLatin1String("id")).toString();
                device.name = a.value(QLatin1String("name")).toString();
                device.nodeKey = NodeKey::ownModel(deviceTypeFromCode(a.value(QLatin1String("model")).toString()),
                                                   a.value(QLatin1String("serialNumber")).toString());
                device.manufacturer = brandIndexFromManufacturer(a.value(QLatin1String("manufacturerName")).toString());
                device.online = a.value(QLatin1String("online")).toBool(false);
                devices.push_back(std::move(device));
            }
            promise->resolve(devices);
        });
}

Cloud::PromisePtr<Cloud::DeviceDetails> CloudConnection::getDeviceDetails(const QString& deviceId)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("fields[logicalDevices]"), QStringLiteral("reported"));
    return makePromise<Cloud::DeviceDetails>(
        get(QStringLiteral("/logical_devices/") + pathSegment(deviceId), query),
        [](const QJsonObject& reply, const Cloud::PromisePtr<Cloud::DeviceDetails>& promise) {
            const QJsonObject reported = cloud_connection_resources_detail::attributesOf(
                                             reply.value(QLatin1String("data")).toObject())
                                             .value(QLatin1String("reported"))
                                             .toObject();
            Cloud::DeviceDetails details;
            details.firmwareVersion = SoftwareVersion::fromString(
                reported.value(QLatin1String("sw")).toObject().value(QLatin1String("fw")).toString());
            details.channelCapacity = cloud_connection_resources_detail::wholeInt32(reported.value(QLatin1String("if"))
                                                                                        .toObject()
                                                                                        .value(QLatin1String("dmx"))
                                                                                        .toObject()
                                                                                        .value(QLatin1String("ccmax")));
            promise->resolve(details);
        });
}

Cloud::PromisePtr<QString> CloudConnection::createDevice(const QString& logicalDeviceName)
{
    // The four texts are credentials the service issues for the new device: they are
    // handed to the caller only, never kept or logged here.
    return makePromise<QString>(post(QStringLiteral("/logical_devices/connection_data"),
                                     cloud_connection_resources_detail::newDeviceBody(logicalDeviceName, m_siteId)),
                                [](const QJsonObject& reply, const Cloud::PromisePtr<QString>& promise) {
                                    promise->resolve(cloud_connection_resources_detail::deviceKeyOf(reply));
                                });
}

Cloud::PromisePtr<CloudConnection::NewDevice> CloudConnection::createDeviceWithId(const QString& logicalDeviceName)
{
    return makePromise<NewDevice>(post(QStringLiteral("/logical_devices/connection_data"),
                                       cloud_connection_resources_detail::newDeviceBody(logicalDeviceName, m_siteId)),
                                  [](const QJsonObject& reply, const Cloud::PromisePtr<NewDevice>& promise) {
                                      promise->resolve(
                                          {reply.value(QLatin1String("data")).toObject().value(QLatin1String("id")).toString(),
                                           cloud_connection_resources_detail::deviceKeyOf(reply)});
                                  });
}

Cloud::PromisePtr<bool> CloudConnection::deleteDevice(const QString& deviceId)
{
    return makePromise<bool>(deleteResource(QStringLiteral("/logical_devices/") + pathSegment(deviceId)),
                             [](const QJsonObject&, const Cloud::PromisePtr<bool>& promise) { promise->resolve(true); });
}

Cloud::PromisePtr<std::vector<CloudConnection::FileUploadTarget>>
CloudConnection::fileUpload(const QString& deviceId, const std::vector<FileToUpload>& files)
{
    using Targets = std::vector<FileUploadTarget>;
    using cloud_connection_resources_detail::fileTypeId;
    QJsonArray data;
    for (size_t i = 0; i < files.size(); ++i) {
        data.append(QJsonObject{{QStringLiteral("id"), QString::number(i)},
                                {QStringLiteral("fileName"), files[i].fileName},
                                {QStringLiteral("fileTypeId"), fileTypeId(files[i].fileType)}});
    }
    return makePromise<Targets>(
        post(QStringLiteral("/logical_devices/") + pathSegment(deviceId) + QStringLiteral("/file_uploads"),
             QJsonObject{{QStringLiteral("data"), data}}),
        [](const QJsonObject& reply, const Cloud::PromisePtr<Targets>& promise) {
            Targets targets;
            const QJsonArray list = cloud_connection_resources_detail::attributesOf(
                                        reply.value(QLatin1String("data")).toObject())
                                        .value(QLatin1String("files"))
                                        .toArray();
            for (const QJsonValue& element : list) {
                const QJsonObject file = element.toObject();
                targets.push_back({file.value(QLatin1String("bucket")).toString(),
                                   file.value(QLatin1String("path")).toString()});
            }
            promise->resolve(targets);
        });
}

Cloud::PromisePtr<CloudConnection::SignerResponse> CloudConnection::fileUploadSign(const QByteArray& dateTime,
                                                                                   const QByteArray& stringToSign)
{
    QUrlQuery query;
    // Query values are percent-encoded by the URL: a "&" or "=" inside stays a value.
    query.addQueryItem(QStringLiteral("to_sign"),
                       queryValue(QString::fromUtf8(stringToSign)));
    query.addQueryItem(QStringLiteral("datetime"),
                       queryValue(QString::fromUtf8(dateTime)));
    return makePromise<SignerResponse>(get(QStringLiteral("/file_uploads/sign"), query),
                                       [](const QJsonObject& reply, const Cloud::PromisePtr<SignerResponse>& promise) {
                                           const QJsonObject a = cloud_connection_resources_detail::attributesOf(
                                               reply.value(QLatin1String("data")).toObject());
                                           promise->resolve(
                                               {a.value(QLatin1String("signature")).toString().toUtf8(),
                                                a.value(QLatin1String("accessKeyId")).toString().toUtf8()});
                                       });
}

Cloud::PromisePtr<bool> CloudConnection::scheduleFileTransfer(const QString& deviceId,
                                                              const std::vector<FileToUpload>& files)
{
    using cloud_connection_resources_detail::fileTypeId;
    QJsonArray data;
    for (const FileToUpload& file : files) {
        data.append(QJsonObject{
            {QStringLiteral("type"), QStringLiteral("fileUploads")},
            {QStringLiteral("attributes"),
             QJsonObject{{QStringLiteral("fileName"), file.fileName},
                         {QStringLiteral("fileTypeId"), fileTypeId(file.fileType)}}}});
    }
    return makePromise<bool>(
        post(QStringLiteral("/logical_devices/") + pathSegment(deviceId) + QStringLiteral("/file_uploads/transfer"),
             QJsonObject{{QStringLiteral("data"), data}}),
        [](const QJsonObject&, const Cloud::PromisePtr<bool>& promise) { promise->resolve(true); });
}
