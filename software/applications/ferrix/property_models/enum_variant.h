#pragma once

#include <type_traits>

#include <QtCore/QMetaType>
#include <QtCore/QVariant>

// An enumeration from a variant that holds either the enumeration itself or a number, as
// pages hand values over from combo boxes (item data) or from the model's own values.
template <class Enum>
Enum enumFromVariant(const QVariant& value)
{
    static_assert(std::is_enum_v<Enum>);
    if (value.metaType() == QMetaType::fromType<Enum>())
        return value.value<Enum>();
    return Enum(value.toLongLong());
}
