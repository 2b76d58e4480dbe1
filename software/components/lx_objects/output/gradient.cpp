#include "output/gradient.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QDataStream>

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace interface_gradient_detail {

// The one record that every default gradient shares, held until exit.
const QSharedDataPointer<GradientData>& emptyGradientRecord()
{
    static const QSharedDataPointer<GradientData> empty(new GradientData);
    return empty;
}

uint32_t packedArgb(const RGBData& colour)
{
    return uint32_t(colour.alpha) << 24 | uint32_t(colour.red) << 16 | uint32_t(colour.green) << 8 | colour.blue;
}

GradientStop stopOf(double position, uint32_t argb)
{
    return GradientStop{position, RGBData(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24),
                                          RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE)};
}

bool positionsMatch(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return a == b;
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

} // namespace interface_gradient_detail

Gradient::Gradient() : d(interface_gradient_detail::emptyGradientRecord())
{
}

void Gradient::setName(const QString& name)
{
    d->name = name;
}

void Gradient::setStops(std::set<GradientStop> stops)
{
    d->stops = std::move(stops);
}

bool Gradient::operator==(const Gradient& other) const
{
    if (sharesRecordWith(other))
        return true;
    // QString equality already counts a null and an empty text as equal.
    return d->name == other.d->name && stopsEqual(d->stops, other.d->stops);
}

bool Gradient::stopsEqual(const std::set<GradientStop>& a, const std::set<GradientStop>& b)
{
    if (a.size() != b.size())
        return false;
    return std::equal(a.begin(), a.end(), b.begin(), [](const GradientStop& x, const GradientStop& y) {
        return interface_gradient_detail::positionsMatch(x.position, y.position) && x.colour == y.colour;
    });
}

void Gradient::write(OutStream& out) const
{
    out << d->name << quint32(d->stops.size());
    for (const GradientStop& stop : d->stops)
        out << stop.position << interface_gradient_detail::packedArgb(stop.colour);
}

void Gradient::replaceWith(QString name, std::set<GradientStop> stops)
{
    if (name.isNull() && stops.empty()) {
        d = interface_gradient_detail::emptyGradientRecord();
        return;
    }
    if (d.constData()->ref.loadRelaxed() != 1) {
        // Shared: a fresh record, rather than a copy of stops about to be dropped.
        d = QSharedDataPointer<GradientData>(new GradientData);
    }
    d->name = std::move(name);
    d->stops = std::move(stops);
}

void Gradient::read(InStream& in)
{
    QString name;
    quint32 count = 0;
    in >> name >> count;
    std::set<GradientStop> stops;
    if (count != 0) {
        // A position and a packed colour each.
        in.checkCount(count, 8 + 4);
        for (quint32 i = 0; i < count; ++i) {
            double position = 0.0;
            quint32 argb = 0;
            in >> position >> argb;
            stops.insert(interface_gradient_detail::stopOf(position, argb));
        }
    }
    replaceWith(std::move(name), std::move(stops));
}

QDataStream& operator<<(QDataStream& out, const Gradient& gradient)
{
    out << gradient.name() << qint32(gradient.stops().size());
    for (const GradientStop& stop : gradient.stops())
        out << stop.position << qint32(interface_gradient_detail::packedArgb(stop.colour));
    return out;
}

QDataStream& operator>>(QDataStream& in, Gradient& gradient)
{
    QString name;
    qint32 count = 0;
    in >> name >> count;
    if (in.status() != QDataStream::Ok)
        return in;
    if (count < 0) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    // The data stream says nothing of how much data follows: stops are read until the
    // count is reached or the data ends, and a list cut short leaves the gradient as it
    // was, with the stream's error status set.
    std::set<GradientStop> stops;
    for (qint32 i = 0; i < count; ++i) {
        double position = 0.0;
        qint32 argb = 0;
        in >> position >> argb;
        if (in.status() != QDataStream::Ok)
            return in;
        stops.insert(interface_gradient_detail::stopOf(position, uint32_t(argb)));
    }
    gradient.replaceWith(std::move(name), std::move(stops));
    return in;
}
