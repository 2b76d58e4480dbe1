#pragma once

#include <cstdint>
#include <utility>

#include "archive/object_ptr.h"
#include "framebuilding/timeline_builder.h"
#include "output/space_location.h"
#include "ru_dev/operations/timeline_operations.h"
#include "stream/bitvector.h"

class Scene;
class Timeline;

namespace PresetTemplates {
class AbstractPresetTemplate;
}

// Scenes and what they play. A scene (array 48) stands in a space and holds its content
// in another object: a static scene (array 6) for static scenes and the scene each space
// owns, a timeline (array 14, with its cue list of the same id in array 15) for dynamic
// and timeline scenes. These operations create, copy and delete scenes with their
// content, keep user numbers, the usage index, preset-template numbers, interaction
// bindings and Ethernet output messages in step, and set fade times. They run inside the
// calling command's edit context on the current database and leave archive errors to it;
// the timelines whose frames the edit invalidates go into the caller's build map.
namespace ZelvoOperations {

using TimelineBuildMap = PellixOperations::TimelineBuildMap;

inline constexpr size_t SCENE_SET_BITS = 500;
inline constexpr size_t STATIC_SCENE_SET_BITS = 500;
inline constexpr size_t SPACE_SET_BITS = 30;

// Timeline lengths of new scenes, in ms.
inline constexpr int32_t DYNAMIC_SCENE_LENGTH = 5000;
inline constexpr int32_t TIMELINE_SCENE_LENGTH = 60000;

// --- Scenes --------------------------------------------------------------------------

// A new scene of the kind at the location, numbered unless it is a space's own scene
// (kind 3), entered in the usage index; its content is left to the caller.
Archive::ObjectPtr<Scene> createScene(uint8_t kind, const SpaceLocation& location);
// A static scene (kind 0) with a new numbered static scene of the fade (10 ms units) and
// a preset-template number. Answers the scene id.
int32_t createStaticKindScene(const SpaceLocation& location, int32_t fadeTime);
// A timeline scene (kind 2) with a new timeline of 60 s.
int32_t createTimelineKindScene(const SpaceLocation& location);
// A dynamic scene (kind 1): a 5 s looping timeline with one element of the template over
// its whole length, aimed at the scene's space, fading in fadeTime × 10 ms. Without a
// template (a library that numbers none) the timeline stays empty.
int32_t createDynamicKindScene(const SpaceLocation& location, PresetTemplates::AbstractPresetTemplate* presetTemplate,
                               TimelineBuildMap& builds, int32_t fadeTime);
// The unnumbered scene (kind 3) a new space owns, at the space's origin, with an
// unnumbered static scene of the fade.
int32_t createSpaceScene(int32_t spaceId, int32_t fadeTime);

// A copy of the committed scene at the new location, with a copy of its content and a
// number of its own; -1 (nothing changed) when the scene does not exist.
int32_t copyScene(int32_t sceneId, const SpaceLocation& location, TimelineBuildMap& builds);

// Deletes the scenes in ascending order with their content, the scheduled events that
// play them, their references in interaction bindings and their Ethernet output messages.
void deleteScenes(const bitvector& scenes, TimelineBuildMap& builds);
// One scene with its content and events; bindings and messages are deleteScenes' work.
void deleteScene(int32_t sceneId, TimelineBuildMap& builds);
// Removes the scene object, the events that play it, its index entries and its number;
// answers the removed version (null when there was none).
Archive::ConstObjectPtr<Scene> removeSceneObject(int32_t sceneId);

// --- Static scenes -------------------------------------------------------------------

// A new numbered static scene of the fade (10 ms units); answers its id.
int32_t newStaticScene(int32_t fadeTime);
// A copy with the next free static-scene number; -1 when the scene does not exist.
int32_t copyStaticScene(int32_t staticSceneId);
// Removes the static scene, its number, and the timeline elements that play it.
void deleteStaticScene(int32_t staticSceneId, TimelineBuildMap& builds);
// Stores the fade (10 ms units) in the scene's look, re-times the look and gives every
// DALI setting the matching fade-time code; answers the previous fade.
int32_t setStaticSceneFadeTime(int32_t staticSceneId, int32_t fadeTime,
                               Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

// --- Timelines -----------------------------------------------------------------------

// A new default timeline with the next free timeline number and its empty cue list.
Archive::ObjectPtr<Timeline> createTimeline();
// A copy of the committed timeline: settings, elements (without names, each with a new
// frame array where it renders one) and look; -1 when it does not exist.
int32_t copyTimeline(int32_t timelineId, TimelineBuildMap& builds);
// Removes the timeline with its cue list, its frame arrays, its number and the index
// entries of its elements.
void deleteTimeline(int32_t timelineId);

// In ms.
int64_t timelineFadeTime(const Timeline& timeline);
// Sets the fade of the timeline's first element and the timeline's own fade to fadeTime
// ms; answers the element's previous (fade, release), or the timeline's previous fade
// and 0 when it has no element.
std::pair<int32_t, int32_t> setDynamicSceneFadeTime(Timeline& timeline, int64_t fadeTime,
                                                    TimelineBuilder::Operations& builds);

// --- Preset templates ----------------------------------------------------------------

// Gives the scene's preset template the next template number, unless it has one.
void registerScenePresetTemplate(int32_t sceneId);

// --- Queries -------------------------------------------------------------------------

// The spaces (30 bits) the scenes of the set stand in.
bitvector spacesOfScenes(const bitvector& scenes);
// The static scenes (500 bits) behind the static scenes (kind 0) of the set.
bitvector staticScenesOfScenes(const bitvector& scenes);
// The static scenes behind the static scenes placed in the space and in every space above it.
bitvector staticScenesOfSpaceChain(int32_t spaceId);
// Takes the fixture's elements, and their DALI settings, out of the static scenes of the set;
// answers how many scenes lost something.
int removeFixtureFromStaticScenes(int32_t fixtureId, const bitvector& staticScenes);

} // namespace ZelvoOperations
