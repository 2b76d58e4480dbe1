/*
 * Works out display names for power supplies, remote devices, DALI interfaces and groups, pixels
 * and patch points, and a file name for controller uploads. The methods share one pattern: read
 * the object by its id, return an empty string in most cases if it is absent, prefer the name
 * stored in it, and otherwise build a default from its number or type. Where a usedDefault pointer
 * is offered, it is not written on the early return for an absent object, so callers should
 * initialise their flag.
 */
#include "dali/dali_frame_type.h"
#include "dali/dali_interface.h"
#include "device_types/device_model.h"
#include "naming/object_names.h"
#include "naming/object_names_support.h"
#include "os/file_system/file_system.h"
#include "output/controller.h"
#include "output/fixture_model.h"
#include "output/kinet_power_supply.h"
#include "output/pixture_container.h"
#include "output/remote_device.h"

namespace device_object_names_detail {

constexpr uint8_t REMOTE_DMX_CODE = 'r';
constexpr uint8_t REMOTE_DALI_CODE = 's';
// Codes whose type has no name of its own.
constexpr uint8_t UNNAMED_CODES[] = {100, 255};
// Station links and touch stations: number 0 is a valid, unnumbered unit.
constexpr uint8_t OPTIONALLY_NUMBERED_CODES[] = {111, 112, 113, 116, 117, 118};
// Controllers are named without their model in brackets under this brand.
constexpr uint8_t NO_TYPE_SUFFIX_BRAND = 6;

// The largest values that fit the 8-bit container part and the 24-bit index part of a pixel key;
// either one marks the key as naming no pixel.
constexpr uint32_t PIXEL_CONTAINER_NONE = 0xFF;
constexpr uint32_t PIXEL_INDEX_NONE = 0xFFFFFF;

// N is deduced from the array, so a code can be added to a list without touching its callers.
template <size_t N>
bool isOneOf(uint8_t code, const uint8_t (&codes)[N])
{
    for (const uint8_t c : codes) {
        if (c == code)
            return true;
    }
    return false;
}

} // namespace device_object_names_detail

QString ObjectNames::kinetPowerSupplyName(Archive::ObjectId objectId, bool withNumber, bool useLabel,
                                          bool* usedDefault)
{
    using namespace object_names_support;
    using namespace device_object_names_detail;
    const auto supply = readObject<KinetPowerSupply>(objectId);
    if (!supply)
        return {};
    // The type name is offered as the default only with useLabel; otherwise the default is empty,
    // which lets a caller detect an unnamed supply.
    return storedOrDefault(supply->userObjectId(), withNumber, usedDefault,
                           [&] { return useLabel ? supply->typeName() : QString(); });
}

QString ObjectNames::remoteDeviceName(Archive::ObjectId objectId, uint8_t brandIndex, bool withNumber, bool withType,
                                      bool* usedDefault, Archive::DatabaseId database)
{
    using namespace object_names_support;
    using namespace device_object_names_detail;
    const auto device = readObject<RemoteDevice>(objectId, database);
    if (!device)
        return {};
    QString name = device->name();
    // Recorded before the default is filled in, since afterwards the name no longer shows where it
    // came from.
    if (usedDefault)
        *usedDefault = name.isEmpty();
    if (name.isEmpty()) {
        if (device->typeCode() == REMOTE_DMX_CODE)
            name = numberedText("Remote DMX %1", device->number());
        else if (device->typeCode() == REMOTE_DALI_CODE)
            name = numberedText("Remote DALI %1", device->number());
        else
            name = deviceKeyText(device->typeCode(), device->number(), brandIndex);
    }
    // The number prefix goes on before the type suffix, so the bracketed type always ends the
    // name. Both apply to stored and default names alike.
    name = prefixed(name, device->number(), withNumber);
    if (withType)
        name += QStringLiteral(" (") + deviceTypeDisplayName(device->typeCode(), brandIndex) + QLatin1Char(')');
    return name;
}

QString ObjectNames::deviceKeyText(uint8_t typeCode, uint8_t number, uint8_t brandIndex)
{
    using namespace object_names_support;
    using namespace device_object_names_detail;
    const QString typeName =
        isOneOf(typeCode, UNNAMED_CODES) ? QStringLiteral("???") : deviceTypeDisplayName(typeCode, brandIndex);
    // The separator is not translated: it is part of how devices are keyed in logs too.
    const QString separator = QStringLiteral(" number ");
    if (isOneOf(typeCode, OPTIONALLY_NUMBERED_CODES))
        return number != 0 ? typeName + separator + QString::number(number) : typeName;
    return typeName + separator + (number != 0 ? QString::number(number) : QStringLiteral("???"));
}

QString ObjectNames::daliInterfaceName(Archive::ObjectId objectId, bool* usedDefault)
{
    using namespace object_names_support;
    using namespace device_object_names_detail;
    const auto interface = readObject<DaliInterface>(objectId);
    if (!interface)
        return {};
    const UserObjectId& id = interface->id();
    return storedOrDefault(id, false, usedDefault, [&] { return numberedText("Interface %1", id.number()); });
}

QString ObjectNames::daliGroupName(Archive::ObjectId interfaceId, uint32_t groupNumber, bool withNumber,
                                   bool* usedDefault)
{
    using namespace object_names_support;
    using namespace device_object_names_detail;
    const auto interface = readObject<DaliInterface>(interfaceId);
    // The group must be known to exist before at() is called for it below.
    if (!interface || !interface->hasGroup(Dali::FrameType::ControlGear, groupNumber))
        return {};
    // A group supplies just a name here, so a temporary id is made from its number and name to go
    // through the same stored-or-default path as whole objects.
    const UserObjectId id(int32_t(groupNumber),
                          interface->groups(Dali::FrameType::ControlGear).at(groupNumber).name);
    return storedOrDefault(id, withNumber, usedDefault, [&] { return numberedText("Group %1", groupNumber); });
}

QString ObjectNames::pixelName(uint32_t pixelKey, bool withNumber)
{
    using namespace object_names_support;
    using namespace device_object_names_detail;
    // The low 8 bits are the container and the upper 24 the index: key 0x503 means container 3,
    // index 5.
    const uint32_t containerId = pixelKey & 0xFF;
    const uint32_t index = pixelKey >> 8;
    if (containerId == PIXEL_CONTAINER_NONE || index == PIXEL_INDEX_NONE)
        return {};
    const auto container = readObject<PixtureContainer>(containerId);
    if (!container)
        return {};
    const Pixture& pixel = container->pixel(int32_t(index));
    const auto model = readObject<FixtureModel>(pixel.fixtureModelId);
    if (!model)
        return {};
    // The name comes from the fixture model but the number from the pixel, so pixels of one model
    // differ only by their prefix.
    return prefixed(model->spec.name, pixel.userNumber, withNumber);
}

QString ObjectNames::patchPointName(Archive::ObjectId fixtureModelId, int32_t patchPointId, bool hideSingleGroup)
{
    using namespace object_names_support;
    using namespace device_object_names_detail;
    const auto model = readObject<FixtureModel>(fixtureModelId);
    // An empty result here means the name is deliberately hidden, unlike a missing model or
    // unnamed group, which yields "Unknown" below.
    if (model && hideSingleGroup && model->patchGroupTotals().size() == 1)
        return {};
    const QString name = model ? model->patchGroupName(patchPointId) : QString();
    // The third argument is the translation's disambiguation text; changing it would detach
    // existing translations of this "Unknown".
    return name.isEmpty() ? QCoreApplication::translate("QObject", "Unknown", "Patch point name") : name;
}

QString ObjectNames::uploadFileName(Archive::ObjectId controllerId, const QString& suffix)
{
    using namespace object_names_support;
    using namespace device_object_names_detail;
    const auto controller = readObject<Controller>(controllerId);
    QString name = controller ? controller->id().name() : QString();
    if (name.isEmpty() && controller)
        name = Controller::displayName(controllerId, false, NO_TYPE_SUFFIX_BRAND);
    // Cleans the name in place before the fixed parts are added. The suffix does not pass through
    // it, so callers must supply one already fit for a file name. A name "Main" with suffix "tmp"
    // gives ".Main.upload.tmp".
    FileSystem::sanitiseFileName(name, QLatin1Char('_'));
    return QLatin1Char('.') + name + QStringLiteral(".upload.") + suffix;
}
