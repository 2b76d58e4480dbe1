#pragma once

#include <cstddef>
#include <optional>

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

// The framing of the messages exchanged with a processor's proxy: each message is one
// JSON document in compact form followed by CR LF.
namespace ProxyMessageFraming {

inline constexpr char proxyMessageTerminator[] = "\r\n";
inline constexpr std::size_t proxyMessageTerminatorLength = 2;

// The bytes to send for a document.
QByteArray encode(const QJsonDocument& document);

// One message cut from the receive buffer: its document, or the parse error of bytes
// that were no JSON document (they are dropped all the same, so one bad message does not
// hold up the ones after it).
struct Message
{
    QJsonDocument document;
    QJsonParseError error{};

    bool isValid() const { return error.error == QJsonParseError::NoError; }
};

// Cuts the first message off the front of the buffer: the bytes before the first
// terminator, which are removed from the buffer with the terminator. Nothing, with the
// buffer unchanged, while no terminator has arrived.
std::optional<Message> takeMessage(QByteArray& buffer);

} // namespace ProxyMessageFraming
