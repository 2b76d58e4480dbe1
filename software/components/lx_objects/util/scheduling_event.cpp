/*
 * Loads and saves scheduled events in a versioned binary stream, and tells whether an event
 * belongs to the tag it targets. Reading branches on the stream's version: newer blocks are read
 * framed, while older layouts go through helpers that translate them into the same in-memory
 * extent and rule. Writing knows the newest layout only, so its order of fields has to match the
 * newest branches of reading. The derived event puts its own field after everything the base event
 * stores, in both directions.
 */
#include "util/scheduling_event.h"

#include <algorithm>

#include "archive/typed_access.h"
#include "os/failed_check.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"
#include "stream/stream_errors.h"
#include "stream/stream_tags.h"
#include "tags/tag.h"
#include "tags/tag_set.h"

namespace scheduling_event_detail {

// Stream versions at which the layout of a scheduled event changed.
constexpr uint16_t kOffsetInSecondsVersion = 300;
// Each constant is the first version with the new layout, hence the >= tests. A stream of version
// 364 has a bare end date after its rule; one of version 365 has a type byte first.
constexpr uint16_t kRecurrenceEndTypeVersion = 365;
constexpr uint16_t kEndDateAndTimeApartVersion = 368;
constexpr uint16_t kTargetArrayVersion = 378;
constexpr uint16_t kExtentBlockVersion = 386;
constexpr uint16_t kExcludedRangesVersion = 387;
constexpr uint16_t kRecurrenceRuleBlockVersion = 584;
constexpr uint16_t kRecurAnnuallyVersion = 791;

// The recurrence kinds of the rules of old streams, each followed by its own values.
constexpr uint8_t kOldDaily = 0;
// These numbers are bytes in stored streams and must keep their values. They are separate from
// RecurrenceType, and the switch in readOldRule maps one to the other.
constexpr uint8_t kOldWeekly = 1;
constexpr uint8_t kOldMonthlyByDay = 2;
constexpr uint8_t kOldMonthlyByDate = 3;
constexpr uint8_t kOldYearly = 4;

// The old recurrence block and its kinds.
constexpr int kOldRecurrenceTag = 364;
// Before the target array was stored every event targeted a tag.
constexpr uint32_t kOldTargetArray = 47;

using Scheduling::AstroTime;
using Scheduling::AstroType;
using Scheduling::EventEndType;

// Consumes the type byte first and the offset second, the order in the stream. Callers also rely
// on it to move the stream past a time they do not keep.
AstroTime readOldAstroTime(InStream& in)
{
    quint8 type = 0;
    in >> type;
    AstroTime astro;
    astro.type = AstroType(type);
    astro.offset = Scheduling::readAstroOffset(in);
    return astro;
}

// The extent as streams before the extent block held it, inline and without exceptions.
void readInlineExtent(InStream& in, Scheduling::Extent& extent)
{
    // Starts from a fresh extent, so nothing from an earlier read survives in the parts that this
    // stream leaves out.
    extent = Scheduling::Extent();
    QDate startDate;
    bool astronomical = false;
    in >> startDate >> astronomical;
    extent.setStartDateOnly(startDate);
    if (astronomical) {
        extent.setStartAstroTime(readOldAstroTime(in));
    } else {
        QTime time;
        in >> time;
        extent.setStartTime(time);
    }

    quint8 endType = 0;
    in >> endType;
    switch (EventEndType(endType)) {
    case EventEndType::Duration:
        // The width of the stored duration depends on the version: 299 has an unsigned 32-bit
        // number, 300 a signed 64-bit one. Reading the wrong width would shift every field that
        // follows.
        if (in.version() >= kOffsetInSecondsVersion) {
            qint64 seconds = 0;
            in >> seconds;
            extent.setDuration(seconds);
        } else {
            quint32 seconds = 0;
            in >> seconds;
            extent.setDuration(seconds);
        }
        break;
    case EventEndType::DateAndTime:
        // From version 368 on, date and time are two separate values; before that they are one
        // QDateTime, which is split here so that both layouts fill the same two fields.
        if (in.version() >= kEndDateAndTimeApartVersion) {
            QDate date;
            QTime time;
            in >> date >> time;
            extent.setEndDate(date);
            extent.setEndTime(time);
        } else {
            QDateTime dateTime;
            in >> dateTime;
            extent.setEndDate(dateTime.date());
            extent.setEndTime(dateTime.time());
        }
        break;
    case EventEndType::AstronomicalEvent:
        if (in.version() >= kEndDateAndTimeApartVersion) {
            QDate date;
            in >> date;
            extent.setEndDate(date);
            extent.setEndAstroTime(readOldAstroTime(in));
        } else {
            // These streams held no end date, so the end cannot be placed: it stays Auto.
            readOldAstroTime(in);
        }
        break;
    case EventEndType::Auto:
        break;
    // An unknown end type is kept as it was read, and no further value is taken from the stream
    // for it.
    default:
        extent.setEndTypeOnly(EventEndType(endType));
        break;
    }
}

// Translates the tagged rule block of streams before version 584. The kind byte decides how many
// values follow: none for yearly, one for daily, weekly and monthly by date, two for monthly by
// day. An unknown kind becomes Once, which makes Event::read skip the recurrence end and the
// exclusions too.
void readOldRule(InStream& in, Scheduling::RecurrenceRule& rule)
{
    using Scheduling::RecurrenceType;
    rule = Scheduling::RecurrenceRule();
    in.openTag(kOldRecurrenceTag);
    quint8 kind = 0;
    in >> kind;
    switch (kind) {
    case kOldDaily: {
        rule.setType(RecurrenceType::Daily);
        quint16 frequency = 0;
        in >> frequency;
        rule.setFrequency(frequency);
        break;
    }
    case kOldWeekly: {
        quint8 days = 0;
        in >> days;
        rule.setType(RecurrenceType::Weekly);
        rule.setWeeklyDays(days);
        break;
    }
    case kOldMonthlyByDay: {
        quint8 days = 0;
        quint8 weeks = 0;
        in >> days >> weeks;
        rule.setType(RecurrenceType::MonthlyByDay);
        rule.setMonthlyByDay(days, weeks);
        break;
    }
    case kOldMonthlyByDate: {
        quint8 day = 0;
        in >> day;
        rule.setType(RecurrenceType::MonthlyByDate);
        rule.setDayOfMonth(day);
        break;
    }
    case kOldYearly:
        rule.setType(RecurrenceType::Yearly);
        break;
    default:
        rule.setType(RecurrenceType::Once);
        break;
    }
    in.closeTag(kOldRecurrenceTag);
}

} // namespace scheduling_event_detail

namespace Scheduling {

// The version thresholds are independent, so one stream can mix old and new layouts. Version 400,
// for example, has a framed extent, an old rule block, an end type byte and excluded ranges, but
// no recurAnnually flag.
void Event::read(InStream& in)
{
    using namespace scheduling_event_detail;
    // The assignment resets the EventSeries part alone, so targetObjectId is reset separately.
    static_cast<EventSeries&>(*this) = EventSeries();
    targetObjectId = 0xFFFFFFFF;
    const uint16_t version = in.version();

    if (version >= kExtentBlockVersion) {
        Archive::readFramed(in, baseExtent);
        in >> exceptions;
    } else {
        readInlineExtent(in, baseExtent);
    }

    if (version >= kRecurrenceRuleBlockVersion) {
        Archive::readFramed(in, rule);
    } else {
        readOldRule(in, rule);
        // Old recurring rules with an end date that was never set end the day after they
        // start.
        if (rule.type() >= RecurrenceType::Daily && rule.type() <= RecurrenceType::Yearly
            && recurrenceEnd.type() == RecurrenceEndType::Date && !recurrenceEnd.date().isValid())
            recurrenceEnd.setDate(firstDate().addDays(1));
    }

    // An event that happens once has neither a recurrence end nor exclusions in the stream. The
    // write method leaves them out under the same condition, and the two tests must stay alike.
    if (rule.type() != RecurrenceType::Once) {
        if (version >= kRecurrenceEndTypeVersion) {
            quint8 endType = 0;
            in >> endType;
            // No writer produces another end type, and an event holding one could not be
            // saved again: the stream is damaged.
            if (endType > quint8(RecurrenceEndType::RecurForever))
                StreamError::raise(StreamError::ReadingFromFile);
            recurrenceEnd.setType(RecurrenceEndType(endType));
            if (recurrenceEnd.type() == RecurrenceEndType::Date) {
                QDate date;
                in >> date;
                recurrenceEnd.setDate(date);
            } else if (recurrenceEnd.type() == RecurrenceEndType::NumberOfTimes) {
                // The count travels as unsigned 32 bits but is held signed. The casts here and in
                // write mirror each other, so -1 is stored as 4294967295 and comes back as -1.
                quint32 count = 0;
                in >> count;
                recurrenceEnd.setCount(int32_t(count));
                if (version >= kRecurAnnuallyVersion)
                    in >> recurAnnually;
            }
        } else {
            QDate date;
            in >> date;
            recurrenceEnd.setDate(date);
        }

        if (version >= kExcludedRangesVersion) {
            in >> excludedRanges;
        } else {
            // Before version 387 the exclusions were a tagged set of single dates, so each one is
            // added on its own.
            in.openTag(StreamTag::Set);
            quint32 count = in.readCount(4);
            for (quint32 i = 0; i < count; ++i) {
                QDate date;
                in >> date;
                addExcludedDate(date);
            }
            in.closeTag(StreamTag::Set);
        }
    }

    quint32 target = 0;
    in >> target;
    targetObjectId = target;
}

// Makes no version checks. A new or changed field therefore needs a version constant and a branch
// in read that still accepts the former layout.
void Event::write(OutStream& out) const
{
    Archive::writeFramed(out, baseExtent);
    out << exceptions;
    Archive::writeFramed(out, rule);
    if (rule.type() != RecurrenceType::Once) {
        out << quint8(recurrenceEnd.type());
        switch (recurrenceEnd.type()) {
        case RecurrenceEndType::Date:
            out << recurrenceEnd.date();
            break;
        case RecurrenceEndType::NumberOfTimes:
            out << quint32(recurrenceEnd.count()) << recurAnnually;
            break;
        case RecurrenceEndType::RecurForever:
            break;
        default:
            ::fatalError("Assert: 'false' is FALSE", __LINE__, "lx_objects/util/scheduling");
        }
        out << excludedRanges;
    }
    out << quint32(targetObjectId);
}

} // namespace Scheduling

namespace Zelvo {

void SchedulingEvent::read(InStream& in)
{
    // The base part has to be read first, because the target array comes after the target object
    // id in the stream.
    Scheduling::Event::read(in);
    if (in.version() >= scheduling_event_detail::kTargetArrayVersion) {
        quint32 array = 0;
        in >> array;
        targetArrayId = array;
    } else {
        targetArrayId = scheduling_event_detail::kOldTargetArray;
    }
}

void SchedulingEvent::write(OutStream& out) const
{
    Scheduling::Event::write(out);
    out << quint32(targetArrayId);
}

} // namespace Zelvo

namespace Zelvo {

bool SchedulingEvent::isGeneratedBy(const TagSet& tagSet) const
{
    switch (tagSet.type()) {
    case TagSet::Type::DayNight:
    case TagSet::Type::TwentyFourHourRhythm:
    case TagSet::Type::TypeOfDay:
    case TagSet::Type::OpeningTimes:
    case TagSet::Type::Season:
        break;
    default:
        return false;
    }
    // Object ids are looked up as tags below, so an event aimed at another array is turned away
    // before its id could be taken for a tag's.
    if (targetArrayId != TagArray || targetObjectId == Archive::INVALID_OBJECT)
        return false;
    // Held in a local until the end, since the casts below yield bare pointers into the same
    // object.
    const auto tag = Archive::get<Tag>(targetObjectId);
    if (!tag)
        return false;
    if (const auto* single = dynamic_cast<const AutoScheduledObject*>(tag.get()))
        return single->scheduleEventId == objectId();
    // This kind of tag keeps a list of event ids instead of one, and a match anywhere in it is
    // enough; an empty list gives false.
    if (const auto* several = dynamic_cast<const ComplexAutoScheduledObject*>(tag.get())) {
        const auto& ids = several->scheduleEventIds;
        return std::find(ids.begin(), ids.end(), objectId()) != ids.end();
    }
    return false;
}

} // namespace Zelvo
