#pragma once

#include <climits>
#include <cstdint>
#include <set>
#include <utility>

#include "archive/persistent_class.h"
#include "output/fix_or_group_key.h"
#include "presets/parameter_value.h"

class InStream;
class OutStream;

// What one placed element of a timeline or of a look's fragments plays and where: its row
// keys, its skew settings, the composition it outputs to and its parameter value, whose
// kind is the element's kind. A plain value, framed with tag 193 by its owner.
//
// Also a change record of a multi-element edit: see unchangedRecord and applyChanges.
class TimelineEl : public Archive::PersistentValue<193, "TimelineEl">
{
public:
    // The int32 members of a change record that leave the member as it is.
    static constexpr int32_t UNCHANGED = -1;
    // compositionId's own "unchanged" marker: -1 there means "no composition", which an
    // edit must be able to set.
    static constexpr int32_t COMPOSITION_UNCHANGED = INT_MIN;
    static constexpr int32_t NO_COMPOSITION = -1;

    // Categories of element kinds (kindCategory).
    enum Category
    {
        PlainCategory = 0,
        PresetCategory = 1,
        StaticSceneCategory = 2,
        MediaCategory = 3,
        DaliCategory = 4,
        CustomPresetCategory = 5,
        OtherCategory = 6,
    };

    TimelineEl() = default;
    TimelineEl(const TimelineEl& other) = default;
    TimelineEl& operator=(const TimelineEl& other);

    // A change record that changes nothing: kind -1, every int32 member unchanged.
    static TimelineEl unchangedRecord();

    int32_t kind() const { return value.kind(); }

    static int kindCategory(int32_t kind);
    static bool isPresetKind(int32_t kind)
    {
        return kind >= ParameterValue::FIRST_STRUCTURED_KIND && kind <= ParameterValue::LAST_STRUCTURED_KIND;
    }
    int kindCategory() const { return kindCategory(kind()); }
    bool isPresetKind() const { return isPresetKind(kind()); }

    // Whether the element renders into a frame array of its own.
    bool rendersToFrameArray() const;
    // Of an element with exactly one row key: the pixel matrix of a space group or of a
    // space, or the id of a pixel-matrix key; -1 otherwise.
    int32_t singleTargetId() const;
    // (array id, object id) of what the element's frame array renders from; (-1, -1) for
    // elements without one.
    std::pair<int32_t, int32_t> targetKey() const;

    // Merges a change record (see unchangedRecord). A change of another kind (not -1)
    // changes nothing; linkedRows are never touched.
    void applyChanges(const TimelineEl& change);
    // Both of one kind and differing in what decides their frames.
    bool renderDiffers(const TimelineEl& other) const;

    bool operator==(const TimelineEl& other) const;

    // Unframed.
    void read(InStream& in);
    void write(OutStream& out) const;

    std::set<FixOrGroupKey> linkedRows;
    int32_t firstValue = 0;
    int32_t skewType = 0;
    // For preset kinds two 16-bit halves: the low an angle 0-359, the high a second
    // parameter.
    int32_t skewDirection = 0;
    int32_t skewSteps = 1;
    int32_t skewGroupSize = 1;
    // A Composition (array 36); NO_COMPOSITION for none.
    int32_t compositionId = NO_COMPOSITION;
    ParameterValue value;
};
