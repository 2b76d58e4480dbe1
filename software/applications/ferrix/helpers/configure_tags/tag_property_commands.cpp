#include "helpers/configure_tags/tag_property_commands.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <QtCore/QCoreApplication>

namespace TagPropertyAccess {

namespace {

// Stored hundredths of a second.
constexpr int64_t MS_PER_STORED_UNIT = 10;
constexpr int64_t STORED_UNITS_PER_SECOND = 100;

// The longest fade kept: the engine reads the hundredths as a signed 32-bit time, in which
// INT_MAX stands for "the set's own fade".
constexpr int64_t LONGEST_STORED = INT32_MAX - 1;

// A longer fade keeps the longest instead of wrapping round to a short or negative one, and
// none is below 0.
uint32_t storedUnits(int64_t units)
{
    return uint32_t(std::clamp<int64_t>(units, 0, LONGEST_STORED));
}

} // namespace

milliseconds longestFadeTime()
{
    return milliseconds(LONGEST_STORED * MS_PER_STORED_UNIT);
}

seconds longestEnteringFadeTime()
{
    return seconds(LONGEST_STORED / STORED_UNITS_PER_SECOND);
}

seconds longestSeconds()
{
    return seconds(std::numeric_limits<uint32_t>::max());
}

milliseconds fadeTime(const TagSet* tagSet)
{
    return milliseconds(int64_t(tagSet->fadeTime) * MS_PER_STORED_UNIT);
}

void setFadeTime(TagSet* tagSet, milliseconds fade)
{
    tagSet->fadeTime = storedUnits(fade.count() / MS_PER_STORED_UNIT);
}

seconds enteringFadeTime(const EmergencyTagSet* tagSet)
{
    return seconds(int64_t(tagSet->fadeTime) * MS_PER_STORED_UNIT / 1000);
}

void setEnteringFadeTime(EmergencyTagSet* tagSet, seconds fade)
{
    const int64_t seconds = std::clamp<int64_t>(fade.count(), 0, LONGEST_STORED / STORED_UNITS_PER_SECOND);
    tagSet->fadeTime = storedUnits(seconds * STORED_UNITS_PER_SECOND);
}

} // namespace TagPropertyAccess

namespace TagPropertyCommands {

namespace {

using namespace TagPropertyAccess;

constexpr bool MERGING = true;
constexpr bool SINGLE = false;
constexpr int32_t NO_KEY = -1;

// The text is translated in the context of the form component that pushes the command.
template <class Command, class Value>
Command* make(Archive::ObjectId objectId, const Value& value, typename Command::Getter getter,
              typename Command::Setter setter, const char* context, const char* text, bool mergeable)
{
    return new Command(objectId, value, getter, setter, QCoreApplication::translate(context, text),
                       &Command::classArray, mergeable, NO_KEY);
}

// The same for a property whose getter and setter are those of the accessor type.
template <class Command, class Property, class Value>
Command* make(Archive::ObjectId objectId, const Value& value, const char* context, const char* text, bool mergeable)
{
    return make<Command>(objectId, value, &Property::get, &Property::set, context, text, mergeable);
}

} // namespace

SetTagSetNameCommand* tagSetName(Archive::ObjectId tagSetId, const QString& name)
{
    return make<SetTagSetNameCommand>(tagSetId, name, &userName<TagSet>, &setUserName<TagSet>, "TagSetNameComponent",
                                      "Set Tag Set Name", SINGLE);
}

SetTagNameCommand* tagName(Archive::ObjectId tagId, const QString& name)
{
    return make<SetTagNameCommand>(tagId, name, &userName<Tag>, &setUserName<Tag>, "TagNameComponent", "Set Tag Name",
                                   SINGLE);
}

SetTagSetDescriptionCommand* description(Archive::ObjectId tagSetId, const QString& value)
{
    return make<SetTagSetDescriptionCommand, Stored<&CustomTagSet::description>>(
        tagSetId, value, "DescriptionComponent", "Set Tag Description", MERGING);
}

SetTagSetColourCommand* colour(Archive::ObjectId tagSetId, unsigned int value)
{
    return make<SetTagSetColourCommand, Stored<&TagSet::colour>>(tagSetId, value, "TagSetColourComponent",
                                                                 "Set Tag Colour", MERGING);
}

SetTagSetSecondsCommand* timeout(Archive::ObjectId tagSetId, seconds value)
{
    return make<SetTagSetSecondsCommand, StoredSeconds<&TagSet::timeout>>(tagSetId, value, "TimeoutComponent",
                                                                          "Set Tag Timeout", MERGING);
}

SetTagSetSecondsCommand* occupancyTimeout(Archive::ObjectId tagSetId, seconds value)
{
    return make<SetTagSetSecondsCommand, StoredSeconds<&TagSet::timeout>>(tagSetId, value, "OccupancyTimeoutComponent",
                                                                          "Set Occupancy Timeout", MERGING);
}

SetTagSetMillisecondsCommand* fadeTime(Archive::ObjectId tagSetId, milliseconds value)
{
    return make<SetTagSetMillisecondsCommand>(tagSetId, value, &TagPropertyAccess::fadeTime, &setFadeTime,
                                              "FadeTimeComponent", "Set Fade Time When the Active Tag Changes",
                                              MERGING);
}

SetEmergencySecondsCommand* enteringEmergencyFadeTime(Archive::ObjectId tagSetId, seconds value)
{
    return make<SetEmergencySecondsCommand>(tagSetId, value, &enteringFadeTime, &setEnteringFadeTime,
                                            "EnteringEmergencyFadeTimeComponent", "Set Entered Emergency Fade Time",
                                            MERGING);
}

SetEmergencySecondsCommand* exitingEmergencyFadeTime(Archive::ObjectId tagSetId, seconds value)
{
    return make<SetEmergencySecondsCommand, StoredSeconds<&EmergencyTagSet::exitFadeSeconds>>(
        tagSetId, value, "ExitingEmergencyFadeTimeComponent", "Set Exit Emergency Fade Time", MERGING);
}

SetTagSetFlagCommand* allowManualOverride(Archive::ObjectId tagSetId, bool value)
{
    return make<SetTagSetFlagCommand, Stored<&TagSet::allowManualOverride>>(
        tagSetId, value, "AllowManualOverridesComponent", "Set Manual Override of Active Tag", SINGLE);
}

SetTagSetFlagCommand* allowScheduleEdits(Archive::ObjectId tagSetId, bool value)
{
    return make<SetTagSetFlagCommand, Stored<&TagSet::allowScheduleEdits>>(
        tagSetId, value, "AllowScheduleEditsComponent", "Set Tag Changes Schedulable", SINGLE);
}

SetTagSetFlagCommand* scheduleDefaultTag(Archive::ObjectId tagSetId, bool value)
{
    return make<SetTagSetFlagCommand, Stored<&TagSet::allowDefaultTagScheduling>>(
        tagSetId, value, "ScheduleDefaultTagComponent", "Set Default Tag Schedulable", SINGLE);
}

SetOccupancyFlagCommand* blinkWarning(Archive::ObjectId tagSetId, bool value)
{
    return make<SetOccupancyFlagCommand, Stored<&OccupancyTagSet::blinkWarning>>(
        tagSetId, value, "BlinkWarningQuestionComponent", "Set Occupancy Blink Warning", SINGLE);
}

} // namespace TagPropertyCommands

SetTagSetUserNumberCommand::SetTagSetUserNumberCommand(Archive::ObjectId tagSetId, uint32_t number, const QString& text)
    : RenumberObjectsCommand<TagSet>(tagSetId, number, text)
{
}
