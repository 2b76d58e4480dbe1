#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QIcon>

#include "archive/object_ptr.h"
#include "output/fix_or_group_key.h"
#include "ru_dev/timeline/timeline_el_edit_callback.h"
#include "ru_dev/timeline/timeline_hit.h"
#include "stream/bitvector.h"

class Timeline;
class TimelineEl;

// One stored timeline as the timeline editors show it: rows (target keys) with the
// elements on them, and the geometric questions that editing asks. Each row's segments
// are built on first use and thrown away exactly where a change touched them: the element
// commands report what they changed through the callback interface, and while a command
// runs the general change signal of the timeline is ignored. Times in milliseconds.
// GUI thread only.
class TimelineRowModel : public QObject, public TimelineElEditCallbackInterface
{
    Q_OBJECT

public:
    // Time to {the element starting there, the element ending there}, -1 for none.
    using RowSegments = std::map<int32_t, std::pair<int32_t, int32_t>>;
    // The element-id sets of the signals have this many bits.
    static constexpr size_t ELEMENT_BITS = 16384;

    explicit TimelineRowModel(QObject* parent = nullptr);
    ~TimelineRowModel() override;

    // --- Showing a timeline ---------------------------------------------------------------
    void setTimeline(int32_t timelineId);
    void clear();
    // After every committed change of the timelines; ignored while a command runs.
    void refresh();

    // --- Timeline queries -----------------------------------------------------------------
    const Archive::ConstObjectPtr<Timeline>& timeline() const { return m_timeline; }
    int32_t timelineId() const;
    std::chrono::milliseconds timelineLength() const;
    std::chrono::milliseconds clampToTimeline(std::chrono::milliseconds t) const;
    uint32_t elementCount() const;
    bitvector elementIds() const;
    // These throw the timeline's "element doesn't exist" for an id it does not hold.
    std::chrono::milliseconds elementStart(uint32_t id) const;
    std::chrono::milliseconds elementEnd(uint32_t id) const;
    std::chrono::milliseconds elementFadeTime(uint32_t id) const;
    std::chrono::milliseconds elementReleaseTime(uint32_t id) const;
    const TimelineEl& elementData(uint32_t id) const;
    QIcon elementIcon(uint32_t id);
    QString elementName(uint32_t id);

    // --- Row queries ----------------------------------------------------------------------
    int rowCount() const { return int(m_rows.size()); }
    const FixOrGroupKey* rowKey(int index) const;
    std::optional<int> rowIndex(const FixOrGroupKey& key) const;
    // Null for a key without a row.
    const RowSegments* rowSegments(const FixOrGroupKey& key);
    const RowSegments* rowSegmentsAt(int index);
    // How many times a row's segments were built since the model was made: an edit should
    // rebuild only the rows it touched.
    uint64_t rowBuildCount() const { return m_rowBuilds; }
    // The element of the row covering t (start < t <= end), or -1.
    int32_t elementAt(const FixOrGroupKey& key, std::chrono::milliseconds t);
    // Inside an element its end edge wins over its start edge; between two elements the
    // end edge of the one before wins.
    Hit hitTest(const FixOrGroupKey& key, std::chrono::milliseconds t, double pixelsPerMs);
    std::chrono::milliseconds nearestBoundary(std::chrono::milliseconds t,
                                              std::optional<std::chrono::milliseconds> excludedTime,
                                              bool ignoreTimelineEnd);
    std::chrono::milliseconds nextStartAfter(const FixOrGroupKey& key, std::chrono::milliseconds t);
    std::chrono::milliseconds previousEndBefore(const FixOrGroupKey& key, std::chrono::milliseconds t);
    // Whether an element of the row overlaps the open range a .. b.
    bool rangeOccupied(const FixOrGroupKey& key, std::chrono::milliseconds a, std::chrono::milliseconds b);
    static std::optional<std::chrono::milliseconds> withinSnapDistance(std::chrono::milliseconds t,
                                                                       std::chrono::milliseconds candidate,
                                                                       double pixelsPerMs);
    static bool isWithinSnapDistance(std::chrono::milliseconds t, std::chrono::milliseconds candidate,
                                     double pixelsPerMs);

    // --- Notifications of the element commands --------------------------------------------
    void setCommandActive(bool active) override { m_commandActive = active; }
    bool isCommandActive() const { return m_commandActive; }
    void startTimesChanged(int timelineId, const std::map<unsigned, int>& changes) override;
    void elementsMoved(int timelineId, const std::map<unsigned, int>& changes, int earliestStart,
                       int latestEnd) override;
    void endTimesChanged(int timelineId, const std::map<unsigned, int>& changes) override;
    void fadeOrReleaseTimesChanged(int timelineId, const std::set<unsigned>& ids) override;
    void elementsAdded(int timelineId, const std::vector<unsigned>& ids, bool noSelect) override;
    void elementsDeleted(int timelineId, const std::vector<unsigned>& ids) override;
    void elementsModified(int timelineId, const std::set<unsigned>& ids) override;
    void flagsChanged(int) override {}
    void timelineSettingsChanged(int) override {}

signals:
    // elementsAdded and elementsDeleted share their names with the notifications above:
    // connect them with qOverload<bitvector>.
    void timelineChanged();
    void modelReset();
    void elementsAdded(bitvector elementIds);
    void elementsDeleted(bitvector elementIds);
    void elementsChanged(bitvector elementIds);

protected:
    // The row keys of the shown timeline, in display order.
    virtual std::vector<FixOrGroupKey> rowKeys() = 0;
    virtual QIcon createElementIcon(uint32_t elementId);
    virtual QString createElementName(uint32_t elementId);
    // Newly created elements become the selection.
    virtual void selectElements(const bitvector& elementIds);

    void rebuildRows();

private:
    template <class Ids>
    bitvector unbuildRowsOf(const Ids& ids);
    template <class Ids>
    void updateElements(int timelineId, const Ids& ids);
    const RowSegments* segmentsOrNull(const FixOrGroupKey& key);
    std::pair<int32_t, int32_t> elementTimesOrThrow(uint32_t id) const;

    Archive::ConstObjectPtr<Timeline> m_timeline;
    std::vector<FixOrGroupKey> m_rows;
    std::map<FixOrGroupKey, std::optional<RowSegments>> m_rowCache;
    std::map<uint32_t, std::pair<QIcon, QString>> m_elementCache;
    bool m_commandActive = false;
    uint64_t m_rowBuilds = 0;
};
