#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "output/rdm_device_id.h"
#include "output/rdm_universe_key.h"
#include "script/binding/lua_binding.h"

// What discovery reports of one device (the E1.20 DEVICE_INFO fields and where the device
// was found). Scripts only read it; none is produced in this application.
struct IoMRdmDeviceInfo
{
    uint32_t fixtureNumber = 0;
    Rdm::UniverseKey universe;
    Rdm::DeviceId uid;
    uint16_t protocolVersion = 0;
    uint16_t modelId = 0;
    uint16_t productCategory = 0;
    uint32_t softwareVersion = 0;
    uint16_t footprint = 0;
    uint16_t address = 0;
    uint8_t currentPersonality = 0;
    uint8_t personalityCount = 0;
    uint16_t subDeviceCount = 0;
    uint8_t sensorCount = 0;
};

// A pending RDM discovery, as its handlers would see it.
class IoMRdmDiscoveryResponse : public QObject
{
public:
    IoMRdmDiscoveryResponse() : QObject(nullptr) {}

    ScriptApi::Binding::LuaRef startedHandler;
    ScriptApi::Binding::LuaRef deviceFoundHandler;
    ScriptApi::Binding::LuaRef finishedHandler;
    ScriptApi::Binding::LuaRef errorHandler;
};

// A pending RDM GET or SET.
class IoMRdmResponse : public QObject
{
public:
    IoMRdmResponse() : QObject(nullptr) {}

    ScriptApi::Binding::LuaRef startedHandler;
    ScriptApi::Binding::LuaRef rxHandler;
    ScriptApi::Binding::LuaRef finishedHandler;
    ScriptApi::Binding::LuaRef errorHandler;
};

// The runtime's RDM service. This application carries no RDM traffic: every request is
// answered with nothing at once, so no response object and no handler call ever follow.
class IoMRdm : public QObject
{
public:
    IoMRdm() : QObject(nullptr) {}

    std::shared_ptr<IoMRdmDiscoveryResponse> discover(const QString&, const Rdm::UniverseKey&) { return nullptr; }
    // GET and SET are one request here.
    std::shared_ptr<IoMRdmResponse> request(const Rdm::DeviceId&) { return nullptr; }
};

// The universe-key and device-id edits scripts make.
namespace IoMRdmValues {

// Manufacturer and sub-device keep their low 16 bits.
void setIdParts(Rdm::DeviceId& id, int64_t manufacturer, int64_t device, int64_t subDevice);
// Manufacturer from bits 32-47, device from bits 0-31, sub-device 0.
void setIdWhole(Rdm::DeviceId& id, int64_t uid);
// The device becomes 0xFFFFFFFF; the sub-device stays.
void setBroadcast(Rdm::DeviceId& id, int64_t manufacturer);
bool isBroadcast(const Rdm::DeviceId& id);

// Kinds 1 and 4: the number; kind 128: the output byte; other kinds 0.
int32_t port(const Rdm::UniverseKey& key);
// Kinds 1 and 4: the number becomes value; kind 128: the output byte becomes its low 8
// bits; other kinds stay unchanged.
void setPort(Rdm::UniverseKey& key, int64_t value);
// By kind (unsigned), then by the data as an unsigned 32-bit number.
bool lessThan(const Rdm::UniverseKey& a, const Rdm::UniverseKey& b);

} // namespace IoMRdmValues
