#include "project/project_defaults.h"

#include "archive/archive_directory.h"
#include "archive/typed_access.h"
#include "audio_buses/audio_buses.h"
#include "dali/dali_project_properties.h"
#include "dali/dali_scene.h"
#include "integrations/brevan_config_data.h"
#include "io_modules/iom_type_tracker.h"
#include "triggers/trigger.h"
#include "output/crossfade_path.h"
#include "output/dimmer_curve.h"
#include "output/direct_connect_addresses.h"
#include "output/ethernet_sources.h"
#include "output/fixture_definition_vocabulary.h"
#include "output/fixture_tool_tip_options_state.h"
#include "output/function.h"
#include "output/fx_table.h"
#include "output/rdm_project_properties.h"
#include "output/web_interface_properties.h"
#include "groups/group.h"
#include "output/custom_properties.h"
#include "project/edition_constants.h"
#include "project/gui_features.h"
#include "project/object_folder.h"
#include "project/pellix_project_resource_manager.h"
#include "project/preset_template_state.h"
#include "project/project_initialiser.h"
#include "project/project_properties.h"
#include "project/project_provenance.h"
#include "project/project_replication.h"
#include "project/text_slot_values.h"
#include "programming/cue_list.h"
#include "programming/playback_group.h"
#include "programming/timeline.h"
#include "view_states/interface_manager_state.h"
#include "view_states/onboarding_state.h"
#include "view_states/plan_item_mask_state.h"
#include "view_states/project_view_states.h"
#include "view_states/tab_bar_view_states.h"

#include <random>
#include "timecode_buses/timecode_buses.h"

// The defaults are created family by family, in the order of the table below; a family
// whose classes the project does not define yet is a function of its own that names its
// places, so that it is filled in where it stands.
//
//   array/object   class
//   0/0            ProjectProperties (random number from the system's random device)
//   0/3, 0/4       TimecodeBuses, AudioBuses
//   0/5, 0/6       EthernetSources, WebInterfaceProperties
//   0/7, 0/8       ArchiveDirectory<Trigger,16>, ArchiveDirectory<DaliScene,13>
//   0/9            DaliProjectProperties
//   0/10, 0/11     CustomProperties, TextSlotValues
//   0/13           DirectConnectAddresses
//   0/15, 0/18     ProjectProvenance, PresetTemplateState
//   0/21, 0/17     RdmProjectProperties, BrevanConfigData
//   37/27          PellixProjectResourceManager
//   0/14           IoMTypeTracker (32768 free type ids under keys 16, 17, 18)
//   0/2            GuiFeatures (looked up as this thread sees it)
//   42/0           ProjectReplication (UUID = the database's file UUID)
//   5/0..2         Groups "All Groups", "All Fixtures", "All Pixel Matrices"
//   28/0..3        ObjectFolder
//   35/0..15       view states, onboarding, plan-item mask, fixture tool-tip options
//   15/n           an empty Cuelist for every stored Timeline n of array 14
//   32, 33, 31     built-in crossfade paths, effect tables, dimmer curves
namespace project_defaults_detail {

using Archive::DatabaseId;

// The limit of the controller script API that new projects are written for.
constexpr uint16_t NEWEST_SCRIPT_API_LEVEL = 12;

// 0/0: ProjectProperties with its class defaults and a scrambler start value drawn from
// the system's random device.
void ensureProjectProperties(DatabaseId databaseId)
{
    const auto stored = Archive::getCurrent(0, ProjectProperties::OBJECT_ID, databaseId);
    if (stored && dynamic_cast<const ProjectProperties*>(stored.get()))
        return;
    auto properties = Archive::ObjectPtr<ProjectProperties>::fromNewObject(new ProjectProperties());
    properties->scrambleStart = std::random_device{}();
    Archive::ObjectId id = ProjectProperties::OBJECT_ID;
    Archive::add(0, id, properties, databaseId);
}

void ensureBusesAndSources(DatabaseId databaseId)
{
    ProjectDefaults::ensureObject<TimecodeBuses>(0, 3, databaseId);
    ProjectDefaults::ensureObject<AudioBuses>(0, 4, databaseId);
    ProjectDefaults::ensureObject<EthernetSources>(0, 5, databaseId);
    ProjectDefaults::ensureObject<WebInterfaceProperties>(0, 6, databaseId);
}

// 0/7: the trigger directory, empty.
void ensureTriggerDirectory(DatabaseId databaseId)
{
    ProjectDefaults::ensureObject<TriggerDirectory>(0, TRIGGER_DIRECTORY_OBJECT_ID, databaseId);
}

void ensureDaliDefaults(DatabaseId databaseId)
{
    ProjectDefaults::ensureObject<DaliSceneDirectory>(0, 8, databaseId);
    ProjectDefaults::ensureObject<DaliProjectProperties>(0, 9, databaseId);
}

// 0/10 CustomProperties and 0/11 TextSlotValues, both empty.
void ensureCustomPropertiesAndTextSlots(DatabaseId databaseId)
{
    ProjectDefaults::ensureObject<CustomProperties>(0, 10, databaseId);
    ProjectDefaults::ensureObject<TextSlotValues>(0, TextSlotValues::OBJECT_ID, databaseId);
}

void ensureDirectConnectAddresses(DatabaseId databaseId)
{
    ProjectDefaults::ensureObject<DirectConnectAddresses>(0, 13, databaseId);
}

// 0/15 ProjectProvenance without records and 0/18 an empty PresetTemplateState.
void ensureProvenanceAndPresetTemplates(DatabaseId databaseId)
{
    ProjectDefaults::ensureObject<ProjectProvenance>(0, ProjectProvenance::OBJECT_ID, databaseId);
    ProjectDefaults::ensureObject<PresetTemplateState>(0, PresetTemplateState::OBJECT_ID, databaseId);
}

void ensureRdmAndBrevanProperties(DatabaseId databaseId)
{
    ProjectDefaults::ensureObject<RdmProjectProperties>(0, 21, databaseId);
    ProjectDefaults::ensureObject<BrevanConfigData>(0, 17, databaseId);
}

// 37/27: the project's resource table, empty until the project is activated.
void ensureResourceManager(DatabaseId databaseId)
{
    ProjectDefaults::ensureObject<PellixProjectResourceManager>(PellixProjectResourceManager::ARRAY_ID,
                                                                PellixProjectResourceManager::OBJECT_ID, databaseId);
}

// 0/14: IoMTypeTracker whose arrays 16, 17 and 18 each have 32768 free type ids.
void ensureIoModuleTypeTracker(DatabaseId databaseId)
{
    ProjectDefaults::ensureObject<IoMTypeTracker>(0, IoMTypeTracker::OBJECT_ID, databaseId);
    const auto stored = Archive::getCurrent(0, IoMTypeTracker::OBJECT_ID, databaseId);
    const auto* tracker = dynamic_cast<const IoMTypeTracker*>(stored.get());
    if (tracker && tracker->freeTypeIds.contains(16) && tracker->freeTypeIds.contains(17)
        && tracker->freeTypeIds.contains(18))
        return;
    constexpr uint32_t size = IoMTypeTracker::DEFAULT_FREE_IDS;
    Archive::edit<IoMTypeTracker>(IoMTypeTracker::OBJECT_ID, databaseId)->initialiseFreeIds(size, size, size);
}

// 42/0: replication 0, which carries the database's file UUID.
void ensureProjectReplication(DatabaseId databaseId)
{
    const auto stored = Archive::getCurrent(ProjectReplication::ARRAY_ID, 0, databaseId);
    if (stored && dynamic_cast<const ProjectReplication*>(stored.get()))
        return;
    auto replication = Archive::ObjectPtr<ProjectReplication>::fromNewObject(new ProjectReplication());
    replication->replicationUuid = Archive::databaseUuid(databaseId);
    Archive::ObjectId id = 0;
    Archive::add(ProjectReplication::ARRAY_ID, id, replication, databaseId);
}

// 5/0 "All Groups", 5/1 "All Fixtures", 5/2 "All Pixel Matrices", built-in groups whose
// translated names go through UserObjectId::setName; creating group 1 appends its member
// key to group 0.
bool ensureBuiltInGroup(Archive::ObjectId id, const char* name, DatabaseId databaseId)
{
    const auto stored = Archive::getCurrent(Group::ARRAY_ID, id, databaseId);
    if (stored && dynamic_cast<const Group*>(stored.get()))
        return false;
    auto group = Archive::ObjectPtr<Group>::fromNewObject(new Group());
    group->setKind(GroupKind::BuiltIn);
    group->userId.setName(QObject::tr(name));
    Archive::add(Group::ARRAY_ID, id, group, databaseId);
    return true;
}

void ensureBuiltInGroups(DatabaseId databaseId)
{
    ensureBuiltInGroup(0, QT_TR_NOOP("All Groups"), databaseId);
    if (ensureBuiltInGroup(1, QT_TR_NOOP("All Fixtures"), databaseId))
        Archive::edit<Group>(0, databaseId)->insertKey(FixOrGroupKey::group(1), -1);
    ensureBuiltInGroup(2, QT_TR_NOOP("All Pixel Matrices"), databaseId);
}

// 28/0 to 28/3: empty object folders.
void ensureObjectFolders(DatabaseId databaseId)
{
    for (Archive::ObjectId id = 0; id < 4; ++id)
        ProjectDefaults::ensureObject<ObjectFolder>(ObjectFolder::ARRAY_ID, id, databaseId);
}

// 35/0 ColourDataState, 1 BrowserState, 2 LayoutManagerState, 3 InterfaceManagerState,
// 4 ReportWidgetState, 5 ExportWizardState, 6 PixelMatrixViewState, 7 DaliViewState,
// 12 ScheduleViewState, 8 TimelineViewState, 9 TriggerViewState, 11 PatchViewState,
// 13 OnboardingState, 14 PlanItemMaskState, in this order, then 15
// FixtureToolTipOptionsState.
void ensureViewStates(DatabaseId databaseId)
{
    ProjectDefaults::ensureObject<ColourDataState>(35, ColourDataState::OBJECT_ID, databaseId);
    ProjectDefaults::ensureObject<BrowserState>(35, BrowserState::OBJECT_ID, databaseId);
    ProjectDefaults::ensureObject<LayoutManagerState>(35, LayoutManagerState::OBJECT_ID, databaseId);
    ProjectDefaults::ensureObject<InterfaceManagerState>(35, InterfaceManagerState::OBJECT_ID, databaseId);
    ProjectDefaults::ensureObject<ReportWidgetState>(35, ReportWidgetState::OBJECT_ID, databaseId);
    ProjectDefaults::ensureObject<ExportWizardState>(35, ExportWizardState::OBJECT_ID, databaseId);
    ProjectDefaults::ensureObject<PixelMatrixViewState>(35, PixelMatrixViewState::OBJECT_ID, databaseId);
    ProjectDefaults::ensureObject<DaliViewState>(35, DaliViewState::OBJECT_ID, databaseId);
    ProjectDefaults::ensureObject<ScheduleViewState>(35, ScheduleViewState::OBJECT_ID, databaseId);
    ProjectDefaults::ensureObject<TimelineViewState>(35, TimelineViewState::OBJECT_ID, databaseId);
    ProjectDefaults::ensureObject<TriggerViewState>(35, TriggerViewState::OBJECT_ID, databaseId);
    ProjectDefaults::ensureObject<PatchViewState>(35, PatchViewState::OBJECT_ID, databaseId);
    ProjectDefaults::ensureObject<OnboardingState>(35, OnboardingState::OBJECT_ID, databaseId);
    ProjectDefaults::ensureObject<PlanItemMaskState>(35, PlanItemMaskState::OBJECT_ID, databaseId);
    ProjectDefaults::ensureObject<FixtureToolTipOptionsState>(35, 15, databaseId);
}

// 15/n: an empty Cuelist with object number n for every stored Timeline n of array 14,
// walked in array order; a timeline's existing cue list stays.
void rebuildCueLists(DatabaseId databaseId)
{
    auto it = Archive::iterate<Timeline>(databaseId);
    while (it.advance())
        ProjectDefaults::ensureObject<Cuelist>(Cuelist::ARRAY_ID, it.current().objectId(), databaseId);
}

void ensureBuiltInTables(DatabaseId databaseId)
{
    CrossfadePath::createBuiltIns(databaseId);
    FxTable::createBuiltIns(databaseId);
    DimmerCurve::createBuiltIns(databaseId);
}

// The initialiser's names (line feeds as spaces), location and length unit, the date
// format ProjectProperties::defaultDateFormat chooses from the system locale (or, where that
// names no region, from the site's region), the newest
// controller script API and the deployment's cloud hosts, written into the project
// properties (0/0).
void applyInitialiser(DatabaseId databaseId, const PellixProjectInitialiser& initialiser)
{
    auto properties = Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID, databaseId);
    properties->setProfile({initialiser.projectNames[0], initialiser.projectNames[1], initialiser.projectNames[2]});
    properties->location = initialiser.location;
    properties->lengthUnit = initialiser.lengthUnit;
    properties->locale = ProjectProperties::defaultDateFormat(QLocale::system(), initialiser.region);
    properties->projectLevel = NEWEST_SCRIPT_API_LEVEL;
    properties->cloudOrigin = EditionConstants::cloudServiceHost();
    properties->cloudApiDomain = EditionConstants::cloudApiHost();
}

} // namespace project_defaults_detail

namespace ProjectDefaults {

void ensureDefaults(Archive::DatabaseId databaseId)
{
    using namespace project_defaults_detail;
    ensureProjectProperties(databaseId);
    ensureBusesAndSources(databaseId);
    ensureTriggerDirectory(databaseId);
    ensureDaliDefaults(databaseId);
    ensureCustomPropertiesAndTextSlots(databaseId);
    ensureDirectConnectAddresses(databaseId);
    ensureProvenanceAndPresetTemplates(databaseId);
    ensureRdmAndBrevanProperties(databaseId);
    ensureResourceManager(databaseId);
    ensureIoModuleTypeTracker(databaseId);
    ProjectDefaults::ensureGuiFeatures(databaseId);
    ensureProjectReplication(databaseId);
    ensureBuiltInGroups(databaseId);
    ensureObjectFolders(databaseId);
    ensureViewStates(databaseId);
    rebuildCueLists(databaseId);
    ensureBuiltInTables(databaseId);
}

// Looked up as this thread sees it because the edition's set-up may have added it in the
// same context.
void ensureGuiFeatures(Archive::DatabaseId databaseId, const std::function<void(GuiFeatures&)>& initialise)
{
    const auto current = Archive::getCurrent(0, GuiFeatures::OBJECT_ID, databaseId);
    if (current && dynamic_cast<const GuiFeatures*>(current.get()))
        return;
    auto features = Archive::ObjectPtr<GuiFeatures>::fromNewObject(new GuiFeatures());
    if (initialise)
        initialise(*features);
    Archive::ObjectId id = GuiFeatures::OBJECT_ID;
    Archive::add(0, id, features, databaseId);
}

void apply(Archive::DatabaseId databaseId, const PellixProjectInitialiser& initialiser)
{
    createFunctions(databaseId);
    createPlaybackGroups(databaseId);
    project_defaults_detail::applyInitialiser(databaseId, initialiser);
}

void createFunctions(Archive::DatabaseId databaseId)
{
    for (const auto& row : FixtureDefinitionVocabulary::builtInFunctions()) {
        auto function = Archive::ObjectPtr<Function>::fromNewObject(
            new Function(QString::fromLatin1(row.name), int32_t(1) << row.kind));
        Archive::ObjectId id = Archive::ObjectId(row.number);
        Archive::add(Function::ARRAY_ID, id, function, databaseId);
    }
}

// Playback groups k = 1..8 named by the letter of code 64 + k, added to array 54 with a
// newly allocated object number.
void createPlaybackGroups(Archive::DatabaseId databaseId)
{
    for (int32_t k = 1; k <= 8; ++k) {
        auto group = Archive::ObjectPtr<PlaybackGroup>::fromNewObject(new PlaybackGroup());
        group->id = UserObjectId(k, QString(QChar(64 + k)));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(PlaybackGroup::ARRAY_ID, id, group, databaseId);
    }
}

} // namespace ProjectDefaults
