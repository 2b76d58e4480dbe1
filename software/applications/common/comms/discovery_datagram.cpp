#include "comms/discovery_datagram.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>

namespace Discovery {

uint8_t checksumOf(QByteArrayView bytes)
{
    uint8_t sum = 0;
    for (char byte : bytes)
        sum = uint8_t(sum + uint8_t(byte));
    return uint8_t(0 - sum);
}

namespace datagram_detail {

QByteArray build(uint8_t type, const QByteArray& payload)
{
    QByteArray datagram(4, '\0');
    datagram[0] = char(PROTOCOL);
    datagram[1] = char(type);
    datagram += payload;
    qToBigEndian(uint16_t(datagram.size() + 1), datagram.data() + 2);
    datagram += char(checksumOf(datagram));
    return datagram;
}

// Protocol byte, minimum size, a length field that the datagram holds and a zero sum.
bool isValid(QByteArrayView datagram)
{
    if (datagram.size() < 5 || uint8_t(datagram[0]) != PROTOCOL)
        return false;
    if (qFromBigEndian<uint16_t>(datagram.data() + 2) > datagram.size())
        return false;
    return checksumOf(datagram) == 0;
}

} // namespace datagram_detail

QByteArray buildRequest()
{
    return datagram_detail::build(TYPE_REQUEST, QByteArray(1, '\0'));
}

bool isRequest(QByteArrayView datagram)
{
    return datagram_detail::isValid(datagram) && uint8_t(datagram[1]) == TYPE_REQUEST;
}

QByteArray buildReply(const QByteArray& text)
{
    return datagram_detail::build(TYPE_REPLY, text + '\0');
}

QByteArray replyText(const ReplyMap& pairs)
{
    QByteArray text;
    for (const auto& [key, value] : pairs) {
        if (!text.isEmpty())
            text += ',';
        text += '(' + key.toUtf8() + '=' + value.toUtf8() + ')';
    }
    return text;
}

ReplyMap parseReplyText(const QString& text)
{
    static const QRegularExpression pair(QStringLiteral("(?:^|,)\\((.*?)=(.*?)\\)"));
    ReplyMap pairs;
    for (auto match = pair.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        pairs.emplace(found.captured(1), found.captured(2));
    }
    return pairs;
}

std::optional<ReplyMap> parseReply(QByteArrayView datagram)
{
    if (!datagram_detail::isValid(datagram) || uint8_t(datagram[1]) != TYPE_REPLY)
        return std::nullopt;
    // The text may not run past the datagram (nor take in its checksum byte), whether or
    // not it holds its zero byte.
    const QByteArrayView payload = datagram.sliced(4, datagram.size() - 5);
    const qsizetype end = payload.indexOf('\0');
    return parseReplyText(QString::fromUtf8(end < 0 ? payload : payload.first(end)));
}

} // namespace Discovery
