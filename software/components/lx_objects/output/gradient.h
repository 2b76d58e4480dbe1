#pragma once

#include <compare>
#include <set>

#include <QtCore/QMetaType>
#include <QtCore/QSharedData>
#include <QtCore/QString>

#include "core/rgb_data.h"

class InStream;
class OutStream;
class QDataStream;

// One colour stop of an interface gradient. Stops are ordered by position, then by the
// colour's six bytes.
struct GradientStop
{
    double position = 0.0;
    RGBData colour;

    std::weak_ordering operator<=>(const GradientStop& other) const
    {
        // Total on every double a stream may hold, NaN included, so that the ordered set
        // of stops stays well formed.
        if (const auto byPosition = std::weak_order(position, other.position); byPosition != 0)
            return byPosition;
        return colour <=> other.colour;
    }
    bool operator==(const GradientStop& other) const { return (*this <=> other) == 0; }
};

struct GradientData : QSharedData
{
    QString name;
    std::set<GradientStop> stops;
};

// The colour gradient of the touch-interface pages and page switchers: a name and an
// ordered set of stops, implicitly shared. Every default gradient shares one empty record,
// and a change through one handle first gives it a private copy when the record is
// shared. Unrelated to ColourGradient, the gradient of effect presets.
class Gradient
{
public:
    Gradient();

    const QString& name() const { return d->name; }
    const std::set<GradientStop>& stops() const { return d->stops; }
    void setName(const QString& name);
    // Replaces the whole set.
    void setStops(std::set<GradientStop> stops);
    // Gives the handle a record of its own unless it is the only one holding it.
    void detach() { d.detach(); }
    bool sharesRecordWith(const Gradient& other) const { return d.constData() == other.d.constData(); }

    // Handles that share a record are equal; otherwise the names (a null and an empty name
    // alike) and the stops must match.
    bool operator==(const Gradient& other) const;
    // Positions match when both are zero and equal, or both non-zero and within 10^-12 of
    // the smaller; colours in all six bytes.
    static bool stopsEqual(const std::set<GradientStop>& a, const std::set<GradientStop>& b);

    // Among the owning object's fields, without a frame: the name, the stop count and per
    // stop its position and its colour packed as ARGB. Reading replaces the whole gradient,
    // so nothing of what the handle held before survives; a null name with no stops puts
    // the handle back on the shared empty record. A stop read has level 128 and a complete
    // mask.
    void read(InStream& in);
    void write(OutStream& out) const;

    // The same form on a Qt data stream, for gradients carried in QVariants.
    friend QDataStream& operator<<(QDataStream& out, const Gradient& gradient);
    friend QDataStream& operator>>(QDataStream& in, Gradient& gradient);

private:
    // What a read leaves: exactly the name and the stops read.
    void replaceWith(QString name, std::set<GradientStop> stops);

    QSharedDataPointer<GradientData> d;
};

Q_DECLARE_METATYPE(Gradient)
