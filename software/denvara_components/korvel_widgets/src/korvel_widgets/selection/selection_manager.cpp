/*
 * Keeps one bit set per array registered at construction and turns edits into announcements. An
 * edit changes the bits at once, records the touched ids in two pending maps, then calls
 * publishChanges, which does nothing while a lock is held. The final unlock therefore publishes
 * what was gathered under the lock in one go. Ids beyond an array's capacity, and arrays that were
 * not registered, are dropped without a message.
 */
#include "korvel_widgets/selection/selection_manager.h"

#include <QtGlobal>

namespace {

// The pending set starts empty and grows just enough: id 7 on a fresh set gives it 8 bits. The two
// pending sets of one array can thus differ in length, which publishChanges evens out.
void setPendingBit(std::map<Archive::ArrayId, SelectionManager::Bits>& pending, Archive::ArrayId arrayId,
                   Archive::ObjectId objectId)
{
    SelectionManager::Bits& bits = pending[arrayId];
    if (bits.size() < size_t(objectId) + 1)
        bits.resize(size_t(objectId) + 1);
    bits.set(objectId);
}

} // namespace

SelectionManager::SelectionManager(const std::vector<std::pair<Archive::ArrayId, size_t>>& arrays, QObject* parent)
    : QObject(parent)
{
    // Queued connections copy the signal's arguments by their registered type, so this must run
    // before such a connection to selectionChanged is made.
    qRegisterMetaType<IdChangeSet>("IdChangeSet");
    for (const auto& [arrayId, capacity] : arrays)
        m_selectedObjects[arrayId] = Bits(capacity);
}

const SelectionManager::Bits& SelectionManager::selection(Archive::ArrayId arrayId) const
{
    static const Bits empty;
    const auto it = m_selectedObjects.find(arrayId);
    return it == m_selectedObjects.end() ? empty : it->second;
}

bool SelectionManager::isSelected(Archive::ArrayId arrayId, Archive::ObjectId objectId) const
{
    const auto it = m_selectedObjects.find(arrayId);
    if (it == m_selectedObjects.end())
        return false;
    if (objectId == Archive::INVALID_OBJECT)
        return it->second.any();
    return objectId < it->second.size() && it->second.test(objectId);
}

SelectionManager::Bits* SelectionManager::selectedBits(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    const auto it = m_selectedObjects.find(arrayId);
    if (it == m_selectedObjects.end() || objectId >= it->second.size())
        return nullptr;
    return &it->second;
}

void SelectionManager::markSelected(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    Bits* bits = selectedBits(arrayId, objectId);
    if (!bits)
        return;
    bits->set(objectId);
    setPendingBit(m_pendingSelected, arrayId, objectId);
}

void SelectionManager::markDeselected(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    Bits* bits = selectedBits(arrayId, objectId);
    if (!bits)
        return;
    bits->reset(objectId);
    setPendingBit(m_pendingDeselected, arrayId, objectId);
}

void SelectionManager::deselectAllIn(Archive::ArrayId arrayId)
{
    const auto it = m_selectedObjects.find(arrayId);
    if (it == m_selectedObjects.end() || it->second.none())
        return;
    Bits& pending = m_pendingDeselected[arrayId];
    if (pending.size() < it->second.size())
        pending.resize(it->second.size());
    // The copy is brought to the length of the pending set for the merge, which keeps ids already
    // pending from earlier edits.
    Bits selected = it->second;
    selected.resize(pending.size());
    pending |= selected;
    it->second.reset();
}

void SelectionManager::select(Archive::ArrayId arrayId, const Bits& ids, SelectFlags flags)
{
    // A zero-length set returns before ClearFirst is honoured, while a set that has length but no
    // bits set still clears the array.
    if (arrayId == -1 || ids.size() == 0)
        return;
    if (flags & ClearFirst)
        deselectAllIn(arrayId);
    for (auto id = ids.find_first(); id != Bits::npos; id = ids.find_next(id)) {
        const auto objectId = Archive::ObjectId(id);
        // After ClearFirst nothing counts as selected. With 2 and 3 selected, nothing pending and
        // SelectExclusive for 3 and 4, object 3 lands in both pending sets, so 2 is announced as
        // deselected and 4 as selected.
        const bool selected = isSelected(arrayId, objectId);
        if ((flags & Select) && !selected)
            markSelected(arrayId, objectId);
        else if ((flags & Deselect) && selected)
            markDeselected(arrayId, objectId);
    }
    publishChanges();
}

void SelectionManager::selectObject(Archive::ArrayId arrayId, Archive::ObjectId objectId, SelectFlags flags)
{
    if (arrayId == -1 || objectId == Archive::INVALID_OBJECT)
        return;
    // Without this exit, choosing the sole selected object again while unlocked would clear and
    // reselect it, and selectionChanging would be called with two empty sets.
    if (flags == SelectExclusive) {
        const auto it = m_selectedObjects.find(arrayId);
        if (it != m_selectedObjects.end() && objectId < it->second.size() && it->second.count() == 1
            && it->second.test(objectId))
            return;
        deselectAllIn(arrayId);
    } else if (flags & ClearFirst) {
        deselectAllIn(arrayId);
    }
    if (flags & Select) {
        if (!isSelected(arrayId, objectId))
            markSelected(arrayId, objectId);
    } else if ((flags & Deselect) && isSelected(arrayId, objectId)) {
        markDeselected(arrayId, objectId);
    }
    publishChanges();
}

void SelectionManager::clearArray(Archive::ArrayId arrayId)
{
    if (arrayId == -1) {
        for (const auto& entry : m_selectedObjects)
            deselectAllIn(entry.first);
    } else {
        deselectAllIn(arrayId);
    }
    publishChanges();
}

void SelectionManager::lock()
{
    if (m_lockCount++ == 0)
        beginBatch();
}

void SelectionManager::unlock()
{
    if (m_lockCount == 0) {
        qWarning("Unbalanced locking of selection manager");
        return;
    }
    // endBatch runs with the count already back at 0, so an edit made inside it is published at
    // once instead of being held.
    if (--m_lockCount == 0) {
        endBatch();
        publishChanges();
    }
}

void SelectionManager::publishChanges()
{
    if (m_lockCount != 0 || (m_pendingSelected.empty() && m_pendingDeselected.empty()))
        return;
    IdChangeSet selected;
    IdChangeSet deselected;
    selected.arrays() = std::move(m_pendingSelected);
    deselected.arrays() = std::move(m_pendingDeselected);
    // A moved-from map has no guaranteed content. Emptying both before the callbacks lets an edit
    // made inside them start from fresh pending sets.
    m_pendingSelected.clear();
    m_pendingDeselected.clear();

    // An object that went both ways since the last announcement is in neither set.
    for (const auto& entry : m_selectedObjects) {
        const auto sel = selected.arrays().find(entry.first);
        const auto desel = deselected.arrays().find(entry.first);
        if (sel == selected.arrays().end() || desel == deselected.arrays().end())
            continue;
        const size_t size = std::max(sel->second.size(), desel->second.size());
        sel->second.resize(size);
        desel->second.resize(size);
        const Bits both = sel->second & desel->second;
        sel->second -= both;
        desel->second -= both;
        // isEmpty looks for arrays, not bits, so an array whose bits all cancelled must be dropped
        // or an empty change would be signalled.
        if (sel->second.none())
            selected.arrays().erase(sel);
        if (desel->second.none())
            deselected.arrays().erase(desel);
    }

    // The hook runs even when everything cancelled out; the signal does not.
    selectionChanging(deselected, selected);
    if (!selected.isEmpty() || !deselected.isEmpty())
        emit selectionChanged(deselected, selected);
}
