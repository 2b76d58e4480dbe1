/*
 * Answers in three steps, the first that fits winning: a fixed text for a location that is not
 * set, the name of a matching city, and otherwise the two formatted coordinates. It keeps no
 * state.
 */
#include "property_models/location_summary_generator.h"

#include <QtCore/QAbstractItemModel>

namespace location_summary_generator_detail {

constexpr uint8_t UNSET_HEMISPHERE = 255;

// Searches the top-level rows in order and gives an invalid index when none matches.
QModelIndex findCity(const QAbstractItemModel& cities, const GeoCoord& latitude, const GeoCoord& longitude)
{
    for (int row = 0, rows = cities.rowCount(); row < rows; ++row) {
        const QModelIndex city = cities.index(row, 0);
        const QVariant cityLatitude = city.data(LocationSummaryGenerator::LATITUDE_ROLE);
        const QVariant cityLongitude = city.data(LocationSummaryGenerator::LONGITUDE_ROLE);
        // Both conversions are checked first, since value() gives a default GeoCoord for data of
        // another type, and that could equal a real location.
        if (cityLatitude.canConvert<GeoCoord>() && cityLongitude.canConvert<GeoCoord>()
            && cityLatitude.value<GeoCoord>() == latitude && cityLongitude.value<GeoCoord>() == longitude)
            return city;
    }
    return QModelIndex();
}

} // namespace location_summary_generator_detail

QString LocationSummaryGenerator::summary(const GeoCoord& latitude, const GeoCoord& longitude,
                                          const QAbstractItemModel& cities)
{
    using namespace location_summary_generator_detail;
    // One unset coordinate is enough, and the check comes first so that an unset one is neither
    // looked up nor formatted.
    if (latitude.negative == UNSET_HEMISPHERE || longitude.negative == UNSET_HEMISPHERE)
        return tr("The location is not set");
    if (const QModelIndex city = findCity(cities, latitude, longitude); city.isValid())
        return city.data(Qt::DisplayRole).toString();
    return formatCoordinate(latitude, GeoCoord::LatitudeAxis) + QStringLiteral(", ")
         + formatCoordinate(longitude, GeoCoord::LongitudeAxis);
}
