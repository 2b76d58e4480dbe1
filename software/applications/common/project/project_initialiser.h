#pragma once

#include <array>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "core/length_units.h"
#include "io/archive_project.h"

// The choices of a new project of the program, carried to its defaults.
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
