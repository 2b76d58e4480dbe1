#pragma once

#include <QAbstractItemModelTester>

#include "archive/archive_access.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "output/kinet_power_supply.h"
#include "output/kinet_usage_lookup.h"
#include "output/universe.h"

namespace kinet_test {

inline void attachTester(QAbstractItemModel* model)
{
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal, model);
}

// A project database made current for one test and destroyed after it.
class CurrentProject
{
public:
    CurrentProject()
        : id(Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors()))
    {
        Archive::setCurrentDatabase(id);
    }
    ~CurrentProject()
    {
        Archive::setCurrentDatabase(Archive::NO_DATABASE);
        Archive::destroyDatabase(id);
    }
    CurrentProject(const CurrentProject&) = delete;
    CurrentProject& operator=(const CurrentProject&) = delete;

    const Archive::DatabaseId id;
};

// Stands in for the application's usage index, which lives above this library: answers
// from the current project's supplies and universes as the index would record them.
class ProjectArraysUsage : public KinetUsageLookup
{
public:
    bool isKinetPowerSupplyInUse(uint32_t ipAddress) const override
    {
        auto it = Archive::iterateCurrent<KinetPowerSupply>();
        while (ipAddress != 0 && it.advance()) {
            if (it->ipAddress() == ipAddress)
                return true;
        }
        return false;
    }
    int32_t universeOnKinetPort(Archive::ObjectId powerSupplyId, uint32_t port) const override
    {
        auto it = Archive::iterateCurrent<Universe>();
        while (it.advance()) {
            const UniverseAddress& address = it->address();
            if (address.kind() == UniverseAddress::Kinet && address.value() == powerSupplyId && address.port() == port)
                return int32_t(it.current().objectId());
        }
        return -1;
    }
};

} // namespace kinet_test
