#include "core/length_units.h"

#include <QCoreApplication>

namespace Korvel {

namespace length_units_detail {

struct UnitRow
{
    LengthUnit unit;
    const char* name;   // translated in the context "Korvel::LengthUnit"
    const char* suffix; // UTF-8
    // The factors that take a length to millimetres, applied in this order;
    // the imperial units go through inches and centimetres.
    double toMillimetres[3];
    double millimetresPerUnit;
};

constexpr UnitRow unitTable[] = {
    {LengthUnit::None, QT_TRANSLATE_NOOP("Korvel::LengthUnit", "None"), "", {1, 1, 1}, 1},
    {LengthUnit::Millimeters, QT_TRANSLATE_NOOP("Korvel::LengthUnit", "Millimeters"), "mm", {1, 1, 1}, 1},
    {LengthUnit::Centimeters, QT_TRANSLATE_NOOP("Korvel::LengthUnit", "Centimeters"), "cm", {10, 1, 1}, 10},
    {LengthUnit::Meters, QT_TRANSLATE_NOOP("Korvel::LengthUnit", "Meters"), "m", {1000, 1, 1}, 1000},
    {LengthUnit::Feet, QT_TRANSLATE_NOOP("Korvel::LengthUnit", "Feet"), "ft", {12, 2.54, 10}, 304.8},
    {LengthUnit::Inches, QT_TRANSLATE_NOOP("Korvel::LengthUnit", "Inches"), "\u2033", {2.54, 10, 1}, 25.4},
};

const UnitRow* findUnit(LengthUnit unit)
{
    for (const UnitRow& row : unitTable) {
        if (row.unit == unit)
            return &row;
    }
    return nullptr;
}

} // namespace length_units_detail

double toMillimetres(double length, LengthUnit unit)
{
    const auto* row = length_units_detail::findUnit(unit);
    if (!row)
        return 0;
    for (double factor : row->toMillimetres) {
        if (factor != 1)
            length *= factor;
    }
    return length;
}

double fromMillimetres(double millimetres, LengthUnit unit)
{
    const auto* row = length_units_detail::findUnit(unit);
    if (!row)
        return 0;
    return row->millimetresPerUnit == 1 ? millimetres : millimetres / row->millimetresPerUnit;
}

QString lengthUnitName(LengthUnit unit)
{
    const auto* row = length_units_detail::findUnit(unit);
    return row ? QCoreApplication::translate("Korvel::LengthUnit", row->name) : QString();
}

QString lengthUnitSuffix(LengthUnit unit)
{
    const auto* row = length_units_detail::findUnit(unit);
    return row ? QString::fromUtf8(row->suffix) : QString();
}

LengthUnit LengthStrategy::unit() const
{
    return m_unit == LengthUnit::None ? LengthUnit::Centimeters : m_unit;
}

bool LengthStrategy::setUnit(LengthUnit unit)
{
    if (unit == m_unit)
        return false;
    m_unit = unit;
    emit unitChanged();
    return true;
}

int LengthStrategy::decimals() const
{
    switch (m_unit) {
    case LengthUnit::Centimeters: return 1;
    case LengthUnit::Meters: return 3;
    case LengthUnit::Feet: return 2;
    default: return 0;
    }
}

QString LengthStrategy::unitSuffix() const
{
    return lengthUnitSuffix(m_unit);
}

} // namespace Korvel
