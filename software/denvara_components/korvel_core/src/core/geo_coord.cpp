#include "core/geo_coord.h"

#include <QtCore/QString>

QString formatCoordinate(const GeoCoord& coordinate, int axis)
{
    const bool negative = coordinate.negative == 1;
    const QChar hemisphere = axis == GeoCoord::LatitudeAxis ? (negative ? u'S' : u'N') : (negative ? u'W' : u'E');
    return QString::number(coordinate.degrees) + QChar(0x00B0) + u' ' + QString::number(coordinate.minutes)
        + QChar(0x2032) + u' ' + QString::number(coordinate.seconds) + QChar(0x2033) + u' ' + hemisphere;
}
