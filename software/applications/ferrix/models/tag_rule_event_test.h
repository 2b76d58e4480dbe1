#pragma once

#include <cstdint>

#include "archive/archive_ids.h"
#include "tags/tag_set.h"

namespace Zelvo {
class SchedulingEvent;
}

// Whether a scheduled event is one that a tag set wrote from its own rules (sunrise and
// sunset, a 24-hour rhythm, days of the week, opening times, seasons) rather than one the
// user scheduled. Such events belong to their tag set: the calendar never deletes their
// series, and changes of their times go to the tag set. The project is read as the calling
// thread sees it, its open edit context included.

// The kind of the event's tag set when the event was generated from its rules, else 255.
uint8_t tagRuleKind(const Zelvo::SchedulingEvent& event);
bool isGeneratedFromTagRules(const Zelvo::SchedulingEvent& event);
// Whether the tag, read as the tag class of the kind, keeps the event as generated for it.
bool isTagRuleEventOfKind(TagSet::Type kind, Archive::ObjectId tagId, const Zelvo::SchedulingEvent& event);
