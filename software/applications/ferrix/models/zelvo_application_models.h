#pragma once

#include <memory>

#include "models/zelvo_object_list_model.h"

namespace Archive {
class ArrayChangeSignal;
}
class IdChangeSet;

namespace ZelvoItemModels {
class Fixtures;
class InteractionBindings;
class MediaClips;
class Stations;
class Groups;
} // namespace ZelvoItemModels

class FixtureModelModel;
class GroupMembershipModel;
class SpaceModel;

class NoSpaceMetaData;
class SceneModel;
class EnabledTagSetFilterModel;
class TagModel;
class TagSetSimulationProxyModel;
class TagSortFilterModel;
class SpaceMetaDataSource;
class UndoManager;
class ZelvoSelectionManager;
class ItemUnderMouse;
class SpaceMetaData;
class SpaceGroupCache;
class MediaMetaDataProvider;
class SceneStateMonitor;
class FlavourDefinition;
class ZelvoItemColourModel;
class ZelvoKinetPowerSupplyModel;

// The application-wide item models that the engine owns: the object lists (fixtures, fixture
// types, groups, media clips, spaces, touch devices), the space groups that may take the
// selected fixtures, the item colours and the KiNET power supplies. Made once with the engine and kept for its life;
// filled when a project is activated, emptied when it is deactivated, and handed every
// commit's changes of the arrays they show.
class ZelvoApplicationModels
{
public:
    // What the lists read and edit through; all made before the models. Without space
    // metadata the lists show no space facts until setSpaceMetaData is called.
    struct Members
    {
        UndoManager* undoManager = nullptr;
        ZelvoSelectionManager* selectionManager = nullptr;
        ItemUnderMouse* itemUnderMouse = nullptr;
        SpaceMetaData* spaceMetaData = nullptr;
        SpaceGroupCache* spaceGroupCache = nullptr;
        MediaMetaDataProvider* mediaMetaData = nullptr;
        SceneStateMonitor* sceneStateMonitor = nullptr;
        const FlavourDefinition* flavour = nullptr;
    };

    explicit ZelvoApplicationModels(const Members& members);
    ~ZelvoApplicationModels();

    ZelvoApplicationModels(const ZelvoApplicationModels&) = delete;
    ZelvoApplicationModels& operator=(const ZelvoApplicationModels&) = delete;

    ZelvoItemModels::Fixtures* fixtures() const { return m_fixtures.get(); }
    ZelvoItemModels::MediaClips* mediaClips() const { return m_mediaClips.get(); }
    ZelvoItemModels::Stations* stations() const { return m_stations.get(); }
    SceneModel* scenes() const { return m_scenes.get(); }
    ZelvoItemModels::InteractionBindings* interactionBindings() const { return m_interactionBindings.get(); }
    TagModel* tags() const { return m_tags.get(); }
    // The enabled tag sets, sorted, with the tags the simulation has active (role 512).
    TagSetSimulationProxyModel* tagSimulation() const { return m_tagSimulation.get(); }
    FixtureModelModel* fixtureModels() const { return m_fixtureModels.get(); }
    ZelvoItemModels::Groups* groups() const { return m_groups.get(); }
    SpaceModel* spaces() const { return m_spaces.get(); }
    GroupMembershipModel* groupMembership() const { return m_groupMembership.get(); }
    ZelvoItemColourModel* itemColours() const { return m_itemColours.get(); }
    ZelvoKinetPowerSupplyModel* kinetPowerSupplies() const { return m_kinetPowerSupplies.get(); }

    // The space facts the lists show; until the engine's space metadata is given, no
    // space is known. Null goes back to knowing none.
    SpaceMetaDataSource* spaceMetaData() const;
    void setSpaceMetaData(SpaceMetaDataSource* source);

    // Project activation: every list from its array.
    void populate();
    // Project deactivation, before the database goes: every list empty, no handle kept.
    void rebuild();
    // A committed change of one array; arrays no model shows are passed over.
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);
    // The colour swatches follow the theme.
    void updateIcons();
    // The texts that follow the interface language.
    void retranslate();
    // Every change of the application's selection.
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    // After every commit, once each array's changes were handed over.
    void onArchiveEdited();

private:
    std::unique_ptr<NoSpaceMetaData> m_noSpaceMetaData;
    SpaceMetaDataSource* m_spaceMetaData = nullptr;
    std::unique_ptr<ZelvoItemModels::Fixtures> m_fixtures;
    std::unique_ptr<ZelvoItemModels::MediaClips> m_mediaClips;
    std::unique_ptr<ZelvoItemModels::Stations> m_stations;
    std::unique_ptr<SceneModel> m_scenes;
    std::unique_ptr<ZelvoItemModels::InteractionBindings> m_interactionBindings;
    std::unique_ptr<TagModel> m_tags;
    std::unique_ptr<TagSortFilterModel> m_sortedTags;
    std::unique_ptr<EnabledTagSetFilterModel> m_enabledTags;
    std::unique_ptr<TagSetSimulationProxyModel> m_tagSimulation;
    std::unique_ptr<FixtureModelModel> m_fixtureModels;
    std::unique_ptr<ZelvoItemModels::Groups> m_groups;
    std::unique_ptr<SpaceModel> m_spaces;
    std::unique_ptr<GroupMembershipModel> m_groupMembership;
    std::unique_ptr<ZelvoItemColourModel> m_itemColours;
    std::unique_ptr<ZelvoKinetPowerSupplyModel> m_kinetPowerSupplies;
};
