/*
 * Checks the DateTime class and the time table that scripts see: building dates, the range they
 * may have, daylight saving, sun and moon events and zone facts. Many checks are table rows
 * holding a Lua expression, the expected type and value or error, and the expected log line or
 * null. Results depend on the computer's time zone, so tests set it for a scope before they build
 * a local time. Events are compared with what the engine's own calculators give for the same date.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "io/lua_controller.h"
#include "playback/astro_clock.h"
#include "project/project_properties.h"
#include "scoped_time_zone.h"
#include "scratch_project_database.h"
#include "script/binding/lua_binding.h"
#include "script/script_api/script_api_registration.h"
#include "script/script_api/script_date_time.h"
#include "script/script_api/script_libraries.h"
#include "script_api_test_support.h"
#include "util/lunar_events.h"

using namespace ScriptApi;
using korvel_test::ScopedTimeZone;
using script_test::ScriptState;

namespace {

// Shared by the rows whose date is well formed or a bare timestamp but lies outside the range.
constexpr const char* rangeLine = "Script API: DateTime can only represent time points between 2000-01-01T00:00+0000 "
                                  "and 2254-01-01T23:59+0000, inclusive";

class ScriptDateTimeTest : public script_test::ScriptApiTest
{
protected:
    // The DateTime that code returns.
    DateTime dateTime(const std::string& code)
    {
        // Returns a copy, since the object on the stack belongs to Lua and may be collected later.
        // A wrong type fails the test and gives a default DateTime, so no null pointer is
        // followed.
        EXPECT_EQ(state.run("return " + code), "") << code;
        const DateTime* value = Binding::toObject<DateTime>(state.L, 1);
        EXPECT_NE(value, nullptr) << code;
        return value ? *value : DateTime{};
    }

    // Compares the whole representation, so a difference in a field that the texts do not show is
    // found as well.
    static bool sameBytes(const DateTime& a, const DateTime& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

TEST_F(ScriptDateTimeTest, NewMakesLocalTimesAndLogsWhatItRefuses)
{
    ScopedTimeZone zone("Europe/Berlin");
    // Accepted are one argument, a UTC timestamp, or three, five or six for a local time; other
    // counts raise an error. Bad values are logged instead and give nil. The timestamp is a signed
    // 32-bit number, which ends in January 2038: 1 January 2040 is 2208985200 seconds in this zone
    // and wraps to -2085982096.
    expectRows({
        {"tostring(DateTime.new(2024, 3, 5, 14, 5, 9))", "string 14:05:09 05 Mar 2024", nullptr},
        {"DateTime.new(2024, 3, 5, 14, 5, 9).weekday", "integer 2", nullptr},
        {"DateTime.new(2024, 3, 5, 14, 5, 9).month", "integer 3", nullptr},
        {"DateTime.new(2024, 3, 5, 14, 5, 9).year * 10000 + DateTime.new(2024, 3, 5).monthday", "integer 20240005",
         nullptr},
        {"DateTime.new(2024, 3, 5, 14, 5).second", "integer 0", nullptr},
        {"DateTime.new(2024, 3, 5).time_string", "string 00:00:00", nullptr},
        {"DateTime.new(2024, 3, 5).date_string", "string 05 Mar 2024", nullptr},
        // 13:05:09 UTC, an hour behind central European winter time.
        {"DateTime.new(2024, 3, 5, 14, 5, 9).utc_timestamp", "integer 1709643909", nullptr},
        {"DateTime.new(2040, 1, 1).utc_timestamp < 0", "boolean true", nullptr},
        {"DateTime.new(2024, 2, 29).monthday", "integer 29", nullptr},
        {"tostring(DateTime.new(1709647509))", "string 15:05:09 05 Mar 2024", nullptr},
        {"DateTime.new(2024, 2, 30)", "nil nil", "Script API: Input invalid: 2024-02-30 is not a valid date"},
        {"DateTime.new(2023, 2, 29)", "nil nil", "Script API: Input invalid: 2023-02-29 is not a valid date"},
        {"DateTime.new(2024, 13, 1)", "nil nil", "Script API: Input invalid: 2024-13-01 is not a valid date"},
        {"DateTime.new(2024, 4, 0)", "nil nil", "Script API: Input invalid: 2024-04-00 is not a valid date"},
        {"DateTime.new(2024, 1, 1, 24, 0)", "nil nil", "Script API: Input invalid: 24h"},
        {"DateTime.new(2024, 1, 1, -1, 0)", "nil nil", "Script API: Input invalid: -1h"},
        {"DateTime.new(2024, 1, 1, 12, 60)", "nil nil", "Script API: Input invalid: 60min"},
        {"DateTime.new(2024, 1, 1, 12, 0, 60)", "nil nil", "Script API: Input invalid: 60s"},
        // The second is checked first, and nothing after it.
        {"DateTime.new(2024, 2, 30, 99, 99, 60)", "nil nil", "Script API: Input invalid: 60s"},
        {"DateTime.new(0)", "nil nil", rangeLine},
        {"DateTime.new('x')", "nil nil", rangeLine},
        {"DateTime.new(2300, 1, 1)", "nil nil", rangeLine},
        {"DateTime.new(1999, 12, 31, 23, 59, 59)", "nil nil", rangeLine},
        {"DateTime.new(2024, 1, 1, 12)", "error: Invalid argument count", nullptr},
        {"DateTime.new()", "error: Invalid argument count", nullptr},
        {"DateTime.new(2024, 1)", "error: Invalid argument count", nullptr},
        {"DateTime.new(2024, 1, 1, 1, 1, 1, 1)", "error: Invalid argument count", nullptr},
    });
}

// A local time that the zone skips or passes twice is a script error that names the
// transition.
TEST_F(ScriptDateTimeTest, DaylightSavingGapsAndRepeatsAreScriptErrors)
{
    // On 31 March 2024 clocks here go from 02:00 straight to 03:00, so 02:30 does not exist. On 27
    // October they go back from 03:00 to 02:00, so 02:30:15 comes twice.
    ScopedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(state.run("return DateTime.new(2024, 3, 31, 2, 30)"),
              "2024-03-31 02:30:00 is in a gap between\n"
              "2024-03-31 02:00:00 CET and\n"
              "2024-03-31 03:00:00 CEST which are both equivalent to\n"
              "2024-03-31 01:00:00 UTC");
    EXPECT_EQ(state.run("return DateTime.new(2024, 10, 27, 2, 30, 15)"),
              "2024-10-27 02:30:15 is ambiguous.  It could be\n"
              "2024-10-27 02:30:15 CEST == 2024-10-27 00:30:15 UTC or\n"
              "2024-10-27 02:30:15 CET == 2024-10-27 01:30:15 UTC");
    // Just outside them the times are single.
    expectRows({
        {"tostring(DateTime.new(2024, 3, 31, 3, 0))", "string 03:00:00 31 Mar 2024", nullptr},
        {"DateTime.new(2024, 3, 31, 1, 59, 59).utc_timestamp", "integer 1711846799", nullptr},
        {"DateTime.new(2024, 10, 27, 3, 0).utc_timestamp", "integer 1729994400", nullptr},
    });
}

// A zone east of UTC puts the first local minutes of 2000 before the first moment a
// DateTime holds; in UTC they are that moment.
TEST_F(ScriptDateTimeTest, TheRangeIsOneOfMomentsNotOfLocalDates)
{
    {
        // Tokyo is nine hours ahead, so its midnight is 15:00 UTC on 31 December 1999 and is
        // refused, while 09:00 is exactly the first allowed moment.
        ScopedTimeZone zone("Asia/Tokyo");
        expectRows({{"DateTime.new(2000, 1, 1)", "nil nil", rangeLine},
                    {"tostring(DateTime.new(2000, 1, 1, 9, 0))", "string 09:00:00 01 Jan 2000", nullptr}});
    }
    // Declared after the block above has ended, so that the two zone changes do not overlap. The
    // last minute is allowed up to its 59th second.
    ScopedTimeZone zone("UTC");
    expectRows({{"tostring(DateTime.new(2000, 1, 1))", "string 00:00:00 01 Jan 2000", nullptr},
                {"tostring(DateTime.new(2254, 1, 1, 23, 59, 59))", "string 23:59:59 01 Jan 2254", nullptr},
                {"DateTime.new(2254, 1, 2)", "nil nil", rangeLine}});
}

TEST_F(ScriptDateTimeTest, PropertiesOfAnUnsetValueAreRawSumsAndEmptyTexts)
{
    // The value is pushed from C++ because DateTime.new gives nil for dates it refuses. The
    // results fit fields of 255 with the usual offsets added: 2000 + 255 = 2255 and 255 + 1 = 256.
    // tostring joins two empty texts with a space.
    Binding::pushObject(state.L, DateTime{});
    lua_setglobal(state.L, "unset");
    expectRows({
        {"unset.year", "integer 2255", nullptr},
        {"unset.month", "integer 256", nullptr},
        {"unset.weekday", "integer 7", nullptr},
        {"unset.time_string .. '|' .. unset.date_string", "string |", nullptr},
        {"tostring(unset)", "string  ", nullptr},
        {"getmetatable(unset)", "boolean false", nullptr},
        {"(function() unset.year = 1 end)()", "error: 'year' is read-only", nullptr},
    });
}

// The month names are English whatever the user's locale.
TEST_F(ScriptDateTimeTest, DateTextsIgnoreTheLocale)
{
    // Copied at once, since a later setlocale call may overwrite the text behind the returned
    // pointer.
    const std::string previous = std::setlocale(LC_TIME, nullptr);
    // If neither call succeeds the locale is unchanged, so skipping here leaves nothing to
    // restore.
    if (!std::setlocale(LC_TIME, "de_DE.UTF-8") && !std::setlocale(LC_TIME, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no second locale is installed";
    ScopedTimeZone zone("UTC");
    // May is spelled differently in German and French, so a text that followed the locale would
    // not match.
    const std::string text = result("DateTime.new(2024, 5, 3).date_string");
    std::setlocale(LC_TIME, previous.c_str());
    EXPECT_EQ(text, "string 03 May 2024");
}

TEST_F(ScriptDateTimeTest, TimeFunctionsTakeNoDateOrOneDateTime)
{
    // Two nils are still two arguments and are refused by count, and a Variant is refused although
    // it is an object too. is_dst is a read-only value, not a function; its assignment is wrapped
    // in a function because a row must be an expression.
    expectRows({
        {"time.get_sunrise(5)", "error: Invalid DateTime", nullptr},
        {"time.get_full_moon('x')", "error: Invalid DateTime", nullptr},
        {"time.get_moonrise(Variant(1, 255))", "error: Invalid DateTime", nullptr},
        {"time.get_sunset(DateTime.new(2024, 1, 1), DateTime.new(2024, 1, 2))", "error: Invalid argument count", nullptr},
        {"time.get_new_moon(nil, nil)", "error: Invalid argument count", nullptr},
        {"getmetatable(time.get_sunrise())", "boolean false", nullptr},
        {"type(time.is_dst)", "string boolean", nullptr},
        {"(function() time.is_dst = true end)()", "error: 'is_dst' is read-only", nullptr},
    });
}

// The sun's events come from the engine's astronomical clock, the moon's from the lunar
// calculator, for the given date or today.
TEST_F(ScriptDateTimeTest, SunAndMoonEventsAreTheCalculatorsTimes)
{
    ScopedTimeZone zone("UTC");
    // Sunrise and twilight depend on the place, so the site is set before the first event is asked
    // for.
    AstroClock::setSite({0, 52, 31, 0}, {0, 13, 24, 0}, DateTime::now());
    const DateTime date = dateTime("DateTime.new(2024, 3, 5, 12, 0)");
    const std::pair<const char*, DateTime (*)(const DateTime&)> sunEvents[] = {
        {"get_sunrise", &AstroClock::sunrise},        {"get_sunset", &AstroClock::sunset},
        {"get_civil_dawn", &AstroClock::civilDawn},   {"get_civil_dusk", &AstroClock::civilDusk},
        {"get_nautical_dawn", &AstroClock::nauticalDawn}, {"get_nautical_dusk", &AstroClock::nauticalDusk},
    };
    // Both forms are checked: with a date, and without one, which must give the event for the
    // current day.
    for (const auto& [name, event] : sunEvents) {
        const DateTime scripted = dateTime(std::string("time.") + name + "(DateTime.new(2024, 3, 5, 12, 0))");
        EXPECT_TRUE(scripted.isValid()) << name;
        EXPECT_TRUE(sameBytes(scripted, event(date))) << name;
        EXPECT_TRUE(sameBytes(dateTime(std::string("time.") + name + "()"), event(DateTime::now()))) << name;
    }
    // The engine's clock now holds 5 March 2024; the same day of another year keeps its year.
    EXPECT_EQ(dateTime("time.get_sunrise(DateTime.new(2025, 3, 5, 12, 0))").year, 25);
    // The position in this list is the kind passed to lunarEventTime below, so the order must
    // match the calculator's numbering.
    const char* const moonEvents[] = {"get_new_moon", "get_first_quarter", "get_full_moon", "get_third_quarter",
                                      "get_moonrise", "get_moonset"};
    for (int kind = 0; kind < 6; ++kind) {
        const DateTime scripted = dateTime(std::string("time.") + moonEvents[kind] + "(DateTime.new(2024, 3, 5, 12, 0))");
        EXPECT_TRUE(scripted.isValid()) << moonEvents[kind];
        EXPECT_TRUE(sameBytes(scripted, Astro::lunarEventTime(kind, date))) << moonEvents[kind];
    }
    // The full moon after 5 March 2024 was on the 25th at 07:00 UTC.
    const DateTime fullMoon = dateTime("time.get_full_moon(DateTime.new(2024, 3, 5, 12, 0))");
    // The C++ fields count from zero, so March is 2 here, while the month property that scripts
    // read gives 3.
    EXPECT_EQ(fullMoon.month, 2);
    EXPECT_EQ(fullMoon.day + 1, 25);
    // Compared in minutes of the day, with half an hour allowed either way: 07:00 is 420, so 390
    // to 450 pass.
    EXPECT_NEAR(fullMoon.hour * 60 + fullMoon.minute, 7 * 60, 30);
}

TEST_F(ScriptDateTimeTest, ZoneFactsComeFromTheComputerAndTheProject)
{
    ScratchProjectDatabase project;
    {
        Archive::EditContext context(project.id());
        auto properties = Archive::ObjectPtr<ProjectProperties>::fromNewObject(new ProjectProperties());
        // The script must return this project value unchanged, whatever zone the computer is in.
        properties->location.utcOffset = -300;
        Archive::ObjectId id = ProjectProperties::OBJECT_ID;
        Archive::add(ProjectProperties::ARRAY_ID, id, properties, project.id());
        // The edit is committed before the script reads the offset.
        context.commit();
    }
    expectRows({{"time.gmt_offset", "integer -300", nullptr}});
    {
        // UTC has no daylight saving, so false is certain here. In Berlin the answer depends on
        // the day the test runs, so it is compared with the engine's own answer.
        ScopedTimeZone zone("UTC");
        expectRows({{"time.is_dst", "boolean false", nullptr}});
    }
    ScopedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(result("time.is_dst"), std::string("boolean ") + (isDaylightSavingTimeNow() ? "true" : "false"));
}

// Builds its state by hand and opens no project database, so there are no project properties to
// read and the offset falls back to 0.
TEST(ScriptDateTimeNoProjectTest, GmtOffsetIsZeroWithoutAProject)
{
    ScriptState state;
    openLibraries(state.L);
    registerFunctions(state.L, latestVersion(), nullptr);
    ASSERT_EQ(state.run("return time.gmt_offset"), "");
    EXPECT_EQ(lua_tointeger(state.L, 1), 0);
}

} // namespace
