#include "interactions/interaction_property_key.h"

#include <tuple>

#include "stream/in_stream.h"
#include "stream/out_stream.h"

bool InteractionPropertyKey::operator<(const InteractionPropertyKey& other) const
{
    if (propertyId != other.propertyId)
        return propertyId < other.propertyId;
    return std::tie(providerArrayId, providerObjectId, channel)
        < std::tie(other.providerArrayId, other.providerObjectId, other.channel);
}

void InteractionPropertyKey::read(InStream& in)
{
    in >> propertyId >> providerArrayId >> providerObjectId >> channel;
}

void InteractionPropertyKey::write(OutStream& out) const
{
    out << propertyId << providerArrayId << providerObjectId << channel;
}
