#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "core/dst_rule.h"
#include "core/geo_coord.h"
#include "core/time_zone_rule.h"

class InStream;
class OutStream;

// The site of a project: its coordinates, from which sunrise and sunset are computed,
// and its time zone. The project properties carry one, and so does the schedule view
// state of one edition. A coordinate whose sign byte is 255 is unset.
struct LocationData : Archive::PersistentValue<378, "LocationData">
{
    static constexpr uint8_t UNSET_SIGN = 255;

    // One sequence serves reading and writing; holders frame it with its number (older
    // project properties hold it unframed).
    void read(InStream& in);
    void write(OutStream& out) const;

    // True when any stored part differs.
    bool differs(const LocationData& other) const { return !(*this == other); }
    bool operator==(const LocationData&) const = default;

    // The unset rule while either coordinate is unset; otherwise the standard offset and
    // the two daylight-saving transitions.
    TimeZoneRule timeZone() const;

    GeoCoord latitude{UNSET_SIGN, 0, 0, 0};
    GeoCoord longitude{UNSET_SIGN, 0, 0, 0};
    // Standard time minus UTC, in the unit of the time-zone rule (minutes).
    int16_t utcOffset = 0;
    QString placeName;
    DstRule dstStart;
    DstRule dstEnd;
    bool dstEnabled = false;
};

// The registered numbers under which the location's parts are known.
namespace Archive {

template <>
struct ValueTypeTraits<GeoCoord>
{
    static constexpr int32_t number = 118;
    static constexpr const char* name = "GeoCoord";
};

template <>
struct ValueTypeTraits<DstRule>
{
    static constexpr int32_t number = 119;
    static constexpr const char* name = "DaylightSavingRule";
};

} // namespace Archive
