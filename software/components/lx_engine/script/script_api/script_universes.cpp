#include "script/script_api/script_universes.h"

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "device_types/device_model.h"
#include "io/lua_controller.h"
#include "os/log_message.h"
#include "output/remote_device.h"
#include "playback/playback_api.h"
#include "script/script_api/script_call_layer.h"
#include "script/script_api/script_libraries.h"
#include "script/script_api/script_messages.h"

namespace ScriptApi {

namespace script_universes_detail {

constexpr int32_t channelCount = 512;
// The output mode of a node that drives SPI pixels rather than DMX.
constexpr uint8_t spiOutputMode = 1;

void logProblem(const char* format, int32_t value)
{
    logMessage(scriptApiLogCategory, scriptApiProblemSeverity, format, scriptLogPrefix, int(value));
}

std::optional<Universe> universeOf(const LuaController::UniverseLookupKey& key)
{
    const int32_t index = LuaController::instance().findUniverse(key);
    if (index == -1)
        return std::nullopt;
    return Universe{index};
}

std::optional<Universe> getDmxUniverse(Variant index)
{
    return findUniverseByIndex(DmxUniverse, requiredInteger(index));
}

std::optional<Universe> getArtnetUniverse(Variant index)
{
    return findUniverseByIndex(ArtNetUniverse, requiredInteger(index));
}

std::optional<Universe> getVellocUniverse(Variant index)
{
    return findUniverseByIndex(VellocUniverse, requiredInteger(index));
}

std::optional<Universe> getSacnUniverse(Variant index)
{
    return findUniverseByIndex(SacnUniverse, requiredInteger(index));
}

std::optional<Universe> getKinetUniverse(Variant supply, Variant port)
{
    const int32_t supplyNumber = requiredInteger(supply);
    const int32_t portNumber = requiredInteger(port);
    const int32_t supplyIndex = LuaController::instance().findKinetPowerSupply(supplyNumber);
    if (const auto universe =
            universeOf({KinetUniverse, uint32_t(supplyIndex), uint16_t(portNumber - 1)}))
        return universe;
    logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sCould not match arguments to a KiNET universe [%d/%d].",
               scriptLogPrefix, int(supplyNumber), int(portNumber));
    return std::nullopt;
}

std::optional<Universe> getWykUniverse(Variant type, Variant number, Variant port)
{
    const int32_t typeCode = requiredInteger(type);
    const int32_t deviceNumber = requiredInteger(number);
    const int32_t portNumber = requiredInteger(port);
    return findWykUniverse(typeCode, deviceNumber, portNumber);
}

void park(Universe& universe, Variant channel, Variant value)
{
    const int32_t channelNumber = requiredInteger(channel);
    const int32_t level = requiredInteger(value);
    if (channelNumber < 1 || channelNumber > channelCount) {
        logProblem("%sOut of range channel number for park [%d].", channelNumber);
        return;
    }
    if (level < 0 || level > 255) {
        logProblem("%sOut of range channel value for park [%d].", level);
        return;
    }
    PlaybackAPI::parkChannel(universe.index, channelNumber - 1, uint8_t(level));
}

void unpark(Universe& universe, Variant channel)
{
    const int32_t channelNumber = requiredInteger(channel);
    if (channelNumber < 1 || channelNumber > channelCount) {
        logProblem("%sOut of range channel number for unpark [%d].", channelNumber);
        return;
    }
    PlaybackAPI::unparkChannel(universe.index, channelNumber - 1);
}

int32_t getChannelValue(Universe& universe, Variant channel)
{
    const int32_t channelNumber = requiredInteger(channel);
    if (channelNumber < 1 || channelNumber > channelCount) {
        logProblem("%sOut of range channel number for get_channel [%d].", channelNumber);
        return 0;
    }
    std::vector<uint8_t> levels;
    PlaybackAPI::getChannelValue(universe.index, levels);
    if (levels.size() < size_t(channelNumber))
        return 0;
    return levels[size_t(channelNumber) - 1];
}

} // namespace script_universes_detail

using namespace script_universes_detail;

std::optional<Universe> findUniverseByIndex(uint16_t kind, int32_t index)
{
    const bool countsFromOne = kind == DmxUniverse || kind == VellocUniverse || kind == SacnUniverse;
    const uint16_t universeNumber = uint16_t(countsFromOne ? index - 1 : index);
    if (const auto universe = universeOf({kind, 0, universeNumber}))
        return universe;
    logProblem("%sCould not match index to a universe [%d].", index);
    return std::nullopt;
}

std::optional<Universe> findWykUniverse(int32_t type, int32_t number, int32_t port)
{
    const uint8_t typeCode = uint8_t(type);
    if (typeCode != RemoteDevice::Wyk20 && typeCode != RemoteDevice::Wyk10 && typeCode != RemoteDevice::KuvG4) {
        logProblem("%sInvalid WYK type [%d].", typeCode);
        return std::nullopt;
    }
    const int32_t deviceId = LuaController::instance().findRemoteDevice(typeCode, uint8_t(number));
    if (deviceId == -1) {
        logProblem("%sInvalid WYK number [%d].", number);
        return std::nullopt;
    }
    if (port < 1 || port > deviceModelDmxPortCount(typeCode)) {
        logProblem("%sInvalid WYK port [%d].", port);
        return std::nullopt;
    }
    uint16_t kind = WykDmxUniverse;
    if (const auto device = storedObject<RemoteDevice>(deviceId)) {
        const auto* node = std::get_if<RemoteDevice::NodeBlock>(&device->typeBlock());
        if (node && node->nodeByteA == spiOutputMode)
            kind = WykSpiUniverse;
    }
    if (const auto universe = universeOf({kind, uint32_t(deviceId), uint16_t(port - 1)}))
        return universe;
    logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sCould not match arguments to an WYK universe [%d/%d].",
               scriptLogPrefix, int(number), int(port));
    return std::nullopt;
}

void registerUniverseClass(Binding::Namespace& target, uint16_t)
{
    Binding::ClassBuilder<Universe> cls(target, "Universe");
    cls.addMethod("park", &park).addMethod("unpark", &unpark).addMethod("get_channel_value", &getChannelValue);
}

void registerUniverseFunctions(Binding::Namespace& target, uint16_t version)
{
    if (version >= 4)
        target.addFunction("get_wyk_universe", &getWykUniverse);
    target.addFunction("get_dmx_universe", &getDmxUniverse);
    target.addFunction("get_artnet_universe", &getArtnetUniverse);
    target.addFunction("get_velloc_universe", &getVellocUniverse);
    target.addFunction("get_sacn_universe", &getSacnUniverse);
    target.addFunction("get_kinet_universe", &getKinetUniverse);
}

} // namespace ScriptApi
