#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include <QtCore/QObject>
#include <QtGui/QColor>

#include "archive/archive_ids.h"
#include "archive/array_change.h"
#include "archive/object_ptr.h"
#include "stream/bitvector.h"

class Fixture;
class IdChangeSet;
class PatchCache;
class PatchIndex;
class SelectionManager;
class Space;
class Universe;

// The patch of the one selected universe, as the patch view's channel grid shows it: one
// record per patched fixture patch point, in channel order. It follows the selection and
// the patch cache and tells the view when the universe or its records changed. GUI
// thread only.
class PatchModel : public QObject
{
    Q_OBJECT

public:
    struct Record
    {
        static constexpr int32_t BLANK_PATCH_POINT = 256;

        // The record's place in the list when it was built; views find a record by it.
        int32_t key = -1;
        int32_t fixture = -1;
        int32_t fixtureType = -1;
        uint32_t start = 0;
        uint32_t count = 0;
        // Per channel of the patch point, the value the fixture type gives it.
        std::vector<uint8_t> channelValues;
        int32_t patchPoint = BLANK_PATCH_POINT;
        bool severalPatchPoints = false;
        // The colour of the fixture's space; invalid when it lies in none.
        QColor colour;

        // A patched fixture's patch point, starting at channel 0 until placed.
        static Record ofFixture(int32_t fixtureId, int32_t key, int32_t patchPoint);
        // The channels a dragged fixture would take, for the patch view's previews.
        static Record blank(uint32_t channelCount);
    };
    using Records = std::vector<Record>;

    explicit PatchModel(const SelectionManager& selection, QObject* parent = nullptr);

    // The fixture's name with its number, and the patch point's name in brackets when the
    // type has several; empty for a blank record.
    static QString recordLabel(const Record& record);

    const Records& records() const { return m_records; }
    Records::const_iterator end() const { return m_records.end(); }
    Records::const_iterator findRecord(int32_t key) const;
    // The first record whose channels hold the channel.
    Records::const_iterator recordAtChannel(uint32_t channel) const;

    // -1 without a universe.
    Archive::ObjectId universeId() const;
    // The current universe's channels; 0 without a universe.
    int channelCount() const;
    // The current universe's address kind; 0 without a universe.
    uint16_t universeKind() const;

    // The patch points of the records with a channel in the set, or of the fixtures.
    PatchIndex recordsInChannels(const bitvector& channels) const;
    PatchIndex recordsOfFixtures(const bitvector& fixtureIds) const;
    // 0xFFFFFFFF when none of the fixtures has a record.
    uint32_t lowestStartOfFixtures(const bitvector& fixtureIds) const;

    void onSelectionChanged(const IdChangeSet& added, const IdChangeSet& removed);
    // Drops the universe; the engine calls it when the project closes.
    void clear();
    void onPatchChanged(std::set<Archive::ObjectId> changedUniverseIds,
                        std::set<Archive::ObjectId> changedControllerIds);
    void onFixturesChanged(const Archive::ArrayChange<Fixture>& change);
    // An instance may have moved into another space.
    void onFixtureInstancesChanged();
    void onSpacesChanged(const Archive::ArrayChange<Space>& change);

signals:
    void universeAboutToChange();
    void universeChanged(Archive::ObjectId universeId);
    void patchChanged();

private:
    void rebuild();
    void recomputeColours();
    template <class Test>
    PatchIndex recordsWhere(Test&& test) const;

    const SelectionManager& m_selection;
    Archive::ConstObjectPtr<Universe> m_universe;
    Records m_records;
};
