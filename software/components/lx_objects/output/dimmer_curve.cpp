/*
 * Looks up curve levels, directly or by fixed-point interpolation, and adds the built-in curves to
 * a database.
 */
#include "output/dimmer_curve.h"

#include "archive/typed_access.h"
#include "naming/enum_display_names.h"
#include "output/built_in_tables.h"

uint8_t DimmerCurve::level8(int32_t input) const
{
    if (input < 1)
        return levels[0];
    if (input >= LEVEL_COUNT)
        return levels[LEVEL_COUNT - 1];
    return levels[input];
}

uint16_t DimmerCurve::level16(int32_t input) const
{
    // Multiplying by 257 spreads 0..255 over the full 16 bits: 255 * 257 = 65535.
    if (input <= 0)
        return uint16_t(levels[0] * 257);
    if (input >= 65535)
        return uint16_t(levels[255] * 257);
    // Table position with 16 fraction bits: input 32768 gives 8355840, entry 127 and fraction
    // 32768, halfway to entry 128. Inputs stop at 65534 here, so i is at most 254 and i + 1 stays
    // inside the table.
    const int32_t s = input * 255;
    const int32_t i = s >> 16;
    const int64_t f = s & 0xFFFF;
    const int64_t a = levels[i] * 257;
    const int64_t b = levels[i + 1] * 257;
    // The product can pass 32 bits, hence the 64-bit operands; 0x8000 rounds to nearest.
    return uint16_t(a + (((b - a) * f + 0x8000) >> 16));
}

void DimmerCurve::createBuiltIns(Archive::DatabaseId databaseId)
{
    for (int id = 0; id < BuiltInTables::DIMMER_CURVE_COUNT; ++id) {
        Archive::ObjectId objectId = Archive::ObjectId(id);
        if (Archive::getCurrent(ARRAY_ID, objectId, databaseId))
            continue;
        auto curve = Archive::ObjectPtr<DimmerCurve>::fromNewObject(new DimmerCurve());
        curve->name = dimmerCurveName(uint32_t(id));
        curve->levels = BuiltInTables::dimmerCurveLevels(id);
        Archive::add(ARRAY_ID, objectId, curve, databaseId);
    }
}
