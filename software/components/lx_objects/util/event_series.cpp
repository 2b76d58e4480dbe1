/*
 * Turns the stored data of a series into concrete occurrences: the dates the rule yields, the
 * extent that applies on each and the date-times it resolves to. An occurrence is known by its
 * series date, the day the rule gives it; an exception stored under that date replaces the moved
 * copy of the base extent. Expansion walks candidates forward, dropping those that do not resolve
 * or are excluded, and the counts build on that list. The search for the last occurrence mostly
 * walks backwards and treats changed occurrences separately. Results are not kept, so each call
 * works from the current fields.
 */
#include "util/event_series.h"

#include <algorithm>

#include "util/astronomical_event_calculator.h"

namespace Scheduling {

namespace event_series_detail {

// An automatic end lasts half an hour.
constexpr int64_t kAutoEndSeconds = 1800;

// A walk gives up this many years past where it started or should end, so that a rule
// whose cycle never meets its day (the 30th of every February) cannot run on forever.
constexpr int kWalkHorizonYears = 200;

// Sets known to false for None, where the returned Sunrise is a mere placeholder, so a caller has
// to test known before using the result.
AstronomicalEventCalculator::Event calculatorEvent(AstroType type, bool& known)
{
    known = true;
    switch (type) {
    case AstroType::NauticalDawn:
        return AstronomicalEventCalculator::NauticalDawn;
    case AstroType::CivilDawn:
        return AstronomicalEventCalculator::CivilDawn;
    case AstroType::Sunrise:
        return AstronomicalEventCalculator::Sunrise;
    case AstroType::Sunset:
        return AstronomicalEventCalculator::Sunset;
    case AstroType::CivilDusk:
        return AstronomicalEventCalculator::CivilDusk;
    case AstroType::NauticalDusk:
        return AstronomicalEventCalculator::NauticalDusk;
    case AstroType::None:
        break;
    }
    known = false;
    return AstronomicalEventCalculator::Sunrise;
}

// An invalid date stands for a missing bound, so the other one wins; two invalid dates give an
// invalid result.
QDate laterOf(const QDate& a, const QDate& b)
{
    if (!a.isValid())
        return b;
    if (!b.isValid())
        return a;
    return std::max(a, b);
}

// Decides the step of a yearly series: one that begins on 29 February advances four years at a
// time instead of one.
bool isLeapDay(const QDate& date)
{
    return date.month() == 2 && date.day() == 29;
}

} // namespace event_series_detail

EventSeries::~EventSeries() = default;

// Creates the entry on first access, so a call that changes nothing still leaves an exception
// behind. The reference points into the map and stays good until that entry is erased.
Extent& EventSeries::exceptionFor(const QDate& date)
{
    auto it = exceptions.find(date);
    if (it == exceptions.end()) {
        Extent moved = baseExtent;
        moved.setStartDate(date);
        it = exceptions.emplace(date, moved).first;
    }
    return it->second;
}

// A series that happens once has no separate occurrences to change, so its base extent is handed
// out whatever the date is, and no exception is created.
Extent& EventSeries::editableExtentOn(const QDate& date)
{
    if (rule.type() == RecurrenceType::Once)
        return baseExtent;
    return exceptionFor(date);
}

const Extent* EventSeries::exceptionOn(const QDate& date) const
{
    const auto it = exceptions.find(date);
    return it == exceptions.end() ? nullptr : &it->second;
}

QDate EventSeries::occurrenceStartDate(const QDate& date) const
{
    const Extent* exception = exceptionOn(date);
    return exception ? exception->getStartDate() : date;
}

// Tests the day on which the occurrence really takes place. If the one of 3 May is moved to 5 May,
// a range covering 5 May excludes it and a range covering just 3 May does not.
bool EventSeries::isExcluded(const QDate& date) const
{
    const QDate start = occurrenceStartDate(date);
    return std::any_of(excludedRanges.begin(), excludedRanges.end(),
                       [&](const DateRange& range) { return range.contains(start); });
}

// Works on series dates, not on the days occurrences were moved to. The upper bound keeps an
// exception stored for the date itself.
void EventSeries::removeExceptionsAfter(const QDate& date)
{
    exceptions.erase(exceptions.upper_bound(date), exceptions.end());
}

void EventSeries::removeExceptionsBefore(const QDate& date)
{
    // The lower bound is the first key not before the date, so here too the date's own exception
    // survives.
    exceptions.erase(exceptions.begin(), exceptions.lower_bound(date));
}

// Ignores excluded ranges on purpose of its callers: the expansion has to know whether an
// occurrence resolves before it asks whether it is excluded. Use extentOn where an excluded date
// should give an empty extent.
Extent EventSeries::extentForDate(const QDate& date) const
{
    if (const Extent* exception = exceptionOn(date))
        return *exception;
    Extent moved = baseExtent;
    moved.setStartDate(date);
    return moved;
}

Extent EventSeries::extentOn(const QDate& date) const
{
    if (isExcluded(date))
        return Extent();
    return extentForDate(date);
}

std::pair<Extent, QDate> EventSeries::occurrenceOn(const QDate& date) const
{
    const QDate first = firstDate();
    // The first date is answered from the base extent before exceptions and excluded ranges are
    // looked at.
    if (date == first)
        return {baseExtent, date};
    // The map is ordered by series date, but the question is about the actual day, so the entries
    // are searched one by one and the key is returned as the series date.
    for (const auto& [key, extent] : exceptions) {
        if (extent.getStartDate() == date)
            return {extent, key};
    }

    // The rule counts its cycle from a reference date. Where a number of times repeats annually, a
    // date from the first anniversary on serves as its own reference.
    QDate reference = first;
    if (recurrenceEnd.type() == RecurrenceEndType::NumberOfTimes && recurAnnually && date >= first.addYears(1))
        reference = date;
    const bool inRange = std::any_of(excludedRanges.begin(), excludedRanges.end(),
                                     [&](const DateRange& range) { return range.contains(date); });
    if (inRange || !(date > first) || !rule.occursOn(date, reference))
        return {Extent(), QDate()};

    QDate last;
    if (recurrenceEnd.type() == RecurrenceEndType::Date)
        last = recurrenceEnd.date();
    else if (recurrenceEnd.type() == RecurrenceEndType::NumberOfTimes && !recurAnnually)
        last = rule.step(first, first, recurrenceEnd.count());
    if (last.isValid() && date > last)
        return {Extent(), QDate()};

    Extent adjusted = baseExtent;
    if (rule.type() == RecurrenceType::Yearly && baseExtent.hasEndDate()) {
        const QDate oldEnd = baseExtent.getEndDate();
        adjusted.setStartDateOnly(date);
        // The end keeps its distance in calendar years from the start. For 30 December 2023 to 2
        // January 2024, the occurrence of 2025 ends in 2024 + (2025 - 2023) = 2026. Day 1 is used
        // first because the old day may not exist in the new month.
        const QDate newEnd = QDate(oldEnd.year() + (date.year() - first.year()), oldEnd.month(), 1);
        // Shortens the day to the month's length: an end on 29 February 2024 becomes min(29, 28),
        // so 28 February, in 2025.
        adjusted.setEndDate(QDate(newEnd.year(), newEnd.month(), std::min(oldEnd.day(), newEnd.daysInMonth())));
    } else {
        adjusted.setStartDate(date);
    }
    return {adjusted, date};
}

// Asks the calculator for the event around local noon of each day tried, beginning dayOffset days
// after the date. With a valid notBefore, an event at or before that time on the date moves the
// search to the next day. The result is invalid for an unknown type, an invalid date or a day
// without the event.
QDateTime EventSeries::astroDateTime(AstronomicalEventCalculator& calculator, const AstroTime& astro,
                                     const QDate& date, const QTime& notBefore, int dayOffset)
{
    bool known = false;
    const auto event = event_series_detail::calculatorEvent(astro.type, known);
    if (!known || !date.isValid())
        return {};
    const QDateTime earliest(date, notBefore, Qt::UTC);
    // A later day is tried only while the event falls before notBefore; a year of days
    // always gets past it unless the sun stops reaching the altitude first.
    for (int offset = dayOffset; offset < dayOffset + 366; ++offset) {
        const QDateTime anchor(date.addDays(offset), QTime(12, 0), Qt::LocalTime);
        const QDateTime time = calculator.eventTime(event, anchor);
        if (!time.isValid())
            return {};
        if (notBefore.isValid() && time <= earliest)
            continue;
        // The offset is added after the comparison with notBefore, so a negative one can bring the
        // result back before that time.
        return time.addSecs(astro.offset);
    }
    return {};
}

QDateTime EventSeries::startDateTime(const Extent& extent, AstronomicalEventCalculator& calculator)
{
    if (extent.startIsAstro())
        return astroDateTime(calculator, extent.getStartAstroTime(), extent.getStartDate(), QTime(), 0);
    if (!extent.getStartDate().isValid() || !extent.getStartTime().isValid())
        return {};
    return QDateTime(extent.getStartDate(), extent.getStartTime(), Qt::UTC);
}

// Duration and automatic ends are counted from the start and need a valid one. The other two are
// resolved from the extent's own end date without regard to the start, so they can come out
// earlier than it; isResolvable sorts that out.
QDateTime EventSeries::endDateTime(const Extent& extent, const QDateTime& start,
                                   AstronomicalEventCalculator& calculator)
{
    switch (extent.getEndType()) {
    case EventEndType::Duration:
        return start.isValid() ? start.addSecs(extent.getDuration()) : QDateTime();
    case EventEndType::DateAndTime:
        if (!extent.getEndDate().isValid() || !extent.getEndTime().isValid())
            return {};
        return QDateTime(extent.getEndDate(), extent.getEndTime(), Qt::UTC);
    case EventEndType::AstronomicalEvent:
        return astroDateTime(calculator, extent.getEndAstroTime(), extent.getEndDate(), QTime(), 0);
    case EventEndType::Auto:
        return start.isValid() ? start.addSecs(event_series_detail::kAutoEndSeconds) : QDateTime();
    }
    return {};
}

QDateTime EventSeries::resolvedEndDateTime(const Extent& extent, AstronomicalEventCalculator& calculator)
{
    return endDateTime(extent, startDateTime(extent, calculator), calculator);
}

// Gives 0 when either side does not resolve, and a negative number of seconds when the end lies
// before the start.
int64_t EventSeries::extentDuration(const Extent& extent, AstronomicalEventCalculator& calculator)
{
    const QDateTime start = startDateTime(extent, calculator);
    const QDateTime end = endDateTime(extent, start, calculator);
    if (!start.isValid() || !end.isValid())
        return 0;
    return start.secsTo(end);
}

bool EventSeries::isResolvable(const Extent& extent, AstronomicalEventCalculator& calculator)
{
    const QDateTime start = startDateTime(extent, calculator);
    if (!start.isValid())
        return false;
    // An automatic end lies half an hour after the start by construction, so a valid start is
    // enough.
    if (extent.getEndType() == EventEndType::Auto)
        return true;
    const QDateTime end = endDateTime(extent, start, calculator);
    // An end equal to the start does not count: an occurrence must have a positive length.
    return end.isValid() && end > start;
}

bool EventSeries::isOccurrenceResolvable(const QDate& date, AstronomicalEventCalculator& calculator) const
{
    return isResolvable(extentForDate(date), calculator);
}

bool EventSeries::isSeriesValid(AstronomicalEventCalculator& calculator) const
{
    if (!isResolvable(baseExtent, calculator))
        return false;
    // An end date equal to the first date is accepted, which leaves room for a single day.
    return !(recurrenceEnd.type() == RecurrenceEndType::Date && recurrenceEnd.date() < firstDate());
}

QDateTime EventSeries::eventStartDateTime(AstronomicalEventCalculator& calculator) const
{
    return startDateTime(baseExtent, calculator);
}

QDateTime EventSeries::eventEndDateTime(AstronomicalEventCalculator& calculator) const
{
    return resolvedEndDateTime(baseExtent, calculator);
}

// Rules tied to particular days may miss the first date, for example a weekly rule for Mondays on
// a series that begins on a Wednesday. Daily and yearly rules start their cycle on it. The
// counting uses this to add the first date separately.
bool EventSeries::ruleProducesFirstDate() const
{
    switch (rule.type()) {
    case RecurrenceType::Weekly:
    case RecurrenceType::MonthlyByDay:
    case RecurrenceType::MonthlyByDate:
    case RecurrenceType::YearlyByDate:
    case RecurrenceType::YearlyByDay:
        return rule.occursOn(firstDate(), firstDate());
    case RecurrenceType::Once:
        return false;
    case RecurrenceType::Daily:
    case RecurrenceType::Yearly:
        break;
    }
    return true;
}

std::vector<QDate> EventSeries::occurrenceDates(const QDate& from, const QDate& to, int limit,
                                                AstronomicalEventCalculator& calculator) const
{
    using namespace event_series_detail;
    std::vector<QDate> result;
    const RecurrenceEndType endType = recurrenceEnd.type();
    // An endless recurrence needs a bound or a limit, otherwise the walk would have nothing to end
    // it but the horizon. A single event has no rule to walk and gives an empty list.
    if (limit == 0 || !rule.isValid() || rule.type() == RecurrenceType::Once
        || (endType == RecurrenceEndType::RecurForever && !to.isValid() && limit < 0))
        return result;
    const QDate first = firstDate();
    if (!first.isValid())
        return result;

    const QDate lower = laterOf(first, from);
    QDate bound = to;
    if (endType == RecurrenceEndType::Date) {
        // The recurrence's end date is itself included while bound is exclusive, hence the extra
        // day: an end on 10 May gives a bound of 11 May.
        const QDate afterEnd = recurrenceEnd.date().addDays(1);
        bound = to.isValid() && afterEnd.isValid() ? std::min(to, afterEnd) : afterEnd;
    }

    QDate start = lower;
    if (endType == RecurrenceEndType::NumberOfTimes) {
        // A number of times is counted from the first date, so the walk starts there even if from
        // is later. With annual repetition it starts at the anniversary in the bound's year: first
        // 10 March 2020 and bound 1 July 2023 give 10 March 2023.
        start = first;
        if (recurAnnually && bound.isValid() && bound >= first.addYears(1))
            start = first.addYears(bound.year() - first.year());
        const int count = recurrenceEnd.count();
        limit = limit >= 0 ? std::min(limit, count) : count;
    }

    int taken = 0;
    int skipped = 0;
    const int count = recurrenceEnd.count();
    const auto continues = [&](const QDate& candidate) {
        switch (endType) {
        case RecurrenceEndType::Date:
            return bound.isValid() && candidate < bound && (limit < 0 || (limit > 0 && taken < limit));
        case RecurrenceEndType::NumberOfTimes:
            return limit > 0 && taken < limit && (!to.isValid() || candidate < bound) && taken + skipped < count;
        case RecurrenceEndType::RecurForever:
            return (bound.isValid() && candidate < bound) || (limit > 0 && taken < limit);
        }
        return false;
    };
    const auto take = [&](const QDate& candidate) {
        // An occurrence that does not resolve changes neither counter, so it uses up none of the
        // number of times.
        if (!isResolvable(extentForDate(candidate), calculator))
            return;
        // An excluded occurrence does use up the number of times, through skipped: with a count of
        // 5 and two of them excluded, three are listed.
        if (isExcluded(candidate)) {
            ++skipped;
            return;
        }
        // Occurrences before the lower bound are counted but not listed. A daily series of three
        // from 1 January, asked from 3 January, lists just 3 January.
        if (!(candidate < lower))
            result.push_back(candidate);
        ++taken;
    };
    // Includes the bound's year, so a wide requested range is not cut short by the horizon.
    const int horizonYear = std::max({start.year(), lower.year(), bound.isValid() ? bound.year() : 0})
        + kWalkHorizonYears;
    // Walks the candidates that next() produces; stops where the continuation test fails.
    const auto walk = [&](QDate candidate, auto next, auto accepts) {
        while (candidate.isValid() && candidate.year() <= horizonYear) {
            if (!continues(candidate))
                return;
            if (accepts(candidate))
                take(candidate);
            candidate = next(candidate);
        }
    };
    const auto always = [](const QDate&) { return true; };
    const auto ruleAccepts = [&](const QDate& date) { return rule.occursOn(date, first); };
    const auto nextDay = [](const QDate& date) { return date.addDays(1); };

    switch (rule.type()) {
    case RecurrenceType::Daily: {
        const int64_t frequency = rule.frequency();
        QDate candidate = start;
        if (endType != RecurrenceEndType::NumberOfTimes) {
            const int64_t distance = first.daysTo(start);
            // Rounds up to the next day of the cycle. With first on 1 January, start on 6 January
            // and a frequency of 3, the distance 5 gives (5 + 2) / 3 = 2 cycles, so 7 January.
            candidate = first.addDays(((distance + frequency - 1) / frequency) * frequency);
        }
        walk(candidate, [frequency](const QDate& date) { return date.addDays(frequency); }, always);
        break;
    }
    case RecurrenceType::Weekly:
    case RecurrenceType::MonthlyByDay:
    case RecurrenceType::YearlyByDay:
        // Every day, with the rule's own test, so the frequency cycle applies.
        walk(start, nextDay, ruleAccepts);
        break;
    case RecurrenceType::MonthlyByDate:
    case RecurrenceType::YearlyByDate: {
        // The rule's day in each month from the start's month; months that lack it and a
        // day before the start are passed over without a test.
        const int day = rule.type() == RecurrenceType::MonthlyByDate ? rule.dayOfMonth() : rule.yearlyByDate().day;
        // Finds the first month from the given one that has the day: 31 asked from April gives 31
        // May. A day that fits no month ends in an invalid date, which stops the walk.
        const auto dayIn = [day](QDate month) {
            for (int i = 0; i < 48 && month.isValid(); ++i, month = month.addMonths(1)) {
                if (day <= month.daysInMonth())
                    return QDate(month.year(), month.month(), day);
            }
            return QDate();
        };
        QDate candidate = dayIn(QDate(start.year(), start.month(), 1));
        // The start's own month may hold the day before the start: from 20 March, day 15 gives 15
        // March, so the search moves on to April.
        if (candidate.isValid() && candidate < start)
            candidate = dayIn(QDate(start.year(), start.month(), 1).addMonths(1));
        walk(candidate, [&](const QDate& date) { return dayIn(QDate(date.year(), date.month(), 1).addMonths(1)); },
             ruleAccepts);
        break;
    }
    case RecurrenceType::Yearly: {
        const int step = isLeapDay(first) ? 4 : 1;
        int years = 0;
        // Adds the years to the first date, not to the previous candidate. From 29 February 2096
        // the next is 28 February 2100, and 2104 is back on the 29th; stepping from the candidate
        // would stay on the 28th.
        walk(first, [&](const QDate&) { years += step; return first.addYears(years); }, always);
        break;
    }
    case RecurrenceType::Once:
        break;
    }
    return result;
}

std::vector<QDate> EventSeries::occurrenceDatesWithFirst(const QDate& from, const QDate& to, bool includeExcludedFirst,
                                                         AstronomicalEventCalculator& calculator) const
{
    std::vector<QDate> dates = occurrenceDates(from, to, -1, calculator);
    const QDate first = firstDate();
    if (!first.isValid() || std::find(dates.begin(), dates.end(), first) != dates.end())
        return dates;
    const bool inBounds = (!from.isValid() || from <= first) && (!to.isValid() || first <= to);
    if (!inBounds)
        return dates;
    if (isExcluded(first) && !includeExcludedFirst)
        return dates;
    // Putting it in front keeps the list ascending, since the walks do not go back before the
    // first date.
    dates.insert(dates.begin(), first);
    return dates;
}

std::vector<QDate> EventSeries::occurrences(AstronomicalEventCalculator& calculator) const
{
    return occurrenceDates(QDate(), QDate(), -1, calculator);
}

std::vector<QDate> EventSeries::occurrences(int limit, AstronomicalEventCalculator& calculator) const
{
    return occurrenceDates(QDate(), QDate(), limit, calculator);
}

int EventSeries::occurrenceCountBetween(const QDate& from, const QDate& to, int limit,
                                        AstronomicalEventCalculator& calculator) const
{
    const QDate first = firstDate();
    const bool firstApart =
        first.isValid() && (!from.isValid() || !(first < from)) && !isExcluded(first) && !ruleProducesFirstDate()
        && rule.type() != RecurrenceType::Once;
    const int extra = firstApart ? 1 : 0;
    // Reserves one place of the limit for the first date when it is counted apart: a limit of 5
    // lets the expansion deliver 4.
    const int reduced = limit >= 0 ? std::max(0, limit - extra) : limit;
    return int(occurrenceDates(from, to, reduced, calculator).size()) + extra;
}

int EventSeries::occurrenceCount(AstronomicalEventCalculator& calculator) const
{
    return occurrenceCountBetween(QDate(), QDate(), -1, calculator);
}

int EventSeries::occurrenceCount(int limit, AstronomicalEventCalculator& calculator) const
{
    return occurrenceCountBetween(QDate(), QDate(), limit, calculator);
}

// The two searches complement each other: the one by rule passes over dates that have an
// exception, and the other looks at nothing but exceptions. Both return series dates.
QDate EventSeries::lastOccurrence(const QDate& from, const QDate& to, AstronomicalEventCalculator& calculator) const
{
    const QDate byRule = lastRuleOccurrence(from, to, calculator);
    const QDate moved = lastMovedOccurrence(from, to);
    return event_series_detail::laterOf(byRule, moved);
}

QDate EventSeries::lastRuleOccurrence(const QDate& from, const QDate& to,
                                      AstronomicalEventCalculator& calculator) const
{
    using namespace event_series_detail;
    const QDate first = firstDate();
    const QDate lower = laterOf(first, from);
    // The search runs backwards from to, so unlike the expansion it needs a valid upper bound.
    if (!to.isValid() || !lower.isValid() || to < lower)
        return {};
    // Where a count ends the series, the last date depends on everything before it, so the list is
    // expanded forward and its last entry taken.
    if (recurrenceEnd.type() == RecurrenceEndType::NumberOfTimes) {
        // Both bounds are included here, so the exclusive end of the expansion is the
        // day after.
        const std::vector<QDate> dates = occurrenceDatesWithFirst(from, to.addDays(1), false, calculator);
        return dates.empty() ? QDate() : dates.back();
    }
    QDate upper = to;
    if (recurrenceEnd.type() == RecurrenceEndType::Date && recurrenceEnd.date() < to)
        upper = recurrenceEnd.date();
    if (!upper.isValid() || upper < lower)
        return {};

    const auto qualifies = [&](const QDate& date) {
        // A date with an exception is refused here even if its start was not changed, because
        // lastMovedOccurrence covers it.
        return date.isValid() && !(date < lower) && !(upper < date) && !isExcluded(date) && !hasException(date);
    };
    // The first date is an occurrence even where the rule does not produce it, so it is the
    // fallback once the walk has found no match.
    const QDate firstIfQualifies = qualifies(first) ? first : QDate();
    const auto walkBack = [&](auto matches) -> QDate {
        for (QDate date = upper; !(date < lower); date = date.addDays(-1)) {
            if (matches(date) && qualifies(date))
                return date;
        }
        return firstIfQualifies;
    };
    const auto ruleMatches = [&](const QDate& date) { return rule.occursOn(date, first); };

    switch (rule.type()) {
    case RecurrenceType::Once:
        return firstIfQualifies;
    case RecurrenceType::Daily: {
        if (!rule.isValid())
            return {};
        const int64_t frequency = rule.frequency();
        // Rounds down to the cycle: first on 1 January, upper on 9 January and a frequency of 3
        // give 8 / 3 * 3 = 6 days, so 7 January.
        for (QDate date = first.addDays((first.daysTo(upper) / frequency) * frequency); !(date < lower);
             date = date.addDays(-frequency)) {
            if (qualifies(date))
                return date;
        }
        return {};
    }
    case RecurrenceType::Weekly:
    case RecurrenceType::MonthlyByDay:
    case RecurrenceType::MonthlyByDate:
    case RecurrenceType::YearlyByDate:
    case RecurrenceType::YearlyByDay:
        if (!rule.isValid())
            return {};
        return walkBack(ruleMatches);
    case RecurrenceType::Yearly: {
        const int step = isLeapDay(first) ? 4 : 1;
        int years = ((upper.year() - first.year()) / step) * step;
        // The difference of years ignores month and day. For 10 June 2020 and an upper bound of 1
        // March 2024 it is 4, but 10 June 2024 is too late, so one step is taken back to 2023.
        if (first.addYears(years) > upper)
            years -= step;
        for (; years >= 0; years -= step) {
            const QDate date = first.addYears(years);
            if (date < lower)
                break;
            if (qualifies(date))
                return date;
        }
        return {};
    }
    }
    return {};
}

QDate EventSeries::lastMovedOccurrence(const QDate& from, const QDate& to) const
{
    QDate bestKey;
    QDate bestStart;
    for (const auto& [key, extent] : exceptions) {
        const QDate start = extent.getStartDate();
        if (!start.isValid() || (from.isValid() && start < from) || (to.isValid() && to < start) || isExcluded(key))
            continue;
        // Compares actual start days but remembers the key. On equal starts the later series date
        // wins, as the map is walked in ascending order.
        if (!bestStart.isValid() || !(start < bestStart)) {
            bestStart = start;
            bestKey = key;
        }
    }
    return bestKey;
}

// Exceptions are compared entry by entry, so one that merely repeats the base extent still makes
// two series differ.
bool EventSeries::hasSameTiming(const EventSeries& other) const
{
    // The whole recurrence end and the yearly repetition count: a changed count or end
    // date moves occurrences as much as a changed rule does.
    return baseExtent == other.baseExtent && rule == other.rule && recurrenceEnd == other.recurrenceEnd
        && recurAnnually == other.recurAnnually && excludedRanges == other.excludedRanges
        && exceptions == other.exceptions;
}

} // namespace Scheduling
