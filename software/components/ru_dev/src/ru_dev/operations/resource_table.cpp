/*
 * Opens one fixed archive object for editing and casts it to ResourceManager; the returned pointer
 * is borrowed from the caller's holder, which must outlive its use.
 */
#include "ru_dev/operations/resource_table.h"

#include "archive/archive_access.h"
#include "io/resource_manager.h"

namespace PellixOperations {

ResourceManager* editResourceTable(Archive::ObjectPtr<Archive::ObjectBase>& holder)
{
    constexpr Archive::ArrayId RESOURCE_ARRAY = 37;
    constexpr Archive::ObjectId RESOURCE_MANAGER = 27;
    holder = Archive::edit(RESOURCE_ARRAY, RESOURCE_MANAGER);
    return holder ? dynamic_cast<ResourceManager*>(holder.get()) : nullptr;
}

} // namespace PellixOperations
