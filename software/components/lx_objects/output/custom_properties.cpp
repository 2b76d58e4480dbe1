/*
 * Keeps text values in three nested levels, from kind to property name to object id, and streams
 * them with a count in front of each level. Every edit works on the same m_tables and holds each
 * level to a maximum, because a table too large for its count could not be written back. Whole
 * sets of tables are checked by fitsStreamForm before or after they are taken in, while single
 * additions test the limit just before they insert. A kind has to exist before values can be
 * stored under it; property names are created on demand.
 */
#include "output/custom_properties.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_errors.h"

namespace custom_properties_detail {

// Before this version the values of one name were counted in 8 bits.
constexpr uint16_t kWideValueCountVersion = 23;

} // namespace custom_properties_detail

void CustomProperties::read(InStream& in)
{
    m_tables.clear();
    // An array id and a name count.
    quint8 kindCount = in.readCount<quint8>(4 + 1);
    // Decides both how a value count is read and the least size of a name entry: 4 + 2 = 6 bytes
    // from version 23 on, 4 + 1 = 5 bytes at version 22.
    const bool wideValueCounts = in.version() >= custom_properties_detail::kWideValueCountVersion;
    for (quint8 k = 0; k < kindCount; ++k) {
        quint32 kind = 0;
        quint8 nameCount = 0;
        in >> kind >> nameCount;
        in.checkCount(nameCount, 4 + (wideValueCounts ? 2 : 1));
        // Creates the kind even when nameCount is 0, so a kind without properties survives saving
        // and loading.
        PropertyTable& table = m_tables[kind];
        for (quint8 n = 0; n < nameCount; ++n) {
            QString name;
            in >> name;
            quint32 valueCount = 0;
            if (wideValueCounts) {
                quint16 count = 0;
                in >> count;
                valueCount = count;
            } else {
                quint8 count = 0;
                in >> count;
                valueCount = count;
            }
            in.checkCount(valueCount, 4 + 4);
            ObjectValues& values = table[name];
            for (quint32 v = 0; v < valueCount; ++v) {
                quint32 objectId = 0;
                QString text;
                in >> objectId >> text;
                // If an object id is repeated under one name, the last text read wins.
                values.insert_or_assign(objectId, text);
            }
        }
    }
    // A kind or name listed twice merges its entries; the program never writes such a
    // stream, and one whose merged tables outgrow the counts could not be saved again.
    if (!fitsStreamForm(m_tables))
        StreamError::raise(StreamError::ReadingFromFile);
}

void CustomProperties::write(OutStream& out) const
{
    // The edits keep every count within its width (fitsStreamForm), so the casts lose
    // nothing.
    out << quint8(m_tables.size());
    for (const auto& [kind, table] : m_tables) {
        out << quint32(kind) << quint8(table.size());
        for (const auto& [name, values] : table) {
            out << name << quint16(values.size());
            for (const auto& [objectId, text] : values)
                out << quint32(objectId) << text;
        }
    }
}

bool CustomProperties::fitsStreamForm(const Tables& tables)
{
    if (tables.size() > MAX_KINDS)
        return false;
    for (const auto& [kind, table] : tables) {
        if (table.size() > MAX_PROPERTIES_PER_KIND)
            return false;
        for (const auto& [name, values] : table) {
            if (values.size() > MAX_VALUES_PER_PROPERTY)
                return false;
        }
    }
    return true;
}

// All or nothing: when any level is too large, the present tables stay untouched.
bool CustomProperties::setTables(Tables tables)
{
    if (!fitsStreamForm(tables))
        return false;
    m_tables = std::move(tables);
    return true;
}

bool CustomProperties::addProperty(uint32_t kind, const QString& name)
{
    auto table = m_tables.find(kind);
    if (table == m_tables.end()) {
        if (m_tables.size() >= MAX_KINDS)
            return false;
        table = m_tables.emplace(kind, PropertyTable()).first;
    }
    // Tested before the limit, so asking for a name that exists succeeds even in a full table.
    if (table->second.contains(name))
        return true;
    if (table->second.size() >= MAX_PROPERTIES_PER_KIND)
        return false;
    table->second.emplace(name, ObjectValues());
    return true;
}

bool CustomProperties::setProperty(uint32_t kind, uint32_t objectId, const NamedValues& values)
{
    return storeValues(kind, objectId, values, Existing::Replace);
}

bool CustomProperties::insertValues(uint32_t kind, uint32_t objectId, const NamedValues& values)
{
    return storeValues(kind, objectId, values, Existing::Keep);
}

// False means that a limit kept at least one value out; the others are stored all the same, with
// no rollback. An unknown kind gives true although nothing is stored.
bool CustomProperties::storeValues(uint32_t kind, uint32_t objectId, const NamedValues& values, Existing existing)
{
    const auto table = m_tables.find(kind);
    if (table == m_tables.end())
        return true;
    bool allStored = true;
    for (const auto& [name, text] : values) {
        // Skipped before the name is looked up, so an empty text neither creates a property nor
        // changes a stored text.
        if (text.isEmpty())
            continue;
        auto property = table->second.find(name);
        if (property == table->second.end()) {
            if (table->second.size() >= MAX_PROPERTIES_PER_KIND) {
                allStored = false;
                continue;
            }
            property = table->second.emplace(name, ObjectValues()).first;
        }
        ObjectValues& objectValues = property->second;
        const auto value = objectValues.find(objectId);
        // An object that already has a value adds no entry, so replacing its text works even when
        // the property is full.
        if (value != objectValues.end()) {
            if (existing == Existing::Replace)
                value->second = text;
            continue;
        }
        if (objectValues.size() >= MAX_VALUES_PER_PROPERTY) {
            allStored = false;
            continue;
        }
        objectValues.emplace(objectId, text);
    }
    return allStored;
}

CustomProperties::NamedValues CustomProperties::valuesForObject(uint32_t kind, uint32_t objectId) const
{
    NamedValues result;
    const auto table = m_tables.find(kind);
    if (table == m_tables.end())
        return result;
    for (const auto& [name, objectValues] : table->second) {
        const auto value = objectValues.find(objectId);
        if (value != objectValues.end())
            result.emplace(name, value->second);
    }
    return result;
}

// Only the object's values go; the property names stay in the table, even those left with no
// values.
CustomProperties::NamedValues CustomProperties::takeValuesForObject(uint32_t kind, uint32_t objectId)
{
    NamedValues result;
    const auto table = m_tables.find(kind);
    if (table == m_tables.end())
        return result;
    for (auto& [name, objectValues] : table->second) {
        const auto value = objectValues.find(objectId);
        if (value == objectValues.end())
            continue;
        // The text is moved out first because the erase ends the iterator's validity. Erasing from
        // the inner map leaves the outer loop undisturbed.
        result.emplace(name, std::move(value->second));
        objectValues.erase(value);
    }
    return result;
}
