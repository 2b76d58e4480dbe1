/*
 * Decides whether a scheduled event came from a tag set's rules by checking the link from both
 * ends. The event must target a tag, the tag must belong to a tag set, and the tag must in turn
 * hold the event's id. The set's kind selects the tag class that is read, because each class keeps
 * its event ids in its own way.
 */
#include "models/tag_rule_event_test.h"

#include <algorithm>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "tags/tag.h"
#include "util/scheduling_event.h"

namespace tag_rule_event_test_detail {

template <class T>
bool keepsEvent(Archive::ObjectId tagId, Archive::ObjectId eventId)
{
    const auto tag = Archive::getCurrent<T>(tagId);
    return tag && tag->scheduleEventId == eventId;
}

// The kind of the tag set of the event's tag; Base (255) when there is none.
TagSet::Type tagSetKindOf(const Zelvo::SchedulingEvent& event)
{
    if (event.targetArrayId != Zelvo::SchedulingEvent::TagArray || event.targetObjectId == Archive::INVALID_OBJECT)
        return TagSet::Type::Base;
    // A negative id stands for a tag without a set and must be sorted out before the conversion to
    // an object id.
    const int32_t tagSetId = UsageTracker::tagSetOfTag(int32_t(event.targetObjectId));
    if (tagSetId < 0)
        return TagSet::Type::Base;
    const auto tagSet = Archive::getCurrent<TagSet>(Archive::ObjectId(tagSetId));
    return tagSet ? tagSet->type() : TagSet::Type::Base;
}

} // namespace tag_rule_event_test_detail

bool isTagRuleEventOfKind(TagSet::Type kind, Archive::ObjectId tagId, const Zelvo::SchedulingEvent& event)
{
    using namespace tag_rule_event_test_detail;
    const Archive::ObjectId eventId = event.objectId();
    switch (kind) {
    case TagSet::Type::DayNight:
    case TagSet::Type::TwentyFourHourRhythm: return keepsEvent<AstroOrActualTimeTag>(tagId, eventId);
    case TagSet::Type::TypeOfDay: return keepsEvent<DaysOfWeekTag>(tagId, eventId);
    case TagSet::Type::Season: return keepsEvent<AnnualEventTag>(tagId, eventId);
    // These tags hold a list of events, so a match anywhere in it counts.
    case TagSet::Type::OpeningTimes: {
        const auto tag = Archive::getCurrent<ComplexScheduleTag>(tagId);
        return tag && std::find(tag->scheduleEventIds.begin(), tag->scheduleEventIds.end(), eventId)
            != tag->scheduleEventIds.end();
    }
    default: return false;
    }
}

uint8_t tagRuleKind(const Zelvo::SchedulingEvent& event)
{
    const TagSet::Type kind = tag_rule_event_test_detail::tagSetKindOf(event);
    // Targeting the tag is not enough: if a Season tag keeps event 12, event 15 aimed at the same
    // tag yields 255.
    if (kind == TagSet::Type::Base || !isTagRuleEventOfKind(kind, event.targetObjectId, event))
        return 255;
    return uint8_t(kind);
}

bool isGeneratedFromTagRules(const Zelvo::SchedulingEvent& event)
{
    return tagRuleKind(event) != 255;
}
