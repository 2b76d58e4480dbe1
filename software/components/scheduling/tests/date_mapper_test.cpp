/*
 * Checks the date mappers against hand-worked calendar dates, then the geometry and piece queries
 * of a view item and the text of a date range. Week and month layouts depend on the default
 * locale, so their tests put a LocaleScope on the stack before building a mapper. Two fixed
 * locales, one starting on Monday and one on Sunday, keep those results apart from the machine's
 * settings.
 */
#include <gtest/gtest.h>

#include <QtCore/QLocale>

#include "model/date_mapper.h"
#include "model/view_item.h"

using namespace Scheduling;

namespace {

// Sets the default locale for one test and restores it afterwards.
class LocaleScope
{
public:
    // The member initialiser saves the old default before the body replaces it; the other way
    // round the new locale would be saved.
    explicit LocaleScope(const QLocale& locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

const QLocale kMondayFirst(QLocale::English, QLocale::UnitedKingdom);
const QLocale kSundayFirst(QLocale::English, QLocale::UnitedStates);

} // namespace

TEST(DateMapperTest, WeekStartsOnTheLocalesFirstDay)
{
    struct Row
    {
        QLocale locale;
        QDate given;
        QDate first;
        QDate last;
    };
    // 9 June 2024 is a Sunday: it closes the week when Monday is first and opens it when Sunday
    // is. The other rows give the first and the last day of a week as input.
    const Row rows[] = {
        {kMondayFirst, QDate(2024, 6, 9), QDate(2024, 6, 3), QDate(2024, 6, 9)},
        {kSundayFirst, QDate(2024, 6, 9), QDate(2024, 6, 9), QDate(2024, 6, 15)},
        {kMondayFirst, QDate(2024, 6, 3), QDate(2024, 6, 3), QDate(2024, 6, 9)},
        {kSundayFirst, QDate(2024, 6, 8), QDate(2024, 6, 2), QDate(2024, 6, 8)},
    };
    for (const Row& row : rows) {
        LocaleScope scope(row.locale);
        // Starts without a week, so the first setDate has to report a move.
        FullWeekDateMapper mapper;
        EXPECT_TRUE(mapper.setDate(row.given)) << row.given.toString().toStdString();
        EXPECT_EQ(mapper.firstDate(), row.first) << row.given.toString().toStdString();
        EXPECT_EQ(mapper.lastDate(), row.last);
        EXPECT_EQ(mapper.dateCount(), 7);
        EXPECT_FALSE(mapper.setDate(row.last)) << "a date already shown does not move the week";
    }
}

TEST(DateMapperTest, MonthLayoutInWholeWeeks)
{
    LocaleScope scope(kMondayFirst);
    // February 2021 has 28 days and starts on a Monday, so it fills four weeks with no days of
    // other months.
    WeekAlignedMonthDateMapper mapper(QDate(2021, 2, 10));
    EXPECT_EQ(mapper.firstDate(), QDate(2021, 2, 1));
    EXPECT_EQ(mapper.lastDate(), QDate(2021, 2, 28));
    EXPECT_EQ(mapper.dateCount(), 28);
    mapper.setSixWeeks(true);
    EXPECT_EQ(mapper.dateCount(), 42);
    // The first date stays 1 February; 41 days later is 14 March.
    EXPECT_EQ(mapper.lastDate(), QDate(2021, 3, 14));

    // June 2024 starts on a Saturday: five leading days, 35 dates.
    WeekAlignedMonthDateMapper june(QDate(2024, 6, 1));
    EXPECT_EQ(june.firstDate(), QDate(2024, 5, 27));
    EXPECT_EQ(june.lastDate(), QDate(2024, 6, 30));
    EXPECT_EQ(june.dateCount(), 35);
    // May 2024 starts on a Wednesday: two leading days, 31 of its own and two trailing make 35.
    WeekAlignedMonthDateMapper may(QDate(2024, 5, 15));
    EXPECT_EQ(may.firstDate(), QDate(2024, 4, 29));
    EXPECT_EQ(may.lastDate(), QDate(2024, 6, 2));
    EXPECT_EQ(may.dateCount(), 35);
}

TEST(DateMapperTest, VisibleRuleAndPeriodRuleDiffer)
{
    LocaleScope scope(kMondayFirst);
    WeekAlignedMonthDateMapper mapper(QDate(2024, 5, 15));
    // 2 June is shown as a trailing day of May.
    EXPECT_FALSE(mapper.setDate(QDate(2024, 6, 2)));
    EXPECT_EQ(mapper.month(), 5);
    EXPECT_FALSE(mapper.isInPeriod(QDate(2024, 6, 2)));
    // The same date now moves the layout, because this call asks about the month and not about
    // what is shown.
    EXPECT_TRUE(mapper.setPeriodDate(QDate(2024, 6, 2)));
    EXPECT_EQ(mapper.month(), 6);
    EXPECT_FALSE(mapper.setPeriodDate(QDate(2024, 6, 30)));
    EXPECT_FALSE(mapper.setDate(QDate()));
    EXPECT_FALSE(mapper.setPeriodDate(QDate()));
}

TEST(DateMapperTest, MidnightCoversThePreviousDay)
{
    LocaleScope scope(kMondayFirst);
    FullWeekDateMapper mapper(QDate(2024, 6, 5));
    ASSERT_EQ(mapper.lastDate(), QDate(2024, 6, 9));
    // The last shown day is 9 June, so the midnight that ends it is still covered; one minute
    // later is not.
    EXPECT_TRUE(mapper.coversDateTime(QDateTime(QDate(2024, 6, 10), QTime(0, 0), Qt::UTC)));
    EXPECT_FALSE(mapper.coversDateTime(QDateTime(QDate(2024, 6, 10), QTime(0, 1), Qt::UTC)));
    EXPECT_TRUE(mapper.coversDateTime(QDateTime(QDate(2024, 6, 3), QTime(0, 0), Qt::UTC)));
    EXPECT_FALSE(mapper.coversDateTime(QDateTime(QDate(2024, 6, 2), QTime(12, 0), Qt::UTC)));
}

TEST(DateMapperTest, IndexAndNextDate)
{
    DayDateMapper day(QDate(2024, 6, 5));
    // The index counts from the first date and does not stop at the edges of the run.
    EXPECT_EQ(day.indexOf(QDate(2024, 6, 3)), std::optional<int>(-2));
    EXPECT_EQ(day.indexOf(QDate(2024, 6, 5)), std::optional<int>(0));
    EXPECT_EQ(day.indexOf(QDate()), std::nullopt);
    EXPECT_EQ(day.nextDate(QDate(2024, 6, 1)), QDate(2024, 6, 5));
    EXPECT_FALSE(day.nextDate(QDate(2024, 6, 5)).isValid());
    EXPECT_FALSE(day.setDate(QDate(2024, 6, 5)));
    // For a day the period is the run, so this goes through setDate and moves to 6 June.
    EXPECT_TRUE(day.setPeriodDate(QDate(2024, 6, 6)));

    // Needed only from here: a day mapper never looks at the locale.
    LocaleScope scope(kMondayFirst);
    FullWeekDateMapper week(QDate(2024, 6, 5));
    EXPECT_EQ(week.nextDate(QDate(2024, 6, 3)), QDate(2024, 6, 4));
    EXPECT_EQ(week.nextDate(QDate(2024, 6, 8)), QDate(2024, 6, 9));
    EXPECT_FALSE(week.nextDate(QDate(2024, 6, 9)).isValid());
}

TEST(DateMapperTest, NullMapperHasNoDates)
{
    NullDateMapper mapper;
    EXPECT_EQ(mapper.dateCount(), 0);
    EXPECT_FALSE(mapper.contains(QDate(2024, 1, 1)));
    EXPECT_FALSE(mapper.firstDate().isValid());
    EXPECT_FALSE(mapper.nextDate(QDate(2024, 1, 1)).isValid());
    EXPECT_FALSE(mapper.setDate(QDate(2024, 1, 1)));
    EXPECT_FALSE(mapper.setPeriodDate(QDate(2024, 1, 1)));
    EXPECT_EQ(mapper.indexOf(QDate(2024, 1, 1)), std::nullopt);
    // Midnight also tries the day before, which a mapper with no dates rejects as well.
    EXPECT_FALSE(mapper.coversDateTime(QDateTime(QDate(2024, 1, 2), QTime(0, 0), Qt::UTC)));
}

TEST(ViewItemTest, QueriesFollowOrientationAndPieceKind)
{
    const Instance instance(3, QDateTime(QDate(2024, 6, 3), QTime(9, 0), Qt::UTC), 3600);
    // Read vertically this is column 2 from 540 to 600; read horizontally, the length extends x
    // instead and the item runs from 2 to 62.
    Views::Item item(2, 540, 60, instance, Views::Item::FirstPiece);
    EXPECT_EQ(item.rect(2), QRect(2, 540, 1, 60));
    EXPECT_EQ(item.rect(1), QRect(2, 540, 60, 1));
    EXPECT_EQ(item.startAlong(2), 540);
    EXPECT_EQ(item.endAlong(2), 600);
    EXPECT_EQ(item.startAlong(1), 2);
    // The far corner is x + 1 and y + 60. QRect::right and bottom are one lower, so contains adds
    // width and height itself.
    EXPECT_TRUE(item.contains(QPoint(3, 600), 2)) << "edges are included";
    EXPECT_FALSE(item.contains(QPoint(3, 601), 2));
    EXPECT_EQ(item.instanceStart(), instance.start);
    EXPECT_EQ(item.instanceDuration(), 3600);
    EXPECT_FALSE(Views::Item().instanceStart().isValid());
    EXPECT_EQ(Views::Item().instanceDuration(), 0);

    struct Row
    {
        int kind;
        bool start, end;
    };
    // Columns are the piece kind and whether it holds the start and the end of its instance; only
    // the middle piece holds neither.
    for (const Row row : {Row{0, true, true}, Row{1, true, true}, Row{2, true, false}, Row{3, false, false}, Row{4, false, true}}) {
        item.pieceKind = row.kind;
        EXPECT_EQ(item.showsStart(), row.start) << row.kind;
        EXPECT_EQ(item.showsEnd(), row.end) << row.kind;
        EXPECT_EQ(Views::Item::openAfterVertical(row.kind, 2), row.kind == 2 || row.kind == 3);
        EXPECT_EQ(Views::Item::openBeforeVertical(row.kind, 2), row.kind == 3 || row.kind == 4);
        EXPECT_FALSE(Views::Item::openAfterVertical(row.kind, 1));
        EXPECT_EQ(Views::Item::openAfterHorizontal(row.kind, 1), row.kind == 2 || row.kind == 3);
        EXPECT_EQ(Views::Item::openBeforeHorizontal(row.kind, 1), row.kind == 3 || row.kind == 4);
    }
}

TEST(ViewItemTest, DateRangeTextJoinsBothDates)
{
    const DateRange range(QDate(2024, 6, 3), QDate(2024, 6, 9));
    // Built from the same system locale, the expected text fits whatever format the machine uses.
    const QLocale locale = QLocale::system();
    EXPECT_EQ(dateRangeText(range, QLocale::ShortFormat),
              locale.toString(range.from, QLocale::ShortFormat) + "-" + locale.toString(range.to, QLocale::ShortFormat));
}
