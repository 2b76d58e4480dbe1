#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/user_object_id.h"

class InStream;
class OutStream;

// A dimension along which the state of a building is described (day or night, the
// season, occupancy, ...): an ordered list of tag ids (array 47) of which the playback
// engine keeps one active, with the flags that limit who may change it. There is one
// class per kind; the kinds add a few fields and differ in the constant answers of
// the last four virtual operations. Tag sets live in array 46.
class TagSet : public Archive::PersistentClass<TagSet, 444, "TagSet", 46>
{
public:
    // The kind of a set. Daylight has a name but no class; HardwareInput has a class
    // but no name; Base stands for no kind.
    enum class Type : uint8_t
    {
        Occupancy = 0,
        DayNight = 1,
        TwentyFourHourRhythm = 2,
        TypeOfDay = 3,
        OpeningTimes = 4,
        Emergency = 5,
        Season = 6,
        Daylight = 7,
        RotaryDial = 8,
        HardwareInput = 9,
        KVessaOutput = 10,
        Custom = 254,
        Base = 255,
    };

    // Every kind starts from this state and sets its own defaults over it.
    TagSet() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // The kind classes override type(); the other answers come from the one table of
    // kinds unless a class overrides them too.
    virtual Type type() const;
    // Whether schedule events may change the active tag: the stored allowScheduleEdits
    // for some kinds, a constant for the others.
    virtual bool allowsScheduling() const;
    // Whether the first tag is the one the set returns to when nothing else applies.
    virtual bool hasDefaultTag() const;
    // Whether lists of the set's tags include the default tag.
    virtual bool showsDefaultTag() const;
    virtual bool isDialSet() const;

    // The kind's translated display name (context "TagSet::Type"); empty for a kind
    // without one.
    static QString typeName(Type type);

    // The tag id at a zero-based index; INVALID_OBJECT at or beyond the end, and for a
    // negative index, which counts as a very large one.
    Archive::ObjectId tagAt(int index) const;
    // Inserts before the tag at index (0 to the count); -1, or any index outside that
    // range, appends.
    void insertTag(Archive::ObjectId tagId, int index = -1);
    // Removes the first occurrence; its former index, or -1 with nothing changed.
    int removeTag(Archive::ObjectId tagId);
    // Moves the tag at `from` so that it stands before the tag that was at `to` (`to`
    // equal to the count means the end) and gives the range [first, last) it now
    // occupies. `to` equal to `from` or `from` + 1, or an index outside the list,
    // changes nothing and gives (from, from + 1).
    std::pair<int, int> moveTag(int from, int to);
    // The first tag when the kind has a default tag and the set has a tag;
    // INVALID_OBJECT otherwise.
    Archive::ObjectId defaultTag() const;

    UserObjectId userObjectId;
    // The engine ignores a disabled set.
    bool enabled = true;
    // Seconds after which the active tag returns to the default tag; 0 never.
    uint32_t timeout = 0;
    // Fade of the lighting when the active tag changes, in hundredths of a second.
    uint32_t fadeTime = 0;
    // A per-kind value that is stored, copied and streamed; nothing reads it.
    uint8_t setClass = 0;
    // 0xAARRGGBB in which the set's tags are shown; 0 when the set has no colour of its own.
    uint32_t colour = 0;
    // The active tag may be overridden by hand from control panels.
    bool allowManualOverride = true;
    // Changes of the active tag may be scheduled.
    bool allowScheduleEdits = true;
    // The default tag may be scheduled.
    bool allowDefaultTagScheduling = false;
    // Object ids of the set's tags in the set's order.
    std::vector<Archive::ObjectId> tags;
};

Q_DECLARE_METATYPE(TagSet::Type)
