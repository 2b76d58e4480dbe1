/*
 * Joins the spaces and the filtered groups into one table and carries the selection between a view
 * of that table and the application's selection manager. Reading a row goes from the joined index
 * to its source, where the shared role number is exchanged for the source's own; indexForObject
 * goes the other way, from array and object id to a joined row. The selection bridge depends on
 * both directions. It gathers ids into one bit set per kind between beginCollect and
 * applyCollected, and then hands the manager the set that has bits.
 */
#include "models/space_and_group_model.h"

#include <QtCore/QAbstractProxyModel>

#include "appengine/zelvo_selection_manager.h"
#include "models/space_model.h"
#include "models/zelvo_application_models.h"
#include "models/zelvo_group_models.h"

namespace space_and_group_model_detail {

constexpr Archive::ArrayId GROUPS = 5;
constexpr Archive::ArrayId SPACES = 45;

// The source role behind each shared role, for a space row and a group row; 0 where the
// row gives a value of its own.
struct RoleMapping
{
    int role;
    int spaceRole;
    int groupRole;
};

// ObjectIdRole is not listed, so its number reaches the source unchanged; both sources have to
// answer it under Qt::UserRole + 1.
constexpr RoleMapping kRoles[] = {
    {SpaceAndGroupModel::OrderRole, SpaceModel::OrderRole, ZelvoItemModels::Groups::OrderRole},
    {SpaceAndGroupModel::NumberRole, SpaceModel::NumberRole, ZelvoItemModels::Groups::NumberRole},
    {SpaceAndGroupModel::DepthRole, SpaceModel::DepthRole, ZelvoItemModels::Groups::DepthRole},
    {SpaceAndGroupModel::OutlineRole, SpaceModel::OutlineRole, ZelvoItemModels::Groups::OutlineRole},
    {SpaceAndGroupModel::ColourRole, SpaceModel::ColourRole, ZelvoItemModels::Groups::ColourRole},
    {SpaceAndGroupModel::HoveredRole, SpaceModel::HoveredRole, ZelvoItemModels::Groups::HoveredRole},
};

// Follows the chain of proxies down to the space-and-group model.
QModelIndex mapObject(const QAbstractItemModel* model, Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    // SpaceAndGroupModel has no Q_OBJECT macro, so qobject_cast cannot be used to recognise it.
    if (const auto* joined = dynamic_cast<const SpaceAndGroupModel*>(model))
        return joined->indexForObject(arrayId, objectId);
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        // The recursion finds the index at the bottom of the chain, and each proxy maps it one
        // level up on the way back. A level that filters the row out makes the final result
        // invalid, as does a chain that ends in a null or different model.
        const QModelIndex source = mapObject(proxy->sourceModel(), arrayId, objectId);
        return source.isValid() ? proxy->mapFromSource(source) : QModelIndex();
    }
    return {};
}

bool anyBit(const SelectionManager::Bits& bits)
{
    return bits.any();
}

} // namespace space_and_group_model_detail

using namespace space_and_group_model_detail;

// --- The joined list ----------------------------------------------------------------------

SpaceAndGroupModel::SpaceAndGroupModel(ZelvoApplicationModels& models, QObject* parent)
    : SpaceAndGroupModel(*models.spaces(), *models.groups(), parent)
{
}

SpaceAndGroupModel::SpaceAndGroupModel(SpaceModel& spaces, ZelvoItemModels::Groups& groups, QObject* parent)
    : QConcatenateTablesProxyModel(parent)
    , m_spaces(spaces)
    , m_groups(groups)
    , m_groupFilter(new SpaceGroupFilterModel(this))
{
    // The join takes the filter as its source, not the groups list itself. The order of the two
    // addSourceModel calls fixes the order of the rows: with 4 spaces, the first group is row 4.
    m_groupFilter->setSourceModel(&groups);
    addSourceModel(&spaces);
    addSourceModel(m_groupFilter);
}

QVariant SpaceAndGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // For a group row this index belongs to the filter, so the test below compares with
    // m_groupFilter and not with m_groups.
    const QModelIndex source = mapToSource(index);
    const bool isSpace = source.isValid() && source.model() == &m_spaces;
    const bool isGroup = source.isValid() && source.model() == m_groupFilter;
    // The -1 matches neither array number, so the selection code ignores such a row.
    if (!isSpace && !isGroup)
        return role == ArrayRole ? QVariant(-1) : QConcatenateTablesProxyModel::data(index, role);
    if (role == ArrayRole)
        return uint(isGroup ? GROUPS : SPACES);
    if (role == IsGroupRole)
        return int(isGroup ? 1 : 0);
    for (const RoleMapping& mapping : kRoles) {
        if (mapping.role == role)
            return source.data(isGroup ? mapping.groupRole : mapping.spaceRole);
    }
    return source.data(role);
}

QModelIndex SpaceAndGroupModel::indexForObject(Archive::ArrayId arrayId, Archive::ObjectId objectId) const
{
    if (arrayId == GROUPS) {
        // A group needs two steps, from the groups list to the filter and from there to the join.
        // A group that exists but is dropped by the filter has no row here and gives an invalid
        // index.
        const int row = m_groups.rowOfObject(objectId);
        if (row < 0)
            return {};
        const QModelIndex filtered = m_groupFilter->mapFromSource(m_groups.index(row, 0));
        return filtered.isValid() ? mapFromSource(filtered) : QModelIndex();
    }
    if (arrayId == SPACES) {
        const int row = m_spaces.rowOfObject(objectId);
        return row < 0 ? QModelIndex() : mapFromSource(m_spaces.index(row, 0));
    }
    return {};
}

// --- Selection ----------------------------------------------------------------------------

SpaceAndGroupSelectionModel::SpaceAndGroupSelectionModel(ZelvoSelectionManager* selection, QAbstractItemModel* model,
                                                         QObject* parent)
    : SelectionModelBridge(model, parent)
    , m_selection(selection)
    , m_spaces(SPACE_BITS)
    , m_groups(GROUP_BITS)
{
}

void SpaceAndGroupSelectionModel::selectIndex(const QModelIndex& index, SelectionManager::SelectFlags flags)
{
    if (!index.isValid() || !m_selection)
        return;
    // The index may belong to a proxy in front of the joined model; reading the ids as roles
    // spares mapping it down. A row without an array value reads as 0 and selects nothing.
    const uint arrayId = index.data(SpaceAndGroupModel::ArrayRole).toUInt();
    const uint id = index.data(SpaceAndGroupModel::ObjectIdRole).toUInt();
    if (arrayId == GROUPS)
        m_selection->selectGroup(id, flags);
    else if (arrayId == SPACES)
        m_selection->selectSpace(id, flags);
}

bool SpaceAndGroupSelectionModel::wantsArray(Archive::ArrayId arrayId)
{
    return arrayId == GROUPS || arrayId == SPACES;
}

QModelIndex SpaceAndGroupSelectionModel::indexForObject(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    return mapObject(model(), arrayId, objectId);
}

void SpaceAndGroupSelectionModel::beginCollect()
{
    // Both sets are emptied so that ids from an earlier collection cannot leak into this one.
    m_spaces.reset();
    m_groups.reset();
}

bool SpaceAndGroupSelectionModel::collectIndex(const QModelIndex& index)
{
    if (!index.isValid())
        return false;
    const uint arrayId = index.data(SpaceAndGroupModel::ArrayRole).toUInt();
    const uint id = index.data(SpaceAndGroupModel::ObjectIdRole).toUInt();
    // The kind collected last wins: one kind is selected at a time.
    if (arrayId == GROUPS) {
        // An id past the bits is not stored, but the row still counts as collected and still drops
        // the other kind. With 1867 bits, id 1866 is the last that fits.
        if (id < m_groups.size())
            m_groups.set(id);
        m_spaces.reset();
        return true;
    }
    if (arrayId == SPACES) {
        if (id < m_spaces.size())
            m_spaces.set(id);
        m_groups.reset();
        return true;
    }
    return false;
}

void SpaceAndGroupSelectionModel::applyCollected(SelectionManager::SelectFlags& flags)
{
    if (!m_selection)
        return;
    // collectIndex empties one set whenever it takes a row of the other kind, so at most one of
    // the two has bits here.
    if (anyBit(m_spaces)) {
        // ClearFirst is added when the manager reports the other kind as selected, so that groups
        // do not stay selected beside spaces. The flags are a reference, so the caller sees the
        // addition.
        if (m_selection->isSelected(GROUPS, Archive::INVALID_OBJECT))
            flags |= SelectionManager::ClearFirst;
        m_selection->selectSpaces(m_spaces, flags);
    } else if (anyBit(m_groups)) {
        if (m_selection->isSelected(SPACES, Archive::INVALID_OBJECT))
            flags |= SelectionManager::ClearFirst;
        m_selection->selectGroups(m_groups, flags);
    } else {
        // This is also reached when rows were collected but none of their ids fitted the bits.
        clearManagerSelection();
    }
}

void SpaceAndGroupSelectionModel::clearManagerSelection()
{
    if (!m_selection)
        return;
    // Both kinds are cleared within one lock; a return added between lock and unlock would leave
    // the manager locked.
    m_selection->lock();
    m_selection->clearSelection(SPACES);
    m_selection->clearSelection(GROUPS);
    m_selection->unlock();
}
