#include <gtest/gtest.h>

#include "integrations/brevan_config_data.h"
#include "project_settings_test_support.h"

namespace brevan_config_data_test {

TEST(BrevanConfigData, NewObjectBytes)
{
    // enabled, pairing data, credentials, identity, three empty maps.
    EXPECT_EQ(project_settings_test::bodyBytes(BrevanConfigData()).toHex(),
              QByteArray("00" "ffffffff" "ffffffff" "ffffffff" "0008" "00000000" "0008" "00000000" "0008" "00000000"));
}

TEST(BrevanConfigData, OlderStreamsLackSomeFields)
{
    const QByteArray tail = QByteArray::fromHex("00000001" "50"            // pairing data "P"
                                                "00000001" "43");          // credentials "C"
    const QByteArray identity = QByteArray::fromHex("00000002" "0049");   // "I"
    const QByteArray links = QByteArray::fromHex("0008" "00000001" "00000002" "006b" "0009" "00000002" "00000001"
                                                 "00000005"                // {"k": {1, 5}}
                                                 "0008" "00000000" "0008" "00000000");
    struct Row
    {
        uint16_t version;
        QByteArray bytes;
        bool enabled;
        QString identity;
    };
    const Row rows[] = {
        {353, tail + links, false, QString()},
        {354, tail + identity + links, false, QStringLiteral("I")},
        {785, tail + identity + links, false, QStringLiteral("I")},
        {786, QByteArray(1, '\x01') + tail + identity + links, true, QStringLiteral("I")},
    };
    for (const Row& row : rows) {
        const auto read = project_settings_test::readBody<BrevanConfigData>(row.bytes, row.version);
        EXPECT_EQ(read.enabled, row.enabled) << row.version;
        EXPECT_EQ(read.pairingData, QByteArray("P")) << row.version;
        EXPECT_EQ(read.clientCredentials, QByteArray("C")) << row.version;
        EXPECT_EQ(read.pairedIdentity, row.identity) << row.version;
        EXPECT_EQ(read.linksA, (BrevanConfigData::Links{{QStringLiteral("k"), {1, 5}}})) << row.version;
        EXPECT_TRUE(read.linksB.empty());
    }
}

TEST(BrevanConfigData, ReaderClearsEveryMap)
{
    BrevanConfigData data;
    data.linksC[QStringLiteral("old")] = {9};
    data.pairedIdentity = QStringLiteral("old");
    const QByteArray version353 =
        QByteArray::fromHex("ffffffff" "ffffffff" "0008" "00000000" "0008" "00000000" "0008" "00000000");
    EXPECT_TRUE(lx_objects_test::readBinary(version353, 353, [&](InStream& in) { data.read(in); }));
    EXPECT_TRUE(data.linksC.empty());
    EXPECT_TRUE(data.pairedIdentity.isEmpty());
}

TEST(BrevanConfigData, RoundTripsAndCopies)
{
    BrevanConfigData data;
    data.enabled = true;
    data.pairingData = "{\"id\":\"processor\"}";
    data.clientCredentials = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
    data.pairedIdentity = QStringLiteral("PX-0042");
    data.linksA = {{QStringLiteral("zone"), {0, 0xFFFFFFFFu}}};
    data.linksB = {{QStringLiteral("none"), {}}};
    data.linksC = {{QStringLiteral("a"), {3}}, {QStringLiteral("B"), {2, 1}}};

    const QByteArray bytes = project_settings_test::bodyBytes(data);
    for (const BrevanConfigData& copy :
         {project_settings_test::readBody<BrevanConfigData>(bytes), project_settings_test::textCopy(data)}) {
        EXPECT_EQ(copy.linksC, data.linksC);
        EXPECT_EQ(project_settings_test::bodyBytes(copy), bytes);
    }
    const std::unique_ptr<Archive::ObjectBase> clone(data.clone());
    EXPECT_EQ(project_settings_test::bodyBytes(dynamic_cast<BrevanConfigData&>(*clone)), bytes);
}

} // namespace brevan_config_data_test
