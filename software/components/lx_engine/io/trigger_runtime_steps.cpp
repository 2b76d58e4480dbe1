#include "io/trigger_runtime_steps.h"

#include "io/trigger_manager.h"
#include "playback/playback_engine.h"

void activateTriggerRuntime(PlaybackEngine& engine, TriggerManager& manager)
{
    manager.loadTriggers();
    engine.setTriggerManager(manager.engineLink());
    ScriptApi::setScriptTriggerQueue(&manager);
}

void deactivateTriggerRuntime(TriggerManager& manager)
{
    manager.clear();
}
