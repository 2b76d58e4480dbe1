/*
 * Loads effect waveforms, scales amounts by their points and supplies the built-in tables a
 * database lacks. The built-in points serve both new tables and a random table cut short in an old
 * stream.
 */
#include "output/fx_table.h"

#include "archive/typed_access.h"
#include "output/built_in_tables.h"
#include "output/stream_context.h"

void FxTable::read(InStream& in)
{
    in >> name;
    const uint16_t version = in.version();
    const bool shortFormPossible = version < 112 || (version >= 120 && version <= 124);
    if (shortFormPossible && objectIdBeingRead(in) == Archive::ObjectId(BuiltInTables::RANDOM_FX_TABLE)) {
        for (int32_t& point : points) {
            qint32 value = 0;
            in >> value;
            // A negative value ends the stored points: nothing more is read, and the built-in set
            // replaces even the points already taken.
            if (value < 0) {
                points = BuiltInTables::fxTablePoints(BuiltInTables::RANDOM_FX_TABLE);
                return;
            }
            point = value;
        }
        return;
    }
    for (int32_t& point : points) {
        qint32 value = 0;
        in >> value;
        point = value;
    }
}

int32_t FxTable::scaled(int32_t amount, int32_t position) const
{
    // Points count as fractions of 65536, and adding half of that before the shift rounds: 3 at a
    // point of 32768 gives 98304 + 32768 = 131072, which shifts to 2.
    return int32_t((int64_t(amount) * valueAt(position) + 0x8000) >> 16);
}

void FxTable::createBuiltIns(Archive::DatabaseId databaseId)
{
    const auto names = BuiltInTables::fxTableNames();
    for (int id = 0; id < BuiltInTables::FX_TABLE_COUNT; ++id) {
        Archive::ObjectId objectId = Archive::ObjectId(id);
        if (Archive::getCurrent(ARRAY_ID, objectId, databaseId))
            continue;
        auto table = Archive::ObjectPtr<FxTable>::fromNewObject(new FxTable());
        // Stored as they stand, as for the built-in crossfade paths.
        if (*names[id])
            table->name = QString::fromLatin1(names[id]);
        table->points = BuiltInTables::fxTablePoints(id);
        Archive::add(ARRAY_ID, objectId, table, databaseId);
    }
}
