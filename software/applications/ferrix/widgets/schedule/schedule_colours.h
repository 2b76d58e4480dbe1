#pragma once

#include <cstdint>
#include <map>

#include <QtGui/QColor>

#include "archive/archive_ids.h"

class SpaceMetaData;

// The colours in which the schedule views and the calendar's tag-set list show events: a
// tag set's own colour, or else one of ten palette colours handed out in the order in
// which tag sets are first asked for and kept until clear(); scene events take the colour
// of their scene's space. GUI thread only.
class ScheduleColours
{
public:
    static constexpr int kPaletteSize = 10;

    // The space colours are not owned; null gives scene events no colour.
    explicit ScheduleColours(const SpaceMetaData* spaces);

    // Invalid when the event is missing or activates neither a tag nor a scene.
    const QColor& eventColour(Archive::ObjectId eventId);
    // Invalid for a missing tag set.
    const QColor& tagSetColour(Archive::ObjectId tagSetId);
    // Forgets the tag sets' colours; the palette goes on where it was.
    void clear() { m_tagSetColours.clear(); }

    static QColor paletteColour(int index);

private:
    int m_paletteIndex = 0;
    QColor m_defaultColour;
    QColor m_spaceColour;
    const SpaceMetaData* m_spaces;
    std::map<uint32_t, QColor> m_tagSetColours;
};
