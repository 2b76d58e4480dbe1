#pragma once

#include <set>

#include <QtCore/QMetaType>
#include <QtCore/QSharedData>
#include <QtCore/QString>

#include "output/rgb_data.h"

class InStream;
class OutStream;
class QDataStream;

// One colour stop of an interface gradient. Stops are ordered by position, then by the
// colour's bytes; equal position and colour make one stop.
struct GradientStop
{
    double position = 0.0;
    RGBData colour;

    bool operator<(const GradientStop& other) const
    {
        if (position != other.position)
            return position < other.position;
        return colour < other.colour;
    }
};

// The colour gradient of touch-interface pages and page switchers: a name and ordered
// stops. An implicitly shared value: copies share one record until one of them changes,
// and every default-constructed gradient shares one empty record.
class Gradient
{
public:
    using Stops = std::set<GradientStop>;

    Gradient();

    const QString& name() const { return d->name; }
    void setName(const QString& name);
    const Stops& stops() const { return d->stops; }
    // Replaces the whole set.
    void setStops(Stops stops);

    // Untagged, at the owner's place among its fields: name, stop count, then per stop
    // its position and its colour packed as 0xAARRGGBB. Reading keeps the name when the
    // text read is null and the stops when the count is 0; a stop read takes level 128
    // and a complete component mask.
    void read(InStream& in);
    void write(OutStream& out) const;

    // The same record, or equal names and pairwise matching stops (positions match within
    // a relative 1e-12, but zero only matches zero; colours in all six bytes).
    bool operator==(const Gradient& other) const;
    bool sharesDataWith(const Gradient& other) const { return d == other.d; }

    static uint32_t packColour(const RGBData& colour);
    static RGBData unpackColour(uint32_t argb);

private:
    struct Data : QSharedData
    {
        QString name;
        Stops stops;
    };

    QSharedDataPointer<Data> d;

    friend QDataStream& operator>>(QDataStream& stream, Gradient& gradient);
    void assignRead(const QString& readName, Stops readStops, bool hasStops);
};

// The form a gradient takes inside a QVariant's data stream: the same fields.
QDataStream& operator<<(QDataStream& stream, const Gradient& gradient);
QDataStream& operator>>(QDataStream& stream, Gradient& gradient);

Q_DECLARE_METATYPE(Gradient)
