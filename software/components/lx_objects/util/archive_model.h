#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "archive/archive_ids.h"
#include "archive/array_object_change.h"
#include "archive/object_ptr.h"
#include "event/abstract_model.h"

class AstronomicalEventCalculator;

namespace Scheduling {

class Event;

// The changes of the events' array that a model follows: added events, removed ids and
// changed events as (stored version, new version).
struct EventChanges
{
    std::vector<Archive::ConstObjectPtr<Event>> added;
    std::vector<int32_t> removed;
    std::vector<std::pair<Archive::ConstObjectPtr<Event>, Archive::ConstObjectPtr<Event>>> changed;

    // Sorts a commit's change set of the array into the three lists; objects that are
    // not events are left out.
    static EventChanges fromChangeSet(const Archive::ArrayChangeSet& changes);
};

// Fills the instance set from the Event objects of one database array, follows changes
// of those events and resolves automatic ends.
class ArchiveModel : public AbstractModel
{
    Q_OBJECT

public:
    // The calculator resolves astronomical times; it is not owned.
    ArchiveModel(Archive::ArrayId arrayId, AstronomicalEventCalculator& calculator, QObject* parent = nullptr);

    void loadInstances(const QDate& from, const QDate& to) override;
    void processEventChanges(const EventChanges& changes);

    Archive::ArrayId arrayId() const { return m_arrayId; }
    AstronomicalEventCalculator& calculator() const { return m_calculator; }

    // The longest automatic end: two thousand years of seconds.
    static constexpr int64_t kLongestAutomaticEnd = 63'072'000'000;

protected:
    virtual bool acceptsEvent(const Event& event) const;
    virtual Instance makeInstance(const QDateTime& start, int64_t duration, const Event& event,
                                  const QDate& seriesDate) const;
    virtual int64_t automaticEndDuration(const Instance& instance) const;
    virtual bool hasAutomaticEnd(const Instance& instance) const;
    virtual std::optional<std::vector<QDate>> earlierOccurrences(const Event& event, const QDate& from) const;
    virtual bool isObjectOnlyChange(const Event& stored, const Event& changed) const;
    virtual void afterEventChanges() {}
    virtual void afterLoad() {}

    // Inserts the instances of one event that can reach into from..to; true when any was.
    bool loadEvent(const Event& event, const QDate& from, const QDate& to);
    void finishAutomaticEnds();

private:
    // The dates to expand: the range widened by the event's own span and by exceptions
    // that move an occurrence into it.
    std::pair<QDate, QDate> expansionWindow(const Event& event, const QDate& from, const QDate& to) const;

    Archive::ArrayId m_arrayId;
    AstronomicalEventCalculator& m_calculator;
};

} // namespace Scheduling
