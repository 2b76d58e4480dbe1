#pragma once

#include <cstdint>

#include <QtCore/QVariant>

#include "archive/persistent_class.h"
#include "output/user_object_id.h"

// A placed instance of an IO module (array 41): its module, the controller that runs it
// and its property values.
class IoMInstance : public Archive::PersistentClass<IoMInstance, 281, "IoMInstance", 41>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // A null QVariant when the instance has no such property.
    QVariant propertyValue(const QString& name) const { return properties.value(name); }

    bool operator==(const IoMInstance& other) const
    {
        return moduleId == other.moduleId && controllerSelector == other.controllerSelector
            && properties == other.properties && id == other.id;
    }

    // ObjectId of the IoModule in array 40.
    uint32_t moduleId = 0xFFFFFFFFu;
    // A controller number, or a negative special value.
    int32_t controllerSelector = -4;
    QVariantMap properties;
    UserObjectId id;
};
