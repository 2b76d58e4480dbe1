#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

namespace Korvel {

// The unit in which lengths are shown and typed; project geometry itself is
// always in millimetres.
enum class LengthUnit : uint16_t
{
    None = 0,
    Millimeters = 1,
    Centimeters = 2,
    Meters = 3,
    Feet = 4,
    Inches = 5,
};

// A length in the unit, in millimetres; None counts as millimetres, an unknown unit gives 0.
double toMillimetres(double length, LengthUnit unit);
// A length in millimetres, in the unit; None counts as millimetres, an unknown unit gives 0.
double fromMillimetres(double millimetres, LengthUnit unit);

// The unit's translated name ("Millimeters", ...); empty for an unknown unit.
QString lengthUnitName(LengthUnit unit);
// The unit's short text ("mm", ...); empty for None and an unknown unit.
QString lengthUnitSuffix(LengthUnit unit);

// Holds the unit in force and announces its changes, so that every length
// field can redraw. The unit starts as None, which shows lengths as
// centimetres without a short text; an application may refine any of the
// four operations.
class LengthStrategy : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The unit lengths are shown in: the held unit, Centimeters while it is None.
    virtual LengthUnit unit() const;
    // True when the unit changed (and unitChanged was emitted).
    virtual bool setUnit(LengthUnit unit);
    // Decimal places shown: 1 for Centimeters, 3 for Meters, 2 for Feet, else 0.
    virtual int decimals() const;
    // The short text of the held unit (empty while it is None).
    virtual QString unitSuffix() const;

signals:
    void unitChanged();

private:
    LengthUnit m_unit = LengthUnit::None;
};

} // namespace Korvel
