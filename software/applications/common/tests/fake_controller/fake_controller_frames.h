#pragma once

#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QUuid>

#include "comms/net_frame_readers.h"

// The frames a controller sends, built as the controller's firmware lays them out, for
// the stand-in controller and for tests that feed the application's readers.
namespace FakeFrames {

QByteArray commandResult(uint32_t requestKind, uint32_t resultCode);
QByteArray transferAck(uint64_t value);
QByteArray authSession(uint32_t groups, uint32_t sessionKey);
QByteArray authLoginResult(uint32_t groups);
// 44 bytes, or 42 without the revision and the uninitialised flag.
QByteArray identity(const NetFrame::IdentityInfo& info, bool withRevision = true);
QByteArray status(const StatusRecord& status);
QByteArray logText(const QByteArray& text);
QByteArray daliReply(const NetFrame::DaliReply& reply);
QByteArray rdmDeviceFound(const Rdm::UniverseKey& universe, const Rdm::DeviceInfo& info);
QByteArray rdmDescription(const Rdm::UniverseKey& universe, const Rdm::DescriptionKey& key, const QByteArray& text);
QByteArray resourceList(const QList<QUuid>& resources, bool moreFollows);
QByteArray cloudStatus(uint8_t state);
QByteArray remoteDeviceConfig(uint8_t modelCode, const StationDisplaySettings& settings);

} // namespace FakeFrames
