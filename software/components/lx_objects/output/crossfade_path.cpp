#include "output/crossfade_path.h"

#include <algorithm>

#include "archive/typed_access.h"
#include "output/built_in_tables.h"

int32_t CrossfadePath::blend(int32_t from, int32_t to, int32_t position) const
{
    const int32_t difference = int32_t(uint32_t(to) - uint32_t(from));
    return int32_t(from + ((int64_t(difference) * valueAt(position) + 0x8000) >> 16));
}

void CrossfadePath::createBuiltIns(Archive::DatabaseId databaseId)
{
    const auto names = BuiltInTables::crossfadePathNames();
    for (int id = 0; id < BuiltInTables::CROSSFADE_PATH_COUNT; ++id) {
        Archive::ObjectId objectId = Archive::ObjectId(id);
        if (Archive::getCurrent(ARRAY_ID, objectId, databaseId))
            continue;
        auto path = Archive::ObjectPtr<CrossfadePath>::fromNewObject(new CrossfadePath());
        // The names are fixed when the program starts, before any translator exists, so
        // projects store them as they stand whatever the interface language.
        path->name = QString::fromLatin1(names[id]);
        path->points = BuiltInTables::crossfadePathPoints(id);
        Archive::add(ARRAY_ID, objectId, path, databaseId);
    }
}
