#include "app/helper_launch_table.h"

#include "appengine/services/device_services.h"
#include "appengine/services/library_services.h"
#include "appengine/services/service_bundles.h"
#include "appengine/services/workspace_services.h"
#include "groups/space.h"
#include "helpers/configure_canvas/configure_canvas_helper.h"
#include "helpers/configure_integrations/configure_integrations_helper.h"
#include "helpers/configure_interactions/configure_interaction_bindings_helper.h"
#include "helpers/configure_outputs/configure_outputs_helper.h"
#include "helpers/configure_tags/configure_tags_helper.h"
#include "helpers/fixture_library/fixture_model_helper.h"
#include "helpers/gui_feature/gui_feature_helper.h"
#include "helpers/location/set_location_helper.h"
#include "helpers/project_properties/project_properties_helper.h"
#include "helpers/scene_tagging/scene_tagging_helper.h"
#include "helpers/schedule/schedule_helper.h"
#include "scenes/scene.h"
#include "widgets/util/helper/helper_launch_actions.h"

namespace {

// Opens a helper the way every action does: made on the stack with no parent, run, and gone
// when it closes. The helper is handed the HelperContext of the bundle it names
// (Helper::Services, void for none).
template <class Helper>
void openHelper(const ServiceBundles& bundles)
{
    Helper helper(helperContextOf<typename Helper::Services>(bundles));
    helper.exec();
}

// The three scene tagging actions differ in the context they pass: the scenes, the spaces or
// none, which decides the space the helper shows first.
void openSceneTagging(Archive::ArrayId context, const ServiceBundles& bundles)
{
    SceneTaggingHelper helper(context, helperContextOf<WorkspaceServices>(bundles), nullptr);
    helper.exec();
}

const HelperLaunch HELPER_LAUNCHES[] = {
    {HelperLaunchActions::ProjectFeatures, &openHelper<GuiFeatureHelper>},
    {HelperLaunchActions::ConfigureFixtureLibrary, &openHelper<FixtureModelHelper>},
    {HelperLaunchActions::ProjectProperties, &openHelper<ProjectPropertiesHelper>},
    {HelperLaunchActions::ConfigureOutputs,
     [](const ServiceBundles& all) {
         ConfigureOutputsHelper helper(helperContextOf<ConfigureOutputsHelper::Services>(all), all.workspaceServices(),
                                       all.libraryServices().kinetPowerSupplyLibrary(), nullptr);
         helper.exec();
     }},
    {HelperLaunchActions::ConfigureCanvas, &openHelper<ConfigureCanvasHelper>},
    {HelperLaunchActions::SetLocation, &openHelper<SetLocationHelper>},
    {HelperLaunchActions::ConfigureTags, &openHelper<ConfigureTagsHelper>},
    {HelperLaunchActions::ConfigureInteractions,
     [](const ServiceBundles& all) {
         ConfigureInteractionBindingsHelper helper(helperContextOf<ConfigureInteractionBindingsHelper::Services>(all),
                                                   *all.workspaceServices().applicationModels(), nullptr);
         helper.exec();
     }},
    {HelperLaunchActions::ConfigureSchedule, &openHelper<ScheduleHelper>},
    {HelperLaunchActions::ConfigureIntegration,
     [](const ServiceBundles& all) {
         ConfigureIntegrationsHelper helper(helperContextOf<ConfigureIntegrationsHelper::Services>(all),
                                            all.workspaceServices(), *all.deviceServices().nodeController(),
                                            all.deviceServices().universeProxyModel(), nullptr);
         helper.exec();
     }},
    {HelperLaunchActions::TagScenesOfScenes,
     [](const ServiceBundles& all) { openSceneTagging(Scene::ARRAY_ID, all); }},
    {HelperLaunchActions::TagScenesOfSpaces,
     [](const ServiceBundles& all) { openSceneTagging(Space::ARRAY_ID, all); }},
    {HelperLaunchActions::TagScenes, [](const ServiceBundles& all) { openSceneTagging(-1, all); }},
};

} // namespace

std::span<const HelperLaunch> helperLaunchTable()
{
    return HELPER_LAUNCHES;
}
