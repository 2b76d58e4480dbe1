/*
 * Keeps a thread's uncommitted changes to an array in a sorted vector with a side tree for late
 * arrivals, and holds one state per database in a thread-local list. A lookup fills in a Place
 * that the following insertion uses instead of searching again, so the view must not change
 * between the two. Ids in the tree stay below the vector's last id, and no id is in both.
 */
#include "archive/thread_edit_state.h"

#include <algorithm>

namespace Archive {

namespace detail_array_view {

bool below(const ArrayView::Entry& entry, ObjectId objectId)
{
    return entry.objectId < objectId;
}

} // namespace detail_array_view

// The caller has checked that the vector is not empty and that its last id is not below objectId.
// The search therefore cannot end at end(), and position may be dereferenced unchecked.
ContextEntry* ArrayView::findWithin(ObjectId objectId, Place& place)
{
    place.append = false;
    const auto position = std::lower_bound(m_sorted.begin(), m_sorted.end(), objectId, detail_array_view::below);
    place.index = static_cast<std::size_t>(position - m_sorted.begin());
    if (position->objectId == objectId)
        return &position->entry;
    place.late = m_late.lower_bound(objectId);
    return place.late != m_late.end() && place.late->first == objectId ? &place.late->second : nullptr;
}

ContextEntry& ArrayView::insert(const Place& place, ObjectId objectId, ContextEntry entry)
{
    if (place.append) {
        if (m_sorted.capacity() == 0)
            detail::KeptStorage<Entry>::take(m_sorted);
        m_sorted.push_back(Entry{objectId, std::move(entry)});
        return m_sorted.back().entry;
    }
    // With 40 entries, index 24 leaves 16 to shift and goes into the vector; index 23 leaves 17
    // and goes into the tree. Either way the vector's last entry stays last.
    if (m_sorted.size() - place.index <= NearEnd) {
        const auto position = m_sorted.begin() + static_cast<std::ptrdiff_t>(place.index);
        return m_sorted.insert(position, Entry{objectId, std::move(entry)})->entry;
    }
    return m_late.emplace_hint(place.late, objectId, std::move(entry))->second;
}

std::pair<ContextEntry*, bool> ArrayView::emplace(ObjectId objectId, ContextEntry entry)
{
    Place place;
    // An entry already held is returned unchanged, and the one passed in is dropped.
    if (ContextEntry* held = find(objectId, place))
        return {held, false};
    return {&insert(place, objectId, std::move(entry)), true};
}

std::pair<ObjectId, const ContextEntry*> ArrayView::firstFrom(ObjectId first) const
{
    const auto position = std::lower_bound(m_sorted.begin(), m_sorted.end(), first, detail_array_view::below);
    const auto late = m_late.lower_bound(first);
    // With 5 and 9 in the vector and 7 in the tree, a search from 6 gives 7 and one from 8 gives
    // 9.
    if (late != m_late.end() && (position == m_sorted.end() || late->first < position->objectId))
        return {late->first, &late->second};
    if (position != m_sorted.end())
        return {position->objectId, &position->entry};
    return {INVALID_OBJECT, nullptr};
}

std::vector<ArrayView::Entry>& ArrayView::ordered()
{
    if (m_late.empty())
        return m_sorted;
    // Merging {5, 9} with a tree of {7} gives {5, 7, 9}. Entry pointers obtained earlier are stale
    // afterwards.
    std::vector<Entry> merged;
    merged.reserve(m_sorted.size() + m_late.size());
    auto late = m_late.begin();
    for (Entry& entry : m_sorted) {
        for (; late != m_late.end() && late->first < entry.objectId; ++late)
            merged.push_back(Entry{late->first, std::move(late->second)});
        merged.push_back(std::move(entry));
    }
    for (; late != m_late.end(); ++late)
        merged.push_back(Entry{late->first, std::move(late->second)});
    m_sorted.swap(merged);
    // After the swap this is the old storage, holding only moved-from entries.
    detail::KeptStorage<Entry>::give(merged);
    m_late.clear();
    return m_sorted;
}

} // namespace Archive

namespace Archive::detail {

namespace detail_thread_edit_state {

// A thread rarely works in more than one or two databases, so a short list beats a map.
std::vector<std::unique_ptr<DatabaseThreadState>>& states()
{
    thread_local std::vector<std::unique_ptr<DatabaseThreadState>> perThread;
    return perThread;
}

} // namespace detail_thread_edit_state

DatabaseThreadState* findThreadState(uint64_t databaseSerial)
{
    for (const auto& state : detail_thread_edit_state::states()) {
        if (state->databaseSerial == databaseSerial)
            return state.get();
    }
    return nullptr;
}

DatabaseThreadState& threadState(uint64_t databaseSerial)
{
    if (DatabaseThreadState* existing = findThreadState(databaseSerial))
        return *existing;
    auto created = std::make_unique<DatabaseThreadState>();
    created->databaseSerial = databaseSerial;
    auto& list = detail_thread_edit_state::states();
    // Growing the list moves only the owning pointers, so references to other states stay valid.
    list.push_back(std::move(created));
    return *list.back();
}

void releaseThreadStateIfIdle(uint64_t databaseSerial)
{
    auto& list = detail_thread_edit_state::states();
    const auto it = std::find_if(list.begin(), list.end(), [databaseSerial](const auto& state) {
        return state->databaseSerial == databaseSerial;
    });
    if (it != list.end() && (*it)->isIdle())
        list.erase(it);
}

// Unlike the idle release, this discards open contexts, views and recorders too.
void dropThreadState(uint64_t databaseSerial)
{
    auto& list = detail_thread_edit_state::states();
    std::erase_if(list, [databaseSerial](const auto& state) { return state->databaseSerial == databaseSerial; });
}

} // namespace Archive::detail
