/*
 * Narrows the project's scheduled events to the visible tag sets and spaces, held as two bit sets
 * indexed by object id, and marks which instances can be edited. The sets are filled from the
 * stored view state or by the setters, and all of these go through helpers that report whether a
 * bit really changed, so an unchanged choice causes no reload. acceptsEvent and decorateInstance
 * take no part in that: they resolve an event's target to its stored tag set or scene at the time
 * of the call.
 */
#include "models/schedule_tag_set_model.h"

#include <QtCore/QDate>

#include "appengine/usage_tracker.h"
#include "archive/change_signal.h"
#include "archive/typed_access.h"
#include "models/tag_rule_event_test.h"
#include "playback/engine_neighbours.h"
#include "scenes/scene.h"
#include "tags/tag_set.h"
#include "util/scheduling_event.h"
#include "view_states/project_view_states.h"

namespace schedule_tag_set_model_detail {

// An id outside the set reads as not set, so an empty set hides every tag set or space it is asked
// about.
bool isSet(const bitvector& bits, int64_t id)
{
    return id >= 0 && uint64_t(id) < bits.size() && bits.test(std::size_t(id));
}

// Sets or clears one bit, growing the set for a bit to set; true when the bit changed.
bool setBit(bitvector& bits, int32_t id, bool on)
{
    // An id past the end already reads as clear, so clearing it stops here and only a bit to set
    // can reach the resize. With 8 bits, setting id 12 grows the set to 13 bits, while clearing id
    // 12 leaves it at 8 and returns false.
    if (id < 0 || isSet(bits, id) == on)
        return false;
    if (std::size_t(id) >= bits.size())
        bits.resize(std::size_t(id) + 1);
    bits.set(std::size_t(id), on);
    return true;
}

// Equal sets are the same size with the same bits.
bool replace(bitvector& bits, const bitvector& with)
{
    if (bits == with)
        return false;
    bits = with;
    return true;
}

} // namespace schedule_tag_set_model_detail

Archive::ConstObjectPtr<TagSet> ScheduleTagSetModel::tagSetOfTagEvent(const Zelvo::SchedulingEvent& event) const
{
    // A negative id means the tag belongs to no tag set; it becomes a null pointer here and must
    // not reach the ObjectId conversion.
    const int32_t tagSetId = tagSetOfTag(int32_t(event.targetObjectId));
    return tagSetId < 0 ? Archive::ConstObjectPtr<TagSet>() : Archive::get<TagSet>(Archive::ObjectId(tagSetId));
}

ScheduleTagSetModel::ScheduleTagSetModel(AstronomicalEventCalculator* calculator, QObject* parent)
    : ZelvoSchedulingModel(*calculator, parent)
{
}

void ScheduleTagSetModel::loadViewState()
{
    // The choice is taken before the range is set, so whatever setDateRange does already works
    // with it. Without a stored view state both sets stay as they were, and the range is still set
    // to today.
    if (const auto state = Archive::get<ScheduleViewState>(ScheduleViewState::OBJECT_ID))
        takeViewState(*state);
    const QDate today = QDate::currentDate();
    setDateRange(today, today);
}

void ScheduleTagSetModel::onViewStateChanged(const Archive::ObjectChangeSignal& change)
{
    // A change whose new object yields no ScheduleViewState leaves the current choice alone.
    const auto state = Archive::ConstObjectPtr<ScheduleViewState>::castFrom(change.newObject);
    if (state && takeViewState(*state))
        reload();
}

bool ScheduleTagSetModel::takeViewState(const ScheduleViewState& state)
{
    using namespace schedule_tag_set_model_detail;
    // Each result gets its own variable because a direct `replace(...) || replace(...)` would skip
    // the spaces whenever the tag sets had changed.
    const bool tagSets = replace(m_visibleTagSets, state.visibleTagSets);
    const bool spaces = replace(m_visibleSpaces, state.visibleSpaces);
    return tagSets || spaces;
}

void ScheduleTagSetModel::setTagSetVisible(int32_t tagSetId, bool visible)
{
    if (schedule_tag_set_model_detail::setBit(m_visibleTagSets, tagSetId, visible))
        reload();
}

void ScheduleTagSetModel::setSpaceVisible(int32_t spaceId, bool visible)
{
    if (schedule_tag_set_model_detail::setBit(m_visibleSpaces, spaceId, visible))
        reload();
}

void ScheduleTagSetModel::setVisibleTagSets(const bitvector& tagSets)
{
    if (schedule_tag_set_model_detail::replace(m_visibleTagSets, tagSets))
        reload();
}

void ScheduleTagSetModel::setVisibleSpaces(const bitvector& spaces)
{
    if (schedule_tag_set_model_detail::replace(m_visibleSpaces, spaces))
        reload();
}

int32_t ScheduleTagSetModel::tagSetOfTag(int32_t tagId) const
{
    return UsageTracker::tagSetOfTag(tagId);
}

int32_t ScheduleTagSetModel::spaceOfScene(int32_t sceneId) const
{
    return PlaybackProjectReader().spaceOfScene(sceneId);
}

bool ScheduleTagSetModel::acceptsEvent(const Scheduling::Event& event) const
{
    using namespace schedule_tag_set_model_detail;
    // An event of another class has no project target to test, so it is shown whatever the choice
    // is.
    const auto* projectEvent = dynamic_cast<const Zelvo::SchedulingEvent*>(&event);
    if (!projectEvent)
        return true;
    const uint32_t target = projectEvent->targetObjectId;
    switch (projectEvent->targetArrayId) {
    case Zelvo::SchedulingEvent::TagArray: {
        // A tag without a stored tag set is hidden. If the set's default tag is 7 and default tag
        // scheduling is off, an event for tag 7 is rejected, while one for tag 8 needs only the
        // set to be enabled and visible.
        const auto tagSet = tagSetOfTagEvent(*projectEvent);
        return tagSet && tagSet->enabled && isSet(m_visibleTagSets, tagSet->objectId())
            && (tagSet->allowDefaultTagScheduling || target != tagSet->defaultTag());
    }
    case Zelvo::SchedulingEvent::SceneArray: {
        const auto scene = Archive::get<Scene>(target);
        return scene && isSet(m_visibleSpaces, int32_t(scene->location.spaceId));
    }
    default:
        return true;
    }
}

bool ScheduleTagSetModel::isObjectOnlyChange(const Scheduling::Event& stored, const Scheduling::Event& changed) const
{
    const auto* before = dynamic_cast<const Zelvo::SchedulingEvent*>(&stored);
    const auto* after = dynamic_cast<const Zelvo::SchedulingEvent*>(&changed);
    if (!before || !after)
        return false;
    // Either id is enough: going from tag 5 to scene 5 keeps the object id but still names another
    // object.
    return before->targetArrayId != after->targetArrayId || before->targetObjectId != after->targetObjectId;
}

void ScheduleTagSetModel::decorateInstance(Scheduling::Instance& instance, const Scheduling::Event& event) const
{
    // This is the answer for all early returns below: events of other classes, scene events and
    // tags without a tag set stay editable.
    instance.editable = true;
    const auto* projectEvent = dynamic_cast<const Zelvo::SchedulingEvent*>(&event);
    if (!projectEvent || projectEvent->targetArrayId != Zelvo::SchedulingEvent::TagArray)
        return;
    const auto tagSet = tagSetOfTagEvent(*projectEvent);
    if (!tagSet)
        return;
    instance.editable = !isGeneratedFromTagRules(*projectEvent) && tagSet->allowsScheduling();
}
