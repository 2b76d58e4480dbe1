#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <QtCore/QDate>
#include <QtCore/QDateTime>

#include "event/extent.h"
#include "event/recurrence_rule.h"
#include "event/scheduling_types.h"

class AstronomicalEventCalculator;

namespace Scheduling {

// The series data of a scheduled event (its first occurrence, recurrence, suspended
// ranges and changed single occurrences) and every operation that turns it into concrete
// occurrences. Date-times are the site's wall-clock times in the UTC time spec; stored
// times of day are taken as they read, astronomical times as the calculator gives them.
// Dates in lists are ascending; a `to` bound is exclusive unless said otherwise.
class EventSeries
{
public:
    EventSeries() = default;
    EventSeries(const EventSeries&) = default;
    EventSeries& operator=(const EventSeries&) = default;
    virtual ~EventSeries();

    QDate firstDate() const { return baseExtent.getStartDate(); }

    // Single occurrences and suspended ranges.
    Extent& exceptionFor(const QDate& date);
    Extent& editableExtentOn(const QDate& date);
    const Extent* exceptionOn(const QDate& date) const;
    bool hasException(const QDate& date) const { return exceptions.count(date) != 0; }
    // Where the occurrence that the rule places on the date really takes place.
    QDate occurrenceStartDate(const QDate& date) const;
    bool isExcluded(const QDate& date) const;
    void removeExceptionsAfter(const QDate& date);
    void removeExceptionsBefore(const QDate& date);
    void addExcludedRange(const DateRange& range) { excludedRanges.insert(range); }
    void addExcludedDate(const QDate& date) { excludedRanges.insert(DateRange(date, date)); }
    std::size_t removeExcludedRange(const DateRange& range) { return excludedRanges.erase(range); }

    // Extents of occurrences.
    Extent extentForDate(const QDate& date) const;
    Extent extentOn(const QDate& date) const;
    // The occurrence taking place on the date and its series date, or (null, invalid).
    std::pair<Extent, QDate> occurrenceOn(const QDate& date) const;

    // Resolution into date-times.
    static QDateTime astroDateTime(AstronomicalEventCalculator& calculator, const AstroTime& astro, const QDate& date,
                                   const QTime& notBefore, int dayOffset);
    static QDateTime startDateTime(const Extent& extent, AstronomicalEventCalculator& calculator);
    static QDateTime endDateTime(const Extent& extent, const QDateTime& start, AstronomicalEventCalculator& calculator);
    static QDateTime resolvedEndDateTime(const Extent& extent, AstronomicalEventCalculator& calculator);
    static int64_t extentDuration(const Extent& extent, AstronomicalEventCalculator& calculator);
    static bool isResolvable(const Extent& extent, AstronomicalEventCalculator& calculator);
    bool isOccurrenceResolvable(const QDate& date, AstronomicalEventCalculator& calculator) const;
    bool isSeriesValid(AstronomicalEventCalculator& calculator) const;
    QDateTime eventStartDateTime(AstronomicalEventCalculator& calculator) const;
    QDateTime eventEndDateTime(AstronomicalEventCalculator& calculator) const;

    // Expansion and counts; an invalid bound is unbounded, limit -1 is no limit.
    std::vector<QDate> occurrenceDates(const QDate& from, const QDate& to, int limit,
                                       AstronomicalEventCalculator& calculator) const;
    // As occurrenceDates with no limit, the first date put in front when the rule itself
    // does not list it (here to is included).
    std::vector<QDate> occurrenceDatesWithFirst(const QDate& from, const QDate& to, bool includeExcludedFirst,
                                                AstronomicalEventCalculator& calculator) const;
    std::vector<QDate> occurrences(AstronomicalEventCalculator& calculator) const;
    std::vector<QDate> occurrences(int limit, AstronomicalEventCalculator& calculator) const;
    int occurrenceCountBetween(const QDate& from, const QDate& to, int limit,
                               AstronomicalEventCalculator& calculator) const;
    int occurrenceCount(AstronomicalEventCalculator& calculator) const;
    int occurrenceCount(int limit, AstronomicalEventCalculator& calculator) const;
    // The series date of the latest occurrence in from..to, both included.
    QDate lastOccurrence(const QDate& from, const QDate& to, AstronomicalEventCalculator& calculator) const;
    QDate lastRuleOccurrence(const QDate& from, const QDate& to, AstronomicalEventCalculator& calculator) const;
    QDate lastMovedOccurrence(const QDate& from, const QDate& to) const;

    // Whether the series' timing (everything but what it refers to) equals another's.
    bool hasSameTiming(const EventSeries& other) const;

    // The first occurrence; its start date is the series' first date.
    Extent baseExtent;
    RecurrenceRule rule;
    RecurrenceEnd recurrenceEnd;
    std::set<DateRange> excludedRanges;
    // With a number of times: that many occurrences again every year from the
    // anniversary of the first date.
    bool recurAnnually = false;
    // Changed occurrences by series date; a start date other than the key is a move.
    std::map<QDate, Extent> exceptions;

private:
    // Whether the rule's own walk lists the first date.
    bool ruleProducesFirstDate() const;
};

} // namespace Scheduling
