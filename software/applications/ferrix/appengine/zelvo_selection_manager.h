#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "appengine/zelvo_context_manager.h"
#include "archive/archive_ids.h"
#include "korvel_widgets/selection/selection_manager.h"

class SelectionFilter;

// The one selection of project objects that every view, painter, editor and page shares.
// On top of the framework's per-array selection it asks the current mode's selection
// filter before anything is selected, keeps kinds that may not be selected together
// apart, keeps related arrays in step (a fixture with its elements and instances, a touch
// station with its remote device), works out the active space, remembers the order in
// which fixtures were selected and hands the context of each batch to the context
// manager.
//
// Every operation is one batch and announces once at its end; callers may wrap several in
// an outer lock()/unlock() to announce once for all. GUI thread only.
class ZelvoSelectionManager : public SelectionManager
{
    Q_OBJECT

public:
    explicit ZelvoSelectionManager(ZelvoContextManager* contextManager, QObject* parent = nullptr);
    ~ZelvoSelectionManager() override;

    // --- Kinds without related arrays -----------------------------------------------------
    void selectController(Archive::ObjectId index, SelectFlags flags);
    void selectGroup(Archive::ObjectId index, SelectFlags flags);
    void selectGroups(const Bits& set, SelectFlags flags);
    void selectMediaClip(Archive::ObjectId index, SelectFlags flags);
    void selectMediaClips(const Bits& set, SelectFlags flags);
    void selectScene(Archive::ObjectId index, SelectFlags flags);
    void selectScenes(const Bits& set, SelectFlags flags);
    void selectSpace(Archive::ObjectId index, SelectFlags flags);
    void selectSpaces(const Bits& set, SelectFlags flags);
    // An empty universe selection falls back to the default universe.
    void selectUniverse(Archive::ObjectId index, SelectFlags flags);
    void selectUniverses(const Bits& set, SelectFlags flags);

    // --- Fixtures with their elements and instances ---------------------------------------
    void selectFixture(Archive::ObjectId index, SelectFlags flags);
    // An empty set without flag 4 changes nothing at all.
    void selectFixtures(const Bits& set, SelectFlags flags);
    void selectGroupFixtures(Archive::ObjectId group, SelectFlags flags);
    // The fixtures placed in the space itself, not in its child spaces.
    void selectSpaceFixtures(Archive::ObjectId space, SelectFlags flags);
    void selectFixtureElement(Archive::ObjectId index, SelectFlags flags);
    void selectFixtureElements(const Bits& set, SelectFlags flags);
    void selectFixtureInstance(Archive::ObjectId index, SelectFlags flags);
    void selectFixtureInstances(const Bits& set, SelectFlags flags);

    // --- Stations with their remote devices -----------------------------------------------
    void selectStation(Archive::ObjectId index, SelectFlags flags);
    void selectStations(const Bits& set, SelectFlags flags);
    // The remote-device selection holds either only devices linked to stations, mirrored by
    // the station selection, or only devices without a station.
    void selectRemoteDevice(Archive::ObjectId index, SelectFlags flags);
    void selectRemoteDevices(const Bits& set, SelectFlags flags);

    // --- Other operations -----------------------------------------------------------------
    // Takes ownership; the filter held before is deleted. Null removes it.
    void setSelectionFilter(SelectionFilter* filter);
    SelectionFilter* selectionFilter() const { return m_filter.get(); }
    void setActiveSpace(Archive::ObjectId space);
    // After a project is activated: active space 0, the project's controller alone and the
    // default universe, as far as the filter in force allows.
    void selectDefaults();
    // The universe of output address universe 1, exclusively; with none nothing happens,
    // and while the filter refuses it the universe selection is cleared.
    void selectDefaultUniverse();
    // When a project is deactivated: nothing selected, no active space (not announced).
    void clearAll();
    // With its related arrays: 2, 3 and 4 together, 20 and 50 together.
    void clearSelection(Archive::ArrayId array);

    // --- Queries --------------------------------------------------------------------------
    // -1 for none.
    Archive::ObjectId activeSpace() const { return m_activeSpace; }
    // True also for a fixture without elements.
    bool allElementsOfFixtureSelected(Archive::ObjectId fixture) const;
    bool allFixturesOfGroupSelected(Archive::ObjectId group) const;
    bool allInstancesOfFixtureSelected(Archive::ObjectId fixture) const;
    // False for a space without instances.
    bool anyInstanceInSpaceSelected(Archive::ObjectId space) const;
    // The number of bits of the array's selection set (its capacity).
    size_t selectionOfKind(Archive::ArrayId array) const;
    // The selected fixtures in the order they were first selected.
    const std::vector<uint32_t>& fixtureSelectionOrder() const { return m_fixtureSelectionOrder; }
    // The one selected space; else the space that all selected instances, scenes or
    // stations share; -1 otherwise.
    Archive::ObjectId activeSpaceSelection() const;

    // The fixtures a group stands for (its fixtures and those of its nested groups and
    // spaces), in a set of the fixture array's size.
    static Bits fixturesOfGroup(Archive::ObjectId group);

signals:
    void activeSpaceChanged(Archive::ObjectId oldSpaceId, Archive::ObjectId newSpaceId);

protected:
    void endBatch() override;
    void selectionChanging(const IdChangeSet& deselected, const IdChangeSet& selected) override;

private:
    // Removes the select flag when the filter in force refuses.
    SelectFlags filteredObject(Archive::ArrayId array, Archive::ObjectId index, SelectFlags flags) const;
    SelectFlags filteredSet(Archive::ArrayId array, const Bits& set, SelectFlags flags) const;
    void noteContext(ZelvoContext context);
    // A kind without related arrays: whether the filter is asked, and the context noted.
    struct KindRules
    {
        bool filtered;
        std::optional<ZelvoContext> context;
    };
    void selectOneOfKind(Archive::ArrayId array, const KindRules& rules, Archive::ObjectId index, SelectFlags flags);
    void selectSetOfKind(Archive::ArrayId array, const KindRules& rules, const Bits& set, SelectFlags flags);
    // Clears the arrays that may not be selected together with the kind, in order.
    void clearExclusiveKinds(Archive::ArrayId kind);

    void selectFixtureWithElements(Archive::ObjectId fixture, SelectFlags flags);
    void selectFixturesWithElements(const Bits& fixtures, SelectFlags flags);
    void prepareStationSelection();
    // Stores a candidate active space and announces it when it differs.
    void adoptActiveSpace(int32_t candidate);
    void updateActiveSpace();

    ZelvoContextManager* m_contextManager;
    std::unique_ptr<SelectionFilter> m_filter;
    Archive::ObjectId m_activeSpace = Archive::INVALID_OBJECT;
    std::vector<uint32_t> m_fixtureSelectionOrder;
    std::vector<uint32_t> m_pendingFixtures;
    std::optional<ZelvoContext> m_batchContext;
};
