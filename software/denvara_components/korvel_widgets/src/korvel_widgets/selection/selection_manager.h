#pragma once

#include <map>
#include <utility>
#include <vector>

#include <QObject>

#include "korvel_widgets/selection/id_change_set.h"

// Which project objects are selected, a bit set per array. Every view changes the
// selection here and hears of it from selectionChanged, which carries the net change
// since the last announcement; lock/unlock batch the announcements.
class SelectionManager : public QObject
{
    Q_OBJECT

public:
    using Bits = IdChangeSet::Bits;

    enum SelectFlag : unsigned {
        Select = 1,
        Deselect = 2,
        ClearFirst = 4,
        SelectExclusive = ClearFirst | Select,
    };
    using SelectFlags = unsigned;

    // One (array, capacity) pair per array whose objects can be selected.
    SelectionManager(const std::vector<std::pair<Archive::ArrayId, size_t>>& arrays, QObject* parent = nullptr);

    const Bits& selection(Archive::ArrayId arrayId) const;
    // Every array's selection, for a caller that puts the whole selection back later.
    const std::map<Archive::ArrayId, Bits>& selections() const { return m_selectedObjects; }
    // With INVALID_OBJECT: whether any object of the array is selected.
    bool isSelected(Archive::ArrayId arrayId, Archive::ObjectId objectId) const;

    void select(Archive::ArrayId arrayId, const Bits& ids, SelectFlags flags);
    void selectObject(Archive::ArrayId arrayId, Archive::ObjectId objectId, SelectFlags flags);
    // -1: every array.
    void clearArray(Archive::ArrayId arrayId);

    void lock();
    void unlock();
    int lockCount() const { return m_lockCount; }

    void publishChanges();
    // Whether changes wait to be announced (while locked, or until publishChanges).
    bool hasUnpublishedChanges() const { return !m_pendingSelected.empty() || !m_pendingDeselected.empty(); }

signals:
    void selectionChanged(IdChangeSet deselected, IdChangeSet selected);

protected:
    virtual void beginBatch() {}
    virtual void endBatch() {}
    virtual void selectionChanging(const IdChangeSet& deselected, const IdChangeSet& selected)
    {
        Q_UNUSED(deselected);
        Q_UNUSED(selected);
    }

private:
    Bits* selectedBits(Archive::ArrayId arrayId, Archive::ObjectId objectId);
    void markSelected(Archive::ArrayId arrayId, Archive::ObjectId objectId);
    void markDeselected(Archive::ArrayId arrayId, Archive::ObjectId objectId);
    void deselectAllIn(Archive::ArrayId arrayId);

    std::map<Archive::ArrayId, Bits> m_selectedObjects;
    std::map<Archive::ArrayId, Bits> m_pendingSelected;
    std::map<Archive::ArrayId, Bits> m_pendingDeselected;
    int m_lockCount = 0;
};
