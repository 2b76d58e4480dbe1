#pragma once

class PlaybackEngine;
class TriggerManager;

// The trigger manager's steps in project activation and deactivation. Activation fills
// the manager from the current database and connects it to the playback engine and to
// the script API's enqueue functions, and gives the engine the IO-module runtime's clock
// hook; it runs before the playback thread and the IO-module runtime start. Deactivation empties it; it runs after the playback thread has
// stopped and before the IO-module runtime stops.
void activateTriggerRuntime(PlaybackEngine& engine, TriggerManager& manager);
void deactivateTriggerRuntime(TriggerManager& manager);
// The same for the process-wide engine and trigger manager, as the application runs them.
void activateTriggerRuntime();
void deactivateTriggerRuntime();
