#include <gtest/gtest.h>

#include "output/object_names.h"
#include "output/universe_address.h"

namespace object_names_test {

TEST(ObjectNames, OutputProtocolNameOfEveryUniverseKind)
{
    struct Row
    {
        uint32_t kind;
        const char* name;
    };
    const Row rows[] = {
        {UniverseAddress::Dmx, "DMX"},
        {UniverseAddress::Velloc, "Velloc"},
        {UniverseAddress::ArtNet, "Art-Net"},
        {UniverseAddress::Kinet, "KiNET"},
        {UniverseAddress::Sacn, "sACN"},
        {UniverseAddress::Dvi, "DVI"},
        {UniverseAddress::KuvDmx, "KUV DMX"},
        {UniverseAddress::WykDmx, "WYK DMX"},
        {UniverseAddress::WykSdi, "WYK SDI"},
        {UniverseAddress::Dali, "DALI"},
        {UniverseAddress::KVessaQuibbet, "kVessa Quibbet"},
        // Not single bits, or bits without an output type.
        {0, "Unknown"},
        {3, "Unknown"},
        {2048, "Unknown"},
        {0x10001, "Unknown"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ObjectNames::outputProtocolName(row.kind), QString::fromLatin1(row.name)) << row.kind;
}

} // namespace object_names_test
