#pragma once

#include <map>
#include <memory>
#include <utility>

#include <QtCore/QString>
#include <QtGui/QColor>

#include "models/object_property_lookup.h"
#include "simulation/touch_project_data.h"

namespace Touch {

// How an event is shown in the schedule view: its target's name and colour, and whether
// it carries the recurrence mark.
struct EventDisplayData
{
    QString name;
    QColor colour;
    bool showRecurrence = false;
};

// What an event activates: kind 1 a scene (group = the scene's space), kind 2 a tag
// (group = the tag's tag set).
struct EventTarget
{
    int32_t kind = 0;
    int32_t targetId = -1;
    int32_t groupId = -1;
    bool operator==(const EventTarget&) const = default;
};

// For every scheduled event of the loaded station, what it activates. Names and colours
// are looked up when asked, so they follow the object models.
class EventDisplayDataCache
{
public:
    // The lookup is required.
    explicit EventDisplayDataCache(std::shared_ptr<ObjectPropertyLookup> propertyLookup);

    // Ignored for event -1, kind 0 or target -1; the first entry of an event stays.
    void add(EventId eventId, int32_t kind, int32_t targetId, bool showRecurrence);
    void clear() { m_entries.clear(); }

    EventDisplayData displayData(EventId eventId) const;
    EventTarget target(EventId eventId) const;
    // The target's name and the name of its space or tag set.
    std::pair<QString, QString> names(EventId eventId) const;

private:
    const EventDisplayEntry* entryOf(EventId eventId) const;

    std::map<EventId, EventDisplayEntry> m_entries;
    std::shared_ptr<ObjectPropertyLookup> m_lookup;
};

} // namespace Touch
