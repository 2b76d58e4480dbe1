/*
 * Streams a pass-through bus, filling in what older layouts lack, and edits its ordered universe
 * list. Adding and inserting keep ids unique, while reading does not check for repeats.
 */
#include "output/edmx_pass_through_bus.h"

#include <algorithm>

#include "stream/stream_containers.h"

void EdmxPassThroughBus::read(InStream& in)
{
    const uint16_t version = in.version();
    if (version >= 700) {
        readFramedUserObjectId(in, m_id);
    } else {
        // Buses kept inside controllers had a name only.
        QString name;
        in >> name;
        m_id = UserObjectId(0, name);
    }
    in >> m_receiveMode >> m_receiveUniverse;
    // Reset ahead of the version check, so that reading an older stream into a used object keeps
    // no earlier word; the universe list is cleared for the same reason.
    m_busWord = 0;
    if (version > 696)
        in >> m_busWord;
    m_universes.clear();
    if (version >= 705)
        in >> m_universes;
}

void EdmxPassThroughBus::write(OutStream& out) const
{
    writeFramedUserObjectId(out, m_id);
    out << m_receiveMode << m_receiveUniverse << m_busWord;
    out << m_universes;
}

bool EdmxPassThroughBus::containsUniverse(uint32_t universeId) const
{
    return std::find(m_universes.begin(), m_universes.end(), universeId) != m_universes.end();
}

void EdmxPassThroughBus::addUniverse(uint32_t universeId)
{
    if (!containsUniverse(universeId))
        m_universes.push_back(universeId);
}

void EdmxPassThroughBus::insertUniverse(std::size_t position, uint32_t universeId)
{
    if (containsUniverse(universeId))
        return;
    // The position is clamped before the iterator arithmetic, as an iterator beyond end() is
    // undefined: position 9 in a list of 3 appends.
    m_universes.insert(m_universes.begin() + std::ptrdiff_t(std::min(position, m_universes.size())), universeId);
}

void EdmxPassThroughBus::removeUniverse(uint32_t universeId)
{
    // std::remove only moves the kept ids forward; erase then cuts off the leftover tail.
    m_universes.erase(std::remove(m_universes.begin(), m_universes.end(), universeId), m_universes.end());
}
