#pragma once

#include "korvel_widgets/models/archive_object_model.h"

// Posted to the application object after the first run of a command that created objects:
// the main window brings the first of them into view in the browser of their kind. The
// event type is registered with Qt on first use and shared by every instance.
class ObjectCreatedEvent : public ArchiveObjectEvent
{
public:
    ObjectCreatedEvent(Archive::ArrayId arrayId, const bitvector& objectIds);
    ObjectCreatedEvent(Archive::ArrayId arrayId, Archive::ObjectId objectId);

    static QEvent::Type eventType();
};
