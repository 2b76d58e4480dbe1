#pragma once

#include <array>
#include <cstdint>
#include <set>

#include "archive/persistent_class.h"
#include "output/patch_record.h"
#include "output/universe_address.h"

// One block of channels that the system drives: its address, the settings its protocol
// needs and which channels the fixtures occupy. Stored in array 30.
class Universe : public Archive::PersistentClass<Universe, 189, "Universe", 30>
{
public:
    static constexpr int CHANNEL_BYTE_COUNT = 512;
    static constexpr uint8_t DEFAULT_SACN_PRIORITY = 100;
    static constexpr uint8_t DEFAULT_CHANNEL_MODE = 3;

    // ownerValue is set at creation: 0 for universes of the universe, power-supply and
    // remote-device commands, -1 for the one made together with a DALI interface, until a
    // device or a command hands it to a controller. The protocol settings take the
    // defaults of the address's kind.
    Universe(uint32_t ownerValue, const UniverseAddress& address);
    Universe() : Universe(0, UniverseAddress()) {}

    uint32_t ownerValue() const { return m_ownerValue; }
    // The controller (array 19) whose outputs carry the universe; -1 for none.
    void setOwnerValue(uint32_t ownerValue) { m_ownerValue = ownerValue; }
    const UniverseAddress& address() const { return m_address; }
    // Art-Net: the setting byte; sACN: the priority. Other kinds leave it unused.
    uint8_t protocolByte() const { return m_protocolByte; }
    // sACN only.
    const std::array<uint8_t, CHANNEL_BYTE_COUNT>& channelBytes() const { return m_channelBytes; }
    uint8_t channelMode() const { return m_channelMode; }
    const std::set<uint32_t>& idSet() const { return m_idSet; }
    const std::set<PatchRecord>& patch() const { return m_patch; }
    const std::set<ZmvPatchRecord>& zmvPatch() const { return m_zmvPatch; }

    // The port number users see: outputs and universes counted from 1 (Art-Net from 0),
    // device ports from 1, DALI universes by their interface's number.
    uint16_t displayPort() const;

    // Only sACN universes keep channel bytes; anything else, or a channel beyond the
    // universe, changes nothing.
    void setChannelByte(int channel, uint8_t value);

    void insertPatchRecord(const PatchRecord& record);
    void removePatchRecord(const PatchRecord& record);
    void removeZmvPatchRecord(const ZmvPatchRecord& record);

    void read(InStream& in) override;
    void write(OutStream& out) const override;

private:
    void applyKindDefaults();
    void readChannelBytes(InStream& in);

    uint32_t m_ownerValue = 0;
    UniverseAddress m_address;
    uint8_t m_protocolByte = 0;
    std::array<uint8_t, CHANNEL_BYTE_COUNT> m_channelBytes;
    uint8_t m_channelMode = DEFAULT_CHANNEL_MODE;
    std::set<uint32_t> m_idSet;
    std::set<PatchRecord> m_patch;
    std::set<ZmvPatchRecord> m_zmvPatch;
};
