#pragma once

#include <memory>

class Cuelist;
class Timeline;
struct PlayCuelist;

// The stored cue list (array 15) in the form the timeline playback runs: the cues' looks
// and times with the macros it acts on (flags, time synchronisation). Built once per load
// or change of the cue list, never in a frame.
std::shared_ptr<const PlayCuelist> makePlayCuelist(const Cuelist& cuelist);
