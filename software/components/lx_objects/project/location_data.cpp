/*
 * Streams a project's site and derives its time zone rule from it. Reading and writing go through
 * paired helpers for coordinates and daylight-saving rules. The fields carry no tags here, so each
 * pair must keep the same order and field types, or everything after the first difference is
 * misread.
 */
#include "project/location_data.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace LocationDataDetail {

void readCoord(InStream& in, GeoCoord& coord)
{
    in >> coord.negative >> coord.degrees >> coord.minutes >> coord.seconds;
}

void readRule(InStream& in, DstRule& rule)
{
    in >> rule.month >> rule.weekday >> rule.dayOfMonth >> rule.timeReference >> rule.timeOfDay;
}

void writeCoord(OutStream& out, const GeoCoord& coord)
{
    out << coord.negative << coord.degrees << coord.minutes << coord.seconds;
}

void writeRule(OutStream& out, const DstRule& rule)
{
    out << rule.month << rule.weekday << rule.dayOfMonth << rule.timeReference << rule.timeOfDay;
}

} // namespace LocationDataDetail

void LocationData::read(InStream& in)
{
    LocationDataDetail::readCoord(in, latitude);
    LocationDataDetail::readCoord(in, longitude);
    in >> utcOffset >> placeName;
    LocationDataDetail::readRule(in, dstStart);
    LocationDataDetail::readRule(in, dstEnd);
    in >> dstEnabled;
}

void LocationData::write(OutStream& out) const
{
    // Latitude precedes longitude, and below the start rule precedes the end rule. Each pair has
    // one layout, so swapping them on one side would exchange their values unnoticed.
    LocationDataDetail::writeCoord(out, latitude);
    LocationDataDetail::writeCoord(out, longitude);
    out << utcOffset << placeName;
    LocationDataDetail::writeRule(out, dstStart);
    LocationDataDetail::writeRule(out, dstEnd);
    out << dstEnabled;
}

TimeZoneRule LocationData::timeZone() const
{
    // One unset coordinate is enough: a latitude with a longitude sign of 255 still gives NoRule,
    // whatever offset and transitions are stored.
    if (latitude.negative == UNSET_SIGN || longitude.negative == UNSET_SIGN)
        return TimeZoneRule(TimeZoneRule::NoRule, DstRule(), DstRule());
    return TimeZoneRule(int32_t(utcOffset), dstStart, dstEnd);
}
