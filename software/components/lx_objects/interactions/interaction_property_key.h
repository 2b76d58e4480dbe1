#pragma once

#include <cstdint>

#include <QtCore/QUuid>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// One interaction property of one project object: the registered property, the object
// that offers it and which of that object's properties of the kind (a DALI group, an
// input or output number; 0 where there is only one).
struct InteractionPropertyKey : Archive::PersistentValue<521, "InteractionPropertyKey">
{
    static constexpr uint32_t NO_ID = 0xFFFFFFFFu;

    InteractionPropertyKey() = default;
    InteractionPropertyKey(const QUuid& property, uint32_t arrayId, uint32_t objectId, uint32_t channelNumber = 0)
        : propertyId(property), providerArrayId(arrayId), providerObjectId(objectId), channel(channelNumber)
    {
    }

    // No property and no provider; the channel is not looked at.
    bool isNull() const { return propertyId.isNull() && providerArrayId == NO_ID && providerObjectId == NO_ID; }
    // A property and a provider; the channel is not looked at. A key can be neither
    // null nor valid.
    bool isValid() const { return !propertyId.isNull() && providerArrayId != NO_ID && providerObjectId != NO_ID; }
    bool sameProvider(const InteractionPropertyKey& other) const
    {
        return providerArrayId == other.providerArrayId && providerObjectId == other.providerObjectId;
    }

    // The four fields inside frame 521, which the holder writes around them.
    void stream(InStream& in) { read(in); }
    void stream(OutStream& out) const { write(out); }
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const InteractionPropertyKey& other) const
    {
        return propertyId == other.propertyId && providerArrayId == other.providerArrayId
            && providerObjectId == other.providerObjectId && channel == other.channel;
    }
    // By property (in QUuid order), then provider array, provider object and channel.
    bool operator<(const InteractionPropertyKey& other) const;
    bool operator>(const InteractionPropertyKey& other) const { return other < *this; }
    bool operator<=(const InteractionPropertyKey& other) const { return !(other < *this); }
    bool operator>=(const InteractionPropertyKey& other) const { return !(*this < other); }

    QUuid propertyId;
    uint32_t providerArrayId = NO_ID;
    uint32_t providerObjectId = NO_ID;
    uint32_t channel = 0;
};
