#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include <QtCore/QUuid>

#include "stream/bitvector.h"

class FrameArray;
class Look;
class Timeline;
struct Cue;

// The cues of a timeline and the controllers' copies of them, built by the timeline
// builder's workers: the build cue list (array 15) holds one cue per time point, every
// controller c a copy in array 100 + c reduced to what the controller plays, and every
// controller a filtered copy of each pixel-matrix frame array.

// Builds or removes the build cue list's cue at the time (ms).
void buildTimelineCue(const Timeline& timeline, int32_t time);
// Copies the cue at the time into every controller's cue list.
void distributeTimelineCue(const Timeline& timeline, int32_t time);
// Writes the element's filtered frame-array files for every controller; true when each
// was written or already present. The cancel flag is not consulted.
bool internalFilterFrameArray(const Timeline& timeline, uint32_t elementId, bool renew,
                              const std::atomic<bool>* cancel);
// Runs the callback for every controller that receives filtered files (kinds 1, 2, 3, 7
// and 10) with the slot's uuid, renewed first when asked; true when every call was.
bool forEachControllerFile(bool renew, const FrameArray& frameArray,
                           const std::function<bool(const QUuid& uuid, int32_t controllerId)>& callback);
void filterCueForController(int32_t controllerId, uint8_t controllerKind, const Cue& source, Cue& target);
void filterLookForController(int32_t controllerId, const Cue& source, Cue& target);

namespace TimelineCues {
// Elements, step entries or fixture sets.
bool hasContent(const Look& look);
// filterLookForController with the controller's patched fixture elements given.
void filterLookByPatch(const bitvector& patched, const Cue& source, Cue& target);
// Hands the three computations to the timeline builder.
void registerWithBuilder();
// Database errors: an edit is tried this often before it is given up and logged.
constexpr int ATTEMPTS = 3;
} // namespace TimelineCues
