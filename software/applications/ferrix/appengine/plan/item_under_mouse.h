#pragma once

#include <QObject>

#include "archive/archive_ids.h"
#include "stream/bitvector.h"

namespace Archive {
class ArrayChangeSignal;
}

// The project object the pointer is over, on the canvas or in a browser list. Whoever
// sees the pointer over an object sets it; canvas items, list rows and item models read
// it to highlight the same object everywhere. Holds ids only, never object handles.
class ItemUnderMouse : public QObject
{
    Q_OBJECT

public:
    // Fixture ids index the hovered fixtures; a fixture id at or past it is not
    // represented (it matches nothing).
    static constexpr size_t FIXTURE_BITS = 2000;

    explicit ItemUnderMouse(QObject* parent = nullptr);

    // -1 means none.
    void setFixture(Archive::ObjectId fixtureId);
    void setGroup(Archive::ObjectId groupId);
    void setSpace(Archive::ObjectId spaceId);
    void setScene(Archive::ObjectId sceneId);
    void setStation(Archive::ObjectId stationId);
    void setRemoteDevice(Archive::ObjectId deviceId);
    void clear();

    // The array of the hovered object (2, 5, 20, 45, 48 or 50), -1 for none.
    Archive::ArrayId kind() const { return m_kind; }
    Archive::ObjectId id() const { return m_id; }
    Archive::ObjectId hoveredGroup() const;
    Archive::ObjectId hoveredSpace() const;
    Archive::ObjectId hoveredScene() const;
    Archive::ObjectId hoveredStation() const;
    Archive::ObjectId hoveredRemoteDevice() const;
    // True when a fixture, or a group whose fixture members include it, is hovered.
    bool containsFixture(Archive::ObjectId fixtureId) const;
    bool isFixtureHovered(Archive::ObjectId fixtureId) const { return containsFixture(fixtureId); }
    const bitvector& fixtures() const { return m_fixtures; }

    // Every committed change of the groups: a removed hovered group is forgotten, a
    // hovered group whose members changed is read again.
    void onGroupsChanged(const Archive::ArrayChangeSignal& changes);

signals:
    void changed();

private:
    static constexpr Archive::ArrayId FIXTURES = 2;
    static constexpr Archive::ArrayId GROUPS = 5;
    static constexpr Archive::ArrayId SPACES = 45;
    static constexpr Archive::ArrayId SCENES = 48;
    static constexpr Archive::ArrayId STATIONS = 50;
    static constexpr Archive::ArrayId REMOTE_DEVICES = 20;

    // False when kind and id stay what they were.
    bool set(Archive::ArrayId arrayId, Archive::ObjectId id);
    void fillFromStoredGroup();

    Archive::ArrayId m_kind = -1;
    Archive::ObjectId m_id = -1;
    bitvector m_fixtures;
};
