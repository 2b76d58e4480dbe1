/*
 * Resolves events and tag sets to the colours they are drawn in. An event leads through its target
 * to a tag set or to a scene's space; tag-set colours are cached by id, and palette colours fill
 * in for sets that have none. Results are references into this object, so a caller copies what it
 * wants to keep.
 */
#include "widgets/schedule/schedule_colours.h"

#include <array>

#include "appengine/plan/space_meta_data.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "scenes/scene.h"
#include "tags/tag_set.h"
#include "util/scheduling_event.h"

ScheduleColours::ScheduleColours(const SpaceMetaData* spaces) : m_spaces(spaces) {}

QColor ScheduleColours::paletteColour(int index)
{
    static const std::array<QRgb, kPaletteSize> palette = {0xEE1C25, 0xF58225, 0xFEF102, 0x70BE44, 0x03A45E,
                                                           0x00ACAC, 0x0465B2, 0x21409A, 0x592F93, 0xA3218E};
    // Taking the remainder twice keeps negative indices in range: -1 gives 9, and 12 gives 2.
    return QColor::fromRgb(palette[std::size_t(((index % kPaletteSize) + kPaletteSize) % kPaletteSize)]);
}

const QColor& ScheduleColours::tagSetColour(Archive::ObjectId tagSetId)
{
    if (const auto found = m_tagSetColours.find(tagSetId); found != m_tagSetColours.end())
        return found->second;
    const auto tagSet = Archive::get<TagSet>(tagSetId);
    if (!tagSet)
        return m_defaultColour;
    QColor colour;
    if (tagSet->colour != 0) {
        // Only the colour bytes count: the calendar draws every set opaque.
        colour = QColor::fromRgb(qRed(tagSet->colour), qGreen(tagSet->colour), qBlue(tagSet->colour));
    } else {
        colour = paletteColour(m_paletteIndex);
        // Moves on only when a colour is handed out. After 9 it returns to 0, so an eleventh set
        // without a colour shares the first one's.
        m_paletteIndex = (m_paletteIndex + 1) % kPaletteSize;
    }
    if (!colour.isValid())
        return m_defaultColour;
    return m_tagSetColours[tagSetId] = colour;
}

const QColor& ScheduleColours::eventColour(Archive::ObjectId eventId)
{
    const auto event = Archive::get<Zelvo::SchedulingEvent>(eventId);
    if (!event)
        return m_defaultColour;
    switch (event->targetArrayId) {
    case Zelvo::SchedulingEvent::TagArray: {
        const int32_t tagSetId = UsageTracker::tagSetOfTag(int32_t(event->targetObjectId));
        return tagSetId < 0 ? m_defaultColour : tagSetColour(Archive::ObjectId(tagSetId));
    }
    case Zelvo::SchedulingEvent::SceneArray: {
        const auto scene = Archive::get<Scene>(event->targetObjectId);
        if (!scene || !m_spaces)
            return m_defaultColour;
        // One slot serves all scene events: the next one overwrites the colour behind this
        // reference.
        m_spaceColour = m_spaces->colour(scene->location.spaceId);
        return m_spaceColour;
    }
    default:
        return m_defaultColour;
    }
}
