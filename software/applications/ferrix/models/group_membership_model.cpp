/*
 * Lists the groups that the selected fixtures can join, each with a check state telling how far
 * they belong to it. A change of the fixture selection rebuilds the rows at once. Archive changes
 * take two steps: onFixtureInstancesChanged and onGroupsChanged only note in m_pending what
 * happened, and onArchiveEdited, which must follow them, does the work that calls for. Ticking a
 * row pushes an undo command and leaves the rows to that same path. Group ids and states are
 * stored per row, while names and colours are fetched on request.
 */
#include "models/group_membership_model.h"

#include "appengine/plan/space_group_cache.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/models/model_rows.h"
#include "naming/object_names.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "ru_dev/commands/group_contents_commands.h"

namespace group_membership_model_detail {

constexpr Archive::ArrayId FIXTURES = 2;

template <class Visit>
void forEachBit(const bitvector& bits, Visit&& visit)
{
    // Visits the set bits in ascending order; npos from either search ends the loop, so an empty
    // set visits nothing.
    for (size_t id = bits.find_first(); id != bitvector::npos; id = bits.find_next(id))
        visit(id);
}

} // namespace group_membership_model_detail

using group_membership_model_detail::FIXTURES;
using group_membership_model_detail::forEachBit;

GroupMembershipModel::GroupMembershipModel(UndoManager& undo, SpaceGroupCache& cache, ZelvoSelectionManager& selection)
    : QAbstractListModel(nullptr)
    , m_undo(undo)
    , m_cache(cache)
    , m_selection(selection)
{
}

int GroupMembershipModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int32_t GroupMembershipModel::groupAt(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].first : -1;
}

QVariant GroupMembershipModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const auto& [groupId, state] = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return ObjectNames::groupName(Archive::ObjectId(groupId), false);
    case Qt::CheckStateRole:
        return int(state);
    case ColourRole:
        return m_cache.colour(uint32_t(groupId));
    default:
        return {};
    }
}

Qt::ItemFlags GroupMembershipModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

bool GroupMembershipModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const int32_t groupId = m_rows[size_t(index.row())].first;
    std::vector<FixOrGroupKey> keys;
    // Keys come in ascending order of fixture id, and a selected id that finds no fixture is
    // skipped.
    forEachBit(m_selection.selection(FIXTURES), [&keys](size_t id) {
        // A fixture that is an element of another goes in as that element.
        if (const auto fixture = Archive::get<Fixture>(Archive::ObjectId(id)))
            keys.push_back(fixture->makeKey());
    });
    StackableCommand* command = nullptr;
    // Only Checked inserts; Unchecked and PartiallyChecked both remove.
    if (Qt::CheckState(value.toInt()) == Qt::Checked)
        command = new InsertKeysIntoGroupCommand(groupId, std::move(keys), -1);
    else
        command = new RemoveKeysFromGroupCommand(groupId, keys);
    // The rows change with the commit's changes, not here.
    return m_undo.push(command);
}

int GroupMembershipModel::stateOf(int32_t groupId) const
{
    return m_cache.membershipState(uint32_t(groupId), m_selection.selection(FIXTURES));
}

void GroupMembershipModel::updateCommonSpace()
{
    // Fixtures in spaces 4 and 4 give 4, in 4 and 7 give -1, and an empty selection gives -1 too.
    // The flag first, not the value of common, marks the start, so a first space of -1 is still
    // compared with the next.
    int32_t common = -1;
    bool first = true;
    bool shared = true;
    forEachBit(m_selection.selection(FIXTURES), [&](size_t id) {
        const int32_t space = UsageTracker::spaceOfFixture(int32_t(id));
        if (first) {
            common = space;
            first = false;
        } else if (space != common) {
            shared = false;
        }
    });
    m_commonSpace = shared ? common : -1;
}

void GroupMembershipModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    // A common space of -1, as for fixtures of different spaces, leaves the list empty.
    if (m_commonSpace != -1) {
        forEachBit(m_cache.groupsOfSpace(m_commonSpace),
                   [this](size_t id) { m_rows.emplace_back(int32_t(id), stateOf(int32_t(id))); });
        // The space groups without a space may take fixtures of any space; their states
        // are computed like the others', so that a row never shows unchecked for a group
        // that holds the fixtures.
        forEachBit(m_cache.groupsOfSpace(-1),
                   [this](size_t id) { m_rows.emplace_back(int32_t(id), stateOf(int32_t(id))); });
    }
    endResetModel();
}

void GroupMembershipModel::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    if (!deselected.contains(FIXTURES) && !selected.contains(FIXTURES))
        return;
    // rebuild() reads m_commonSpace, so the space has to be worked out first.
    updateCommonSpace();
    rebuild();
}

void GroupMembershipModel::onFixtureInstancesChanged(const Archive::ArrayChange<FixtureInstance>& change)
{
    // An instance that comes or goes counts as a space change even when no existing instance
    // moved.
    bool keptSpaces = change.added.empty() && change.removed.empty();
    for (const auto& [before, after] : change.changed) {
        if (before->location.spaceId != after->location.spaceId)
            keptSpaces = false;
    }
    if (keptSpaces)
        m_pending &= ~uint32_t(InstanceSpacesChanged);
    else
        m_pending |= InstanceSpacesChanged;
}

void GroupMembershipModel::onGroupsChanged(const Archive::ArrayChange<Group>& change)
{
    bool addedOrRemoved = false;
    for (const auto& group : change.added)
        addedOrRemoved = addedOrRemoved || group->isSpaceGroup();
    for (const auto& group : change.removed)
        addedOrRemoved = addedOrRemoved || group->isSpaceGroup();
    if (addedOrRemoved)
        m_pending |= SpaceGroupsAddedOrRemoved;
    else
        m_pending &= ~uint32_t(SpaceGroupsAddedOrRemoved);
    // One edit can set both bits: a group renamed and given new keys has its name and its check
    // state announced.
    for (const auto& [before, after] : change.changed) {
        if (!before->isSpaceGroup())
            continue;
        if (before->userId.name() != after->userId.name())
            m_pending |= SpaceGroupNameChanged;
        if (before->keys != after->keys)
            m_pending |= SpaceGroupMembersChanged;
    }
}

void GroupMembershipModel::announceRole(int role)
{
    ModelHelper::emitDataChangedForRole(this, role);
}

void GroupMembershipModel::onArchiveEdited()
{
    const uint32_t pending = m_pending;
    // Cleared before the early return, so notes from an edit made with nothing selected do not
    // carry over to the next one.
    m_pending = 0;
    // Without a selected fixture the rows are empty already, or the next selection
    // change rebuilds them.
    if (pending == 0 || m_selection.selection(FIXTURES).none())
        return;
    // The widest change is handled first: rebuild() fetches groups and states afresh, so the
    // narrower bits then need no work of their own. The common space is recomputed only when the
    // instances' spaces may have changed.
    if (pending & InstanceSpacesChanged) {
        updateCommonSpace();
        rebuild();
    } else if (pending & SpaceGroupsAddedOrRemoved) {
        rebuild();
    } else {
        // Neither of these two changes which rows exist, so no reset is needed. Names are read on
        // request and need just the announcement.
        if (pending & SpaceGroupNameChanged)
            announceRole(Qt::DisplayRole);
        if (pending & SpaceGroupMembersChanged) {
            // States are stored in the rows, so they must be recomputed before views are told to
            // read them again.
            for (auto& [groupId, state] : m_rows)
                state = stateOf(groupId);
            announceRole(Qt::CheckStateRole);
        }
    }
}
