#pragma once

#include <cstdint>

#include "archive/persistent_class.h"
#include "util/event_series.h"

class InStream;
class OutStream;
class TagSet;

namespace Scheduling {

// A scheduled event as the object database stores it: a series (see EventSeries) and
// the object it activates. The schedule array keeps them (a project's, as its
// Zelvo::SchedulingEvent, and a controller's override database's).
class Event : public Archive::PersistentClass<Event, 354, "Scheduling", 52>, public EventSeries
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // The object the event activates; 0xFFFFFFFF when none.
    uint32_t targetObjectId = 0xFFFFFFFF;
};

} // namespace Scheduling

namespace Zelvo {

// The scheduled event of a project (array 52): an event that also names the array of
// its target (47 a tag, 48 a scene).
class SchedulingEvent : public Archive::PersistentClass<SchedulingEvent, 509, "Zelvo", 52, Scheduling::Event>
{
public:
    static constexpr uint32_t TagArray = 47;
    static constexpr uint32_t SceneArray = 48;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Whether this is the event that the tag set generated from its own settings for the
    // tag the event sets: the set is of a kind that builds its schedule (day or night, the
    // 24-hour rhythm, the type of day, the opening times, the season) and the tag keeps
    // this event's id. The tag is read as committed.
    bool isGeneratedBy(const TagSet& tagSet) const;

    uint32_t targetArrayId = 0xFFFFFFFF;
};

} // namespace Zelvo
