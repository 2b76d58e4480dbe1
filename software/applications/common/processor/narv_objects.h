#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>

// What a Brevan lighting processor tells the application through a controller's processor
// proxy: its configuration objects, the processors the proxy sees, the proxy's state and
// the pairing and import records, each with the JSON form that the proxy messages carry.
namespace Narv {
Q_NAMESPACE

enum class ObjectKind : int32_t
{
    Area = 1,
    Zone = 3,
    ControlStation = 5,
    Device = 9,
    Button = 11,
    ButtonGroup = 13,
    AreaScene = 17,
};

enum NodeDeviceType : int32_t
{
    Unknown = 0,
    KessraProcessor = 1,
    SorvikBridge = 2,
    PlinterTouchscreen = 3,
    Qv3LindelMainRepeater = 4,
    BriselBridge = 5,
    BriselBridgePro = 6,
    TolmHub = 7,
};
Q_ENUM_NS(NodeDeviceType)

// The proxy's pairing and connection state; values 0 to 15 have names, `unknownState`
// stands for a name the table does not hold and for "no state yet".
enum State : int32_t
{
    Uninitialised = 0,
    CheckVoqCert = 1,
    ProductCertMissing = 2,
    LeafCertMissing = 3,
    NetworkDisconnected = 4,
    CheckPairing = 5,
    SelectPairProc = 6,
    ConnectVoqServer = 7,
    ConfirmPhysAccess = 8,
    PerformOtpValidation = 9,
    PerformPairing = 10,
    DiscoverPairProc = 11,
    ConnectNarvServer = 12,
    SetApiVersion = 13,
    DownloadProj = 14,
    Ready = 15,
};
inline constexpr State unknownState = State(0x7FFFFFFF);

class Object
{
public:
    virtual ~Object() = default;
    virtual ObjectKind kind() const = 0;

    QString ref;
};

class Area : public Object
{
public:
    ObjectKind kind() const override { return ObjectKind::Area; }
    QString name;
    QString parentAreaRef;
    bool isLeaf = false;
};

class Zone : public Object
{
public:
    ObjectKind kind() const override { return ObjectKind::Zone; }
    QString name;
    QString assocAreaRef;
};

class ControlStation : public Object
{
public:
    ObjectKind kind() const override { return ObjectKind::ControlStation; }
    QString name;
    QString assocAreaRef;
    std::map<int32_t, QString> assocDevices;
};

class Device : public Object
{
public:
    ObjectKind kind() const override { return ObjectKind::Device; }
    QString name;
    QString assocAreaRef;
};

class Button : public Object
{
public:
    ObjectKind kind() const override { return ObjectKind::Button; }
    int32_t number = 0;
    QString name;
    QString parent;
};

class ButtonGroup : public Object
{
public:
    ObjectKind kind() const override { return ObjectKind::ButtonGroup; }
    QString parent;
    std::set<QString> buttonHrefs;
};

class AreaScene : public Object
{
public:
    ObjectKind kind() const override { return ObjectKind::AreaScene; }
    QString name;
    QString parentAreaRef;
};

using ObjectPtrVec = std::vector<std::shared_ptr<Object>>;

struct Processor
{
    QString serial;
    QString macAddress;
    QString ipAddress;
    // major, minor, patch, release kind, build; all 0xFF until known.
    uint8_t firmwareVersion[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    NodeDeviceType deviceType = Unknown;
    int32_t extra = 0;
    uint8_t flag = 0;

    static Processor fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

using ProcessorMap = std::map<QString, Processor>;

std::shared_ptr<Object> makeObject(ObjectKind kind);
std::shared_ptr<Object> objectFromJson(const QJsonValue& value);
QJsonValue objectToJson(const std::shared_ptr<Object>& object);
ObjectPtrVec objectsFromJson(const QJsonValue& array);
QJsonValue objectsToJson(const ObjectPtrVec& objects);

ProcessorMap processorsFromJson(const QJsonValue& array);
QJsonValue processorsToJson(const ProcessorMap& processors);

} // namespace Narv

// The (value, name) tables, built on first use.
const std::vector<std::pair<Narv::ObjectKind, QString>>& narvObjectKindNames();
const std::vector<std::pair<Narv::State, QString>>& narvStateNames();

std::optional<Narv::ObjectKind> narvObjectKindFromJson(const QJsonValue& value);
std::optional<QJsonValue> narvObjectKindToJson(Narv::ObjectKind kind);
Narv::State narvStateFromJson(const QJsonValue& value);
QJsonValue narvStateToJson(Narv::State state);

// The key is kept as the pairing gave it (the controller needs it to reach the processor);
// it is never written to a log or shown.
struct NarvPairingCredentials
{
    QSslKey clientPrivateKey;
    QList<QSslCertificate> clientCertificates;
    QList<QSslCertificate> serverCertificates;

    static NarvPairingCredentials fromJsonObject(const QJsonObject& object);
    QJsonObject toJsonObject() const;
    // Appends the compact JSON of the credentials to `out`.
    static bool toJson(const NarvPairingCredentials& credentials, QByteArray& out);
    // True only for complete credentials: a key and a first certificate in each list.
    static bool fromJson(const QByteArray& bytes, NarvPairingCredentials& out);
    // A key and a first certificate in each list: what a proxy needs to reach a processor.
    bool isComplete() const;

    bool operator==(const NarvPairingCredentials&) const = default;
};

struct NarvPairingInfo
{
    QByteArray processorSerial;
    NarvPairingCredentials authentication;

    static NarvPairingInfo fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    bool operator==(const NarvPairingInfo&) const = default;
};

struct NarvPairingError
{
    QByteArray processorSerial;
    QString errorMessage;

    bool operator==(const NarvPairingError&) const = default;
};

struct NarvPairingResult : std::variant<NarvPairingError, NarvPairingInfo>
{
    using std::variant<NarvPairingError, NarvPairingInfo>::variant;

    bool isError() const { return index() == 0; }
    QString errorMessage() const;
    NarvPairingInfo pairingInfo() const;
    QByteArray processorSerial() const;

    static NarvPairingResult fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    // Results have no order; without this Qt's meta-type would look for one in the variant.
    friend bool operator<(const NarvPairingResult&, const NarvPairingResult&) = delete;
};

struct NarvImportProgress
{
    int32_t value = 0;
    int32_t total = 0;
    std::optional<Narv::ObjectKind> type;

    static NarvImportProgress fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    bool operator==(const NarvImportProgress&) const = default;
};

struct NarvImportResult : std::variant<QString, Narv::ObjectPtrVec>
{
    using std::variant<QString, Narv::ObjectPtrVec>::variant;

    bool isError() const { return index() != 1; }
    QString errorMessage() const;
    std::size_t objectCount() const;
};

// The PEM text of a key value: as it stands when it is PEM, else Base64-decoded.
QByteArray decodeCertificateBytes(const QJsonValue& value);
QJsonValue certificatesToPem(const QList<QSslCertificate>& certificates);

Q_DECLARE_METATYPE(NarvImportProgress)
Q_DECLARE_METATYPE(NarvPairingInfo)
Q_DECLARE_METATYPE(Narv::ProcessorMap)
Q_DECLARE_METATYPE(Narv::ObjectPtrVec)
Q_DECLARE_METATYPE(NarvPairingResult)
Q_DECLARE_METATYPE(NarvImportResult)

// Registers the records with Qt's meta-type system under their own names, once.
void registerNarvMetaTypes();
