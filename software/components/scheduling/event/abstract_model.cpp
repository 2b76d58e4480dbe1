/*
 * Keeps a set of event occurrences in one container with two indexes, by event id and by time, so
 * that a change through either index shows in both. Setting a range stores its two bounds and
 * calls reload, which empties the set and passes the bounds' dates to the subclass's
 * loadInstances. The loader adds occurrences through insertInstance, and the queries then read
 * whichever index suits them. Nothing here emits the class's signals.
 */
#include "event/abstract_model.h"

#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>

namespace Scheduling {

namespace abstract_model_detail {

struct ByEvent
{
};
struct ByTime
{
};

namespace bmi = boost::multi_index;

// Non-unique ordered indexes keep equal keys in insertion order.
using InstanceContainer = bmi::multi_index_container<
    Instance,
    bmi::indexed_by<bmi::ordered_non_unique<bmi::tag<ByEvent>, bmi::member<Instance, int32_t, &Instance::eventId>>,
                    bmi::ordered_unique<bmi::tag<ByTime>, bmi::identity<Instance>>>>;

} // namespace abstract_model_detail

struct AbstractModel::InstanceSet
{
    // Uniqueness by time rests on Instance::operator<, so two instances that differ only in series
    // date or flags count as duplicates.
    abstract_model_detail::InstanceContainer container;
};

AbstractModel::AbstractModel(QObject* parent) : QObject(parent), m_instances(std::make_unique<InstanceSet>()) {}

// Defined here because the unique_ptr can delete an InstanceSet only where that type is complete.
AbstractModel::~AbstractModel() = default;

void AbstractModel::clearInstances()
{
    m_instances->container.clear();
}

void AbstractModel::clear()
{
    clearInstances();
    // With both bounds invalid, a later reload leaves the set empty until a range is set again.
    m_rangeStart = QDateTime();
    m_rangeEnd = QDateTime();
}

void AbstractModel::setDateRange(const QDate& from, const QDate& to)
{
    m_rangeStart = QDateTime(from, QTime(0, 0), Qt::UTC);
    // The end is exclusive: 1 to 3 March is stored as 1 March 00:00 to 4 March 00:00.
    m_rangeEnd = QDateTime(to.addDays(1), QTime(0, 0), Qt::UTC);
    reload();
}

void AbstractModel::setTimeRange(const QDateTime& start, const QDateTime& end)
{
    m_rangeStart = start;
    m_rangeEnd = end;
    reload();
}

void AbstractModel::reload()
{
    // Emptying comes before the range check, so an invalid or reversed range leaves no instances
    // of the earlier range behind.
    clearInstances();
    if (m_rangeStart.isValid() && m_rangeEnd.isValid() && m_rangeStart <= m_rangeEnd)
        loadInstances(m_rangeStart.date(), m_rangeEnd.date());
}

bool AbstractModel::insertInstance(const Instance& instance)
{
    return m_instances->container.insert(instance).second;
}

bool AbstractModel::setInstanceDuration(const Instance& instance, int64_t duration)
{
    auto& byTime = m_instances->container.get<abstract_model_detail::ByTime>();
    // The lookup uses start, duration and event id, so the instance passed in must still carry the
    // old duration.
    const auto it = byTime.find(instance);
    if (it == byTime.end())
        return false;
    // modify() erases the element when the changed key collides.
    return byTime.modify(it, [duration](Instance& held) { held.duration = duration; });
}

std::size_t AbstractModel::removeInstancesOf(int32_t eventId)
{
    return m_instances->container.get<abstract_model_detail::ByEvent>().erase(eventId);
}

bool AbstractModel::removeInstance(int32_t eventId, const QDateTime& start)
{
    auto& byEvent = m_instances->container.get<abstract_model_detail::ByEvent>();
    auto [it, end] = byEvent.equal_range(eventId);
    for (; it != end; ++it) {
        if (it->start == start) {
            // The erase invalidates the iterator, so the loop must end here.
            byEvent.erase(it);
            return true;
        }
    }
    return false;
}

bool AbstractModel::hasInstancesOf(int32_t eventId) const
{
    return m_instances->container.get<abstract_model_detail::ByEvent>().count(eventId) != 0;
}

std::vector<std::reference_wrapper<const Instance>> AbstractModel::instancesOf(int32_t eventId) const
{
    // The references point at elements inside the container, so they dangle once those instances
    // are removed or the set is reloaded.
    std::vector<std::reference_wrapper<const Instance>> result;
    auto [it, end] = m_instances->container.get<abstract_model_detail::ByEvent>().equal_range(eventId);
    for (; it != end; ++it)
        result.emplace_back(*it);
    return result;
}

std::optional<Instance> AbstractModel::findInstance(int32_t eventId, const QDate& date) const
{
    if (date < m_rangeStart.date() || date > m_rangeEnd.date())
        return std::nullopt;
    auto [it, end] = m_instances->container.get<abstract_model_detail::ByEvent>().equal_range(eventId);
    for (; it != end; ++it) {
        if (it->start.date() == date)
            return *it;
    }
    return std::nullopt;
}

std::size_t AbstractModel::instanceCount() const
{
    return m_instances->container.size();
}

std::vector<Instance> AbstractModel::instancesByTime() const
{
    const auto& byTime = m_instances->container.get<abstract_model_detail::ByTime>();
    return std::vector<Instance>(byTime.begin(), byTime.end());
}

void AbstractModel::forEachByTime(const std::function<void(const Instance&)>& visit) const
{
    for (const Instance& instance : m_instances->container.get<abstract_model_detail::ByTime>())
        visit(instance);
}

void AbstractModel::forEachAfter(const Instance& instance, const std::function<bool(const Instance&)>& visit) const
{
    const auto& byTime = m_instances->container.get<abstract_model_detail::ByTime>();
    // The search needs only the ordering key, so the given instance need not be held itself.
    for (auto it = byTime.upper_bound(instance); it != byTime.end(); ++it) {
        if (!visit(*it))
            return;
    }
}

} // namespace Scheduling
