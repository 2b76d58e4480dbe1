#include "io/trigger_action_handlers.h"

#include "io/dali_actions.h"
#include "io/playback_actions.h"
#include "io/trigger_manager.h"
#include "io/trigger_script_actions.h"

void installTriggerActionHandlers(TriggerManager& manager)
{
    // Each family of actions installs its own handlers, one call per family.
    installPlaybackActions(manager);
    installDaliActions(manager);
    installScriptActions(manager);
}
