#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/crossfade_path.h"

// An effect waveform of 128 points. Table 17 holds the pseudo-random values the flicker
// effect scales by.
class FxTable : public Archive::PersistentClass<FxTable, 209, "FxTable", 33>
{
public:
    // Older streams may end table 17 early with a negative value, which stands for the
    // built-in values.
    void read(InStream& in) override;
    void write(OutStream& out) const override { CrossfadePath::stream(out, name, points); }

    int32_t valueAt(int32_t position) const { return tablePointsValueAt(points, position); }
    // amount scaled by the table's value at position, rounded.
    int32_t scaled(int32_t amount, int32_t position) const;

    // Adds the built-in tables 0 to 17 that the database lacks; existing ones stay. Runs
    // inside the caller's edit context.
    static void createBuiltIns(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

    QString name;
    TablePoints points{};
};
