/*
 * Streams the four values of a channel key in declaration order and compares keys in a different
 * order.
 */
#include "output/channel_key.h"

#include <tuple>

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void ChannelKey::read(InStream& in)
{
    quint32 a = 0;
    quint32 b = 0;
    quint16 c = 0;
    quint16 d = 0;
    in >> a >> b >> c >> d;
    first = a;
    second = b;
    third = c;
    fourth = d;
}

void ChannelKey::write(OutStream& out) const
{
    out << quint32(first) << quint32(second) << quint16(third) << quint16(fourth);
}

bool ChannelKey::less(const ChannelKey& a, const ChannelKey& b)
{
    // A second value of 0xFFFFFFFF counts as -1, so it sorts before 0 when first and third are
    // equal.
    return std::make_tuple(a.first, a.third, int32_t(a.second), a.fourth)
        < std::make_tuple(b.first, b.third, int32_t(b.second), b.fourth);
}
