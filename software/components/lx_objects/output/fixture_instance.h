#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "archive/persistent_class.h"
#include "output/space_location.h"

class InStream;
class OutStream;

// The drawn shape of a fixture or element: 0 square, 1 round.
using ElementShape = uint8_t;

// One placement of a fixture on a space's canvas; a fixture has one per place it is
// drawn. Stored in array 4; the canvas commands set its fields.
class FixtureInstance : public Archive::PersistentClass<FixtureInstance, 122, "FixtureInstance", 4>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    SpaceLocation location;
    // Whole degrees.
    uint16_t angle = 0;
    // Tenths of a millimetre.
    uint16_t width = 10;
    uint16_t height = 10;
    ElementShape shape = 0;
    // Copied from the template the instance was created from.
    bool instanceFlag = false;
    uint32_t instanceRef = 0xFFFFFFFFu;
    QString instanceText;
};
