#include "playback/engine_neighbours.h"

bool PlaybackProjectReader::siteLocation(AstroClock::Angle&, AstroClock::Angle&) const
{
    return false;
}

int32_t PlaybackProjectReader::overridePriority() const
{
    return 0;
}

void PlaybackProjectReader::collectGroupElements(int32_t, bitvector& elements) const
{
    elements.clear();
}

int32_t PlaybackProjectReader::lastCueTime(int32_t) const
{
    return 0;
}

std::optional<int32_t> PlaybackProjectReader::playbackGroupOf(int32_t, int32_t) const
{
    return std::nullopt;
}

int32_t PlaybackProjectReader::controllerOfUniverse(int32_t) const
{
    return -1;
}
