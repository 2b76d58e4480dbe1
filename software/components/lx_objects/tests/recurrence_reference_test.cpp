/*
 * Compares the dates that an EventSeries lists with those that dateutil's rrule gives for the same
 * recurrence. Each Case states a recurrence twice, as Python text and as a RecurrenceRule with its
 * end, and both start from the same first date. The test writes one line of Python for each case,
 * passes them all to one script run, and compares line i of the answer with case i as ISO dates
 * joined by spaces. It is skipped when no interpreter can import the module.
 */
#include <gtest/gtest.h>

#include "python_reference.h"
#include "util/astronomical_event_calculator.h"
#include "util/event_series.h"

namespace recurrence_reference_test {

using namespace Scheduling;

// reference and rule must be changed together, or the two sides describe different recurrences.
// The reference text has to end in its closing parenthesis, because the test cuts one character
// off to add arguments.
struct Case
{
    const char* what;
    // The same recurrence as the reference library writes it (dtstart is the first date).
    const char* reference;
    // Weekly cycles begin on this date's weekday, so wkst must name it. From Wednesday 1 May 2024,
    // every 2 weeks on Monday and Thursday gives 2 and 6 May, then 16 and 20 May. Weeks starting
    // on Monday would give 2, 13 and 16 May instead.
    QDate first;
    // Month masks of the yearly setters have January in bit 0, so 0x4 is March, 0x8 April and
    // 0x200 October.
    RecurrenceRule rule;
    RecurrenceEnd end;
    // Left invalid for a case that ends by a count; the count then has to stand in both the
    // reference and end.
    QDate to; // exclusive; the reference's `until` is the day before
};

RecurrenceRule make(const std::function<void(RecurrenceRule&)>& set, uint16_t frequency = 1)
{
    RecurrenceRule rule;
    set(rule);
    // Set last, so the given frequency holds whatever the callback did to it.
    rule.setFrequency(frequency);
    return rule;
}

RecurrenceEnd countOf(int count)
{
    RecurrenceEnd end;
    end.setCount(count);
    return end;
}

// Expansion against an independent implementation of calendar recurrence, for the rules
// on which both agree: the weekly cycle starts on the first date's weekday (wkst), and a
// first date off the pattern is not listed by either.
TEST(RecurrenceReference, ExpansionAgreesWithAnIndependentLibrary)
{
    // Several rows are there for dates that do not exist or fall together. The 31st is left out in
    // shorter months, April adds nothing to a rule for the 31st, and 29 February comes only in
    // leap years. 26 January 2024 is both the fourth and the last Friday and must be listed once.
    const std::vector<Case> cases = {
        {"daily every 3", "rrule(DAILY, interval=3)", QDate(2024, 1, 30),
         make([](RecurrenceRule& r) { r.setType(RecurrenceType::Daily); }, 3), {}, QDate(2024, 4, 1)},
        {"daily 10 times", "rrule(DAILY, count=10)", QDate(2024, 2, 25),
         make([](RecurrenceRule& r) { r.setType(RecurrenceType::Daily); }), countOf(10), QDate()},
        {"weekly Mon/Thu every 2 weeks from a Wednesday", "rrule(WEEKLY, interval=2, byweekday=(MO, TH), wkst=WE)",
         QDate(2024, 5, 1), make([](RecurrenceRule& r) { r.setWeeklyDays(Monday | Thursday); }, 2), {},
         QDate(2024, 8, 1)},
        {"weekly Sat/Sun every 3 weeks", "rrule(WEEKLY, interval=3, byweekday=(SA, SU), wkst=SA)",
         QDate(2024, 12, 28), make([](RecurrenceRule& r) { r.setWeeklyDays(Saturday | Sunday); }, 3), {},
         QDate(2025, 4, 1)},
        {"monthly on the 31st", "rrule(MONTHLY, bymonthday=31)", QDate(2024, 1, 31),
         make([](RecurrenceRule& r) { r.setDayOfMonth(31); }), {}, QDate(2025, 1, 1)},
        {"the 10th every 5 months", "rrule(MONTHLY, interval=5, bymonthday=10)", QDate(2024, 11, 10),
         make([](RecurrenceRule& r) { r.setDayOfMonth(10); }, 5), {}, QDate(2027, 1, 1)},
        {"last Friday monthly", "rrule(MONTHLY, byweekday=FR(-1))", QDate(2024, 1, 26),
         make([](RecurrenceRule& r) { r.setMonthlyByDay(Friday, LastWeek); }), {}, QDate(2025, 1, 1)},
        {"fourth and last Friday", "rrule(MONTHLY, byweekday=(FR(4), FR(-1)))", QDate(2024, 1, 26),
         make([](RecurrenceRule& r) { r.setMonthlyByDay(Friday, FourthWeek | LastWeek); }), {}, QDate(2025, 1, 1)},
        {"first and third Tue/Wed every 2 months",
         "rrule(MONTHLY, interval=2, byweekday=(TU(1), WE(1), TU(3), WE(3)))", QDate(2024, 1, 2),
         make([](RecurrenceRule& r) { r.setMonthlyByDay(Tuesday | Wednesday, FirstWeek | ThirdWeek); }, 2), {},
         QDate(2025, 1, 1)},
        {"yearly from 29 February", "rrule(YEARLY)", QDate(2024, 2, 29),
         make([](RecurrenceRule& r) { r.setType(RecurrenceType::Yearly); }), {}, QDate(2041, 1, 1)},
        {"yearly by date, March and April 31st, every 2 years", "rrule(YEARLY, interval=2, bymonth=(3, 4), bymonthday=31)",
         QDate(2024, 3, 31), make([](RecurrenceRule& r) { r.setYearlyByDate(0x4 | 0x8, 31); }, 2), {},
         QDate(2031, 1, 1)},
        {"yearly by day, last Sunday of March and October", "rrule(YEARLY, bymonth=(3, 10), byweekday=SU(-1))",
         QDate(2024, 3, 31), make([](RecurrenceRule& r) { r.setYearlyByDay(0x4 | 0x200, Sunday, LastWeek); }), {},
         QDate(2028, 1, 1)},
    };

    QString input;
    for (const Case& c : cases) {
        QString rule = QString::fromLatin1(c.reference);
        // Takes off the closing parenthesis so that dtstart and until can follow; it is put back
        // when the line is added to the input.
        rule.chop(1);
        rule += QStringLiteral(", dtstart=datetime(%1, %2, %3)").arg(c.first.year()).arg(c.first.month()).arg(c.first.day());
        if (c.to.isValid()) {
            // rrule still lists a date equal to until, so the exclusive end 2024-04-01 becomes
            // 2024-03-31.
            const QDate until = c.to.addDays(-1);
            rule += QStringLiteral(", until=datetime(%1, %2, %3)").arg(until.year()).arg(until.month()).arg(until.day());
        }
        input += rule + QStringLiteral(")\n");
    }
    // Prints one line for each input line. runPythonReference drops empty lines, so every case
    // needs at least one date, or the later lines would no longer match their cases.
    const QString script = QStringLiteral(R"(
import sys
from datetime import datetime
from dateutil.rrule import *
for line in sys.stdin:
    print(' '.join(d.strftime('%Y-%m-%d') for d in eval(line)))
)");
    const std::optional<QStringList> lines =
        lx_objects_test::runPythonReference(QStringLiteral("dateutil.rrule"), script, input);
    if (!lines)
        GTEST_SKIP() << "python3-dateutil is not installed";
    // A script that fails gives a single line starting with "error:", so it ends up here and its
    // text is printed.
    ASSERT_EQ(lines->size(), int(cases.size())) << lines->join(QLatin1Char('\n')).toStdString();

    AstronomicalEventCalculator calculator;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EventSeries series;
        series.baseExtent.setStartDate(c.first);
        series.baseExtent.setStartTime(QTime(9, 0));
        series.baseExtent.setDuration(60);
        series.rule = c.rule;
        series.recurrenceEnd = c.end;
        QStringList ours;
        for (const QDate& date : series.occurrenceDates(QDate(), c.to, -1, calculator))
            ours << date.toString(Qt::ISODate);
        // Joined into one string, so a missing, extra or misplaced date fails with both full lists
        // in view.
        EXPECT_EQ(ours.join(QLatin1Char(' ')).toStdString(), lines->at(int(i)).toStdString()) << c.what;
    }
}

} // namespace recurrence_reference_test
