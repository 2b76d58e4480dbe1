#pragma once

#include <cstdint>

// The event ids under which the schedule shows the time limits of tag sets: tag set n has
// the id n + 1001, so they never meet the ids of scheduled events (up to 1000).
constexpr int32_t TAG_SET_INSTANCE_ID_BASE = 1001;

constexpr int32_t tagSetInstanceId(int32_t tagSetId)
{
    return tagSetId + TAG_SET_INSTANCE_ID_BASE;
}

// The tag set of an instance event id; -1 for the id of a scheduled event.
constexpr int32_t tagSetOfInstanceId(int32_t instanceId)
{
    return instanceId > 1000 ? instanceId - TAG_SET_INSTANCE_ID_BASE : -1;
}

constexpr bool isTagSetInstanceId(int32_t instanceId)
{
    return instanceId > 1000;
}
