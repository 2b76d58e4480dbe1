#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <type_traits>

#include <QtCore/QString>

#include "ru_dev/commands/renumber_objects_command.h"
#include "ru_dev/commands/set_property_command.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"

// The undoable property edits of tags and tag sets that the tag forms push. Each property
// is one instance of the property-setting command with the accessors below; durations are
// handed over in the unit the form edits (seconds or milliseconds) and converted to the
// stored unit by the accessors, so that reading back what a setter stored gives the value
// the form shows.
namespace TagPropertyAccess {

using seconds = std::chrono::seconds;
using milliseconds = std::chrono::milliseconds;

template <class Member>
struct MemberTraits;

template <class Class, class Type>
struct MemberTraits<Type Class::*>
{
    using Object = Class;
    using Value = Type;
};

// The getter and setter of a property kept in the member just as the form edits it.
template <auto Member>
struct Stored
{
    using Object = typename MemberTraits<decltype(Member)>::Object;
    using Value = typename MemberTraits<decltype(Member)>::Value;
    using Arg = std::conditional_t<std::is_scalar_v<Value>, Value, const Value&>;

    static Value get(const Object* object) { return object->*Member; }
    static void set(Object* object, Arg value) { object->*Member = value; }
};

// The getter and setter of a duration kept in the member in whole seconds.
template <auto Member>
struct StoredSeconds
{
    using Object = typename MemberTraits<decltype(Member)>::Object;
    using Value = typename MemberTraits<decltype(Member)>::Value;

    static seconds get(const Object* object) { return seconds(object->*Member); }
    // A longer duration keeps the longest instead of wrapping round to a short one.
    static void set(Object* object, seconds value)
    {
        object->*Member = Value(std::clamp<int64_t>(value.count(), 0, std::numeric_limits<Value>::max()));
    }
};

// The name of a tag's or a tag set's user id.
template <class Object>
QString userName(const Object* object)
{
    return object->userObjectId.name();
}

template <class Object>
void setUserName(Object* object, const QString& name)
{
    object->userObjectId.setName(name);
}

// The longest durations kept: a longer one is stored as these. The fade times are
// hundredths of a second, which the engine reads as a signed 32-bit time; the durations
// kept in whole seconds fill 32 bits.
milliseconds longestFadeTime();
seconds longestEnteringFadeTime();
seconds longestSeconds();

// The fade time is stored in hundredths of a second: milliseconds are truncated to them.
milliseconds fadeTime(const TagSet* tagSet);
void setFadeTime(TagSet* tagSet, milliseconds fade);
// The emergency set's entering fade is its general fade time, edited in whole seconds.
seconds enteringFadeTime(const EmergencyTagSet* tagSet);
void setEnteringFadeTime(EmergencyTagSet* tagSet, seconds fade);

} // namespace TagPropertyAccess

using SetTagSetNameCommand = SetPropertyCommand<TagSet, QString, const QString&>;
using SetTagNameCommand = SetPropertyCommand<Tag, QString, const QString&>;
using SetTagSetDescriptionCommand = SetPropertyCommand<CustomTagSet, QString, const QString&>;
using SetTagSetColourCommand = SetPropertyCommand<TagSet, unsigned int, unsigned int>;
using SetTagSetSecondsCommand = SetPropertyCommand<TagSet, TagPropertyAccess::seconds, TagPropertyAccess::seconds>;
using SetTagSetMillisecondsCommand =
    SetPropertyCommand<TagSet, TagPropertyAccess::milliseconds, TagPropertyAccess::milliseconds>;
using SetEmergencySecondsCommand =
    SetPropertyCommand<EmergencyTagSet, TagPropertyAccess::seconds, TagPropertyAccess::seconds>;
using SetTagSetFlagCommand = SetPropertyCommand<TagSet, bool, bool>;
using SetOccupancyFlagCommand = SetPropertyCommand<OccupancyTagSet, bool, bool>;

// The commands of the tag forms, each for one object (-1 gives a command without target,
// which the undo manager refuses). New and owned by the caller until pushed.
namespace TagPropertyCommands {

SetTagSetNameCommand* tagSetName(Archive::ObjectId tagSetId, const QString& name);
SetTagNameCommand* tagName(Archive::ObjectId tagId, const QString& name);
SetTagSetDescriptionCommand* description(Archive::ObjectId tagSetId, const QString& text);
SetTagSetColourCommand* colour(Archive::ObjectId tagSetId, unsigned int colour);
SetTagSetSecondsCommand* timeout(Archive::ObjectId tagSetId, TagPropertyAccess::seconds timeout);
SetTagSetSecondsCommand* occupancyTimeout(Archive::ObjectId tagSetId, TagPropertyAccess::seconds timeout);
SetTagSetMillisecondsCommand* fadeTime(Archive::ObjectId tagSetId, TagPropertyAccess::milliseconds fade);
SetEmergencySecondsCommand* enteringEmergencyFadeTime(Archive::ObjectId tagSetId, TagPropertyAccess::seconds fade);
SetEmergencySecondsCommand* exitingEmergencyFadeTime(Archive::ObjectId tagSetId, TagPropertyAccess::seconds fade);
SetTagSetFlagCommand* allowManualOverride(Archive::ObjectId tagSetId, bool allow);
SetTagSetFlagCommand* allowScheduleEdits(Archive::ObjectId tagSetId, bool allow);
SetTagSetFlagCommand* scheduleDefaultTag(Archive::ObjectId tagSetId, bool allow);
SetOccupancyFlagCommand* blinkWarning(Archive::ObjectId tagSetId, bool warn);

} // namespace TagPropertyCommands

// The user number of a tag set, unique in the project.
class SetTagSetUserNumberCommand : public RenumberObjectsCommand<TagSet>
{
public:
    SetTagSetUserNumberCommand(Archive::ObjectId tagSetId, uint32_t number, const QString& text);
};
