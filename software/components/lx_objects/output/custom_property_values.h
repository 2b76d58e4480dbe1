#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QString>

// The user-defined properties of project objects and their values, as the project's
// custom-properties object holds them: per kind of object (the ArrayId of its array) a
// table from property name to the value text of each object (by ObjectId) that has one.
// A property exists for a kind when its name is in the kind's table, with or without
// values.
class CustomPropertyValues
{
public:
    using ObjectValues = std::map<uint32_t, QString>;
    using PropertyTable = std::map<QString, ObjectValues>;
    using Tables = std::map<uint32_t, PropertyTable>;
    using NamedValues = std::map<QString, QString>;

    // Gives the object the values it has none of yet. Nothing is stored for a kind
    // without a table, not even new property names; empty texts are skipped; a
    // property the kind lacks is added with this object's value as its only one.
    void insertValues(uint32_t kind, uint32_t objectId, const NamedValues& values);

    // The object's values by property name, as stored (also when empty).
    NamedValues valuesForObject(uint32_t kind, uint32_t objectId) const;

    bool operator==(const CustomPropertyValues&) const = default;

    Tables tables;
};
