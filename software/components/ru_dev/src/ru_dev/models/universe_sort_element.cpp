/*
 * Compares the sort keys of universe rows and registers their type with Qt once per process.
 */
#include "ru_dev/models/universe_sort_element.h"

#include <mutex>

bool operator<(const UniverseSortElement& a, const UniverseSortElement& b)
{
    if (a.name.isEmpty() != b.name.isEmpty())
        return a.name.isEmpty();
    if (a.name.isEmpty())
        return a.number < b.number;
    return a.name < b.name;
}

bool operator==(const UniverseSortElement& a, const UniverseSortElement& b)
{
    // Stricter than the order: {"A", 1} and {"A", 2} are unequal, though neither is less.
    return a.name == b.name && a.number == b.number;
}

void UniverseSortElement::registerMetaType()
{
    static std::once_flag registered;
    std::call_once(registered, [] { qRegisterMetaType<UniverseSortElement>("UniverseSortElement"); });
}
