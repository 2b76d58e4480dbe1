#pragma once

#include <optional>

#include <QtCore/QByteArray>
#include <QtCore/QMetaEnum>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPalette>

// A palette that carries, besides the standard QPalette roles, colour roles of its own.
// The roles are an enumeration known to the meta-object system, so a palette file can name
// them by their enumeration keys.
template <typename Role>
class PellixPalette
{
public:
    virtual ~PellixPalette() = default;
    // The role whose key is exactly the name (case-sensitive), or none.
    virtual std::optional<Role> roleFromName(const QString& name) const = 0;
    virtual void setRoleColour(QPalette::ColorGroup group, Role role, const QColor& colour) = 0;

protected:
    // Exact key comparison: QMetaEnum::keyToValue would also take a scoped "Class::Key".
    static std::optional<Role> roleFromEnumKey(const QString& name)
    {
        const QMetaEnum roles = QMetaEnum::fromType<Role>();
        const QByteArray key = name.toLocal8Bit();
        for (int i = 0; i < roles.keyCount(); ++i) {
            if (key == roles.key(i))
                return static_cast<Role>(roles.value(i));
        }
        return std::nullopt;
    }
};
