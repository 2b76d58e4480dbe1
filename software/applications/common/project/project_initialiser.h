#pragma once

#include <array>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "core/length_units.h"
#include "io/archive_project.h"
#include "project/location_data.h"

// The choices of a new project of the program, carried to its defaults.
class PellixProjectInitialiser : public ArchiveProjectInitialiser
{
public:
    // A new random project UUID.
    PellixProjectInitialiser();

    std::array<QString, 3> projectNames;
    // Unset until the new-project dialog names the site.
    LocationData location;
    Korvel::LengthUnit lengthUnit = Korvel::LengthUnit::Centimeters;
};
