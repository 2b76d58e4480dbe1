#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <ratio>
#include <string>

// A local date and time broken down into seven bytes, the form in which schedules,
// triggers, scripts and controllers exchange moments. A field that is not known holds
// 255 (the weekday 7), so a value can name, for example, a time of day without a date.
struct DateTime
{
    static constexpr uint8_t unset = 255;
    static constexpr uint8_t noWeekday = 7;

    // The representable moments, in seconds since 1970-01-01 00:00:00 UTC: from
    // 2000-01-01 00:00:00 to 2254-01-01 23:59:59 UTC.
    static constexpr int64_t minTime = 946'684'800;
    static constexpr int64_t maxTime = 8'962'271'999;

    // The system clock counted in 100 ns ticks, as the operating system reports it; a
    // finer clock reading converts with std::chrono::time_point_cast<DateTime::Ticks>.
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, Ticks>;
    static constexpr TimePoint minTimePoint{Ticks{minTime * 10'000'000}};
    static constexpr TimePoint maxTimePoint{Ticks{maxTime * 10'000'000}};

    uint8_t second = unset;          // 0-59
    uint8_t minute = unset;          // 0-59
    uint8_t hour = unset;            // 0-23
    uint8_t weekday = noWeekday;     // 0 Sunday ... 6 Saturday
    uint8_t day = unset;             // day of the month minus 1, 0-30
    uint8_t month = unset;           // 0 January ... 11 December
    uint8_t year = unset;            // years since 2000

    void setInvalid();
    // True when no field is unset.
    bool isValid() const;

    // Every field truncated to a byte; the year counts from 1900 in a tm record.
    static DateTime fromTm(const std::tm& time);
    // The local time of the moment; invalid when the conversion fails.
    static DateTime fromTime(std::time_t time);
    // The local time of the moment; invalid outside minTime..maxTime.
    static DateTime fromTimePoint(TimePoint point);
    static DateTime now();

    // "%d %b %Y" in the C library's current locale, or empty when the date is incomplete.
    std::string toDateString() const;
    // "hh:mm:ss" or "hh:mm", or empty when the hour, minute or second is unset.
    std::string toTimeString(bool withSeconds) const;

    // The weekday follows from the date, so it takes no part in comparisons.
    bool operator==(const DateTime& other) const;
    bool operator<(const DateTime& other) const;
    bool operator>(const DateTime& other) const;
};

static_assert(sizeof(DateTime) == 7, "DateTime is exchanged as exactly seven bytes");

// Seconds since 1970 of the fields read as local time; the C library decides whether
// daylight saving is in force.
std::time_t toTimeT(const DateTime& dateTime);

// Whether daylight saving is in force locally at that moment; false when the
// conversion fails.
bool isDaylightSavingTime(std::time_t time);
bool isDaylightSavingTimeNow();
