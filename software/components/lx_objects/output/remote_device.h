#pragma once

#include <cstdint>
#include <map>
#include <variant>
#include <vector>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/device_settings.h"
#include "output/rd_key.h"

// A device on the controller network that belongs to one controller of the project: an
// I/O expansion unit, a button panel, an audio unit, a DALI gateway, an Ethernet DMX node,
// a touch station or a station app. Its type code decides the block of settings that the
// project uploads to the unit.
class RemoteDevice : public Archive::PersistentClass<RemoteDevice, 166, "RemoteDevice", 20>
{
public:
    // Type codes: the ASCII letters of the device types.
    enum TypeCode : uint8_t
    {
        Kuv80 = 101,     // e
        Kuv44 = 102,     // f
        Kuv08 = 103,     // g
        Gvn = 104,       // h, button panel
        KuvA = 105,      // i, audio unit
        KuvD = 106,      // j, DALI gateway
        Gvj = 107,       // k, button panel interface
        Oqh = 108,       // l
        Wyk20 = 109,     // m
        Wyk10 = 110,     // n
        Vgw5 = 111,      // o, station link
        Vgw8 = 112,      // p, station link
        Vgwa = 113,      // q, station app
        KuvG4 = 114,     // r
        KuvD4 = 115,     // s
        Sdw = 116,       // t, touch station
        Sdw5 = 117,      // u
        Sdw8 = 118,      // v
        Kuv84 = 119,     // w
    };

    static constexpr uint32_t NONE = 0xFFFFFFFFu;
    static constexpr uint32_t PROJECT_REPLICATION = 0;

    // I/O units (e, f, g, w): a serial port, GPIO inputs and outputs.
    struct IoBlock
    {
        uint8_t portMode = 1;
        uint32_t portSpeed = 0x960000;
        uint8_t portDataBits = 8;
        uint8_t portStopBits = 1;
        uint8_t portParity = 0;
        std::vector<GpioInputConfig> inputs;
        std::vector<uint8_t> outputs;
        // Not kept by g, which has no inputs.
        uint16_t auxWordA = 0;
        uint16_t auxWordB = 0;
        bool auxFlagA = false;
        bool auxFlagB = false;
        bool auxFlagC = false;
        bool auxFlagD = false;
        bool operator==(const IoBlock&) const = default;
    };

    struct PanelButton
    {
        uint8_t buttonByteA = 0;
        uint8_t buttonByteB = 255;
        bool operator==(const PanelButton&) const = default;
    };

    // Button panels: 8 buttons (h) or 16 (k).
    struct PanelBlock
    {
        uint8_t panelByte = 0;
        uint16_t panelWordA = 500;
        uint16_t panelWordB = 200;
        std::vector<PanelButton> buttons;
        bool operator==(const PanelBlock&) const = default;
    };

    // The audio unit (i). Which bytes a stream holds depends on the mode.
    struct AudioBlock
    {
        uint8_t audioMode = 1;
        uint8_t audioByte = 0;
        uint8_t audioByte1 = 5;
        uint8_t audioByte2 = 255;
        uint8_t audioByte3 = 5;
        uint8_t audioByte4 = 1;
        uint8_t audioByte5 = 0;
        bool operator==(const AudioBlock&) const = default;
    };

    // DALI gateways: one interface slot (j) or four (s), each a DaliInterface id or NONE.
    struct DaliGatewayBlock
    {
        std::vector<uint32_t> daliInterfaceIds;
        bool operator==(const DaliGatewayBlock&) const = default;
    };

    // Ethernet DMX nodes (m, n, r).
    struct NodeBlock
    {
        uint8_t nodeByteA = 0;
        uint8_t nodeByteB = 0;
        // The node keeps its last output when the data stops.
        bool holdLastLook = false;
        // Not streamed.
        uint8_t nodeByteC = 0;
        uint8_t nodeByteD = 1;
        bool operator==(const NodeBlock&) const = default;
    };

    // Station links (o, p, q): the station (array 50) the device shows.
    struct StationLinkBlock
    {
        uint32_t stationId = NONE;
        bool operator==(const StationLinkBlock&) const = default;
    };

    // Touch stations (t, u, v).
    struct TouchStationBlock
    {
        // The four address bytes in network order; NONE when not set.
        uint32_t ipAddress = NONE;
        DisplaySettings display;
        bool operator==(const TouchStationBlock&) const = default;
    };

    using TypeBlock = std::variant<std::monostate, IoBlock, PanelBlock, AudioBlock, DaliGatewayBlock, NodeBlock,
                                   StationLinkBlock, TouchStationBlock>;

    // A device of no type (type code 255), as the registry makes one before reading.
    RemoteDevice() = default;
    // A new device with the block defaults of the key's type; the caller sets the
    // controller, slots, station or serial number afterwards.
    explicit RemoteDevice(RDKey key);

    // The block defaults of a type code; no block for codes without one.
    static TypeBlock defaultBlock(uint8_t typeCode);

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    RDKey key() const { return m_key; }
    uint8_t typeCode() const { return m_key.typeCode(); }
    uint8_t number() const { return m_key.number(); }
    void setNumber(uint8_t number) { m_key.setNumber(number); }

    // ObjectId of the owning controller (array 19); -1 for none.
    int32_t controllerId() const { return m_controllerId; }
    void setControllerId(int32_t controllerId) { m_controllerId = controllerId; }

    const QString& name() const { return m_name; }
    // Line feeds become blanks.
    void setName(const QString& name);

    const std::map<uint32_t, QString>& serialNumbers() const { return m_serialNumbers; }
    QString serialNumber(uint32_t replicationId = PROJECT_REPLICATION) const;
    void setSerialNumber(const QString& serial, uint32_t replicationId = PROJECT_REPLICATION);
    // The project's own entry is emptied; any other is removed.
    void clearSerialNumber(uint32_t replicationId);

    const TypeBlock& typeBlock() const { return m_block; }
    TypeBlock& typeBlock() { return m_block; }

    // The largest number a unit of the type can be set to; 0 for types found by serial.
    static uint8_t typeLimit(uint8_t typeCode);
    // Whether the unit must be found on the network by its serial number rather than by
    // its key.
    bool identifiedBySerial() const;
    // The same question as the controller communications and the device helpers ask it:
    // whether the device is bound to a physical unit by its stored serial number.
    bool hasValidSetting() const { return identifiedBySerial(); }
    bool isStation() const;
    bool hasInput(int index) const;

    // DALI interface slots of gateways; NONE for other types and indexes.
    uint32_t slotValue(int index) const;
    void setSlotValue(int index, uint32_t value);
    bool slotMatches(uint32_t value) const;

    // The station of a station link; NONE for other types.
    uint32_t primaryValue() const;
    void setPrimaryValue(uint32_t value);

    uint8_t audioModeByte() const;
    // The bus an audio unit takes: 200 + an audio bus index in mode 1, 100 + a timecode bus
    // index in mode 2 (kept in audioByte1, which both modes store); 0 for other types and
    // modes. An audio unit's audioByte5, stored in every mode, is 0 or 100 + the index of
    // a further timecode bus.
    uint8_t kindISlot() const;

    // The touch station's address in host order; NONE for other types.
    uint32_t ipAddress() const;
    bool ipAddressIsSet() const;

private:
    void readTypeBlock(InStream& in);
    void writeTypeBlock(OutStream& out) const;

    RDKey m_key;
    int32_t m_controllerId = -1;
    QString m_name;
    std::map<uint32_t, QString> m_serialNumbers;
    TypeBlock m_block;
};
