/*
 * Streams the key's three fields in one fixed order, manufacturer, model, personality, so the
 * reader and the writer must be changed together.
 */
#include "output/rdm_key.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void RdmKey::read(InStream& in)
{
    quint16 manufacturer = 0;
    quint16 model = 0;
    quint8 personalityValue = 0;
    in >> manufacturer >> model >> personalityValue;
    manufacturerId = manufacturer;
    deviceModelId = model;
    personality = personalityValue;
}

void RdmKey::write(OutStream& out) const
{
    out << quint16(manufacturerId) << quint16(deviceModelId) << quint8(personality);
}
