/*
 * Merges an object's property texts into a kind's table and gathers them back by looking for the
 * object's id under each name of that table.
 */
#include "output/custom_property_values.h"

void CustomPropertyValues::insertValues(uint32_t kind, uint32_t objectId, const NamedValues& values)
{
    const auto table = tables.find(kind);
    if (table == tables.end())
        return;
    for (const auto& [name, text] : values) {
        // Must come before operator[] below, which creates the property name even when no text
        // follows.
        if (text.isEmpty())
            continue;
        // An existing value stays as it is.
        table->second[name].try_emplace(objectId, text);
    }
}

CustomPropertyValues::NamedValues CustomPropertyValues::valuesForObject(uint32_t kind, uint32_t objectId) const
{
    NamedValues result;
    const auto table = tables.find(kind);
    if (table == tables.end())
        return result;
    for (const auto& [name, objectValues] : table->second) {
        const auto value = objectValues.find(objectId);
        if (value != objectValues.end())
            result.emplace(name, value->second);
    }
    return result;
}
