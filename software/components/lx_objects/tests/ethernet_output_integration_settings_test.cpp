#include <gtest/gtest.h>

#include "integrations/ethernet_output_integration_settings.h"
#include "project_settings_test_support.h"

namespace ethernet_output_integration_settings_test {

using Settings = EthernetOutputIntegrationSettings;

std::vector<uint32_t> sceneOrder(const Settings& settings)
{
    std::vector<uint32_t> ids;
    for (const Settings::MessageEntry& entry : settings.messages)
        ids.push_back(entry.sceneId);
    return ids;
}

bitvector scenes(std::size_t size, std::initializer_list<std::size_t> set)
{
    bitvector bits(size);
    for (std::size_t id : set)
        bits.set(id);
    return bits;
}

TEST(EthernetOutputIntegrationSettings, NewObjectBytes)
{
    // enabled, address, port 1024, UDP, an empty vector.
    EXPECT_EQ(project_settings_test::bodyBytes(Settings()).toHex(),
              QByteArray("00" "00000000" "0400" "00" "0006" "00000000"));
}

TEST(EthernetOutputIntegrationSettings, SetMessage)
{
    Settings settings;
    settings.setMessage(7, QByteArray());
    EXPECT_TRUE(settings.messages.empty()) << "empty bytes for a scene without an entry change nothing";

    settings.setMessage(9, "nine");
    settings.setMessage(3, "three");
    settings.setMessage(7, "seven");
    EXPECT_EQ(sceneOrder(settings), (std::vector<uint32_t>{9, 3, 7})) << "new entries go to the end";

    settings.setMessage(3, "THREE");
    EXPECT_EQ(sceneOrder(settings), (std::vector<uint32_t>{9, 3, 7})) << "replaced in place";
    EXPECT_EQ(settings.message(3), QByteArray("THREE"));

    settings.setMessage(9, QByteArray());
    EXPECT_EQ(sceneOrder(settings), (std::vector<uint32_t>{3, 7}));
    EXPECT_EQ(settings.message(9), QByteArray());
    EXPECT_EQ(settings.message(12), QByteArray());
}

TEST(EthernetOutputIntegrationSettings, RemoveMessagesOfScenes)
{
    Settings settings;
    for (uint32_t id : {2, 9, 5, 1})
        settings.setMessage(id, QByteArray::number(id));
    const bitvector twoAndFive = scenes(16, {2, 5});
    EXPECT_EQ(settings.removeMessages(twoAndFive), 2u);
    EXPECT_EQ(twoAndFive.count(), 2u) << "the caller's set stays as it was";
    EXPECT_EQ(sceneOrder(settings), (std::vector<uint32_t>{9, 1}));
    EXPECT_EQ(settings.removeMessages(bitvector()), 0u);
    EXPECT_EQ(settings.removeMessages(scenes(16, {4})), 0u);
    EXPECT_EQ(settings.removeMessages(scenes(9, {0, 8})), 0u) << "scene 9 lies beyond the set";
    EXPECT_EQ(sceneOrder(settings), (std::vector<uint32_t>{9, 1}));

    Settings three;
    for (uint32_t id : {3, 4, 5})
        three.setMessage(id, "m");
    EXPECT_EQ(three.removeMessages(scenes(6, {4})), 1u);
    EXPECT_EQ(sceneOrder(three), (std::vector<uint32_t>{3, 5})) << "removing the middle keeps the order";
}

TEST(EthernetOutputIntegrationSettings, ReaderTakesTheListAsStored)
{
    // Scene 4 twice, as a stream may hold it; then scene 6 with an empty message.
    const QByteArray bytes = QByteArray::fromHex("01" "0a000002" "1388" "01"
                                                 "0006" "00000003"
                                                 "0303" "00000004" "00000001" "41"
                                                 "0303" "00000004" "00000001" "42"
                                                 "0303" "00000006" "00000000");
    Settings settings;
    settings.setMessage(99, "gone");
    lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { settings.read(in); });
    EXPECT_TRUE(settings.enabled);
    EXPECT_EQ(settings.address, 0x0A000002u);
    EXPECT_EQ(settings.port, 5000);
    EXPECT_EQ(settings.transportProtocol, Settings::TransportProtocol::Tcp);
    EXPECT_EQ(sceneOrder(settings), (std::vector<uint32_t>{4, 4, 6}));
    EXPECT_EQ(settings.message(4), QByteArray("A")) << "the first entry of the scene";
    EXPECT_EQ(settings.removeMessages(scenes(5, {4})), 2u) << "both entries of the scene";
    EXPECT_EQ(project_settings_test::bodyBytes(project_settings_test::readBody<Settings>(bytes)), bytes);
}

TEST(EthernetOutputIntegrationSettings, ReadMessagesReplacesTheList)
{
    Settings settings;
    settings.setMessage(1, "one");
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex("0006" "00000000"), currentStreamVersion,
                                            [&](InStream& in) { settings.readMessages(in); }));
    EXPECT_TRUE(settings.messages.empty()) << "a stored count of 0 empties the list";
    EXPECT_EQ(settings.message(1), QByteArray());

    // The second entry's message ends early: the first entry stays.
    const QByteArray cut = QByteArray::fromHex("0006" "00000002"
                                               "0303" "00000007" "00000002" "6869"
                                               "0303" "00000008" "00000010" "414243");
    Settings partial;
    EXPECT_NE(lx_objects_test::runtimeErrorText([&] {
                  lx_objects_test::readBinary(cut, currentStreamVersion,
                                              [&](InStream& in) { partial.readMessages(in); });
              }),
              "(nothing raised)");
    ASSERT_EQ(partial.messages.size(), 2u);
    EXPECT_EQ(partial.messages[0].sceneId, 7u);
    EXPECT_EQ(partial.messages[0].message, QByteArray("hi"));
    EXPECT_EQ(partial.messages[1], Settings::MessageEntry()) << "the failed entry is still a default one";
}

TEST(EthernetOutputIntegrationSettings, RoundTripsAndCopies)
{
    Settings settings;
    settings.enabled = true;
    settings.address = 0xC0A80164;
    settings.port = 23;
    settings.transportProtocol = Settings::TransportProtocol::Tcp;
    settings.setMessage(0, QByteArray("\x00\x01\xff", 3));
    settings.setMessage(1234, "scene on\r\n");

    const QByteArray bytes = project_settings_test::bodyBytes(settings);
    for (const Settings& copy :
         {project_settings_test::readBody<Settings>(bytes), project_settings_test::textCopy(settings)}) {
        EXPECT_EQ(copy.messages, settings.messages);
        EXPECT_EQ(project_settings_test::bodyBytes(copy), bytes);
    }
    const std::unique_ptr<Archive::ObjectBase> clone(settings.clone());
    EXPECT_EQ(dynamic_cast<Settings&>(*clone).messages, settings.messages);
}

} // namespace ethernet_output_integration_settings_test
