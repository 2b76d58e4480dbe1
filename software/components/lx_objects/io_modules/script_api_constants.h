#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "output/rdm_universe_key.h"

// The versions of the Lua APIs that controller scripts and IO modules are written
// against, and the read-only constants those APIs offer. Scripts of every listed version
// keep running, so versions and constants are never removed.
namespace ScriptApi {

// --- Versions ---------------------------------------------------------------------------

// The controller script API versions, ascending; new projects get the newest. Built once,
// before any script state exists, and never changed.
const std::set<uint16_t>& supportedVersions();
// A new set of every version from 1 to the newest.
std::set<uint16_t> buildSupportedVersions();
inline constexpr uint16_t newestControllerScriptApiVersion = 12;
// "controllerV" and the version number.
QString versionNamespaceName(uint16_t version);

// An IO-module API version: ordered by major, then minor, then patch.
struct IoModuleApiVersion
{
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t patch = 0;

    // Major in bits 0-7, minor in 8-15, patch in 16-23.
    constexpr uint32_t toNumber() const { return uint32_t(major) | uint32_t(minor) << 8 | uint32_t(patch) << 16; }
    static constexpr IoModuleApiVersion fromNumber(uint32_t number)
    {
        return {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16)};
    }
    // "iomodulesV" and the three numbers in decimal ("iomodulesV280" for 2.8.0).
    QString namespaceName() const;

    auto operator<=>(const IoModuleApiVersion&) const = default;
};

// The supported IO-module API versions in version order.
const std::set<IoModuleApiVersion>& supportedIoModuleVersions();
bool isSupportedIoModuleVersion(const IoModuleApiVersion& version);

// --- IO-module files --------------------------------------------------------------------

inline constexpr const char* ioModuleScriptSuffix = "lua";
inline constexpr const char* ioModuleDataSuffix = "dat";
// The suffix a module script must have: "lua", or "lua.dat" for a script kept as a data
// file of the IO-module object.
QString requiredModuleScriptSuffix(bool asDataFile);
// The refusal of a module script of another suffix: "File must be in the .lua format";
// empty when the file name has the required suffix.
QString checkModuleScriptSuffix(const QString& fileName, bool asDataFile);
// The name of an IO-module object's data file: the name, "." and "dat".
QString ioModuleDataFileName(const QString& name);

// The package of the feature module. Every IO module of a project counts as a use of
// project feature 27; one of this package also as a use of feature 51.
extern const QUuid featureModulePackageId;
inline constexpr int ioModulesProjectFeature = 27;
inline constexpr int featureModuleProjectFeature = 51;
std::vector<int> projectFeaturesUsedByModule(const QUuid& packageId);

// The prefix of the log lines of actions that controller scripts take.
inline constexpr const char* scriptActionLogPrefix = "Script API: ";

// --- Constants ----------------------------------------------------------------------------

// A named integer constant of the controller script API and the versions that have it,
// first and last inclusive.
struct ScriptConstant
{
    const char* name;
    int32_t value;
    uint16_t firstVersion;
    uint16_t lastVersion;
};

// Priorities, output protocols and device type codes, in every "controllerV" namespace
// of the versions that have them, and as plain globals of trigger scripts (version 12).
std::span<const ScriptConstant> controllerScriptConstants();
// The constants of one controller script API version, in table order.
std::vector<ScriptConstant> controllerScriptConstants(uint16_t version);
std::optional<int32_t> controllerScriptConstant(uint16_t version, const char* name);
// The globals of a trigger script's Lua state.
std::vector<ScriptConstant> triggerScriptGlobals();

// The output protocol numbers that output drivers report and "enable_output" and
// "disable_output" take; the values of the constants of the same names.
enum OutputProtocol : int32_t
{
    ProtocolDmx = 1,
    ProtocolVelloc = 2,
    ProtocolArtNet = 4,
    ProtocolKinet = 8,
    ProtocolSacn = 16,
    ProtocolDvi = 32,
    ProtocolKuvDmx = 64,
    ProtocolWykDmx = 128,
    ProtocolWykSpi = 256,
};

// The IO-module classes and namespaces that hold constants.
enum class IoModuleConstantPlace
{
    HttpResponse,  // static properties of http.Response
    NetTcpSocket,  // static properties of net.TcpSocket
    NetUdpSocket,  // static properties of net.UdpSocket
    Rdm,           // properties of the rdm namespace
};

// A constant of the IO-module API, in every version from the first it names.
struct IoModuleConstant
{
    const char* name;
    int32_t value;
    IoModuleApiVersion since;
};

// The constants of one place.
std::span<const IoModuleConstant> ioModuleConstants(IoModuleConstantPlace place);
std::optional<int32_t> ioModuleConstant(const IoModuleApiVersion& version, IoModuleConstantPlace place,
                                        const char* name);

// The first IO-module API version with the rdm namespace and its universe-key
// constructors.
inline constexpr IoModuleApiVersion rdmNamespaceVersion{2, 3, 0};

// --- Universe keys --------------------------------------------------------------------------

// The universe-key constructors of rdm.UniverseKey for device ports: the Lua name and the
// device type code. Each keeps the low 8 bits of its two integer arguments.
struct UniverseKeyConstructor
{
    const char* luaName;
    uint8_t deviceType;
    Rdm::UniverseKey (*make)(int64_t number, int64_t port);
};
std::span<const UniverseKeyConstructor> universeKeyConstructors();

} // namespace ScriptApi
