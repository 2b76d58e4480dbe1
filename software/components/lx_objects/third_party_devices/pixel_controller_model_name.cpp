/*
 * Maps a numeric device id to a short or long Latin-1 model name by a linear search through a
 * constant table.
 */
#include "third_party_devices/pixel_controller_model_name.h"

namespace pixel_controller_model_name_detail {

struct ModelName
{
    uint16_t id;
    const char* shortName;
    const char* longName;
};

constexpr ModelName modelNames[] = {
    {1, "A4-S Mk3", "PixLite A4-S Mk3"},
    {2, "E4-S Mk3", "PixLite E4-S Mk3"},
    {3, "T8-S Mk3", "PixLite T8-S Mk3"},
    {4, "E16-S Mk3", "PixLite E16-S Mk3"},
    {5, "T16X-S Mk3", "PixLite T16X-S Mk3"},
};

} // namespace pixel_controller_model_name_detail

QString pixelControllerModelName(uint16_t deviceId, bool shortName)
{
    // Id 3 gives "T8-S Mk3" or "PixLite T8-S Mk3"; 0 and 0xFFFF have no row and fall through to
    // the question marks.
    for (const auto& row : pixel_controller_model_name_detail::modelNames) {
        if (row.id == deviceId)
            return QString::fromLatin1(shortName ? row.shortName : row.longName);
    }
    return QStringLiteral("???");
}
