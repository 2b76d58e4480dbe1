#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QPointF>
#include <QtCore/QSize>

#include "archive/persistent_class.h"
#include "output/output_mask.h"

class InStream;
class OutStream;

// One placement of a content target's content.
struct ContentTargetInstance : Archive::PersistentValue<257, "ContentTargetInstance">
{
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const ContentTargetInstance&) const = default;

    QPointF position;
    uint8_t byteValue = 0;
};

// A rectangle of a video controller's output that content is placed on, optionally cut
// by a mask; one entry of a composition's content-target map.
struct ContentTarget : Archive::PersistentValue<253, "ContentTarget">
{
    static constexpr uint32_t MAX_INSTANCES = 8;
    static constexpr uint32_t NO_INSTANCE = 0xffffffff;

    // A default instance under the smallest free key 0-7; NO_INSTANCE when all are used.
    uint32_t addInstance();
    void clearInstances() { instances.clear(); }

    // The fields inside frame 253, with the conversions of older layouts.
    void read(InStream& in);
    void write(OutStream& out) const;

    // Invalid until the target is given a size; the mask image has the same size.
    QSize size;
    // Degrees.
    int32_t angle = 0;
    // Top-left corner.
    QPointF position;
    bool firstFlag = false;
    bool secondFlag = false;
    uint32_t value = 0;
    uint8_t byteValue = 1;
    OutputMask mask;
    std::map<uint8_t, ContentTargetInstance> instances;
};

// A composition's content targets by their 8-bit key: a map (tag 8), each target framed
// by 253. The reader empties the map first; a key met twice is read into the same target.
void readContentTargets(InStream& in, std::map<uint8_t, ContentTarget>& targets);
void writeContentTargets(OutStream& out, const std::map<uint8_t, ContentTarget>& targets);
