/*
 * Checks the searches for the earliest starting, latest ending and shortest element of a
 * selection. A small range walks the set bits of a selection in ascending order and looks each one
 * up in a timeline, and the searches return an iterator into it. The expected results are bit
 * positions, which equal element ids.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>
#include <vector>

#include "programming/timeline.h"
#include "programming/timeline_el.h"
#include "ru_dev/timeline/timeline_element_searches.h"
#include "stream/bitvector.h"

namespace timeline_element_searches_test {
namespace {

// The selected elements of a timeline in ascending id order, as the element editor hands
// them out: each position is a set bit of the selection.
class SelectionIterator
{
public:
    static constexpr uint64_t npos = ~uint64_t(0);

    SelectionIterator() = default;
    SelectionIterator(const Timeline* timeline, const bitvector* selection, uint64_t position)
        : m_timeline(timeline), m_selection(selection), m_position(position)
    {
    }
    const TimelineFragment* operator*() const
    {
        // The end gives null instead of an invalid lookup. A set bit whose element is gone is
        // still visited, so skipping it is up to the searches.
        return m_timeline && m_position != npos ? m_timeline->element(uint32_t(m_position)) : nullptr;
    }
    SelectionIterator& operator++()
    {
        // Must not be called on the end: a default-built iterator has no selection to read from.
        const size_t next = m_selection->find_next(size_t(m_position));
        m_position = next == bitvector::npos ? npos : uint64_t(next);
        return *this;
    }
    // Positions alone are compared, so the default-built end matches whatever timeline and
    // selection the other iterator walks.
    bool operator==(const SelectionIterator& other) const { return m_position == other.m_position; }
    uint64_t position() const { return m_position; }

private:
    const Timeline* m_timeline = nullptr;
    const bitvector* m_selection = nullptr;
    uint64_t m_position = npos;
};

class SelectionRange
{
public:
    SelectionRange(const Timeline& timeline, const bitvector& selection)
    {
        const size_t first = selection.find_first();
        m_begin = SelectionIterator(&timeline, &selection,
                                    first == bitvector::npos ? SelectionIterator::npos : uint64_t(first));
    }
    SelectionIterator begin() const { return m_begin; }
    SelectionIterator end() const { return {}; }

private:
    SelectionIterator m_begin;
};

// A timeline with the elements (id, start, end) and the selection of the given ids.
struct Fixture
{
    // Ids are given explicitly because the ties are decided by id. Selected ids must stay below
    // the 64 bits of the selection, but need not name an element.
    Fixture(std::initializer_list<std::tuple<int32_t, int32_t, int32_t>> elements,
            std::initializer_list<uint32_t> selected)
        : selection(64)
    {
        timeline.setLength(100000);
        TimelineChangeKeys keys;
        for (const auto& [id, start, end] : elements)
            timeline.addElement(TimelineEl(), start, end, 0, 0, id, -1, keys);
        for (const uint32_t id : selected)
            selection.set(id);
    }
    // Built anew on each call, since it points at this object's own members; a stored range would
    // still point at the old object after a copy.
    SelectionRange range() const { return SelectionRange(timeline, selection); }

    Timeline timeline;
    bitvector selection;
};

constexpr uint64_t NONE = SelectionIterator::npos;

TEST(TimelineElementSearches, FindTheEarliestLatestAndShortestSelectedElement)
{
    const struct
    {
        const char* what;
        Fixture fixture;
        uint64_t earliest;
        uint64_t latest;
        uint64_t shortest;
    } rows[] = {
        {"one selected element is all three", Fixture({{4, 100, 900}}, {4}), 4, 4, 4},
        {"500-900 and 200-1200", Fixture({{1, 500, 900}, {2, 200, 1200}}, {1, 2}), 2, 2, 1},
        {"equal starts keep the lower id", Fixture({{3, 100, 500}, {7, 100, 900}}, {3, 7}), 3, 7, 3},
        {"equal ends keep the lower id", Fixture({{3, 300, 900}, {7, 100, 900}}, {3, 7}), 7, 3, 3},
        {"equal lengths keep the lower id", Fixture({{3, 300, 800}, {7, 100, 600}}, {3, 7}), 7, 3, 3},
        {"unselected elements do not count", Fixture({{1, 0, 100}, {2, 500, 5000}, {5, 600, 700}}, {5}), 5, 5, 5},
        {"an empty selection gives the end", Fixture({{1, 0, 100}}, {}), NONE, NONE, NONE},
        {"a deleted element is skipped", Fixture({{2, 800, 900}, {9, 400, 1000}}, {0, 2, 5, 9, 40}), 9, 9, 2},
        {"only deleted elements give the end", Fixture({{2, 800, 900}}, {0, 5}), NONE, NONE, NONE},
    };
    // Ties keep the lower id because the walk ascends and a later element has to be strictly
    // better. In the row with deleted elements, bits 0, 5 and 40 have none, so a search cannot
    // take the first position as its best: 9 starts at 400 and ends at 1000, while 2 is the
    // shortest with 100 ms.
    for (const auto& row : rows) {
        EXPECT_EQ(findEarliestStartingElement(row.fixture.range()).position(), row.earliest) << row.what;
        EXPECT_EQ(findLatestEndingElement(row.fixture.range()).position(), row.latest) << row.what;
        EXPECT_EQ(findShortestElement(row.fixture.range()).position(), row.shortest) << row.what;
    }
}

TEST(TimelineElementSearches, TheFoundIteratorDereferencesToTheElement)
{
    const Fixture fixture({{1, 500, 900}, {2, 200, 1200}}, {1, 2});
    // The range is a temporary, but the iterator points at the fixture's timeline and selection,
    // so it can still be dereferenced once the range is gone.
    const TimelineFragment* shortest = *findShortestElement(fixture.range());
    ASSERT_NE(shortest, nullptr);
    EXPECT_EQ(shortest->getStart(), 500);
    EXPECT_EQ(shortest->duration(), 400);
}

} // namespace
} // namespace timeline_element_searches_test
