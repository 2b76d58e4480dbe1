#pragma once

#include <array>

#include <QtCore/QLocale>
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
    // The region of the site, when the dialog knows it (a city of its list): it chooses how
    // dates are written where the system locale names no region.
    QLocale::Territory region = QLocale::AnyTerritory;
};
