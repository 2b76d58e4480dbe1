// Project upgrade: project properties, feature switches, view states and adjustments.

#include <algorithm>
#include <random>
#include <vector>

#include <QtGui/QColor>

#include "archive/archive_access.h"
#include "archive/legacy_streamed_data.h"
#include "archive/typed_access.h"
#include "output/composition.h"
#include "output/controller.h"
#include "output/pixel_matrix.h"
#include "programming/timeline.h"
#include "project/gui_features.h"
#include "project/project_properties.h"
#include "project/project_upgrade.h"
#include "project/resource_migration.h"
#include "view_states/interface_manager_state.h"
#include "view_states/project_view_states.h"
#include "view_states/tab_bar_view_states.h"
#include "view_states/user_interface_state.h"

namespace ProjectUpgrade {

namespace upgrade_settings_detail {

// These four arrays are known here by number because the code below only asks whether an id still
// exists in them. Pixel matrices and timelines take the number from their own type instead.
constexpr Archive::ArrayId LAYOUT_ARRAY = 23;
constexpr Archive::ArrayId DALI_INTERFACE_ARRAY = 12;
constexpr Archive::ArrayId INTERFACE_CONFIGURATION_ARRAY = 22;
constexpr Archive::ArrayId TRIGGER_SCRIPT_ARRAY = 29;
// Where projects before stream version 67 kept their one view state.
constexpr Archive::ArrayId LEGACY_VIEW_STATE_ARRAY = UserInterfaceState::LEGACY_ARRAY_ID;
constexpr Archive::ObjectId LEGACY_VIEW_STATE_OBJECT = UserInterfaceState::LEGACY_OBJECT_ID;
// Both values are single bits that are ORed into uploadResourceKinds, so each must stay a distinct
// power of two.
constexpr uint32_t TOUCH_STATION_RESOURCES = 0x20;
constexpr uint32_t FIXTURE_TYPE_RESOURCES = 0x80;

// The swatches of a new palette: twelve saturated hues, then white.
std::vector<uint32_t> defaultSwatches()
{
    std::vector<uint32_t> swatches;
    // The hue runs from 0 in steps of a twelfth of the circle, which is 30 degrees: i = 0 gives
    // red (0xFFFF0000), i = 4 gives green and i = 8 gives blue. Dividing by 12 rather than 11
    // keeps the last hue, at 330 degrees, from repeating the first.
    for (int i = 0; i < 12; ++i)
        swatches.push_back(QColor::fromHsvF(float(i) / 12.0f, 1.0f, 1.0f).rgba());
    // White needs its own entry because the loop uses full saturation throughout. The top byte is
    // the alpha, so the swatch is opaque like the others.
    swatches.push_back(0xFFFFFFFFu);
    return swatches;
}

// Drops the map entries whose key no longer names an object in the given array. The iterator comes
// from erase after a removal and is advanced by hand otherwise; advancing it in both cases would
// skip the entry after each removed one.
template <class Map>
void eraseMissingKeys(Map& map, Archive::ArrayId arrayId, Archive::DatabaseId databaseId)
{
    for (auto it = map.begin(); it != map.end();) {
        if (isMissing(arrayId, Archive::ObjectId(it->first), databaseId))
            it = map.erase(it);
        else
            ++it;
    }
}

// Copies the ids as they were stored, with no check that the objects exist. fixupViewStates prunes
// these tab bars later in the same run.
void takeTabs(AbstractTabBarState& state, const UserInterfaceState::Tabs& tabs)
{
    state.openIds = tabs.openIds;
    state.currentId = tabs.currentId;
}

// Splits the single old view state into the separate state objects used now. Each target is edited
// on its own, so one that cannot be opened for editing is passed over and the rest are still
// filled.
void moveLegacyViewState(Archive::DatabaseId databaseId)
{
    const auto stored = Archive::get(LEGACY_VIEW_STATE_ARRAY, LEGACY_VIEW_STATE_OBJECT, databaseId);
    // The cast gives null both when nothing was stored and when the object has another type. In
    // either case nothing is copied or removed. The pointer belongs to stored, which has to
    // outlive every use of legacy below.
    const auto* legacy = dynamic_cast<const UserInterfaceState*>(stored.get());
    if (!legacy)
        return;
    if (auto colours = Archive::edit<ColourDataState>(ColourDataState::OBJECT_ID, databaseId)) {
        colours->colours = legacy->colours;
        colours->colourPalette = legacy->colourPalette;
    }
    if (auto layouts = Archive::edit<LayoutManagerState>(LayoutManagerState::OBJECT_ID, databaseId)) {
        takeTabs(*layouts, legacy->layoutTabs);
        layouts->planTransforms = legacy->layoutTransforms;
    }
    if (auto dali = Archive::edit<DaliViewState>(DaliViewState::OBJECT_ID, databaseId))
        takeTabs(*dali, legacy->daliTabs);
    if (auto matrices = Archive::edit<PixelMatrixViewState>(PixelMatrixViewState::OBJECT_ID, databaseId)) {
        takeTabs(*matrices, legacy->pixelMatrixTabs);
        matrices->planTransforms = legacy->pixelMatrixTransforms;
    }
    if (auto timelines = Archive::edit<TimelineViewState>(TimelineViewState::OBJECT_ID, databaseId)) {
        takeTabs(*timelines, legacy->timelineTabs);
        timelines->timelineTransforms = legacy->timelineTransforms;
    }
    if (auto interfaces = Archive::edit<InterfaceManagerState>(InterfaceManagerState::OBJECT_ID, databaseId))
        takeTabs(*interfaces, legacy->interfaceTabs);
    if (auto triggers = Archive::edit<TriggerViewState>(TriggerViewState::OBJECT_ID, databaseId))
        takeTabs(*triggers, legacy->triggerTabs);
    if (auto reports = Archive::edit<ReportWidgetState>(ReportWidgetState::OBJECT_ID, databaseId))
        reports->reports = legacy->reports;
    if (auto exports = Archive::edit<ExportWizardState>(ExportWizardState::OBJECT_ID, databaseId))
        exports->choices = legacy->exportChoices;
    // Removal comes last, after every part has been copied out of the old object.
    removeIfPresent(LEGACY_VIEW_STATE_ARRAY, LEGACY_VIEW_STATE_OBJECT, databaseId);
}

// Regenerates an adjustment's mask from its present image, parameters and size, and marks it as
// generated. The work is done on a temporary MaskSource, whose parameters and image are read back
// after resetMaskSource has run.
void resetAdjustmentMask(Adjustment& adjustment)
{
    MaskSource source;
    source.image = adjustment.mask.image;
    resetMaskSource(source, adjustment.mask.parameterA, adjustment.mask.parameterB, adjustment.size.width(),
                    adjustment.size.height());
    adjustment.mask.kind = OutputMask::Generated;
    adjustment.mask.parameterA = source.parameterA;
    adjustment.mask.parameterB = source.parameterB;
    // A generated mask keeps no resource name, and the fresh UUID means it no longer shares an
    // identity with the resource it had before.
    adjustment.mask.resourceName.clear();
    adjustment.mask.resourceUuid = QUuid::createUuid();
    adjustment.mask.image = source.image;
}

} // namespace upgrade_settings_detail

// Removes tabs of vanished objects and keeps the others in their order. With open ids 4, 7, 9,
// current id 7 and object 7 gone, the state ends with 4, 9 open and 4 current.
void pruneTabBarState(Archive::DatabaseId databaseId, AbstractTabBarState& state, Archive::ArrayId arrayId)
{
    std::vector<uint32_t> kept;
    for (uint32_t id : state.openIds) {
        if (!isMissing(arrayId, Archive::ObjectId(id), databaseId))
            kept.push_back(id);
    }
    state.openIds = kept;
    // The current id is checked against the archive, not against the open list, so an existing
    // object stays current even if it has no open tab. With no tab left, a missing current id
    // becomes INVALID_OBJECT.
    if (isMissing(arrayId, Archive::ObjectId(state.currentId), databaseId))
        state.currentId = kept.empty() ? Archive::INVALID_OBJECT : kept.front();
}

// Brings the project properties up to date. The tests read the stored object, while changes go
// through editProperties, which is called only where a step has something to change.
void fixupProjectProperties(uint16_t version, Archive::DatabaseId databaseId)
{
    using namespace upgrade_settings_detail;
    // A file without its properties has them from the per-database set-up, in this same
    // context: they are upgraded as found there, or the next open would upgrade them again.
    auto stored = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID, databaseId);
    if (!stored)
        stored = Archive::getCurrent<ProjectProperties>(ProjectProperties::OBJECT_ID, databaseId);
    if (!stored)
        return;
    auto editProperties = [&] { return Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID, databaseId); };
    const uint32_t controllerId = stored->primaryController;
    // The controller must be set and must also exist. If either fails, the first controller in
    // iteration order takes over, or NO_CONTROLLER when the project has none.
    if (controllerId == ProjectProperties::NO_CONTROLLER ||
        !Archive::get<Controller>(Archive::ObjectId(controllerId), databaseId)) {
        auto controllers = Archive::iterate<Controller>(databaseId);
        const uint32_t first = controllers.advance() ? uint32_t(controllers->objectId()) : ProjectProperties::NO_CONTROLLER;
        // A project without controllers that already says NO_CONTROLLER is left alone, so no edit
        // is made for an unchanged value.
        if (first != controllerId)
            editProperties()->primaryController = first;
    }
    // ORing adds the kind without clearing those already chosen. A project of version 464 also
    // passes the test for 608 below, so a value of 0x03 ends as 0xA3.
    if (version <= 464)
        editProperties()->uploadResourceKinds |= TOUCH_STATION_RESOURCES;
    // Size and grid spacing grow by the same factor, which keeps their ratio: a spacing of 5
    // becomes 50. The version test is what stops a project from being scaled twice.
    if (version < 304) {
        auto properties = editProperties();
        properties->layout.size *= 10.0;
        properties->layout.gridSpacing *= 10;
    }
    // No version test guards this step: a level of 0 is raised to 1 in any project.
    if (stored->projectLevel == 0)
        editProperties()->projectLevel = 1;
    if (version < 608)
        editProperties()->uploadResourceKinds |= FIXTURE_TYPE_RESOURCES;
    // The value is drawn at random, so upgrading two copies of one file will generally give them
    // different starts.
    if (version < 654)
        editProperties()->scrambleStart = std::random_device{}();
}

// Reads two flags that fixupTriggers and fixupTriggerActions set in the run state, so both must
// have run before this. The version steps are cumulative: a project of version 400 gets only
// Interactions and KuvD4 from them.
void fixupFeatures(uint16_t version, Archive::DatabaseId databaseId, const RunState& state)
{
    // One writable copy serves every change; it is made only when something changes.
    Archive::ObjectPtr<GuiFeatures> slot;
    auto features = [&]() -> Archive::ObjectPtr<GuiFeatures> {
        // If the edit yields nothing, slot stays empty and the next change tries again.
        if (!slot)
            slot = Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID, databaseId);
        return slot;
    };
    // A change is dropped silently when no writable object is available.
    auto set = [&](GuiFeature feature, GuiFeatures::State value) {
        if (auto handle = features())
            handle->setState(int32_t(feature), value);
    };
    if (state.daliCommandFlag)
        set(GuiFeature::TridonicCustomDaliCommands, GuiFeatures::Enabled);
    if (state.additionalTargetsFlag)
        set(GuiFeature::AdditionalControllerModel5Targets, GuiFeatures::Enabled);
    if (version < 190) {
        const auto stored = Archive::getCurrent<GuiFeatures>(GuiFeatures::OBJECT_ID, databaseId);
        // Only an explicit Disabled turns into Auto here; other states are kept. The version steps
        // below differ in that they overwrite whatever was stored.
        if (stored && stored->state(int32_t(GuiFeature::TimelineAudio)) == GuiFeatures::Disabled)
            set(GuiFeature::TimelineAudio, GuiFeatures::Auto);
    }
    if (version < 259)
        set(GuiFeature::RemoteSiteIntegration, GuiFeatures::Auto);
    if (version < 374)
        set(GuiFeature::Scheduling, GuiFeatures::Enabled);
    if (version < 521)
        set(GuiFeature::Interactions, GuiFeatures::Enabled);
    if (version < 605)
        set(GuiFeature::KuvD4, GuiFeatures::Enabled);
}

// The order matters: old tabs and transforms are moved first, so the pruning further down also
// covers them. Pruning runs for every version, while the other changes depend on the version.
void fixupViewStates(uint16_t version, Archive::DatabaseId databaseId, const RunState& state)
{
    using namespace upgrade_settings_detail;
    if (version < 67)
        moveLegacyViewState(databaseId);
    // Both the palette and the colour list are replaced without looking at what they held, so
    // colours saved by a project before 551 do not survive.
    if (version < 551) {
        if (auto colours = Archive::edit<ColourDataState>(ColourDataState::OBJECT_ID, databaseId)) {
            colours->colourPalette = defaultSwatches();
            colours->colours.clear();
        }
    }
    if (auto layouts = Archive::edit<LayoutManagerState>(LayoutManagerState::OBJECT_ID, databaseId)) {
        pruneTabBarState(databaseId, *layouts, LAYOUT_ARRAY);
        // This loop does the work of eraseMissingKeys itself because surviving entries may also
        // need rescaling.
        for (auto it = layouts->planTransforms.begin(); it != layouts->planTransforms.end();) {
            const Archive::ObjectId layoutId = Archive::ObjectId(it->first);
            if (isMissing(LAYOUT_ARRAY, layoutId, databaseId)) {
                it = layouts->planTransforms.erase(it);
                continue;
            }
            // Layouts listed in controllerLayouts keep their offset, so that set must be filled
            // before this call. For the others an offset of 12 becomes 120. The limit is 300 here,
            // whereas the sizes in fixupProjectProperties are scaled up to version 303.
            if (version < 300 && state.controllerLayouts.count(layoutId) == 0) {
                it->second.offset *= 10.0;
                it->second.flag = true;
            }
            ++it;
        }
    }
    if (auto dali = Archive::edit<DaliViewState>(DaliViewState::OBJECT_ID, databaseId))
        pruneTabBarState(databaseId, *dali, DALI_INTERFACE_ARRAY);
    if (auto matrices = Archive::edit<PixelMatrixViewState>(PixelMatrixViewState::OBJECT_ID, databaseId)) {
        pruneTabBarState(databaseId, *matrices, PixelMatrix::ARRAY_ID);
        // Transforms are keyed by matrix id and can outlive the tab, so they are pruned separately
        // from the open ids.
        eraseMissingKeys(matrices->planTransforms, PixelMatrix::ARRAY_ID, databaseId);
    }
    if (auto timelines = Archive::edit<TimelineViewState>(TimelineViewState::OBJECT_ID, databaseId)) {
        pruneTabBarState(databaseId, *timelines, Timeline::ARRAY_ID);
        eraseMissingKeys(timelines->timelineTransforms, Timeline::ARRAY_ID, databaseId);
        if (version < 200) {
            std::vector<uint32_t> values = timelines->rowValues();
            // Removes every 5 and keeps the order of the rest: 1, 5, 3, 5 becomes 1, 3. The list
            // is changed in a local copy and written back through the setter.
            values.erase(std::remove(values.begin(), values.end(), 5u), values.end());
            timelines->setRowValues(values);
        }
    }
    if (auto interfaces = Archive::edit<InterfaceManagerState>(InterfaceManagerState::OBJECT_ID, databaseId)) {
        pruneTabBarState(databaseId, *interfaces, INTERFACE_CONFIGURATION_ARRAY);
        if (version < 268)
            interfaces->pages.clear();
    }
    if (auto triggers = Archive::edit<TriggerViewState>(TriggerViewState::OBJECT_ID, databaseId))
        pruneTabBarState(databaseId, *triggers, TRIGGER_SCRIPT_ARRAY);
}

// The version plays no part; the legacy section decides which adjustments are reset. Without
// legacy data, or without that section, nothing is touched.
void fixupAdjustments(uint16_t /*version*/, Archive::DatabaseId databaseId, const LegacyStreamedData* legacy)
{
    using namespace upgrade_settings_detail;
    if (!legacy)
        return;
    const auto* section = legacy->findSection<AdjustmentLegacySection>();
    if (!section)
        return;
    for (Archive::ObjectId adjustmentId : section->adjustmentsToUpgrade) {
        // An id that can no longer be opened for editing is skipped and the remaining ones are
        // still handled.
        if (auto adjustment = Archive::edit<Adjustment>(adjustmentId, databaseId))
            resetAdjustmentMask(*adjustment);
    }
}

} // namespace ProjectUpgrade
