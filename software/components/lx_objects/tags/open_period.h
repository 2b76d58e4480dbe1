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

    OpenPeriod() = default;
    // The creator sets the event id.
    OpenPeriod(uint8_t startDay, const QTime& startTime, uint8_t endDay, const QTime& endTime);

    // The five fields inside frame 513.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const OpenPeriod&) const = default;

    // The length in seconds. An end at or before the start on the same weekday is a week
    // later, so a period from Monday 09:00 to Monday 09:00 lasts a full week.
    int64_t duration() const;
    // Starts the period on the weekday at the time, keeping its length.
    void moveTo(uint8_t day, const QTime& time);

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
