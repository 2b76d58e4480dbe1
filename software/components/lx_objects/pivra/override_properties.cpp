#include "pivra/override_properties.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace pivra_override_properties_detail {

constexpr uint16_t kThirdByteVersion = 170;
constexpr uint16_t kReferenceVersion = 171;
// The last byte came before the colour, although it follows it in the stream.
constexpr uint16_t kLastByteVersion = 187;
constexpr uint16_t kColourVersion = 196;

} // namespace pivra_override_properties_detail

namespace Pivra {

void OverrideProperties::read(InStream& in)
{
    using namespace pivra_override_properties_detail;
    const uint16_t version = in.version();
    in >> byteA >> byteB;
    if (version >= kThirdByteVersion)
        in >> byteC;
    in >> valueA >> valueB >> flag;
    if (version >= kReferenceVersion)
        in >> reference >> uuid >> text;
    if (version >= kColourVersion)
        in >> colour;
    if (version >= kLastByteVersion)
        in >> byteD;
}

void OverrideProperties::write(OutStream& out) const
{
    out << quint8(byteA) << quint8(byteB) << quint8(byteC) << quint32(valueA) << quint32(valueB) << flag
        << quint32(reference) << uuid << text << quint32(colour) << quint8(byteD);
}

} // namespace Pivra
