#pragma once

#include <cstdint>
#include <map>

#include "output/fix_or_group_key.h"
#include "stream/bitvector.h"

class Look;
class LookAccumulator;
class TimelineFragment;

// What one timeline element adds to the cue of a time point: its active contribution
// where it starts, its release where it ends. Runs on the builder's workers, reads
// committed objects of the current database and writes only into the accumulator.

// Called once per suitable pixel-matrix target of an element with the target's slot and
// the matrix id.
using TargetCallback = void (*)(const TimelineFragment& fragment, LookAccumulator& accumulator, int32_t slot,
                                int32_t matrixId);

void accumulateActive(const TimelineFragment& fragment, LookAccumulator& accumulator);
void accumulateRelease(const TimelineFragment& fragment, LookAccumulator& accumulator);
// Walks the target set in order: space groups, pixel matrices and spaces reach the
// callback; controller, content-target and audio keys are recorded as targets. Targets
// whose objects are gone are passed over.
void forEachTarget(const TimelineFragment& fragment, LookAccumulator& accumulator, TargetCallback callback);
void accumulateSceneActive(const TimelineFragment& fragment, LookAccumulator& accumulator);
void accumulateSceneRelease(const TimelineFragment& fragment, LookAccumulator& accumulator);
// The one type-11 element per pixel-matrix target of the presets rendered into frame
// arrays (kinds 200, 203, 207, 211, 217, 219).
void addEngineRunElement(const TimelineFragment& fragment, LookAccumulator& accumulator, int32_t slot,
                         int32_t matrixId);

// The fixture elements of the look that the key reaches (groups and spaces narrow it).
bitvector sceneElementMask(const Look& look, const FixOrGroupKey& key);
// Element id -> order index: by fixture user number, then by the fixture's element order.
std::map<uint32_t, uint32_t> orderElementsByFixture(const bitvector& mask);

namespace ElementContributions {
// Target kinds kept as direct targets.
constexpr uint8_t ALL_SCENES_KEY = 5;
constexpr uint8_t CONTROLLER_KEY = 10;
constexpr uint8_t CONTENT_TARGET_KEY = 13;
constexpr uint8_t AUDIO_KEY = 19;
// The 16-bit level of an engine-run element of kind 200: v x 65536 / 255, at most 65535.
uint16_t mediaLevel(uint32_t level);
} // namespace ElementContributions
