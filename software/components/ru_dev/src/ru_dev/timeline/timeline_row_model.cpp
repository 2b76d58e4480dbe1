/*
 * Answers where elements lie on the rows of the shown timeline, from one ordered map of boundary
 * times per row. Every such question goes through rowSegments, which fills a row's map on first
 * use, and then finds the boundaries around the asked time by binary search. The change
 * notifications swap in the stored timeline and empty only the maps of rows linked to the reported
 * elements, so the next question builds them again. Row order and cache entries come from
 * rebuildRows, which needs m_timeline set and the old entries cleared first.
 */
#include "ru_dev/timeline/timeline_row_model.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "archive/typed_access.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "programming/timeline.h"

using std::chrono::milliseconds;

namespace timeline_row_model {

constexpr double SNAP_DISTANCE = 5;

// Nearness is judged in screen pixels, so the reach in milliseconds shrinks as the zoom grows.
// With a scaled limit of 5 and 0.1 pixels per ms, 49 ms away is near (4.9) and 50 ms is not, since
// the comparison is strict.
bool isNear(int64_t x, int64_t t, double pixelsPerMs)
{
    return double(std::llabs(x - t)) * pixelsPerMs < Korvel::dpiScaled(SNAP_DISTANCE);
}

} // namespace timeline_row_model

using namespace timeline_row_model;

TimelineRowModel::TimelineRowModel(QObject* parent) : QObject(parent) {}

TimelineRowModel::~TimelineRowModel() = default;

// --- Showing a timeline ---------------------------------------------------------------

void TimelineRowModel::setTimeline(int32_t timelineId)
{
    m_rows.clear();
    m_rowCache.clear();
    m_timeline = timelineId < 0 ? Archive::ConstObjectPtr<Timeline>() : Archive::get<Timeline>(Archive::ObjectId(timelineId));
    // rowKeys() describes the shown timeline, so this comes after m_timeline is replaced. The
    // signals wait until rows and caches agree with it.
    rebuildRows();
    // Icons and names are cached by element id alone, and the same id in another timeline is
    // another element.
    m_elementCache.clear();
    emit timelineChanged();
    emit modelReset();
}

void TimelineRowModel::clear()
{
    m_rows.clear();
    m_rowCache.clear();
    m_timeline = {};
    emit timelineChanged();
    emit modelReset();
}

// Fetches the timeline again under its own id, since the held pointer keeps the state it was
// fetched with. Cached icons and names survive; elementsModified and elementsDeleted drop those.
void TimelineRowModel::refresh()
{
    if (!m_timeline || m_commandActive)
        return;
    m_timeline = Archive::get<Timeline>(m_timeline->objectId());
    m_rows.clear();
    m_rowCache.clear();
    rebuildRows();
    emit modelReset();
}

void TimelineRowModel::rebuildRows()
{
    m_rows = rowKeys();
    // An entry without segments marks a row that is known but not yet built, while a key without
    // an entry has no row. try_emplace leaves existing entries alone, so stale segments would
    // survive if the cache were not cleared beforehand.
    for (const FixOrGroupKey& key : m_rows)
        m_rowCache.try_emplace(key);
}

QIcon TimelineRowModel::createElementIcon(uint32_t)
{
    return QIcon();
}

QString TimelineRowModel::createElementName(uint32_t)
{
    return QString();
}

void TimelineRowModel::selectElements(const bitvector&) {}

// --- Timeline queries -----------------------------------------------------------------

int32_t TimelineRowModel::timelineId() const
{
    return m_timeline ? int32_t(m_timeline->objectId()) : -1;
}

milliseconds TimelineRowModel::timelineLength() const
{
    return milliseconds(m_timeline ? int64_t(m_timeline->getLength()) : 0);
}

milliseconds TimelineRowModel::clampToTimeline(milliseconds t) const
{
    return std::clamp(t, milliseconds(0), timelineLength());
}

uint32_t TimelineRowModel::elementCount() const
{
    return m_timeline ? m_timeline->elementCount() : 0;
}

bitvector TimelineRowModel::elementIds() const
{
    bitvector ids(ELEMENT_BITS);
    if (m_timeline)
        m_timeline->collectUsage([&](uint32_t id) {
            // ELEMENT_BITS is a starting size and not a limit: id 16384 grows the set to 16385
            // bits.
            if (id >= ids.size())
                ids.resize(id + 1);
            ids.set(id);
        });
    return ids;
}

milliseconds TimelineRowModel::elementStart(uint32_t id) const
{
    return milliseconds(elementTimesOrThrow(id).first);
}

milliseconds TimelineRowModel::elementEnd(uint32_t id) const
{
    return milliseconds(elementTimesOrThrow(id).second);
}

milliseconds TimelineRowModel::elementFadeTime(uint32_t id) const
{
    // Called only for its exception: without a timeline it throws before the next line would
    // dereference a null pointer.
    elementData(id);
    return milliseconds(m_timeline->elementFadeTime(id));
}

milliseconds TimelineRowModel::elementReleaseTime(uint32_t id) const
{
    elementData(id);
    return milliseconds(m_timeline->elementReleaseTime(id));
}

const TimelineEl& TimelineRowModel::elementData(uint32_t id) const
{
    if (!m_timeline)
        throw std::runtime_error("element doesn't exist");
    return m_timeline->elementData(id);
}

std::pair<int32_t, int32_t> TimelineRowModel::elementTimesOrThrow(uint32_t id) const
{
    if (!m_timeline)
        throw std::runtime_error("element doesn't exist");
    return m_timeline->elementTimes(id);
}

QIcon TimelineRowModel::elementIcon(uint32_t id)
{
    // The reference stays valid if createElementIcon asks for other elements, because inserting
    // into a std::map moves nothing. It must not lead to this id being erased. A null icon counts
    // as not yet made, so it is asked for again on each call.
    auto& entry = m_elementCache[id];
    if (entry.first.isNull())
        entry.first = createElementIcon(id);
    return entry.first;
}

QString TimelineRowModel::elementName(uint32_t id)
{
    auto& entry = m_elementCache[id];
    if (entry.second.isEmpty())
        entry.second = createElementName(id);
    return entry.second;
}

// --- Row queries ----------------------------------------------------------------------

const FixOrGroupKey* TimelineRowModel::rowKey(int index) const
{
    return index >= 0 && size_t(index) < m_rows.size() ? &m_rows[size_t(index)] : nullptr;
}

std::optional<int> TimelineRowModel::rowIndex(const FixOrGroupKey& key) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), key);
    if (it == m_rows.end())
        return std::nullopt;
    return int(it - m_rows.begin());
}

// The pointer refers into the cache: it holds until the row is unbuilt or the rows are rebuilt, so
// it should not be kept across a change. A known row without elements gives an empty map, not
// null.
const TimelineRowModel::RowSegments* TimelineRowModel::rowSegments(const FixOrGroupKey& key)
{
    const auto it = m_rowCache.find(key);
    if (it == m_rowCache.end())
        return nullptr;
    if (!it->second) {
        ++m_rowBuilds;
        it->second.emplace();
        if (m_timeline)
            m_timeline->rowBoundaries(key, *it->second);
    }
    return &*it->second;
}

const TimelineRowModel::RowSegments* TimelineRowModel::rowSegmentsAt(int index)
{
    const FixOrGroupKey* key = rowKey(index);
    return key ? rowSegments(*key) : nullptr;
}

// A row's segments when it has an element; null for an unknown or empty row.
const TimelineRowModel::RowSegments* TimelineRowModel::segmentsOrNull(const FixOrGroupKey& key)
{
    const RowSegments* segments = rowSegments(key);
    return segments && !segments->empty() ? segments : nullptr;
}

int32_t TimelineRowModel::elementAt(const FixOrGroupKey& key, milliseconds t)
{
    const RowSegments* segments = segmentsOrNull(key);
    if (!segments)
        return -1;
    // The first boundary at or after t tells by its ending element what covers t. With one element
    // from 100 to 200, t = 100 finds the start, where nothing ends, and gives -1; t = 101 and t =
    // 200 both find 200 and give the element. Clamping keeps a time beyond 32 bits from wrapping
    // to a wrong key.
    const auto it = segments->lower_bound(int32_t(std::clamp<int64_t>(t.count(), INT32_MIN, INT32_MAX)));
    return it == segments->end() ? -1 : it->second.second;
}

Hit TimelineRowModel::hitTest(const FixOrGroupKey& key, milliseconds time, double pixelsPerMs)
{
    const RowSegments* segments = segmentsOrNull(key);
    if (!segments)
        return Hit();
    const int64_t t = time.count();
    const auto next = segments->lower_bound(int32_t(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX)));
    int32_t prevId = -1;
    int64_t prevTime = 0;
    if (next != segments->begin()) {
        const auto prev = std::prev(next);
        // Looking right from the boundary before t, the element starting there matters first; the
        // one ending there counts only when none starts. The boundary after t is read the other
        // way round, so both sides name the same element exactly when t lies within it.
        prevId = prev->second.first != -1 ? prev->second.first : prev->second.second;
        prevTime = prev->first;
    }
    int32_t nextId = -1;
    int64_t nextTime = std::numeric_limits<int64_t>::max();
    if (next != segments->end()) {
        nextId = next->second.second != -1 ? next->second.second : next->second.first;
        nextTime = next->first;
    }
    // With A from 0 to 1000 and B from 1000 to 2000, t = 1000 has 0 before it and 1000 after it,
    // both naming A, and hits A's end edge. At t = 1001 both sides name B, and its start edge is
    // hit if 1 ms is near.
    if (prevId == nextId && prevId != -1) {
        if (isNear(nextTime, t, pixelsPerMs))
            return Hit{uint32_t(nextId), nextTime, Hit::EndEdge, true};
        if (isNear(prevTime, t, pixelsPerMs))
            return Hit{uint32_t(prevId), prevTime, Hit::StartEdge, true};
        return Hit{uint32_t(prevId), t, Hit::Body, true};
    }
    // Here t lies in a gap, or outside the first or last element, so only an edge within reach
    // counts, and the boundary before t is the end of its element.
    if (prevId != -1 && isNear(prevTime, t, pixelsPerMs))
        return Hit{uint32_t(prevId), prevTime, Hit::EndEdge, true};
    if (nextId != -1 && isNear(nextTime, t, pixelsPerMs))
        return Hit{uint32_t(nextId), nextTime, Hit::StartEdge, true};
    return Hit();
}

milliseconds TimelineRowModel::nearestBoundary(milliseconds time, std::optional<milliseconds> excludedTime,
                                               bool ignoreTimelineEnd)
{
    const int64_t t = time.count();
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    int64_t result = 0;
    auto consider = [&](int64_t candidate) {
        const int64_t distance = std::llabs(candidate - t);
        // Strict, so a tie keeps the candidate considered first: between 100 and 200, t = 150
        // gives 100. Without any candidate the result stays 0.
        if (distance < bestDistance) {
            bestDistance = distance;
            result = candidate;
        }
    };
    const bool excluding = excludedTime.has_value();
    const int64_t excluded = excluding ? excludedTime->count() : 0;
    for (const FixOrGroupKey& key : m_rows) {
        const RowSegments* segments = rowSegments(key);
        if (!segments)
            continue;
        if (segments->empty()) {
            consider(0);
            if (!ignoreTimelineEnd)
                consider(timelineLength().count());
            continue;
        }
        const auto next = segments->lower_bound(int32_t(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX)));
        // Time 0 stands in when the row has no boundary before t. Only the neighbours on either
        // side of t are considered; one that is excluded is not replaced by the boundary beyond
        // it.
        const int64_t previous = next == segments->begin() ? 0 : std::prev(next)->first;
        if (!excluding || previous != excluded)
            consider(previous);
        if (next != segments->end()) {
            if (!excluding || next->first != excluded)
                consider(next->first);
        } else if (!ignoreTimelineEnd) {
            consider(timelineLength().count());
        }
    }
    return milliseconds(result);
}

milliseconds TimelineRowModel::nextStartAfter(const FixOrGroupKey& key, milliseconds t)
{
    const RowSegments* segments = segmentsOrNull(key);
    if (!segments)
        return timelineLength();
    auto it = segments->lower_bound(int32_t(std::clamp<int64_t>(t.count(), INT32_MIN, INT32_MAX)));
    if (it == segments->end())
        return timelineLength();
    // With elements at 100 to 200 and 500 to 600, t = 150 finds 200, where nothing starts.
    // Elements of a row do not overlap, so the boundary after a pure end is the next start, 500.
    if (it->second.first != -1)
        return milliseconds(it->first);
    ++it;
    return it == segments->end() ? timelineLength() : milliseconds(it->first);
}

milliseconds TimelineRowModel::previousEndBefore(const FixOrGroupKey& key, milliseconds t)
{
    const RowSegments* segments = segmentsOrNull(key);
    if (!segments)
        return milliseconds(0);
    auto it = segments->lower_bound(int32_t(std::clamp<int64_t>(t.count(), INT32_MIN, INT32_MAX)));
    if (it == segments->begin())
        return milliseconds(0);
    // With the same two elements, t = 300 finds 500, a pure start, and steps back to the end at
    // 200. Stepping back is possible because the first boundary was ruled out above.
    if (it == segments->end() || it->second.second == -1)
        --it;
    return milliseconds(it->first);
}

bool TimelineRowModel::rangeOccupied(const FixOrGroupKey& key, milliseconds a, milliseconds b)
{
    const RowSegments* segments = segmentsOrNull(key);
    if (!segments)
        return false;
    const int64_t from = a.count();
    const int64_t to = b.count();
    // upper_bound skips a boundary exactly at the range's start, so touching is not overlapping:
    // an element from 100 to 200 leaves 200 to 300 free. For 120 to 180 no boundary lies inside,
    // but the one before, 100, starts an element that covers the range.
    const auto after = segments->upper_bound(int32_t(std::clamp<int64_t>(from, INT32_MIN, INT32_MAX)));
    if (after != segments->end() && after->first < to)
        return true;
    if (after != segments->begin() && std::prev(after)->second.first != -1)
        return true;
    return after != segments->end() && after->second.second != -1;
}

std::optional<milliseconds> TimelineRowModel::withinSnapDistance(milliseconds t, milliseconds candidate,
                                                                 double pixelsPerMs)
{
    if (isWithinSnapDistance(t, candidate, pixelsPerMs))
        return candidate;
    return std::nullopt;
}

bool TimelineRowModel::isWithinSnapDistance(milliseconds t, milliseconds candidate, double pixelsPerMs)
{
    return isNear(candidate.count(), t.count(), pixelsPerMs);
}

// --- Notifications --------------------------------------------------------------------

template <class Ids>
bitvector TimelineRowModel::unbuildRowsOf(const Ids& ids)
{
    // Rows are looked up in the timeline held at the time of the call, so callers choose by their
    // order whether the old or the new state counts. An id it does not hold unbuilds nothing but
    // still gets its bit in the result.
    bitvector bits(ELEMENT_BITS);
    for (const auto& entry : ids) {
        uint32_t id = 0;
        // A set or vector yields plain ids, a map of changes yields pairs whose key is the id.
        if constexpr (std::is_integral_v<std::decay_t<decltype(entry)>>)
            id = entry;
        else
            id = entry.first;
        if (m_timeline && m_timeline->hasElement(id)) {
            for (const FixOrGroupKey& key : m_timeline->elementData(id).linkedRows) {
                const auto row = m_rowCache.find(key);
                if (row != m_rowCache.end())
                    row->second.reset();
            }
        }
        if (id >= bits.size())
            bits.resize(id + 1);
        bits.set(id);
    }
    return bits;
}

template <class Ids>
void TimelineRowModel::updateElements(int timelineId, const Ids& ids)
{
    // Only the ids of a report are used; the times come from the stored timeline. It is fetched
    // before the signal, so that listeners asking for a row get it rebuilt from the new state. The
    // list of rows stays as it was.
    m_timeline = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    emit elementsChanged(unbuildRowsOf(ids));
}

void TimelineRowModel::startTimesChanged(int timelineId, const std::map<unsigned, int>& changes)
{
    updateElements(timelineId, changes);
}

void TimelineRowModel::elementsMoved(int timelineId, const std::map<unsigned, int>& changes, int, int)
{
    updateElements(timelineId, changes);
}

void TimelineRowModel::endTimesChanged(int timelineId, const std::map<unsigned, int>& changes)
{
    updateElements(timelineId, changes);
}

void TimelineRowModel::fadeOrReleaseTimesChanged(int timelineId, const std::set<unsigned>& ids)
{
    updateElements(timelineId, ids);
}

void TimelineRowModel::elementsModified(int timelineId, const std::set<unsigned>& ids)
{
    updateElements(timelineId, ids);
    for (const unsigned id : ids)
        m_elementCache.erase(id);
}

void TimelineRowModel::elementsAdded(int timelineId, const std::vector<unsigned>& ids, bool noSelect)
{
    m_timeline = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    const bitvector bits = unbuildRowsOf(ids);
    // The argument type picks the signal over the notification of the same name. Selecting comes
    // afterwards, when listeners already know the new elements.
    emit elementsAdded(bits);
    if (!noSelect)
        selectElements(bits);
}

void TimelineRowModel::elementsDeleted(int timelineId, const std::vector<unsigned>& ids)
{
    // The rows they lay on are those of the timeline as it was before the deletion.
    const bitvector bits = unbuildRowsOf(ids);
    m_timeline = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    // Forgotten before the signal, so that neither a listener nor a later element under the same
    // id gets the old icon or name.
    for (const unsigned id : ids)
        m_elementCache.erase(id);
    emit elementsDeleted(bits);
}
