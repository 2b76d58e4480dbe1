#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QtCore/QAbstractListModel>

#include "archive/array_change.h"

class FixtureInstance;
class Group;
class IdChangeSet;
class SpaceGroupCache;
class UndoManager;
class ZelvoSelectionManager;

// The space groups that may take the selected fixtures, each checked, partly checked or
// unchecked by how many of them it holds already: first the groups of the space that every
// selected fixture lies in, then the space groups without a space. Checking a row puts the
// selected fixtures into its group, unchecking takes them out, each as one undo command;
// the rows follow from the commit. Empty while the selected fixtures share no space.
//
// Driven by the engine's selection, change and after-commit handlers. GUI thread only.
class GroupMembershipModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        ColourRole = Qt::UserRole,
    };

    // What a commit changed that the rows depend on; applied once the commit is over.
    enum Pending : uint32_t
    {
        InstanceSpacesChanged = 1,
        SpaceGroupsAddedOrRemoved = 2,
        SpaceGroupNameChanged = 4,
        SpaceGroupMembersChanged = 8,
    };

    GroupMembershipModel(UndoManager& undo, SpaceGroupCache& cache, ZelvoSelectionManager& selection);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The check state only: checked inserts the selected fixtures into the row's group,
    // anything else removes them; true when the undo manager took the command.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::CheckStateRole) override;

    // The space shared by every selected fixture; -1 for none, several or no space.
    int32_t commonSpace() const { return m_commonSpace; }
    uint32_t pending() const { return m_pending; }
    // The group of a row, -1 for a row that does not exist.
    int32_t groupAt(int row) const;

    void updateCommonSpace();
    void rebuild();

    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void onFixtureInstancesChanged(const Archive::ArrayChange<FixtureInstance>& change);
    // Before the space-group cache and the groups list hear of the change.
    void onGroupsChanged(const Archive::ArrayChange<Group>& change);
    // After every commit.
    void onArchiveEdited();

private:
    int stateOf(int32_t groupId) const;
    void announceRole(int role);

    UndoManager& m_undo;
    SpaceGroupCache& m_cache;
    ZelvoSelectionManager& m_selection;
    int32_t m_commonSpace = -1;
    std::vector<std::pair<int32_t, int32_t>> m_rows;
    uint32_t m_pending = 0;
};
