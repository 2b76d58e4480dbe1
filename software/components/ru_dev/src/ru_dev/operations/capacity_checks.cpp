#include "ru_dev/operations/capacity_checks.h"

#include "archive/archive_access.h"

namespace PellixOperations {

uint64_t capacityLeft(Archive::ArrayId arrayId)
{
    const int64_t capacity = Archive::arrayCapacity(arrayId, Archive::CURRENT_DATABASE);
    const int64_t count = Archive::objectCount(arrayId, Archive::CURRENT_DATABASE);
    // An array loaded over its capacity has no room left, rather than a wrapped count.
    return capacity > count ? uint64_t(capacity - count) : 0;
}

bool hasCapacity(Archive::ArrayId arrayId, uint64_t count)
{
    return count <= capacityLeft(arrayId);
}

} // namespace PellixOperations
