/*
 * Pins the fixed texts, format strings and device list that touch panel code takes from
 * TouchPanelConstants, so that a changed literal shows up as a failed test. One test covers the
 * single values, the other checks the simulated devices by their position in the list.
 */
#include <gtest/gtest.h>

#include "touch/touch_panel_constants.h"

namespace touch_panel_constants_test {

using namespace TouchPanelConstants;

TEST(TouchPanelConstants, ImageUrlsAndFormats)
{
    const QUuid resource = QUuid::fromString(QStringLiteral("{0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d}"));
    // QUuid::toString puts braces around an id by default; the URL must carry the id without them.
    EXPECT_EQ(projectImageUrl(resource), QStringLiteral("image://projectImages/0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d"));
    EXPECT_STREQ(touchDateListFormat, "d MMMM yyyy");
    // An empty date format falls back to dd/MM/yyyy, and the flag chooses 12-hour time with ap or
    // 24-hour time. A given format such as yyyy-MM-dd is kept and only gets the time appended.
    EXPECT_EQ(touchDateTimeFormat(QString(), true), QStringLiteral("dd/MM/yyyy h:mm ap"));
    EXPECT_EQ(touchDateTimeFormat(QString(), false), QStringLiteral("dd/MM/yyyy hh:mm"));
    EXPECT_EQ(touchDateTimeFormat(QStringLiteral("yyyy-MM-dd"), false), QStringLiteral("yyyy-MM-dd hh:mm"));
    EXPECT_STREQ(invalidSceneName, "Invalid Scene");
    EXPECT_STREQ(invalidSpaceName, "Invalid Space");
    EXPECT_STREQ(invalidTagName, "Invalid Tag");
    EXPECT_STREQ(invalidTagSetName, "Invalid TagSet");
}

TEST(TouchPanelConstants, SimulatedMobileDevices)
{
    const auto devices = simulatedMobileDevices();
    // ASSERT rather than EXPECT, because the rows below index the list up to 13 and a shorter list
    // would be read out of bounds.
    ASSERT_EQ(devices.size(), 14u);
    EXPECT_STREQ(devices.front().name, "iPhone 15");
    EXPECT_STREQ(devices.back().name, "Large Tablet");
    struct Row
    {
        std::size_t index;
        const char* name;
        int32_t family;
        double diagonal;
        int32_t width, height;
        double ratio;
    };
    const Row rows[] = {
        {3, "Samsung Galaxy S24+", 7, 6.7, 1440, 3120, 2.8125},
        {4, "Google Pixel 8", 3, 6.2, 1080, 2400, 2.625},
        {6, "Huawei Mate 20 Pro", 4, 6.39, 1440, 3120, 4.0},
        {7, "Nothing Phone (2)", 5, 6.7, 1080, 2412, 3.0},
        {8, "OnePlus 12", 6, 6.82, 1440, 3168, 3.5},
        {9, "Asus Zenfone 10", 5, 5.92, 1080, 2400, 2.8},
        {11, "Small Tablet", 0, 8.3, 1488, 2266, 2.0},
        {13, "Large Tablet", 0, 12.9, 2048, 2732, 2.0},
    };
    for (const Row& row : rows) {
        const SimulatedMobileDevice& device = devices[row.index];
        EXPECT_STREQ(device.name, row.name);
        EXPECT_EQ(device.family, row.family) << row.name;
        EXPECT_DOUBLE_EQ(device.diagonalInches, row.diagonal) << row.name;
        EXPECT_EQ(device.width, row.width) << row.name;
        EXPECT_EQ(device.height, row.height) << row.name;
        EXPECT_DOUBLE_EQ(device.devicePixelRatio, row.ratio) << row.name;
    }
}

} // namespace touch_panel_constants_test
