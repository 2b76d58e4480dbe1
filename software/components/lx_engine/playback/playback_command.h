#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "playback/override_values.h"
#include "stream/bitvector.h"

class Look;

// One request to the playback engine, made on any thread and carried out on the
// playback thread in the command step of the next frame. Commands are moved, never
// shared: the few kinds that carry a payload own it, and whoever holds the command last
// frees it, so a dropped command cannot leak its payload.
struct PlaybackCommand
{
    enum Kind : int32_t {
        StartTimeline = 0,
        ReleaseTimeline = 1,
        ToggleTimeline = 2,
        PauseTimeline = 3,
        ResumeTimeline = 4,
        SetTimelineRate = 5,
        SetTimelinePosition = 6,
        StartScene = 7,
        ReleaseScene = 8,
        ToggleScene = 9,
        PlayLook = 10,
        ReleaseEnginePlayback = 11,
        OverrideFixture = 12,
        OverrideFixtures = 13,
        OverrideGroup = 14,
        PlainBlock15 = 15,
        ClearFixtureOverride = 16,
        ClearGroupOverride = 17,
        ReleaseAllInGroup = 19,
        ReleaseAll = 20,
        PauseAll = 21,
        ResumeAll = 22,
        SetIntensityMaster = 23,
        IncreaseIntensityMaster = 24,
        DecreaseIntensityMaster = 25,
        PlainBlock26 = 26,
        PlainBlock27 = 27,
        SetVolume = 29,
        StartSpaceScene = 30,
        ReleaseSpaceScene = 31,
        ActivateTag = 32,
        SetSpaceOverride = 33,
        SetScheduleSuppressed = 34,
        ClearSpaceOverride = 35,
        SetIntensityMasterAlt = 36,
        WaitForEngine = 100,
        ResetSimulation = 101,
        PauseClock = 102,
        ResumeClock = 103,
        ClearSimulation = 104,
        JumpTime = 105,
        SetClockRate = 106,
        SetTimeSourceMode = 107,
        SetDateTime = 108,
        SetPreviewSpace = 110,
        // Queued only by the engine itself, outside the numbered kinds: the schedule's
        // share of a project-properties change, carried onto the playback thread.
        ProcessProjectProperties = -2,
    };

    struct FixtureOverride
    {
        int32_t fixtureId = -1;
        OverrideValues values;
    };
    struct FixturesOverride
    {
        bitvector fixtureIds;
        OverrideValues values;
    };
    struct GroupOverride
    {
        int32_t groupId = -1;
        OverrideValues values;
    };
    struct SpaceOverride
    {
        OverrideTarget target = 0;
        OverrideValues values;
    };
    // The owned payload of kinds 10 (a look), 12, 13, 14 and 33 (override targets with
    // their values) and 15, 26 and 27 (plain blocks).
    using Payload = std::variant<std::monostate, std::shared_ptr<const Look>, FixtureOverride, FixturesOverride,
                                 GroupOverride, SpaceOverride, std::vector<uint8_t>>;

    PlaybackCommand() = default;
    explicit PlaybackCommand(int32_t kind) : kind(kind) {}
    PlaybackCommand(PlaybackCommand&&) noexcept = default;
    PlaybackCommand& operator=(PlaybackCommand&&) noexcept = default;
    PlaybackCommand(const PlaybackCommand&) = delete;
    PlaybackCommand& operator=(const PlaybackCommand&) = delete;

    // p0 as two signed 32-bit halves: the low half first.
    int32_t p0Low() const { return static_cast<int32_t>(static_cast<uint64_t>(p0) & 0xffffffffu); }
    int32_t p0High() const { return static_cast<int32_t>(static_cast<uint64_t>(p0) >> 32); }
    void setP0Halves(int32_t low, int32_t high)
    {
        p0 = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low));
    }
    // Byte i (0 first) of p1 or p4, which some kinds use as flags.
    static uint8_t byteOf(int32_t field, int i) { return static_cast<uint8_t>(static_cast<uint32_t>(field) >> (8 * i)); }
    static int32_t withByte(int32_t field, int i, uint8_t value)
    {
        uint32_t bits = static_cast<uint32_t>(field) & ~(0xffu << (8 * i));
        return static_cast<int32_t>(bits | (uint32_t{value} << (8 * i)));
    }

    bool ownsPayload() const { return payload && !std::holds_alternative<std::monostate>(*payload); }
    template <class T>
    T* payloadAs() const
    {
        return payload ? std::get_if<T>(payload.get()) : nullptr;
    }

    int32_t kind = -1;
    int64_t p0 = 0;
    int32_t p1 = 0;
    int32_t p2 = 0;
    int32_t p3 = 0;
    int32_t p4 = 0;
    std::unique_ptr<Payload> payload;
};
