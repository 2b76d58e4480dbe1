/*
 * Answers which constants, names and constructors a script gets for a given API version. Fixed
 * tables hold the data and the lookup functions filter them: controller constants by a first and a
 * last version, module constants by a first version alone, after a check that the module version
 * is supported. Other functions build namespace and file names, check file suffixes and list the
 * project features that a module uses. The tables and version sets have static storage, so
 * returned spans and references do not dangle while the program runs.
 */
#include "io_modules/script_api_constants.h"

#include <cstring>

namespace ScriptApi {

namespace script_api_constants_detail {

// Rows that end with this value stay available when the newest version is raised, without a change
// to the table.
constexpr uint16_t lastControllerVersion = newestControllerScriptApiVersion;

// A row holds the name, the value and the first and last version, both inclusive. The order of
// rows does not matter for finding a name, but a name may occur only once per version, since
// controllerScriptConstant returns the first match.
constexpr ScriptConstant controllerConstants[] = {
    // Priority levels.
    {"HIGH_PRIORITY", 10, 1, lastControllerVersion},
    {"ABOVE_NORMAL_PRIORITY", 5, 1, lastControllerVersion},
    {"NORMAL_PRIORITY", 0, 1, lastControllerVersion},
    {"BELOW_NORMAL_PRIORITY", -5, 1, lastControllerVersion},
    {"LOW_PRIORITY", -10, 1, lastControllerVersion},
    // Output protocols, one bit each.
    {"DMX", ProtocolDmx, 1, lastControllerVersion},
    {"VELLOC", ProtocolVelloc, 1, lastControllerVersion},
    {"ARTNET", ProtocolArtNet, 1, lastControllerVersion},
    {"KINET", ProtocolKinet, 1, lastControllerVersion},
    {"SACN", ProtocolSacn, 1, lastControllerVersion},
    {"DVI", ProtocolDvi, 1, lastControllerVersion},
    {"KUV_DMX", ProtocolKuvDmx, 1, lastControllerVersion},
    {"WYK_DMX", ProtocolWykDmx, 4, lastControllerVersion},
    {"WYK_SPI", ProtocolWykSpi, 4, lastControllerVersion},
    // Device type codes. KUV84 came with the first version although its number is the
    // highest; "WYK" was offered by version 4 alone.
    {"KUV80", 101, 1, lastControllerVersion},
    {"KUV44", 102, 1, lastControllerVersion},
    {"KUV08", 103, 1, lastControllerVersion},
    {"GVN", 104, 7, lastControllerVersion},
    {"KUVA", 105, 7, lastControllerVersion},
    {"KUVD", 106, 7, lastControllerVersion},
    {"GVJ", 107, 7, lastControllerVersion},
    {"OQH", 108, 7, lastControllerVersion},
    {"WYK20", 109, 4, lastControllerVersion},
    {"WYK10", 110, 4, lastControllerVersion},
    {"VGW5", 111, 7, lastControllerVersion},
    {"VGW8", 112, 7, lastControllerVersion},
    {"VGWA", 113, 7, lastControllerVersion},
    {"KUVG4", 114, 9, lastControllerVersion},
    {"KUVD4", 115, 9, lastControllerVersion},
    {"SDW", 116, 10, lastControllerVersion},
    {"SDW5", 117, 10, lastControllerVersion},
    {"SDW8", 118, 10, lastControllerVersion},
    {"KUV84", 119, 1, lastControllerVersion},
    {"WYK", 128, 4, 4},
};

// This is also the lowest supported module version, so the HTTP and socket constants below are
// offered in all supported versions.
constexpr IoModuleApiVersion firstIoModuleVersion{1, 0, 0};

// The values of QNetworkReply::NetworkError, named in capitals with underscores; the
// background-request error (9) and the proxy errors have no constant.
constexpr IoModuleConstant httpResponseConstants[] = {
    {"NO_ERROR", 0, firstIoModuleVersion},
    {"CONNECTION_REFUSED_ERROR", 1, firstIoModuleVersion},
    {"REMOTE_HOST_CLOSED_ERROR", 2, firstIoModuleVersion},
    {"HOST_NOT_FOUND_ERROR", 3, firstIoModuleVersion},
    {"TIMEOUT_ERROR", 4, firstIoModuleVersion},
    {"OPERATION_CANCELLED_ERROR", 5, firstIoModuleVersion},
    {"SSL_HANDSHAKE_FAILED_ERROR", 6, firstIoModuleVersion},
    {"TEMPORARY_NETWORK_FAILURE_ERROR", 7, firstIoModuleVersion},
    {"NETWORK_SESSION_FAILED_ERROR", 8, firstIoModuleVersion},
    {"TOO_MANY_REDIRECTS_ERROR", 10, firstIoModuleVersion},
    {"INSECURE_REDIRECT_ERROR", 11, firstIoModuleVersion},
    {"UNKNOWN_NETWORK_ERROR", 99, firstIoModuleVersion},
    {"CONTENT_ACCESS_DENIED", 201, firstIoModuleVersion},
    {"CONTENT_OPERATION_NOT_PERMITTED_ERROR", 202, firstIoModuleVersion},
    {"CONTENT_NOT_FOUND_ERROR", 203, firstIoModuleVersion},
    {"AUTHENTICATION_REQUIRED_ERROR", 204, firstIoModuleVersion},
    {"CONTENT_RE_SEND_ERROR", 205, firstIoModuleVersion},
    {"CONTENT_CONFLICT_ERROR", 206, firstIoModuleVersion},
    {"CONTENT_GONE_ERROR", 207, firstIoModuleVersion},
    {"UNKNOWN_CONTENT_ERROR", 299, firstIoModuleVersion},
    {"PROTOCOL_UNKNOWN_ERROR", 301, firstIoModuleVersion},
    {"PROTOCOL_INVALID_OPERATION_ERROR", 302, firstIoModuleVersion},
    {"PROTOCOL_FAILURE", 399, firstIoModuleVersion},
    {"INTERNAL_SERVER_ERROR", 401, firstIoModuleVersion},
    {"OPERATION_NOT_IMPLEMENTED_ERROR", 402, firstIoModuleVersion},
    {"SERVICE_UNAVAILABLE_ERROR", 403, firstIoModuleVersion},
    {"UNKNOWN_SERVER_ERROR", 499, firstIoModuleVersion},
};

// QAbstractSocket::SocketError values, then QAbstractSocket::SocketState values. Each
// class has only the errors and states its sockets can meet.
constexpr IoModuleConstant tcpSocketConstants[] = {
    {"CONNECTION_REFUSED_ERROR", 0, firstIoModuleVersion},
    {"REMOTE_HOST_CLOSED_ERROR", 1, firstIoModuleVersion},
    {"HOST_NOT_FOUND_ERROR", 2, firstIoModuleVersion},
    {"SOCKET_RESOURCE_ERROR", 4, firstIoModuleVersion},
    {"SOCKET_TIMEOUT_ERROR", 5, firstIoModuleVersion},
    {"DATAGRAM_TOO_LARGE_ERROR", 6, firstIoModuleVersion},
    {"NETWORK_ERROR", 7, firstIoModuleVersion},
    {"UNSUPPORTED_SOCKET_OPERATION_ERROR", 10, firstIoModuleVersion},
    {"UNFINISHED_SOCKET_OPERATION_ERROR", 11, firstIoModuleVersion},
    {"OPERATION_ERROR", 19, firstIoModuleVersion},
    {"TEMPORARY_ERROR", 22, firstIoModuleVersion},
    {"UNKNOWN_ERROR", -1, firstIoModuleVersion},
    {"UNCONNECTED_STATE", 0, firstIoModuleVersion},
    {"HOST_LOOKUP_STATE", 1, firstIoModuleVersion},
    {"CONNECTING_STATE", 2, firstIoModuleVersion},
    {"CONNECTED_STATE", 3, firstIoModuleVersion},
    {"BOUND_STATE", 4, firstIoModuleVersion},
    {"CLOSING_STATE", 6, firstIoModuleVersion},
};

// Names shared with the TCP table have the same values, but SSL_HANDSHAKE_FAILED_ERROR is 13 here
// and 6 in the HTTP table, so a name has to be looked up together with its place. Errors and
// states overlap too: 4 is both SOCKET_RESOURCE_ERROR and BOUND_STATE, so a value alone does not
// lead back to one name.
constexpr IoModuleConstant udpSocketConstants[] = {
    {"SOCKET_RESOURCE_ERROR", 4, firstIoModuleVersion},
    {"SOCKET_TIMEOUT_ERROR", 5, firstIoModuleVersion},
    {"DATAGRAM_TOO_LARGE_ERROR", 6, firstIoModuleVersion},
    {"NETWORK_ERROR", 7, firstIoModuleVersion},
    {"UNSUPPORTED_SOCKET_OPERATION_ERROR", 10, firstIoModuleVersion},
    {"UNFINISHED_SOCKET_OPERATION_ERROR", 11, firstIoModuleVersion},
    {"SSL_HANDSHAKE_FAILED_ERROR", 13, firstIoModuleVersion},
    {"OPERATION_ERROR", 19, firstIoModuleVersion},
    {"SSL_INTERNAL_ERROR", 20, firstIoModuleVersion},
    {"SSL_INVALID_USERDATA_ERROR", 21, firstIoModuleVersion},
    {"UNKNOWN_ERROR", -1, firstIoModuleVersion},
    {"UNBOUND_STATE", 0, firstIoModuleVersion},
    {"BOUND_STATE", 4, firstIoModuleVersion},
};

// The rdm namespace: why a request failed, the E1.20 status types, then the ANSI E1.20
// parameter ids. COMMS_STATUS has no constant; the language capabilities keep the
// spelling scripts already use.
constexpr IoModuleConstant rdmConstants[] = {
    // Why a request failed.
    {"USER_CANCELLED", 4, rdmNamespaceVersion},
    {"TIMEOUT", 1, rdmNamespaceVersion},
    {"COLLISION", 2, rdmNamespaceVersion},
    {"INTERNAL_ERROR", 3, rdmNamespaceVersion},
    {"LENGTH_INVALID", 5, rdmNamespaceVersion},
    {"CHECKSUM_INVALID", 6, rdmNamespaceVersion},
    // The E1.20 status types.
    {"STATUS_NONE", 0x00, rdmNamespaceVersion},
    {"STATUS_GET_LAST_MESSAGE", 0x01, rdmNamespaceVersion},
    {"STATUS_ADVISORY", 0x02, rdmNamespaceVersion},
    {"STATUS_WARNING", 0x03, rdmNamespaceVersion},
    {"STATUS_ERROR", 0x04, rdmNamespaceVersion},
    // The parameter ids.
    {"DISC_UNIQUE_BRANCH", 0x0001, rdmNamespaceVersion},
    {"DISC_MUTE", 0x0002, rdmNamespaceVersion},
    {"DISC_UN_MUTE", 0x0003, rdmNamespaceVersion},
    {"PROXIED_DEVICES", 0x0010, rdmNamespaceVersion},
    {"PROXIED_DEVICE_COUNT", 0x0011, rdmNamespaceVersion},
    {"QUEUED_MESSAGE", 0x0020, rdmNamespaceVersion},
    {"STATUS_MESSAGES", 0x0030, rdmNamespaceVersion},
    {"STATUS_ID_DESCRIPTION", 0x0031, rdmNamespaceVersion},
    {"CLEAR_STATUS_ID", 0x0032, rdmNamespaceVersion},
    {"SUB_DEVICE_STATUS_REPORT_THRESHOLD", 0x0033, rdmNamespaceVersion},
    {"SUPPORTED_PARAMETERS", 0x0050, rdmNamespaceVersion},
    {"PARAMETER_DESCRIPTION", 0x0051, rdmNamespaceVersion},
    {"DEVICE_INFO", 0x0060, rdmNamespaceVersion},
    {"PRODUCT_DETAIL_ID_LIST", 0x0070, rdmNamespaceVersion},
    {"DEVICE_MODEL_DESCRIPTION", 0x0080, rdmNamespaceVersion},
    {"MANUFACTURER_LABEL", 0x0081, rdmNamespaceVersion},
    {"DEVICE_LABEL", 0x0082, rdmNamespaceVersion},
    {"FACTORY_DEFAULTS", 0x0090, rdmNamespaceVersion},
    {"LANGUAGE_CAPABILITES", 0x00A0, rdmNamespaceVersion},
    {"LANGUAGE", 0x00B0, rdmNamespaceVersion},
    {"SOFTWARE_VERSION_LABEL", 0x00C0, rdmNamespaceVersion},
    {"BOOT_SOFTWARE_VERSION_ID", 0x00C1, rdmNamespaceVersion},
    {"BOOT_SOFTWARE_VERSION_LABEL", 0x00C2, rdmNamespaceVersion},
    {"DMX_PERSONALITY", 0x00E0, rdmNamespaceVersion},
    {"DMX_PERSONALITY_DESCRIPTION", 0x00E1, rdmNamespaceVersion},
    {"DMX_START_ADDRESS", 0x00F0, rdmNamespaceVersion},
    {"SLOT_INFO", 0x0120, rdmNamespaceVersion},
    {"SLOT_DESCRIPTION", 0x0121, rdmNamespaceVersion},
    {"DEFAULT_SLOT_VALUE", 0x0122, rdmNamespaceVersion},
    {"SENSOR_DEFINITION", 0x0200, rdmNamespaceVersion},
    {"SENSOR_VALUE", 0x0201, rdmNamespaceVersion},
    {"RECORD_SENSORS", 0x0202, rdmNamespaceVersion},
    {"DEVICE_HOURS", 0x0400, rdmNamespaceVersion},
    {"LAMP_HOURS", 0x0401, rdmNamespaceVersion},
    {"LAMP_STRIKES", 0x0402, rdmNamespaceVersion},
    {"LAMP_STATE", 0x0403, rdmNamespaceVersion},
    {"LAMP_ON_MODE", 0x0404, rdmNamespaceVersion},
    {"DEVICE_POWER_CYCLES", 0x0405, rdmNamespaceVersion},
    {"DISPLAY_INVERT", 0x0500, rdmNamespaceVersion},
    {"DISPLAY_LEVEL", 0x0501, rdmNamespaceVersion},
    {"PAN_INVERT", 0x0600, rdmNamespaceVersion},
    {"TILT_INVERT", 0x0601, rdmNamespaceVersion},
    {"PAN_TILT_SWAP", 0x0602, rdmNamespaceVersion},
    {"REAL_TIME_CLOCK", 0x0603, rdmNamespaceVersion},
    {"IDENTIFY_DEVICE", 0x1000, rdmNamespaceVersion},
    {"RESET_DEVICE", 0x1001, rdmNamespaceVersion},
    {"POWER_STATE", 0x1010, rdmNamespaceVersion},
    {"PERFORM_SELFTEST", 0x1020, rdmNamespaceVersion},
    {"SELF_TEST_DESCRIPTION", 0x1021, rdmNamespaceVersion},
    {"CAPTURE_PRESET", 0x1030, rdmNamespaceVersion},
    {"PRESET_PLAYBACK", 0x1031, rdmNamespaceVersion},
};

// Keeps the lowest eight bits, so numbers outside 0 to 255 wrap instead of being refused: 257
// gives 1 and -1 gives 255.
uint8_t lowByte(int64_t value)
{
    return uint8_t(uint64_t(value) & 0xFF);
}

// Takes int64_t like the two functions below, so that all three fit the one function pointer type
// in keyConstructors. Both arguments go through lowByte, so number 300 makes the same key as
// number 44.
Rdm::UniverseKey newWyk20(int64_t number, int64_t port)
{
    return Rdm::UniverseKey::wyk20PortNodePort(lowByte(number), lowByte(port));
}

Rdm::UniverseKey newWyk10(int64_t number, int64_t port)
{
    return Rdm::UniverseKey::wyk10PortNodePort(lowByte(number), lowByte(port));
}

Rdm::UniverseKey newKuvG4(int64_t number, int64_t port)
{
    return Rdm::UniverseKey::kuvG4Port(lowByte(number), lowByte(port));
}

// The name, the key constant and the function of a row belong together. universeKeyConstructors()
// hands out the array as it is, so a new row reaches its callers without another change here.
constexpr UniverseKeyConstructor keyConstructors[] = {
    {"new_wyk20", Rdm::UniverseKey::WYK_20_PORT_NODE, &newWyk20},
    {"new_wyk10", Rdm::UniverseKey::WYK_10_PORT_NODE, &newWyk10},
    {"new_kuvg4", Rdm::UniverseKey::KUV_G4, &newKuvG4},
};

bool hasSuffix(const QString& fileName, const QString& suffix)
{
    return fileName.endsWith(QLatin1Char('.') + suffix);
}

} // namespace script_api_constants_detail

using namespace script_api_constants_detail;

std::set<uint16_t> buildSupportedVersions()
{
    std::set<uint16_t> all;
    // The range has no gaps. The newest version must stay below 65535, because the 16-bit counter
    // would wrap to 0 there and the loop would not end.
    for (uint16_t version = 1; version <= newestControllerScriptApiVersion; ++version)
        all.insert(version);
    return all;
}

const std::set<uint16_t>& supportedVersions()
{
    // Built at the first call, and only once even when several threads arrive together; later
    // calls return the same set.
    static const std::set<uint16_t> versions = buildSupportedVersions();
    return versions;
}

QString versionNamespaceName(uint16_t version)
{
    return QStringLiteral("controllerV%1").arg(version);
}

QString IoModuleApiVersion::namespaceName() const
{
    // The parts are joined without a separator, so 2.2.1 gives iomodulesV221. This is unambiguous
    // while each part has one digit, as in the supported versions; 2.10.0 and 21.0.0 would both
    // give iomodulesV2100.
    return QStringLiteral("iomodulesV%1%2%3").arg(major).arg(minor).arg(patch);
}

const std::set<IoModuleApiVersion>& supportedIoModuleVersions()
{
    // Listed one by one because the numbers do not form a plain range: 2.2.1 is supported, 2.3.1
    // is not. Until a new version is added here, ioModuleConstant finds nothing for it.
    static const std::set<IoModuleApiVersion> versions = {
        {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {2, 2, 1}, {2, 3, 0},
        {2, 4, 0}, {2, 5, 0}, {2, 6, 0}, {2, 7, 0}, {2, 8, 0},
    };
    return versions;
}

bool isSupportedIoModuleVersion(const IoModuleApiVersion& version)
{
    // Only an exact match counts; an unlisted version is not mapped to the nearest older one.
    return supportedIoModuleVersions().count(version) != 0;
}

// A data file carries both suffixes, the script's first. The result has no leading dot, because
// hasSuffix puts one in front.
QString requiredModuleScriptSuffix(bool asDataFile)
{
    const QString script = QString::fromLatin1(ioModuleScriptSuffix);
    return asDataFile ? script + QLatin1Char('.') + QString::fromLatin1(ioModuleDataSuffix) : script;
}

// An empty string means the name is accepted, anything else is the message to show. With
// asDataFile a plain script name is refused, since it lacks the second suffix.
QString checkModuleScriptSuffix(const QString& fileName, bool asDataFile)
{
    if (hasSuffix(fileName, requiredModuleScriptSuffix(asDataFile)))
        return QString();
    return QStringLiteral("File must be in the .lua format");
}

QString ioModuleDataFileName(const QString& name)
{
    // Whatever suffix the name has is kept, so a script's full file name becomes the
    // double-suffixed form that checkModuleScriptSuffix accepts for data files.
    return name + QLatin1Char('.') + QString::fromLatin1(ioModuleDataSuffix);
}

// Set during static initialisation, so projectFeaturesUsedByModule should not be called from a
// static initialiser in another source file, which may run earlier. Malformed text would give a
// null id here, and that would match a package without an id.
const QUuid featureModulePackageId = QUuid::fromString(QLatin1StringView("{6d6fb1da-ee67-4a44-8b7c-c32cf85feae4}"));

// The general module feature is in every result; the one special package adds a second feature to
// it.
std::vector<int> projectFeaturesUsedByModule(const QUuid& packageId)
{
    if (packageId == featureModulePackageId)
        return {ioModulesProjectFeature, featureModuleProjectFeature};
    return {ioModulesProjectFeature};
}

// The whole table without a filter, so a caller has to look at firstVersion and lastVersion
// itself.
std::span<const ScriptConstant> controllerScriptConstants()
{
    return controllerConstants;
}

// Returns copies in table order. Version 0 and versions above the newest match no row and give an
// empty vector, not an error.
std::vector<ScriptConstant> controllerScriptConstants(uint16_t version)
{
    std::vector<ScriptConstant> result;
    for (const ScriptConstant& constant : controllerConstants) {
        // Both ends count: version 4 gets WYK, while 3 and 5 do not.
        if (version >= constant.firstVersion && version <= constant.lastVersion)
            result.push_back(constant);
    }
    return result;
}

// Filters by version before comparing names, so KUVG4 is found from version 9 on and gives nullopt
// in version 8. The optional keeps a missing name apart from a real 0 such as NORMAL_PRIORITY. The
// name must not be null, because strcmp reads it.
std::optional<int32_t> controllerScriptConstant(uint16_t version, const char* name)
{
    for (const ScriptConstant& constant : controllerScriptConstants(version)) {
        if (std::strcmp(constant.name, name) == 0)
            return constant.value;
    }
    return std::nullopt;
}

// Trigger scripts get the set of the newest version, so a constant that ended earlier, such as
// WYK, is not among them.
std::vector<ScriptConstant> triggerScriptGlobals()
{
    return controllerScriptConstants(newestControllerScriptApiVersion);
}

std::span<const IoModuleConstant> ioModuleConstants(IoModuleConstantPlace place)
{
    // There is no default case, so a compiler that checks enum switches can point out a new place
    // that has no table yet.
    switch (place) {
    case IoModuleConstantPlace::HttpResponse:
        return httpResponseConstants;
    case IoModuleConstantPlace::NetTcpSocket:
        return tcpSocketConstants;
    case IoModuleConstantPlace::NetUdpSocket:
        return udpSocketConstants;
    case IoModuleConstantPlace::Rdm:
        return rdmConstants;
    }
    // Reached for a value outside the cases above; the empty span makes ioModuleConstant return
    // nullopt.
    return {};
}

std::optional<int32_t> ioModuleConstant(const IoModuleApiVersion& version, IoModuleConstantPlace place,
                                        const char* name)
{
    // Needed because the test in the loop only compares upwards: an unlisted 9.0.0 would otherwise
    // pass it and receive constants.
    if (!isSupportedIoModuleVersion(version))
        return std::nullopt;
    for (const IoModuleConstant& constant : ioModuleConstants(place)) {
        // A place's table is not limited to one version, so a constant newer than the asked
        // version is skipped here; the rdm names are found only from rdmNamespaceVersion on.
        if (version >= constant.since && std::strcmp(constant.name, name) == 0)
            return constant.value;
    }
    return std::nullopt;
}

std::span<const UniverseKeyConstructor> universeKeyConstructors()
{
    return keyConstructors;
}

} // namespace ScriptApi
