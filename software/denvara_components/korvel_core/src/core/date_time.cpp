#include "core/date_time.h"

#include <cstdio>
#include <tuple>

namespace date_time_detail {

bool localTime(std::time_t time, std::tm& result)
{
    return localtime_r(&time, &result) != nullptr;
}

auto orderKey(const DateTime& value)
{
    return std::tie(value.year, value.month, value.day, value.hour, value.minute, value.second);
}

} // namespace date_time_detail

void DateTime::setInvalid()
{
    *this = DateTime{};
}

bool DateTime::isValid() const
{
    return second != unset && minute != unset && hour != unset && weekday != noWeekday && day != unset
        && month != unset && year != unset;
}

DateTime DateTime::fromTm(const std::tm& time)
{
    DateTime result;
    result.second = uint8_t(time.tm_sec);
    result.minute = uint8_t(time.tm_min);
    result.hour = uint8_t(time.tm_hour);
    result.weekday = uint8_t(time.tm_wday);
    result.day = uint8_t(time.tm_mday - 1);
    result.month = uint8_t(time.tm_mon);
    result.year = uint8_t(time.tm_year - 100);
    return result;
}

DateTime DateTime::fromTime(std::time_t time)
{
    std::tm local{};
    if (!date_time_detail::localTime(time, local))
        return DateTime{};
    return fromTm(local);
}

DateTime DateTime::fromTimePoint(TimePoint point)
{
    const int64_t seconds = point.time_since_epoch().count() / 10'000'000;
    if (seconds < minTime || seconds > maxTime)
        return DateTime{};
    return fromTime(std::time_t(seconds));
}

DateTime DateTime::now()
{
    return fromTime(std::time(nullptr));
}

std::string DateTime::toDateString() const
{
    if (day == unset || month == unset || year == unset)
        return {};
    std::tm date{};
    date.tm_mday = day + 1;
    date.tm_mon = month;
    date.tm_year = year + 100;
    char buffer[128];
    const size_t length = std::strftime(buffer, sizeof buffer, "%d %b %Y", &date);
    return std::string(buffer, length);
}

std::string DateTime::toTimeString(bool withSeconds) const
{
    if (hour == unset || minute == unset || second == unset)
        return {};
    char buffer[16];
    if (withSeconds)
        std::snprintf(buffer, sizeof buffer, "%.2d:%.2d:%.2d", hour, minute, second);
    else
        std::snprintf(buffer, sizeof buffer, "%.2d:%.2d", hour, minute);
    return buffer;
}

bool DateTime::operator==(const DateTime& other) const
{
    return date_time_detail::orderKey(*this) == date_time_detail::orderKey(other);
}

bool DateTime::operator<(const DateTime& other) const
{
    return date_time_detail::orderKey(*this) < date_time_detail::orderKey(other);
}

bool DateTime::operator>(const DateTime& other) const
{
    return other < *this;
}

std::time_t toTimeT(const DateTime& dateTime)
{
    std::tm local{};
    local.tm_sec = dateTime.second;
    local.tm_min = dateTime.minute;
    local.tm_hour = dateTime.hour;
    local.tm_wday = dateTime.weekday;
    local.tm_mday = dateTime.day + 1;
    local.tm_mon = dateTime.month;
    local.tm_year = dateTime.year + 100;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

bool isDaylightSavingTime(std::time_t time)
{
    std::tm local{};
    if (!date_time_detail::localTime(time, local))
        return false;
    return local.tm_isdst > 0;
}

bool isDaylightSavingTimeNow()
{
    return isDaylightSavingTime(std::time(nullptr));
}
