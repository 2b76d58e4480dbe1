#pragma once

#include <cstdint>

#include "stream_version_test_support.h"

namespace timeline_test {

using stream_version_test::StreamBytes;

// A framed element record without a kind and without row keys, as a stream of the
// version (from 100) holds it: before 351 its value carries an empty palette, from 352
// a 16-bit template number.
inline QByteArray noKindElementBytes(uint16_t version)
{
    StreamBytes bytes;
    bytes.tag(193).tag(9).u32(0).u32(0).u32(0).u32(0).u32(1).u32(1).u32(0xFFFFFFFF).u32(0xFFFFFFFF);
    if (version < 351)
        bytes.tag(6).u32(0);
    if (version >= 352)
        bytes.u16(0xFFFF);
    return bytes;
}

// A framed fragment of the version holding such a record.
inline QByteArray fragmentBytes(uint16_t version, int32_t start, int32_t end, int32_t fade = 0)
{
    return StreamBytes()
        .tag(196)
        .u32(uint32_t(start))
        .u32(uint32_t(end))
        .u32(uint32_t(fade))
        .u32(0)
        .append(noKindElementBytes(version))
        .u32(0xFFFFFFFF)
        .u32(30);
}

} // namespace timeline_test
