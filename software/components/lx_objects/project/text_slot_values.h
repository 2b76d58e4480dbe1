#pragma once

#include <map>

#include <QtCore/QString>

#include "archive/persistent_class.h"

// The stored texts of the project's named text slots, which the playback engine takes
// over on load and on every change. Array 0, object id 11.
class TextSlotValues : public Archive::PersistentClass<TextSlotValues, 207, "TextSlotValues", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 11;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::map<QString, QString> slotValues;
};
