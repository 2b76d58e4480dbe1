#pragma once

#include <cstdint>

#include <QtCore/QFlags>
#include <QtCore/QString>

#include "core/software_version.h"
#include "output/node_key.h"

// The records of the remote-site service's answers.
namespace Cloud {

// How a sign-in ended. Failed is also the value of a sign-in whose request failed.
enum class LoginState : int {
    Failed = 0,
    LoggedIn = 1,
    // The account uses a second factor: CloudConnection::twoFactorAuth must follow.
    TwoFactorRequired = 2,
    // The account must first set up its second factor on the service.
    TwoFactorSetupRequired = 3,
};

// One site (the service calls them projects) of the signed-in user.
struct Site
{
    QString id;
    QString name;

    bool operator==(const Site&) const = default;
};

// One logical device of the selected site.
struct Device
{
    QString id;
    QString name;
    // Our own model (kind 0) with the device's serial number as its text.
    NodeKey nodeKey;
    uint8_t manufacturer = 0;
    bool online = false;
};

// The state that one device reports.
struct DeviceDetails
{
    SoftwareVersion firmwareVersion;
    int32_t channelCapacity = 0;
};

// What the signed-in user may do with the files of one device.
enum class DevicePermission : uint32_t {
    FileAdd = 1,
    FileTransfer = 2,
};
Q_DECLARE_FLAGS(DevicePermissions, DevicePermission)

// How a controller stands with the remote site (NodeInfo::remoteSiteFlags).
enum class DeviceStatusFlag : uint32_t {
    Identity = 1,  // the site reports the controller
    Online = 2,    // online through the site
    StateSet = 4,  // the connection state is not 0
    Connected = 8, // the connection state is 3
};
Q_DECLARE_FLAGS(DeviceStatusFlags, DeviceStatusFlag)

} // namespace Cloud

Q_DECLARE_OPERATORS_FOR_FLAGS(Cloud::DevicePermissions)
Q_DECLARE_OPERATORS_FOR_FLAGS(Cloud::DeviceStatusFlags)
