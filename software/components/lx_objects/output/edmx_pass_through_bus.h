#pragma once

#include <cstdint>
#include <vector>

#include "archive/persistent_class.h"
#include "output/user_object_id.h"

// An eDMX input that a controller receives from the network and sends out of the DMX
// ports of the listed universes. The controller that owns the bus marks its ObjectId in
// its eDMX bus bits.
class EdmxPassThroughBus : public Archive::PersistentClass<EdmxPassThroughBus, 710, "EdmxPassThroughBus", 57>
{
public:
    static constexpr uint32_t CAPACITY = 8000;

    EdmxPassThroughBus() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    const UserObjectId& id() const { return m_id; }
    UserObjectId& id() { return m_id; }
    void setId(const UserObjectId& id) { m_id = id; }

    uint8_t receiveMode() const { return m_receiveMode; }
    void setReceiveMode(uint8_t mode) { m_receiveMode = mode; }
    uint16_t receiveUniverse() const { return m_receiveUniverse; }
    void setReceiveUniverse(uint16_t universe) { m_receiveUniverse = universe; }
    uint16_t busWord() const { return m_busWord; }
    void setBusWord(uint16_t word) { m_busWord = word; }

    // ObjectIds of universes (array 30), in the order they were added.
    const std::vector<uint32_t>& universes() const { return m_universes; }
    bool containsUniverse(uint32_t universeId) const;
    // Nothing happens when the list already holds the id.
    void addUniverse(uint32_t universeId);
    // At the position (the end when it lies beyond); nothing when the list holds the id.
    void insertUniverse(std::size_t position, uint32_t universeId);
    // Removes every occurrence; the others keep their order.
    void removeUniverse(uint32_t universeId);

    bool operator==(const EdmxPassThroughBus& other) const
    {
        return m_id == other.m_id && m_receiveMode == other.m_receiveMode
            && m_receiveUniverse == other.m_receiveUniverse && m_busWord == other.m_busWord
            && m_universes == other.m_universes;
    }

private:
    UserObjectId m_id;
    uint8_t m_receiveMode = 0;
    uint16_t m_receiveUniverse = 0;
    uint16_t m_busWord = 0;
    std::vector<uint32_t> m_universes;
};
