#pragma once

#include "ru_dev/operations/timeline_operations.h"

// Hands the builds a run collected to the frame-array builder and empties the map, so
// that every run of a swap command queues only what it changed itself.
void queueAndClearTimelineBuilds(PellixOperations::TimelineBuildMap& builds);
