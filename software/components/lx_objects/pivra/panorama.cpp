#include "pivra/panorama.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace pivra_panorama_detail {

constexpr uint16_t kContentUuidVersion = 152;
constexpr uint16_t kContentFlagVersion = 300;

} // namespace pivra_panorama_detail

namespace Pivra {

void Panorama::read(InStream& in)
{
    id = UserObjectId::readVersioned(in, UserObjectId::LegacyForm::NameThenNumber32);
    quint8 settingByte = 0;
    in >> size >> reference >> uuid >> text >> settingByte >> flag >> colour >> valueA >> valueB;
    setting = settingByte;
    if (valueA == 0)
        valueA = 1;
}

void Panorama::write(OutStream& out) const
{
    writeFramedUserObjectId(out, id);
    out << size << quint32(reference) << uuid << text << quint8(setting) << flag << quint32(colour)
        << quint32(valueA) << quint32(valueB);
}

void PanoramaContentInstance::read(InStream& in)
{
    const uint16_t version = in.version();
    for (uint32_t& reference : references)
        in >> reference;
    if (version >= pivra_panorama_detail::kContentUuidVersion)
        in >> uuid;
    in >> setting >> position;
    for (uint16_t& entry : values)
        in >> entry;
    in >> value;
    if (version >= pivra_panorama_detail::kContentFlagVersion)
        in >> flag;
}

void PanoramaContentInstance::write(OutStream& out) const
{
    for (uint32_t reference : references)
        out << quint32(reference);
    out << uuid << quint8(setting) << position;
    for (uint16_t entry : values)
        out << quint16(entry);
    out << qint32(value) << flag;
}

} // namespace Pivra
