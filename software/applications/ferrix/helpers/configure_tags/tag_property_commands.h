#pragma once

#include <chrono>
#include <cstdint>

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

QString tagSetName(const TagSet* tagSet);
void setTagSetName(TagSet* tagSet, const QString& name);
QString tagName(const Tag* tag);
void setTagName(Tag* tag, const QString& name);
QString description(const CustomTagSet* tagSet);
void setDescription(CustomTagSet* tagSet, const QString& text);
unsigned int colour(const TagSet* tagSet);
void setColour(TagSet* tagSet, unsigned int colour);
seconds timeout(const TagSet* tagSet);
void setTimeout(TagSet* tagSet, seconds timeout);
// The fade time is stored in hundredths of a second: milliseconds are truncated to them.
milliseconds fadeTime(const TagSet* tagSet);
void setFadeTime(TagSet* tagSet, milliseconds fade);
// The emergency set's entering fade is its general fade time, edited in whole seconds.
seconds enteringFadeTime(const EmergencyTagSet* tagSet);
void setEnteringFadeTime(EmergencyTagSet* tagSet, seconds fade);
seconds exitFadeTime(const EmergencyTagSet* tagSet);
void setExitFadeTime(EmergencyTagSet* tagSet, seconds fade);
bool allowManualOverride(const TagSet* tagSet);
void setAllowManualOverride(TagSet* tagSet, bool allow);
bool allowScheduleEdits(const TagSet* tagSet);
void setAllowScheduleEdits(TagSet* tagSet, bool allow);
bool allowDefaultTagScheduling(const TagSet* tagSet);
void setAllowDefaultTagScheduling(TagSet* tagSet, bool allow);
bool blinkWarning(const OccupancyTagSet* tagSet);
void setBlinkWarning(OccupancyTagSet* tagSet, bool warn);

// The array of every tag-set kind, and of tags.
unsigned tagSetArray(const TagSet*);
unsigned emergencyTagSetArray(const EmergencyTagSet*);
unsigned occupancyTagSetArray(const OccupancyTagSet*);
unsigned customTagSetArray(const CustomTagSet*);
unsigned tagArray(const Tag*);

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
