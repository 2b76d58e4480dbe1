#include "project/project_defaults.h"

#include "archive/archive_directory.h"
#include "audio_buses/audio_buses.h"
#include "dali/dali_project_properties.h"
#include "dali/dali_scene.h"
#include "integrations/brevan_config_data.h"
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
#include "project/pellix_project_resource_manager.h"
#include "project/project_initialiser.h"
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
//   0/14           IoMTypeTracker (usage bit sets of 32768 bits under keys 16, 17, 18)
//   0/2            GuiFeatures (looked up as this thread sees it)
//   42/0           ProjectReplication (UUID = the database's file UUID)
//   5/0..2         Groups "All Groups", "All Fixtures", "All Pixel Matrices"
//   28/0..3        ObjectFolder
//   35/0..15       view states, onboarding, plan-item mask, fixture tool-tip options
//   15/n           an empty Cuelist for every stored Timeline n of array 14
//   32, 33, 31     built-in crossfade paths, effect tables, dimmer curves
namespace project_defaults_detail {

using Archive::DatabaseId;

// 0/0: ProjectProperties, created with its class defaults and a random number drawn from
// std::random_device. Waits for the project-properties class.
void ensureProjectProperties(DatabaseId) {}

void ensureBusesAndSources(DatabaseId databaseId)
{
    ProjectDefaults::ensureObject<TimecodeBuses>(0, 3, databaseId);
    ProjectDefaults::ensureObject<AudioBuses>(0, 4, databaseId);
    ProjectDefaults::ensureObject<EthernetSources>(0, 5, databaseId);
    ProjectDefaults::ensureObject<WebInterfaceProperties>(0, 6, databaseId);
}

// 0/7: the trigger directory, ArchiveDirectory<Trigger, 16>. Waits for the trigger class.
void ensureTriggerDirectory(DatabaseId) {}

void ensureDaliDefaults(DatabaseId databaseId)
{
    ProjectDefaults::ensureObject<DaliSceneDirectory>(0, 8, databaseId);
    ProjectDefaults::ensureObject<DaliProjectProperties>(0, 9, databaseId);
}

// 0/10 CustomProperties and 0/11 TextSlotValues, both empty. Wait for their classes.
void ensureCustomPropertiesAndTextSlots(DatabaseId) {}

void ensureDirectConnectAddresses(DatabaseId databaseId)
{
    ProjectDefaults::ensureObject<DirectConnectAddresses>(0, 13, databaseId);
}

// 0/15 ProjectProvenance without records and 0/18 an empty PresetTemplateState. Wait for
// their classes.
void ensureProvenanceAndPresetTemplates(DatabaseId) {}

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

// 0/14: IoMTypeTracker with three empty usage bit sets of 32768 bits under the keys 16,
// 17 and 18 (IoMTypeTracker::registerTypes). Waits for the tracker class.
void ensureIoModuleTypeTracker(DatabaseId) {}

// 0/2: GuiFeatures with its class defaults, looked up with Archive::getCurrent because the
// edition's set-up may have added it in the same context. Waits for the feature switches.
void ensureGuiFeatures(DatabaseId) {}

// 42/0: ProjectReplication whose UUID is Archive::databaseUuid(databaseId). Waits for the
// replication class.
void ensureProjectReplication(DatabaseId) {}

// 5/0 "All Groups", 5/1 "All Fixtures", 5/2 "All Pixel Matrices", group kind 1, names
// translated in the context "QObject" and set through UserObjectId::setName; creating
// group 1 appends its member key (kind 3, object 1) to group 0 with Group::insertKey(-1).
// Waits for the group class.
void ensureBuiltInGroups(DatabaseId) {}

// 28/0 to 28/3: empty ObjectFolders. Waits for the folder class.
void ensureObjectFolders(DatabaseId) {}

// 35/0 ColourDataState, 1 BrowserState, 2 LayoutManagerState, 3 InterfaceManagerState,
// 4 ReportWidgetState, 5 ExportWizardState, 6 PixelMatrixViewState, 7 DaliViewState,
// 12 ScheduleViewState, 8 TimelineViewState, 9 TriggerViewState, 11 PatchViewState,
// 13 OnboardingState, 14 PlanItemMaskState, in this order, then 15
// FixtureToolTipOptionsState. Only the last class exists yet.
void ensureViewStates(DatabaseId databaseId)
{
    ProjectDefaults::ensureObject<FixtureToolTipOptionsState>(35, 15, databaseId);
}

// 15/n: an empty Cuelist with object number n for every stored Timeline n of array 14,
// walked in array order. Waits for the timeline and cue-list classes.
void rebuildCueLists(DatabaseId) {}

void ensureBuiltInTables(DatabaseId databaseId)
{
    CrossfadePath::createBuiltIns(databaseId);
    FxTable::createBuiltIns(databaseId);
    DimmerCurve::createBuiltIns(databaseId);
}

// The initialiser's names (line feeds as spaces), location and length unit, the date
// format ProjectProperties::defaultDateFormat chooses from the system locale starting
// from setting 0 and "dd/MM/yyyy", controller script API version 12 and the deployment's
// cloud hosts, written into ProjectProperties (0/0). Waits for the project-properties class.
void applyInitialiser(DatabaseId, const PellixProjectInitialiser&) {}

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
    ensureGuiFeatures(databaseId);
    ensureProjectReplication(databaseId);
    ensureBuiltInGroups(databaseId);
    ensureObjectFolders(databaseId);
    ensureViewStates(databaseId);
    rebuildCueLists(databaseId);
    ensureBuiltInTables(databaseId);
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
// newly allocated object number. Waits for the playback-group class.
void createPlaybackGroups(Archive::DatabaseId) {}

} // namespace ProjectDefaults
