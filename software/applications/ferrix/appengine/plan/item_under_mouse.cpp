/*
 * Keeps one hovered object as an array and an id, plus a bit set of the fixtures it stands for.
 * Each setter passes through set, which empties the bits and tells whether anything changed; the
 * fixture and group setters then fill the bits, and changed is emitted last, so that listeners
 * read a finished state. Repeating the current hover emits nothing.
 */
#include "appengine/plan/item_under_mouse.h"

#include <algorithm>

#include "archive/array_change.h"
#include "archive/typed_access.h"
#include "groups/group.h"

ItemUnderMouse::ItemUnderMouse(QObject* parent) : QObject(parent), m_fixtures(FIXTURE_BITS) {}

bool ItemUnderMouse::set(Archive::ArrayId arrayId, Archive::ObjectId id)
{
    // An invalid id clears the kind as well, whichever setter passed it: setGroup with -1 also
    // ends the hover of a station.
    const Archive::ArrayId kind = id == Archive::INVALID_OBJECT ? -1 : arrayId;
    if (kind == m_kind && id == m_id)
        return false;
    m_kind = kind;
    m_id = id;
    m_fixtures.reset();
    return true;
}

void ItemUnderMouse::setFixture(Archive::ObjectId fixtureId)
{
    if (!set(FIXTURES, fixtureId))
        return;
    // A fixture id of 2000 or more is still stored and announced as hovered, but gets no bit. The
    // kind is checked because an invalid id has just reset it.
    if (m_kind == FIXTURES && fixtureId < m_fixtures.size())
        m_fixtures.set(fixtureId);
    emit changed();
}

void ItemUnderMouse::setGroup(Archive::ObjectId groupId)
{
    if (!set(GROUPS, groupId))
        return;
    // Must follow set, which empties the bits and stores the id that the fill reads.
    if (m_kind == GROUPS)
        fillFromStoredGroup();
    emit changed();
}

void ItemUnderMouse::setSpace(Archive::ObjectId spaceId)
{
    if (set(SPACES, spaceId))
        emit changed();
}

void ItemUnderMouse::setScene(Archive::ObjectId sceneId)
{
    if (set(SCENES, sceneId))
        emit changed();
}

void ItemUnderMouse::setStation(Archive::ObjectId stationId)
{
    if (set(STATIONS, stationId))
        emit changed();
}

void ItemUnderMouse::setRemoteDevice(Archive::ObjectId deviceId)
{
    if (set(REMOTE_DEVICES, deviceId))
        emit changed();
}

void ItemUnderMouse::clear()
{
    m_fixtures.reset();
    if (m_kind == -1 && m_id == Archive::INVALID_OBJECT)
        return;
    m_kind = -1;
    m_id = Archive::INVALID_OBJECT;
    emit changed();
}

Archive::ObjectId ItemUnderMouse::hoveredGroup() const
{
    // Ids repeat between arrays, so 7 may be a group or a station; the kind decides whether the id
    // is a group's.
    return m_kind == GROUPS ? m_id : Archive::INVALID_OBJECT;
}

Archive::ObjectId ItemUnderMouse::hoveredSpace() const
{
    return m_kind == SPACES ? m_id : Archive::INVALID_OBJECT;
}

Archive::ObjectId ItemUnderMouse::hoveredScene() const
{
    return m_kind == SCENES ? m_id : Archive::INVALID_OBJECT;
}

Archive::ObjectId ItemUnderMouse::hoveredStation() const
{
    return m_kind == STATIONS ? m_id : Archive::INVALID_OBJECT;
}

Archive::ObjectId ItemUnderMouse::hoveredRemoteDevice() const
{
    return m_kind == REMOTE_DEVICES ? m_id : Archive::INVALID_OBJECT;
}

bool ItemUnderMouse::containsFixture(Archive::ObjectId fixtureId) const
{
    return (m_kind == FIXTURES || m_kind == GROUPS) && fixtureId < m_fixtures.size() && m_fixtures.test(fixtureId);
}

void ItemUnderMouse::fillFromStoredGroup()
{
    // Only the group's own fixture members: nested groups stand for themselves.
    const auto group = Archive::get<Group>(m_id);
    if (group.hasObject())
        Group::markFixtures(*group, m_fixtures);
}

void ItemUnderMouse::onGroupsChanged(const Archive::ArrayChangeSignal& changes)
{
    if (m_kind != GROUPS)
        return;
    const Archive::ArrayChange<Group> change(changes);
    const auto isHovered = [this](const auto& handle) { return handle->objectId() == m_id; };
    if (std::any_of(change.removed.begin(), change.removed.end(), isHovered)) {
        clear();
        return;
    }
    for (const auto& [before, after] : change.changed) {
        if (after->objectId() != m_id)
            continue;
        // A change that leaves the keys equal cannot alter the highlighted fixtures, so it is not
        // announced.
        if (before->keys == after->keys)
            return;
        // Emptied first, because the fill leaves the bits untouched when the group cannot be read.
        m_fixtures.reset();
        fillFromStoredGroup();
        emit changed();
        return;
    }
}
