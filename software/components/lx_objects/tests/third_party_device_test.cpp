/*
 * Checks how ThirdPartyDevice streams, copies and names its data. A device has a key, a link id, a
 * map of serial numbers and a configuration that is either absent (index 0) or filled in (index
 * 1). sampleDevice() builds one filled device, while sampleHead() and defaultAdvatekPart() build
 * byte sequences from which the tests assemble current, older and damaged streams. Reads are then
 * compared field by field with expectSameDevice() or by writing the device out again. Values in
 * the builders and in the literal bytes depend on each other and have to change together.
 */
#include <gtest/gtest.h>

#include <memory>

#include "devices_test_support.h"
#include "third_party_devices/third_party_device.h"
#include "third_party_devices/pixel_controller_model_name.h"
#include "stream/type_registry.h"

namespace third_party_device_test {

using devices_test::StreamBytes;
using ThirdPartyDevices::AdvatekConfig;
using ThirdPartyDevices::AdvatekOutput;
using ThirdPartyDevices::DeviceConfig;

// Leaves out the object id, which is not part of this comparison; the clone test checks it
// separately. The checks are EXPECTs, so one mismatch does not hide the others.
void expectSameDevice(const ThirdPartyDevice& a, const ThirdPartyDevice& b)
{
    EXPECT_EQ(a.key(), b.key());
    EXPECT_EQ(a.linkId(), b.linkId());
    EXPECT_EQ(a.serialNumbers(), b.serialNumbers());
    EXPECT_TRUE(a.config() == b.config());
}

// The model 3, number 1, link 2 and serial "S" at position 0 are repeated in sampleHead() and in
// the hex text of CurrentStreamForm.
ThirdPartyDevice sampleDevice()
{
    ThirdPartyDevice device;
    device.setKey(ThirdPartyDeviceKey{{}, 3, 1});
    device.setLinkId(2);
    device.setSerialNumber(QStringLiteral("S"), 0);
    // This is a reference into the device, so the fields set below change the device itself and
    // nothing has to be stored back.
    AdvatekConfig& config = device.config().emplaceAdvatek();
    config.enabled = true;
    config.name = QStringLiteral("N");
    AdvatekOutput output;
    output.label = QStringLiteral("O");
    config.outputs.push_back(output);
    return device;
}

// Key, link and serial map of the sample device.
StreamBytes sampleHead()
{
    StreamBytes bytes;
    // Tag 753 opens the key with a 16-bit model and an 8-bit number, followed by the link id. Tag
    // 8 opens the serial map: a count of 1, then position 0 and its string.
    bytes.tag(753).u16(3).u8(1).u32(2).tag(8).u32(1).u32(0).string(QStringLiteral("S"));
    return bytes;
}

// The Advatek part of a default configuration with no outputs.
StreamBytes defaultAdvatekPart()
{
    StreamBytes bytes;
    // These values mirror the defaults of AdvatekConfig, among them the word 0xFFFF, the type
    // "WS2812B" and the pixel word 1500. The leading tag 755 is not included, so a caller that
    // needs it adds it first.
    bytes.u16(0xFFFF).u8(0).string(QStringLiteral("WS2812B")).u8(0).u16(1500).u8(0).boolean(false).boolean(false);
    bytes.u8(0);                                  // no outputs
    bytes.u8(0).u8(0).u16(0).u8(0).u8(0);         // global bytes and word
    bytes.u8(3).u8(0).u8(1).u8(2).boolean(false); // channel order, global flag
    return bytes;
}

TEST(ThirdPartyDevice, Defaults)
{
    const ThirdPartyDevice device;
    EXPECT_EQ(device.key().modelId, 0xFFFF);
    EXPECT_EQ(device.key().number, 0);
    EXPECT_EQ(device.linkId(), 0xFFFFFFFFu);
    EXPECT_TRUE(device.serialNumbers().empty());
    // Index 0 goes with a null advatek(), so code that uses the configuration has to test the
    // pointer first.
    EXPECT_EQ(device.config().index(), 0);
    EXPECT_EQ(device.config().advatek(), nullptr);

    const AdvatekConfig config;
    EXPECT_FALSE(config.enabled);
    EXPECT_EQ(config.deviceWord, 0xFFFF);
    EXPECT_EQ(config.pixelType, QStringLiteral("WS2812B"));
    EXPECT_EQ(config.pixelWord, 1500);
    // The default order is not empty. A stored count of 0 therefore has to clear it, which
    // StoredCountsReplaceTheLists checks.
    EXPECT_EQ(config.channelOrder, (std::vector<uint8_t>{0, 1, 2}));
    const AdvatekOutput output;
    EXPECT_EQ(output.outputWordA, 0xFFFF);
    EXPECT_EQ(output.outputWordE, 1);
    EXPECT_EQ(output.outputWordF, 1);
    EXPECT_EQ(output.outputScale, 1.0f);
}

TEST(ThirdPartyDevice, CurrentStreamForm)
{
    // A string is a 32-bit length in bytes and then two bytes per character, high byte first: the
    // seven characters of "WS2812B" give 0x0e, or 14. The output scale is held as a float but
    // written as an eight-byte double, so 1.0 is 3ff0000000000000. The tags 0x02f1, 0x02f2, 0x02f3
    // and 0x02f5 are 753, 754, 755 and 757.
    const QByteArray expected = QByteArray::fromHex(
        "02f1" "0003" "01"                                      // key: model 3, number 1
        "00000002"                                              // link
        "0008" "00000001" "00000000" "00000002" "0053"          // serials: 0 -> "S"
        "02f2" "01"                                             // configuration: Advatek
        "02f3" "ffff" "00" "0000000e" "0057005300320038003100320042" // device word, byte, "WS2812B"
        "00" "05dc" "00" "00" "00"                              // pixel byte A, word, byte B, flags
        "01"                                                    // one output:
        "00000002" "004f"                                       //   label "O"
        "ffff" "0000" "0000" "0000" "0001" "0001"               //   six words
        "03" "000102"                                           //   channel order
        "3ff0000000000000" "00"                                 //   scale 1.0, flag
        "00" "00" "0000" "00" "00"                              // global bytes and word
        "03" "000102" "00"                                      // channel order, global flag
        "02f5" "01" "00000002" "004e");                         // common part: enabled, "N"
    const ThirdPartyDevice device = sampleDevice();
    EXPECT_EQ(devices_test::bytesOf(device).toHex(), expected.toHex());
    expectSameDevice(devices_test::readAs<ThirdPartyDevice>(expected), device);

    QString file;
    expectSameDevice(devices_test::textCopy(device, &file), device);
    EXPECT_TRUE(file.contains(QStringLiteral("<Advatek"))) << file.toStdString();
}

TEST(ThirdPartyDevice, NoConfigurationWritesTheIndexOnly)
{
    ThirdPartyDevice device;
    const QByteArray bytes = devices_test::bytesOf(device);
    // The stream stops right after the empty serial map and index 0; no common part with enabled
    // flag and name follows.
    EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("0008" "00000000" "02f2" "00"))) << bytes.toHex().constData();
    expectSameDevice(devices_test::readAs<ThirdPartyDevice>(bytes), device);
    expectSameDevice(devices_test::textCopy(device), device);

    // Reading "no configuration" replaces one that was held.
    ThirdPartyDevice held = sampleDevice();
    devices_test::readInto(held, bytes);
    EXPECT_EQ(held.config().index(), 0);
}

TEST(ThirdPartyDevice, OlderConfigurationForms)
{
    struct Row
    {
        uint16_t version;
        bool trailingBool;
        bool expectedEnabled;
    };
    // Version 767 has no trailing bool and the device reads as not enabled. From 768 on the bool
    // is there and decides.
    const Row rows[] = {{767, false, false}, {768, true, true}, {769, true, true}};
    for (const Row& row : rows) {
        StreamBytes bytes = sampleHead();
        // In these versions the name stands before the index byte, and there is no common part
        // under tag 757. The reader still has to put the name into the configuration, which it can
        // only do once the index has been read.
        bytes.tag(754).string(QStringLiteral("Old name")).u8(1);
        bytes.tag(755).append(defaultAdvatekPart());
        if (row.trailingBool)
            bytes.boolean(true);
        const ThirdPartyDevice device = devices_test::readAs<ThirdPartyDevice>(bytes, row.version);
        const AdvatekConfig* config = device.config().advatek();
        // Stops the test here, because the lines below dereference the pointer.
        ASSERT_NE(config, nullptr) << row.version;
        EXPECT_EQ(config->name, QStringLiteral("Old name")) << row.version;
        EXPECT_EQ(config->enabled, row.expectedEnabled) << row.version;
        EXPECT_TRUE(config->outputs.empty());
    }

    // Before 770 a device without configuration still carries the name string.
    StreamBytes empty = sampleHead();
    // There is no configuration to take the name, yet the string must still be read past, or its
    // first length byte would be taken for the index.
    empty.tag(754).string(QStringLiteral("dropped")).u8(0);
    EXPECT_EQ(devices_test::readAs<ThirdPartyDevice>(empty, 769).config().index(), 0);
}

TEST(ThirdPartyDevice, StoredCountsReplaceTheLists)
{
    StreamBytes part;
    part.u16(7).u8(8).string(QStringLiteral("APA102")).u8(1).u16(2).u8(3).boolean(true).boolean(false);
    part.u8(2);
    // The loop index makes the two outputs differ: output 0 gets label "L0", no channel order and
    // a false flag, output 1 gets "L1", the single channel 9 and a true flag. Swapped or shared
    // outputs would show up in the checks below.
    for (uint16_t i = 0; i < 2; ++i) {
        part.string(QStringLiteral("L%1").arg(i)).u16(i).u16(1).u16(2).u16(3).u16(4).u16(5);
        part.u8(i); // the first output has an empty channel order
        for (uint16_t c = 0; c < i; ++c)
            part.u8(9);
        part.hex("4000000000000000").boolean(i == 1); // scale 2.0
    }
    part.u8(1).u8(2).u16(3).u8(4).u8(5);
    part.u8(0).boolean(true); // empty channel order, global flag

    StreamBytes bytes = sampleHead();
    // In the current form the index comes directly after tag 754, and the enabled flag and name
    // follow the configuration under tag 757.
    bytes.tag(754).u8(1).tag(755).append(part).tag(757).boolean(false).string(QStringLiteral("Px"));
    const ThirdPartyDevice device = devices_test::readAs<ThirdPartyDevice>(bytes);
    const AdvatekConfig& config = *device.config().advatek();
    EXPECT_EQ(config.pixelType, QStringLiteral("APA102"));
    ASSERT_EQ(config.outputs.size(), 2u);
    EXPECT_TRUE(config.outputs[0].channelOrder.empty());
    EXPECT_EQ(config.outputs[1].channelOrder, (std::vector<uint8_t>{9}));
    EXPECT_EQ(config.outputs[1].label, QStringLiteral("L1"));
    EXPECT_EQ(config.outputs[1].outputWordA, 1);
    EXPECT_EQ(config.outputs[0].outputScale, 2.0f);
    EXPECT_TRUE(config.outputs[1].outputFlag);
    EXPECT_TRUE(config.channelOrder.empty());
    EXPECT_TRUE(config.globalFlag);
    EXPECT_EQ(config.name, QStringLiteral("Px"));
    EXPECT_FALSE(config.enabled);
    // Writing the device again must give the same bytes, which also covers the fields that have no
    // check of their own above.
    EXPECT_EQ(devices_test::bytesOf(device).toHex(), bytes.bytes().toHex());
}

TEST(ThirdPartyDevice, ListsLongerThanACountByteAreCut)
{
    ThirdPartyDevice device;
    AdvatekConfig& config = device.config().emplaceAdvatek();
    // Both lists exceed what one count byte can hold. The writer has to limit the count and the
    // entries together: 300 wrapped to a byte would be 44, and the reader would take the remaining
    // entries for the fields that follow.
    config.outputs.resize(300);
    config.channelOrder.assign(260, 1);
    const ThirdPartyDevice read = devices_test::readAs<ThirdPartyDevice>(devices_test::bytesOf(device));
    EXPECT_EQ(read.config().advatek()->outputs.size(), 255u);
    EXPECT_EQ(read.config().advatek()->channelOrder.size(), 255u);
}

TEST(ThirdPartyDevice, UnknownVariantIndexIsRejected)
{
    StreamBytes bytes = sampleHead();
    // Index 2 is neither "no configuration" nor the one configuration type, so the read has to
    // fail whatever bytes come after it.
    bytes.tag(754).u8(2).append(defaultAdvatekPart());
    // The device starts out with a configuration, so that the checks after the failed read can
    // tell whether it was kept.
    ThirdPartyDevice device = sampleDevice();
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                  lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { device.read(in); });
              }),
              "Unhandled ThirdPartyDevices::DeviceConfig stream in variant index");
    // The configuration held before is left as it was.
    ASSERT_NE(device.config().advatek(), nullptr);
    EXPECT_EQ(device.config().advatek()->name, QStringLiteral("N"));
}

TEST(ThirdPartyDevice, CloneCopiesEveryField)
{
    const ThirdPartyDevice device = sampleDevice();
    // The unique_ptr frees the clone at the end of the test. The clone comes back as the base
    // type, hence the dynamic_cast below.
    const std::unique_ptr<Archive::ObjectBase> clone(device.clone());
    const auto* copy = dynamic_cast<const ThirdPartyDevice*>(clone.get());
    ASSERT_NE(copy, nullptr);
    expectSameDevice(*copy, device);
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(copy->config().advatek()->outputs[0].label, QStringLiteral("O"));

    // A device without configuration copies as one without configuration.
    const ThirdPartyDevice empty;
    const std::unique_ptr<Archive::ObjectBase> emptyClone(empty.clone());
    EXPECT_EQ(dynamic_cast<const ThirdPartyDevice*>(emptyClone.get())->config().index(), 0);
    // Comparing the written bytes covers the key, link and serial map of the empty device as well.
    EXPECT_EQ(devices_test::bytesOf(*dynamic_cast<const ThirdPartyDevice*>(emptyClone.get())),
              devices_test::bytesOf(empty));
}

TEST(ThirdPartyDevice, RegisteredNames)
{
    struct Row
    {
        int32_t number;
        const char* name;
    };
    // The numbers 754 and 757 share one name, so looking up a name does not always lead back to
    // the number it came from.
    const Row rows[] = {{752, "ThirdPartyDevice"}, {753, "ThirdPartyDeviceKey"}, {754, "ThirdPartyDevices"},
                        {755, "Advatek"}, {757, "ThirdPartyDevices"}};
    for (const Row& row : rows)
        EXPECT_EQ(Archive::TypeRegistry::typeName(row.number), QString::fromLatin1(row.name)) << row.number;
    // For the shared name the lookup has to settle on 754, the number that opens the
    // configuration.
    EXPECT_EQ(Archive::TypeRegistry::typeNumber(QStringLiteral("ThirdPartyDevices")), 754);
}

TEST(ThirdPartyDevice, ModelNames)
{
    EXPECT_EQ(pixelControllerModelName(1, false), QStringLiteral("PixLite A4-S Mk3"));
    EXPECT_EQ(pixelControllerModelName(5, true), QStringLiteral("T16X-S Mk3"));
    EXPECT_EQ(pixelControllerModelName(4, true), QStringLiteral("E16-S Mk3"));
    EXPECT_EQ(pixelControllerModelName(6, false), QStringLiteral("???"));
    EXPECT_EQ(pixelControllerModelName(6, true), QStringLiteral("???"));
    EXPECT_EQ(pixelControllerModelName(0, true), QStringLiteral("???"));
}

} // namespace third_party_device_test
