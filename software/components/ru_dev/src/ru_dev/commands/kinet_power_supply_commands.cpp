#include "ru_dev/commands/kinet_power_supply_commands.h"

#include <QtCore/QObject>

#include "appengine/usage_tracker.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "output/kinet_power_supply.h"
#include "ru_dev/commands/command_refusal.h"

// --- Power-supply address -------------------------------------------------------------

SetKinetPowerSupplyAddressCommand::SetKinetPowerSupplyAddressCommand(uint32_t supplyId, uint32_t address)
    : ArchiveCommand(QObject::tr("Set Power Supply Address")), m_supplyId(supplyId), m_address(address)
{
}

bool SetKinetPowerSupplyAddressCommand::hasHostPart(uint32_t address)
{
    if (address == 0)
        return true;
    uint32_t hostMask = 0xFFFFFFFFu;
    if ((address & 0x80000000u) == 0)
        hostMask = 0x00FFFFFFu;
    else if ((address & 0xC0000000u) == 0x80000000u)
        hostMask = 0x0000FFFFu;
    else if ((address & 0xE0000000u) == 0xC0000000u)
        hostMask = 0x000000FFu;
    return (address & hostMask) != 0;
}

bool SetKinetPowerSupplyAddressCommand::prepare()
{
    const QString title = QObject::tr("Set Power Supply Address");
    if (!hasHostPart(m_address))
        return refuseWithTitledMessage(title, QObject::tr("The address must have a non-zero host ID."));
    const auto supply = Archive::get<KinetPowerSupply>(Archive::ObjectId(m_supplyId));
    if (!supply || supply->ipAddress() == m_address)
        return false;
    if (UsageTracker::isKinetPowerSupplyInUse(m_address))
        return refuseWithTitledMessage(
            title, QObject::tr("The address %1 is already used by another power supply in the project.")
                       .arg(KinetPowerSupply::ipAddressText(m_address)));
    return true;
}

void SetKinetPowerSupplyAddressCommand::swap()
{
    auto supply = Archive::edit<KinetPowerSupply>(Archive::ObjectId(m_supplyId));
    if (!supply)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, Archive::ObjectId(m_supplyId),
                                         KinetPowerSupply::ARRAY_ID);
    const uint32_t previous = supply->ipAddress();
    supply->setIpAddress(m_address);
    UsageTracker::updateKinetPowerSupply(int32_t(previous), int32_t(m_supplyId), false);
    UsageTracker::updateKinetPowerSupply(int32_t(m_address), int32_t(m_supplyId), true);
    whenCommitted([this, previous] { m_address = previous; });
}
