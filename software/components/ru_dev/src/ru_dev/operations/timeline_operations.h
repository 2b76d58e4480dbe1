#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <QtCore/QString>

#include "archive/object_ptr.h"
#include "archive/archive_ids.h"
#include "framebuilding/timeline_builder.h"
#include "output/fix_or_group_key.h"
#include "programming/timeline_el.h"
#include "stream/bitvector.h"

class Timeline;

// Timeline elements are more than data: each is entered in the usage index under the keys
// it targets and the objects it names, some kinds count as uses of a GUI feature, and
// elements rendered ahead of time own a frame array (array 9) that the frame-array builder
// must render again when they change. These operations keep all of that in step when
// elements are added, removed, restored or lose a target, and collect per timeline the
// build work for the builder. They run inside the calling command's edit context on the
// GUI thread; archive errors and the timeline's own refusals pass to the command.
namespace PellixOperations {

// Timeline id to the builds that an edit makes necessary.
using TimelineBuildMap = std::map<unsigned, TimelineBuilder::Operations>;

// What creating an element needs, or putting a removed one back. The element data of a
// removed target stays default (kind -1): its target set then holds the keys that were
// taken off the element.
struct TimelineElementSnapshot
{
    TimelineElementSnapshot() = default;
    // A new element: no frame array and no name yet.
    TimelineElementSnapshot(const TimelineEl& element, int32_t start, int32_t end, int32_t fade, int32_t release)
        : element(element), start(start), end(end), fade(fade), release(release)
    {
    }

    bool isRemovedTarget() const { return element.kind() == ParameterValue::NO_KIND; }

    TimelineEl element;
    int32_t start = 0;
    int32_t end = 0;
    int32_t fade = 0;
    int32_t release = 0;
    int32_t frameArrayId = -1;
    // The very version of a removed frame array, put back under its id on undo.
    Archive::ConstObjectPtr<Archive::ObjectBase> savedFrameArray;
    QString name;
};

// Timeline id to element id to what was removed.
using TimelineUndoEntries = std::map<uint32_t, std::map<uint32_t, TimelineElementSnapshot>>;
// Timeline id to element ids.
using TimelineElementIds = std::map<uint32_t, std::set<uint32_t>>;

// --- Single elements -------------------------------------------------------------------

// Adds the element (requestedId -1 takes the first free id; end must not pass the
// timeline's length), names it when the name is not empty and enters its targets, its
// references and the GUI feature of its kind in the usage index. Answers the element id.
uint32_t addTimelineElement(Timeline& timeline, const TimelineEl& element, int32_t start, int32_t end, int32_t fade,
                            int32_t release, int32_t requestedId, int32_t frameArrayId, const QString& name,
                            TimelineBuilder::Operations& builds);
// The reverse: the index entries go first (a media element must still be there), then
// the element.
void removeTimelineElement(Timeline& timeline, uint32_t elementId, TimelineBuilder::Operations& builds);
// Only the index entries of removeTimelineElement; the element stays. For a timeline
// that goes away whole.
void forgetTimelineElement(const Timeline& timeline, uint32_t elementId);
// Adds or releases the GUI feature use of the element's kind (14, 15 and 205 have one).
void updateElementFeatureUse(const TimelineEl& element, bool add);

// Removes the frame array, keeping the removed version in savedHandle.
void deleteFrameArray(int32_t frameArrayId, Archive::ConstObjectPtr<Archive::ObjectBase>& savedHandle,
                      TimelineBuilder::Operations& builds);
// Puts a frame array removed by deleteFrameArray back under its old id.
void restoreFrameArray(const Archive::ConstObjectPtr<Archive::ObjectBase>& savedHandle,
                       TimelineBuilder::Operations& builds);

// --- Several elements and undo ---------------------------------------------------------

// Removes the elements (with their frame arrays), keeping what undo needs. Timelines that
// cannot be edited are skipped.
void removeTimelineElements(const TimelineElementIds& elements, TimelineUndoEntries& undo, TimelineBuildMap& builds);
// A fixture or group goes away: elements that target only the key are removed whole,
// the others only lose the key.
void removeKeyFromTimelines(const FixOrGroupKey& key, TimelineUndoEntries& undo, TimelineBuildMap& builds);
// The undo of both removals: puts the elements, their frame arrays and the keys back.
void restoreTimelineElements(const TimelineUndoEntries& undo, TimelineBuildMap& builds);
// The same, under the name the scene and fixture operations use.
void restoreTimelines(const TimelineUndoEntries& undo, TimelineBuildMap& builds);
// The elements that play a static scene (timeline id to element ids, as the usage index
// lists them) leave their timelines, as removeTimelineElements.
void removeStaticSceneFromTimelines(const TimelineElementIds& elements, TimelineUndoEntries& undo,
                                    TimelineBuildMap& builds);

// The number of the stored timeline's elements whose content is rendered into a frame
// array; 0 for a missing timeline.
uint32_t countFrameArrayElements(Archive::ObjectId timelineId);

// --- Flags ------------------------------------------------------------------------------
// A timeline's flags are its numbered rows (ids 0-1023, ascending) on which static-scene
// elements are placed through a kind-5 target; a flag is referenced while an element
// targets it. The last flag is kept unreferenced: a spare for the next element.

// Appends a spare flag (the last + 1) when the last one is referenced and answers it; -1
// when the last is not referenced, the timeline has none, or the ids are used up.
int32_t newElementFlag(Timeline& timeline);
// Takes the flag off the list (the undo of newElementFlag).
void removeElementFlag(Timeline& timeline, int32_t flagId);
// With two flags or more, removes the unreferenced flags at the end of the list but the
// last, listing them in removed (emptied first, ascending).
void trimUnusedFlags(Timeline& timeline, std::vector<int32_t>& removed);
// Puts flags removed by trimUnusedFlags back, each just before the last flag.
void restoreFlags(Timeline& timeline, const std::vector<int32_t>& flags);

// --- Builds of what uses an object -----------------------------------------------------

// Marks for rendering again every element that targets the key (the frame-array
// invalidation of one key); removes nothing.
void addKeyTimelineBuilds(const FixOrGroupKey& key, TimelineBuildMap& builds, bool patchChanged);
// The same for a space's key (kind 22), or every space of a set.
void addSpaceTimelineBuilds(int32_t spaceId, TimelineBuildMap& builds);
void addSpacesTimelineBuilds(const bitvector& spaces, TimelineBuildMap& builds);
// The elements that target the group and, recursively, every group that contains it.
void rebuildGroupUsersWithAncestors(int32_t groupId, TimelineBuildMap& builds);

// --- Timeline settings -----------------------------------------------------------------

// Sets the length and pulls the timeline's saved view window inside it when it reaches
// beyond the stored length: it then ends at that length, keeping its width where it can
// and never starting before 0; a timeline without a window gets (0, length). A window
// within the timeline stays. Answers the old length.
int32_t setTimelineLength(Timeline& timeline, int32_t length);

} // namespace PellixOperations
