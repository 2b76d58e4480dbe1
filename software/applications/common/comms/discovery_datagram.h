#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

// The datagrams of controller discovery: protocol byte 1, a type (1 request, 2 reply), a
// big-endian length, the payload and a checksum byte that makes the 8-bit sum of the
// whole datagram 0. A reply's payload is a zero-terminated text of "(key=value)" pairs
// separated by commas.
namespace Discovery {

constexpr uint8_t PROTOCOL = 1;
constexpr uint8_t TYPE_REQUEST = 1;
constexpr uint8_t TYPE_REPLY = 2;
constexpr int MAX_REPLY_SIZE = 1021;

using ReplyMap = std::map<QString, QString>;

// The value that makes the 8-bit sum of the bytes and itself 0.
uint8_t checksumOf(QByteArrayView bytes);
// 01 01 00 06 00 F8.
QByteArray buildRequest();
// True for a well-formed request datagram.
bool isRequest(QByteArrayView datagram);
// A reply datagram carrying the text (used by stand-in controllers and tests).
QByteArray buildReply(const QByteArray& text);
// "(k=v)" pairs joined by commas, in the map's order.
QByteArray replyText(const ReplyMap& pairs);
// The pairs of a valid reply (possibly none); no value for a datagram that is not one.
// The text ends at its zero byte, or at the end of the datagram when there is none.
std::optional<ReplyMap> parseReply(QByteArrayView datagram);
// The pairs of a reply text; the first occurrence of a key wins.
ReplyMap parseReplyText(const QString& text);

} // namespace Discovery
