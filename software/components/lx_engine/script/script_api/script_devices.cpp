#include "script/script_api/script_devices.h"

#include "archive/archive_access.h"
#include "archive/database_files.h"
#include "archive/object_iterator.h"
#include "archive/typed_access.h"
#include "core/date_time.h"
#include "device_types/device_model.h"
#include "io/lua_controller.h"
#include "os/log_message.h"
#include "output/controller.h"
#include "output/remote_device.h"
#include "project/project_properties.h"
#include "script/script_api/script_call_layer.h"
#include "script/script_api/script_libraries.h"
#include "script/script_api/script_messages.h"

namespace ScriptApi {

namespace script_devices_detail {

constexpr uint8_t gvnType = 104;
constexpr int32_t gvnButtons = 8;
constexpr int32_t ledEffects = 10;
constexpr int32_t buttonReleased = 3;

Archive::ConstObjectPtr<ProjectProperties> projectProperties()
{
    if (Archive::currentDatabase() == -1 || !Archive::findArray(ProjectProperties::ARRAY_ID))
        return {};
    return Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
}

// --- Controller --------------------------------------------------------------------------

int32_t controllerNumber(Controller& controller)
{
    const auto stored = storedObject<::Controller>(controller.id);
    return stored ? stored->id().number() : 0;
}

QString controllerName(Controller& controller)
{
    return ::Controller::displayName(Archive::ObjectId(controller.id), false, 0);
}

QString controllerVlanTag(Controller&)
{
    return QStringLiteral("None");
}

bool controllerIsNetworkPrimary(Controller& controller)
{
    const auto properties = projectProperties();
    return properties && controller.id >= 0 && properties->primaryController == uint32_t(controller.id);
}

bool controllerOnline(Controller&)
{
    return false;
}

Controller currentController()
{
    return {};
}

int getControllers(lua_State* L)
{
    int status = LUA_OK;
    {
        // Number and object id, in storage order.
        std::vector<std::pair<int32_t, int32_t>> controllers;
        if (Archive::findArray(::Controller::ARRAY_ID)) {
            auto it = Archive::iterate<::Controller>();
            while (it.advance())
                controllers.emplace_back(it->id().number(), int32_t(it.current().objectId()));
        }
        status = pushProtected(L, [&controllers](lua_State* S) {
            lua_newtable(S);
            for (const auto& [number, id] : controllers) {
                Binding::pushInteger(S, number);
                Binding::pushObject(S, Controller{id});
                lua_settable(S, -3);
            }
        });
    }
    return resultOrError(L, status);
}

// --- Remote devices ----------------------------------------------------------------------

int getRemoteDevices(lua_State* L)
{
    int status = LUA_OK;
    {
        // Type code and number, in storage order.
        std::vector<std::pair<uint8_t, uint8_t>> devices;
        if (Archive::findArray(RemoteDevice::ARRAY_ID)) {
            auto it = Archive::iterate<RemoteDevice>();
            while (it.advance())
                devices.emplace_back(it->typeCode(), it->number());
        }
        status = pushProtected(L, [&devices](lua_State* S) {
            lua_newtable(S);
            for (const auto& [type, number] : devices) {
                Binding::pushInteger(S, type);
                if (lua_gettable(S, -2) != LUA_TTABLE) {
                    lua_pop(S, 1);
                    lua_newtable(S);
                    Binding::pushInteger(S, type);
                    lua_pushvalue(S, -2);
                    lua_settable(S, -4);
                }
                Binding::pushInteger(S, number);
                lua_rawseti(S, -2, lua_Integer(lua_rawlen(S, -2) + 1));
                lua_pop(S, 1);
            }
        });
    }
    return resultOrError(L, status);
}

int32_t noCount()
{
    return 0;
}

Binding::Nil noInput(Variant)
{
    return {};
}

KUV getKuv(Variant type, Variant number)
{
    const int32_t typeCode = requiredInteger(type);
    const int32_t deviceNumber = requiredInteger(number);
    return {uint8_t(typeCode), uint8_t(deviceNumber)};
}

GVN getGvn(Variant number)
{
    return {gvnType, uint8_t(requiredInteger(number))};
}

TouchDevice getTouchDevice(Variant type, Variant number)
{
    // The number is converted first.
    const int32_t deviceNumber = requiredInteger(number);
    const int32_t typeCode = requiredInteger(type);
    return {uint8_t(typeCode), uint8_t(deviceNumber)};
}

QString digitalInputToString(Variant level)
{
    switch (requiredInteger(level)) {
    case 0:
        return QStringLiteral("low");
    case 1:
        return QStringLiteral("high");
    default:
        return {};
    }
}

QString buttonStateToString(Variant state)
{
    switch (requiredInteger(state)) {
    case 0:
        return QStringLiteral("press");
    case 1:
        return QStringLiteral("held");
    case 2:
        return QStringLiteral("repeat");
    case 3:
        return QStringLiteral("release");
    default:
        return {};
    }
}

// The stored input entry i (from 1) of the KUV; nothing, after the log line, when the
// device or the entry is missing.
std::optional<GpioInputConfig> kuvInput(const KUV& kuv, const Variant& input, const char* functionName)
{
    const int32_t index = input.integerOr(0);
    const int32_t deviceId = LuaController::instance().findRemoteDevice(kuv.type, kuv.number);
    const auto device = storedObject<RemoteDevice>(deviceId);
    if (!device) {
        logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sKUV is not present on this controller [%d].",
                   scriptLogPrefix, int(kuv.number));
        return std::nullopt;
    }
    const auto* block = std::get_if<RemoteDevice::IoBlock>(&device->typeBlock());
    if (!block || index < 1 || size_t(index) > block->inputs.size()) {
        const QByteArray typeName = deviceTypeDisplayName(kuv.type, 0).toUtf8();
        logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%s(KUV:%s) %s has fewer than [%d] inputs",
                   scriptLogPrefix, functionName, typeName.constData(), int(index));
        return std::nullopt;
    }
    return block->inputs[size_t(index) - 1];
}

bool kuvNoInput(KUV&, Variant)
{
    return false;
}

void kuvSetOutput(KUV&, Variant, Variant)
{
}

int32_t kuvInputCount(KUV& kuv)
{
    return deviceModelInputCount(kuv.type);
}

int32_t kuvOutputCount(KUV& kuv)
{
    return deviceModelOutputCount(kuv.type);
}

std::optional<int32_t> kuvInputType(KUV& kuv, Variant input)
{
    if (const auto entry = kuvInput(kuv, input, "get_input_type"))
        return entry->type;
    return std::nullopt;
}

int kuvInputThreshold(lua_State* L)
{
    std::optional<GpioInputConfig> entry;
    Binding::guardedCall(L, [&] {
        entry = kuvInput(Binding::checkObject<KUV>(L, 1), Variant::fromLua(L, 2), "get_input_threshold");
        return 0;
    });
    if (!entry) {
        lua_pushnil(L);
        return 1;
    }
    lua_createtable(L, 0, 2);
    Binding::pushNumber(L, entry->lowThreshold / 10.0);
    lua_setfield(L, -2, "low");
    Binding::pushNumber(L, entry->highThreshold / 10.0);
    lua_setfield(L, -2, "high");
    return 1;
}

int32_t gvnGetState(GVN&, Variant button)
{
    const int32_t number = requiredInteger(button);
    if (number >= 1 && number <= gvnButtons)
        return buttonReleased;
    logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sOut of range button for GVN [%d].", scriptLogPrefix,
               int(number));
    return 0;
}

void gvnSetLed(GVN&, Variant button, Variant effect, Variant, Variant)
{
    const int32_t number = requiredInteger(button);
    const int32_t effectNumber = requiredInteger(effect);
    if (number < 1 || number > gvnButtons)
        logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sOut of range button for GVN [%d].",
                   scriptLogPrefix, int(number));
    else if (effectNumber < 0 || effectNumber >= ledEffects)
        logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sInvalid value for LED effect.", scriptLogPrefix);
}

// --- Project and replication -------------------------------------------------------------

std::optional<Project> currentProject()
{
    if (!projectProperties())
        return std::nullopt;
    return Project{};
}

QString projectFilename(Project&)
{
    const auto properties = projectProperties();
    return properties ? properties->fallbackName : QString();
}

QString projectName(Project&)
{
    const auto properties = projectProperties();
    return properties ? properties->name : QString();
}

QString projectAuthor(Project&)
{
    const auto properties = projectProperties();
    return properties ? properties->author : QString();
}

QString projectUniqueId(Project&)
{
    const QUuid id = Archive::currentDatabase() == -1 ? QUuid() : Archive::databaseUuid();
    return id.isNull() ? QStringLiteral("No Project Loaded") : id.toString(QUuid::WithBraces);
}

int projectUploadDate(lua_State* L)
{
    if (!Binding::toObject<Project>(L, 1) || !projectProperties()) {
        lua_pushstring(L, "Invalid Project");
        return lua_error(L);
    }
    const int64_t saved = Archive::lastSaveTime();
    DateTime date;
    if (saved >= DateTime::minTime && saved <= DateTime::maxTime)
        date = DateTime::fromTime(std::time_t(saved));
    return Binding::guardedCall(L, [&] { return Binding::detail::pushResultProtected(L, date); });
}

QString replicationText(Replication&)
{
    return {};
}

int noReplication(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}

} // namespace script_devices_detail

using namespace script_devices_detail;

void registerReplicationClass(Binding::Namespace& target, uint16_t)
{
    Binding::ClassBuilder<Replication> cls(target, "Replication");
    cls.addProperty("name", &replicationText).addProperty("unique_id", &replicationText);
    cls.addStaticFunction("get_current_replication", &noReplication);
}

void registerControllerClass(Binding::Namespace& target, uint16_t version)
{
    Binding::ClassBuilder<Controller> cls(target, "Controller");
    cls.addProperty("number", &controllerNumber).addProperty("name", &controllerName);
    if (version >= 5)
        cls.addProperty("vlan_tag", &controllerVlanTag).addProperty("is_network_primary", &controllerIsNetworkPrimary);
    if (version >= 9)
        cls.addProperty("online", &controllerOnline);
}

void registerKuvClass(Binding::Namespace& target, uint16_t version)
{
    Binding::ClassBuilder<KUV> cls(target, "KUV");
    cls.addMethod("get_input", &kuvNoInput);
    if (version >= 2)
        cls.addMethod("set_output", &kuvSetOutput);
    if (version >= 3)
        cls.addMethod("get_output", &kuvNoInput);
    if (version >= 7) {
        cls.addMethod("get_input_count", &kuvInputCount)
            .addMethod("get_output_count", &kuvOutputCount)
            .addMethod("get_input_type", &kuvInputType);
        lua_pushcfunction(target.state(), &kuvInputThreshold);
        cls.addMethodRaw("get_input_threshold");
    }
}

void registerGvnClass(Binding::Namespace& target, uint16_t)
{
    Binding::ClassBuilder<GVN> cls(target, "GVN");
    cls.addMethod("get_state", &gvnGetState).addMethod("set_led", &gvnSetLed);
}

void registerTouchDeviceClass(Binding::Namespace& target, uint16_t)
{
    Binding::ClassBuilder<TouchDevice> cls(target, "TouchDevice");
}

void registerProjectClass(Binding::Namespace& target, uint16_t)
{
    Binding::ClassBuilder<Project> cls(target, "Project");
    cls.addProperty("filename", &projectFilename)
        .addProperty("name", &projectName)
        .addProperty("author", &projectAuthor)
        .addProperty("unique_id", &projectUniqueId);
    lua_pushcfunction(target.state(), &projectUploadDate);
    cls.addPropertyRaw("upload_date");
}

void registerDeviceFunctions(Binding::Namespace& target, uint16_t version)
{
    if (version >= 10)
        target.addFunction("get_touch_device", &getTouchDevice);
    if (version >= 9)
        target.addFunction("get_controllers", &getControllers);
    if (version >= 7) {
        target.addFunction("get_remote_devices", &getRemoteDevices);
        target.addFunction("get_input_count", &noCount);
        target.addFunction("get_input_type", &noInput);
        target.addFunction("get_input_threshold", &noInput);
        target.addFunction("get_output_count", &noCount);
    }
    if (version >= 4)
        target.addFunction("get_network_primary", &currentController);
    target.addFunction("get_kuv", &getKuv);
    target.addFunction("get_gvn", &getGvn);
    target.addFunction("get_current_project", &currentProject);
    target.addFunction("get_current_controller", &currentController);
    target.addFunction("digital_input_to_string", &digitalInputToString);
    target.addFunction("button_state_to_string", &buttonStateToString);
}

} // namespace ScriptApi
