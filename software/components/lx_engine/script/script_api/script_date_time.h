#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/date_time.h"

struct lua_State;

namespace ScriptApi {

namespace Binding {
class Namespace;
}

// The Lua class "DateTime" in the target: the fields of a local date and time as read-only
// properties, its texts and UTC timestamp, the static constructor DateTime.new and its
// text form.
void registerDateTimeClass(Binding::Namespace& target);
// The namespace "time": the current time, the sun's and the moon's events of a day, and
// the daylight-saving state and time-zone offset.
void registerTimeNamespace(Binding::Namespace& target);

} // namespace ScriptApi

// What DateTime.new does with its arguments.
namespace ScriptDateTime {

// True when the moment (seconds since 1970) lies between the first and the last moment a
// DateTime represents, both included; otherwise logs which moments those are.
bool inRange(int64_t secondsSince1970);

// DateTime.new(year, month, day [, hour, minute [, second]]): count is 3, 5 or 6 and
// arguments holds that many values. A field out of range or a date that does not exist
// is logged and gives nothing, as does a moment DateTime cannot represent. A local time
// that the computer's time zone skips or passes twice throws std::runtime_error with a
// text that names the transition.
std::optional<DateTime> create(int count, const int32_t* arguments);

// Seconds since 1970 of a local date and time, given as seconds since 1970 read as if the
// local time were UTC, in the computer's current time zone. Throws as create does.
int64_t resolveLocalTime(int64_t localSeconds);

// "dd Mon yyyy" with the English month abbreviation, whatever the user's locale; empty
// when the day, month or year is not set.
std::string dateString(const DateTime& value);

} // namespace ScriptDateTime

namespace ScriptAstro {

// The moon's event of the kind (0 new moon, 1 first quarter, 2 full moon, 3 third quarter,
// 4 moonrise, 5 moonset) for the date; a DateTime with no field set for any other kind.
DateTime lunarEventTime(int kind, const DateTime& date);

} // namespace ScriptAstro
