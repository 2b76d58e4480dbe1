#include "processor/narv_proxy_message.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include "os/log_dispatch.h"
#include "processor/narv_objects.h"
#include "processor/proxy_message_framing.h"

namespace {

// The payload key of each id that has one; other ids carry none.
QString payloadKey(int32_t id)
{
    switch (id) {
    case NarvProxyMessage::Enable:
        return QStringLiteral("enable");
    case NarvProxyMessage::SetPairingInfo:
    case NarvProxyMessage::PairingInfo:
        return QStringLiteral("pairing_info");
    case NarvProxyMessage::PairingRequest:
        return QStringLiteral("serial");
    case NarvProxyMessage::Processors:
        return QStringLiteral("processors");
    case NarvProxyMessage::PairingResult:
        return QStringLiteral("pairing_result");
    case NarvProxyMessage::NarvObjects:
        return QStringLiteral("narv_objects");
    case NarvProxyMessage::State:
        return QStringLiteral("state");
    case NarvProxyMessage::ImportProgress:
        return QStringLiteral("import_progress");
    case NarvProxyMessage::ImportResult:
        return QStringLiteral("import_result");
    default:
        return QString();
    }
}

const QString KeyOtp = QStringLiteral("otp");

// The payload of the id read from its key's value, or an invalid variant when the value
// has the wrong JSON type.
QVariant readPayload(int32_t id, const QJsonObject& object)
{
    const QJsonValue value = object.value(payloadKey(id));
    switch (id) {
    case NarvProxyMessage::Enable:
    case NarvProxyMessage::ImportResult:
        return value.isBool() ? QVariant(value.toBool()) : QVariant();
    case NarvProxyMessage::SetPairingInfo:
    case NarvProxyMessage::PairingInfo:
        return value.isObject() ? QVariant::fromValue(NarvPairingInfo::fromJson(value.toObject())) : QVariant();
    case NarvProxyMessage::PairingRequest: {
        if (!value.isString())
            return QVariant();
        NarvProxyMessage::ProcessorPairingInfo request;
        request.serial = value.toString().toUtf8();
        const QJsonValue otp = object.value(KeyOtp);
        if (otp.isString())
            request.otp = otp.toString();
        return QVariant::fromValue(request);
    }
    case NarvProxyMessage::Processors:
        return value.isArray() ? QVariant::fromValue(Narv::processorsFromJson(value)) : QVariant();
    case NarvProxyMessage::PairingResult:
        return value.isObject() ? QVariant::fromValue(NarvPairingResult::fromJson(value.toObject())) : QVariant();
    case NarvProxyMessage::NarvObjects:
        return value.isArray() ? QVariant::fromValue(Narv::objectsFromJson(value)) : QVariant();
    case NarvProxyMessage::State:
        return value.isString() ? QVariant::fromValue(narvStateFromJson(value)) : QVariant();
    case NarvProxyMessage::ImportProgress:
        return value.isObject() ? QVariant::fromValue(NarvImportProgress::fromJson(value.toObject())) : QVariant();
    default:
        return QVariant();
    }
}

// A payload of another type is converted where Qt can, else read as a default value.
template <class T> T payloadAs(const QVariant& payload)
{
    return payload.canConvert<T>() ? payload.value<T>() : T();
}

} // namespace

NarvProxyMessage NarvProxyMessage::parse(QByteArray& buffer)
{
    NarvProxyMessage message;
    const std::optional<ProxyMessageFraming::Message> framed = ProxyMessageFraming::takeMessage(buffer);
    if (!framed)
        return message;
    if (!framed->isValid()) {
        const QByteArray error = framed->error.errorString().replace(QLatin1Char('%'), QStringLiteral("%%")).toUtf8();
        logPrintf(0, "Got JSON parse error %s\n", error.constData());
        return message;
    }
    const QJsonObject object = framed->document.object();
    const QJsonValue id = object.value(QStringLiteral("id"));
    if (!id.isDouble())
        return message;
    const int32_t number = id.toInt();
    const QString key = payloadKey(number);
    if (key.isNull()) {
        message.id = number;
        return message;
    }
    QVariant payload = readPayload(number, object);
    if (!payload.isValid())
        return message;
    message.id = number;
    message.payload = std::move(payload);
    return message;
}

bool NarvProxyMessage::serialise(QByteArray& out) const
{
    QJsonObject object{{QStringLiteral("id"), id}};
    const QString key = payloadKey(id);
    switch (id) {
    case Enable:
    case ImportResult:
        object.insert(key, payload.toBool());
        break;
    case SetPairingInfo:
    case PairingInfo:
        object.insert(key, payloadAs<NarvPairingInfo>(payload).toJson());
        break;
    case PairingRequest: {
        const auto request = payloadAs<ProcessorPairingInfo>(payload);
        object.insert(key, QString::fromUtf8(request.serial));
        if (!request.otp.isNull())
            object.insert(KeyOtp, request.otp);
        break;
    }
    case Processors:
        object.insert(key, Narv::processorsToJson(payloadAs<Narv::ProcessorMap>(payload)));
        break;
    case PairingResult:
        object.insert(key, payloadAs<NarvPairingResult>(payload).toJson());
        break;
    case NarvObjects:
        object.insert(key, Narv::objectsToJson(payloadAs<Narv::ObjectPtrVec>(payload)));
        break;
    case State:
        object.insert(key, narvStateToJson(payloadAs<Narv::State>(payload)));
        break;
    case ImportProgress:
        object.insert(key, payloadAs<NarvImportProgress>(payload).toJson());
        break;
    default:
        break;
    }
    out = ProxyMessageFraming::encode(QJsonDocument(object));
    return !out.isEmpty();
}
