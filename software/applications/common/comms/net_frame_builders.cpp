#include "comms/net_frame_builders.h"
#include "comms/net_frame_writer.h"

#include <algorithm>
#include <cstring>

#include <QtCore/QDateTime>
#include <QtCore/QtEndian>

#include "io/fixed_text.h"
#include "output/node_key.h"
#include "playback/output_live.h"

namespace NetFrame {

FrameWriter::FrameWriter(NetMessage kind, int totalLength, uint16_t headerWord) : m_bytes(totalLength, '\0')
{
    std::memcpy(m_bytes.data(), MAGIC, sizeof MAGIC);
    put16(HEADER_WORD_OFFSET, headerWord);
    put16(TOTAL_OFFSET, uint16_t(totalLength));
    put16(KIND_OFFSET, uint16_t(kind));
}

void FrameWriter::putUserName(int offset, const QString& name)
{
    writeFixedTextCut(name, at(offset), USER_NAME_WIDTH);
}

void FrameWriter::putIdentity(int offset, const NodeKey& key)
{
    put16(offset, modelCodeOf(key));
    writeFixedTextTerminated(key.identifier(), at(offset + 2), IDENTIFIER_WIDTH);
}

void FrameWriter::putTerminatedText(int offset, const QString& text, int width)
{
    writeFixedTextTerminated(text, at(offset), width);
}

void FrameWriter::putDeviceId(int offset, const Rdm::DeviceId& id)
{
    put16(offset, id.manufacturer);
    put16(offset + 2, id.subDevice);
    put32(offset + 4, id.deviceId);
}

void FrameWriter::putUniverseKey(int offset, const Rdm::UniverseKey& key)
{
    put16(offset, uint16_t(key.kind()));
    put32(offset + 2, uint32_t(key.data()));
}

namespace builder_detail {

using Frame = FrameWriter;

QByteArray transfer(NetMessage kind, uint8_t transferKind, uint64_t value, QByteArrayView data)
{
    Frame frame(kind, 24 + int(data.size()));
    frame.put8(12, transferKind);
    frame.put64(16, value);
    frame.putBytes(24, data, int(data.size()));
    return frame.take();
}

QByteArray rdmForDevice(RdmSubKind subKind, int totalLength, const Rdm::UniverseKey& universe, const Rdm::DeviceId& device)
{
    Frame frame(NetMessage::RDM, totalLength);
    frame.put8(12, uint8_t(subKind));
    frame.putUniverseKey(13, universe);
    frame.putDeviceId(19, device);
    return frame.take();
}

} // namespace builder_detail

using Frame = FrameWriter;

uint16_t modelCodeOf(const NodeKey& key)
{
    if (const auto* model = std::get_if<0>(&key.type()))
        return *model;
    return 255;
}

QByteArray buildHeaderOnly(NetMessage kind)
{
    return Frame(kind, HEADER_SIZE, kind == NetMessage::IDENTITY_REQUEST ? 1 : 0).take();
}

QByteArray buildConfigureBySerial(const NodeKey& key, const ControllerSettings& settings,
                                  const std::optional<Credentials>& credentials)
{
    Frame frame(NetMessage::CONFIGURE_BY_SERIAL, credentials ? 106 : 46);
    frame.putIdentity(12, key);
    frame.put32(30, settings.flags);
    frame.put32(34, settings.address);
    frame.put32(38, settings.netmask);
    frame.put32(42, settings.gateway);
    if (credentials) {
        frame.putBytes(46, credentials->sessionDigest, DIGEST_WIDTH);
        frame.putUserName(78, credentials->userName);
    }
    return frame.take();
}

QByteArray buildBeacon(bool on)
{
    Frame frame(NetMessage::BEACON, 13);
    frame.put8(12, on ? 1 : 0);
    return frame.take();
}

QByteArray buildTransferStart(uint8_t transferKind, uint64_t totalSize, QByteArrayView data)
{
    return builder_detail::transfer(NetMessage::TRANSFER_START, transferKind, totalSize, data);
}

QByteArray buildTransferData(uint8_t transferKind, uint64_t offset, QByteArrayView data)
{
    return builder_detail::transfer(NetMessage::TRANSFER_DATA, transferKind, offset, data);
}

QByteArray buildAuthLogin(const std::optional<QString>& userName, const QByteArray& sessionDigest,
                          const std::optional<NodeKey>& identity)
{
    const int nameWidth = userName ? USER_NAME_WIDTH : 0;
    const int identityOffset = 13 + nameWidth + DIGEST_WIDTH;
    Frame frame(NetMessage::AUTHENTICATION, identityOffset + (identity ? 2 + IDENTIFIER_WIDTH : 0));
    frame.put8(12, uint8_t(AuthSubKind::AUTH_LOGIN));
    if (userName)
        frame.putUserName(13, *userName);
    frame.putBytes(13 + nameWidth, sessionDigest, DIGEST_WIDTH);
    if (identity)
        frame.putIdentity(identityOffset, *identity);
    return frame.take();
}

QByteArray buildAuthInitialise(const QString& userName, const QByteArray& passwordDigest, const NodeKey& identity)
{
    Frame frame(NetMessage::AUTHENTICATION, 91);
    frame.put8(12, uint8_t(AuthSubKind::AUTH_INITIALISE));
    frame.putUserName(13, userName);
    frame.putBytes(41, passwordDigest, DIGEST_WIDTH);
    frame.putIdentity(73, identity);
    return frame.take();
}

QByteArray buildConfiguration(const ControllerSettings& settings)
{
    Frame frame(NetMessage::CONFIGURATION, 57);
    frame.put32(12, settings.flags);
    frame.put32(16, settings.address);
    frame.put32(20, settings.netmask);
    frame.put32(24, settings.gateway);
    frame.put32(28, settings.settingA);
    frame.put32(32, settings.sntpServer);
    frame.put32(36, settings.sntpInterval);
    frame.put16(40, settings.httpPort);
    frame.put16(42, settings.httpsPort);
    frame.put32(44, uint32_t(settings.settingB));
    frame.put8(48, settings.logLevel);
    frame.put32(49, settings.dns1);
    frame.put32(53, settings.dns2);
    return frame.take();
}

QByteArray buildSetClock(const QDateTime& controllerLocalTime)
{
    const QDate date = controllerLocalTime.date();
    const QTime time = controllerLocalTime.time();
    Frame frame(NetMessage::SET_CLOCK, 19);
    frame.put8(12, uint8_t(time.second()));
    frame.put8(13, uint8_t(time.minute()));
    frame.put8(14, uint8_t(time.hour()));
    frame.put8(15, uint8_t(date.dayOfWeek() % 7)); // Qt counts Monday 1 to Sunday 7
    frame.put8(16, uint8_t(date.day() - 1));
    frame.put8(17, uint8_t(date.month() - 1));
    frame.put8(18, uint8_t(std::clamp(date.year() - 2000, 0, 255)));
    return frame.take();
}

QByteArray buildLiveOutput(const QUuid& databaseUuid, const LiveOutputRecord& record)
{
    Frame frame(NetMessage::LIVE_OUTPUT, 28 + LiveOutputRecord::SIZE);
    frame.putBytes(12, databaseUuid.toRfc4122(), 16);
    std::memcpy(frame.at(28), record.bytes.data(), record.bytes.size());
    return frame.take();
}

QByteArray buildLiveOutputRelease(const QUuid& databaseUuid)
{
    Frame frame(NetMessage::LIVE_OUTPUT, 30);
    frame.putBytes(12, databaseUuid.toRfc4122(), 16);
    frame.put16(28, 0xFFFF);
    return frame.take();
}

QByteArray buildLog(LogAction action)
{
    Frame frame(NetMessage::LOG, 13);
    frame.put8(12, uint8_t(action));
    return frame.take();
}

int daliCommandBodyLength(QByteArrayView record)
{
    if (record.isEmpty())
        return -1;
    const auto byteAt = [&](int index) { return uint8_t(record[index]); };
    switch (byteAt(0)) {
    case 0: return record.size() < 2 ? -1 : byteAt(1) + 4;
    case 1: case 18: case 20: return 5;
    case 2: return 3;
    case 3: return 519;
    case 4: case 16: case 23: case 25: return 4;
    case 5: case 11: case 14: return 9;
    case 6: return 16;
    case 7: return 182;
    case 8: return 53;
    case 9: return record.size() < 7 ? -1 : (qFromBigEndian<uint16_t>(record.data() + 5) & 0x3FF) + 9;
    case 10: return record.size() < 7 ? -1 : qFromBigEndian<uint16_t>(record.data() + 5) + 10;
    case 12: return 12;
    case 13: return 7;
    case 15: return 14;
    case 17: return 67;
    case 19: return 10;
    case 21: case 22: case 24: return 6;
    default: return 3; // 26 to 255
    }
}

QByteArray buildDaliCommand(uint8_t interfaceByte0, uint8_t interfaceByte1, QByteArrayView record)
{
    const int body = daliCommandBodyLength(record);
    // The body holds the two interface bytes and then the record.
    if (body < 2 || record.size() < body - 2 || HEADER_SIZE + body > MAX_STREAM_TOTAL)
        return QByteArray();
    Frame frame(NetMessage::DALI_COMMAND, HEADER_SIZE + body);
    frame.put8(12, interfaceByte0);
    frame.put8(13, interfaceByte1);
    frame.putBytes(14, record, body - 2);
    return frame.take();
}

QByteArray buildRdmDiscover(const Rdm::UniverseKey& universe, bool start)
{
    Frame frame(NetMessage::RDM, 20);
    frame.put8(12, uint8_t(RdmSubKind::RDM_DISCOVER));
    frame.putUniverseKey(13, universe);
    frame.put8(19, start ? 1 : 0);
    return frame.take();
}

QByteArray buildRdmIdentify(const Rdm::UniverseKey& universe, const Rdm::DeviceId& device, bool on)
{
    QByteArray frame = builder_detail::rdmForDevice(RdmSubKind::RDM_IDENTIFY, 28, universe, device);
    frame[27] = char(on ? 1 : 0);
    return frame;
}

QByteArray buildRdmSetStartAddress(const Rdm::UniverseKey& universe, const Rdm::DeviceId& device, uint16_t address)
{
    QByteArray frame = builder_detail::rdmForDevice(RdmSubKind::RDM_SET_START_ADDRESS, 29, universe, device);
    qToBigEndian(address, frame.data() + 27);
    return frame;
}

QByteArray buildRdmSetPersonality(const Rdm::UniverseKey& universe, const Rdm::DeviceId& device, uint16_t personality)
{
    QByteArray frame = builder_detail::rdmForDevice(RdmSubKind::RDM_SET_PERSONALITY, 29, universe, device);
    qToBigEndian(personality, frame.data() + 27);
    return frame;
}

QByteArray buildDownloadProject(uint8_t resourceTypeFlags)
{
    Frame frame(NetMessage::DOWNLOAD_PROJECT, 13);
    frame.put8(12, resourceTypeFlags);
    return frame.take();
}

QByteArray buildCloudDeviceKey(const QString& deviceKey)
{
    const QByteArray text = deviceKey.toLocal8Bit().left(CLOUD_DEVICE_KEY_MAX);
    const int length = int(text.size());
    Frame frame(NetMessage::CLOUD_DEVICE_KEY, 16 + length);
    frame.put32(12, uint32_t(length));
    // Copying stops at a zero byte; the frame is zero-filled after it.
    const qsizetype zero = text.indexOf('\0');
    frame.putBytes(16, text, int(zero < 0 ? length : zero));
    return frame.take();
}

namespace builder_detail {

constexpr uint8_t FLAG_NEW_NAME = 1;
constexpr uint8_t FLAG_GROUPS = 2;
constexpr uint8_t FLAG_PASSWORD = 4;

Frame userAccount(UserAccountSubKind subKind, uint8_t flags, const QString& userName, int totalLength = 106)
{
    Frame frame(NetMessage::USER_ACCOUNT, totalLength);
    frame.put8(12, uint8_t(subKind));
    frame.put8(13, flags);
    frame.putUserName(14, userName);
    return frame;
}

} // namespace builder_detail

QByteArray buildUserAdd(const QString& userName, uint32_t groups, const QByteArray& passwordDigest)
{
    using namespace builder_detail;
    Frame frame = userAccount(UserAccountSubKind::USER_ADD, FLAG_NEW_NAME | FLAG_GROUPS | FLAG_PASSWORD, userName);
    frame.putUserName(42, userName);
    frame.put32(70, groups);
    frame.putBytes(74, passwordDigest, DIGEST_WIDTH);
    return frame.take();
}

QByteArray buildUserRemove(const QString& userName)
{
    return builder_detail::userAccount(UserAccountSubKind::USER_REMOVE, 0, userName, 42).take();
}

QByteArray buildUserModify(const QString& userName, const std::optional<QString>& newName,
                           const std::optional<uint32_t>& groups, const std::optional<QByteArray>& passwordDigest)
{
    using namespace builder_detail;
    const uint8_t flags = (newName ? FLAG_NEW_NAME : 0) | (groups ? FLAG_GROUPS : 0) | (passwordDigest ? FLAG_PASSWORD : 0);
    Frame frame = userAccount(UserAccountSubKind::USER_MODIFY, flags, userName);
    if (newName)
        frame.putUserName(42, *newName);
    if (groups)
        frame.put32(70, *groups);
    if (passwordDigest)
        frame.putBytes(74, *passwordDigest, DIGEST_WIDTH);
    return frame.take();
}

QByteArray buildUserSetGuest(uint32_t groups)
{
    using namespace builder_detail;
    Frame frame = userAccount(UserAccountSubKind::USER_SET_GUEST, FLAG_GROUPS, QString());
    frame.put32(70, groups);
    return frame.take();
}

QByteArray buildRemoteDeviceConfig(const NodeKey& key, const StationDisplaySettings& settings)
{
    const uint16_t model = modelCodeOf(key);
    const bool station = model >= 111 && model <= 113;
    Frame frame(NetMessage::REMOTE_DEVICE_CONFIG, station ? 20 : 13);
    frame.put8(12, uint8_t(model));
    if (station)
        putStationDisplaySettings(frame, settings);
    return frame.take();
}

void putStationDisplaySettings(FrameWriter& frame, const StationDisplaySettings& settings)
{
    frame.put8(13, settings.orientation);
    frame.put8(14, settings.normalBrightness);
    frame.put8(15, settings.inactiveBrightness);
    frame.put16(16, settings.inactiveTimeout);
    frame.put16(18, settings.offTimeout);
}

} // namespace NetFrame
