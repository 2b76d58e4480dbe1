#include "ru_dev/operations/open_period_operations.h"

#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "os/failed_check.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/schedule_builder.h"
#include "ru_dev/operations/tag_operations.h"
#include "tags/open_period.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"

namespace ZelvoOperations {
namespace open_period_operations_detail {

// The set's "Open" tag stands second in its list.
constexpr int OPEN_TAG_PLACE = 1;

// The writable period of the set. Callers name only periods of the set (the commands
// check it before they run); one that is missing all the same is reported and aborts the
// edit like any other database error, so the program goes on.
OpenPeriod& editablePeriod(OpeningTimesTagSet& tagSet, int32_t periodId)
{
    OpenPeriod* pOpenPeriod = tagSet.findPeriod(uint32_t(periodId));
    if (!pOpenPeriod) {
        reportError("Assert: 'pOpenPeriod' is FALSE", __LINE__, __FILE__);
        throw Archive::archive_exception(Archive::ErrorCode::FindError, Archive::ObjectId(periodId),
                                         Zelvo::SchedulingEvent::ARRAY_ID);
    }
    return *pOpenPeriod;
}

// Changes one period of the set and brings its event in step.
template <class Change>
void changePeriod(int32_t periodId, int32_t tagSetId, Change&& change)
{
    auto tagSet = PellixOperations::editExisting<OpeningTimesTagSet>(uint32_t(tagSetId));
    change(editablePeriod(*tagSet, periodId));
    ScheduleBuilder(Archive::CURRENT_DATABASE).buildOpeningTimes(*tagSet);
}

} // namespace open_period_operations_detail

using namespace open_period_operations_detail;

void addOpenPeriod(uint8_t startDay, const QTime& startTime, uint8_t endDay, const QTime& endTime, int32_t tagSetId)
{
    PellixOperations::editExisting<OpeningTimesTagSet>(uint32_t(tagSetId))
        ->addPeriod(startDay, startTime, endDay, endTime);
}

void deleteOpenPeriod(int32_t periodId, int32_t tagSetId)
{
    const auto current = PellixOperations::currentExisting<OpeningTimesTagSet>(uint32_t(tagSetId));
    // An id the set does not hold may name an event of another set, tag or scene now.
    if (!current->findPeriod(uint32_t(periodId)))
        return;
    auto tagSet = Archive::edit<OpeningTimesTagSet>(Archive::ObjectId(tagSetId));
    tagSet->removePeriod(uint32_t(periodId));
    PellixOperations::deleteScheduledEvent(Archive::ObjectId(periodId));
    if (auto open = Archive::edit<ComplexScheduleTag>(tagSet->tagAt(OPEN_TAG_PLACE)))
        IdList::remove(open->scheduleEventIds, uint32_t(periodId));
}

void moveOpenPeriod(int32_t periodId, uint8_t day, const QTime& time, int32_t tagSetId)
{
    changePeriod(periodId, tagSetId, [&](OpenPeriod& period) { period.moveTo(day, time); });
}

void setOpenPeriodStart(int32_t periodId, uint8_t day, const QTime& time, int32_t tagSetId)
{
    changePeriod(periodId, tagSetId, [&](OpenPeriod& period) {
        period.startDay = day;
        period.startTime = time;
    });
}

void setOpenPeriodEnd(int32_t periodId, uint8_t day, const QTime& time, int32_t tagSetId)
{
    changePeriod(periodId, tagSetId, [&](OpenPeriod& period) {
        period.endDay = day;
        period.endTime = time;
    });
}

bool hasOpenPeriod(int32_t periodId, int32_t tagSetId)
{
    if (periodId < 0 || tagSetId < 0)
        return false;
    const auto tagSet = Archive::get<OpeningTimesTagSet>(Archive::ObjectId(tagSetId));
    return tagSet && tagSet->findPeriod(uint32_t(periodId));
}

} // namespace ZelvoOperations
