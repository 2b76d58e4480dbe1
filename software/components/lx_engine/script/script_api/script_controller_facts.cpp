/*
 * Registers the script names that describe the controller, most of them bound to small functions
 * that return a constant or do nothing. Real data comes from a few sources: the network adapter
 * texts, the application version, the project's location and the text slots. The registration
 * functions add names to the namespace they are given, and where a name depends on the API version
 * they test that number while registering, so a script on another version finds the name absent.
 */
#include "script/script_api/script_controller_facts.h"

#include <QtCore/QCoreApplication>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "core/date_time.h"
#include "core/software_version.h"
#include "os/log_message.h"
#include "project/project_properties.h"
#include "script/script_api/script_actions.h"
#include "script/script_api/script_call_layer.h"
#include "script/script_api/script_libraries.h"
#include "script/script_api/script_messages.h"

namespace ScriptApi {

namespace script_controller_facts_detail {

// This and the next few functions are shared constant answers: a property needs a function to
// call, and many names can point at the same one.
const char* unknown()
{
    return unknownText;
}

const char* emptyText()
{
    return "";
}

bool no()
{
    return false;
}

int32_t zero()
{
    return 0;
}

std::vector<std::string> noAddresses()
{
    return {};
}

// A default-constructed DateTime, which carries no moment.
DateTime noBootTime()
{
    return {};
}

std::string firmwareVersion()
{
    return SoftwareVersion::fromString(QCoreApplication::applicationVersion()).toStdString();
}

// Takes the argument so that scripts can pass one, but neither converts nor checks it, so no value
// makes the call fail.
void ignoreValue(Variant)
{
}

void ignoreTwoValues(Variant, Variant)
{
}

void noEffect()
{
}

const char* resourcePath(Variant)
{
    return unknownText;
}

// Turns degrees, minutes and seconds into decimal degrees: 51, 30, 36 gives 51 + 0.5 + 0.01 =
// 51.51. The sign is applied to the whole sum, so 0 degrees 30 minutes negative gives -0.5.
double coordinate(const GeoCoord& value)
{
    const double degrees = value.degrees + value.minutes / 60.0 + value.seconds / 3600.0;
    return value.negative == 1 ? -degrees : degrees;
}

int getLocation(lua_State* L)
{
    double latitude = 0;
    double longitude = 0;
    // Without an open project, or without its properties, both coordinates stay 0 and the script
    // still gets a complete table.
    if (Archive::currentDatabase() != -1 && Archive::findArray(ProjectProperties::ARRAY_ID)) {
        if (const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)) {
            latitude = coordinate(properties->location.latitude);
            longitude = coordinate(properties->location.longitude);
        }
    }
    // The properties pointer has gone out of scope before the table is built, so a Lua error from
    // here on skips no destructor.
    lua_createtable(L, 0, 2);
    Binding::pushNumber(L, latitude);
    lua_setfield(L, -2, "lat");
    Binding::pushNumber(L, longitude);
    lua_setfield(L, -2, "long");
    return 1;
}

QString getTextSlot(Variant name)
{
    const QString slot = QString::fromStdString(requiredText(name));
    std::string error;
    if (const auto text = ScriptAction::textSlotValue(slot, &error))
        return *text;
    // Held in a variable so that constData stays valid throughout the log call.
    const QByteArray slotText = slot.toUtf8();
    logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%s(get_text_slot) %s [%s]", scriptLogPrefix,
               error.c_str(), slotText.constData());
    return {};
}

// Both arguments are converted before anything is stored, so a value without a text form leaves
// the slot as it was.
void setTextSlot(Variant name, Variant value)
{
    const std::string slot = requiredText(name);
    const std::string text = requiredText(value);
    ScriptAction::setTextSlot(QString::fromStdString(slot), QString::fromStdString(text));
}

} // namespace script_controller_facts_detail

using namespace script_controller_facts_detail;

void registerWebServerNamespace(Binding::Namespace& target, uint16_t)
{
    Binding::Namespace webServer(target, "web_server");
    webServer.addProperty("is_enabled", &no).addProperty("http_port", &zero).addProperty("https_port", &zero);
}

void registerProtocolInterfaceNamespace(Binding::Namespace& target, uint16_t)
{
    Binding::Namespace interface(target, "protocol_interface");
    // The two flags are constant, while the addresses are read from the adapter table on each
    // access.
    interface.addProperty("has_interface", &no)
        .addProperty("is_up", &no)
        .addProperty("ip_address", &adapterAddressText)
        .addProperty("subnet_mask", &adapterNetmaskText)
        .addProperty("gateway", &adapterGatewayText)
        .addProperty("broadcast_address", &adapterBroadcastText);
}

void registerSystemNamespace(Binding::Namespace& target, uint16_t version)
{
    Binding::Namespace system(target, "system");
    system.addProperty("hardware_type", &unknown)
        .addProperty("channel_capacity", &zero)
        .addProperty("serial_number", &emptyText)
        .addProperty("memory_total", &unknown)
        .addProperty("memory_used", &unknown)
        .addProperty("storage_size", &unknown)
        .addProperty("bootloader_version", &unknown)
        .addProperty("firmware_version", &firmwareVersion)
        .addProperty("reset_reason", &unknown)
        .addProperty("last_boot_time", &noBootTime)
        .addProperty("ip_address", &adapterAddressText)
        .addProperty("subnet_mask", &adapterNetmaskText)
        .addProperty("default_gateway", &adapterGatewayText);
    // memory_free ends at version 4 and memory_available starts at 5, so each version offers
    // exactly one of the two.
    if (version <= 4)
        system.addProperty("memory_free", &unknown);
    if (version >= 3)
        system.addProperty("broadcast_address", &adapterBroadcastText);
    if (version >= 5)
        system.addProperty("memory_available", &unknown).addProperty("dns_servers", &noAddresses);
    if (version >= 11)
        system.addProperty("lua_memory_used", &unknown).addProperty("lua_memory_allowed", &unknown);
}

void registerOutputNamespace(Binding::Namespace& target, uint16_t)
{
    Binding::Namespace output(target, "output");
    output.addFunction("force_sacn_output", &ignoreValue);
}

void registerControllerFactFunctions(Binding::Namespace& target, uint16_t version)
{
    // The thresholds are independent tests: version 3 gets get_location but neither reset nor the
    // syslog and NTP functions, and version 7 gets all of them.
    if (version >= 7)
        target.addFunction("reset", &noEffect);
    if (version >= 4) {
        target.addFunction("get_syslog_enabled", &no);
        target.addFunction("get_syslog_ip_address", &emptyText);
        target.addFunction("get_ntp_enabled", &no);
        target.addFunction("get_ntp_ip_address", &emptyText);
    }
    if (version >= 3)
        target.addFunction("get_location", &getLocation);
    target.addFunction("get_resource_path", &resourcePath);
    target.addFunction("get_text_slot", &getTextSlot);
    target.addFunction("set_text_slot", &setTextSlot);
    target.addFunction("set_timecode_bus_enabled", &ignoreTwoValues);
}

} // namespace ScriptApi
