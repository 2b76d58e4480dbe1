#pragma once

#include <cstdint>

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

class InStream;
class OutStream;

// Binds a trigger, condition or action to an IO module: which of the module's templates
// runs, on which module instance, with which property values. The owning object and the
// IO-module runtime share it; it has no frame of its own and is streamed where the
// owner's stream form puts it.
struct IoMTriggerData
{
    static constexpr uint16_t NO_TEMPLATE = 0xFFFF;
    static constexpr uint32_t NO_INSTANCE = 0xFFFFFFFFu;

    uint16_t templateId = NO_TEMPLATE;
    // ObjectId of the IoMInstance (array 41) that serves the owner.
    uint32_t instanceId = NO_INSTANCE;
    QVariantMap properties;

    // templateId as uint16, instanceId as uint32, then the properties as a map of string
    // keys to variants; the same in every stream version. Reading replaces the
    // properties; a key stored twice keeps its later value.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMTriggerData&) const = default;
};
