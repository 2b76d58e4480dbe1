/*
 * Provides the engine's base behaviour, which is almost entirely neutral: the project steps, the
 * change handlers and the playback handlers have empty bodies, and the event hook lets everything
 * pass. What does work here is the storing of the application and flavour, the access to the
 * editor and patch cache singletons, and the building of the downloads path. Control that reaches
 * one of the empty bodies returns at once and leaves the engine's state as it was.
 */
#include "appengine/zelvo_app_engine.h"

#include <QtCore/QStandardPaths>

#include "appengine/patch_usage.h"
#include "appengine/universe_name_cache.h"
#include "editor/editor.h"
#include "fixture_library/annotated_message_handler.h"
#include "fixture_library/fixture_library.h"
#include "fixture_library/online_fixture_library.h"
#include "interactions/interaction_transform_library.h"
#include "kinet_library/discovered_kinet_power_supplies.h"
#include "kinet_library/kinet_power_supply_library.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "patch/patch_cache.h"
#include "ru_dev/media_meta_data_provider.h"
#include "simulation/mobile_devices.h"
#include "util/astronomical_event_calculator.h"
#include "widgets/rebuild_progress_action.h"

// Construction only initialises members; no library is created and no project is touched, so those
// steps have to be called for separately.
ZelvoAppEngine::ZelvoAppEngine(ZelvoApp* application, const FlavourDefinition& flavour)
    : m_application(application)
    , m_flavour(flavour)
{
}

// Defined here, after the includes, so that members are destroyed where the included types are
// complete; a std::unique_ptr to a type that is only forward declared could not be destroyed in a
// header.
ZelvoAppEngine::~ZelvoAppEngine() = default;

// This and patchCache() ask for the singleton on each call and keep no pointer of their own. The
// result of instance() is handed on unchecked.
Editor* ZelvoAppEngine::lookEditor() { return Editor::instance(); }
PatchCache* ZelvoAppEngine::patchCache() { return PatchCache::instance(); }

QString ZelvoAppEngine::downloadsFolder()
{
    // Qt gives an empty string when it can't determine the location. That case is passed on as an
    // empty result, since appending to it would give "/downloads" at the root of the file system.
    // The folder is only named here, not created.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return base.isEmpty() ? QString() : base + "/downloads";
}

// In these project steps the progress handler is neither advanced nor asked about cancelling, and
// the project is left untouched.
void ZelvoAppEngine::activateProject(ZelvoProject&, const QString&, ProgressHandler&) {}
void ZelvoAppEngine::deactivateProject(ProgressHandler&) {}
// Returns at once, so coming back from this body doesn't tell a caller that background work has
// ended.
void ZelvoAppEngine::waitForBackgroundTasks(ProgressHandler&) {}
void ZelvoAppEngine::onProjectFolderChanged(bool, const QString&) {}
void ZelvoAppEngine::afterProjectUpgrade(ZelvoProject&) {}
void ZelvoAppEngine::assignFunctionUse() {}
// No fixture library exists as a result of this call; code that runs after it can't take one for
// granted on the strength of this body.
void ZelvoAppEngine::createFixtureLibraries() {}
void ZelvoAppEngine::updateThemeLibrary(const QString&) {}
void ZelvoAppEngine::repairStationThemes() {}

// The object change handlers leave their parameter unnamed because they don't read it; a change
// reported to one of them has no effect here.
void ZelvoAppEngine::onControllerChanged(const Archive::ObjectChangeSignal&) {}
void ZelvoAppEngine::onGuiFeaturesChanged(const Archive::ObjectChangeSignal&) {}
void ZelvoAppEngine::onDirectConnectAddressesChanged(const Archive::ObjectChangeSignal&) {}
void ZelvoAppEngine::onBrevanConfigDataChanged(const Archive::ObjectChangeSignal&) {}
void ZelvoAppEngine::onProjectPropertiesChanged(const Archive::ObjectChangeSignal&) {}
void ZelvoAppEngine::onProjectProvenanceChanged(const Archive::ObjectChangeSignal&) {}
void ZelvoAppEngine::onSimpleEthernetApiSettingsChanged(const Archive::ObjectChangeSignal&) {}
void ZelvoAppEngine::onDaliIntegrationSettingsChanged(const Archive::ObjectChangeSignal&) {}
void ZelvoAppEngine::onMqttIntegrationSettingsChanged(const Archive::ObjectChangeSignal&) {}
void ZelvoAppEngine::onEthernetOutputIntegrationSettingsChanged(const Archive::ObjectChangeSignal&) {}
void ZelvoAppEngine::onOnboardingStateChanged(const Archive::ObjectChangeSignal&) {}
void ZelvoAppEngine::onPlanItemMaskStateChanged(const Archive::ObjectChangeSignal&) {}
void ZelvoAppEngine::onScheduleViewStateChanged(const Archive::ObjectChangeSignal&) {}
void ZelvoAppEngine::onGuiFeatureUsageChanged(const Archive::ObjectChangeSignal&) {}
void ZelvoAppEngine::onProjectCloudConnectionChanged(const Archive::ObjectChangeSignal&) {}

// The array handlers all take the same signal type, so the compiler can't notice when one is
// connected to the wrong array; only the method's name tells them apart.
void ZelvoAppEngine::onCuelistArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onFrameArrayArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onPixelMatrixArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onBackgroundElementArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onFixtureArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onFixtureElementArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onFixtureInstanceArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onFixtureModelArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onFixtureSamplerArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onGroupArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onInteractionBindingArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onKinetPowerSupplyArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onLayoutArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onMediaClipArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onRemoteDeviceArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onSceneArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onSpaceArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onStaticSceneArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onStationArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onTimelineArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onUniverseArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onTagArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onTagSetArrayChanged(const Archive::ArrayChangeSignal&) {}
void ZelvoAppEngine::onSchedulingEventArrayChanged(const Archive::ArrayChangeSignal&) {}
// Unlike the handlers above it, this one gets no signal object, so a body here could not tell from
// its arguments what was edited.
void ZelvoAppEngine::onArchiveEdited() {}

// The playback handlers and setRebuildBusy each take an event type of their own, so a mixed-up
// connection between them would not fit the signature.
void ZelvoAppEngine::onSpaceStatesChanged(const PlaybackAPI::SpaceStatesChangeEvent&) {}
void ZelvoAppEngine::onSpaceOverrideChanged(const PlaybackAPI::SpaceOverrideChangeEvent&) {}
void ZelvoAppEngine::onActiveTagsChanged(const PlaybackAPI::ActiveTagsChangeEvent&) {}
void ZelvoAppEngine::onGroupFaderChanged(const PlaybackAPI::GroupFaderChangeEvent&) {}
void ZelvoAppEngine::onScheduleSuppressedChanged(const PlaybackAPI::ScheduleSuppressedChangeEvent&) {}
void ZelvoAppEngine::setRebuildBusy(const TimelineBuilder::QueueEvent&) {}

// By the convention of Qt's event filters, false lets the event go on to its receiver and true
// would swallow it.
bool ZelvoAppEngine::interceptEvent(QObject*, QEvent*) { return false; }
