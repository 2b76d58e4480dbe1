/*
 * Checks how Narv objects, pairing credentials, pairing and import results and proxy messages are
 * read from JSON and written back. Short literal documents go through parseObject() or parseOne(),
 * and testCredentials() supplies one key with its certificates to the pairing and message tests.
 * Round trips compare the result with the original or with a second writing. The other cases fix
 * what bad input gives: a default field, a null object, an error result or a message with id -1.
 */
#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include "narv_test_credentials.h"
#include "processor/narv_objects.h"
#include "processor/narv_proxy_message.h"

namespace narv_records_test {

// Malformed text gives an empty object, so a mistake in a literal shows up as missing fields, not
// as a parse error.
QJsonObject parseObject(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Text that cannot be read as a key gives a null QSslKey without any error, which is why the
// round-trip test asserts on the key before using it.
NarvPairingCredentials testCredentials()
{
    NarvPairingCredentials credentials;
    credentials.clientPrivateKey =
        QSslKey(QByteArray(narv_test_credentials::clientKeyPem), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
    credentials.clientCertificates = QSslCertificate::fromData(narv_test_credentials::clientCertificatePem);
    credentials.serverCertificates = QSslCertificate::fromData(narv_test_credentials::serverCertificatePem);
    return credentials;
}

TEST(NarvObjects, ReadsEachKindAndWritesItBack)
{
    const char* const forms[] = {
        R"({"ref":"/area/1","type":"area","name":"Lobby","parent_area_ref":"/area/0","is_leaf":true})",
        R"({"ref":"/zone/2","type":"zone","name":"Downlights","assoc_area_ref":"/area/1"})",
        R"({"ref":"/cs/3","type":"control_station","name":"Door","assoc_area_ref":"/area/1","assoc_devices":[[1,"/device/4"],[2,"/device/5"]]})",
        R"({"ref":"/device/4","type":"device","name":"Keypad","assoc_area_ref":"/area/1"})",
        R"({"ref":"/button/6","type":"button","number":3,"name":"On","parent":"/device/4"})",
        R"({"ref":"/bg/7","type":"button_group","parent":"/device/4","button_hrefs":["/button/6","/button/8"]})",
        R"({"ref":"/scene/9","type":"area_scene","name":"Evening","parent_area_ref":"/area/1"})",
    };
    for (const char* form : forms) {
        const QJsonObject json = parseObject(form);
        const auto object = Narv::objectFromJson(json);
        ASSERT_TRUE(object) << form;
        // Whole objects are compared, so a field lost or added in writing fails; the order of keys
        // does not matter.
        EXPECT_EQ(Narv::objectToJson(object).toObject(), json) << form;
    }
    // Index 2 is the control station's form, so a row inserted above it would break these checks.
    const auto station = Narv::objectFromJson(parseObject(forms[2]));
    EXPECT_EQ(station->kind(), Narv::ObjectKind::ControlStation);
    // Pins the enumerator's number, which is unrelated to the form's position in the table.
    EXPECT_EQ(int(station->kind()), 5);
    EXPECT_EQ(static_cast<Narv::ControlStation&>(*station).assocDevices.at(2), QStringLiteral("/device/5"));
}

TEST(NarvObjects, LenientReadingOfFields)
{
    EXPECT_FALSE(Narv::objectFromJson(parseObject(R"({"type":"Area","ref":"a"})"))) << "names are case-sensitive";
    EXPECT_FALSE(Narv::objectFromJson(parseObject(R"({"ref":"a"})")));

    // A field of the wrong JSON type does not reject the object. It keeps its default: the text
    // "true" leaves isLeaf false and the number 5 leaves the name empty.
    const auto area = Narv::objectFromJson(parseObject(R"({"type":"area","is_leaf":"true","name":5})"));
    ASSERT_TRUE(area);
    EXPECT_FALSE(static_cast<Narv::Area&>(*area).isLeaf);
    EXPECT_TRUE(static_cast<Narv::Area&>(*area).name.isEmpty());

    // Neither a fraction nor a number in quotes counts as an integer, so both read as 0.
    for (const char* number : {"3.5", "\"3\""}) {
        const QByteArray json = QByteArray(R"({"type":"button","number":)") + number + "}";
        const auto button = Narv::objectFromJson(QJsonDocument::fromJson(json).object());
        ASSERT_TRUE(button);
        EXPECT_EQ(static_cast<Narv::Button&>(*button).number, 0) << number;
    }

    const auto station = Narv::objectFromJson(
        parseObject(R"({"type":"control_station","assoc_devices":[[4,"first"],[4,"second"],[7]]})"));
    // The first pair with a number wins, so 4 stays "first", and a pair without a second element
    // keeps its number with an empty text.
    const std::map<int32_t, QString> expected{{4, QStringLiteral("first")}, {7, QString()}};
    EXPECT_EQ(static_cast<Narv::ControlStation&>(*station).assocDevices, expected);

    const auto group = Narv::objectFromJson(parseObject(R"({"type":"button_group","button_hrefs":["b","a","b",1]})"));
    // Four entries become three: the repeated "b" merges in the set and the number 1 reads as an
    // empty string.
    const std::set<QString> hrefs{QString(), QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(static_cast<Narv::ButtonGroup&>(*group).buttonHrefs, hrefs);

    const auto objects = Narv::objectsFromJson(
        QJsonDocument::fromJson(R"([{"type":"zone","ref":"1"},{"type":"lamp","ref":"2"},{"type":"area","ref":"3"}])")
            .array());
    // The unknown "lamp" is skipped without failing the list, and the area moves up to index 1.
    // The assertion guards the indexing below.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->ref, QStringLiteral("1"));
    EXPECT_EQ(objects[1]->ref, QStringLiteral("3"));
    EXPECT_TRUE(Narv::objectToJson(nullptr).isNull());
}

// Processors are keyed by serial, so the three entries become two: B2 keeps "m1" from its first
// entry and the later "m2" is dropped.
TEST(NarvObjects, ProcessorsKeepTheFirstOfASerial)
{
    const auto processors = Narv::processorsFromJson(QJsonDocument::fromJson(
        R"([{"processor_serial":"B2","mac_address":"m1","ip_address":"10.0.0.2","device_type":7},
            {"processor_serial":"A1","device_type":42},{"processor_serial":"B2","mac_address":"m2"}])")
                                                         .array());
    ASSERT_EQ(processors.size(), 2u);
    EXPECT_EQ(processors.at(QStringLiteral("B2")).macAddress, QStringLiteral("m1"));
    EXPECT_EQ(processors.at(QStringLiteral("B2")).deviceType, Narv::TolmHub);
    EXPECT_EQ(int(processors.at(QStringLiteral("A1")).deviceType), 42) << "an unknown type is kept as its number";
    // No firmware version was given, and 0xFF in the first part is what marks that.
    EXPECT_EQ(processors.at(QStringLiteral("A1")).firmwareVersion[0], 0xFF);
    EXPECT_EQ(Narv::processorsFromJson(Narv::processorsToJson(processors)).size(), 2u);
}

TEST(NarvObjects, StateNames)
{
    EXPECT_EQ(narvStateFromJson(QJsonValue(QStringLiteral("ready"))), Narv::Ready);
    EXPECT_EQ(narvStateFromJson(QJsonValue(QStringLiteral("perform_otp_validation"))), Narv::State(9));
    EXPECT_EQ(narvStateFromJson(QJsonValue(QStringLiteral("READY"))), Narv::unknownState);
    // States are read by name only. 15 is refused although it is the number of the last of the 16
    // states.
    EXPECT_EQ(narvStateFromJson(QJsonValue(15)), Narv::unknownState);
    // 16 is the first number past the named states and is written as null.
    EXPECT_TRUE(narvStateToJson(Narv::State(16)).isNull());
    EXPECT_EQ(narvStateToJson(Narv::State(0)).toString(), QStringLiteral("uninitialised"));
    EXPECT_EQ(narvObjectKindNames().size(), 7u);
    EXPECT_EQ(narvStateNames().size(), 16u);
}

TEST(NarvPairing, CredentialsRoundTripThroughTheStoredForm)
{
    const NarvPairingCredentials credentials = testCredentials();
    ASSERT_FALSE(credentials.clientPrivateKey.isNull());
    // toJson() appends, so text already in the buffer must survive in front of the object. The six
    // characters are cut off again before reading.
    QByteArray stored("prefix");
    EXPECT_TRUE(NarvPairingCredentials::toJson(credentials, stored));
    ASSERT_TRUE(stored.startsWith("prefix{"));
    stored.remove(0, 6);
    // No white space between tokens; the PEM texts themselves hold spaces and escaped line breaks.
    EXPECT_FALSE(stored.contains('\n'));
    // Parsing and writing again with Qt's compact form must change nothing, which also fixes the
    // sorted order of the keys.
    EXPECT_EQ(stored, QJsonDocument::fromJson(stored).toJson(QJsonDocument::Compact));
    NarvPairingCredentials read;
    EXPECT_TRUE(NarvPairingCredentials::fromJson(stored, read));
    EXPECT_EQ(read, credentials);

    // Starts from filled credentials to show that a failed read leaves the output argument as it
    // was.
    NarvPairingCredentials untouched = credentials;
    EXPECT_FALSE(NarvPairingCredentials::fromJson("{not json", untouched));
    EXPECT_EQ(untouched, credentials);
}

TEST(NarvPairing, KeyBytesAndIncompleteCredentials)
{
    const NarvPairingCredentials credentials = testCredentials();
    QJsonObject json = credentials.toJsonObject();
    // toObject() returns a copy, so each change to the key has to be inserted into the outer
    // object again.
    QJsonObject key = json.value(QStringLiteral("client_private_key")).toObject();

    // Base64 of the PEM text reads as the key; Base64 of DER gives no key.
    key.insert(QStringLiteral("bytes"), QString::fromLatin1(credentials.clientPrivateKey.toPem().toBase64()));
    json.insert(QStringLiteral("client_private_key"), key);
    EXPECT_EQ(NarvPairingCredentials::fromJsonObject(json).clientPrivateKey, credentials.clientPrivateKey);
    key.insert(QStringLiteral("bytes"), QString::fromLatin1(credentials.clientPrivateKey.toDer().toBase64()));
    json.insert(QStringLiteral("client_private_key"), key);
    EXPECT_TRUE(NarvPairingCredentials::fromJsonObject(json).clientPrivateKey.isNull());

    key.remove(QStringLiteral("type"));
    json.insert(QStringLiteral("client_private_key"), key);
    // An unreadable key costs only the key: the certificates are still read. fromJson() is
    // stricter and reports the same document as a failure.
    const NarvPairingCredentials withoutKey = NarvPairingCredentials::fromJsonObject(json);
    EXPECT_TRUE(withoutKey.clientPrivateKey.isNull());
    EXPECT_EQ(withoutKey.clientCertificates, credentials.clientCertificates);
    EXPECT_EQ(withoutKey.serverCertificates, credentials.serverCertificates);
    NarvPairingCredentials out;
    EXPECT_FALSE(NarvPairingCredentials::fromJson(QJsonDocument(json).toJson(), out));

    // A missing certificate list, unlike a missing key, discards everything, so even the client
    // certificates come back empty.
    json.remove(QStringLiteral("server_certificates"));
    EXPECT_EQ(NarvPairingCredentials::fromJsonObject(json), NarvPairingCredentials());
}

TEST(NarvPairing, Results)
{
    // With neither "authentication" nor "error_message" the document counts as no result at all:
    // it gives the default error, and even the serial is dropped.
    const NarvPairingResult onlySerial = NarvPairingResult::fromJson(parseObject(R"({"processor_serial":"P1"})"));
    EXPECT_TRUE(onlySerial.isError());
    EXPECT_TRUE(onlySerial.processorSerial().isEmpty());
    EXPECT_TRUE(onlySerial.errorMessage().isEmpty());

    const NarvPairingResult failure =
        NarvPairingResult::fromJson(parseObject(R"({"processor_serial":"P1","error_message":"Wrong password"})"));
    EXPECT_TRUE(failure.isError());
    EXPECT_EQ(failure.processorSerial(), QByteArray("P1"));
    EXPECT_EQ(failure.pairingInfo().processorSerial, QByteArray("P1"));
    EXPECT_EQ(NarvPairingResult::fromJson(failure.toJson()).errorMessage(), QStringLiteral("Wrong password"));

    // The presence of "authentication" decides success, even when it is empty and yields default
    // pairing information.
    const NarvPairingResult emptySuccess = NarvPairingResult::fromJson(parseObject(R"({"authentication":{}})"));
    EXPECT_FALSE(emptySuccess.isError());
    EXPECT_EQ(emptySuccess.pairingInfo(), NarvPairingInfo());

    const NarvPairingResult success(NarvPairingInfo{QByteArray("P2"), testCredentials()});
    const NarvPairingResult back = NarvPairingResult::fromJson(success.toJson());
    EXPECT_FALSE(back.isError());
    EXPECT_EQ(back.pairingInfo(), success.pairingInfo());
    EXPECT_TRUE(back.errorMessage().isEmpty());
    // A default result is an error, so one that was not filled in cannot pass for a successful
    // pairing.
    EXPECT_TRUE(NarvPairingResult().isError());
}

TEST(NarvImport, ProgressAndResult)
{
    // Without "total" the value 3 is discarded as well, and the whole progress stays at its
    // default.
    EXPECT_EQ(NarvImportProgress::fromJson(parseObject(R"({"value":3})")), NarvImportProgress());
    const NarvImportProgress progress = NarvImportProgress::fromJson(parseObject(R"({"value":3,"total":9,"type":"zone"})"));
    EXPECT_EQ(progress.value, 3);
    EXPECT_EQ(progress.total, 9);
    EXPECT_EQ(progress.type, Narv::ObjectKind::Zone);
    EXPECT_EQ(NarvImportProgress::fromJson(progress.toJson()), progress);
    // An unknown type name leaves the type unset.
    EXPECT_FALSE(NarvImportProgress::fromJson(parseObject(R"({"value":1,"total":2,"type":"lamp"})")).type);

    EXPECT_TRUE(NarvImportResult().isError());
    const NarvImportResult objects(Narv::ObjectPtrVec{Narv::makeObject(Narv::ObjectKind::Area)});
    EXPECT_FALSE(objects.isError());
    EXPECT_EQ(objects.objectCount(), 1u);
}

// parse() removes what it reads from its argument, so it gets a local copy and the caller's bytes
// stay whole.
NarvProxyMessage parseOne(const QByteArray& bytes)
{
    QByteArray buffer = bytes;
    return NarvProxyMessage::parse(buffer);
}

TEST(NarvProxyMessage, HandCheckedBytes)
{
    // Byte vectors of the wire format: compact JSON with "id" and one payload key, CR LF.
    struct Row
    {
        NarvProxyMessage message;
        QByteArray bytes;
    };
    // A null one-time password leaves the "otp" key out, while an empty one is written as "", so
    // the two stay distinct. Id 42 has no payload of its own and is written as the id alone.
    const Row rows[] = {
        {{0, QVariant(true)}, "{\"enable\":true,\"id\":0}\r\n"},
        {{1, QVariant()}, "{\"id\":1}\r\n"},
        {{4, QVariant::fromValue(NarvProxyMessage::ProcessorPairingInfo{"P1", QString()})},
         "{\"id\":4,\"serial\":\"P1\"}\r\n"},
        {{4, QVariant::fromValue(NarvProxyMessage::ProcessorPairingInfo{"P1", QStringLiteral("")})},
         "{\"id\":4,\"otp\":\"\",\"serial\":\"P1\"}\r\n"},
        {{10, QVariant::fromValue(Narv::Ready)}, "{\"id\":10,\"state\":\"ready\"}\r\n"},
        {{10, QVariant::fromValue(Narv::unknownState)}, "{\"id\":10,\"state\":null}\r\n"},
        {{13, QVariant(false)}, "{\"id\":13,\"import_result\":false}\r\n"},
        {{42, QVariant()}, "{\"id\":42}\r\n"},
    };
    for (const Row& row : rows) {
        // Old content shows that serialise() replaces the buffer, where the credentials' toJson()
        // appends to it.
        QByteArray out("old");
        EXPECT_TRUE(row.message.serialise(out));
        EXPECT_EQ(out, row.bytes);
    }
    const NarvProxyMessage request = parseOne("{\"id\":4,\"serial\":\"P1\"}\r\n");
    EXPECT_EQ(request.id, 4);
    EXPECT_TRUE(request.payload.value<NarvProxyMessage::ProcessorPairingInfo>().otp.isNull());
    // A payload of false must stay a valid value and not be taken for a missing one.
    EXPECT_EQ(parseOne("{\"id\":13,\"import_result\":false}\r\n").payload, QVariant(false));
}

TEST(NarvProxyMessage, RoundTripsEveryPayload)
{
    Narv::ProcessorMap processors;
    processors[QStringLiteral("P1")].serial = QStringLiteral("P1");
    const NarvProxyMessage messages[] = {
        {3, QVariant::fromValue(NarvPairingInfo{"P1", testCredentials()})},
        {7, QVariant::fromValue(processors)},
        {8, QVariant::fromValue(NarvPairingResult(NarvPairingError{"P1", QStringLiteral("no")}))},
        {9, QVariant::fromValue(Narv::ObjectPtrVec{Narv::makeObject(Narv::ObjectKind::Zone)})},
        {11, QVariant::fromValue(NarvPairingInfo{"P2", testCredentials()})},
        {12, QVariant::fromValue(NarvImportProgress{1, 2, Narv::ObjectKind::Device})},
    };
    // Compares a second writing with the first instead of the payloads themselves, because object
    // lists hold pointers and equal objects would differ by address.
    for (const NarvProxyMessage& message : messages) {
        QByteArray bytes;
        message.serialise(bytes);
        QByteArray buffer = bytes;
        const NarvProxyMessage back = NarvProxyMessage::parse(buffer);
        EXPECT_EQ(back.id, message.id);
        // The message was taken out together with its CR LF.
        EXPECT_TRUE(buffer.isEmpty());
        QByteArray again;
        back.serialise(again);
        EXPECT_EQ(again, bytes) << message.id;
    }
}

TEST(NarvProxyMessage, BadAndIncompleteInput)
{
    // One call takes one line. The third finds no CR LF, returns id -1 and leaves the partial text
    // in place, so that bytes arriving later can complete it.
    QByteArray buffer("{\"id\":1}\r\n{\"id\":2}\r\n{\"id\":");
    EXPECT_EQ(NarvProxyMessage::parse(buffer).id, 1);
    EXPECT_EQ(NarvProxyMessage::parse(buffer).id, 2);
    EXPECT_EQ(NarvProxyMessage::parse(buffer).id, -1);
    EXPECT_EQ(buffer, QByteArray("{\"id\":"));

    buffer = "\r\n";
    EXPECT_EQ(NarvProxyMessage::parse(buffer).id, -1);
    EXPECT_TRUE(buffer.isEmpty()) << "an empty document is consumed";

    struct Row
    {
        const char* bytes;
        int id;
    };
    // 7.5 is not a whole number and reads as id 0, whose "enable" payload is present, so the
    // message is accepted. Id 7 without its payload is refused, but the unknown id 42 passes. An
    // unknown state name still delivers id 10, and a bare LF does not end a message.
    const Row rows[] = {
        {"{\"id\":\"1\"}\r\n", -1},           {"{\"id\":7.5,\"enable\":true}\r\n", 0}, {"{\"id\":7}\r\n", -1},
        {"{\"id\":42}\r\n", 42},               {"{\"id\":4,\"serial\":5}\r\n", -1},     {"[1]\r\n", -1},
        {"{\"id\":10,\"state\":\"READY\"}\r\n", 10}, {"{\"id\":1}\n", -1},
    };
    for (const Row& row : rows) {
        const NarvProxyMessage message = parseOne(row.bytes);
        EXPECT_EQ(message.id, row.id) << row.bytes;
        // Refused messages and the unknown id must carry no payload; ids 0 and 10 in the table do
        // have one.
        if (message.id == -1 || message.id == 42) {
            EXPECT_FALSE(message.payload.isValid()) << row.bytes;
        }
    }
    EXPECT_EQ(parseOne("{\"id\":10,\"state\":\"READY\"}\r\n").payload.value<Narv::State>(), Narv::unknownState);
}

} // namespace narv_records_test
