/*
 * Checks, runs and merges the undoable edits of tag sets and tags, rebuilding the schedules that
 * depend on them. prepare has to come before apply, since it tests the target and, for some
 * commands, stores values that apply reads. Each apply here hands its edit to an UndoSnapshot, and
 * revert calls the same apply. The timing commands share one apply, which calls the subclass's
 * edit and then rebuilds the schedule of the tag's set. Merging commands take over the newer
 * target values and absorb the newer snapshot, so both edits become one undo step.
 */
#include "ru_dev/commands/tag_commands.h"

#include <algorithm>
#include <cstdlib>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "ru_dev/commands/command_refusal.h"
#include "ru_dev/commands/merge_ids.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/schedule_builder.h"
#include "ru_dev/operations/tag_operations.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"

namespace tag_commands_detail {

constexpr int LAST_WEEKDAY = 6;
constexpr int LAST_MONTH = 11;
// Also compared with tag set ids, where it stands for a tag that is in no set.
constexpr int NO_TAG = -1;

void rebuildSchedule(int32_t tagSetId)
{
    ScheduleBuilder(Archive::CURRENT_DATABASE).rebuildTagSetSchedule(Archive::ObjectId(tagSetId));
}

// The command of the same class as this one, for the same tag, that the stack offers for
// merging; null when it cannot merge.
template <class C>
const C* newerOfSameTag(const C& command, const QUndoCommand* other)
{
    // The merge id is made from the command class alone, so commands for different tags can meet
    // here and the tag ids have to be compared.
    const auto* newer = dynamic_cast<const C*>(other);
    if (!newer || newer->isObsolete() || newer->tagId() != command.tagId())
        return nullptr;
    return newer;
}

} // namespace tag_commands_detail

using namespace tag_commands_detail;

bool refuseGoneTag(const QString& title)
{
    return refuseWithTitledMessage(title, QObject::tr("The tag no longer exists."));
}

bool refuseGoneTagSet(const QString& title)
{
    return refuseWithTitledMessage(title, QObject::tr("The tag set no longer exists."));
}

// --- Tag sets -----------------------------------------------------------------------------

SetTagSetEnabledCommand::SetTagSetEnabledCommand(int32_t tagSetId, bool enabled)
    : ArchiveCommand(enabled ? QCoreApplication::translate("SetTagSetEnabledCommand", "Enable Tags")
                             : QCoreApplication::translate("SetTagSetEnabledCommand", "Disable Tags")),
      m_tagSetId(tagSetId),
      m_enabled(enabled)
{
}

bool SetTagSetEnabledCommand::prepare()
{
    // The message appears only when the lookup finds nothing; the refusal's false then becomes the
    // result.
    return Archive::get<TagSet>(Archive::ObjectId(m_tagSetId)) || refuseGoneTagSet(text());
}

void SetTagSetEnabledCommand::apply()
{
    m_snapshot.run(*this,
                   [this] { PellixOperations::setTagSetEnabled(Archive::ObjectId(m_tagSetId), m_enabled); });
}

SetTagSetUpdateTimeCommand::SetTagSetUpdateTimeCommand(int32_t tagSetId, const QTime& updateTime)
    : ArchiveCommand(QObject::tr("Set Tag Set Update Time")), m_tagSetId(tagSetId), m_updateTime(updateTime)
{
}

int SetTagSetUpdateTimeCommand::id() const
{
    return CommandIds::mergeIdOf<SetTagSetUpdateTimeCommand>();
}

bool SetTagSetUpdateTimeCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const SetTagSetUpdateTimeCommand*>(other);
    // The merge id does not tell tag sets apart, so this test does. As both commands then name the
    // same set, m_kind needs no update below.
    if (!newer || newer->isObsolete() || newer->m_tagSetId != m_tagSetId)
        return false;
    m_snapshot.absorb(newer->m_snapshot);
    m_updateTime = newer->m_updateTime;
    return true;
}

bool SetTagSetUpdateTimeCommand::prepare()
{
    const auto tagSet = Archive::get<TagSet>(Archive::ObjectId(m_tagSetId));
    if (!tagSet)
        return refuseGoneTagSet(text());
    m_kind = uint8_t(tagSet->type());
    // apply treats every kind other than type-of-day as a season set, so any third kind has to be
    // stopped here.
    return m_updateTime.isValid() &&
           (m_kind == uint8_t(TagSet::Type::TypeOfDay) || m_kind == uint8_t(TagSet::Type::Season));
}

void SetTagSetUpdateTimeCommand::apply()
{
    // The new time is written before the builder runs, because the builder is handed the edited
    // set and has to find the new time in it. Both happen inside the snapshot run, so the schedule
    // is part of the same undo step.
    m_snapshot.run(*this, [this] {
        ScheduleBuilder builder(Archive::CURRENT_DATABASE);
        if (m_kind == uint8_t(TagSet::Type::TypeOfDay)) {
            auto tagSet = PellixOperations::editExisting<TypeOfDayTagSet>(uint32_t(m_tagSetId));
            tagSet->updateTime = m_updateTime;
            builder.buildTypeOfDay(*tagSet);
        } else {
            auto tagSet = PellixOperations::editExisting<SeasonTagSet>(uint32_t(m_tagSetId));
            tagSet->updateTime = m_updateTime;
            builder.buildSeason(*tagSet);
        }
    });
}

// --- Order --------------------------------------------------------------------------------

ReorderTagCommand::ReorderTagCommand(int32_t tagId, int newPlace)
    : ArchiveCommand(QObject::tr("Reorder Tag")), m_tagId(tagId), m_newPlace(newPlace)
{
}

bool ReorderTagCommand::prepare()
{
    if (!Archive::get<Tag>(Archive::ObjectId(m_tagId)))
        return refuseGoneTag(text());
    m_tagSetId = UsageTracker::tagSetOfTag(m_tagId);
    const auto tagSet = Archive::get<TagSet>(Archive::ObjectId(m_tagSetId));
    if (m_tagSetId == NO_TAG || !tagSet)
        return false;
    const auto found = std::find(tagSet->tags.begin(), tagSet->tags.end(), Archive::ObjectId(m_tagId));
    if (found == tagSet->tags.end())
        return false;
    // Places are counted in the order before the move. With tags A, B, C and B at 1, the new
    // places 1 and 2 both leave B where it is, 0 puts it before A and 3 puts it last.
    m_oldPlace = int(found - tagSet->tags.begin());
    // The place just after the tag's own is before the tag that follows it: where it is.
    if (m_newPlace == m_oldPlace || m_newPlace == m_oldPlace + 1)
        return false;
    // The number of tags is itself a valid place, meaning after the last tag.
    return m_newPlace >= 0 && m_newPlace <= int(tagSet->tags.size());
}

void ReorderTagCommand::apply()
{
    m_snapshot.run(*this, [this] {
        PellixOperations::moveTag(Archive::ObjectId(m_tagSetId), m_oldPlace, m_newPlace);
        // Deleting the events within the same run lets one undo bring back both the order and the
        // events.
        if (m_newPlace == 0)
            PellixOperations::deleteEventsOfTag(Archive::ObjectId(m_tagId));
    });
}

// --- Timing -------------------------------------------------------------------------------

TagTimingCommand::TagTimingCommand(const QString& title, int32_t tagId) : ArchiveCommand(title), m_tagId(tagId) {}

template <class T>
Archive::ConstObjectPtr<T> TagTimingCommand::existingTag()
{
    auto tag = Archive::get<T>(Archive::ObjectId(m_tagId));
    if (!tag)
        refuseGoneTag(text());
    return tag;
}

void TagTimingCommand::apply()
{
    // The edit has to precede the rebuild, or the schedule would be built from the old timing. A
    // subclass whose edit touches a tag of another set must rebuild that set itself, as only this
    // tag's set is handled here.
    m_snapshot.run(*this, [this] {
        edit();
        rebuildSchedule(UsageTracker::tagSetOfTag(m_tagId));
    });
}

// Returns true so that a mergeWith can end with it. The subclass copies its own target values
// first, since only the snapshot is taken over here.
bool TagTimingCommand::absorb(const TagTimingCommand& newer)
{
    m_snapshot.absorb(newer.m_snapshot);
    return true;
}

SetAnnualEventTagDateCommand::SetAnnualEventTagDateCommand(int32_t tagId, int day, int month)
    : TagTimingCommand(QObject::tr("Set Annual Event"), tagId), m_day(day), m_month(month)
{
}

bool SetAnnualEventTagDateCommand::isValidDate(int day, int month)
{
    // Without the month test, a month such as 12 would fall through to the 31-day case below and
    // pass.
    if (day < 1 || month < 0 || month > LAST_MONTH)
        return false;
    // Months from 0: February, then April, June, September and November.
    constexpr int FEBRUARY = 1;
    const bool thirtyDays = month == 3 || month == 5 || month == 8 || month == 10;
    // February gets 29 days because leap years have them: day 29 of month 1 passes, day 30 of
    // month 1 and day 31 of month 3 do not.
    return day <= (month == FEBRUARY ? 29 : thirtyDays ? 30 : 31);
}

int SetAnnualEventTagDateCommand::id() const
{
    return CommandIds::mergeIdOf<SetAnnualEventTagDateCommand>();
}

bool SetAnnualEventTagDateCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = newerOfSameTag(*this, other);
    // The two comparisons are equal when both parts changed or neither did, and then nothing
    // merges. From 5 March to 6 March only the day differs, so the steps merge; from 6 March to 7
    // April both differ, so a new undo step starts.
    if (!newer || (newer->m_day != m_day) == (newer->m_month != m_month))
        return false;
    m_day = newer->m_day;
    m_month = newer->m_month;
    return absorb(*newer);
}

bool SetAnnualEventTagDateCommand::prepare()
{
    // An impossible date is turned down before the tag is looked up, so it brings up no message.
    if (!isValidDate(m_day, m_month))
        return false;
    const auto tag = existingTag<AnnualEventTag>();
    return tag && (tag->day != m_day || tag->month() != m_month);
}

void SetAnnualEventTagDateCommand::edit()
{
    auto tag = PellixOperations::editExisting<AnnualEventTag>(uint32_t(tagId()));
    tag->day = uint8_t(m_day);
    tag->setMonth(uint8_t(m_month));
}

SetDayInDayOfWeekTagCommand::SetDayInDayOfWeekTagCommand(uint8_t weekday, int32_t tagId, bool on)
    : TagTimingCommand(QObject::tr("Set Day"), tagId), m_weekday(weekday), m_on(on)
{
}

bool SetDayInDayOfWeekTagCommand::prepare()
{
    const auto tag = existingTag<DaysOfWeekTag>();
    // The order of the tests matters: the tag must exist before it is read, and hasDay is asked
    // only about weekdays from 0 to 6.
    return tag && m_weekday <= LAST_WEEKDAY && tag->hasDay(m_weekday) != m_on;
}

void SetDayInDayOfWeekTagCommand::edit()
{
    // The holder is read before anything changes. If tag 4 has Monday and tag 9 is given it,
    // holder is 4, tag 4 loses the day and tag 9 is recorded. If tag 4 itself gives Monday up, no
    // other tag is touched and -1 is recorded.
    const int32_t holder = UsageTracker::dayOfWeekTag(m_weekday);
    PellixOperations::editExisting<DaysOfWeekTag>(uint32_t(tagId()))->setDay(m_weekday, m_on);
    int32_t newHolder = m_on ? tagId() : NO_TAG;
    if (holder != tagId() && holder != NO_TAG) {
        // Setting the day on this tag takes it from the tag that had it.
        PellixOperations::editExisting<DaysOfWeekTag>(uint32_t(holder))->setDay(m_weekday, !m_on);
        // When the day is switched off here while another tag is recorded as its holder, that tag
        // has just been given the day by !m_on, so it stays the holder.
        if (!m_on)
            newHolder = holder;
        const int32_t holderSet = UsageTracker::tagSetOfTag(holder);
        // TagTimingCommand::apply rebuilds the set of this tag afterwards, so the holder's set
        // needs its own rebuild only when it is a different one.
        if (holderSet != UsageTracker::tagSetOfTag(tagId()))
            rebuildSchedule(holderSet);
    }
    UsageTracker::setDayTag(newHolder, m_weekday);
}

SetTagActualTimeCommand::SetTagActualTimeCommand(int32_t tagId, const QTime& time)
    // The tag keeps hours and minutes.
    : TagTimingCommand(QObject::tr("Set Actual Time of Tag"), tagId),
      m_time(time.isValid() ? QTime(time.hour(), time.minute()) : QTime())
{
}

bool SetTagActualTimeCommand::prepare()
{
    const auto tag = existingTag<AstroOrActualTimeTag>();
    // The constructor leaves an invalid time invalid, and it is refused here. It also drops
    // seconds, so 07:30:45 counts as no change on a tag already at 07:30.
    return tag && m_time.isValid() && tag->actualTime() != m_time;
}

void SetTagActualTimeCommand::edit()
{
    PellixOperations::editExisting<AstroOrActualTimeTag>(uint32_t(tagId()))->setActualTime(m_time);
}

SetTagAstroOffsetCommand::SetTagAstroOffsetCommand(int32_t tagId, int offsetMinutes)
    : TagTimingCommand(QObject::tr("Set Astronomical Offset"), tagId), m_offsetMinutes(offsetMinutes)
{
}

int SetTagAstroOffsetCommand::id() const
{
    return CommandIds::mergeIdOf<SetTagAstroOffsetCommand>();
}

bool SetTagAstroOffsetCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = newerOfSameTag(*this, other);
    if (!newer)
        return false;
    // Only the target offset and the snapshot are taken over. After steps to 10 and then 15
    // minutes, this command stands for the whole change to 15.
    m_offsetMinutes = newer->m_offsetMinutes;
    return absorb(*newer);
}

bool SetTagAstroOffsetCommand::prepare()
{
    const auto tag = existingTag<AstroOrActualTimeTag>();
    // The tag takes no offset beyond a day either way.
    return tag && tag->isAstro() && tag->astroOffset() != m_offsetMinutes &&
           std::abs(m_offsetMinutes) <= AstroOrActualTimeTag::MAX_OFFSET_MINUTES;
}

void SetTagAstroOffsetCommand::edit()
{
    PellixOperations::editExisting<AstroOrActualTimeTag>(uint32_t(tagId()))->setAstroOffset(m_offsetMinutes);
}

SetTagAstronomicalEventCommand::SetTagAstronomicalEventCommand(int32_t tagId, uint8_t event)
    : TagTimingCommand(QObject::tr("Set Astronomical Time"), tagId), m_event(event)
{
}

bool SetTagAstronomicalEventCommand::prepare()
{
    const auto tag = existingTag<AstroOrActualTimeTag>();
    // Event values above NauticalDusk are stopped here, before edit could pass them to the tag.
    return tag && m_event <= uint8_t(AstronomicalEvent::NauticalDusk) && tag->astronomicalEvent != m_event;
}

void SetTagAstronomicalEventCommand::edit()
{
    PellixOperations::editExisting<AstroOrActualTimeTag>(uint32_t(tagId()))->setAstroEvent(m_event);
}

// m_offsetMinutes reads m_event, which works because m_event is declared first in the class and so
// is initialised first; the two fields must keep that order. An event outside astronomical mode
// gets offset 0, whatever offset the time carries.
SetTagAstroTimeCommand::SetTagAstroTimeCommand(int32_t tagId, const Scheduling::AstroTime& time)
    : TagTimingCommand(QObject::tr("Set Astronomical Time"), tagId),
      m_event(uint8_t(Scheduling::astronomicalEventFromAstroType(time.type))),
      // Integer division truncates toward zero: -90 seconds is -1 minute.
      m_offsetMinutes(AstroOrActualTimeTag::isAstroMode(m_event) ? int(time.offset / 60) : 0)
{
}

int SetTagAstroTimeCommand::id() const
{
    return CommandIds::mergeIdOf<SetTagAstroTimeCommand>();
}

bool SetTagAstroTimeCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = newerOfSameTag(*this, other);
    if (!newer)
        return false;
    // Event and offset form one value, so both are taken from the newer command.
    m_event = newer->m_event;
    m_offsetMinutes = newer->m_offsetMinutes;
    return absorb(*newer);
}

bool SetTagAstroTimeCommand::prepare()
{
    const auto tag = existingTag<AstroOrActualTimeTag>();
    // Unlike the offset command, this one does not ask for a tag already in astronomical mode,
    // since edit sets the event as well. A difference in either part is enough to run.
    return tag && std::abs(m_offsetMinutes) <= AstroOrActualTimeTag::MAX_OFFSET_MINUTES &&
           (tag->astronomicalEvent != m_event || tag->astroOffset() != m_offsetMinutes);
}

void SetTagAstroTimeCommand::edit()
{
    auto tag = PellixOperations::editExisting<AstroOrActualTimeTag>(uint32_t(tagId()));
    // The event goes first because setting it resets the offset to 0; in the other order the new
    // offset would be lost.
    tag->setAstroEvent(m_event);
    tag->setAstroOffset(m_offsetMinutes);
}

// --- Numbers ------------------------------------------------------------------------------

SetTagUserNumberCommand::SetTagUserNumberCommand(int32_t tagId, uint32_t number)
    : RenumberObjectsCommand<Tag>(Archive::ObjectId(tagId), number, QObject::tr("Set Tag Number"))
{
}

int32_t SetTagUserNumberCommand::scope(Archive::ObjectId objectId) const
{
    // The tag's set is the range within which the number has to be unique, so tags of other sets
    // do not count.
    return UsageTracker::tagSetOfTag(int32_t(objectId));
}
