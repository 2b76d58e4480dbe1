#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include <QtCore/QString>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The user-defined properties of project objects and their values, which scripts can
// read: per kind of object (the ArrayId of its array) a table from property name to the
// value text of each object (by ObjectId) that has one. A property exists for a kind when
// its name is in the kind's table, with or without values. The project singleton at
// ObjectId 10 of array 0.
//
// The stream form counts kinds and names in 8 bits and the values of one name in 16
// bits, so every edit keeps within those counts: what would go beyond them is refused,
// and a save always writes counts that agree with the entries.
class CustomProperties : public Archive::PersistentClass<CustomProperties, 203, "CustomProperties", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 10;
    static constexpr std::size_t MAX_KINDS = 0xFF;
    static constexpr std::size_t MAX_PROPERTIES_PER_KIND = 0xFF;
    static constexpr std::size_t MAX_VALUES_PER_PROPERTY = 0xFFFF;

    using ObjectValues = std::map<uint32_t, QString>;
    using PropertyTable = std::map<QString, ObjectValues>;
    using Tables = std::map<uint32_t, PropertyTable>;
    using NamedValues = std::map<QString, QString>;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    const Tables& tables() const { return m_tables; }
    // Replaces every table; false, changing nothing, when they hold more than the counts
    // above allow.
    bool setTables(Tables tables);
    static bool fitsStreamForm(const Tables& tables);

    // Adds the property to the kind, and the kind when it has no table yet. False when
    // that would pass the count of kinds or of one kind's properties.
    bool addProperty(uint32_t kind, const QString& name);

    // For each non-empty text, stores it as the object's value of that property (adding
    // the property when the kind lacks it). Acts only for a kind that has a table. False
    // when a value was left out because it would pass a count.
    bool setProperty(uint32_t kind, uint32_t objectId, const NamedValues& values);
    // As setProperty, but a value the object already has stays unchanged.
    bool insertValues(uint32_t kind, uint32_t objectId, const NamedValues& values);

    // The object's values by property name, as stored (also when empty).
    NamedValues valuesForObject(uint32_t kind, uint32_t objectId) const;
    // The same, removed from the tables (the properties themselves stay), so that an undo
    // can give them back.
    NamedValues takeValuesForObject(uint32_t kind, uint32_t objectId);

    bool operator==(const CustomProperties& other) const { return m_tables == other.m_tables; }

private:
    enum class Existing
    {
        Replace,
        Keep,
    };
    bool storeValues(uint32_t kind, uint32_t objectId, const NamedValues& values, Existing existing);

    Tables m_tables;
};
