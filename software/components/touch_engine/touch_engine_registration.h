#pragma once

// Makes the touch engine's value types known to Qt by name (enumerations, ids, schedule
// records), so that they travel in QVariants and through queued connections. Called once
// at start-up and by the test executable's main. Idempotent.
void registerTouchEngineTypes();
