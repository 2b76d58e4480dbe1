#pragma once

#include <cstdint>
#include <utility>

#include "programming/timeline_fragment.h"

// Searches over the selected elements of a timeline, which bound a drag of the selection:
// a move keeps it between time 0 and the timeline's length, an edge drag keeps every
// element at least the shortest length long. Each is one pass in ascending id order with
// strict comparisons, so on a tie the element with the lower id is kept.
//
// Range is the timeline element editor's range of selected elements (or any forward range
// like it): its iterator dereferences to the element (a const TimelineFragment*, null when
// the timeline has none under the id), advances, and compares by position. An id whose
// element no longer exists is skipped, so a selection that has not yet been cleared of a
// deleted element never makes a search read it. With no element to go by, the result is the
// range's end.
namespace timeline_element_searches_detail {

template <class Range, class Better>
auto findElement(Range range, Better better) -> decltype(range.begin())
{
    const auto end = range.end();
    auto best = range.begin();
    while (!(best == end) && *best == nullptr)
        ++best;
    if (best == end)
        return end;
    auto it = best;
    ++it;
    for (; !(it == end); ++it) {
        const TimelineFragment* element = *it;
        if (element && better(*element, **best))
            best = it;
    }
    return best;
}

} // namespace timeline_element_searches_detail

// The selected element with the smallest start.
template <class Range>
auto findEarliestStartingElement(Range range) -> decltype(range.begin())
{
    return timeline_element_searches_detail::findElement(
        std::move(range),
        [](const TimelineFragment& a, const TimelineFragment& b) { return a.getStart() < b.getStart(); });
}

// The selected element with the greatest end.
template <class Range>
auto findLatestEndingElement(Range range) -> decltype(range.begin())
{
    return timeline_element_searches_detail::findElement(
        std::move(range), [](const TimelineFragment& a, const TimelineFragment& b) { return a.getEnd() > b.getEnd(); });
}

// The selected element with the smallest end minus start (32-bit signed, as stored).
template <class Range>
auto findShortestElement(Range range) -> decltype(range.begin())
{
    return timeline_element_searches_detail::findElement(
        std::move(range), [](const TimelineFragment& a, const TimelineFragment& b) {
            return int32_t(a.getEnd() - a.getStart()) < int32_t(b.getEnd() - b.getStart());
        });
}
