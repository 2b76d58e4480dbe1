/*
 * Turns dates into one-bit day, month and week flags, steps through sets of such flags and puts
 * names to the scheduling enums. Matching a weekday is then a mask against a rule's day set. Enum
 * values index constant name tables whose texts are translated at each call, while two more tables
 * convert between astronomical types and tag kinds. The free functions keep no state between
 * calls; RecurrenceEnd and DateRange hold theirs in the object.
 */
#include "event/scheduling_types.h"

#include <array>
#include <bit>

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace Scheduling {

QString schedulingTr(const char* sourceText, const char* disambiguation, int n)
{
    // The context has to equal the one in the QT_TRANSLATE_NOOP entries, otherwise the lookup
    // finds nothing and returns the source text.
    return QCoreApplication::translate("Scheduling", sourceText, disambiguation, n);
}

namespace scheduling_types_detail {

// The display-name tables: source text by value, translated on use.
constexpr std::array<const char*, 4> kEventEndTypeNames = {
    QT_TRANSLATE_NOOP("Scheduling", "Duration"),
    QT_TRANSLATE_NOOP("Scheduling", "Date and Time"),
    QT_TRANSLATE_NOOP("Scheduling", "Astronomical Event"),
    QT_TRANSLATE_NOOP("Scheduling", "Auto"),
};

constexpr std::array<const char*, 8> kRecurrenceTypeNames = {
    QT_TRANSLATE_NOOP("Scheduling", "Once"),
    QT_TRANSLATE_NOOP("Scheduling", "Daily"),
    QT_TRANSLATE_NOOP("Scheduling", "Weekly"),
    QT_TRANSLATE_NOOP("Scheduling", "Monthly (by day)"),
    QT_TRANSLATE_NOOP("Scheduling", "Monthly (by date)"),
    QT_TRANSLATE_NOOP("Scheduling", "Yearly"),
    QT_TRANSLATE_NOOP("Scheduling", "Yearly (by date)"),
    QT_TRANSLATE_NOOP("Scheduling", "Yearly (by day)"),
};

constexpr std::array<const char*, 3> kRecurrenceEndTypeNames = {
    QT_TRANSLATE_NOOP("Scheduling", "Date"),
    QT_TRANSLATE_NOOP("Scheduling", "Number of times"),
    QT_TRANSLATE_NOOP("Scheduling", "Recur forever"),
};

constexpr std::array<const char*, 6> kAstroTypeNames = {
    QT_TRANSLATE_NOOP("Scheduling", "Nautical dawn"),
    QT_TRANSLATE_NOOP("Scheduling", "Civil dawn"),
    QT_TRANSLATE_NOOP("Scheduling", "Sunrise"),
    QT_TRANSLATE_NOOP("Scheduling", "Sunset"),
    QT_TRANSLATE_NOOP("Scheduling", "Civil dusk"),
    QT_TRANSLATE_NOOP("Scheduling", "Nautical dusk"),
};

constexpr std::array<const char*, 5> kWeekFlagNames = {
    QT_TRANSLATE_NOOP("Scheduling", "First"),
    QT_TRANSLATE_NOOP("Scheduling", "Second"),
    QT_TRANSLATE_NOOP("Scheduling", "Third"),
    QT_TRANSLATE_NOOP("Scheduling", "Fourth"),
    QT_TRANSLATE_NOOP("Scheduling", "Last"),
};

// An index past the table gives a null string, so callers may cast an unchecked stored value to
// unsigned.
template <std::size_t N>
QString nameAt(const std::array<const char*, N>& table, unsigned index)
{
    if (index >= N)
        return {};
    return schedulingTr(table[index]);
}

// Astronomical tag kind -> AstroType, by kind 0..6.
constexpr std::array<AstroType, 7> kAstroTypeOfTagKind = {
    AstroType::Sunrise,   AstroType::Sunset,      AstroType::None,         AstroType::CivilDawn,
    AstroType::CivilDusk, AstroType::NauticalDawn, AstroType::NauticalDusk,
};

// AstroType -> astronomical tag kind, by type 0..5; anything else is Fixed time (2).
constexpr std::array<int, 6> kTagKindOfAstroType = {5, 3, 0, 1, 4, 6};
constexpr int kFixedTimeTagKind = 2;

} // namespace scheduling_types_detail

void RecurrenceEnd::setType(RecurrenceEndType type)
{
    // Setting the current type again must keep its count or date, hence the early return.
    if (type == m_type)
        return;
    m_type = type;
    if (type == RecurrenceEndType::NumberOfTimes)
        m_count = -1;
    else if (type == RecurrenceEndType::Date)
        m_date = QDate();
}

void RecurrenceEnd::setCount(int32_t count)
{
    m_type = RecurrenceEndType::NumberOfTimes;
    m_count = count;
}

void RecurrenceEnd::setDate(const QDate& date)
{
    m_type = RecurrenceEndType::Date;
    m_date = date;
}

bool RecurrenceEnd::operator==(const RecurrenceEnd& other) const
{
    // Comparing through the accessors hides a count or date left over from an earlier type, so two
    // ends that recur forever are equal whatever they held before.
    return m_type == other.m_type && count() == other.count() && date() == other.date();
}

bool DateRange::contains(const QDate& date) const
{
    return from.isValid() && to.isValid() && from <= to && date >= from && date <= to;
}

void DateRange::read(InStream& in)
{
    in >> from >> to;
}

void DateRange::write(OutStream& out) const
{
    out << from << to;
}

DayFlags dayFlagOfDate(const QDate& date)
{
    if (date.isNull())
        return 0;
    return DayFlags(1u << (date.dayOfWeek() - 1));
}

MonthFlags monthFlagOfDate(const QDate& date)
{
    if (!date.isValid())
        return 0;
    return MonthFlags(1u << (date.month() - 1));
}

WeekFlags weekFlagsOfDate(const QDate& date)
{
    if (date.isNull())
        return 0;
    // Day 22 of a 28-day February gives 21 / 7 = 3, the Fourth bit, and with 6 days left also
    // Last.
    WeekFlags flags = WeekFlags(1u << ((date.day() - 1) / 7));
    if (date.daysInMonth() - date.day() < 7)
        flags |= LastWeek;
    return flags;
}

bool dayMatches(const QDate& date, DayFlags days)
{
    return (dayFlagOfDate(date) & days) != 0;
}

// Days 29 to 31 match only through LastWeek, as FourthWeek stops at 28. A null date fails the
// weekday test first.
bool monthlyByDayMatches(const QDate& date, DayFlags days, WeekFlags weeks)
{
    if (!dayMatches(date, days))
        return false;
    const int day = date.day();
    return ((weeks & FirstWeek) && day <= 7) || ((weeks & SecondWeek) && day >= 8 && day <= 14)
        || ((weeks & ThirdWeek) && day >= 15 && day <= 21) || ((weeks & FourthWeek) && day >= 22 && day <= 28)
        || ((weeks & LastWeek) && date.daysInMonth() - day < 7);
}

bool isEveryNthDay(const QDate& date, const QDate& first, int n)
{
    // A remainder by zero is undefined, so an interval of 0 matches no date.
    if (n == 0)
        return false;
    // Dates before first match too: a gap of -6 days with n = 3 leaves 0. A caller that wants none
    // before the start has to check that itself.
    return first.daysTo(date) % n == 0;
}

DayFlags nextDayFlag(DayFlags days, DayFlags current)
{
    const unsigned set = days & 0x7F;
    if (set == 0)
        return 0;
    // For a single-bit current the mask clears that bit and those below it. With Monday, Wednesday
    // and Friday (0x15) and current 0x04, 0x07 is cleared and 0x10 remains; with current 0x10
    // nothing remains and the whole set is used again.
    const unsigned above = current == 0 ? set : set & ~((unsigned(current) << 1) - 1) & ~unsigned(current);
    const unsigned pick = above != 0 ? above : set;
    // A value ANDed with its two's complement keeps just the lowest set bit: 0x14 gives 0x04.
    return DayFlags(pick & (~pick + 1));
}

MonthFlags nextMonthFlag(MonthFlags months, MonthFlags current)
{
    const unsigned set = months;
    const unsigned above = current == 0 ? set : set & ~((unsigned(current) << 1) - 1);
    // With nothing above current this is 0 & 0, so the caller sees 0 and can move on to the next
    // year.
    return MonthFlags(above & (~above + 1));
}

int dayOfWeekFromFlag(DayFlags flag)
{
    // 7 lies outside the indexes 0 to 6 and stands for no day here, whereas dayFlagsFromIndex
    // takes 7 as the full week.
    if (flag == 0)
        return 7;
    const int highest = std::bit_width(unsigned(flag)) - 1;
    // Of several bits the highest counts. Sunday, bit 6, becomes 7 % 7 = 0 and Monday, bit 0,
    // becomes 1.
    return (highest + 1) % 7;
}

// The order follows the bits, so Sunday comes last despite its index 0: 0x41 gives 1, 0.
std::vector<int> dayIndexesOfFlags(DayFlags days)
{
    std::vector<int> indexes;
    for (int bit = 0; bit < 8; ++bit) {
        if (days & (1u << bit))
            indexes.push_back((bit + 1) % 7);
    }
    return indexes;
}

DayFlags dayFlagsFromIndex(int index)
{
    // Adding 6 modulo 7 undoes the shift to Sunday as 0: index 0 gives bit 6, index 1 gives bit 0.
    if (index >= 0 && index <= 6)
        return DayFlags(1u << ((index + 6) % 7));
    if (index == 7)
        return 0x7F;
    return 0;
}

QString eventEndTypeName(EventEndType type)
{
    using namespace scheduling_types_detail;
    // Values above Auto are shown as Auto, unlike recurrenceTypeName, which gives an empty name
    // for an unknown value.
    return nameAt(kEventEndTypeNames, std::min<unsigned>(unsigned(type), 3));
}

QString recurrenceTypeName(RecurrenceType type)
{
    return scheduling_types_detail::nameAt(scheduling_types_detail::kRecurrenceTypeNames, unsigned(type));
}

QString recurrenceEndTypeName(RecurrenceEndType type)
{
    using namespace scheduling_types_detail;
    return nameAt(kRecurrenceEndTypeNames, std::min<unsigned>(unsigned(type), 2));
}

QString astroTypeName(AstroType type)
{
    // None is 6, one past the table, and so has an empty name.
    return scheduling_types_detail::nameAt(scheduling_types_detail::kAstroTypeNames, unsigned(type));
}

QString weekFlagName(WeekFlags flag)
{
    // A set of several weeks has no single name, and countr_zero would silently pick its lowest
    // bit.
    if (!std::has_single_bit(unsigned(flag)))
        return {};
    return scheduling_types_detail::nameAt(scheduling_types_detail::kWeekFlagNames,
                                           unsigned(std::countr_zero(unsigned(flag))));
}

QString dayNameOfFlag(DayFlags flag)
{
    const unsigned days = flag & 0x7F;
    if (days == 0)
        return {};
    // bit_width turns bit 0 to 6 into 1 to 7, the numbering QLocale uses from Monday to Sunday. Of
    // several days the latest in the week is named.
    return QLocale::system().dayName(std::bit_width(days));
}

AstroType astroTypeFromAstronomicalEvent(int astronomicalEvent)
{
    using namespace scheduling_types_detail;
    if (astronomicalEvent < 0 || astronomicalEvent >= int(kAstroTypeOfTagKind.size()))
        return AstroType::None;
    return kAstroTypeOfTagKind[std::size_t(astronomicalEvent)];
}

AstroTime astroTimeFromAstronomicalEvent(int astronomicalEvent, int64_t offsetSeconds)
{
    // Fixed time and unknown kinds give None but keep the offset, so test the result with isNone()
    // rather than comparing it with AstroTime::none().
    return AstroTime{astroTypeFromAstronomicalEvent(astronomicalEvent), offsetSeconds};
}

int astronomicalEventFromAstroType(AstroType type)
{
    using namespace scheduling_types_detail;
    if (unsigned(type) >= kTagKindOfAstroType.size())
        return kFixedTimeTagKind;
    return kTagKindOfAstroType[unsigned(type)];
}

int daysSpanned(const QDateTime& start, const QDateTime& end)
{
    int days = int(start.date().daysTo(end.date()));
    // From the 1st at 22:00 to the 3rd at 00:00 the dates differ by 2, and the result is 1.
    if (end.time() == QTime(0, 0))
        --days;
    return days;
}

void registerSchedulingMetaTypes()
{
    // Code that looks a type up by name, such as a queued connection, needs these registrations to
    // have run first.
    qRegisterMetaType<RecurrenceRule>("Scheduling::RecurrenceRule");
    qRegisterMetaType<AstroTime>("Scheduling::AstroTime");
    qRegisterMetaType<DateRange>("Scheduling::DateRange");
    qRegisterMetaType<std::vector<DateRange>>("std::vector<Scheduling::DateRange>");
    qRegisterMetaType<AstroType>("Scheduling::AstroType");
    qRegisterMetaType<TimeType>("Scheduling::TimeType");
    qRegisterMetaType<EventEndType>("Scheduling::EventEndType");
    qRegisterMetaType<RecurrenceEndType>("Scheduling::RecurrenceEndType");
    qRegisterMetaType<RecurrenceType>("Scheduling::RecurrenceType");
    // The day and week sets are plain bytes; the names let them travel under their own.
    qRegisterMetaType<DayFlags>("Scheduling::DayFlags");
    qRegisterMetaType<WeekFlags>("Scheduling::WeekFlags");
}

} // namespace Scheduling
