#pragma once

#include <cstdint>
#include <optional>

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "comms/net_frame.h"
#include "comms/net_frame_writer.h"
#include "comms/net_records.h"
#include "output/rdm_device_id.h"
#include "output/rdm_universe_key.h"

class NodeKey;
class QDateTime;
struct LiveOutputRecord;

// Builders of the frames the application sends. Each returns the whole frame, exactly
// its total long; every byte a layout does not name is 0.

// Sub-kinds and actions that frames carry at offset 12.
enum class AuthSubKind : uint8_t { AUTH_SESSION = 0, AUTH_LOGIN = 1, AUTH_LOGIN_RESULT = 2, AUTH_INITIALISE = 3 };
enum class LogAction : uint8_t { STOP = 2, START = 5, CLEAR = 8, TEXT = 16 };
enum class RdmSubKind : uint8_t
{
    RDM_DISCOVER = 0,
    RDM_DEVICE_FOUND = 1,
    RDM_IDENTIFY = 2,
    RDM_SET_START_ADDRESS = 3,
    RDM_SET_PERSONALITY = 4,
    RDM_DESCRIPTION = 5,
};
enum class UserAccountSubKind : uint8_t { USER_ADD = 0, USER_REMOVE = 1, USER_MODIFY = 2, USER_SET_GUEST = 3 };

namespace NetFrame {

constexpr int CLOUD_DEVICE_KEY_MAX = 1040;

// A frame of the header alone: IDENTITY_REQUEST (header word 1), TRANSFER_CANCEL,
// STATUS_REQUEST, FORMAT_STORAGE, DOWNLOAD_OVERRIDE_DATABASE, RESOURCE_LIST_REQUEST,
// REMOTE_DEVICE_CONFIG_REQUEST.
QByteArray buildHeaderOnly(NetMessage kind);

struct Credentials
{
    QString userName;
    QByteArray sessionDigest; // keyed with the controller's multicast key
};
QByteArray buildConfigureBySerial(const NodeKey& key, const ControllerSettings& settings,
                                  const std::optional<Credentials>& credentials);
QByteArray buildBeacon(bool on);
QByteArray buildTransferStart(uint8_t transferKind, uint64_t totalSize, QByteArrayView data);
QByteArray buildTransferData(uint8_t transferKind, uint64_t offset, QByteArrayView data);
// The four AUTH_LOGIN forms: with or without a user name, with or without the
// controller's identity (the datagram forms).
QByteArray buildAuthLogin(const std::optional<QString>& userName, const QByteArray& sessionDigest,
                          const std::optional<NodeKey>& identity);
// An empty password is sent as 32 zero bytes with an empty user name.
QByteArray buildAuthInitialise(const QString& userName, const QByteArray& passwordDigest, const NodeKey& identity);
QByteArray buildConfiguration(const ControllerSettings& settings);
// The clock fields are taken as they stand: the caller passes the controller's local time.
QByteArray buildSetClock(const QDateTime& controllerLocalTime);
QByteArray buildLiveOutput(const QUuid& databaseUuid, const LiveOutputRecord& record);
QByteArray buildLiveOutputRelease(const QUuid& databaseUuid);
QByteArray buildLog(LogAction action);
// The body length (bytes after the header) that a DALI command record of this kind
// needs; -1 when the record is too short to tell.
int daliCommandBodyLength(QByteArrayView record);
// Empty when the record is shorter than its kind asks for.
QByteArray buildDaliCommand(uint8_t interfaceByte0, uint8_t interfaceByte1, QByteArrayView record);
QByteArray buildRdmDiscover(const Rdm::UniverseKey& universe, bool start);
QByteArray buildRdmIdentify(const Rdm::UniverseKey& universe, const Rdm::DeviceId& device, bool on);
QByteArray buildRdmSetStartAddress(const Rdm::UniverseKey& universe, const Rdm::DeviceId& device, uint16_t address);
QByteArray buildRdmSetPersonality(const Rdm::UniverseKey& universe, const Rdm::DeviceId& device, uint16_t personality);
QByteArray buildDownloadProject(uint8_t resourceTypeFlags);
QByteArray buildCloudDeviceKey(const QString& deviceKey);
QByteArray buildUserAdd(const QString& userName, uint32_t groups, const QByteArray& passwordDigest);
QByteArray buildUserRemove(const QString& userName);
// Only the given fields are flagged and written.
QByteArray buildUserModify(const QString& userName, const std::optional<QString>& newName,
                           const std::optional<uint32_t>& groups, const std::optional<QByteArray>& passwordDigest);
QByteArray buildUserSetGuest(uint32_t groups);
QByteArray buildRemoteDeviceConfig(const NodeKey& key, const StationDisplaySettings& settings);
// The 7-byte display record at offset 13, as both directions of REMOTE_DEVICE_CONFIG carry it.
void putStationDisplaySettings(FrameWriter& frame, const StationDisplaySettings& settings);

} // namespace NetFrame
