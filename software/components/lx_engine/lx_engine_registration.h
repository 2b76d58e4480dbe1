#pragma once

// Registers the engine's run-time types with Qt (the event types it posts) and the usage
// tracker's footprint functions. Called once at start-up, after the object types, and by
// the test executable's main.
void registerLxEngineTypes();
