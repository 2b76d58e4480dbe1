/*
 * Edits calendar masks and moves masks, wildcards and byte strings to and from streams. The time
 * and date setters turn a calendar value into a bit position counted from the first value of its
 * group. A mask travels as one fixed block; reading and writing share the offsets below, so
 * changing one alters the layout in both directions. A byte string streams its wildcards after its
 * bytes, so the wildcard's version rule applies to stored byte strings too.
 */
#include "triggers/trigger_value_records.h"

#include <stdexcept>

#include "stream/stream_containers.h"

namespace trigger_value_records_detail {

constexpr uint16_t WILDCARD_WORD_AFTER = 86;

// The byte offsets of the seven groups in the 39-byte stream form.
constexpr int SECONDS_AT = 0;
constexpr int MINUTES_AT = 8;
constexpr int HOURS_AT = 16;
constexpr int WEEKDAYS_AT = 19;
constexpr int DAYS_AT = 20;
constexpr int MONTHS_AT = 24;
// 100 bits take 13 bytes, and 26 + 13 = 39 fills the block exactly.
constexpr int YEARS_AT = 26;

[[noreturn]] void raiseInvalidPosition()
{
    throw std::out_of_range("invalid bitset position");
}

// -1 (or `allToo`) sets every bit; a value in [first, first + N) leaves only its bit.
template <std::size_t N>
void setOneOrAll(std::bitset<N>& bits, int value, int first, int allToo)
{
    if (value == -1 || value == allToo) {
        bits.set();
        return;
    }
    // Year 2024 counted from 2000 gives position 24; month 3 counted from 1 gives position 2.
    const int position = value - first;
    if (position < 0 || position >= int(N))
        raiseInvalidPosition();
    // Cleared only after the range check, so a throw leaves this set as it was.
    bits.reset();
    bits.set(std::size_t(position));
}

} // namespace trigger_value_records_detail

void DateTimeMask::setTime(int hour, int minute, int second)
{
    using trigger_value_records_detail::setOneOrAll;
    // The last argument repeats -1 because 0 is a real hour, minute and second and cannot mean
    // "all" here.
    setOneOrAll(hours, hour, 0, -1);
    setOneOrAll(minutes, minute, 0, -1);
    setOneOrAll(seconds, second, 0, -1);
}

void DateTimeMask::setDate(int year, int month, int day)
{
    using trigger_value_records_detail::setOneOrAll;
    // 1999 and 0 lie just below the first real value of their group, so they never hide a valid
    // year, month or day.
    setOneOrAll(years, year, 2000, 1999);
    setOneOrAll(months, month, 1, 0);
    setOneOrAll(days, day, 1, 0);
}

void DateTimeMask::setWeekday(int day, bool on, bool clearFirst)
{
    // Handled before the range check and without regard to clearFirst, since the whole set is
    // overwritten either way.
    if (day == 7) {
        if (on)
            weekdays.set();
        else
            weekdays.reset();
        return;
    }
    if (day < 0 || day > 7)
        trigger_value_records_detail::raiseInvalidPosition();
    if (clearFirst)
        weekdays.reset();
    // With clearFirst true and on false the set ends up empty.
    weekdays.set(std::size_t(day), on);
}

void DateTimeMask::read(InStream& in)
{
    using namespace trigger_value_records_detail;
    uint8_t raw[STREAM_BYTES] = {};
    in.readRaw(reinterpret_cast<char*>(raw), STREAM_BYTES);
    seconds = unpackBits60(raw + SECONDS_AT);
    minutes = unpackBits60(raw + MINUTES_AT);
    hours = unpackBits24(raw + HOURS_AT);
    weekdays = unpackBits<7>(raw + WEEKDAYS_AT);
    days = unpackBits<31>(raw + DAYS_AT);
    months = unpackBits12(raw + MONTHS_AT);
    years = unpackBits100(raw + YEARS_AT);
}

void DateTimeMask::write(OutStream& out) const
{
    using namespace trigger_value_records_detail;
    uint8_t raw[STREAM_BYTES] = {};
    packBits60(seconds, raw + SECONDS_AT);
    packBits60(minutes, raw + MINUTES_AT);
    packBits24(hours, raw + HOURS_AT);
    packBits(weekdays, raw + WEEKDAYS_AT);
    packBits(days, raw + DAYS_AT);
    packBits(months, raw + MONTHS_AT);
    packBits100(years, raw + YEARS_AT);
    out.writeRaw(reinterpret_cast<const char*>(raw), STREAM_BYTES);
}

void TriggerWildcard::read(InStream& in)
{
    in >> fieldA >> fieldB >> fieldC;
    // Streams up to version 86 lack this word; the reset keeps a reused object from holding on to
    // its earlier value.
    fieldD = 0;
    if (in.version() > trigger_value_records_detail::WILDCARD_WORD_AFTER)
        in >> fieldD;
    in >> fieldE;
}

void TriggerWildcard::write(OutStream& out) const
{
    out << fieldA << fieldB << fieldC << fieldD << fieldE;
}

void SerialString::readByteVector(InStream& in, std::vector<uint8_t>& bytes)
{
    in >> bytes;
}

void SerialString::read(InStream& in)
{
    readByteVector(in, bytes);
    in >> wildcards;
}

void SerialString::write(OutStream& out) const
{
    out << bytes << wildcards;
}
