/*
 * Builds complete frames as a controller would send them, one free function per message kind, each
 * returning the finished bytes. Every function gives a FrameWriter the message kind and the full
 * frame length, puts fields at absolute byte offsets and hands the buffer over with take().
 * Nothing here writes below offset 12, so the start of the frame is left to the writer. No state
 * is shared between calls, but a length and its offsets belong together: moving or adding a field
 * means changing both.
 */
#include "fake_controller_frames.h"

#include "comms/net_frame_writer.h"

namespace FakeFrames {

using NetFrame::FrameWriter;

QByteArray commandResult(uint32_t requestKind, uint32_t resultCode)
{
    FrameWriter frame(NetMessage::COMMAND_RESULT, 20);
    frame.put32(12, requestKind);
    frame.put32(16, resultCode);
    return frame.take();
}

// The value sits at 16, not directly at 12; bytes 12 to 15 are not set here.
QByteArray transferAck(uint64_t value)
{
    FrameWriter frame(NetMessage::TRANSFER_ACK, 24);
    frame.put64(16, value);
    return frame.take();
}

QByteArray authSession(uint32_t groups, uint32_t sessionKey)
{
    // The fields are packed without alignment: 12 + 1 + 4 + 4 = 21 bytes, with 32-bit values at
    // the odd offsets 13 and 17.
    FrameWriter frame(NetMessage::AUTHENTICATION, 21);
    frame.put8(12, uint8_t(AuthSubKind::AUTH_SESSION));
    frame.put32(13, groups);
    frame.put32(17, sessionKey);
    return frame.take();
}

QByteArray authLoginResult(uint32_t groups)
{
    FrameWriter frame(NetMessage::AUTHENTICATION, 17);
    frame.put8(12, uint8_t(AuthSubKind::AUTH_LOGIN_RESULT));
    frame.put32(13, groups);
    return frame.take();
}

// The short form ends after the HTTPS port at byte 41. Revision and the uninitialised flag exist
// only in the 44-byte form, so they are written under the same condition that chose the length.
QByteArray identity(const NetFrame::IdentityInfo& info, bool withRevision)
{
    FrameWriter frame(NetMessage::IDENTITY, withRevision ? 44 : 42);
    frame.put8(13, info.modelByte);
    frame.put8(15, info.variant);
    frame.putTerminatedText(16, info.identifier, NetFrame::IDENTIFIER_WIDTH);
    frame.put8(32, info.version.major());
    frame.put8(33, info.version.minor());
    frame.put8(34, info.version.patch());
    frame.put8(35, info.version.stage());
    frame.put16(36, info.subnetPrefixLength);
    frame.put16(38, info.httpPort);
    frame.put16(40, info.httpsPort);
    if (withRevision) {
        frame.put8(42, info.revision);
        frame.put8(43, info.uninitialised ? 1 : 0);
    }
    return frame.take();
}

QByteArray status(const StatusRecord& status)
{
    const int codes = int(status.featureCodes.size());
    const int users = int(status.users.size());
    // The fixed part is 232 bytes, then 2 per feature code and 32 per user. With 3 codes and 2
    // users that is 232 + 6 + 64 = 302: codes start at 232, users at 238 and 270.
    FrameWriter frame(NetMessage::STATUS, 232 + 2 * codes + 32 * users);
    frame.put32(12, status.configuration);
    frame.put32(16, status.patchCapacity);
    frame.put64(20, status.value64a);
    frame.put8(28, status.byte1);
    frame.put8(29, status.byte2);
    frame.put16(30, uint16_t(status.timeZoneOffset));
    frame.put64(32, status.clock);
    frame.put32(40, status.gateway);
    // The values do not travel in index order: 0, 1, 4, 2, 3 go here and 5 goes to 220, so a plain
    // loop would swap fields.
    frame.put32(44, status.values[0]);
    frame.put32(48, status.values[1]);
    frame.put32(52, status.values[4]);
    frame.put32(56, status.values[2]);
    frame.put32(60, status.values[3]);
    frame.putBytes(64, status.projectId.toRfc4122(), 16);
    frame.putBytes(80, status.projectName.toUtf8(), 128);
    frame.put32(208, status.value32);
    frame.put64(212, status.value64c);
    frame.put32(220, status.values[5]);
    frame.put32(224, uint32_t(status.value64b));
    frame.put8(228, status.byte3);
    // Each count travels in one byte, so it matches the entries that follow only up to 255 of
    // them.
    frame.put8(229, uint8_t(codes));
    frame.put8(230, uint8_t(users));
    frame.put8(231, status.testMode);
    for (int i = 0; i < codes; ++i)
        frame.put16AsStored(232 + 2 * i, status.featureCodes[i]);
    // The users start where the codes end, so their offset depends on the code count. The name and
    // its 32-bit groups share the 32-byte step.
    int entry = 232 + 2 * codes;
    for (const auto& [name, groups] : status.users) {
        frame.putUserName(entry, name);
        frame.put32AsStored(entry + NetFrame::USER_NAME_WIDTH, groups);
        entry += 32;
    }
    return frame.take();
}

// Neither a length nor a terminator is written, so the text's extent follows from the frame length
// alone; empty text gives a 13-byte frame.
QByteArray logText(const QByteArray& text)
{
    FrameWriter frame(NetMessage::LOG, 13 + int(text.size()));
    frame.put8(12, uint8_t(LogAction::TEXT));
    frame.putBytes(13, text, int(text.size()));
    return frame.take();
}

QByteArray daliReply(const NetFrame::DaliReply& reply)
{
    FrameWriter frame(NetMessage::DALI_REPLY, 21);
    frame.put8(12, 6);
    frame.put32(14, reply.frameWord);
    frame.put8(18, reply.replyByte);
    frame.put8(19, reply.replyFlag ? 1 : 0);
    return frame.take();
}

QByteArray rdmDeviceFound(const Rdm::UniverseKey& universe, const Rdm::DeviceInfo& info)
{
    FrameWriter frame(NetMessage::RDM, 41);
    frame.put8(12, uint8_t(RdmSubKind::RDM_DEVICE_FOUND));
    frame.putUniverseKey(13, universe);
    frame.putDeviceId(19, info.id);
    frame.put16(27, info.deviceModelId);
    frame.put8(29, info.currentPersonality);
    frame.put8(30, info.personalityCount);
    frame.put16(31, info.dmxFootprint);
    frame.put16(33, info.dmxStartAddress);
    frame.put16(35, info.deviceFlags);
    frame.put32(37, info.softwareVersionId);
    return frame.take();
}

QByteArray rdmDescription(const Rdm::UniverseKey& universe, const Rdm::DescriptionKey& key, const QByteArray& text)
{
    FrameWriter frame(NetMessage::RDM, 63);
    frame.put8(12, uint8_t(RdmSubKind::RDM_DESCRIPTION));
    frame.putUniverseKey(13, universe);
    frame.put16(19, key.variant.manufacturer);
    frame.put16(21, key.variant.deviceModelId);
    frame.put32(23, key.variant.softwareVersionId);
    frame.put16(27, key.parameterId);
    // The flag is 1 when there is no personality, which keeps that case apart from personality 0.
    // Personality 3 gives the bytes 0, 3; none gives 1, 0.
    frame.put8(29, key.personality ? 0 : 1);
    frame.put8(30, key.personality.value_or(0));
    frame.putBytes(31, text, 32);
    return frame.take();
}

// Each id takes 16 bytes after a 14-byte start, so 100 ids make 1614 bytes and an empty list a
// bare 14. The count byte limits one frame to 255 ids.
QByteArray resourceList(const QList<QUuid>& resources, bool moreFollows)
{
    const int count = int(resources.size());
    FrameWriter frame(NetMessage::RESOURCE_LIST, 14 + 16 * count);
    frame.put8(12, uint8_t(count));
    frame.put8(13, moreFollows ? 1 : 0);
    for (int i = 0; i < count; ++i)
        frame.putBytes(14 + 16 * i, resources[i].toRfc4122(), 16);
    return frame.take();
}

QByteArray cloudStatus(uint8_t state)
{
    FrameWriter frame(NetMessage::CLOUD_STATUS, 13);
    frame.put8(12, state);
    return frame.take();
}

QByteArray remoteDeviceConfig(uint8_t modelCode, const StationDisplaySettings& settings)
{
    FrameWriter frame(NetMessage::REMOTE_DEVICE_CONFIG, 20);
    frame.put8(12, modelCode);
    // The helper chooses its own offsets; a 20-byte frame leaves it bytes 13 to 19 after the model
    // code.
    NetFrame::putStationDisplaySettings(frame, settings);
    return frame.take();
}

} // namespace FakeFrames
