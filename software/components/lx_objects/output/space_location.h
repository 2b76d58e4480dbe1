#pragma once

#include <QtCore/QPointF>

#include "archive/archive_ids.h"
#include "archive/persistent_class.h"

class InStream;
class OutStream;

// Where an object stands on the plan: the space (array 45) whose canvas holds it and the
// position on that canvas, in tenths of a millimetre.
struct SpaceLocation : Archive::PersistentValue<445, "SpaceLocation">
{
    SpaceLocation() = default;
    SpaceLocation(Archive::ObjectId spaceId, const QPointF& position) : spaceId(spaceId), position(position) {}

    // The space id, then the position; framed by the caller.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const SpaceLocation&) const = default;

    Archive::ObjectId spaceId = Archive::INVALID_OBJECT;
    QPointF position;
};
