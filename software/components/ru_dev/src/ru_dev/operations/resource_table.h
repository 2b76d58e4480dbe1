#pragma once

#include "archive/object_ptr.h"

class ResourceManager;

namespace PellixOperations {

// The project's resource table (object 27 of the unstored array 37) as the open edit
// changes it, seen through the framework's table (the project's own class lives above
// this library); null before a project is activated. The holder keeps the writable copy.
ResourceManager* editResourceTable(Archive::ObjectPtr<Archive::ObjectBase>& holder);

} // namespace PellixOperations
