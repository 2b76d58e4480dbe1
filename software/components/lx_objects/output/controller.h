#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <variant>

#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "archive/persistent_class.h"
#include "output/device_settings.h"
#include "output/user_object_id.h"
#include "stream/bitvector.h"

struct ControllerLegacyRecords;

// How often a controller refreshes its DMX outputs. With Refresh60Hz the DMX driver sends
// frames of 340 channels instead of 512.
enum class DmxRefreshRate : uint8_t
{
    Slow = 0,
    Normal = 1,
    Fast = 2,
    Refresh60Hz = 3,
};

// The unit assigned to a controller in one replication of the project.
class ControllerSerial : public Archive::PersistentValue<407, "Controller">
{
public:
    ControllerSerial() = default;
    ControllerSerial(const QString& serial, uint16_t tag) : serialNumber(serial), vlanTag(tag) {}

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const ControllerSerial&) const = default;

    // Empty when no unit is assigned.
    QString serialNumber;
    // 0: none.
    uint16_t vlanTag = 0;
};

// One lighting controller of the project: the unit that stores the project, plays it and
// drives outputs. Its kind (model) decides which block of network, output, display and
// video settings it holds; a change of kind carries what the models share.
class Controller : public Archive::PersistentClass<Controller, 111, "Controller", 19>
{
public:
    enum Kind : uint8_t
    {
        NoKind = 0,
        Hvs = 1,
        HvsX = 2,
        Kxr = 3,
        Zmv = 4,
        ZmvPlus = 5,
        LegacyStation = 6,
        Vgk = 7,
        LegacyStation5 = 8,
        LegacyStation8 = 9,
        Kdmx3 = 10,
    };

    static constexpr uint32_t NONE = 0xFFFFFFFFu;
    static constexpr uint16_t NO_SOURCE_INDEX = 0xFFFF;
    static constexpr uint8_t NO_REFRESH_RATE = 0xFF;
    static constexpr int GPIO_INPUT_COUNT = 8;
    static constexpr uint32_t EDMX_BUS_BITS = 8000;
    // The replication key that every editing operation uses: the project itself.
    static constexpr uint32_t PROJECT_REPLICATION = 0;

    // Where the controller takes its input from; carried from kind to kind.
    struct SourcePair
    {
        uint8_t sourceKind = 0;
        uint16_t sourceIndex = 0;
        bool operator==(const SourcePair&) const = default;
    };

    // Values the units keep and the kinds 1, 3, 7 and 10 carry between them.
    struct AuxQuad
    {
        uint16_t auxWordA = 0;
        uint16_t auxWordB = 0;
        bool auxFlagA = false;
        bool auxFlagB = false;
        bool operator==(const AuxQuad&) const = default;
    };

    // Every field of a block that a change of kind does not set starts at zero.
    struct Kind1Block
    {
        DmxRefreshRate refreshRate = DmxRefreshRate::Slow;
        uint8_t unitByte = 0;
        AuxQuad aux;
        bool useAlternateIp = false;
        uint32_t alternateIpAddress = 0;
        uint32_t alternateSubnetMask = 0;
        // The controller whose DMX this one sends out of its second DMX port.
        uint32_t secondDmxPortController = 0;
        SourcePair source;
        int32_t modeValue = 0;
        // DMX port 2 repeats DMX port 1.
        bool dmxMirrored = false;
        bool operator==(const Kind1Block&) const = default;
    };

    struct Kind2Block
    {
        DmxRefreshRate refreshRate = DmxRefreshRate::Slow;
        bool serial2Enabled = false;
        uint32_t serial2BaudRate = 0;
        uint8_t serial2DataBits = 0;
        uint8_t serial2StopBits = 0;
        int32_t serial2Parity = 0;
        uint32_t alternateIpAddress = 0;
        uint32_t alternateSubnetMask = 0;
        bool alternateIpUnused = false;
        // The pixel matrix (array 8) patched to the video output.
        uint32_t dviPixelMatrix = 0;
        int32_t videoOffsetX = 0;
        int32_t videoOffsetY = 0;
        uint16_t videoScale = 0;
        uint8_t videoByte = 0;
        SourcePair source;
        uint8_t videoLevel = 0;
        bool videoOutputEnabled = false;
        uint16_t videoOutputWidth = 0;
        uint16_t videoOutputHeight = 0;
        uint8_t videoExtra1 = 0;
        uint8_t videoExtra2 = 0;
        uint8_t videoExtra3 = 0;
        bool operator==(const Kind2Block&) const = default;
    };

    struct Kind3Block
    {
        DmxRefreshRate refreshRate = DmxRefreshRate::Slow;
        bool useAlternateIp = false;
        uint32_t alternateIpAddress = 0;
        uint32_t alternateSubnetMask = 0;
        SourcePair source;
        DisplaySettings display{0, 0, 0, 0, 0, 0};
        bool kind3Flag = false;
        // The controller's built-in DALI interface (array 12).
        uint32_t daliInterfaceId = 0;
        AuxQuad aux;
        uint32_t kind3Id = 0;
        bool operator==(const Kind3Block&) const = default;
    };

    // Kinds 4 and 5; the plus bytes serve kind 5.
    struct Kind4Or5Block
    {
        DmxRefreshRate refreshRate = DmxRefreshRate::Slow;
        uint32_t alternateIpAddress = 0;
        uint32_t alternateSubnetMask = 0;
        bool alternateIpUnused = false;
        bool kind4or5Flag = false;
        int32_t videoOffsetX = 0;
        int32_t videoOffsetY = 0;
        uint16_t videoScale = 0;
        uint8_t videoByte = 0;
        SourcePair source;
        uint8_t videoLevel = 0;
        uint8_t plusByte1 = 0;
        uint8_t plusByte2 = 0;
        uint8_t plusByte3 = 0;
        // The pixture container (array 38) the controller plays.
        uint32_t pixtureContainerId = 0;
        bool operator==(const Kind4Or5Block&) const = default;
    };

    // Kinds 7 and 10; kind 10 keeps the DALI slot but nothing reads or sets it.
    struct Kind7Or10Block
    {
        DmxRefreshRate refreshRate = DmxRefreshRate::Slow;
        bool dmxMirrored = false;
        bool useAlternateIp = false;
        uint32_t alternateIpAddress = 0;
        uint32_t alternateSubnetMask = 0;
        uint32_t daliInterfaceId = 0;
        AuxQuad aux;
        bool operator==(const Kind7Or10Block&) const = default;
    };

    // Exactly one block, the one of the controller's kind; none for kinds without one.
    using KindBlock = std::variant<std::monostate, Kind1Block, Kind2Block, Kind3Block, Kind4Or5Block, Kind7Or10Block>;

    Controller();

    void read(InStream& in) override;
    // As read, also handing back what old layouts carried that the controller drops.
    void read(InStream& in, ControllerLegacyRecords& legacy);
    void write(OutStream& out) const override;

    uint8_t kind() const { return m_kind; }
    // Changes the model, carrying the settings that the old and new models share.
    void setKind(uint8_t kind);
    const KindBlock& kindBlock() const { return m_block; }
    KindBlock& kindBlock() { return m_block; }

    uint32_t patchCapacity() const { return m_patchCapacity; }
    void setPatchCapacity(uint32_t capacity);

    const UserObjectId& id() const { return m_id; }
    UserObjectId& id() { return m_id; }
    void setId(const UserObjectId& id) { m_id = id; }

    const std::map<uint32_t, ControllerSerial>& serialNumbers() const { return m_serialNumbers; }
    QString serialNumber(uint32_t replicationId = PROJECT_REPLICATION) const;
    void setSerialNumber(const QString& serial, uint32_t replicationId = PROJECT_REPLICATION);
    // The identifier text stored under an index, empty when absent: at index 0 the unit
    // assigned to the project, the text of the key the controller table knows it by. The
    // controller communications read it under this name.
    QString indexedName(uint32_t index) const { return serialNumber(index); }
    // Kinds 1, 3, 7 and 10 only; 0 otherwise.
    uint16_t vlanTag(uint32_t replicationId = PROJECT_REPLICATION) const;
    void setVlanTag(uint16_t tag, uint32_t replicationId = PROJECT_REPLICATION);

    uint32_t flags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }
    uint8_t serialPortSpare() const { return m_serialPortSpare; }
    void setSerialPortSpare(uint8_t value) { m_serialPortSpare = value; }
    uint32_t serialBaudRate() const { return m_serialBaudRate; }
    void setSerialBaudRate(uint32_t rate) { m_serialBaudRate = rate; }
    uint8_t serialDataBits() const { return m_serialDataBits; }
    void setSerialDataBits(uint8_t bits) { m_serialDataBits = bits; }
    uint8_t serialStopBits() const { return m_serialStopBits; }
    void setSerialStopBits(uint8_t bits) { m_serialStopBits = bits; }
    int32_t serialParity() const { return m_serialParity; }
    void setSerialParity(int32_t parity) { m_serialParity = parity; }
    uint32_t auxValue() const { return m_auxValue; }
    void setAuxValue(uint32_t value) { m_auxValue = value; }

    // Kind-dependent settings: a getter gives the "absent" value and a setter does
    // nothing when the kind has no such field.
    DmxRefreshRate dmxRefreshRate() const;
    void setDmxRefreshRate(DmxRefreshRate rate);
    bool useAlternateIp() const;
    void setUseAlternateIp(bool use);
    // IPv4 in host byte order.
    uint32_t alternateIpAddress() const;
    void setAlternateIpAddress(uint32_t address);
    uint32_t alternateSubnetMask() const;
    void setAlternateSubnetMask(uint32_t mask);
    // Kinds 7 and 10; kind 1 only while its patch capacity is 512.
    bool dmxMirrored() const;
    void setDmxMirrored(bool mirrored);
    // Kinds 3 and 7.
    uint32_t daliInterface() const;
    void setDaliInterface(uint32_t daliInterfaceId);
    uint32_t secondDmxPortController() const;
    uint32_t dviPixelMatrix() const;
    uint32_t pixtureContainerId() const;
    bool kind3Flag() const;
    uint32_t kind3Id() const;
    bool kind3IdValid() const;
    bool kind4or5Flag() const;

    // Index 0-7.
    const GpioInputConfig& gpioInputConfig(int index) const { return m_gpioInputs.at(std::size_t(index)); }
    GpioInputConfig& gpioInputConfig(int index) { return m_gpioInputs.at(std::size_t(index)); }
    // 2 for kind 7, else 8; the setters ignore indexes from here on.
    int gpioInputCount() const;
    void setGpioInputType(int index, uint8_t type);
    void setGpioInputLowThreshold(int index, uint8_t threshold);
    void setGpioInputHighThreshold(int index, uint8_t threshold);

    // Bit i set: the eDMX pass-through bus with ObjectId i (array 57) belongs here.
    const bitvector& edmxBuses() const { return m_edmxBuses; }
    bool hasEdmxBus(uint32_t busId) const;
    // Ids from EDMX_BUS_BITS on are ignored.
    void setEdmxBus(uint32_t busId, bool owned);

    bool artNetBroadcastDisabled() const { return m_artNetBroadcastDisabled; }
    void setArtNetBroadcastDisabled(bool disabled) { m_artNetBroadcastDisabled = disabled; }
    bool artPollDisabled() const { return m_artPollDisabled; }
    void setArtPollDisabled(bool disabled) { m_artPollDisabled = disabled; }
    bool artSyncEnabled() const { return m_artSyncEnabled; }
    void setArtSyncEnabled(bool enabled) { m_artSyncEnabled = enabled; }
    bool kinetSyncEnabled() const { return m_kinetSyncEnabled; }
    void setKinetSyncEnabled(bool enabled) { m_kinetSyncEnabled = enabled; }
    uint16_t outputWord() const { return m_outputWord; }
    void setOutputWord(uint16_t word) { m_outputWord = word; }

    // The controller's name, or "Controller <number>" when it has none (then
    // *nameWasEmpty is set); with the number in front ("3: ...") when asked, and the model
    // name in parentheses for every brand but 6. Empty when no controller has the id.
    static QString displayName(Archive::ObjectId controllerId, bool withNumber, uint8_t brand,
                               bool* nameWasEmpty = nullptr,
                               Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

private:
    void readKind1Block(InStream& in, ControllerLegacyRecords& legacy);
    void readKind2Block(InStream& in);
    void readKind3Block(InStream& in, ControllerLegacyRecords& legacy);
    void readKind4Or5Block(InStream& in, ControllerLegacyRecords& legacy);
    void readKind7Or10Block(InStream& in);
    void readStationRecord(InStream& in, ControllerLegacyRecords& legacy);
    void readVlanTagOfOldStreams(InStream& in);
    void writeKindBlock(OutStream& out) const;

    uint8_t m_kind = NoKind;
    uint32_t m_patchCapacity = 512;
    UserObjectId m_id;
    std::map<uint32_t, ControllerSerial> m_serialNumbers;
    uint32_t m_flags = 386;
    uint8_t m_serialPortSpare = 1;
    uint32_t m_serialBaudRate = 38400;
    uint8_t m_serialDataBits = 8;
    uint8_t m_serialStopBits = 1;
    int32_t m_serialParity = 0;
    uint32_t m_auxValue = 0xFFFFFFFFu;
    std::array<GpioInputConfig, GPIO_INPUT_COUNT> m_gpioInputs;
    KindBlock m_block;
    bitvector m_edmxBuses;
    bool m_artNetBroadcastDisabled = false;
    bool m_artPollDisabled = false;
    bool m_artSyncEnabled = false;
    bool m_kinetSyncEnabled = false;
    uint16_t m_outputWord = 0;
};
