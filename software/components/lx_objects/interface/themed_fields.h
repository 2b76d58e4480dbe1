#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include <QtCore/QString>
#include <QtCore/QVariant>

#include "output/gradient.h"
#include "interface/interface_object.h"
#include "interface/interface_theme.h"

// One themed field of an interface class: the theme key that feeds it and the member it
// feeds. Each themed class lists its fields in a table in the order of application.
template <class Object>
struct ThemedField
{
    using Member = std::variant<uint32_t Object::*, int32_t Object::*, bool Object::*, double Object::*,
                                QString Object::*, Gradient Object::*>;

    const char* key;
    Member member;
    // Converts an unsigned field through a signed integer rather than an unsigned one.
    bool throughSignedInteger = false;
    // Compares the previous theme's value with the field in the field's own type rather
    // than as QVariants (the page switcher's gradient and colour texts).
    bool compareInFieldType = false;
};

namespace ThemedFieldsDetail {

template <class T>
T convertThemeValue(const QVariant& value, bool throughSignedInteger)
{
    if constexpr (std::is_same_v<T, uint32_t>)
        return throughSignedInteger ? uint32_t(value.toInt()) : value.toUInt();
    else if constexpr (std::is_same_v<T, int32_t>)
        return value.toInt();
    else if constexpr (std::is_same_v<T, bool>)
        return value.toBool();
    else if constexpr (std::is_same_v<T, double>)
        return value.toDouble();
    else if constexpr (std::is_same_v<T, QString>)
        return value.toString();
    else
        return value.value<T>();
}

} // namespace ThemedFieldsDetail

// Runs the take-over rule of InterfaceTheme::adoptValue over the fields in table order.
template <class Object>
void applyThemedFields(Object& object, ThemeKind themeKind, std::span<const ThemedField<Object>> fields,
                       const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme)
{
    if (!newTheme)
        return;
    const uint32_t kind = uint32_t(themeKind);
    for (const ThemedField<Object>& field : fields) {
        const QString key = QString::fromLatin1(field.key);
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(object.*member)>;
                T& value = object.*member;
                QVariant output;
                bool takes = false;
                if (field.compareInFieldType) {
                    output = newTheme->propertyValue(kind, key);
                    if (!output.isValid())
                        return;
                    takes = !previousTheme;
                    if (previousTheme) {
                        const QVariant& before = previousTheme->propertyValue(kind, key);
                        takes = before.isValid() &&
                                ThemedFieldsDetail::convertThemeValue<T>(before, field.throughSignedInteger) == value;
                    }
                } else {
                    takes = newTheme->adoptValue(previousTheme, kind, key, QVariant::fromValue(value), output);
                }
                if (takes)
                    value = ThemedFieldsDetail::convertThemeValue<T>(output, field.throughSignedInteger);
            },
            field.member);
    }
}
