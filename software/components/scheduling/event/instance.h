#pragma once

#include <cstdint>

#include <QtCore/QDate>
#include <QtCore/QDateTime>

namespace Scheduling {

// One concrete occurrence of a scheduled event: the event, the date on which its rule
// places it, its start (the site's wall-clock time in the UTC time spec) and its length.
class Instance
{
public:
    Instance() = default;
    // An invalid series date is taken from the start.
    Instance(int32_t eventId, const QDateTime& start, int64_t duration, const QDate& seriesDate = QDate());

    QDateTime end() const { return start.addSecs(duration); }
    // The days the instance reaches into after its start day; an end at exactly
    // midnight does not reach into the next day.
    int extraDays() const;

    // Start, duration, then the event id compared as unsigned 32 bits.
    bool operator<(const Instance& other) const;
    bool operator==(const Instance& other) const;

    int32_t eventId = -1;
    QDate seriesDate;
    QDateTime start;
    int64_t duration = 0;
    // False for instances a model generates itself (ids above 1000).
    bool isEventOccurrence = true;
    // Whether the views may change or delete the occurrence; the model that builds it
    // decides.
    bool editable = true;
};

} // namespace Scheduling
