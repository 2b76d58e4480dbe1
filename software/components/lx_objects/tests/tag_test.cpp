/*
 * Checks the tag classes: their stream bytes in current and older versions, and the day, time and
 * date rules of their setters and queries. The expected bytes are a shared prefix, kTagHex, plus a
 * tail written by hand for each kind, and namedTag makes objects whose common part matches that
 * prefix. Several tests make a sequence of calls on one object and check what each leaves behind,
 * so the order of the lines inside a test matters.
 */
#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "project_settings_test_support.h"
#include "tags/tag.h"

namespace tag_test {

constexpr uint32_t none = Archive::INVALID_OBJECT;

// Tag 5 "Open" with notes "n": the Tag form of the current version.
const char* const kTagHex = "01b9" "00000005" "00000008" "004f00700065006e" // UserObjectId 5 "Open"
                            "00000002" "006e";                                // notes "n"

// Fills the two members that kTagHex spells out. Change them together, because the byte
// comparisons put that prefix in front of each tail.
template <class T>
T namedTag()
{
    T tag;
    tag.userObjectId = UserObjectId(5, QStringLiteral("Open"));
    tag.notes = QStringLiteral("n");
    return tag;
}

// Takes the digits as text, so a prefix and a tail can be joined before they are decoded.
QByteArray hex(const QByteArray& text)
{
    return QByteArray::fromHex(text);
}

TEST(Tag, NewTagsAndTheirDefaults)
{
    const Tag tag;
    EXPECT_EQ(tag.userObjectId, UserObjectId());
    EXPECT_TRUE(tag.notes.isEmpty());
    EXPECT_EQ(AnnualEventTag().scheduleEventId, none);
    EXPECT_EQ(AstroOrActualTimeTag().scheduleEventId, none);
    // 2 stands for a fixed time, which is why isAstro is false for a new tag.
    EXPECT_EQ(AstroOrActualTimeTag().astronomicalEvent, 2);
    EXPECT_FALSE(AstroOrActualTimeTag().isAstro());
    EXPECT_EQ(DaysOfWeekTag().scheduleEventId, none);
    EXPECT_EQ(DaysOfWeekTag().days, 0u);
    EXPECT_TRUE(ComplexScheduleTag().scheduleEventIds.empty());
}

TEST(Tag, StreamFormsByteForByte)
{
    AnnualEventTag annual = namedTag<AnnualEventTag>();
    annual.day = 24;
    // setMonth and month count from 0, so 11 is December. storedMonth and the stream count from 1
    // and hold 12, or 0c.
    annual.setMonth(11);
    annual.scheduleEventId = 9;
    AstroOrActualTimeTag sunset = namedTag<AstroOrActualTimeTag>();
    sunset.setAstroEvent(uint8_t(AstronomicalEvent::Sunset));
    // Stored as a signed 16-bit number: 65536 - 30 = 65506, or ffe2.
    sunset.setAstroOffset(-30);
    AstroOrActualTimeTag fixed = namedTag<AstroOrActualTimeTag>();
    // Also switches the tag to fixed-time mode. The two bytes after the mode then hold hour and
    // minute, 12 and 1e in hex, where a sun event holds its offset.
    fixed.setActualTime(QTime(18, 30));
    fixed.scheduleEventId = 3;
    DaysOfWeekTag weekdays = namedTag<DaysOfWeekTag>();
    // One bit per weekday with Sunday as bit 0, so Monday to Friday give 2 + 4 + 8 + 16 + 32 = 62,
    // or 3e.
    weekdays.setDays({1, 2, 3, 4, 5}, true);
    // 0 is stored as an ordinary event id. No event is ffffffff, as in the sunset row.
    weekdays.scheduleEventId = 0;
    ComplexScheduleTag complex = namedTag<ComplexScheduleTag>();
    complex.scheduleEventIds = {4, 2};

    struct Row
    {
        // The unnamed plain tag in the first row lives as long as the array, because brace
        // initialisation binds it to this reference.
        const Archive::ObjectBase& tag;
        QByteArray tail;
        const char* what;
    };
    const Row rows[] = {
        {namedTag<Tag>(), "", "plain tag"},
        {annual, "18" "0c" "00000009", "24 December (month stored one-based), event 9"},
        {sunset, "01" "ffe2" "ffffffff", "sunset, 30 minutes before, no event"},
        {fixed, "02" "12" "1e" "00000003", "fixed time: hour 18, minute 30, event 3"},
        {weekdays, "0013" "3e" "00000000", "bit set of Monday to Friday, event 0"},
        {complex, "0006" "00000002" "00000004" "00000002", "vector of event ids"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray expected = hex(QByteArray(kTagHex) + row.tail);
        // Compared as hex text, so a failure prints readable digits.
        EXPECT_EQ(project_settings_test::bodyBytes(row.tag).toHex(), expected.toHex());

        // Back through the registry, and through the text form.
        std::unique_ptr<Archive::ObjectBase> read(Archive::TypeRegistry::create(row.tag.typeNumber()));
        ASSERT_NE(read, nullptr);
        // A true result also means that no bytes were left over, which the version 376 case in the
        // next test relies on.
        EXPECT_TRUE(lx_objects_test::readBinary(expected, currentStreamVersion, [&](InStream& in) { read->read(in); }));
        EXPECT_EQ(project_settings_test::bodyBytes(*read).toHex(), expected.toHex());
        // The stream function takes a shared pointer, and the row holds just a reference to a
        // local tag, so a clone is written instead.
        const std::shared_ptr<Archive::ObjectBase> written(row.tag.clone());
        std::shared_ptr<Archive::ObjectBase> text;
        lx_objects_test::textRoundTrip([&](OutStream& out) { writeStreamValue(out, written); },
                                       [&](InStream& in) { readStreamValue(in, text); });
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(project_settings_test::bodyBytes(*text).toHex(), expected.toHex());
    }
    EXPECT_EQ(annual.month(), 11);
    EXPECT_EQ(annual.storedMonth, 12);
}

TEST(Tag, OlderStreams)
{
    // Up to 375 a word followed the notes; from 363 the event id is stored.
    const Tag old375 = project_settings_test::readBody<Tag>(hex(QByteArray(kTagHex) + "deadbeef"), 375);
    EXPECT_EQ(old375.notes, QStringLiteral("n"));
    // The extra word is skipped on reading and does not come back on writing.
    EXPECT_EQ(project_settings_test::bodyBytes(old375), hex(kTagHex));
    // 376 is the first version without the extra word. The same bytes now leave four unread, and
    // readBinary reports false.
    Tag tag376;
    EXPECT_FALSE(lx_objects_test::readBinary(hex(QByteArray(kTagHex) + "deadbeef"), 376,
                                             [&](InStream& in) { tag376.read(in); }))
        << "a version-376 tag takes no word after its notes";

    // The streams below are of versions 362 and 363, both old enough to need the extra word
    // between the notes and the kind's own fields.
    const QByteArray tagWord = "00000000";
    // The tail 1d02 is day 29 and stored month 2, which month() gives as 1. The stream ends there,
    // so the event id stays none.
    const auto annual = project_settings_test::readBody<AnnualEventTag>(hex(kTagHex + tagWord + "1d02"), 362);
    EXPECT_EQ(annual.scheduleEventId, none);
    EXPECT_EQ(annual.day, 29);
    EXPECT_EQ(annual.month(), 1);
    // Mode 00 is sunrise, and the offset 0014 is 20 minutes.
    const auto astro = project_settings_test::readBody<AstroOrActualTimeTag>(hex(kTagHex + tagWord + "000014"), 362);
    EXPECT_EQ(astro.scheduleEventId, none);
    EXPECT_EQ(astro.astroOffset(), 20);
    // 41 has bits 0 and 6 set, which are Sunday and Saturday.
    const auto days = project_settings_test::readBody<DaysOfWeekTag>(hex(kTagHex + tagWord + "001341"), 362);
    EXPECT_EQ(days.scheduleEventId, none);
    EXPECT_EQ(days.days, 0x41u);
    const auto withId = project_settings_test::readBody<DaysOfWeekTag>(hex(kTagHex + tagWord + "00134100000007"), 363);
    EXPECT_EQ(withId.scheduleEventId, 7u);
}

TEST(Tag, ReadingTrustsTheStream)
{
    // Out-of-range values stay as read.
    const auto annual = project_settings_test::readBody<AnnualEventTag>(hex(QByteArray(kTagHex) + "00" "0d" "00000001"));
    EXPECT_EQ(annual.day, 0);
    EXPECT_EQ(annual.storedMonth, 13);
    const auto late = project_settings_test::readBody<AstroOrActualTimeTag>(hex(QByteArray(kTagHex) + "02" "19" "00" "00000001"));
    EXPECT_EQ(late.hour, 25);
    const auto unknown = project_settings_test::readBody<AstroOrActualTimeTag>(hex(QByteArray(kTagHex) + "09" "0005" "00000001"));
    // Any mode other than 2 counts as a sun event, even one without a name, so the two bytes after
    // it are read as an offset of 5 and not as hour 0, minute 5.
    EXPECT_EQ(unknown.astronomicalEvent, 9);
    EXPECT_TRUE(unknown.isAstro());
    EXPECT_EQ(unknown.astroOffset(), 5);
}

TEST(Tag, DaysOfWeekBitsBeyondSaturday)
{
    // Bit 7 of the stream byte is ignored; bits of the word above 6 stay as they were.
    DaysOfWeekTag tag;
    // Bit 8 is no weekday and has no place in the stream's single byte.
    tag.days = 0x100;
    EXPECT_TRUE(lx_objects_test::readBinary(hex(QByteArray(kTagHex) + "0013" "ff" "00000001"), currentStreamVersion,
                                            [&](InStream& in) { tag.read(in); }));
    // The byte ff loses bit 7 and becomes 7f. Bit 8 was set before and stays, so the word is 0x100
    // + 0x7f = 0x17f. Writing puts out the seven day bits alone.
    EXPECT_EQ(tag.days, 0x17Fu);
    EXPECT_EQ(project_settings_test::bodyBytes(tag), hex(QByteArray(kTagHex) + "0013" "7f" "00000001"));
}

TEST(Tag, DaysOfWeekIteration)
{
    DaysOfWeekTag tag;
    // 7 means that there is no further day, so a loop over the days runs while the result is below
    // 7.
    EXPECT_EQ(tag.firstDay(), 7);
    tag.setDays({6, 2, 9}, true); // 9 is no weekday
    // Bits 2 and 6 give 4 + 64 = 0x44. The 9 is left out without affecting the others.
    EXPECT_EQ(tag.days, 0x44u);
    EXPECT_TRUE(tag.hasDay(2));
    EXPECT_FALSE(tag.hasDay(3));
    EXPECT_FALSE(tag.hasDay(9));
    EXPECT_FALSE(tag.hasDay(-1));
    EXPECT_EQ(tag.firstDay(), 2);
    EXPECT_EQ(tag.nextDay(2), 6);
    EXPECT_EQ(tag.nextDay(6), 7);
    EXPECT_EQ(tag.nextDay(7), 7);
    // Setting day 7 does nothing. Clearing Tuesday then leaves Saturday alone, 0x40.
    tag.setDay(7, true);
    tag.setDay(2, false);
    EXPECT_EQ(tag.days, 0x40u);
    tag.days = 0x80; // a bit beyond Saturday is no day
    EXPECT_EQ(tag.firstDay(), 7);
}

TEST(Tag, AstroOrActualTimeSetters)
{
    AstroOrActualTimeTag tag;
    tag.setActualTime(QTime(18, 30, 45));
    EXPECT_EQ(tag.hour, 18);
    EXPECT_EQ(tag.minute, 30);
    // Hours and minutes are all that is kept, so the 45 seconds are gone.
    EXPECT_EQ(tag.actualTime(), QTime(18, 30));
    EXPECT_EQ(tag.astroOffset(), 0);
    tag.setAstroOffset(10); // ignored in fixed-time mode
    EXPECT_EQ(tag.actualTime(), QTime(18, 30));
    // An invalid time is ignored and the earlier one stays.
    tag.setActualTime(QTime());
    EXPECT_EQ(tag.actualTime(), QTime(18, 30));

    // Changing the mode starts the offset at 0, so nothing of 18:30 is taken over as minutes, and
    // there is no fixed time to ask for any more.
    tag.setAstroEvent(uint8_t(AstronomicalEvent::Sunset));
    EXPECT_TRUE(tag.isAstro());
    EXPECT_EQ(tag.astroOffset(), 0);
    EXPECT_FALSE(tag.actualTime().isValid());
    struct Row
    {
        int offset;
        int16_t expected;
    };
    // The rows run on the same tag, and an offset beyond 1440 minutes, a whole day, is ignored,
    // not cut to the limit. 1441 therefore still shows the -1440 of the row before, and 70000
    // shows 0. Reordering the rows changes the expected values.
    const Row rows[] = {{-1440, -1440}, {1441, -1440}, {-1441, -1440}, {1440, 1440}, {0, 0}, {70000, 0}};
    for (const Row& row : rows) {
        tag.setAstroOffset(row.offset);
        EXPECT_EQ(tag.astroOffset(), row.expected) << row.offset;
    }

    // The way back also starts fresh: the 45 minutes of offset must not turn up in the fixed time,
    // which begins at 0:00.
    tag.setAstroOffset(45);
    tag.setAstroEvent(uint8_t(AstronomicalEvent::FixedTime));
    EXPECT_EQ(tag.actualTime(), QTime(0, 0));
    EXPECT_TRUE(AstroOrActualTimeTag::isAstroMode(0));
    EXPECT_FALSE(AstroOrActualTimeTag::isAstroMode(2));
}

TEST(Tag, AnnualNextDate)
{
    struct Row
    {
        int day;
        int month; // one-based
        QDate today;
        QDate expected;
        const char* what;
    };
    // A date that falls on today counts as the next one. The longest gap is eight years: after 29
    // February 2096 comes 2104, since 2100 is divisible by 100 but not by 400. A day that exists
    // in no year must end the search with an invalid date.
    const Row rows[] = {
        {29, 2, QDate(2025, 3, 1), QDate(2028, 2, 29), "29 February: the next leap year"},
        {29, 2, QDate(2024, 2, 29), QDate(2024, 2, 29), "today is returned unchanged"},
        {29, 2, QDate(2024, 1, 10), QDate(2024, 2, 29), "still ahead this year"},
        {29, 2, QDate(2024, 3, 1), QDate(2028, 2, 29), "passed in a leap year"},
        {29, 2, QDate(2097, 3, 1), QDate(2104, 2, 29), "2100 is no leap year"},
        {29, 2, QDate(2096, 6, 1), QDate(2104, 2, 29), "passed in 2096: skips 2100"},
        {29, 2, QDate(2399, 5, 5), QDate(2400, 2, 29), "2400 is a leap year"},
        {24, 12, QDate(2025, 12, 25), QDate(2026, 12, 24), "passed: next year"},
        {24, 12, QDate(2025, 12, 24), QDate(2025, 12, 24), "today"},
        {1, 1, QDate(2025, 12, 31), QDate(2026, 1, 1), "new year"},
        {31, 4, QDate(2025, 1, 1), QDate(), "31 April does not exist"},
        {30, 2, QDate(2025, 1, 1), QDate(), "30 February does not exist"},
        {0, 5, QDate(2025, 1, 1), QDate(), "day 0"},
        {1, 13, QDate(2025, 1, 1), QDate(), "month 13"},
        {1, 0, QDate(2025, 1, 1), QDate(), "month 0"},
    };
    for (const Row& row : rows) {
        AnnualEventTag tag;
        tag.day = uint8_t(row.day);
        // Written directly, because setMonth counts from 0 and the rows also need the impossible
        // months 0 and 13.
        tag.storedMonth = uint8_t(row.month);
        EXPECT_EQ(tag.nextDate(row.today), row.expected) << row.what;
    }
    AnnualEventTag today;
    today.day = uint8_t(QDate::currentDate().day());
    // QDate counts months from 1 and setMonth from 0.
    today.setMonth(uint8_t(QDate::currentDate().month() - 1));
    const QDate next = today.nextDate();
    EXPECT_TRUE(next == QDate::currentDate() || next == QDate::currentDate().addDays(1)) << "the local date";
}

TEST(Tag, WeekdaysAsDayFlagsAndNames)
{
    const Scheduling::DayFlags expected[] = {Scheduling::Sunday,   Scheduling::Monday, Scheduling::Tuesday,
                                             Scheduling::Wednesday, Scheduling::Thursday, Scheduling::Friday,
                                             Scheduling::Saturday,  0x7F};
    // 0 to 6 give one flag each, but 7 gives all seven. This differs from DaysOfWeekTag, where 7
    // means no day.
    for (int weekday = 0; weekday <= 7; ++weekday)
        EXPECT_EQ(weekdayToDayFlags(weekday), expected[weekday]) << weekday;
    EXPECT_EQ(astronomicalEventName(0), QStringLiteral("Sunrise"));
    EXPECT_EQ(astronomicalEventName(2), QStringLiteral("Fixed time"));
    EXPECT_EQ(astronomicalEventName(6), QStringLiteral("Nautical dusk"));
    EXPECT_TRUE(astronomicalEventName(7).isEmpty());
}

TEST(Tag, IdListsAndCopies)
{
    std::vector<uint32_t> ids = {4, 7, 4, 9};
    EXPECT_TRUE(IdList::contains(ids, 9));
    EXPECT_FALSE(IdList::contains(ids, 5));
    // Removes every 4, whereas TagSet::removeTag takes out just the first match. An id that is not
    // in the list changes nothing.
    IdList::remove(ids, 4);
    EXPECT_EQ(ids, (std::vector<uint32_t>{7, 9}));
    IdList::remove(ids, 5);
    EXPECT_EQ(ids, (std::vector<uint32_t>{7, 9}));

    ComplexScheduleTag tag = namedTag<ComplexScheduleTag>();
    tag.scheduleEventIds = ids;
    const std::unique_ptr<Archive::ObjectBase> clone(tag.clone());
    auto* copy = dynamic_cast<ComplexScheduleTag*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // Empties the original after cloning, so a shared list would leave the copy empty too.
    tag.scheduleEventIds.clear();
    EXPECT_EQ(copy->scheduleEventIds, (std::vector<uint32_t>{7, 9}));
    EXPECT_EQ(copy->userObjectId, UserObjectId(5, QStringLiteral("Open")));
    EXPECT_EQ(copy->objectId(), none);
}

} // namespace tag_test
