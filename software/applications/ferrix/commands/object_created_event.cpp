/*
 * Builds events for one object or a set, with a type number that a function-local static obtains
 * once, even under concurrent first calls.
 */
#include "commands/object_created_event.h"

ObjectCreatedEvent::ObjectCreatedEvent(Archive::ArrayId arrayId, const bitvector& objectIds)
    : ArchiveObjectEvent(eventType(), arrayId, objectIds)
{
}

ObjectCreatedEvent::ObjectCreatedEvent(Archive::ArrayId arrayId, Archive::ObjectId objectId)
    : ArchiveObjectEvent(eventType(), arrayId, objectId)
{
}

QEvent::Type ObjectCreatedEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}
