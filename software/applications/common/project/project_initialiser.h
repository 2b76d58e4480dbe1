#pragma once

#include <array>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "core/length_units.h"

// The choices of a new project, carried from the new-project flow to its defaults. The
// framework gives the new database and the project the initialiser's UUID.
class ArchiveProjectInitialiser
{
public:
    virtual ~ArchiveProjectInitialiser() = default;

    QUuid projectUuid;
};

class PellixProjectInitialiser : public ArchiveProjectInitialiser
{
public:
    // A new random project UUID.
    PellixProjectInitialiser();

    std::array<QString, 3> projectNames;
    // The site location is added here with its value type (two groups of four signed bytes,
    // a 16-bit value, a text, two 6-byte coordinates and a byte, unset by default).
    Korvel::LengthUnit lengthUnit = Korvel::LengthUnit::Centimeters;
};
