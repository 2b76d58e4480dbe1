#include "kinet_library/kinet_usage.h"

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "output/kinet_power_supply.h"
#include "output/universe.h"

bool ProjectKinetUsage::isKinetPowerSupplyInUse(uint32_t ipAddress) const
{
    if (ipAddress == 0 || Archive::currentDatabase() == Archive::NO_DATABASE)
        return false;
    auto it = Archive::iterateCurrent<KinetPowerSupply>();
    while (it.advance()) {
        if (it->ipAddress() == ipAddress)
            return true;
    }
    return false;
}

int32_t ProjectKinetUsage::universeOnKinetPort(Archive::ObjectId powerSupplyId, uint32_t port) const
{
    if (Archive::currentDatabase() == Archive::NO_DATABASE)
        return -1;
    auto it = Archive::iterateCurrent<Universe>();
    while (it.advance()) {
        const UniverseAddress& address = it->address();
        if (address.kind() == UniverseAddress::Kinet && address.value() == powerSupplyId && address.port() == port)
            return int32_t(it.current().objectId());
    }
    return -1;
}
