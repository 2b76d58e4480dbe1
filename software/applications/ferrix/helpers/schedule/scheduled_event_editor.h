#pragma once

#include <cstdint>
#include <optional>

#include <QtCore/QDate>

#include "archive/archive_ids.h"
#include "event/extent.h"

class UndoManager;

// What the start, end and recurrence editors of one scheduled event share: the event,
// the date of the edited instance (invalid for the whole series), the kind of the tag set
// whose settings generated the event (255 for an event of the user's own) and the undo
// manager that takes their commands (none: they are dropped). Decides when an editor reloads.
class ScheduledEventEditor
{
public:
    // The kind of an event that no tag set generated.
    static constexpr uint8_t NOT_GENERATED = 255;

    explicit ScheduledEventEditor(UndoManager* undoManager) : undoManager(undoManager) {}

    // Reloads (after resetting the remembered values) only when the event, the date or
    // the kind changed; the scope is brought up to date in every case.
    virtual void setEvent(Archive::ObjectId eventId, uint8_t generatingKind, const QDate& instanceDate);
    virtual void updateScope() {}
    virtual void refresh(Archive::ObjectId eventId) = 0;
    virtual void resetRememberedValues() {}

    // The series' own extent, or the instance's on its date; nothing once the event is gone.
    std::optional<Scheduling::Extent> currentExtent() const;
    // The event's target when it is a tag; -1 otherwise.
    int32_t targetTagId() const;

    Archive::ObjectId eventId = Archive::INVALID_OBJECT;
    QDate instanceDate;
    uint8_t generatingKind = NOT_GENERATED;
    UndoManager* undoManager;

protected:
    ~ScheduledEventEditor() = default;
};
