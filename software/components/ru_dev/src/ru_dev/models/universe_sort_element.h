#pragma once

#include <cstdint>

#include <QtCore/QMetaType>
#include <QtCore/QString>

// The key by which universe lists sort their rows: universes of named remote devices by
// the device's name, every other universe by its number, and those before the named ones.
struct UniverseSortElement
{
    QString name;
    int32_t number = 0;

    // Registers the meta type, with this order and equality, under "UniverseSortElement".
    static void registerMetaType();
};

// An empty name first; two empty names by number; two names by character code alone
// (equal names are neither less nor greater, whatever the numbers).
bool operator<(const UniverseSortElement& a, const UniverseSortElement& b);
// The same name character for character and the same number.
bool operator==(const UniverseSortElement& a, const UniverseSortElement& b);
inline bool operator!=(const UniverseSortElement& a, const UniverseSortElement& b)
{
    return !(a == b);
}

Q_DECLARE_METATYPE(UniverseSortElement)
