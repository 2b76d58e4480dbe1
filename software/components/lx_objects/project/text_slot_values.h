#pragma once

#include <map>

#include <QtCore/QString>

#include "archive/persistent_class.h"

// The stored texts of the project's named text slots, which the playback engine takes
// over on load and on every change. Array 0, object id 11.
// A map of strings as streams hold it: the map tag, the count, then per entry the name and
// the text. Reading empties the map first; a name read twice keeps the text read last.
void readStringMap(InStream& in, std::map<QString, QString>& map);
void writeStringMap(OutStream& out, const std::map<QString, QString>& map);

class TextSlotValues : public Archive::PersistentClass<TextSlotValues, 207, "TextSlotValues", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 11;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Slot name -> current text, in the case-sensitive order of the names.
    std::map<QString, QString> slotValues;
};
