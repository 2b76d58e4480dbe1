#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "output/kinet_power_supply.h"
#include "output/object_names.h"

QString ObjectNames::kinetPowerSupplyName(uint32_t objectId, bool withNumber, bool useLabel, bool* usedDefault)
{
    if (Archive::currentDatabase() == Archive::NO_DATABASE)
        return {};
    const auto supply = Archive::getCurrent<KinetPowerSupply>(objectId);
    if (!supply)
        return {};
    QString name = supply->userObjectId().name();
    if (usedDefault)
        *usedDefault = name.isEmpty();
    if (name.isEmpty() && useLabel)
        name = supply->typeName();
    if (withNumber)
        name = QString::number(supply->userObjectId().number()) + QStringLiteral(": ") + name;
    return name;
}
