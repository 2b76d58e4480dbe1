#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QTime>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// One weekly period in which an opening-times tag set is open, carried by the scheduled
// event (array 52) whose ObjectId it keeps: the key by which the set finds and removes
// the period.
struct OpenPeriod : Archive::PersistentValue<513, "OpenPeriod">
{
    static constexpr uint32_t NO_EVENT = 0xFFFFFFFFu;

    // The five fields inside frame 513.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const OpenPeriod&) const = default;

    // Days of the week 0-6.
    uint8_t startDay = 0;
    QTime startTime;
    uint8_t endDay = 0;
    QTime endTime;
    uint32_t eventId = NO_EVENT;
};

// The periods that end an opening-times tag set's stream form: a vector (tag 6) of
// framed records, in the order they were added. The reader replaces what the vector held.
InStream& readOpenPeriods(InStream& in, std::vector<OpenPeriod>& periods);
void writeOpenPeriods(OutStream& out, const std::vector<OpenPeriod>& periods);
