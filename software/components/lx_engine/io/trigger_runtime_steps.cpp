#include "io/trigger_runtime_steps.h"

#include "io/trigger_manager.h"
#include "io_modules/io_modules_api.h"
#include "playback/playback_engine.h"

void activateTriggerRuntime(PlaybackEngine& engine, TriggerManager& manager)
{
    manager.loadTriggers();
    engine.setTriggerManager(manager.engineLink());
    // Hands each cycle's engine time to the IO-module runtime before the triggers tick;
    // it does nothing while no runtime runs.
    engine.setIoModuleClock(IoModulesApi::engineClock());
    ScriptApi::setScriptTriggerQueue(&manager);
}

void deactivateTriggerRuntime(TriggerManager& manager)
{
    manager.clear();
}

void activateTriggerRuntime()
{
    activateTriggerRuntime(PlaybackEngine::instance(), TriggerManager::instance());
}

void deactivateTriggerRuntime()
{
    deactivateTriggerRuntime(TriggerManager::instance());
}
