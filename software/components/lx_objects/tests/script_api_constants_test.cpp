/*
 * Pins the numbers and names that scripts see: API versions, module file names, constants by
 * version and place, and the constructors for universe keys. The tests share no state, and most
 * walk a table of rows through one lookup, printing the row's name or number on failure. The
 * lookups return an optional, so a row can also demand that a name is absent from a version.
 * Changing a value here means changing what existing scripts read.
 */
#include <gtest/gtest.h>

#include <QtNetwork/QAbstractSocket>
#include <QtNetwork/QNetworkReply>

#include "io_modules/script_api_constants.h"

namespace script_api_constants_test {

using namespace ScriptApi;

// The set is sorted, so its first and last elements are the lowest and highest version. Twelve
// distinct integers from 1 to 12 leave no room for a gap.
TEST(ScriptApiVersions, ControllerScriptVersionsAndNamespaces)
{
    const std::set<uint16_t>& versions = supportedVersions();
    ASSERT_EQ(versions.size(), 12u);
    EXPECT_EQ(*versions.begin(), 1);
    EXPECT_EQ(*versions.rbegin(), newestControllerScriptApiVersion);
    EXPECT_EQ(newestControllerScriptApiVersion, 12);
    EXPECT_EQ(versionNamespaceName(7), QStringLiteral("controllerV7"));
    EXPECT_EQ(versionNamespaceName(12), QStringLiteral("controllerV12"));
}

TEST(ScriptApiVersions, IoModuleVersionsInVersionOrder)
{
    // The major part sits in the lowest byte, the minor part in the next and the patch part above
    // them: 2.2.1 is 2 + 2 * 256 + 1 * 65536 = 66050. The list follows version order, which is why
    // 66050 stands before 770 (2.3.0).
    const uint32_t numbers[] = {1, 2, 258, 514, 66050, 770, 1026, 1282, 1538, 1794, 2050};
    const std::set<IoModuleApiVersion>& versions = supportedIoModuleVersions();
    // Must be an ASSERT, because the loop below indexes numbers once per version and would run
    // past the array if the set were larger.
    ASSERT_EQ(versions.size(), std::size(numbers));
    std::size_t i = 0;
    for (const IoModuleApiVersion& version : versions) {
        EXPECT_EQ(version.toNumber(), numbers[i]) << i;
        // The number has to convert back to the same version, so no part may be lost in the
        // packing.
        EXPECT_EQ(IoModuleApiVersion::fromNumber(numbers[i]), version) << i;
        ++i;
    }
    EXPECT_TRUE(isSupportedIoModuleVersion({2, 2, 1}));
    EXPECT_FALSE(isSupportedIoModuleVersion({2, 2, 2}));
    // Support means membership of the set, not falling between the oldest and newest version:
    // 1.1.0 lies between 1.0.0 and 2.0.0 and is still refused.
    EXPECT_FALSE(isSupportedIoModuleVersion({1, 1, 0}));
    EXPECT_FALSE(isSupportedIoModuleVersion({2, 9, 0}));
    EXPECT_LT((IoModuleApiVersion{2, 2, 1}), (IoModuleApiVersion{2, 3, 0})) << "ordered by parts, not by number";
    // The three parts are written one after another without separators, so 2.8.0 gives 280.
    EXPECT_EQ((IoModuleApiVersion{1, 0, 0}).namespaceName(), QStringLiteral("iomodulesV100"));
    EXPECT_EQ((IoModuleApiVersion{2, 8, 0}).namespaceName(), QStringLiteral("iomodulesV280"));
}

TEST(ScriptApiFiles, SuffixesPackageAndLogPrefix)
{
    EXPECT_EQ(requiredModuleScriptSuffix(false), QStringLiteral("lua"));
    EXPECT_EQ(requiredModuleScriptSuffix(true), QStringLiteral("lua.dat"));
    // An empty result means the name is accepted; otherwise the result is the message for the
    // user.
    EXPECT_TRUE(checkModuleScriptSuffix(QStringLiteral("module.lua"), false).isEmpty());
    EXPECT_TRUE(checkModuleScriptSuffix(QStringLiteral("module.lua.dat"), true).isEmpty());
    // The two modes exclude each other: a .lua.dat name is refused where plain lua is required,
    // and the reverse. Both refusals carry the same text.
    EXPECT_EQ(checkModuleScriptSuffix(QStringLiteral("module.lua.dat"), false), QStringLiteral("File must be in the .lua format"));
    EXPECT_EQ(checkModuleScriptSuffix(QStringLiteral("module.lua"), true), QStringLiteral("File must be in the .lua format"));
    // Ending in the letters lua is not enough, the dot has to be there too.
    EXPECT_EQ(checkModuleScriptSuffix(QStringLiteral("modulelua"), false), QStringLiteral("File must be in the .lua format"));
    EXPECT_EQ(ioModuleDataFileName(QStringLiteral("settings")), QStringLiteral("settings.dat"));

    EXPECT_EQ(featureModulePackageId.toString(), QStringLiteral("{6d6fb1da-ee67-4a44-8b7c-c32cf85feae4}"));
    EXPECT_EQ(projectFeaturesUsedByModule(featureModulePackageId), (std::vector<int>{27, 51}));
    // A freshly created id stands for a package other than the feature module, which adds 51 to
    // the list. The vectors are compared in order, so 27 has to come first.
    EXPECT_EQ(projectFeaturesUsedByModule(QUuid::createUuid()), (std::vector<int>{27}));
    // STREQ compares the characters, including the space at the end; EXPECT_EQ on a C string would
    // compare pointers.
    EXPECT_STREQ(scriptActionLogPrefix, "Script API: ");
}

TEST(ScriptApiConstants, ControllerConstantsByVersion)
{
    struct Row
    {
        uint16_t version;
        const char* name;
        std::optional<int32_t> value;
    };
    // Empty braces mean that the version has no constant of that name. Rows on both sides of a
    // version change pin where a name appears or goes: WYK_DMX is absent in 3 and 128 in 4, while
    // WYK is 128 in 4 and gone in 5.
    const Row rows[] = {
        {1, "KUV84", 119},        {1, "HIGH_PRIORITY", 10},  {1, "ABOVE_NORMAL_PRIORITY", 5},
        {1, "NORMAL_PRIORITY", 0}, {12, "BELOW_NORMAL_PRIORITY", -5}, {12, "LOW_PRIORITY", -10},
        {1, "SACN", 16},          {1, "DVI", 32},            {1, "KUV_DMX", 64},
        {3, "WYK_DMX", {}},       {4, "WYK_DMX", 128},       {4, "WYK_SPI", 256},
        {4, "WYK", 128},          {5, "WYK", {}},            {3, "WYK20", {}},
        {4, "WYK10", 110},        {6, "GVN", {}},            {7, "VGWA", 113},
        {8, "KUVG4", {}},         {9, "KUVD4", 115},         {9, "SDW8", {}},
        {10, "SDW8", 118},        {12, "SDW", 116},          {12, "KUV80", 101},
        {12, "NO_SUCH", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(controllerScriptConstant(row.version, row.name), row.value) << row.name << " in " << row.version;
    // Every constant that version 12 has is a global of trigger scripts.
    const std::vector<ScriptConstant> globals = triggerScriptGlobals();
    EXPECT_EQ(globals.size(), controllerScriptConstants(12).size());
    // Called without a version, the list holds one entry more than version 12 has. Another
    // constant that is dropped before version 12 would break this count.
    EXPECT_EQ(globals.size(), controllerScriptConstants().size() - 1) << "all but WYK";
}

TEST(ScriptApiConstants, IoModuleConstantsByPlaceAndVersion)
{
    using Place = IoModuleConstantPlace;
    struct Row
    {
        IoModuleApiVersion version;
        Place place;
        const char* name;
        std::optional<int32_t> value;
    };
    // The same name can exist in one place and not in another: TEMPORARY_ERROR is 22 for TCP
    // sockets and absent for UDP sockets. The Rdm rows pin the start of IDENTIFY_DEVICE between
    // 2.2.1 and 2.3.0, and 2.9.0 shows that an unsupported version yields nothing, even when it is
    // newer than the supported ones.
    const Row rows[] = {
        {{1, 0, 0}, Place::HttpResponse, "UNKNOWN_NETWORK_ERROR", 99},
        {{2, 8, 0}, Place::HttpResponse, "PROTOCOL_UNKNOWN_ERROR", 301},
        {{1, 0, 0}, Place::HttpResponse, "PROTOCOL_INVALID_OPERATION_ERROR", 302},
        {{1, 0, 0}, Place::HttpResponse, "PROTOCOL_FAILURE", 399},
        {{1, 0, 0}, Place::HttpResponse, "UNKNOWN_SERVER_ERROR", 499},
        {{1, 0, 0}, Place::HttpResponse, "OPERATION_CANCELLED_ERROR", 5},
        {{1, 0, 0}, Place::HttpResponse, "BACKGROUND_REQUEST_NOT_ALLOWED_ERROR", {}},
        {{1, 0, 0}, Place::HttpResponse, "PROXY_NOT_FOUND_ERROR", {}},
        {{1, 0, 0}, Place::NetTcpSocket, "TEMPORARY_ERROR", 22},
        {{1, 0, 0}, Place::NetUdpSocket, "SSL_INVALID_USERDATA_ERROR", 21},
        {{1, 0, 0}, Place::NetUdpSocket, "TEMPORARY_ERROR", {}},
        {{2, 2, 1}, Place::Rdm, "IDENTIFY_DEVICE", {}},
        {{2, 3, 0}, Place::Rdm, "IDENTIFY_DEVICE", 4096},
        {{2, 3, 0}, Place::Rdm, "LANGUAGE_CAPABILITES", 160},
        {{2, 3, 0}, Place::Rdm, "COMMS_STATUS", {}},
        {{2, 9, 0}, Place::Rdm, "IDENTIFY_DEVICE", {}}, // not a supported version
    };
    for (const Row& row : rows)
        EXPECT_EQ(ioModuleConstant(row.version, row.place, row.name), row.value) << row.name;

    // The listed parameter ids of ANSI E1.20.
    const std::pair<const char*, int32_t> rdmIds[] = {
        {"PROXIED_DEVICES", 16}, {"QUEUED_MESSAGE", 32}, {"STATUS_ID_DESCRIPTION", 49},
        {"SUB_DEVICE_STATUS_REPORT_THRESHOLD", 51}, {"SUPPORTED_PARAMETERS", 80}, {"PARAMETER_DESCRIPTION", 81},
        {"DEVICE_INFO", 96}, {"DMX_PERSONALITY", 224}, {"DMX_PERSONALITY_DESCRIPTION", 225},
        {"DMX_START_ADDRESS", 240}, {"SLOT_INFO", 288}, {"SLOT_DESCRIPTION", 289}, {"DEFAULT_SLOT_VALUE", 290},
        {"DEVICE_HOURS", 1024}, {"LAMP_HOURS", 1025}, {"LAMP_STRIKES", 1026}, {"LAMP_STATE", 1027},
        {"LAMP_ON_MODE", 1028}, {"DEVICE_POWER_CYCLES", 1029}, {"DISPLAY_INVERT", 1280}, {"DISPLAY_LEVEL", 1281},
        {"PAN_INVERT", 1536}, {"TILT_INVERT", 1537}, {"PAN_TILT_SWAP", 1538}, {"REAL_TIME_CLOCK", 1539},
        {"IDENTIFY_DEVICE", 4096}, {"RESET_DEVICE", 4097}, {"POWER_STATE", 4112}, {"PERFORM_SELFTEST", 4128},
        {"SELF_TEST_DESCRIPTION", 4129}, {"CAPTURE_PRESET", 4144}, {"PRESET_PLAYBACK", 4145},
    };
    for (const auto& [name, value] : rdmIds)
        EXPECT_EQ(ioModuleConstant({2, 8, 0}, Place::Rdm, name), value) << name;
}

// The HTTP and socket error constants carry Qt's own enumerator values.
TEST(ScriptApiConstants, ErrorConstantsMatchQtsEnumerations)
{
    using Place = IoModuleConstantPlace;
    // A missing constant turns into -1, which none of the enumerators compared below equals.
    // Falling back to 0 would hide a missing NO_ERROR, since QNetworkReply::NoError is 0.
    const auto value = [](Place place, const char* name) { return ioModuleConstant({2, 0, 0}, place, name).value_or(-1); };
    EXPECT_EQ(value(Place::HttpResponse, "NO_ERROR"), QNetworkReply::NoError);
    EXPECT_EQ(value(Place::HttpResponse, "OPERATION_CANCELLED_ERROR"), QNetworkReply::OperationCanceledError);
    EXPECT_EQ(value(Place::HttpResponse, "INSECURE_REDIRECT_ERROR"), QNetworkReply::InsecureRedirectError);
    EXPECT_EQ(value(Place::HttpResponse, "CONTENT_ACCESS_DENIED"), QNetworkReply::ContentAccessDenied);
    EXPECT_EQ(value(Place::HttpResponse, "CONTENT_RE_SEND_ERROR"), QNetworkReply::ContentReSendError);
    EXPECT_EQ(value(Place::HttpResponse, "UNKNOWN_CONTENT_ERROR"), QNetworkReply::UnknownContentError);
    EXPECT_EQ(value(Place::HttpResponse, "SERVICE_UNAVAILABLE_ERROR"), QNetworkReply::ServiceUnavailableError);
    EXPECT_EQ(value(Place::HttpResponse, "UNKNOWN_SERVER_ERROR"), QNetworkReply::UnknownServerError);
    EXPECT_EQ(value(Place::NetTcpSocket, "TEMPORARY_ERROR"), QAbstractSocket::TemporaryError);
    EXPECT_EQ(value(Place::NetUdpSocket, "SSL_INVALID_USERDATA_ERROR"), QAbstractSocket::SslInvalidUserDataError);
    // Checks by value, so an unwanted error is caught under whatever name it is listed. An empty
    // list would pass this loop; the lookups by name above rule that out.
    for (const IoModuleConstant& constant : ioModuleConstants(Place::HttpResponse)) {
        EXPECT_NE(constant.value, QNetworkReply::BackgroundRequestNotAllowedError) << constant.name;
        // Qt numbers its proxy errors from 101 to 199, so both bounds are exclusive.
        EXPECT_FALSE(constant.value > 100 && constant.value < 200) << constant.name << ": no proxy errors";
    }
}

// Lays a key out as six bytes, the kind with its low byte first and then the four data bytes, so
// that a row can state the whole key at once.
std::array<uint8_t, 6> bytesOf(const Rdm::UniverseKey& key)
{
    const uint16_t kind = uint16_t(key.kind());
    return {uint8_t(kind), uint8_t(kind >> 8), key.dataByte(0), key.dataByte(1), key.dataByte(2), key.dataByte(3)};
}

TEST(ScriptApiConstants, UniverseKeyConstructorsForDevicePorts)
{
    const auto constructors = universeKeyConstructors();
    // Stops the test before the rows and the word checks index constructors 0 to 2.
    ASSERT_EQ(constructors.size(), 3u);
    struct Row
    {
        std::size_t constructor;
        const char* name;
        int64_t number, port;
        std::array<uint8_t, 6> bytes;
    };
    // After the kind come the device type, a zero, the number and the port. Number and port are
    // cut to 8 bits, not rejected: 300 is 0x12C and leaves 0x2C, 257 is 0x101 and leaves 0x01, and
    // -1 leaves 0xFF.
    const Row rows[] = {
        {0, "new_wyk20", 3, 0, {0x80, 0x00, 0x6D, 0x00, 0x03, 0x00}},
        {1, "new_wyk10", 1, 2, {0x80, 0x00, 0x6E, 0x00, 0x01, 0x02}},
        {2, "new_kuvg4", 300, 257, {0x80, 0x00, 0x72, 0x00, 0x2C, 0x01}}, // low 8 bits of each
        {2, "new_kuvg4", -1, 0, {0x80, 0x00, 0x72, 0x00, 0xFF, 0x00}},
    };
    for (const Row& row : rows) {
        const UniverseKeyConstructor& constructor = constructors[row.constructor];
        EXPECT_STREQ(constructor.luaName, row.name);
        const Rdm::UniverseKey key = constructor.make(row.number, row.port);
        EXPECT_EQ(bytesOf(key), row.bytes) << row.name << " " << row.number << ", " << row.port;
        // The constructors differ in device type only; the kind is the same for all three.
        EXPECT_EQ(key.kind(), ProtocolWykDmx);
    }
    // Bytes 0 to 3 read as one little-endian word.
    EXPECT_EQ(uint32_t(uint16_t(constructors[0].make(0, 0).kind())) | uint32_t(constructors[0].deviceType) << 16, 0x006D0080u);
    // The kind fills the low half and the device type the high half, so the bytes 80 00 72 00 read
    // as 0x00720080.
    EXPECT_EQ(uint32_t(uint16_t(constructors[2].make(0, 0).kind())) | uint32_t(constructors[2].deviceType) << 16, 0x00720080u);
}

} // namespace script_api_constants_test
