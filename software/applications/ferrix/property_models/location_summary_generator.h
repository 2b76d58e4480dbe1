#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include "core/geo_coord.h"

class QAbstractItemModel;

// The one-line description of the project's location that the location page shows: the
// city the coordinates belong to when the city list knows them, else the coordinates.
class LocationSummaryGenerator
{
    Q_DECLARE_TR_FUNCTIONS(LocationSummaryGenerator)

public:
    // The roles of the city list that hold a city's coordinates (GeoCoord); its display
    // text names the city.
    static constexpr int LATITUDE_ROLE = Qt::UserRole + 1;
    static constexpr int LONGITUDE_ROLE = Qt::UserRole + 2;

    // A coordinate whose hemisphere byte is 255 is unset. The first city whose two
    // coordinates equal the location's, byte for byte, names it.
    static QString summary(const GeoCoord& latitude, const GeoCoord& longitude, const QAbstractItemModel& cities);
};
