#include "device_types/device_model.h"

#include <array>
#include <utility>

namespace device_model_detail {

struct NameCell
{
    const char* shortName = "";
    const char* longName = "";
};

constexpr int CONTROLLER_ROWS = 11;
constexpr int DEVICE_ROWS = 20;
constexpr uint8_t FIRST_DEVICE_CODE = 100;
constexpr uint8_t LAST_DEVICE_CODE = 119;
constexpr uint8_t LAST_CONTROLLER_CODE = 10;

using NameRow = std::array<NameCell, BRAND_COUNT>;

// Columns: Orvane, Quillon, Brevan, Gorstane, Cadrell, kVessa.
constexpr std::array<NameRow, CONTROLLER_ROWS> controllerNames = {{
    {},
    {{{"HVS"}, {"QNV"}}},
    {{{"HVS X"}, {"QNV X"}}},
    {{{"KXR"}, {"QKXR"}}},
    {{{"ZMV"}, {"Halcy"}}},
    {{{"ZMV+"}, {"Halcy Pro"}}},
    {{{"SDW"}, {"Q-DW"}}},
    {{{"VGK", "Vantix Control"}, {"VGK"}, {"BDMX"}, {"DIN-FKRV"}}},
    {{{"SDW 5"}, {"Q-DW5"}}},
    {{{"SDW 8"}, {"Q-DW8"}}},
    {{{"KDMX-3"}, {}, {}, {}, {"Mondry", "Cadrell Mondry Controller"}, {"Vorsa", "kVessa Vorsa Controller"}}},
}};

// Brands 2 and 3 hold no device names; brands 4 and 5 share theirs.
constexpr NameRow deviceRow(NameCell orvane, NameCell quillon, NameCell cadrellAndKVessa = {})
{
    return {{orvane, quillon, {}, {}, cadrellAndKVessa, cadrellAndKVessa}};
}

constexpr std::array<NameRow, DEVICE_ROWS> deviceNames = {{
    deviceRow({"Local"}, {"Local"}),
    deviceRow({"KUV 80"}, {"KUV 80"}),
    deviceRow({"KUV 44"}, {"KUV 44"}),
    deviceRow({"KUV 08"}, {"KUV 08"}),
    deviceRow({"GVN"}, {"GVN"}),
    deviceRow({"KUV A"}, {"KUV A"}),
    deviceRow({"KUV D"}, {"KUV D"}),
    deviceRow({"GVJ"}, {"GVJ"}),
    deviceRow({"OQH"}, {"KXR-KUV"}),
    deviceRow({"WYK 20"}, {"WYK 20"}),
    deviceRow({"WYK 10"}, {"WYK 10"}),
    deviceRow({"VGW5", "Vantix Rezar 5"}, {}, {"CDTS 5IN", "Mondry 5\" Touchscreen"}),
    deviceRow({"VGW8", "Vantix Varuz 8"}, {}, {"CDTS 8IN", "Mondry 8\" Touchscreen"}),
    deviceRow({"VGWA", "Vantix Dezod Uro"}, {}, {"Mondry Remote"}),
    deviceRow({"KUV G4"}, {"KUV G4"}),
    deviceRow({"KUV D4"}, {"KUV D4"}),
    deviceRow({"SDW"}, {"Q-DW"}),
    deviceRow({"SDW 5"}, {"Q-DW5"}),
    deviceRow({"SDW 8"}, {"Q-DW8"}),
    deviceRow({"KUV 84"}, {"KUV 84"}),
}};

struct CodeText
{
    const char* text;
    uint8_t code;
};

// Compact model texts as discovery replies and other sources give them, upper case and
// without white space.
constexpr CodeText compactCodes[] = {
    {"HVS", 1},     {"QNV", 1},       {"HVSX", 2},    {"QNVX", 2},   {"KXR", 3},    {"QKXR", 3},
    {"ZMV", 4},     {"HALCY", 4},     {"ZMV+", 5},    {"HALCYPRO", 5}, {"VGK", 7},  {"KDMX-3", 10},
    {"SDW", 116},   {"Q-DW", 116},    {"SDW5", 117},  {"Q-DW5", 117}, {"SDW8", 118}, {"Q-DW8", 118},
    {"VGW5", 111},  {"VGW8", 112},    {"VGWA", 113},  {"KUV80", 101}, {"KUV44", 102}, {"KUV08", 103},
    {"GVN", 104},   {"KUVA", 105},    {"KUVD", 106},  {"ZCB", 106},  {"GVJ", 107},  {"VJK", 107},
    {"OQH", 108},   {"WYK20", 109},   {"WYK10", 110}, {"KUVG4", 114}, {"KUVD4", 115}, {"KUV84", 119},
};

constexpr CodeText brandNames[] = {
    {"Orvane", 0}, {"Quillon", 1}, {"Brevan", 2}, {"Gorstane", 3}, {"Cadrell", 4}, {"kVessa", 5},
};

constexpr CodeText manufacturerNames[] = {
    {"Orvane Dederuva", 0},
    {"ZMR", 1},
    {"Cadrell Connectivity", 4},
    {"kVessa", 5},
};

struct CodeCount
{
    uint8_t code;
    int32_t count;
};

constexpr CodeCount inputCounts[] = {{1, 8}, {101, 8}, {108, 8}, {119, 8}, {102, 4}, {7, 2}};
constexpr CodeCount outputCounts[] = {{103, 8}, {102, 4}, {119, 4}, {7, 2}};
constexpr CodeCount dmxPortCounts[] = {{101, 1}, {102, 1}, {103, 1}, {119, 1}, {109, 20}, {110, 10}, {114, 4}};
constexpr CodeCount daliInterfaceCounts[] = {{106, 1}, {115, 4}};

struct CodeScreen
{
    uint8_t code;
    int width;
    int height;
};

constexpr CodeScreen screenSizes[] = {{3, 480, 272}, {116, 480, 272}, {117, 800, 480}, {118, 1024, 768}};

template <std::size_t N>
int32_t countFor(const CodeCount (&table)[N], uint32_t modelCode)
{
    const uint8_t code = uint8_t(modelCode);
    for (const CodeCount& row : table) {
        if (row.code == code)
            return row.count;
    }
    return 0;
}

template <std::size_t N>
uint8_t codeFor(const CodeText (&table)[N], const QString& text)
{
    for (const CodeText& row : table) {
        if (text == QLatin1StringView(row.text))
            return row.code;
    }
    return 0;
}

QString cellText(const NameCell& cell, bool shortName)
{
    const bool hasLong = cell.longName[0] != '\0';
    return QString::fromUtf8(shortName || !hasLong ? cell.shortName : cell.longName);
}

uint8_t brandColumn(uint8_t brand)
{
    return brand < BRAND_COUNT ? brand : 0;
}

} // namespace device_model_detail

QString controllerModelName(int row, uint8_t brand, bool shortName)
{
    using namespace device_model_detail;
    if (row < 0 || row >= CONTROLLER_ROWS)
        return QString();
    return cellText(controllerNames[std::size_t(row)][brandColumn(brand)], shortName);
}

QString deviceModelName(int row, uint8_t brand, bool shortName)
{
    using namespace device_model_detail;
    if (row < 0 || row >= DEVICE_ROWS)
        return QString();
    return cellText(deviceNames[std::size_t(row)][brandColumn(brand)], shortName);
}

QString deviceTypeDisplayName(uint32_t modelCode, uint8_t brand, bool shortName)
{
    using namespace device_model_detail;
    const uint8_t code = uint8_t(modelCode);
    const bool controllerCode = code <= LAST_CONTROLLER_CODE;
    const bool deviceCode = code >= FIRST_DEVICE_CODE && code <= LAST_DEVICE_CODE;
    if (brand == NO_BRAND) {
        if (controllerCode)
            return QStringLiteral("Controller");
        if (deviceCode)
            return QStringLiteral("Device");
    }
    if (controllerCode)
        return controllerModelName(code, brand, shortName);
    if (deviceCode)
        return deviceModelName(code - FIRST_DEVICE_CODE, brand, shortName);
    return controllerModelName(0, brand, shortName);
}

QString deviceTypeShortName(uint32_t modelCode, uint8_t brand)
{
    return deviceTypeDisplayName(modelCode, brand, true);
}

QString deviceDisplayName(const QString& text, uint32_t modelCode, uint8_t brand)
{
    return deviceTypeDisplayName(modelCode, brand, false) + QStringLiteral(" (") + text + QLatin1Char(')');
}

bool nameTakesAn(const QString& name)
{
    qsizetype end = 0;
    while (end < name.size() && name.at(end).isLetter())
        ++end;
    if (end == 0)
        return false;
    const QStringView word = QStringView(name).first(end);
    const QChar first = word.front().toUpper();
    const bool spelt = word.size() > 1 ? word == word.toString().toUpper() : word.front().isUpper();
    // Spelt out, these letters' names begin with a vowel: "ef", "aitch", "el", "em" and so on.
    if (spelt)
        return QStringView(u"AEFHILMNORSX").contains(first);
    return QStringView(u"AEIOU").contains(first);
}

QString hardwareTypeName(HardwareType type, uint8_t edition, bool full)
{
    if (!full) {
        const QString shortName = deviceTypeDisplayName(type, edition, true);
        if (!shortName.isEmpty())
            return shortName;
    }
    return deviceTypeDisplayName(type, edition, false);
}

QString remoteDeviceDisplayName(const QString& identifier, HardwareType type, uint8_t edition)
{
    return deviceDisplayName(identifier, type, edition);
}

uint8_t deviceTypeFromCode(const QString& text)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            compact.append(c);
    }
    return device_model_detail::codeFor(device_model_detail::compactCodes, compact.toUpper());
}

uint8_t brandIndexFromName(const QString& name)
{
    return device_model_detail::codeFor(device_model_detail::brandNames, name);
}

uint8_t brandIndexFromManufacturer(const QString& manufacturer)
{
    return device_model_detail::codeFor(device_model_detail::manufacturerNames, manufacturer);
}

bool isControllerType(uint32_t modelCode)
{
    const uint8_t code = uint8_t(modelCode);
    return code >= 1 && code <= 10;
}

bool isDeviceType(uint32_t modelCode)
{
    const uint8_t code = uint8_t(modelCode);
    return code >= 101 && code <= 119;
}

bool isManagedControllerModel(uint32_t modelCode)
{
    const uint8_t code = uint8_t(modelCode);
    return code == 7 || code == 10;
}

bool isManagedDeviceModel(uint32_t modelCode)
{
    const uint8_t code = uint8_t(modelCode);
    return code >= 111 && code <= 115;
}

bool isStationModel(uint32_t modelCode)
{
    const uint8_t code = uint8_t(modelCode);
    return code >= 116 && code <= 118;
}

bool isRemoteIoDevice(uint32_t modelCode)
{
    const uint8_t code = uint8_t(modelCode);
    return (code >= 101 && code <= 110) || code == 114 || code == 115 || code == 119;
}

bool isNotRemoteIoDevice(uint32_t modelCode)
{
    return !isRemoteIoDevice(modelCode);
}

int32_t deviceModelInputCount(uint32_t modelCode)
{
    return device_model_detail::countFor(device_model_detail::inputCounts, modelCode);
}

int32_t deviceModelOutputCount(uint32_t modelCode)
{
    return device_model_detail::countFor(device_model_detail::outputCounts, modelCode);
}

int32_t deviceModelDmxPortCount(uint32_t modelCode)
{
    return device_model_detail::countFor(device_model_detail::dmxPortCounts, modelCode);
}

int32_t remoteDeviceKindFromLetter(uint32_t modelCode)
{
    return device_model_detail::countFor(device_model_detail::daliInterfaceCounts, modelCode);
}

QSize stationScreenSize(uint32_t modelCode)
{
    const uint8_t code = uint8_t(modelCode);
    for (const device_model_detail::CodeScreen& row : device_model_detail::screenSizes) {
        if (row.code == code)
            return QSize(row.width, row.height);
    }
    return QSize();
}
