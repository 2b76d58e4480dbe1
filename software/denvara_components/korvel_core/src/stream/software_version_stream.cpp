/*
 * Reads and writes a SoftwareVersion as four unframed quint32 values, narrowed to bytes when read.
 */
#include "stream/software_version_stream.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

InStream& operator>>(InStream& in, SoftwareVersion& version)
{
    quint32 major = 0;
    quint32 minor = 0;
    quint32 patch = 0;
    quint32 stage = 0;
    in >> major >> minor >> patch >> stage;
    auto stageByte = uint8_t(stage);
    // Tested after the narrowing, so bits above the low eight cannot count as a stage code: a
    // stage of 256 is already 0 here.
    if ((stageByte & SoftwareVersion::STAGE_CODE_MASK) == 0)
        stageByte = 0;
    version = SoftwareVersion(uint8_t(major), uint8_t(minor), uint8_t(patch), stageByte);
    return in;
}

OutStream& operator<<(OutStream& out, const SoftwareVersion& version)
{
    return out << quint32(version.major()) << quint32(version.minor()) << quint32(version.patch())
               << quint32(version.stage());
}
