#include "models/opening_times_model.h"

#include <QtCore/QLocale>

#include "archive/typed_access.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"

namespace opening_times_model_detail {

// A Monday, so that the reference week runs from 1 to 7 January of year 1.
const QDate REFERENCE_DATE(1, 1, 1);
constexpr int64_t DAYS_PER_WEEK = 7;

bool isOpeningTimes(const TagSet& tagSet)
{
    return tagSet.type() == TagSet::Type::OpeningTimes;
}

// The first day of the default locale's week, counted 0 Sunday to 6 Saturday.
int firstWeekday()
{
    return int(QLocale().firstDayOfWeek()) % 7;
}

Scheduling::Instance occurrenceOf(const OpenPeriod& period)
{
    const QDate startDate = nextDateOnWeekday(REFERENCE_DATE, period.startDay);
    QDateTime start(startDate, period.startTime, Qt::UTC);
    const int64_t duration = period.duration();
    const QDate endDate = nextDateOnWeekday(startDate, period.endDay);
    const QDate weekStart = nextDateOnWeekday(REFERENCE_DATE, firstWeekday());
    const bool wholeWeek = period.startDay == period.endDay && !(period.endTime > period.startTime);
    if (wholeWeek || weekStart.daysTo(endDate) > DAYS_PER_WEEK - 1)
        start = start.addDays(-DAYS_PER_WEEK);
    return Scheduling::Instance(int32_t(period.eventId), start, duration);
}

} // namespace opening_times_model_detail

OpeningTimesModel::OpeningTimesModel(QObject* parent) : QObject(parent) {}

OpeningTimesModel::~OpeningTimesModel() = default;

void OpeningTimesModel::load()
{
    using namespace opening_times_model_detail;
    m_tagSet = {};
    auto it = Archive::iterate<TagSet>();
    while (it.advance()) {
        if (isOpeningTimes(*it)) {
            m_tagSet = Archive::ConstObjectPtr<OpeningTimesTagSet>::castFrom(it.current());
            break;
        }
    }
    build();
}

void OpeningTimesModel::clear()
{
    m_items.clear();
    emit itemsChanged();
    m_tagSet = {};
}

void OpeningTimesModel::build()
{
    if (!m_tagSet)
        return;
    for (const OpenPeriod& period : m_tagSet->periods)
        m_items.push_back(opening_times_model_detail::occurrenceOf(period));
    emit itemsChanged();
}

void OpeningTimesModel::rebuild()
{
    m_items.clear();
    if (m_tagSet)
        build();
    else
        emit itemsChanged();
}

void OpeningTimesModel::onTagSetArrayChanged(const Archive::ArrayChange<TagSet>& change)
{
    using namespace opening_times_model_detail;
    bool due = false;
    for (const auto& added : change.added) {
        if (isOpeningTimes(*added)) {
            m_tagSet = Archive::ConstObjectPtr<OpeningTimesTagSet>::castFrom(added);
            due = true;
            break;
        }
    }
    for (const auto& removed : change.removed) {
        if (m_tagSet && removed.objectId() == m_tagSet.objectId()) {
            m_tagSet = {};
            due = true;
        }
    }
    for (const auto& [before, after] : change.changed) {
        if (!m_tagSet || after.objectId() != m_tagSet.objectId())
            continue;
        const auto stored = Archive::ConstObjectPtr<OpeningTimesTagSet>::castFrom(before);
        m_tagSet = Archive::ConstObjectPtr<OpeningTimesTagSet>::castFrom(after);
        if (!stored || !m_tagSet || stored->periods != m_tagSet->periods) {
            due = true;
            break;
        }
    }
    if (due)
        rebuild();
}

std::optional<Scheduling::Instance> OpeningTimesModel::findItem(int32_t periodId) const
{
    for (const Scheduling::Instance& item : m_items) {
        if (item.eventId == periodId)
            return item;
    }
    return std::nullopt;
}
