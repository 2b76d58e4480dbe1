#include "ru_dev/operations/tag_operations.h"

#include "archive/archive_access.h"
#include "archive/object_ptr.h"
#include "tags/taggable_object.h"

namespace PellixOperations {

void toggleTag(Archive::ArrayId arrayId, const bitvector& objects, Archive::ObjectId tagId)
{
    for (size_t id = objects.find_first(); id != bitvector::npos; id = objects.find_next(id)) {
        // The class check runs before anything is copied, so an object that carries no tags
        // is neither copied nor recorded.
        const auto object = Archive::ObjectPtr<TaggableObject>::castFrom(Archive::detail::editOfClass(
            arrayId, Archive::ObjectId(id), Archive::classCheckOf<TaggableObject>(), Archive::CURRENT_DATABASE));
        if (object)
            object->toggleTag(tagId);
    }
}

} // namespace PellixOperations
