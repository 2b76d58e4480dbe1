/*
 * Gives scripts the DateTime class and the time table, and turns calendar fields typed by a script
 * into moments. DateTime.new checks its argument count, then create checks the fields,
 * resolveLocalTime maps the wall-clock time to UTC through the system time zone, and inRange
 * guards the final conversion. Bad values are logged and yield an empty result, whereas wrong
 * argument counts, too low an API version and local times that are skipped or repeated by a clock
 * change throw. The Lua entry points that can throw run their bodies inside guardedCall. Sun and
 * moon functions share dateArgument, which supplies the current time when the script names no
 * date.
 */
#include "script/script_api/script_date_time.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "core/calendar.h"
#include "io/lua_controller.h"
#include "os/log_message.h"
#include "playback/astro_clock.h"
#include "project/project_properties.h"
#include "script/binding/lua_binding.h"
#include "script/script_api/script_api_registration.h"
#include "script/script_api/script_libraries.h"
#include "script/script_api/script_messages.h"
#include "util/lunar_events.h"

namespace ScriptDateTime::script_date_time_detail {

using ScriptApi::scriptApiLogCategory;
using ScriptApi::scriptApiProblemSeverity;
using ScriptApi::scriptLogPrefix;

constexpr int64_t secondsPerDay = 86400;

// The years the calendar library knows are -32767 to 32767.
bool isValidDate(int32_t year, int32_t month, int32_t day)
{
    // The Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
    const bool leapYear = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // Scripts count months from 1, while isValidDayOfMonth takes them from 0.
    return year >= -32767 && year <= 32767 && isValidDayOfMonth(day, month - 1, leapYear);
}

// year-month-day as the calendar library prints it: the year in at least four digits.
std::string dateText(int32_t year, int32_t month, int32_t day)
{
    char buffer[64];
    // Widened before negating because the smallest 32-bit year has no positive counterpart in 32
    // bits. Year -5 prints as "-0005".
    const long long magnitude = year < 0 ? -static_cast<long long>(year) : year;
    std::snprintf(buffer, sizeof buffer, "%s%04lld-%02d-%02d", year < 0 ? "-" : "", magnitude, month, day);
    return buffer;
}

// Only logs; the caller still has to return its own empty result.
void logInvalidInput(const std::string& value)
{
    logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sInput invalid: %s", scriptLogPrefix, value.c_str());
}

// A field in 0..limit - 1, or the log line that shows it with its unit.
bool checkField(int32_t value, int32_t limit, const char* unit)
{
    // The limit itself is excluded: 59 passes for seconds, and 60 is logged as "60s".
    if (value >= 0 && value < limit)
        return true;
    logInvalidInput(std::to_string(value) + unit);
    return false;
}

QDateTime utcMoment(int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Seconds since 1970 as the calendar library prints a moment: "yyyy-MM-dd hh:mm:ss".
std::string momentText(int64_t seconds)
{
    // Also used for local times: seconds that already contain the zone offset, printed as UTC,
    // show the wall clock unchanged.
    return utcMoment(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

std::string abbreviationAt(const QTimeZone& zone, int64_t seconds)
{
    return zone.abbreviation(utcMoment(seconds)).toStdString();
}

// The two limits, as the range message shows them.
std::string limitText(int64_t seconds)
{
    return utcMoment(seconds).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm")).toStdString() + "+0000";
}

[[noreturn]] void throwGap(const QTimeZone& zone, int64_t local, int64_t transition, int before, int after)
{
    // Adding each offset to the transition gives the two edges of the gap on the wall clock. With
    // a change from +1 h to +2 h at 01:00 UTC they are 02:00 and 03:00. The old abbreviation is
    // read one second earlier, since the new one applies from the transition itself.
    const std::string text = momentText(local) + " is in a gap between\n" + momentText(transition + before) + " " +
                             abbreviationAt(zone, transition - 1) + " and\n" + momentText(transition + after) + " " +
                             abbreviationAt(zone, transition) + " which are both equivalent to\n" +
                             momentText(transition) + " UTC";
    throw std::runtime_error(text);
}

[[noreturn]] void throwAmbiguous(const QTimeZone& zone, int64_t local, int64_t earlier, int64_t later)
{
    // One wall-clock text serves for both readings; only the abbreviation and the UTC moment
    // differ.
    const std::string time = momentText(local);
    const std::string text = time + " is ambiguous.  It could be\n" + time + " " + abbreviationAt(zone, earlier) +
                             " == " + momentText(earlier) + " UTC or\n" + time + " " + abbreviationAt(zone, later) +
                             " == " + momentText(later) + " UTC";
    throw std::runtime_error(text);
}

} // namespace ScriptDateTime::script_date_time_detail

namespace ScriptDateTime {

// Both limits are included. Callers check this before DateTime::fromTime, and a false result has
// already been logged.
bool inRange(int64_t secondsSince1970)
{
    namespace d = script_date_time_detail;
    if (secondsSince1970 >= DateTime::minTime && secondsSince1970 <= DateTime::maxTime)
        return true;
    logMessage(d::scriptApiLogCategory, d::scriptApiProblemSeverity,
               "%sDateTime can only represent time points between %s and %s, inclusive", d::scriptLogPrefix,
               d::limitText(DateTime::minTime).c_str(), d::limitText(DateTime::maxTime).c_str());
    return false;
}

// Finds the UTC moment whose local time is localSeconds, given as wall-clock time counted as if it
// were UTC. It tries every nearby offset and keeps those that agree with the zone. One match is
// the answer, several mean the hour was repeated, none means it was skipped; the last two throw
// std::runtime_error, so callers need a handler around them.
int64_t resolveLocalTime(int64_t localSeconds)
{
    namespace d = script_date_time_detail;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // With no usable system zone the local time is taken as UTC.
    if (!zone.isValid())
        return localSeconds;
    // Every offset in force within two days of the local time; each gives a moment, which
    // counts when the zone has that very offset at it.
    const int64_t from = localSeconds - 2 * d::secondsPerDay;
    const int64_t to = localSeconds + 2 * d::secondsPerDay;
    const QTimeZone::OffsetDataList transitions =
        zone.hasTransitions() ? zone.transitions(d::utcMoment(from), d::utcMoment(to)) : QTimeZone::OffsetDataList();
    // Starts with the offset in force at the beginning of the window, since the transitions list
    // only the changes after it.
    std::vector<int> offsets{zone.offsetFromUtc(d::utcMoment(from))};
    for (const QTimeZone::OffsetData& transition : transitions)
        offsets.push_back(transition.offsetFromUtc);
    std::vector<int64_t> moments;
    for (const int offset : offsets) {
        // Suppose the clock goes back from +2 h to +1 h at 01:00 UTC. Local 02:30 gives 00:30 and
        // 01:30 UTC, and the zone confirms both, so the time is ambiguous. If it goes forward from
        // +1 h to +2 h at 01:00 UTC, the candidates are 01:30 and 00:30 UTC, and neither is
        // confirmed. The search for duplicates matters because an offset can occur twice in the
        // list and must not look like an ambiguity.
        const int64_t moment = localSeconds - offset;
        if (zone.offsetFromUtc(d::utcMoment(moment)) == offset &&
            std::find(moments.begin(), moments.end(), moment) == moments.end())
            moments.push_back(moment);
    }
    // Sorted so that the message names the earlier moment first.
    std::sort(moments.begin(), moments.end());
    if (moments.size() >= 2)
        d::throwAmbiguous(zone, localSeconds, moments.front(), moments.back());
    if (moments.size() == 1)
        return moments.front();
    for (const QTimeZone::OffsetData& transition : transitions) {
        const int64_t at = transition.atUtc.toSecsSinceEpoch();
        const int before = zone.offsetFromUtc(d::utcMoment(at - 1));
        const int after = transition.offsetFromUtc;
        // Local times in the gap start at the old wall clock and end just before the new one: for
        // a jump from 02:00 to 03:00, 02:30 is inside and 03:00 is not. When the clock goes back
        // the interval is empty, so such transitions never match.
        if (at + before <= localSeconds && localSeconds < at + after)
            d::throwGap(zone, localSeconds, at, before, after);
    }
    // A zone whose data contradict themselves: the offset of the local time read as UTC.
    return localSeconds - zone.offsetFromUtc(d::utcMoment(localSeconds));
}

// Expects year, month, day, then optionally hour and minute, then second, so arguments must hold
// at least three values. A count of 4 would silently ignore the hour; construct refuses it
// beforehand. Fields are checked from second to hour and then the date, and only the first bad one
// is logged.
std::optional<DateTime> create(int count, const int32_t* arguments)
{
    namespace d = script_date_time_detail;
    int32_t second = 0;
    int32_t minute = 0;
    int32_t hour = 0;
    if (count >= 6) {
        second = arguments[5];
        if (!d::checkField(second, 60, "s"))
            return std::nullopt;
    }
    if (count >= 5) {
        minute = arguments[4];
        hour = arguments[3];
        if (!d::checkField(minute, 60, "min") || !d::checkField(hour, 24, "h"))
            return std::nullopt;
    }
    const int32_t year = arguments[0];
    const int32_t month = arguments[1];
    const int32_t day = arguments[2];
    if (!d::isValidDate(year, month, day)) {
        d::logInvalidInput(d::dateText(year, month, day) + " is not a valid date");
        return std::nullopt;
    }
    // Done in 64 bits, so distant years do not overflow. 1970-01-02 01:01:01 gives 86400 + 3661 =
    // 90061. The date must already be valid here.
    const int64_t local = daysFromCivil(year, month, day) * d::secondsPerDay + (int64_t(hour) * 60 + minute) * 60 + second;
    const int64_t moment = resolveLocalTime(local);
    // Comes after the zone is applied, because the limits are UTC moments and the offset can move
    // a time across them.
    if (!inRange(moment))
        return std::nullopt;
    const DateTime result = DateTime::fromTime(static_cast<std::time_t>(moment));
    if (!result.isValid()) {
        logMessage(d::scriptApiLogCategory, d::scriptApiProblemSeverity, "%sInvalid date time", d::scriptLogPrefix);
        return std::nullopt;
    }
    return result;
}

std::string dateString(const DateTime& value)
{
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // An unset field gives an empty text, and the month is bounded because it indexes the table
    // below. Day 0, month 0, year 24 prints as "01 Jan 2024".
    if (value.day == DateTime::unset || value.month == DateTime::unset || value.year == DateTime::unset ||
        value.month > 11)
        return {};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d %s %04d", value.day + 1, months[value.month], value.year + 2000);
    return buffer;
}

} // namespace ScriptDateTime

namespace ScriptAstro {

DateTime lunarEventTime(int kind, const DateTime& date)
{
    return Astro::lunarEventTime(kind, date);
}

} // namespace ScriptAstro

namespace ScriptApi::script_date_time_class_detail {

// The version this program's bodies compare with: the newest, whichever table a script
// called through.
void requireVersion(uint16_t minimum, const char* error)
{
    if (latestVersion() < minimum)
        throw Binding::ScriptError(error);
}

// DateTime stores years from 2000 and months and days from 0, so this and the next two add the
// base back: 24, 0, 0 reads as 2024, 1, 1. The weekday and the clock fields pass through as
// stored.
int32_t yearOf(DateTime& value)
{
    return value.year + 2000;
}
int32_t monthOf(DateTime& value)
{
    return value.month + 1;
}
int32_t monthdayOf(DateTime& value)
{
    return value.day + 1;
}
int32_t weekdayOf(DateTime& value)
{
    return value.weekday;
}
int32_t hourOf(DateTime& value)
{
    return value.hour;
}
int32_t minuteOf(DateTime& value)
{
    return value.minute;
}
int32_t secondOf(DateTime& value)
{
    return value.second;
}
std::string timeStringOf(DateTime& value)
{
    return value.toTimeString(true);
}
std::string dateStringOf(DateTime& value)
{
    return ScriptDateTime::dateString(value);
}
// Pushed as 32 bits, as the controllers' integers: after January 2038 it is negative.
int64_t utcTimestampOf(DateTime& value)
{
    return toTimeT(value);
}

std::string textOf(DateTime& value)
{
    // Tested when the script calls tostring, as the metamethod is registered for every version.
    requireVersion(11, "DateTime metamethod tostring() requires API version 11 or newer");
    return value.toTimeString(true) + " " + ScriptDateTime::dateString(value);
}

// An argument as lua_tointegerx reads it (0 for anything but a number), in 32 bits.
int32_t integerArgument(lua_State* L, int index)
{
    return Binding::narrowInteger(lua_tointegerx(L, index, nullptr));
}

// DateTime.new(t) or DateTime.new(year, month, day [, hour, minute [, second]]).
int construct(lua_State* L)
{
    return Binding::guardedCall(L, [&] {
        requireVersion(9, "DateTime.new() requires API version 9 or newer");
        const int count = lua_gettop(L);
        std::optional<DateTime> result;
        // A single argument is a UTC timestamp, so no time zone is involved, and the 32-bit
        // reading limits what can be asked for.
        if (count == 1) {
            const int32_t moment = integerArgument(L, 1);
            if (ScriptDateTime::inRange(moment))
                result = DateTime::fromTime(static_cast<std::time_t>(moment));
        } else if (count == 3 || count == 5 || count == 6) {
            // Four arguments are refused, since an hour must come with its minute.
            int32_t arguments[6] = {};
            for (int i = 0; i < count; ++i)
                arguments[i] = integerArgument(L, i + 1);
            result = ScriptDateTime::create(count, arguments);
        } else {
            throw Binding::ScriptError("Invalid argument count");
        }
        // An empty result arrives here when a value was rejected and logged; only the argument
        // count and the version raise an error.
        return Binding::detail::pushResultProtected(L, result);
    });
}

// No argument: now; one DateTime: that date.
DateTime dateArgument(lua_State* L)
{
    // Throws on bad input, so it may only be called inside guardedCall, as sunEvent and moonEvent
    // do.
    const int count = lua_gettop(L);
    if (count == 0)
        return DateTime::now();
    if (count > 1)
        throw Binding::ScriptError("Invalid argument count");
    if (const DateTime* date = Binding::toObject<DateTime>(L, 1))
        return *date;
    throw Binding::ScriptError("Invalid DateTime");
}

// Computed for the date asked, never from the engine's cache of its own day: IO modules
// ask on their own thread, and scripts ask for any date, whose year the cache (kept by
// month and day) would not give.
template <AstroClock::Event event>
int sunEvent(lua_State* L)
{
    return Binding::guardedCall(L, [&] {
        // dayEvents can come back empty, and the script then receives a default DateTime instead
        // of an error.
        const auto events = AstroClock::dayEvents(dateArgument(L));
        const DateTime result = events ? (*events)[event] : DateTime{};
        return Binding::detail::pushResultProtected(L, result);
    });
}

template <int kind>
int moonEvent(lua_State* L)
{
    return Binding::guardedCall(L, [&] {
        // Only the moonrise and moonset instances contain a version test; the moon phases work in
        // every version. The test precedes the argument check, so an old version is reported
        // first.
        if constexpr (kind == Astro::Moonrise)
            requireVersion(11, "Time.get_moonrise() requires API version 11 or newer");
        if constexpr (kind == Astro::Moonset)
            requireVersion(11, "Time.get_moonset() requires API version 11 or newer");
        const DateTime result = ScriptAstro::lunarEventTime(kind, dateArgument(L));
        return Binding::detail::pushResultProtected(L, result);
    });
}

// The time of the refresh made when the run began, so a script sees one moment.
DateTime currentTime()
{
    return readSharedLocalTime();
}

bool isDst()
{
    return isDaylightSavingTimeNow();
}

// Comes from the location stored in the project, not from the system time zone resolveLocalTime
// uses, so the two can differ. Without a project it is 0.
int32_t gmtOffset()
{
    if (!Archive::findArray(ProjectProperties::ARRAY_ID))
        return 0;
    const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
    return properties ? properties->location.utcOffset : 0;
}

} // namespace ScriptApi::script_date_time_class_detail

namespace ScriptApi {

void registerDateTimeClass(Binding::Namespace& target)
{
    namespace d = script_date_time_class_detail;
    lua_State* L = target.state();
    Binding::ClassBuilder<DateTime> dateTime(target, "DateTime");
    dateTime.addProperty("year", &d::yearOf)
        .addProperty("month", &d::monthOf)
        .addProperty("monthday", &d::monthdayOf)
        .addProperty("weekday", &d::weekdayOf)
        .addProperty("hour", &d::hourOf)
        .addProperty("minute", &d::minuteOf)
        .addProperty("second", &d::secondOf)
        .addProperty("time_string", &d::timeStringOf)
        .addProperty("date_string", &d::dateStringOf)
        .addProperty("utc_timestamp", &d::utcTimestampOf);
    dateTime.addStaticFunction("new", &d::construct);
    // The function is left on the Lua stack for addMetamethodRaw, so nothing may be pushed between
    // these two lines.
    Binding::pushMember(L, &d::textOf);
    dateTime.addMetamethodRaw("__tostring");
}

void registerTimeNamespace(Binding::Namespace& target)
{
    namespace d = script_date_time_class_detail;
    // Every name is added whatever the API version; moonrise and moonset check it when they are
    // called.
    Binding::Namespace timeTable(target, "time");
    timeTable.addFunction("get_current_time", &d::currentTime)
        .addFunction("get_sunrise", &d::sunEvent<AstroClock::Sunrise>)
        .addFunction("get_sunset", &d::sunEvent<AstroClock::Sunset>)
        .addFunction("get_civil_dawn", &d::sunEvent<AstroClock::CivilDawn>)
        .addFunction("get_civil_dusk", &d::sunEvent<AstroClock::CivilDusk>)
        .addFunction("get_nautical_dawn", &d::sunEvent<AstroClock::NauticalDawn>)
        .addFunction("get_nautical_dusk", &d::sunEvent<AstroClock::NauticalDusk>)
        .addFunction("get_new_moon", &d::moonEvent<Astro::NewMoon>)
        .addFunction("get_first_quarter", &d::moonEvent<Astro::FirstQuarter>)
        .addFunction("get_full_moon", &d::moonEvent<Astro::FullMoon>)
        .addFunction("get_third_quarter", &d::moonEvent<Astro::ThirdQuarter>)
        .addFunction("get_moonrise", &d::moonEvent<Astro::Moonrise>)
        .addFunction("get_moonset", &d::moonEvent<Astro::Moonset>)
        .addProperty("is_dst", &d::isDst)
        .addProperty("gmt_offset", &d::gmtOffset);
}

} // namespace ScriptApi
