#include "comms/net_frame_readers.h"

#include <QtCore/QtEndian>

#include "io/fixed_text.h"

namespace NetFrame {

namespace reader_detail {

// A received frame of one kind whose fields are read only when they lie inside it.
class Fields
{
public:
    Fields(QByteArrayView frame, NetMessage kind)
        : m_frame(frame), m_valid(frame.size() >= HEADER_SIZE && isKind(frame, kind))
    {
    }

    bool valid() const { return m_valid; }
    bool holds(qsizetype offset, qsizetype width) const { return m_valid && offset + width <= m_frame.size(); }
    // The frame is of the kind, long enough for a sub-kind byte and carries this one.
    bool hasSubKind(uint8_t subKind) const { return holds(12, 1) && u8(12) == subKind; }

    uint8_t u8(qsizetype offset) const { return uint8_t(m_frame[offset]); }
    uint16_t u16(qsizetype offset) const { return qFromBigEndian<uint16_t>(m_frame.data() + offset); }
    uint32_t u32(qsizetype offset) const { return qFromBigEndian<uint32_t>(m_frame.data() + offset); }
    uint64_t u64(qsizetype offset) const { return qFromBigEndian<uint64_t>(m_frame.data() + offset); }
    uint32_t u32AsStored(qsizetype offset) const { return qFromLittleEndian<uint32_t>(m_frame.data() + offset); }
    uint16_t u16AsStored(qsizetype offset) const { return qFromLittleEndian<uint16_t>(m_frame.data() + offset); }
    QString text(qsizetype offset, int width) const
    {
        return readFixedText(reinterpret_cast<const uint8_t*>(m_frame.data()) + offset, width);
    }
    QUuid uuid(qsizetype offset) const { return QUuid::fromRfc4122(m_frame.sliced(offset, 16)); }
    QByteArrayView bytes(qsizetype offset, qsizetype width) const { return m_frame.sliced(offset, width); }
    qsizetype size() const { return m_frame.size(); }
    Rdm::DeviceId deviceId(qsizetype offset) const { return Rdm::DeviceId{u16(offset), u16(offset + 2), u32(offset + 4)}; }

private:
    QByteArrayView m_frame;
    bool m_valid;
};

} // namespace reader_detail

using reader_detail::Fields;

uint32_t commandResultKind(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::COMMAND_RESULT);
    return fields.holds(12, 4) ? fields.u32(12) : 0;
}

uint32_t commandResultCode(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::COMMAND_RESULT);
    return fields.holds(16, 4) ? fields.u32(16) : 0;
}

QByteArrayView transferData(QByteArrayView frame)
{
    if (frame.size() <= 24 || !(isKind(frame, NetMessage::TRANSFER_START) || isKind(frame, NetMessage::TRANSFER_DATA)))
        return QByteArrayView();
    return frame.sliced(24);
}

std::optional<uint64_t> transferStartTotal(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::TRANSFER_START);
    return fields.holds(16, 8) ? std::optional(fields.u64(16)) : std::nullopt;
}

std::optional<uint64_t> transferAckValue(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::TRANSFER_ACK);
    return fields.holds(16, 8) ? std::optional(fields.u64(16)) : std::nullopt;
}

std::optional<AuthSubKind> authSubKind(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::AUTHENTICATION);
    return fields.holds(12, 1) ? std::optional(AuthSubKind(fields.u8(12))) : std::nullopt;
}

uint32_t authSessionGroups(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::AUTHENTICATION);
    return fields.hasSubKind(uint8_t(AuthSubKind::AUTH_SESSION)) && fields.holds(13, 4) ? fields.u32(13) : 0;
}

uint32_t authSessionKey(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::AUTHENTICATION);
    return fields.hasSubKind(uint8_t(AuthSubKind::AUTH_SESSION)) && fields.holds(17, 4) ? fields.u32(17) : 0;
}

uint32_t authLoginResultGroups(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::AUTHENTICATION);
    return fields.hasSubKind(uint8_t(AuthSubKind::AUTH_LOGIN_RESULT)) && fields.holds(13, 4) ? fields.u32(13) : 0;
}

std::optional<IdentityInfo> readIdentity(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::IDENTITY);
    if (!fields.holds(40, 2))
        return std::nullopt;
    IdentityInfo info;
    info.modelByte = fields.u8(13);
    info.variant = fields.u8(15);
    info.identifier = fields.text(16, IDENTIFIER_WIDTH);
    uint8_t build = fields.u8(35);
    if (build >= 1 && build <= 63) // a stage number without a stage
        build = 0;
    info.version = SoftwareVersion(fields.u8(32), fields.u8(33), fields.u8(34), build);
    info.subnetPrefixLength = fields.u16(36);
    info.httpPort = fields.u16(38);
    info.httpsPort = fields.u16(40);
    if (fields.holds(43, 1)) {
        info.revision = fields.u8(42);
        info.uninitialised = fields.u8(43) != 0;
    }
    return info;
}

std::optional<StatusRecord> readStatus(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::STATUS);
    if (!fields.holds(0, 232))
        return std::nullopt;
    const int codeCount = fields.u8(229);
    const int userCount = fields.u8(230);
    const qsizetype usersOffset = 232 + 2 * codeCount;
    if (!fields.holds(usersOffset, qsizetype(32) * userCount))
        return std::nullopt;

    StatusRecord status;
    status.configuration = fields.u32(12);
    status.patchCapacity = fields.u32(16);
    status.value64a = fields.u64(20);
    status.byte1 = fields.u8(28);
    status.byte2 = fields.u8(29);
    status.timeZoneOffset = int16_t(fields.u16(30));
    status.clock = fields.u64(32);
    status.gateway = fields.u32(40);
    status.values[0] = fields.u32(44);
    status.values[1] = fields.u32(48);
    status.values[4] = fields.u32(52);
    status.values[2] = fields.u32(56);
    status.values[3] = fields.u32(60);
    status.projectId = fields.uuid(64);
    status.projectName = fields.text(80, 128);
    status.value32 = fields.u32(208);
    status.value64c = fields.u64(212);
    status.values[5] = fields.u32(220);
    status.value64b = fields.u32(224);
    status.byte3 = fields.u8(228);
    status.testMode = fields.u8(231);
    status.featureCodes.reserve(codeCount);
    for (int i = 0; i < codeCount; ++i)
        status.featureCodes.append(fields.u16AsStored(232 + 2 * i));
    for (int i = 0; i < userCount; ++i) {
        const qsizetype entry = usersOffset + 32 * i;
        status.users.emplace(fields.text(entry, USER_NAME_WIDTH), fields.u32AsStored(entry + USER_NAME_WIDTH));
    }
    return status;
}

std::optional<QByteArray> logText(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::LOG);
    if (!fields.hasSubKind(uint8_t(LogAction::TEXT)))
        return std::nullopt;
    return fields.bytes(13, fields.size() - 13).toByteArray();
}

std::optional<DaliReply> readDaliReply(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::DALI_REPLY);
    if (!fields.holds(20, 1) || fields.u8(12) != 6 || fields.u8(20) != 0)
        return std::nullopt;
    return DaliReply{fields.u32(14), fields.u8(18), fields.u8(19) != 0};
}

std::optional<RdmSubKind> rdmSubKind(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::RDM);
    return fields.holds(12, 1) ? std::optional(RdmSubKind(fields.u8(12))) : std::nullopt;
}

std::optional<Rdm::UniverseKey> rdmUniverseKey(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::RDM);
    if (!fields.holds(13, 6))
        return std::nullopt;
    return Rdm::UniverseKey::fromStreamed(int16_t(fields.u16(13)), int32_t(fields.u32(15)));
}

std::optional<Rdm::DeviceInfo> readRdmDeviceFound(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::RDM);
    if (!fields.hasSubKind(uint8_t(RdmSubKind::RDM_DEVICE_FOUND)) || !fields.holds(37, 4))
        return std::nullopt;
    Rdm::DeviceInfo info;
    info.id = fields.deviceId(19);
    info.deviceModelId = fields.u16(27);
    info.currentPersonality = fields.u8(29);
    info.personalityCount = fields.u8(30);
    info.dmxFootprint = fields.u16(31);
    info.dmxStartAddress = fields.u16(33);
    info.deviceFlags = fields.u16(35);
    info.softwareVersionId = fields.u32(37);
    return info;
}

std::optional<std::pair<Rdm::DescriptionKey, QByteArray>> readRdmDescription(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::RDM);
    if (!fields.hasSubKind(uint8_t(RdmSubKind::RDM_DESCRIPTION)) || !fields.holds(31, 32))
        return std::nullopt;
    const Rdm::DeviceVariant variant(fields.u16(19), fields.u16(21), fields.u32(23));
    std::optional<uint8_t> personality;
    if (fields.u8(29) == 0)
        personality = fields.u8(30);
    return std::pair(Rdm::DescriptionKey(variant, fields.u16(27), personality), fields.bytes(31, 32).toByteArray());
}

std::optional<bool> readResourceList(QByteArrayView frame, QList<QUuid>& resources)
{
    const Fields fields(frame, NetMessage::RESOURCE_LIST);
    if (!fields.holds(13, 1))
        return std::nullopt;
    const int count = fields.u8(12);
    if (!fields.holds(14, qsizetype(16) * count))
        return std::nullopt;
    for (int i = 0; i < count; ++i)
        resources.append(fields.uuid(14 + 16 * i));
    return fields.u8(13) != 0;
}

std::optional<uint8_t> cloudStatus(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::CLOUD_STATUS);
    return fields.holds(12, 1) ? std::optional(fields.u8(12)) : std::nullopt;
}

std::optional<StationDisplaySettings> readRemoteDeviceConfig(QByteArrayView frame)
{
    const Fields fields(frame, NetMessage::REMOTE_DEVICE_CONFIG);
    if (!fields.holds(13, 7))
        return std::nullopt;
    return StationDisplaySettings{fields.u8(13), fields.u8(14), fields.u8(15), fields.u16(16), fields.u16(18)};
}

} // namespace NetFrame
