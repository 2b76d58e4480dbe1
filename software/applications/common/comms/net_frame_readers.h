#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "comms/net_frame_builders.h"
#include "comms/net_records.h"
#include "comms/rdm_types.h"
#include "core/software_version.h"

// Readers of the frames the application receives. Every reader checks the kind (and the
// sub-kind where there is one) and that the fields it reads lie inside the frame; a
// frame that fails gives the empty result: 0, 255 for a model byte, an empty text or
// byte array, or no value. Frames are taken as received: their length is their total.
namespace NetFrame {

// COMMAND_RESULT: the kind of the request answered and its result code (0 success).
uint32_t commandResultKind(QByteArrayView frame);
uint32_t commandResultCode(QByteArrayView frame);

// TRANSFER_START or TRANSFER_DATA as received: the data after offset 24 (empty at the
// end of a download, or for a frame of another kind).
QByteArrayView transferData(QByteArrayView frame);

// TRANSFER_START as received: the announced total size of the transfer.
std::optional<uint64_t> transferStartTotal(QByteArrayView frame);

// TRANSFER_ACK: the accepted byte count or a failure code.
std::optional<uint64_t> transferAckValue(QByteArrayView frame);

// AUTHENTICATION.
std::optional<AuthSubKind> authSubKind(QByteArrayView frame);
uint32_t authSessionGroups(QByteArrayView frame);
uint32_t authSessionKey(QByteArrayView frame);
uint32_t authLoginResultGroups(QByteArrayView frame);
constexpr uint32_t AUTH_GROUP_AUTHENTICATED = 4;

// IDENTITY of a controller added by its address.
struct IdentityInfo
{
    uint8_t modelByte = 255;
    uint8_t variant = 0;
    QString identifier;
    SoftwareVersion version;
    uint16_t subnetPrefixLength = 0;
    uint16_t httpPort = 0;
    uint16_t httpsPort = 0;
    uint8_t revision = 1;
    bool uninitialised = false;

    bool operator==(const IdentityInfo&) const = default;
};
// Needs at least 42 bytes; the revision and the uninitialised flag are read only from
// a frame of 44 bytes or more (revision 1 and initialised otherwise).
std::optional<IdentityInfo> readIdentity(QByteArrayView frame);

// STATUS; no value when the feature-code or user counts run past the frame.
std::optional<StatusRecord> readStatus(QByteArrayView frame);

// LOG with action TEXT: the bytes from offset 13 to the end.
std::optional<QByteArray> logText(QByteArrayView frame);

// DALI_REPLY with its two marker bytes right.
struct DaliReply
{
    uint32_t frameWord = 0;
    uint8_t replyByte = 0;
    bool replyFlag = false;

    bool operator==(const DaliReply&) const = default;
};
std::optional<DaliReply> readDaliReply(QByteArrayView frame);

// RDM.
std::optional<RdmSubKind> rdmSubKind(QByteArrayView frame);
std::optional<Rdm::UniverseKey> rdmUniverseKey(QByteArrayView frame);
std::optional<Rdm::DeviceInfo> readRdmDeviceFound(QByteArrayView frame);
std::optional<std::pair<Rdm::DescriptionKey, QByteArray>> readRdmDescription(QByteArrayView frame);

// RESOURCE_LIST: appends the frame's resource UUIDs and gives the more-follows flag; no
// value, and nothing appended, when the count runs past the frame.
std::optional<bool> readResourceList(QByteArrayView frame, QList<QUuid>& resources);

// CLOUD_STATUS: the state of the remote-site connection.
std::optional<uint8_t> cloudStatus(QByteArrayView frame);

// REMOTE_DEVICE_CONFIG: the record at offsets 13 to 19, whatever byte 12 holds.
std::optional<StationDisplaySettings> readRemoteDeviceConfig(QByteArrayView frame);

} // namespace NetFrame
