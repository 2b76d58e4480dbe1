/*
 * Pins the stored form of the settings and how readers of older streams treat a port of 0. The
 * tests go through the body helpers, which stream the fields without a surrounding object, and
 * compare bytes to cover every stored field at once.
 */
#include <gtest/gtest.h>

#include "integrations/simple_ethernet_api_settings.h"
#include "project_settings_test_support.h"

namespace simple_ethernet_api_settings_test {

// The ten bytes are big-endian and unpadded: 1025 is 0x0401 and appears as 04 01.
TEST(SimpleEthernetApiSettings, NewObjectBytes)
{
    // enabled, listen port 1025, send feedback, feedback address, feedback port 1025.
    EXPECT_EQ(project_settings_test::bodyBytes(SimpleEthernetApiSettings()).toHex(),
              QByteArray("00" "0401" "00" "00000000" "0401"));
}

TEST(SimpleEthernetApiSettings, UnsetPortsOfSomeVersionsReadAsTheDefault)
{
    // Both ports stored as 0.
    const QByteArray bytes = QByteArray::fromHex("01" "0000" "01" "c0a80001" "0000");
    struct Row
    {
        uint16_t version;
        uint16_t port;
    };
    // The rows sit on the edges of the version ranges. A stored 0 becomes 1025 up to 552 and again
    // from 580 to 609, but stays 0 from 553 to 579 and from 610 on, so one "older than" comparison
    // cannot express the rule.
    const Row rows[] = {{100, 1025}, {552, 1025}, {553, 0}, {579, 0}, {580, 1025},
                        {590, 1025}, {609, 1025}, {610, 0}, {620, 0}, {currentStreamVersion, 0}};
    for (const Row& row : rows) {
        const auto read = project_settings_test::readBody<SimpleEthernetApiSettings>(bytes, row.version);
        EXPECT_EQ(read.listenPort, row.port) << row.version;
        EXPECT_EQ(read.feedbackPort, row.port) << row.version;
        EXPECT_TRUE(read.enabled);
        EXPECT_TRUE(read.sendFeedback);
        EXPECT_EQ(read.feedbackAddress, 0xC0A80001u);
    }

    // Only a port that reads 0 is replaced.
    const auto one = project_settings_test::readBody<SimpleEthernetApiSettings>(
        QByteArray::fromHex("00" "0000" "00" "00000000" "1f90"), 590);
    // Version 590 replaces zeros, yet each port is judged on its own: the stored 0x1f90 survives
    // as 8080.
    EXPECT_EQ(one.listenPort, 1025);
    EXPECT_EQ(one.feedbackPort, 8080);
}

TEST(SimpleEthernetApiSettings, RoundTripsAndCopies)
{
    SimpleEthernetApiSettings settings;
    settings.enabled = true;
    settings.listenPort = 65535;
    settings.sendFeedback = true;
    settings.feedbackAddress = 0x7F000001;
    // A port of 0 is a real value at the current version and must not come back as 1025.
    settings.feedbackPort = 0;

    const QByteArray bytes = project_settings_test::bodyBytes(settings);
    for (const SimpleEthernetApiSettings& copy :
         {project_settings_test::readBody<SimpleEthernetApiSettings>(bytes), project_settings_test::textCopy(settings)})
        EXPECT_EQ(project_settings_test::bodyBytes(copy), bytes);
    const std::unique_ptr<Archive::ObjectBase> clone(settings.clone());
    // The cast to a reference throws if clone() made an object of another class, which fails the
    // test.
    EXPECT_EQ(project_settings_test::bodyBytes(dynamic_cast<SimpleEthernetApiSettings&>(*clone)), bytes);
}

} // namespace simple_ethernet_api_settings_test
