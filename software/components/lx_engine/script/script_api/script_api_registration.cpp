/*
 * Installs the script API of a requested version into a Lua state, under the table name the caller
 * gives. registerFunctions walks a table of class and namespace blocks, then adds the global
 * functions, then the constants. Each step compares the version with the one that introduced an
 * item, so an older script sees the names and the behaviour of its own version. The functions
 * bound here are mostly implemented elsewhere; the two output switches forward to ScriptAction.
 */
#include "script/script_api/script_api_registration.h"

#include <span>

#include "io_modules/script_api_constants.h"
#include "script/binding/lua_binding.h"
#include "script/script_api/script_actions.h"
#include "script/script_api/script_call_layer.h"
#include "script/script_api/script_controller_facts.h"
#include "script/script_api/script_date_time.h"
#include "script/script_api/script_device_id.h"
#include "script/script_api/script_devices.h"
#include "script/script_api/script_fixtures.h"
#include "script/script_api/script_libraries.h"
#include "script/script_api/script_playback_classes.h"
#include "script/script_api/script_universes.h"
#include "script/script_api/script_variant_class.h"

namespace ScriptApi {

namespace script_api_registration_detail {

// Most constants end at this version, while functions and blocks test just a lower bound. It must
// therefore be raised before a higher version is registered, or that version gets none of the
// constants in apiConstants.
constexpr uint16_t newest = 12;

// The constants of the API that the shared table of controller constants (priorities,
// output protocols, device types) does not hold, with the versions that have them.
constexpr ScriptConstant apiConstants[] = {
    // Log levels.
    {"LOG_CRITICAL", 0, 1, newest},
    {"LOG_TERSE", 1, 1, newest},
    {"LOG_NORMAL", 2, 1, newest},
    {"LOG_EXTENDED", 3, 1, newest},
    {"LOG_VERBOSE", 4, 1, newest},
    {"LOG_DEBUG", 5, 1, newest},
    // Input levels.
    {"LOW", 0, 1, newest},
    {"HIGH", 1, 1, newest},
    // Clock.
    {"REAL_TIME", 1, 1, newest},
    // Button states.
    {"PRESSED", 0, 1, newest},
    {"HELD", 1, 1, newest},
    {"REPEAT", 2, 1, newest},
    {"RELEASED", 3, 1, newest},
    // LED effects.
    {"OFF", 0, 1, newest},
    {"ON", 1, 1, newest},
    {"SLOW_FLASH", 2, 1, newest},
    {"FAST_FLASH", 3, 1, newest},
    {"DOUBLE_FLASH", 4, 1, newest},
    {"BLINK", 5, 1, newest},
    {"PULSE", 6, 1, newest},
    {"SINGLE", 7, 1, newest},
    {"RAMP_ON", 8, 1, newest},
    {"RAMP_OFF", 9, 1, newest},
    // Time sources.
    {"DEFAULT", 0, 1, newest},
    {"TCODE_1", 100, 1, newest},
    {"TCODE_2", 101, 1, newest},
    {"TCODE_3", 102, 1, newest},
    {"TCODE_4", 103, 1, newest},
    {"TCODE_5", 104, 1, newest},
    {"TCODE_6", 105, 1, newest},
    {"AUDIO_1", 200, 1, newest},
    {"AUDIO_2", 201, 1, newest},
    {"AUDIO_3", 202, 1, newest},
    {"AUDIO_4", 203, 1, newest},
    // Audio.
    {"VOLUME", 0, 1, newest},
    {"LEFT", 0, 1, newest},
    {"RIGHT", 1, 1, newest},
    {"COMBINED", 2, 1, newest},
    // Network.
    {"PRIMARY", 0, 1, newest},
    {"SECONDARY", 1, 1, newest},
    // Content targets: renamed from version 3 on.
    {"OVERLAY_1", 2, 1, 2},
    {"OVERLAY_2", 3, 1, 2},
    {"OVERLAY_3", 4, 2, 2},
    {"OVERLAY_4", 5, 2, 2},
    {"TARGET_3", 2, 3, newest},
    {"TARGET_4", 3, 3, newest},
    {"TARGET_5", 4, 3, newest},
    {"TARGET_6", 5, 3, newest},
    {"TARGET_7", 6, 3, newest},
    {"TARGET_8", 7, 3, newest},
    // Transitions.
    {"SNAP", 0, 2, newest},
    {"PAN_LEFT", 1, 2, newest},
    {"PAN_RIGHT", 2, 2, newest},
    // KUV input types.
    {"ANALOG", 0, 7, newest},
    {"DIGITAL", 1, 7, newest},
    {"CONTACT_CLOSURE", 2, 7, newest},
    // Hash methods.
    {"HASH_MD4", 0, 7, newest},
    {"HASH_MD5", 1, 7, newest},
    {"HASH_SHA1", 2, 7, newest},
    {"HASH_SHA224", 3, 7, newest},
    {"HASH_SHA256", 4, 7, newest},
    {"HASH_SHA384", 5, 7, newest},
    {"HASH_SHA512", 6, 7, newest},
};

// Both ends are inclusive: OVERLAY_3, with 2 and 2, exists in version 2 alone, and from version 3
// on TARGET_5 has its value 4.
bool inVersion(const ScriptConstant& constant, uint16_t version)
{
    return version >= constant.firstVersion && version <= constant.lastVersion;
}

// enable_output(protocol), disable_output(protocol): the low 16 bits of the protocol.
void enableOutput(Variant protocol)
{
    // The second argument means disable, so false switches the output on. With no origin given,
    // the log line carries the script prefix.
    ScriptAction::setOutputEnabled(uint16_t(requiredInteger(protocol)), false);
}

void disableOutput(Variant protocol)
{
    ScriptAction::setOutputEnabled(uint16_t(requiredInteger(protocol)), true);
}

// Global functions: the newest additions first, those of every version last.
void registerGlobalFunctions(Binding::Namespace& target, uint16_t version)
{
    // The tests are separate lower bounds, not alternatives: version 7 skips the first two and
    // takes those for 7, 5 and 4.
    if (version >= 12)
        ScriptFixtures::registerFunctions(target);
    if (version >= 10) {
        target.addFunction("get_timelines", &getTimelines);
        target.addFunction("get_scenes", &getScenes);
    }
    if (version >= 7) {
        target.addFunction("hash_string", &hashString);
        target.addFunction("hash_table", &hashTable);
    }
    if (version >= 5) {
        target.addFunction("get_trigger_number", &luaGetTriggerNumber);
        target.addFunction("enqueue_local_trigger", &luaEnqueueLocalTrigger);
        target.addFunction("force_local_trigger", &luaForceLocalTrigger);
    }
    if (version >= 4) {
        target.addFunction("get_log_level", &getLogLevel);
        target.addFunction("set_log_level", &setLogLevel);
        target.addFunction("force_trigger", &luaForceTrigger);
        target.addFunction("format_raw_data", &formatRawData);
    }
    registerDeviceFunctions(target, version);
    registerControllerFactFunctions(target, version);
    registerPlaybackFunctions(target, version);
    registerUniverseFunctions(target, version);
    target.addFunction("push_to_web", &luaPushToWeb);
    // Scripts get this function just when the API goes into the global table; under a table of its
    // own it is absent.
    if (target.isGlobalTable())
        target.addFunction("get_trigger_variable", &getTriggerVariable);
    target.addFunction("log", &log);
    target.addFunction("enqueue_trigger", &luaEnqueueTrigger);
    target.addFunction("is_controller_online", &isControllerOnline);
    // One script name has two implementations, so version 3 scripts keep the earlier behaviour of
    // get_dmx_input.
    if (version >= 4)
        target.addFunction("get_dmx_input", &getDmxInput);
    else
        target.addFunction("get_dmx_input", &getDmxInputBeforeV4);
    target.addFunction("get_input", &luaGetInput);
    // Both names bind to one shared function, so scripts that call them still find a function in
    // every version.
    target.addFunction("get_fan_speed", &luaNoReading);
    target.addFunction("get_temperature", &luaNoReading);
    target.addFunction("enable_output", &enableOutput);
    target.addFunction("disable_output", &disableOutput);
}

// The class and namespace blocks, in their order of registration, with the first
// version that has each.
struct RegistrationBlock
{
    // A plain function pointer, so a lambda used here must not capture anything.
    void (*registerBlock)(Binding::Namespace& target, uint16_t version);
    uint16_t firstVersion;
};

// Functions that take no version are wrapped in a lambda that drops it. Each entry is tested on
// its own, so version 3 passes over the first four and takes all the rest.
constexpr RegistrationBlock registrationBlocks[] = {
    {[](Binding::Namespace& target, uint16_t) { registerDeviceIdClass(target); }, 12},
    {[](Binding::Namespace& target, uint16_t) { ScriptFixtures::registerPatchPoint(target); }, 12},
    {&registerPlaybackGroupClass, 10},
    {&registerWebServerNamespace, 7},
    {&registerAdjustmentClass, 3},
    {&registerProtocolInterfaceNamespace, 3},
    {&registerSystemNamespace, 1},
    {&registerReplicationClass, 1},
    {[](Binding::Namespace& target, uint16_t) { registerVariantClass(target); }, 1},
    {&registerControllerClass, 1},
    {&registerSceneClass, 1},
    {&registerTimelineClass, 1},
    {&registerGroupClass, 1},
    {&registerOverrideClass, 1},
    {&registerUniverseClass, 1},
    {&registerContentTargetClass, 1},
    {&registerKuvClass, 1},
    {&registerGvnClass, 1},
    {&registerTouchDeviceClass, 1},
    {&registerProjectClass, 1},
    {[](Binding::Namespace& target, uint16_t) { registerDateTimeClass(target); }, 1},
    {[](Binding::Namespace& target, uint16_t) { registerTimeNamespace(target); }, 1},
    {&registerOutputNamespace, 1},
};

void registerConstants(Binding::Namespace& target, uint16_t version)
{
    // The getter refers to the table entry itself, not to a copy made by the loop. It stays valid
    // afterwards because apiConstants lives as long as the program.
    for (const ScriptConstant& constant : apiConstants) {
        if (inVersion(constant, version))
            addConstant(target, constant.name, [&constant] { return constant.value; });
    }
    // The same capture by reference means the entries behind controllerScriptConstants() must
    // outlive the getters.
    for (const ScriptConstant& constant : controllerScriptConstants()) {
        if (inVersion(constant, version))
            addConstant(target, constant.name, [&constant] { return constant.value; });
    }
    if (version >= 12)
        ScriptFixtures::registerConstants(target);
}

} // namespace script_api_registration_detail

using namespace script_api_registration_detail;

uint16_t latestVersion()
{
    return newest;
}

// Nothing here takes back earlier blocks when a later one fails, so after an exception the caller
// should treat the Lua state as partly set up.
void registerFunctions(lua_State* L, unsigned short apiVersion, const char* tableName)
{
    try {
        // Each block takes its target afresh, with the panic handler installed.
        for (const RegistrationBlock& block : registrationBlocks) {
            if (apiVersion >= block.firstVersion) {
                Binding::Namespace target(L, tableName);
                block.registerBlock(target, apiVersion);
            }
        }
        Binding::Namespace target(L, tableName);
        registerGlobalFunctions(target, apiVersion);
        registerConstants(target, apiVersion);
    } catch (const LuaException& e) {
        // The original message is kept after the prefix, and the type stays LuaException, so
        // callers need one handler. Other exception types pass through unchanged.
        throw LuaException(std::string("Unable to continue registration: ") + e.what());
    }
}

} // namespace ScriptApi
