#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>

#include <QtCore/QPointF>
#include <QtCore/QSize>
#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/edmx_pass_through_bus.h"

class InStream;
class OutStream;

// What old controller streams carried that a controller no longer holds, as the reader
// finds it, for the project upgrade that runs after a load.

// The settings of a touch station that old projects stored as a controller (kinds 6, 8
// and 9).
struct ControllerStationRecord
{
    // Present in streams 135 to 617 only.
    std::optional<uint32_t> leadingValue;
    uint8_t normalBrightness = 0;
    uint8_t inactiveBrightness = 0;
    uint32_t inactiveTimeout = 0;
    uint32_t offTimeout = 0;
    uint8_t byteA = 0;
    uint8_t byteB = 0;
    uint32_t trailingValue = 0;

    bool operator==(const ControllerStationRecord&) const = default;
};

// An old plan placement of a video controller (kinds 4 and 5, streams 62 to 171), framed
// by its own number among the records registered as "LegacyStreamedData". The program
// only reads it; the write (the latest layout) mirrors the read, so that one made by the
// type registry streams like any other record.
struct ControllerPlanTransform : Archive::PersistentValue<258, "LegacyStreamedData">
{
    // Unframed; the layout follows the stream's version.
    void read(InStream& in);
    void write(OutStream& out) const;

    QString text;
    QPointF pointA;
    QSize size;
    // Already multiplied by 360 for streams before 150.
    int32_t angle = 0;
    QPointF pointB;
    uint32_t wordA = 0;
    uint32_t wordB = 0;
    std::array<float, 4> values{};

    bool operator==(const ControllerPlanTransform&) const = default;
};

struct ControllerLegacyRecords
{
    std::optional<ControllerStationRecord> station;
    // Pass-through buses of streams before 691, by bus number 1 or 2.
    std::map<int, EdmxPassThroughBus> edmxBuses;
    std::map<uint8_t, ControllerPlanTransform> planTransforms;

    bool isEmpty() const { return !station && edmxBuses.empty() && planTransforms.empty(); }
};

// The collector section of the controllers read in one load, by ObjectId.
struct ControllerLegacySection
{
    std::map<uint32_t, ControllerLegacyRecords> records;
};
