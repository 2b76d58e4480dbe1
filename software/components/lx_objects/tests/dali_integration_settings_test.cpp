/*
 * Checks the settings that link channels of DALI interfaces to targets: an intensity master, and a
 * scene recall made of a kind and an id. Each interface id maps to sixteen channels, created
 * together when the first of them is set. Tests cover lookups, counting, removal of deleted
 * targets, and the stream form. Expected streams are put together by the entry helper, which does
 * not limit the number of channels and so can also produce input that must be refused.
 */
#include <gtest/gtest.h>

#include "dali/dali_integration_settings.h"
#include "devices_test_support.h"

namespace dali_integration_settings_test {

using devices_test::StreamBytes;

// Frame tags for an interface's channel array and for each channel within it.
constexpr int kArrayTag = 34;
constexpr int kMappingTag = 751;

// One interface's entry: its id, then the array of channels, each framed by 751.
StreamBytes& entry(StreamBytes& bytes, uint32_t interfaceId, const std::vector<std::array<uint32_t, 3>>& channels)
{
    // The count comes from the list passed in, so a caller can describe fewer or more than sixteen
    // channels.
    bytes.u32(interfaceId).tag(kArrayTag).u32(uint32_t(channels.size()));
    for (const auto& channel : channels)
        bytes.tag(kMappingTag).u32(channel[0]).u32(channel[1]).u32(channel[2]);
    return bytes;
}

// An unset number is all bits set in the stream and reads as -1 through the getters. The three
// numbers of a channel are the intensity master, the scene recall kind and the scene recall id.
constexpr uint32_t kUnset = 0xFFFFFFFF;
const std::array<uint32_t, 3> kUnsetChannel{kUnset, kUnset, kUnset};

TEST(DaliIntegrationSettings, FreshSettings)
{
    const DaliIntegrationSettings settings;
    EXPECT_EQ(DaliIntegrationSettings::OBJECT_ID, 23u);
    // The enabled byte, map tag 8 and a count of 0.
    EXPECT_EQ(devices_test::bytesOf(settings).toHex(), QByteArray("00" "0008" "00000000"));
    EXPECT_EQ(settings.mappingCount(), 0);
}

TEST(DaliIntegrationSettings, SettingAChannelCreatesTheInterfacesSixteenChannels)
{
    DaliIntegrationSettings settings;
    settings.setIntensityMasterTarget(5, 3, 7);
    ASSERT_EQ(settings.mappings.size(), 1u);
    // Channel 3 holds the target and the other fifteen answer -1, although they now exist as
    // entries.
    for (uint32_t channel = 0; channel < 16; ++channel)
        EXPECT_EQ(settings.intensityMasterTarget(5, channel), channel == 3 ? 7 : -1) << channel;
    EXPECT_EQ(settings.mappingCount(), 1);

    std::vector<std::array<uint32_t, 3>> channels(16, kUnsetChannel);
    // Only the first number of channel 3 is set; all sixteen channels are still written.
    channels[3] = {7, kUnset, kUnset};
    StreamBytes expected;
    expected.u8(0).tag(8).u32(1);
    entry(expected, 5, channels);
    EXPECT_EQ(devices_test::bytesOf(settings).toHex(), expected.bytes().toHex());

    const QByteArray bytes = expected;
    // Reads the settings back from the binary form and from the text form, and both must give the
    // same mappings.
    for (const DaliIntegrationSettings& copy :
         {devices_test::readAs<DaliIntegrationSettings>(bytes), devices_test::textCopy(settings)})
        EXPECT_EQ(copy.mappings, settings.mappings);
}

TEST(DaliIntegrationSettings, ChannelsOutOfRangeAreAbsent)
{
    DaliIntegrationSettings settings;
    // Channels run from 0 to 15, so 16 is the first one outside. Setting it is ignored without
    // creating an entry for interface 1.
    settings.setIntensityMasterTarget(1, 16, 4);
    settings.setSceneRecallTarget(1, 200, 45, 4);
    EXPECT_TRUE(settings.mappings.empty()) << "nothing is created for an ignored channel";

    // Now the interface does have an entry, so the lookups below test the channel range and not
    // just the missing interface.
    settings.setIntensityMasterTarget(1, 15, 4);
    settings.setSceneRecallTarget(1, 15, 46, 8);
    EXPECT_EQ(settings.intensityMasterTarget(1, 16), -1) << "even though the interface has an entry";
    EXPECT_EQ(settings.sceneRecallTarget(1, 16), std::make_pair(-1, -1));
    EXPECT_EQ(settings.intensityMasterTarget(2, 0), -1) << "no entry";
    EXPECT_EQ(settings.sceneRecallTarget(2, 0), std::make_pair(-1, -1));
    EXPECT_EQ(settings.sceneRecallTarget(1, 15), std::make_pair(46, 8));
}

TEST(DaliIntegrationSettings, MappingCount)
{
    // Counts targets, not channels. A scene recall counts when kind and id are both set, and an id
    // of 0 is a valid one. So channel 0 of interface 1 gives 2, interface 2 gives 1, and the total
    // is 3.
    DaliIntegrationSettings settings;
    settings.setIntensityMasterTarget(1, 0, 3);
    settings.setSceneRecallTarget(1, 0, 45, 3);    // both on one channel: 2
    settings.setSceneRecallTarget(1, 1, 45, -1);   // no id: not a mapping
    settings.setSceneRecallTarget(1, 2, -1, 9);    // no kind: not a mapping
    settings.setSceneRecallTarget(2, 15, 46, 0);   // another interface: 1
    EXPECT_EQ(settings.mappingCount(), 3);
}

TEST(DaliIntegrationSettings, DeletingTargets)
{
    // Spaces and tag sets are numbered separately, so id 6 is used for both. The kind tells them
    // apart in a scene recall: 45 is a space and 46 a tag set, while an intensity master refers to
    // a space.
    DaliIntegrationSettings settings;
    settings.setIntensityMasterTarget(1, 0, 6);
    settings.setSceneRecallTarget(1, 0, 46, 6); // a tag set with the same id as the space
    settings.setSceneRecallTarget(1, 1, 45, 6);
    settings.setSceneRecallTarget(2, 4, 46, 7);

    // Each deletion works on its own copy, so the second starts from the full set of targets
    // again.
    DaliIntegrationSettings spaceDeleted = settings;
    spaceDeleted.removeSpaceTarget(6);
    EXPECT_EQ(spaceDeleted.intensityMasterTarget(1, 0), -1);
    EXPECT_EQ(spaceDeleted.sceneRecallTarget(1, 0), std::make_pair(46, 6)) << "a tag set is not a space";
    // Kind and id are cleared together, leaving no half-set pair behind.
    EXPECT_EQ(spaceDeleted.sceneRecallTarget(1, 1), std::make_pair(-1, -1));

    DaliIntegrationSettings tagSetDeleted = settings;
    tagSetDeleted.removeTagSetTarget(6);
    EXPECT_EQ(tagSetDeleted.sceneRecallTarget(1, 0), std::make_pair(-1, -1));
    EXPECT_EQ(tagSetDeleted.intensityMasterTarget(1, 0), 6) << "intensity masters are left alone";
    EXPECT_EQ(tagSetDeleted.sceneRecallTarget(1, 1), std::make_pair(45, 6));
    EXPECT_EQ(tagSetDeleted.sceneRecallTarget(2, 4), std::make_pair(46, 7));

    // Returns the number of interfaces removed: 1 at first, then 0 because the entry is gone.
    EXPECT_EQ(settings.removeInterface(1), 1u);
    EXPECT_EQ(settings.removeInterface(1), 0u);
    EXPECT_EQ(settings.mappings.size(), 1u);
}

TEST(DaliIntegrationSettings, ReaderFillsChannelsInOrderAndRefusesMoreThanSixteen)
{
    DaliIntegrationSettings settings;
    settings.setIntensityMasterTarget(9, 9, 9); // the reader clears the map first

    StreamBytes shortEntry;
    shortEntry.u8(1).tag(8).u32(1);
    // Two channels instead of sixteen: they go to channels 0 and 1, and the rest keep their unset
    // values.
    entry(shortEntry, 4, {{1, 45, 2}, {kUnset, 46, 3}});
    devices_test::readInto(settings, shortEntry);
    EXPECT_TRUE(settings.enabled);
    ASSERT_EQ(settings.mappings.size(), 1u);
    EXPECT_EQ(settings.intensityMasterTarget(4, 0), 1);
    EXPECT_EQ(settings.sceneRecallTarget(4, 0), std::make_pair(45, 2));
    EXPECT_EQ(settings.sceneRecallTarget(4, 1), std::make_pair(46, 3));
    for (uint32_t channel = 2; channel < 16; ++channel)
        EXPECT_EQ(settings.sceneRecallTarget(4, channel), std::make_pair(-1, -1)) << channel;

    StreamBytes tooLong;
    tooLong.u8(0).tag(8).u32(1);
    // One channel more than an interface has. The values are all unset, so the count alone must
    // cause the refusal.
    entry(tooLong, 4, std::vector<std::array<uint32_t, 3>>(17, kUnsetChannel));
    // The helper returns this fixed text when no error was raised, so any other text means the
    // reader refused the stream.
    EXPECT_NE(lx_objects_test::runtimeErrorText([&] {
                  DaliIntegrationSettings read;
                  lx_objects_test::readBinary(tooLong, currentStreamVersion, [&](InStream& in) { read.read(in); });
              }),
              "(nothing raised)");
}

} // namespace dali_integration_settings_test
