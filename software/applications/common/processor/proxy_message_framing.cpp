#include "processor/proxy_message_framing.h"

namespace ProxyMessageFraming {

QByteArray encode(const QJsonDocument& document)
{
    return document.toJson(QJsonDocument::Compact) + QByteArray(proxyMessageTerminator, proxyMessageTerminatorLength);
}

std::optional<Message> takeMessage(QByteArray& buffer)
{
    const qsizetype end = buffer.indexOf(QByteArray(proxyMessageTerminator, proxyMessageTerminatorLength));
    if (end < 0)
        return std::nullopt;
    Message message;
    message.document = QJsonDocument::fromJson(buffer.left(end), &message.error);
    buffer.remove(0, end + qsizetype(proxyMessageTerminatorLength));
    return message;
}

} // namespace ProxyMessageFraming
