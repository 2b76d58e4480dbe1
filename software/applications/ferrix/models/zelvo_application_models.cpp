/*
 * Creates the application's item models with a shared set of services and passes project events on
 * to them. A project's activation fills the lists, its deactivation empties them, and in between
 * each committed array change is routed by array id to the models that depend on it. Some changes
 * reach a second model, because its rows show facts derived from another array. The source of
 * space facts can be exchanged at run time, with a built-in empty source standing in whenever none
 * is given.
 */
#include "models/zelvo_application_models.h"

#include "archive/array_change.h"
#include "archive/change_signal.h"
#include "appengine/plan/space_meta_data.h"
#include "appengine/plan/space_meta_data_source.h"
#include "interactions/interaction_binding.h"
#include "models/interaction_binding_model.h"
#include "models/scene_models.h"
#include "groups/group.h"
#include "groups/space.h"
#include "models/fixture_model_model.h"
#include "models/group_membership_model.h"
#include "models/space_model.h"
#include "models/zelvo_group_models.h"
#include "models/zelvo_item_colour_model.h"
#include "models/zelvo_item_models.h"
#include "models/zelvo_kinet_power_supply_model.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/kinet_power_supply.h"
#include "output/media_clip.h"
#include "output/universe.h"
#include "ru_dev/models/tag_filter_models.h"
#include "ru_dev/models/tag_model.h"
#include "scenes/scene.h"
#include "groups/space.h"
#include "stations/station.h"

ZelvoApplicationModels::ZelvoApplicationModels(const Members& members)
    : m_noSpaceMetaData(std::make_unique<NoSpaceMetaData>())
{
    if (members.spaceMetaData)
        m_spaceMetaData = members.spaceMetaData;
    else
        m_spaceMetaData = m_noSpaceMetaData.get();
    // Each object list receives the same services, so the source chosen above must be settled
    // before they are filled in.
    ObjectListServices services;
    services.undoManager = members.undoManager;
    services.itemUnderMouse = members.itemUnderMouse;
    services.spaceMetaData = m_spaceMetaData;
    services.mediaMetaData = members.mediaMetaData;
    m_fixtures = std::make_unique<ZelvoItemModels::Fixtures>(services);
    m_mediaClips = std::make_unique<ZelvoItemModels::MediaClips>(services);
    m_stations = std::make_unique<ZelvoItemModels::Stations>(services);
    m_scenes = std::make_unique<SceneModel>(services, members.sceneStateMonitor);
    m_interactionBindings = std::make_unique<ZelvoItemModels::InteractionBindings>(*members.flavour, services);
    // The tag models form a chain: all tags, then sorted, then only enabled sets, then the
    // simulation's active tags on top. Each proxy gets the stage before it as its source. Members
    // are destroyed in reverse order of declaration, so a proxy goes before the model it reads.
    m_tags = std::make_unique<TagModel>();
    m_sortedTags = std::make_unique<TagSortFilterModel>();
    m_sortedTags->setSourceModel(m_tags.get());
    m_enabledTags = std::make_unique<EnabledTagSetFilterModel>();
    m_enabledTags->setSourceModel(m_sortedTags.get());
    m_tagSimulation = std::make_unique<TagSetSimulationProxyModel>();
    m_tagSimulation->setSourceModel(m_enabledTags.get());
    m_fixtureModels = std::make_unique<FixtureModelModel>(services);
    m_groups = std::make_unique<ZelvoItemModels::Groups>(services);
    m_spaces = std::make_unique<SpaceModel>(services);
    m_groupMembership = std::make_unique<GroupMembershipModel>(*members.undoManager, *members.spaceGroupCache,
                                                               *members.selectionManager);
    m_itemColours = std::make_unique<ZelvoItemColourModel>();
    m_kinetPowerSupplies = std::make_unique<ZelvoKinetPowerSupplyModel>(*members.undoManager);
}

// The header only forward-declares the model classes; their complete types are known here, as the
// unique_ptr members need for deletion.
ZelvoApplicationModels::~ZelvoApplicationModels() = default;

SpaceMetaDataSource* ZelvoApplicationModels::spaceMetaData() const
{
    return m_spaceMetaData;
}

void ZelvoApplicationModels::setSpaceMetaData(SpaceMetaDataSource* source)
{
    m_spaceMetaData = source ? source : m_noSpaceMetaData.get();
    // The casts give the list one element type, since the models are of different classes. A new
    // list that shows space facts has to be added here too, or it would keep the source it was
    // constructed with.
    for (ZelvoObjectListModel* list : {static_cast<ZelvoObjectListModel*>(m_fixtures.get()),
                                       static_cast<ZelvoObjectListModel*>(m_mediaClips.get()),
                                       static_cast<ZelvoObjectListModel*>(m_stations.get()),
                                       static_cast<ZelvoObjectListModel*>(m_scenes.get()),
                                       static_cast<ZelvoObjectListModel*>(m_fixtureModels.get()),
                                       static_cast<ZelvoObjectListModel*>(m_groups.get()),
                                       static_cast<ZelvoObjectListModel*>(m_spaces.get())})
        list->setSpaceMetaData(m_spaceMetaData);
}

void ZelvoApplicationModels::populate()
{
    m_fixtures->populate();
    m_mediaClips->populate();
    m_stations->populate();
    m_scenes->populate();
    m_interactionBindings->populate();
    // The tags are reloaded before the active ones, because the simulation sits on top of the tag
    // model and its filters.
    m_tags->reload();
    m_tagSimulation->loadActiveTags();
    m_fixtureModels->populate();
    m_groups->populate();
    m_spaces->populate();
    m_kinetPowerSupplies->reset();
}

// Covers the lists that populate() fills and also the group membership, which depends on the
// selection as well as on the project.
void ZelvoApplicationModels::rebuild()
{
    m_fixtures->rebuild();
    m_mediaClips->rebuild();
    m_stations->rebuild();
    m_scenes->rebuild();
    m_interactionBindings->rebuild();
    m_tags->clear();
    m_tagSimulation->clearActiveTags();
    m_fixtureModels->rebuild();
    m_groups->rebuild();
    // Clearing drops the swatches together with the rows; they are kept by space id, and the next
    // project may use the same ids for other spaces.
    m_spaces->clear();
    // The selection was emptied without an announcement: no row names an old group.
    m_groupMembership->updateCommonSpace();
    // Runs after the common space was brought up to date, so the list is not rebuilt from the old
    // selection's space.
    m_groupMembership->rebuild();
    m_kinetPowerSupplies->rebuild();
}

// Each case wraps the untyped signal in the change type of its array, so the case label and the
// template argument must name the same class. The KiNET and binding models take the signal as it
// is.
void ZelvoApplicationModels::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    switch (signal.arrayId) {
    case Fixture::ARRAY_ID:
        m_fixtures->onFixtureArrayChanged(Archive::ArrayChange<Fixture>(signal));
        break;
    case FixtureInstance::ARRAY_ID:
        // A fixture's space follows from its instances.
        m_fixtures->emitDataChangedForRole(ZelvoObjectListModel::SpaceColourRole);
        m_groupMembership->onFixtureInstancesChanged(Archive::ArrayChange<FixtureInstance>(signal));
        break;
    case FixtureModel::ARRAY_ID:
        m_fixtureModels->onFixtureModelArrayChanged(Archive::ArrayChange<FixtureModel>(signal));
        break;
    case Group::ARRAY_ID:
        // The membership list heard of it before the space-group cache.
        m_groups->onGroupArrayChanged(Archive::ArrayChange<Group>(signal));
        break;
    case Space::ARRAY_ID:
        m_spaces->onSpaceArrayChanged(Archive::ArrayChange<Space>(signal));
        // The binding descriptions name spaces.
        m_interactionBindings->refreshDescriptions();
        break;
    case MediaClip::ARRAY_ID:
        m_mediaClips->onMediaClipArrayChanged(Archive::ArrayChange<MediaClip>(signal));
        break;
    case Station::ARRAY_ID:
        m_stations->onStationArrayChanged(Archive::ArrayChange<Station>(signal));
        break;
    case KinetPowerSupply::ARRAY_ID:
        m_kinetPowerSupplies->onKinetPowerSupplyArrayChanged(signal);
        break;
    case Universe::ARRAY_ID:
        // The power supply list follows two arrays, its own and the universes, through separate
        // handlers.
        m_kinetPowerSupplies->onUniverseArrayChanged(signal);
        break;
    case Scene::ARRAY_ID:
        m_scenes->onSceneArrayChanged(Archive::ArrayChange<Scene>(signal));
        break;
    case InteractionBinding::ARRAY_ID:
        m_interactionBindings->onInteractionBindingArrayChanged(signal);
        break;
    case TagSet::ARRAY_ID:
        m_tags->onTagSetArrayChanged(Archive::ArrayChange<TagSet>(signal));
        // The binding descriptions name tag sets.
        m_interactionBindings->refreshDescriptions();
        break;
    case Tag::ARRAY_ID:
        m_tags->onTagArrayChanged(Archive::ArrayChange<Tag>(signal));
        break;
    default:
        break;
    }
}

// Needed after a theme change: the item colours are filled anew, and the space swatches are
// dropped so that they are painted again when next asked for.
void ZelvoApplicationModels::updateIcons()
{
    ZelvoItemColourModel::fill(*m_itemColours);
    m_spaces->clearIconCache();
}

void ZelvoApplicationModels::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    m_groupMembership->onSelectionChanged(deselected, selected);
}

// Only the membership list needs this closing step, since what it shows depends on several arrays
// and can be settled only after all of them were handed over.
void ZelvoApplicationModels::onArchiveEdited()
{
    m_groupMembership->onArchiveEdited();
}

void ZelvoApplicationModels::retranslate()
{
    // Binding descriptions are composed texts held by their model, so a change of language has to
    // rebuild them.
    m_interactionBindings->updateDescriptions();
}
