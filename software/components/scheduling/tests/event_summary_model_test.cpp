/*
 * Runs the summary model on a subclass whose event sits in public members, so a test sets the
 * fields and reads the row texts back. Explicit formats fix the dates and times compared as
 * literals, while names of days, weeks and the sunset are fetched at run time, so the expected
 * texts follow the machine's locale. A signal spy shows which rows a format change announces.
 */
#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "model/event_summary_model.h"

using namespace Scheduling;

namespace {

// A summary of an event held in plain members.
class FixedSummary : public EventSummaryModel
{
public:
    // The getters read the members at each call, and changing a member emits nothing; the tests
    // query again to see it.
    Extent extent() const override { return m_extent; }
    RecurrenceRule recurrenceRule() const override { return m_rule; }
    RecurrenceEnd recurrenceEnd() const override { return m_end; }
    QString taskText() const override { return QStringLiteral("Activate Evening in Lobby"); }
    QString automaticEndText() const override { return QStringLiteral("When the next event starts"); }
    bool hasEvent() const override { return m_hasEvent; }

    Extent m_extent;
    RecurrenceRule m_rule;
    RecurrenceEnd m_end;
    bool m_hasEvent = true;
};

QString shortDate(const QDate& date)
{
    // Mirrors what dateText does when no date format is set.
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

} // namespace

TEST(EventSummaryModelTest, PassesTheItemModelTester)
{
    FixedSummary model;
    model.m_extent.setStartDate(QDate(2024, 6, 3));
    model.m_extent.setStartTime(QTime(18, 30));
    model.m_extent.setDuration(3600);
    // Fatal mode aborts on the first broken model rule, so the tester needs no expectations of its
    // own here.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 4);
    // With the tester attached, the dataChanged signals of both setters are checked too.
    model.setDateFormat(QStringLiteral("yyyy-MM-dd"));
    model.setTimeFormat(QStringLiteral("HH:mm"));
}

TEST(EventSummaryModelTest, RolesLabelsAndRowTexts)
{
    FixedSummary model;
    model.setDateFormat(QStringLiteral("yyyy-MM-dd"));
    model.setTimeFormat(QStringLiteral("HH:mm"));
    model.m_extent.setStartDate(QDate(2024, 6, 3));
    model.m_extent.setStartTime(QTime(18, 30));
    // This is 86400 + 3600 + 60 + 1, so each unit of the duration text appears once.
    model.m_extent.setDuration(90061);
    const QModelIndex start = model.index(1);
    EXPECT_EQ(model.data(start).toString(), "Start: 2024-06-03 at 18:30");
    // Written as numbers, 256 to 258 pin the role values as well as what they return.
    EXPECT_EQ(model.data(start, 256).value<EventSummaryProperty>(), EventSummaryProperty::Start);
    EXPECT_EQ(model.data(start, 256).toInt(), int(EventSummaryProperty::Start));
    EXPECT_EQ(model.data(start, 257).toString(), "Start");
    EXPECT_EQ(model.data(start, 258).toString(), "2024-06-03 at 18:30");
    EXPECT_FALSE(model.data(start, Qt::ToolTipRole).isValid());
    EXPECT_EQ(model.data(model.index(0), 258).toString(), "Activate Evening in Lobby");
    // No translator is installed, so the plural marker "(s)" stays in the text as written.
    EXPECT_EQ(model.data(model.index(2), 258).toString(),
              "After 1 day(s), 1 hour(s), 1 minute(s) and 1 second(s)");
    EXPECT_EQ(model.data(model.index(3), 257).toString(), "Recurrence");
    EXPECT_EQ(EventSummaryModel::propertyOf(model.index(3)), EventSummaryProperty::Recurrence);

    model.m_hasEvent = false;
    // The same index is still valid; the missing event alone empties it.
    EXPECT_FALSE(model.data(start).isValid());
}

TEST(EventSummaryModelTest, AstronomicalStartTexts)
{
    FixedSummary model;
    model.setDateFormat(QStringLiteral("yyyy-MM-dd"));
    const QString sunset = astroTypeName(AstroType::Sunset).toLower();
    struct Row
    {
        QDate date;
        int64_t offset;
        QString expected;
    };
    // Offsets are in seconds. -900 is 15 minutes before, while -30 is less than a minute and is
    // expected to read as exactly at sunset. Each wording appears with and without a date.
    const Row rows[] = {
        {QDate(2024, 6, 3), -900, QString("2024-06-03, 15 minute(s) before %1").arg(sunset)},
        {QDate(), -900, QString("15 minute(s) before %1").arg(sunset)},
        {QDate(2024, 6, 3), -30, QString("2024-06-03 at %1").arg(sunset)},
        {QDate(), 0, QString("At %1").arg(sunset)},
        {QDate(2024, 6, 3), 600, QString("2024-06-03, 10 minute(s) after %1").arg(sunset)},
        {QDate(), 60, QString("1 minute(s) after %1").arg(sunset)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(model.startText(row.date, AstroTime{AstroType::Sunset, row.offset}), row.expected)
            << row.offset << " " << row.date.toString().toStdString();
}

TEST(EventSummaryModelTest, DurationAndListTexts)
{
    EXPECT_EQ(EventSummaryModel::durationText(3600), "After 1 hour(s)");
    EXPECT_EQ(EventSummaryModel::durationText(0), "After ");
    // Two days and 120 seconds: the hours between are zero and drop out.
    EXPECT_EQ(EventSummaryModel::durationText(172800 + 120), "After 2 day(s) and 2 minute(s)");
    EXPECT_EQ(EventSummaryModel::joinList({}), "");
    EXPECT_EQ(EventSummaryModel::joinList({"a"}), "a");
    EXPECT_EQ(EventSummaryModel::joinList({"a", "b", "c"}), "a, b and c");
}

TEST(EventSummaryModelTest, TimeTextDropsTheMissingPart)
{
    FixedSummary model;
    model.setDateFormat(QStringLiteral("yyyy-MM-dd"));
    model.setTimeFormat(QStringLiteral("HH:mm"));
    EXPECT_EQ(model.timeText(QDate(2024, 6, 3), QTime()), "2024-06-03");
    EXPECT_EQ(model.timeText(QDate(), QTime(7, 5)), "07:05");
    EXPECT_EQ(model.timeText(QDate(), QTime()), "");
    model.setDateFormat(QString());
    EXPECT_EQ(model.dateText(QDate(2024, 6, 3)), shortDate(QDate(2024, 6, 3)));
}

TEST(EventSummaryModelTest, RecurrenceTexts)
{
    const QLocale locale = QLocale::system();
    // QLocale numbers the days from Monday as 1 to Sunday as 7.
    const QString monday = locale.dayName(1), tuesday = locale.dayName(2), wednesday = locale.dayName(3),
                  friday = locale.dayName(5);
    const QString first = weekFlagName(FirstWeek), last = weekFlagName(LastWeek);
    // Sets only type and frequency, so anything else a type needs is left out unless a later line
    // adds it.
    auto ruleOf = [](RecurrenceType type, uint16_t frequency = 1) {
        RecurrenceRule rule;
        rule.setType(type);
        rule.setFrequency(frequency);
        return rule;
    };
    // Left at its defaults, it is expected to add no ending to the sentence.
    RecurrenceEnd neverEnds;
    RecurrenceEnd byCount;
    byCount.setType(RecurrenceEndType::NumberOfTimes);
    byCount.setCount(5);
    RecurrenceEnd byDate;
    byDate.setType(RecurrenceEndType::Date);
    byDate.setDate(QDate(2024, 12, 31));

    RecurrenceRule weekly = ruleOf(RecurrenceType::Weekly);
    weekly.setWeeklyDays(Monday | Wednesday | Friday);
    RecurrenceRule monthlyByDay = ruleOf(RecurrenceType::MonthlyByDay);
    monthlyByDay.setMonthlyByDay(Tuesday, FirstWeek | LastWeek);
    RecurrenceRule monthlyByDate = ruleOf(RecurrenceType::MonthlyByDate);
    monthlyByDate.setDayOfMonth(15);
    RecurrenceRule yearlyByDate;
    // This rule is expected to give an empty text, unlike the rules whose type is set to Yearly.
    yearlyByDate.setYearlyByDate(0x001, 1);
    RecurrenceRule invalidMonthly = ruleOf(RecurrenceType::MonthlyByDate);

    struct Row
    {
        RecurrenceRule rule;
        RecurrenceEnd end;
        QString expected;
    };
    const Row rows[] = {
        {ruleOf(RecurrenceType::Once), neverEnds, "No recurrence"},
        {ruleOf(RecurrenceType::Daily, 2), neverEnds, "Every 2 day(s)"},
        {ruleOf(RecurrenceType::Daily, 3), byCount, "Every 3 day(s), stopping after 5 recurrence(s)"},
        {ruleOf(RecurrenceType::Daily), byDate, "Every 1 day(s) until 2024-12-31"},
        {weekly, neverEnds, QString("Every %1, %2 and %3").arg(monday, wednesday, friday)},
        {weekly, byDate, QString("Every %1, %2 and %3 until 2024-12-31").arg(monday, wednesday, friday)},
        {monthlyByDay, neverEnds, QString("On the %1 and %2 %3 of every month").arg(first, last, tuesday)},
        {monthlyByDate, byCount, "On day 15 of every month, stopping after 5 recurrence(s)"},
        {ruleOf(RecurrenceType::Yearly), neverEnds, "Every year"},
        {ruleOf(RecurrenceType::Yearly), byDate, "Every year until 2024-12-31"},
        {yearlyByDate, neverEnds, ""},
        {invalidMonthly, neverEnds, ""},
    };
    FixedSummary model;
    model.setDateFormat(QStringLiteral("yyyy-MM-dd"));
    for (const Row& row : rows) {
        // One model serves all rows, because the text is built anew from the members on each call.
        model.m_rule = row.rule;
        model.m_end = row.end;
        EXPECT_EQ(model.recurrenceText(), row.expected) << row.expected.toStdString();
    }
}

TEST(EventSummaryModelTest, FormatChangesAnnounceTheRowsThatUseThem)
{
    FixedSummary model;
    QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
    model.setDateFormat(QStringLiteral("dd.MM.yyyy"));
    ASSERT_EQ(spy.count(), 1);
    // Argument 1 of the signal is the bottom right index. The default recurrence end has no date,
    // so the change ends at row 2.
    EXPECT_EQ(spy.at(0).at(1).value<QModelIndex>().row(), 2);
    model.setDateFormat(QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(spy.count(), 1) << "an unchanged format announces nothing";

    // An end date puts a date into the recurrence row, so the next change has to reach row 3.
    model.m_end.setType(RecurrenceEndType::Date);
    model.m_end.setDate(QDate(2025, 1, 1));
    model.setDateFormat(QStringLiteral("yyyy"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(1).value<QModelIndex>().row(), 3);
    // The label and property roles do not depend on a format and are left out.
    const auto roles = spy.at(1).at(2).value<QList<int>>();
    EXPECT_EQ(roles, (QList<int>{Qt::DisplayRole, 258}));

    model.setTimeFormat(QStringLiteral("HH"));
    ASSERT_EQ(spy.count(), 3);
    // Rows 1 and 2 only, although the recurrence still ends on a date: that row holds no time.
    EXPECT_EQ(spy.at(2).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(spy.at(2).at(1).value<QModelIndex>().row(), 2);

    model.m_hasEvent = false;
    // The format is stored, but without an event there is no text to announce.
    model.setTimeFormat(QStringLiteral("mm"));
    EXPECT_EQ(spy.count(), 3);
}

TEST(EventSummaryModelTest, ActivationText)
{
    // A missing target wins over a given place.
    EXPECT_EQ(EventSummaryModel::activationText("", "Lobby"), "Data unavailable");
    EXPECT_EQ(EventSummaryModel::activationText("Evening", ""), "Evening");
    EXPECT_EQ(EventSummaryModel::activationText("Evening", "Lobby"), "Activate Evening in Lobby");
}
