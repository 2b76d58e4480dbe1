/*
 * Checks the lookups that turn a numeric model code into names, families, port counts and screen
 * sizes, and the way back from text to code or brand. Codes up to 10 are controllers and codes
 * from 101 to 119 are devices, and the name tables are indexed by code and brand. Most tests walk
 * a table of rows and print the row's input on failure, so a new model is covered by adding a row.
 * The names must match the model tables letter for letter.
 */
#include <gtest/gtest.h>

#include "device_types/device_model.h"

namespace device_model_test {

TEST(DeviceModel, DisplayNamesByBrandAndForm)
{
    // The flag asks for the short form. A missing long form falls back to the short one, and an
    // empty cell stays empty.
    struct Row
    {
        uint32_t code;
        uint8_t brand;
        bool shortName;
        const char* expected;
    };
    const Row rows[] = {
        {7, 0, true, "VGK"},
        {7, 0, false, "Vantix Control"},
        {7, 1, true, "VGK"},
        {7, 1, false, "VGK"},         // a cell without a long form gives its short form
        {7, 4, false, ""},            // an empty cell
        {10, 5, false, "kVessa Vorsa Controller"},
        {10, 5, true, "Vorsa"},
        {10, 4, false, "Cadrell Mondry Controller"},
        {0, 255, false, "Controller"},
        {10, 255, false, "Controller"},
        {100, 255, false, "Device"},
        {119, 255, true, "Device"},
        {50, 255, false, ""},         // neither range: the empty cell of code 0
        {120, 0, false, ""},
        {7, 7, false, "Vantix Control"}, // brand 7 counts as brand 0
        {1, 1, false, "QNV"},
        {5, 1, false, "Halcy Pro"},
        {100, 0, false, "Local"},
        {108, 1, false, "KXR-KUV"},
        {111, 4, false, "Mondry 5\" Touchscreen"},
        {111, 5, true, "CDTS 5IN"},
        {113, 5, true, "Mondry Remote"},
        {113, 0, false, "Vantix Dezod Uro"},
        {112, 1, false, ""},
        {104, 2, false, ""},          // brands 2 and 3 name no devices
        {119, 0, false, "KUV 84"},
    };
    for (const Row& row : rows) {
        // fromUtf8() turns the empty literal into an empty string, which compares equal to a null
        // QString, so the empty rows hold for either result.
        EXPECT_EQ(deviceTypeDisplayName(row.code, row.brand, row.shortName), QString::fromUtf8(row.expected))
            << row.code << " brand " << int(row.brand) << " short " << row.shortName;
    }
    // Only the low eight bits of a code count: 0x107 is code 7.
    EXPECT_EQ(deviceTypeDisplayName(0x107, 0), QStringLiteral("Vantix Control"));
    EXPECT_EQ(deviceTypeShortName(7, 0), QStringLiteral("VGK"));
}

TEST(DeviceModel, DeviceDisplayNameAppendsTheText)
{
    EXPECT_EQ(deviceDisplayName(QStringLiteral("12345"), 7, 0), QStringLiteral("Vantix Control (12345)"));
    EXPECT_EQ(deviceDisplayName(QStringLiteral("A"), 101, 255), QStringLiteral("Device (A)"));
    // The brackets are added even when both the name and the text are empty.
    EXPECT_EQ(deviceDisplayName(QString(), 50, 0), QStringLiteral(" ()"));
}

// The article English puts before the names of the tables: capitals are spelt out letter by
// letter, other words are read as words.
TEST(DeviceModel, NamesTakeTheArticleOfTheirFirstSound)
{
    const struct
    {
        // The name as a user reads it, and whether "an" goes before it. An empty name and one that
        // starts with a digit take "a".
        const char* name;
        bool an;
    } rows[] = {
        {"Vantix Control", false},
        {"HVS", true},            // "aitch"
        {"HVS X", true},
        {"QNV", false},
        {"KXR", false},
        {"SDW 5", true},          // "ess"
        {"OQH", true},
        {"Q-DW", false},          // a single capital is a letter too
        {"ZMV+", false},
        {"Halcy Pro", false},     // a word: its "h" is heard
        {"Local", false},
        {"kVessa Vorsa Controller", false},
        {"Orvane", true},
        {"Mondry 5\" Touchscreen", false},
        {"Emergency", true},
        {"A-Series", true},
        {"", false},
        {"42 Channel", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(nameTakesAn(QString::fromUtf8(row.name)), row.an) << row.name;
    // The edition's controller, and model 1 in the first two brands.
    EXPECT_FALSE(nameTakesAn(deviceTypeDisplayName(7, OWN_EDITION)));
    // Model 1 has a different name in each of these brands, so its article has to follow the
    // displayed name and not the code.
    EXPECT_TRUE(nameTakesAn(deviceTypeDisplayName(1, 0)));
    EXPECT_FALSE(nameTakesAn(deviceTypeDisplayName(1, 1)));
}

TEST(DeviceModel, HardwareTypeNamesPreferTheShortFormUnlessFullIsAsked)
{
    // The flag here is the reverse of the one for deviceTypeDisplayName(): true asks for the long
    // form.
    struct Row
    {
        uint8_t type;
        uint8_t edition;
        bool full;
        const char* expected;
    };
    const Row rows[] = {
        {7, OWN_EDITION, false, "VGK"},
        {7, OWN_EDITION, true, "Vantix Control"},
        {114, OWN_EDITION, false, "KUV G4"},
        {114, OWN_EDITION, true, "KUV G4"}, // no long form: the short one
        {111, OWN_EDITION, false, "VGW5"},
        {111, OWN_EDITION, true, "Vantix Rezar 5"},
        {113, 4, false, "Mondry Remote"},
        {115, NO_BRAND, false, "Device"},
        {3, NO_BRAND, true, "Controller"},
        {104, 2, false, ""}, // brands 2 and 3 name no devices
    };
    for (const Row& row : rows) {
        EXPECT_EQ(hardwareTypeName(row.type, row.edition, row.full), QString::fromUtf8(row.expected))
            << int(row.type) << " edition " << int(row.edition) << " full " << row.full;
    }
    // The remote name uses the long form where there is one: type 111 gives the same name as its
    // row with full set above.
    EXPECT_EQ(remoteDeviceDisplayName(QStringLiteral("0042A"), 111, OWN_EDITION),
              QStringLiteral("Vantix Rezar 5 (0042A)"));
    EXPECT_EQ(remoteDeviceDisplayName(QStringLiteral("7"), 115, OWN_EDITION), QStringLiteral("KUV D4 (7)"));
}

TEST(DeviceModel, TableCellsOutsideTheRowsAreEmpty)
{
    // The index is the row of the table, 0-10 for controllers and 0-19 for devices, so device code
    // 119 is row 119 - 100 = 19. An index outside gives an empty string instead of reading past
    // the table.
    EXPECT_EQ(controllerModelName(11, 0, false), QString());
    EXPECT_EQ(controllerModelName(-1, 0, false), QString());
    EXPECT_EQ(deviceModelName(20, 0, false), QString());
    EXPECT_EQ(deviceModelName(19, 0, false), QStringLiteral("KUV 84"));
}

TEST(DeviceModel, CompactCodes)
{
    // Case, outer spaces and the kind of white space between words do not matter, but a hyphen
    // does: "KDMX-3" is found and "KDMX3" is not. An unknown ending gives 0 and does not fall back
    // to the shorter code, as "SDW 9" shows beside "SDW".
    struct Row
    {
        const char* text;
        uint8_t code;
    };
    const Row rows[] = {
        {"  hvs x ", 2}, {"Q-DW 5", 117}, {"SDW", 116}, {"ZCB", 106}, {"", 0},    {"zmv+", 5},
        {"halcy pro", 5}, {"KDMX-3", 10}, {"vgw a", 113}, {"KUV\t84", 119}, {"SDW 9", 0}, {"KDMX3", 0},
        {"vjk", 107},    {"wyk 20", 109},
    };
    for (const Row& row : rows)
        EXPECT_EQ(deviceTypeFromCode(QString::fromUtf8(row.text)), row.code) << row.text;
}

TEST(DeviceModel, BrandAndManufacturerNamesAreExact)
{
    EXPECT_EQ(brandIndexFromName(QStringLiteral("kVessa")), 5);
    // Names must match in case and spacing. An unknown name gives 0, which is also the index of a
    // real brand, so the result alone cannot tell the two apart.
    EXPECT_EQ(brandIndexFromName(QStringLiteral("kvessa")), 0);
    EXPECT_EQ(brandIndexFromName(QStringLiteral("Gorstane")), 3);
    EXPECT_EQ(brandIndexFromName(QStringLiteral("Gorstane ")), 0);
    EXPECT_EQ(brandIndexFromManufacturer(QStringLiteral("ZMR")), 1);
    EXPECT_EQ(brandIndexFromManufacturer(QStringLiteral("Cadrell Connectivity")), 4);
    EXPECT_EQ(brandIndexFromManufacturer(QStringLiteral("Cadrell")), 0);
}

TEST(DeviceModel, FamiliesAndCounts)
{
    // The families are not exclusive: 114 and 115 are managed devices and remote I/O devices at
    // once. Codes 0 and 100 belong to no family, although the name lookup above gives them a
    // generic name.
    struct Row
    {
        uint32_t code;
        bool controller, device, managedController, managedDevice, station, remoteIo;
        int32_t inputs, outputs, dmxPorts, daliInterfaces;
    };
    const Row rows[] = {
        {0, false, false, false, false, false, false, 0, 0, 0, 0},
        {1, true, false, false, false, false, false, 8, 0, 0, 0},
        {7, true, false, true, false, false, false, 2, 2, 0, 0},
        {10, true, false, true, false, false, false, 0, 0, 0, 0},
        {11, false, false, false, false, false, false, 0, 0, 0, 0},
        {100, false, false, false, false, false, false, 0, 0, 0, 0},
        {101, false, true, false, false, false, true, 8, 0, 1, 0},
        {102, false, true, false, false, false, true, 4, 4, 1, 0},
        {103, false, true, false, false, false, true, 0, 8, 1, 0},
        {106, false, true, false, false, false, true, 0, 0, 0, 1},
        {108, false, true, false, false, false, true, 8, 0, 0, 0},
        {109, false, true, false, false, false, true, 0, 0, 20, 0},
        {110, false, true, false, false, false, true, 0, 0, 10, 0},
        {111, false, true, false, true, false, false, 0, 0, 0, 0},
        {114, false, true, false, true, false, true, 0, 0, 4, 0},
        {115, false, true, false, true, false, true, 0, 0, 0, 4},
        {116, false, true, false, false, true, false, 0, 0, 0, 0},
        {118, false, true, false, false, true, false, 0, 0, 0, 0},
        {119, false, true, false, false, false, true, 8, 4, 1, 0},
        {120, false, false, false, false, false, false, 0, 0, 0, 0},
        {255, false, false, false, false, false, false, 0, 0, 0, 0},
        {0x165, false, true, false, false, false, true, 8, 0, 1, 0}, // high bits ignored: 101
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isControllerType(row.code), row.controller) << row.code;
        EXPECT_EQ(isDeviceType(row.code), row.device) << row.code;
        EXPECT_EQ(isManagedControllerModel(row.code), row.managedController) << row.code;
        EXPECT_EQ(isManagedDeviceModel(row.code), row.managedDevice) << row.code;
        EXPECT_EQ(isStationModel(row.code), row.station) << row.code;
        EXPECT_EQ(isRemoteIoDevice(row.code), row.remoteIo) << row.code;
        // The negation holds for codes that are no device at all, so true here does not mean that
        // the code is a device.
        EXPECT_EQ(isNotRemoteIoDevice(row.code), !row.remoteIo) << row.code;
        EXPECT_EQ(deviceModelInputCount(row.code), row.inputs) << row.code;
        EXPECT_EQ(deviceModelOutputCount(row.code), row.outputs) << row.code;
        EXPECT_EQ(deviceModelDmxPortCount(row.code), row.dmxPorts) << row.code;
        EXPECT_EQ(remoteDeviceKindFromLetter(row.code), row.daliInterfaces) << row.code;
    }
    // The letters are the same codes in ASCII: 'j' is 106 and 's' is 115, which is why the rows
    // above can pass a model code to this function.
    EXPECT_EQ(remoteDeviceKindFromLetter('j'), 1);
    EXPECT_EQ(remoteDeviceKindFromLetter('s'), 4);
}

TEST(DeviceModel, StationScreenSizes)
{
    // Code 3 lies in the controller range and still has a screen, so the size does not depend on
    // isStationModel() alone.
    EXPECT_EQ(stationScreenSize(3), QSize(480, 272));
    EXPECT_EQ(stationScreenSize(116), QSize(480, 272));
    EXPECT_EQ(stationScreenSize(117), QSize(800, 480));
    EXPECT_EQ(stationScreenSize(118), QSize(1024, 768));
    // A model without a known screen size gives an invalid QSize, which callers have to test with
    // isValid() before using it.
    EXPECT_FALSE(stationScreenSize(6).isValid());
    EXPECT_FALSE(stationScreenSize(111).isValid());
}

} // namespace device_model_test
