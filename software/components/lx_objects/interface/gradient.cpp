#include "interface/gradient.h"

#include <cmath>

#include <QtCore/QDataStream>

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace {

bool gradientPositionsMatch(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return a == b;
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

} // namespace

Gradient::Gradient()
{
    // One empty record for every default gradient, so that they allocate nothing.
    static const QSharedDataPointer<Data> empty(new Data);
    d = empty;
}

void Gradient::setName(const QString& name)
{
    d->name = name;
}

void Gradient::setStops(Stops stops)
{
    d->stops = std::move(stops);
}

uint32_t Gradient::packColour(const RGBData& colour)
{
    return (uint32_t(colour.alpha) << 24) | (uint32_t(colour.red) << 16) | (uint32_t(colour.green) << 8) |
           uint32_t(colour.blue);
}

RGBData Gradient::unpackColour(uint32_t argb)
{
    return RGBData(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24),
                   RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
}

void Gradient::assignRead(const QString& readName, Stops readStops, bool hasStops)
{
    if (!readName.isNull())
        setName(readName);
    if (hasStops)
        setStops(std::move(readStops));
}

void Gradient::read(InStream& in)
{
    QString readName;
    quint32 count = 0;
    in >> readName >> count;
    in.checkCount(count, 8 + 4);
    Stops readStops;
    for (quint32 i = 0; i < count; ++i) {
        double position = 0.0;
        quint32 argb = 0;
        in >> position >> argb;
        readStops.insert(GradientStop{position, unpackColour(argb)});
    }
    assignRead(readName, std::move(readStops), count != 0);
}

void Gradient::write(OutStream& out) const
{
    out << d->name << quint32(d->stops.size());
    for (const GradientStop& stop : d->stops)
        out << stop.position << quint32(packColour(stop.colour));
}

bool Gradient::operator==(const Gradient& other) const
{
    if (d == other.d)
        return true;
    if (d->name != other.d->name || d->stops.size() != other.d->stops.size())
        return false;
    auto it = other.d->stops.begin();
    for (const GradientStop& stop : d->stops) {
        if (!gradientPositionsMatch(stop.position, it->position) || !(stop.colour == it->colour))
            return false;
        ++it;
    }
    return true;
}

QDataStream& operator<<(QDataStream& stream, const Gradient& gradient)
{
    stream << gradient.name() << qint32(gradient.stops().size());
    for (const GradientStop& stop : gradient.stops())
        stream << stop.position << qint32(Gradient::packColour(stop.colour));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, Gradient& gradient)
{
    QString readName;
    qint32 count = 0;
    stream >> readName >> count;
    Gradient::Stops readStops;
    // A data stream past its end yields zeros; stop there rather than loop on them.
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        double position = 0.0;
        qint32 argb = 0;
        stream >> position >> argb;
        if (stream.status() != QDataStream::Ok)
            break;
        readStops.insert(GradientStop{position, Gradient::unpackColour(uint32_t(argb))});
    }
    gradient.assignRead(readName, std::move(readStops), count > 0);
    return stream;
}
