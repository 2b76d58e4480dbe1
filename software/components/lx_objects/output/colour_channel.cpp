/*
 * Finds a colour component's index by its name; the name list must follow the order of the
 * header's constants, because the position found becomes the index.
 */
#include "output/colour_channel.h"

#include <array>

void ColourChannel::fromName(const QString& name)
{
    static constexpr std::array<const char*, OTHER> names = {"red", "green", "blue", "amber", "white"};
    for (int i = 0; i < OTHER; ++i) {
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
            index = i;
            return;
        }
    }
    index = OTHER;
}
