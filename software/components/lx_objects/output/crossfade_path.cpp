#include "output/crossfade_path.h"

#include <algorithm>

#include "archive/typed_access.h"
#include "output/built_in_tables.h"

int32_t tablePointsValueAt(const TablePoints& points, int32_t position)
{
    // Callers stay within 0..65536; the clamp keeps any other position inside the table.
    position = std::clamp(position, 0, 65536);
    const int32_t s = position * 127;
    const int32_t i = s >> 16;
    const int64_t f = s & 0xFFFF;
    if (i >= 127)
        return points[127];
    const int32_t difference = int32_t(uint32_t(points[i + 1]) - uint32_t(points[i]));
    return int32_t(points[i] + ((int64_t(difference) * f + 0x8000) >> 16));
}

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
