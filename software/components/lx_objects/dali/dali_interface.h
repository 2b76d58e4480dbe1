#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "archive/persistent_class.h"
#include "dali/dali_device_instances.h"
#include "dali/dali_frame_type.h"
#include "dali/dali_group.h"
#include "dali/dali_test_settings.h"
#include "output/universe_address.h"
#include "output/user_object_id.h"

class InStream;
class OutStream;

// One DALI bus of a controller, with what commissioning has set up on it: the groups of
// control gear and of control devices, the instances of each control device, and the
// bus's emergency-test settings.
class DaliInterface : public Archive::PersistentClass<DaliInterface, 134, "DaliInterface", 12>,
                      public DaliUniverseOwner
{
public:
    using GroupMap = std::map<uint32_t, DaliGroup>;
    using DeviceMap = std::map<uint8_t, DaliDeviceInstances>;

    static constexpr uint32_t DEVICE_GROUP_COUNT = 32;

    // Device groups 0-31 with empty names and no members; no control-gear groups yet.
    DaliInterface();

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    int32_t userNumber() const override { return m_id.number(); }

    const UserObjectId& id() const { return m_id; }
    void setId(const UserObjectId& id) { m_id = id; }

    // The groups of one frame type; a shared empty map when the interface has none.
    const GroupMap& groups(Dali::FrameType frameType) const;
    bool hasGroup(Dali::FrameType frameType, uint32_t groupNumber) const;
    const std::map<Dali::FrameType, GroupMap>& groupMaps() const { return m_groups; }
    std::map<Dali::FrameType, GroupMap>& groupMaps() { return m_groups; }

    const DeviceMap& deviceInstances() const { return m_deviceInstances; }
    DeviceMap& deviceInstances() { return m_deviceInstances; }
    // 0 when no control device is recorded at the short address.
    uint8_t instanceCount(uint8_t shortAddress) const;
    // A copy; the default record when the device or the instance is not recorded.
    DaliDeviceInstances::Instance instance(uint8_t shortAddress, uint16_t instanceAddress) const;

    // Only kept and streamed here; what it switches is up to the controller's upload.
    bool interfaceFlag() const { return m_interfaceFlag; }
    void setInterfaceFlag(bool flag) { m_interfaceFlag = flag; }

    const DaliTestSettings& testSettings() const { return m_testSettings; }
    DaliTestSettings& testSettings() { return m_testSettings; }

private:
    UserObjectId m_id;
    std::map<Dali::FrameType, GroupMap> m_groups;
    DeviceMap m_deviceInstances;
    bool m_interfaceFlag = false;
    DaliTestSettings m_testSettings;
};

// One entry of the per-interface list of streams 166 to 363 (below), framed by its own
// type number. The program only reads it; the write mirrors the read, so that one made
// by the type registry streams like any other record.
struct DaliInterfaceLegacyEntry : Archive::PersistentValue<400, "LegacyStreamedData">
{
    void read(InStream& in);
    void write(OutStream& out) const;

    uint32_t first = 0;
    uint32_t second = 0;
};

// What streams before version 364 held per interface and the interface no longer keeps,
// left in the load's LegacyStreamedData for the project upgrade: pairs of 32-bit values,
// by the interface's ObjectId.
struct DaliInterfaceLegacySection
{
    using List = std::vector<std::pair<uint32_t, uint32_t>>;
    std::map<Archive::ObjectId, List> lists;
};
