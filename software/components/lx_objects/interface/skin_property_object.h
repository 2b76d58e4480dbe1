#pragma once

#include "archive/object_base.h"
#include "interface/skin_property.h"

// What the type registry makes for a skin property's number. Skins own their properties
// and make them by value kind; a stream that must create one by number gets it held in
// an object of the database's family, reading and writing as the skin does.
template <typename Property>
class SkinPropertyObject final : public Archive::ObjectBase
{
public:
    void read(InStream& in) override { property.read(in); }
    void write(OutStream& out) const override { property.write(out); }
    int32_t typeNumber() const override { return Property::TYPE_NUMBER; }
    Archive::ObjectBase* clone() const override
    {
        auto* copy = new SkinPropertyObject;
        copy->property.assign(property);
        return copy;
    }

    Property property;
};
