#include "processor/narv_objects.h"

#include <mutex>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace {

const QString KeyType = QStringLiteral("type");
const QString KeyRef = QStringLiteral("ref");
const QString KeyName = QStringLiteral("name");
const QString KeyParentAreaRef = QStringLiteral("parent_area_ref");
const QString KeyIsLeaf = QStringLiteral("is_leaf");
const QString KeyAssocAreaRef = QStringLiteral("assoc_area_ref");
const QString KeyAssocDevices = QStringLiteral("assoc_devices");
const QString KeyNumber = QStringLiteral("number");
const QString KeyParent = QStringLiteral("parent");
const QString KeyButtonHrefs = QStringLiteral("button_hrefs");
const QString KeyProcessorSerial = QStringLiteral("processor_serial");
const QString KeyAuthentication = QStringLiteral("authentication");
const QString KeyErrorMessage = QStringLiteral("error_message");

// A string field is read only from a JSON string; anything else leaves it as it was.
void readString(const QJsonObject& object, const QString& key, QString& field)
{
    const QJsonValue value = object.value(key);
    if (value.isString())
        field = value.toString();
}

void readInt(const QJsonObject& object, const QString& key, int32_t& field)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble())
        field = value.toInt();
}

template <class T> T* as(const std::shared_ptr<Narv::Object>& object)
{
    return static_cast<T*>(object.get());
}

void readFields(const QJsonObject& json, const std::shared_ptr<Narv::Object>& object)
{
    using Narv::ObjectKind;
    switch (object->kind()) {
    case ObjectKind::Area: {
        auto* area = as<Narv::Area>(object);
        readString(json, KeyName, area->name);
        readString(json, KeyParentAreaRef, area->parentAreaRef);
        const QJsonValue leaf = json.value(KeyIsLeaf);
        if (leaf.isBool())
            area->isLeaf = leaf.toBool();
        break;
    }
    case ObjectKind::Zone: {
        auto* zone = as<Narv::Zone>(object);
        readString(json, KeyName, zone->name);
        readString(json, KeyAssocAreaRef, zone->assocAreaRef);
        break;
    }
    case ObjectKind::ControlStation: {
        auto* station = as<Narv::ControlStation>(object);
        readString(json, KeyName, station->name);
        readString(json, KeyAssocAreaRef, station->assocAreaRef);
        const QJsonValue devices = json.value(KeyAssocDevices);
        if (devices.isArray()) {
            std::map<int32_t, QString> map;
            for (const QJsonValue& pair : devices.toArray()) {
                const QJsonArray element = pair.toArray();
                map.emplace(element.at(0).toInt(), element.at(1).toString());
            }
            station->assocDevices = std::move(map);
        }
        break;
    }
    case ObjectKind::Device: {
        auto* device = as<Narv::Device>(object);
        readString(json, KeyName, device->name);
        readString(json, KeyAssocAreaRef, device->assocAreaRef);
        break;
    }
    case ObjectKind::Button: {
        auto* button = as<Narv::Button>(object);
        readInt(json, KeyNumber, button->number);
        readString(json, KeyName, button->name);
        readString(json, KeyParent, button->parent);
        break;
    }
    case ObjectKind::ButtonGroup: {
        auto* group = as<Narv::ButtonGroup>(object);
        readString(json, KeyParent, group->parent);
        const QJsonValue hrefs = json.value(KeyButtonHrefs);
        if (hrefs.isArray()) {
            std::set<QString> set;
            for (const QJsonValue& href : hrefs.toArray())
                set.insert(href.toString());
            group->buttonHrefs = std::move(set);
        }
        break;
    }
    case ObjectKind::AreaScene: {
        auto* scene = as<Narv::AreaScene>(object);
        readString(json, KeyName, scene->name);
        readString(json, KeyParentAreaRef, scene->parentAreaRef);
        break;
    }
    }
}

void writeFields(const std::shared_ptr<Narv::Object>& object, QJsonObject& json)
{
    using Narv::ObjectKind;
    switch (object->kind()) {
    case ObjectKind::Area: {
        const auto* area = as<Narv::Area>(object);
        json.insert(KeyName, area->name);
        json.insert(KeyParentAreaRef, area->parentAreaRef);
        json.insert(KeyIsLeaf, area->isLeaf);
        break;
    }
    case ObjectKind::Zone: {
        const auto* zone = as<Narv::Zone>(object);
        json.insert(KeyName, zone->name);
        json.insert(KeyAssocAreaRef, zone->assocAreaRef);
        break;
    }
    case ObjectKind::ControlStation: {
        const auto* station = as<Narv::ControlStation>(object);
        json.insert(KeyName, station->name);
        json.insert(KeyAssocAreaRef, station->assocAreaRef);
        QJsonArray devices;
        for (const auto& [number, name] : station->assocDevices)
            devices.append(QJsonArray{number, name});
        json.insert(KeyAssocDevices, devices);
        break;
    }
    case ObjectKind::Device: {
        const auto* device = as<Narv::Device>(object);
        json.insert(KeyName, device->name);
        json.insert(KeyAssocAreaRef, device->assocAreaRef);
        break;
    }
    case ObjectKind::Button: {
        const auto* button = as<Narv::Button>(object);
        json.insert(KeyNumber, button->number);
        json.insert(KeyName, button->name);
        json.insert(KeyParent, button->parent);
        break;
    }
    case ObjectKind::ButtonGroup: {
        const auto* group = as<Narv::ButtonGroup>(object);
        json.insert(KeyParent, group->parent);
        QJsonArray hrefs;
        for (const QString& href : group->buttonHrefs)
            hrefs.append(href);
        json.insert(KeyButtonHrefs, hrefs);
        break;
    }
    case ObjectKind::AreaScene: {
        const auto* scene = as<Narv::AreaScene>(object);
        json.insert(KeyName, scene->name);
        json.insert(KeyParentAreaRef, scene->parentAreaRef);
        break;
    }
    }
}

// Names match only exactly: same length, same characters, case included.
template <class Value>
const std::pair<Value, QString>* findName(const std::vector<std::pair<Value, QString>>& table, const QJsonValue& value)
{
    const QString text = value.toString();
    for (const auto& entry : table)
        if (entry.second == text)
            return &entry;
    return nullptr;
}

} // namespace

namespace Narv {

std::shared_ptr<Object> makeObject(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Area:
        return std::make_shared<Area>();
    case ObjectKind::Zone:
        return std::make_shared<Zone>();
    case ObjectKind::ControlStation:
        return std::make_shared<ControlStation>();
    case ObjectKind::Device:
        return std::make_shared<Device>();
    case ObjectKind::Button:
        return std::make_shared<Button>();
    case ObjectKind::ButtonGroup:
        return std::make_shared<ButtonGroup>();
    case ObjectKind::AreaScene:
        return std::make_shared<AreaScene>();
    }
    return nullptr;
}

std::shared_ptr<Object> objectFromJson(const QJsonValue& value)
{
    const QJsonObject json = value.toObject();
    const std::optional<ObjectKind> kind = narvObjectKindFromJson(json.value(KeyType));
    if (!kind)
        return nullptr;
    std::shared_ptr<Object> object = makeObject(*kind);
    if (!object)
        return nullptr;
    readString(json, KeyRef, object->ref);
    readFields(json, object);
    return object;
}

QJsonValue objectToJson(const std::shared_ptr<Object>& object)
{
    if (!object)
        return QJsonValue(QJsonValue::Null);
    const std::optional<QJsonValue> kindName = narvObjectKindToJson(object->kind());
    if (!kindName)
        return QJsonValue(QJsonValue::Null);
    QJsonObject json;
    json.insert(KeyRef, object->ref);
    json.insert(KeyType, *kindName);
    writeFields(object, json);
    return json;
}

ObjectPtrVec objectsFromJson(const QJsonValue& array)
{
    const QJsonArray elements = array.toArray();
    ObjectPtrVec objects;
    objects.reserve(std::size_t(elements.size()));
    for (const QJsonValue& element : elements)
        if (auto object = objectFromJson(element))
            objects.push_back(std::move(object));
    return objects;
}

QJsonValue objectsToJson(const ObjectPtrVec& objects)
{
    QJsonArray array;
    for (const auto& object : objects) {
        const QJsonValue value = objectToJson(object);
        if (value.isObject())
            array.append(value);
    }
    return array;
}

Processor Processor::fromJson(const QJsonObject& object)
{
    Processor processor;
    readString(object, KeyProcessorSerial, processor.serial);
    readString(object, QStringLiteral("mac_address"), processor.macAddress);
    readString(object, QStringLiteral("ip_address"), processor.ipAddress);
    int32_t type = 0;
    readInt(object, QStringLiteral("device_type"), type);
    processor.deviceType = NodeDeviceType(type);
    return processor;
}

QJsonObject Processor::toJson() const
{
    return QJsonObject{{KeyProcessorSerial, serial},
                       {QStringLiteral("mac_address"), macAddress},
                       {QStringLiteral("ip_address"), ipAddress},
                       {QStringLiteral("device_type"), int32_t(deviceType)}};
}

ProcessorMap processorsFromJson(const QJsonValue& array)
{
    ProcessorMap processors;
    for (const QJsonValue& element : array.toArray()) {
        Processor processor = Processor::fromJson(element.toObject());
        const QString serial = processor.serial;
        processors.emplace(serial, std::move(processor)); // the first of a serial stays
    }
    return processors;
}

QJsonValue processorsToJson(const ProcessorMap& processors)
{
    QJsonArray array;
    for (const auto& [serial, processor] : processors)
        array.append(processor.toJson());
    return array;
}

} // namespace Narv

const std::vector<std::pair<Narv::ObjectKind, QString>>& narvObjectKindNames()
{
    using Narv::ObjectKind;
    static const std::vector<std::pair<ObjectKind, QString>> table{
        {ObjectKind::Area, QStringLiteral("area")},
        {ObjectKind::Zone, QStringLiteral("zone")},
        {ObjectKind::ControlStation, QStringLiteral("control_station")},
        {ObjectKind::Device, QStringLiteral("device")},
        {ObjectKind::Button, QStringLiteral("button")},
        {ObjectKind::ButtonGroup, QStringLiteral("button_group")},
        {ObjectKind::AreaScene, QStringLiteral("area_scene")},
    };
    return table;
}

const std::vector<std::pair<Narv::State, QString>>& narvStateNames()
{
    static const std::vector<std::pair<Narv::State, QString>> table = [] {
        const char* const names[] = {"uninitialised",      "check_voq_cert",        "product_cert_missing",
                                     "leaf_cert_missing",  "network_disconnected",  "check_pairing",
                                     "select_pair_proc",   "connect_voq_server",    "confirm_phys_access",
                                     "perform_otp_validation", "perform_pairing",   "discover_pair_proc",
                                     "connect_narv_server", "set_api_version",      "download_proj",
                                     "ready"};
        std::vector<std::pair<Narv::State, QString>> entries;
        for (int32_t value = 0; value < 16; ++value)
            entries.emplace_back(Narv::State(value), QString::fromLatin1(names[value]));
        return entries;
    }();
    return table;
}

std::optional<Narv::ObjectKind> narvObjectKindFromJson(const QJsonValue& value)
{
    if (const auto* entry = findName(narvObjectKindNames(), value))
        return entry->first;
    return std::nullopt;
}

std::optional<QJsonValue> narvObjectKindToJson(Narv::ObjectKind kind)
{
    for (const auto& [value, name] : narvObjectKindNames())
        if (value == kind)
            return QJsonValue(name);
    return std::nullopt;
}

Narv::State narvStateFromJson(const QJsonValue& value)
{
    if (const auto* entry = findName(narvStateNames(), value))
        return entry->first;
    return Narv::unknownState;
}

QJsonValue narvStateToJson(Narv::State state)
{
    for (const auto& [value, name] : narvStateNames())
        if (value == state)
            return QJsonValue(name);
    return QJsonValue(QJsonValue::Null);
}

QByteArray decodeCertificateBytes(const QJsonValue& value)
{
    const QByteArray bytes = value.toVariant().toString().toLatin1();
    if (bytes.startsWith("-----BEGIN "))
        return bytes;
    return QByteArray::fromBase64(bytes);
}

QJsonValue certificatesToPem(const QList<QSslCertificate>& certificates)
{
    QByteArray pem;
    for (const QSslCertificate& certificate : certificates)
        pem += certificate.toPem();
    return QJsonValue(QString::fromLatin1(pem));
}

namespace {
const QString KeyClientPrivateKey = QStringLiteral("client_private_key");
const QString KeyClientCertificates = QStringLiteral("client_certificates");
const QString KeyServerCertificates = QStringLiteral("server_certificates");
const QString KeyAlgorithm = QStringLiteral("algorithm");
const QString KeyBytes = QStringLiteral("bytes");
} // namespace

NarvPairingCredentials NarvPairingCredentials::fromJsonObject(const QJsonObject& object)
{
    NarvPairingCredentials credentials;
    if (!object.contains(KeyClientPrivateKey) || !object.contains(KeyClientCertificates)
        || !object.contains(KeyServerCertificates))
        return credentials;
    const QJsonObject key = object.value(KeyClientPrivateKey).toObject();
    if (key.contains(KeyAlgorithm) && key.contains(KeyType) && key.contains(KeyBytes)) {
        const QByteArray pem = decodeCertificateBytes(key.value(KeyBytes));
        credentials.clientPrivateKey = QSslKey(pem, QSsl::KeyAlgorithm(key.value(KeyAlgorithm).toInt()), QSsl::Pem,
                                               QSsl::KeyType(key.value(KeyType).toInt()), QByteArray());
    }
    credentials.clientCertificates =
        QSslCertificate::fromData(object.value(KeyClientCertificates).toString().toLatin1(), QSsl::Pem);
    credentials.serverCertificates =
        QSslCertificate::fromData(object.value(KeyServerCertificates).toString().toLatin1(), QSsl::Pem);
    return credentials;
}

QJsonObject NarvPairingCredentials::toJsonObject() const
{
    const QJsonObject key{{KeyAlgorithm, int(clientPrivateKey.algorithm())},
                          {KeyType, int(clientPrivateKey.type())},
                          {KeyBytes, QString::fromLatin1(clientPrivateKey.toPem())}};
    return QJsonObject{{KeyClientPrivateKey, key},
                       {KeyClientCertificates, certificatesToPem(clientCertificates)},
                       {KeyServerCertificates, certificatesToPem(serverCertificates)}};
}

bool NarvPairingCredentials::toJson(const NarvPairingCredentials& credentials, QByteArray& out)
{
    out += QJsonDocument(credentials.toJsonObject()).toJson(QJsonDocument::Compact);
    return true;
}

bool NarvPairingCredentials::fromJson(const QByteArray& bytes, NarvPairingCredentials& out)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    out = fromJsonObject(document.object());
    return out.isComplete();
}

bool NarvPairingCredentials::isComplete() const
{
    return !clientPrivateKey.isNull() && !clientCertificates.isEmpty() && !serverCertificates.isEmpty() &&
           !clientCertificates.first().isNull() && !serverCertificates.first().isNull();
}

NarvPairingInfo NarvPairingInfo::fromJson(const QJsonObject& object)
{
    NarvPairingInfo info;
    if (!object.contains(KeyProcessorSerial) || !object.contains(KeyAuthentication))
        return info;
    info.processorSerial = object.value(KeyProcessorSerial).toString().toUtf8();
    info.authentication = NarvPairingCredentials::fromJsonObject(object.value(KeyAuthentication).toObject());
    return info;
}

QJsonObject NarvPairingInfo::toJson() const
{
    return QJsonObject{{KeyProcessorSerial, QString::fromUtf8(processorSerial)},
                       {KeyAuthentication, authentication.toJsonObject()}};
}

QString NarvPairingResult::errorMessage() const
{
    if (const auto* error = std::get_if<NarvPairingError>(this))
        return error->errorMessage;
    return QString();
}

NarvPairingInfo NarvPairingResult::pairingInfo() const
{
    if (const auto* info = std::get_if<NarvPairingInfo>(this))
        return *info;
    NarvPairingInfo info;
    info.processorSerial = std::get<NarvPairingError>(*this).processorSerial;
    return info;
}

QByteArray NarvPairingResult::processorSerial() const
{
    if (const auto* info = std::get_if<NarvPairingInfo>(this))
        return info->processorSerial;
    return std::get<NarvPairingError>(*this).processorSerial;
}

NarvPairingResult NarvPairingResult::fromJson(const QJsonObject& object)
{
    if (object.contains(KeyAuthentication))
        return NarvPairingResult(NarvPairingInfo::fromJson(object));
    NarvPairingError error;
    if (object.contains(KeyProcessorSerial) && object.contains(KeyErrorMessage)) {
        error.processorSerial = object.value(KeyProcessorSerial).toString().toUtf8();
        error.errorMessage = object.value(KeyErrorMessage).toString();
    }
    return NarvPairingResult(error);
}

QJsonObject NarvPairingResult::toJson() const
{
    if (const auto* error = std::get_if<NarvPairingError>(this))
        return QJsonObject{{KeyProcessorSerial, QString::fromUtf8(error->processorSerial)},
                           {KeyErrorMessage, error->errorMessage}};
    return pairingInfo().toJson();
}

NarvImportProgress NarvImportProgress::fromJson(const QJsonObject& object)
{
    NarvImportProgress progress;
    if (!object.contains(QStringLiteral("value")) || !object.contains(QStringLiteral("total")))
        return progress;
    progress.value = object.value(QStringLiteral("value")).toInt();
    progress.total = object.value(QStringLiteral("total")).toInt();
    progress.type = narvObjectKindFromJson(object.value(KeyType));
    return progress;
}

QJsonObject NarvImportProgress::toJson() const
{
    QJsonObject object{{QStringLiteral("value"), value}, {QStringLiteral("total"), total}};
    if (type)
        if (const auto name = narvObjectKindToJson(*type))
            object.insert(KeyType, *name);
    return object;
}

QString NarvImportResult::errorMessage() const
{
    if (const auto* text = std::get_if<QString>(this))
        return *text;
    return QString();
}

std::size_t NarvImportResult::objectCount() const
{
    if (const auto* objects = std::get_if<Narv::ObjectPtrVec>(this))
        return objects->size();
    return 0;
}

void registerNarvMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<NarvImportProgress>("NarvImportProgress");
        qRegisterMetaType<NarvPairingInfo>("NarvPairingInfo");
        qRegisterMetaType<Narv::ProcessorMap>("Narv::ProcessorMap");
        qRegisterMetaType<Narv::ObjectPtrVec>("Narv::ObjectPtrVec");
        qRegisterMetaType<NarvPairingResult>("NarvPairingResult");
        qRegisterMetaType<NarvImportResult>("NarvImportResult");
        qRegisterMetaType<Narv::State>("Narv::State");
    });
}
