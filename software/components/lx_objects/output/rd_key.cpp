#include "output/rd_key.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace rd_key_detail {

constexpr int OLD_TYPE_FRAME = 730;

} // namespace rd_key_detail

void RDKey::read(InStream& in)
{
    quint8 typeCode = 0;
    if (in.peekTag() == rd_key_detail::OLD_TYPE_FRAME) {
        in.openTag(rd_key_detail::OLD_TYPE_FRAME);
        quint8 dropped = 0;
        in >> dropped >> typeCode;
        in.closeTag(rd_key_detail::OLD_TYPE_FRAME);
    } else {
        in >> typeCode;
    }
    quint8 number = 0;
    in >> number;
    *this = RDKey(typeCode, number);
}

void RDKey::write(OutStream& out) const
{
    out << typeCode() << number();
}
