#include <gtest/gtest.h>

#include "output/ethernet_sources.h"
#include "project_settings_test_support.h"

namespace ethernet_sources_test {

TEST(EthernetSources, NewObjectWritesFiveDefaultSources)
{
    QByteArray expected = "05";
    for (int i = 0; i < 5; ++i)
        expected += "00" "e0000001" "0000"; // kind, 224.0.0.1, port
    EXPECT_EQ(project_settings_test::bodyBytes(EthernetSources()).toHex(), expected);
}

TEST(EthernetSources, ReaderTakesFiveRecordsWhateverTheCount)
{
    QByteArray records;
    for (int i = 0; i < 5; ++i)
        records += QByteArray::fromHex("02" "c0a80a05") + char(0x17) + char(0x70 + i);
    for (char count : {char(0), char(5), char(7)}) {
        const EthernetSources sources = project_settings_test::readBody<EthernetSources>(count + records);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(sources.sources[i],
                      (EthernetSources::Source{2, 0xC0A80A05u, uint16_t(0x1770 + i)}))
                << int(count) << " " << i;
        }
        EXPECT_EQ(project_settings_test::bodyBytes(sources), char(5) + records);
    }
}

TEST(EthernetSources, RoundTripsAndCopies)
{
    EthernetSources sources;
    sources.sources[0] = {255, 0xFFFFFFFFu, 65535};
    sources.sources[4] = {1, 0, 6454};

    EXPECT_EQ(project_settings_test::binaryCopy(sources).sources, sources.sources);
    EXPECT_EQ(project_settings_test::textCopy(sources).sources, sources.sources);
    const std::unique_ptr<Archive::ObjectBase> clone(sources.clone());
    EXPECT_EQ(dynamic_cast<EthernetSources&>(*clone).sources, sources.sources);
}

} // namespace ethernet_sources_test
