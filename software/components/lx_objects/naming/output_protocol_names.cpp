/*
 * Describes output universes as text, driven by the OUTPUT_KINDS table, whose rows hold a name, a
 * style of description and an optional number pattern. A universe id is resolved to its address,
 * the address to its row, and the row's style picks the wording, with the name of a supply, device
 * or interface where the address points at one. Regular expressions for typed universe lists are
 * built once from the same table.
 */
#include <variant>

#include "naming/object_names.h"
#include "naming/object_names_support.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "output/universe_address.h"

namespace output_protocol_names_detail {

// The node setting of a WYK device that switches its SDI port to UltraDMX.
constexpr uint8_t ULTRA_DMX_SETTING = 11;
constexpr uint32_t NO_OBJECT = 0xFFFFFFFFu;

// The number pattern goes into four places: the first number, its optional range end, and the same
// pair after each comma. In "1-4, 8, 10" they match 1 with range end 4, then 8 and 10 without one.
constexpr const char* LIST_PATTERN = R"(^%1\s*(-\s*%1)?(,\s*%1\s*(-\s*%1)?)*$)";

// One typed-list validator per row of the output-kind table (empty where the kind has no
// number pattern).
struct Validators
{
    Validators()
    {
        for (size_t i = 0; i < OUTPUT_KINDS.size(); ++i) {
            if (OUTPUT_KINDS[i].numberPattern)
                texts[i] = QString::fromLatin1(LIST_PATTERN)
                               .replace(QStringLiteral("%1"), QString::fromLatin1(OUTPUT_KINDS[i].numberPattern));
        }
    }
    QString texts[OUTPUT_KINDS.size()];
};

QString remoteDevicePortText(const UniverseAddress& address, uint8_t brandIndex)
{
    const auto device = object_names_support::readObject<RemoteDevice>(address.value());
    if (!device)
        return {};
    QString portType = QStringLiteral("DMX");
    if (address.kind() == UniverseAddress::WykSdi) {
        const auto* node = std::get_if<RemoteDevice::NodeBlock>(&device->typeBlock());
        // A type block holding another alternative leaves node null, and the port then reads as
        // SDI.
        portType = node && node->nodeByteA == ULTRA_DMX_SETTING ? QStringLiteral("UltraDMX") : QStringLiteral("SDI");
    }
    // Ports count from 0 in the address and from 1 in the text. Passing the three values to one
    // arg call keeps a "%2" inside a device name from being replaced.
    return QCoreApplication::translate("QObject", "%1 (%2 port %3)")
        .arg(ObjectNames::remoteDeviceName(address.value(), brandIndex), portType, QString::number(address.port() + 1));
}

} // namespace output_protocol_names_detail

QString ObjectNames::outputProtocolName(uint32_t universeKind, uint8_t /*brandIndex*/)
{
    // The range is checked before narrowing; otherwise 65537 would be looked up as kind 1.
    if (universeKind <= 0xFFFF) {
        if (const OutputKind* row = outputKind(uint16_t(universeKind)))
            return QString::fromLatin1(row->name);
    }
    return QCoreApplication::translate("QObject", "Unknown");
}

QString ObjectNames::universeOutputDescription(const UniverseAddress& address, bool numberOnly, uint8_t brandIndex)
{
    using namespace output_protocol_names_detail;
    const uint16_t number = uint16_t(address.value());
    const OutputKind* row = outputKind(address.kind());
    // A kind without a row is treated as numbered, so its value 0 reads "Unknown universe 1".
    switch (row ? row->description : UniverseDescription::Numbered) {
    case UniverseDescription::ArtNetAddress:
        if (numberOnly)
            return QString::number(number);
        // The number 0x1234 splits into Net 18 (0x12), Sub-Net 3 and Universe 4, while numberOnly
        // shows it whole as 4660, without adding 1.
        return QCoreApplication::translate("QObject", "%1 Net %2 Sub-Net %3 Universe %4")
            .arg(outputProtocolName(address.kind()), QString::number((number >> 8) & 0x7F),
                 QString::number((number >> 4) & 0xF), QString::number(number & 0xF));
    case UniverseDescription::SupplyPort:
        // Tests the full value, because number keeps only its low 16 bits.
        if (address.value() == NO_OBJECT)
            return QCoreApplication::translate("QObject", "No power supply assigned");
        return QCoreApplication::translate("QObject", "%1 (port %2)")
            .arg(kinetPowerSupplyName(address.value(), true, true), QString::number(address.port() + 1));
    case UniverseDescription::RemoteDevice:
        if (address.value() == NO_OBJECT)
            return QCoreApplication::translate("QObject", "No remote device assigned");
        return remoteDeviceName(address.value(), brandIndex);
    case UniverseDescription::RemoteDevicePort:
        if (address.value() == NO_OBJECT)
            return QCoreApplication::translate("QObject", "No remote device assigned");
        return remoteDevicePortText(address, brandIndex);
    case UniverseDescription::DaliInterface:
        return daliInterfaceName(address.value());
    case UniverseDescription::ProtocolName:
        return outputProtocolName(address.kind());
    case UniverseDescription::Numbered:
        break;
    }
    // Numbered universes count from 0 in the address and from 1 in the text; the sum is taken in
    // 32 bits, so 65535 shows as 65536.
    if (numberOnly)
        return QString::number(uint32_t(number) + 1);
    return QCoreApplication::translate("QObject", "%1 universe %2")
        .arg(outputProtocolName(address.kind()), QString::number(uint32_t(number) + 1));
}

QString ObjectNames::universeName(Archive::ObjectId universeId, bool numberOnly, uint8_t brandIndex)
{
    using namespace output_protocol_names_detail;
    const auto universe = object_names_support::readObject<Universe>(universeId);
    return universe ? universeOutputDescription(universe->address(), numberOnly, brandIndex) : QString();
}

QString ObjectNames::rangeListValidator(uint32_t universeKind)
{
    using namespace output_protocol_names_detail;
    static const Validators validators;
    if (universeKind <= 0xFFFF) {
        const OutputKind* row = outputKind(uint16_t(universeKind));
        // The subtraction turns the row pointer into the index of its validator, which requires
        // outputKind to return a pointer into OUTPUT_KINDS itself.
        if (row && row->numberPattern)
            return validators.texts[row - OUTPUT_KINDS.data()];
    }
    return QStringLiteral("*");
}
