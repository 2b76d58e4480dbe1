#include "helpers/configure_tags/tag_property_commands.h"

#include <QtCore/QCoreApplication>

namespace TagPropertyAccess {

namespace {

// Stored hundredths of a second.
constexpr int64_t MS_PER_STORED_UNIT = 10;
constexpr int64_t STORED_UNITS_PER_SECOND = 100;

} // namespace

QString tagSetName(const TagSet* tagSet)
{
    return tagSet->userObjectId.name();
}

void setTagSetName(TagSet* tagSet, const QString& name)
{
    tagSet->userObjectId.setName(name);
}

QString tagName(const Tag* tag)
{
    return tag->userObjectId.name();
}

void setTagName(Tag* tag, const QString& name)
{
    tag->userObjectId.setName(name);
}

QString description(const CustomTagSet* tagSet)
{
    return tagSet->description;
}

void setDescription(CustomTagSet* tagSet, const QString& text)
{
    tagSet->description = text;
}

unsigned int colour(const TagSet* tagSet)
{
    return tagSet->colour;
}

void setColour(TagSet* tagSet, unsigned int colour)
{
    tagSet->colour = colour;
}

seconds timeout(const TagSet* tagSet)
{
    return seconds(tagSet->timeout);
}

void setTimeout(TagSet* tagSet, seconds timeout)
{
    tagSet->timeout = uint32_t(timeout.count());
}

milliseconds fadeTime(const TagSet* tagSet)
{
    return milliseconds(int64_t(tagSet->fadeTime) * MS_PER_STORED_UNIT);
}

void setFadeTime(TagSet* tagSet, milliseconds fade)
{
    tagSet->fadeTime = uint32_t(fade.count() / MS_PER_STORED_UNIT);
}

seconds enteringFadeTime(const EmergencyTagSet* tagSet)
{
    return seconds(int64_t(tagSet->fadeTime) * MS_PER_STORED_UNIT / 1000);
}

void setEnteringFadeTime(EmergencyTagSet* tagSet, seconds fade)
{
    tagSet->fadeTime = uint32_t(fade.count() * STORED_UNITS_PER_SECOND);
}

seconds exitFadeTime(const EmergencyTagSet* tagSet)
{
    return seconds(tagSet->exitFadeSeconds);
}

void setExitFadeTime(EmergencyTagSet* tagSet, seconds fade)
{
    tagSet->exitFadeSeconds = uint32_t(fade.count());
}

bool allowManualOverride(const TagSet* tagSet)
{
    return tagSet->allowManualOverride;
}

void setAllowManualOverride(TagSet* tagSet, bool allow)
{
    tagSet->allowManualOverride = allow;
}

bool allowScheduleEdits(const TagSet* tagSet)
{
    return tagSet->allowScheduleEdits;
}

void setAllowScheduleEdits(TagSet* tagSet, bool allow)
{
    tagSet->allowScheduleEdits = allow;
}

bool allowDefaultTagScheduling(const TagSet* tagSet)
{
    return tagSet->allowDefaultTagScheduling;
}

void setAllowDefaultTagScheduling(TagSet* tagSet, bool allow)
{
    tagSet->allowDefaultTagScheduling = allow;
}

bool blinkWarning(const OccupancyTagSet* tagSet)
{
    return tagSet->blinkWarning;
}

void setBlinkWarning(OccupancyTagSet* tagSet, bool warn)
{
    tagSet->blinkWarning = warn;
}

unsigned tagSetArray(const TagSet*)
{
    return unsigned(TagSet::ARRAY_ID);
}

unsigned emergencyTagSetArray(const EmergencyTagSet*)
{
    return unsigned(TagSet::ARRAY_ID);
}

unsigned occupancyTagSetArray(const OccupancyTagSet*)
{
    return unsigned(TagSet::ARRAY_ID);
}

unsigned customTagSetArray(const CustomTagSet*)
{
    return unsigned(TagSet::ARRAY_ID);
}

unsigned tagArray(const Tag*)
{
    return unsigned(Tag::ARRAY_ID);
}

} // namespace TagPropertyAccess

namespace TagPropertyCommands {

namespace {

using namespace TagPropertyAccess;

QString text(const char* context, const char* source)
{
    return QCoreApplication::translate(context, source);
}

constexpr bool MERGING = true;
constexpr bool SINGLE = false;
constexpr int32_t NO_KEY = -1;

} // namespace

SetTagSetNameCommand* tagSetName(Archive::ObjectId tagSetId, const QString& name)
{
    return new SetTagSetNameCommand(tagSetId, name, &TagPropertyAccess::tagSetName, &setTagSetName,
                                    text("TagSetNameComponent", "Set tags name"), &tagSetArray, SINGLE, NO_KEY);
}

SetTagNameCommand* tagName(Archive::ObjectId tagId, const QString& name)
{
    return new SetTagNameCommand(tagId, name, &TagPropertyAccess::tagName, &setTagName,
                                 text("TagNameComponent", "Set tag name"), &tagArray, SINGLE, NO_KEY);
}

SetTagSetDescriptionCommand* description(Archive::ObjectId tagSetId, const QString& value)
{
    return new SetTagSetDescriptionCommand(tagSetId, value, &TagPropertyAccess::description, &setDescription,
                                           text("DescriptionComponent", "Set tag description"), &customTagSetArray,
                                           MERGING, NO_KEY);
}

SetTagSetColourCommand* colour(Archive::ObjectId tagSetId, unsigned int value)
{
    return new SetTagSetColourCommand(tagSetId, value, &TagPropertyAccess::colour, &setColour,
                                      text("TagSetColourComponent", "Set tag colour"), &tagSetArray, MERGING, NO_KEY);
}

SetTagSetSecondsCommand* timeout(Archive::ObjectId tagSetId, seconds value)
{
    return new SetTagSetSecondsCommand(tagSetId, value, &TagPropertyAccess::timeout, &setTimeout,
                                       text("TimeoutComponent", "Set tag timeout"), &tagSetArray, MERGING, NO_KEY);
}

SetTagSetSecondsCommand* occupancyTimeout(Archive::ObjectId tagSetId, seconds value)
{
    return new SetTagSetSecondsCommand(tagSetId, value, &TagPropertyAccess::timeout, &setTimeout,
                                       text("OccupancyTimeoutComponent", "Set occupancy timeout"), &tagSetArray,
                                       MERGING, NO_KEY);
}

SetTagSetMillisecondsCommand* fadeTime(Archive::ObjectId tagSetId, milliseconds value)
{
    return new SetTagSetMillisecondsCommand(tagSetId, value, &TagPropertyAccess::fadeTime, &setFadeTime,
                                            text("FadeTimeComponent", "Set fade time when the active tag changes"),
                                            &tagSetArray, MERGING, NO_KEY);
}

SetEmergencySecondsCommand* enteringEmergencyFadeTime(Archive::ObjectId tagSetId, seconds value)
{
    return new SetEmergencySecondsCommand(tagSetId, value, &enteringFadeTime, &setEnteringFadeTime,
                                          text("EnteringEmergencyFadeTimeComponent", "Set entered emergency fade time"),
                                          &emergencyTagSetArray, MERGING, NO_KEY);
}

SetEmergencySecondsCommand* exitingEmergencyFadeTime(Archive::ObjectId tagSetId, seconds value)
{
    return new SetEmergencySecondsCommand(tagSetId, value, &exitFadeTime, &setExitFadeTime,
                                          text("ExitingEmergencyFadeTimeComponent", "Set exit emergency fade time"),
                                          &emergencyTagSetArray, MERGING, NO_KEY);
}

SetTagSetFlagCommand* allowManualOverride(Archive::ObjectId tagSetId, bool value)
{
    return new SetTagSetFlagCommand(tagSetId, value, &TagPropertyAccess::allowManualOverride, &setAllowManualOverride,
                                    text("AllowManualOverridesComponent", "Set manual override of active tag"),
                                    &tagSetArray, SINGLE, NO_KEY);
}

SetTagSetFlagCommand* allowScheduleEdits(Archive::ObjectId tagSetId, bool value)
{
    return new SetTagSetFlagCommand(tagSetId, value, &TagPropertyAccess::allowScheduleEdits, &setAllowScheduleEdits,
                                    text("AllowScheduleEditsComponent", "Set tag changes schedulable"), &tagSetArray,
                                    SINGLE, NO_KEY);
}

SetTagSetFlagCommand* scheduleDefaultTag(Archive::ObjectId tagSetId, bool value)
{
    return new SetTagSetFlagCommand(tagSetId, value, &allowDefaultTagScheduling, &setAllowDefaultTagScheduling,
                                    text("ScheduleDefaultTagComponent", "Set default tag schedulable"), &tagSetArray,
                                    SINGLE, NO_KEY);
}

SetOccupancyFlagCommand* blinkWarning(Archive::ObjectId tagSetId, bool value)
{
    return new SetOccupancyFlagCommand(tagSetId, value, &TagPropertyAccess::blinkWarning, &setBlinkWarning,
                                       text("BlinkWarningQuestionComponent", "Set occupancy blink warning"),
                                       &occupancyTagSetArray, SINGLE, NO_KEY);
}

} // namespace TagPropertyCommands

SetTagSetUserNumberCommand::SetTagSetUserNumberCommand(Archive::ObjectId tagSetId, uint32_t number,
                                                       const QString& text)
    : RenumberObjectsCommand<TagSet>(tagSetId, number, text)
{
}
