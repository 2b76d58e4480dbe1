/*
 * Gathers the one-time registrations of five engine areas into a single call; each area does its
 * own registering.
 */
#include "lx_engine_registration.h"

#include "appengine/usage_tracker.h"
#include "framebuilding/timeline_cues.h"
#include "framebuilding/frame_array_renderer.h"
#include "schedule/schedule_engine.h"
#include "simulation/mobile_devices.h"

void registerLxEngineTypes()
{
    PlaybackAPI::ScheduleSuppressedChangeEvent::eventType();
    Mobile::registerMobileMetaTypes();
    TimelineCues::registerWithBuilder();
    registerFrameArrayRebuilds();
    UsageTracker::registerTriggerFootprints();
}
