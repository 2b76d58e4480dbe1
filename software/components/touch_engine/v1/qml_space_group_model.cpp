/*
 * Flattens a filtered space list and a group list into one list without copying their values: each
 * entry holds a kind and a row number, and data() reads through to the model behind it. The
 * setters ignore an unchanged value, store a new one and call rebuild(), which waits until both
 * models are set, so QML may assign the properties in any order. rebuild() sorts the group rows by
 * space in one pass, then walks the space filter in its order and appends each space and its
 * groups.
 */
#include "v1/qml_space_group_model.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "models/group_object_model.h"
#include "v1/qml_group.h"
#include "v1/qml_group_object_model.h"
#include "v1/qml_group_sort_filter_model.h"
#include "v1/qml_space.h"
#include "v1/qml_space_object_model.h"

namespace Touch::V1 {

namespace {

// Read from both the group list and the space filter, so the two must keep their ids under this
// same number.
constexpr int ENTRY_ID_ROLE = 257;
constexpr int ENTRY_USER_NUMBER_ROLE = 258;
// Qt's roles start at 0, so -1 cannot be mistaken for a real one.
constexpr int NO_GROUP_ROLE = -1;

// The group list's role for a role of this list; NO_GROUP_ROLE where a group has no such value.
int groupRoleOf(int role)
{
    switch (role) {
    // Passed on unchanged, which holds only while both lists use the same numbers for these roles.
    // The roles below are translated to the group list's own.
    case Qt::DisplayRole:
    case QmlSpaceGroupModel::IdRole:
    case QmlSpaceGroupModel::UserNumberRole:
        return role;
    case QmlSpaceGroupModel::NameRole:
        return GroupObjectModel::NameRole;
    case QmlSpaceGroupModel::ColourRole:
        return GroupObjectModel::ColourRole;
    case QmlSpaceGroupModel::IntensityOverrideAvailableRole:
        return GroupObjectModel::IntensityOverrideAvailableRole;
    case QmlSpaceGroupModel::ColourTemperatureOverrideAvailableRole:
        return GroupObjectModel::ColourTemperatureOverrideAvailableRole;
    case QmlSpaceGroupModel::ColourOverrideAvailableRole:
        return GroupObjectModel::ColourOverrideAvailableRole;
    // Sort number, child spaces, scene ids, scene recall and intensity master end here, and data()
    // then returns an invalid value for a group row.
    default:
        return NO_GROUP_ROLE;
    }
}

// The rows of the group list that a group filter of each space lists, in its order:
// ascending user number, equal numbers in list order. Found in one pass over the list
// instead of one filter per space.
std::unordered_map<SpaceId, std::vector<int>> groupRowsBySpace(const QmlGroupObjectModel& groups,
                                                               bool templatelessPagesVisible)
{
    // Keeps the user number beside the row, so that sorting does not query the model at each
    // comparison.
    struct Row
    {
        uint userNumber;
        int row;
    };
    std::unordered_map<SpaceId, std::vector<Row>> listed;
    const int count = groups.rowCount();
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = groups.index(row, 0);
        const QmlGroup* group = groups.group(index.data(ENTRY_ID_ROLE).toUInt());
        // The group's own parent is passed as the space to match, so one call applies the filter's
        // rule for whichever space the group belongs to. A row without a wrapper is left out.
        if (!group || !QmlGroupSortFilterModel::accepts(group, group->parentSpace(), templatelessPagesVisible))
            continue;
        listed[group->parentSpace()].push_back({index.data(ENTRY_USER_NUMBER_ROLE).toUInt(), row});
    }
    std::unordered_map<SpaceId, std::vector<int>> rows;
    for (auto& [space, entries] : listed) {
        // Stability is what keeps equal numbers in list order: rows 0, 1, 2 with user numbers 5,
        // 2, 5 come out as 1, 0, 2.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Row& left, const Row& right) { return left.userNumber < right.userNumber; });
        std::vector<int>& spaceRows = rows[space];
        spaceRows.reserve(entries.size());
        for (const Row& entry : entries)
            spaceRows.push_back(entry.row);
    }
    return rows;
}

} // namespace

QmlSpaceGroupModel::QmlSpaceGroupModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // count is announced through modelChanged, so changes to this list's own rows are forwarded to
    // it. The reset in rebuild() arrives this way.
    connect(this, &QAbstractItemModel::modelReset, this, &QmlSpaceGroupModel::modelChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &QmlSpaceGroupModel::modelChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &QmlSpaceGroupModel::modelChanged);
}

QmlSpaceGroupModel::~QmlSpaceGroupModel() = default;

void QmlSpaceGroupModel::setSpaceSortFilterModel(QSortFilterProxyModel* model)
{
    if (model == m_spaceSortFilterModel)
        return;
    // Without this the former model would go on triggering rebuilds. If it was destroyed, the
    // pointer already reads null and Qt has dropped its connections.
    if (m_spaceSortFilterModel)
        disconnect(m_spaceSortFilterModel, nullptr, this, nullptr);
    m_spaceSortFilterModel = model;
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &QmlSpaceGroupModel::rebuild);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &QmlSpaceGroupModel::rebuild);
        connect(model, &QAbstractItemModel::modelReset, this, &QmlSpaceGroupModel::rebuild);
        // A new sort order moves rows without inserting or removing any, and the entries follow
        // the filter's order.
        connect(model, &QAbstractItemModel::layoutChanged, this, &QmlSpaceGroupModel::rebuild);
    }
    // Emitted here because rebuild() returns without a reset while the other model is missing, and
    // the property change would then go unannounced.
    emit modelChanged();
    rebuild();
}

void QmlSpaceGroupModel::setGroupProxyModel(QIdentityProxyModel* model)
{
    if (model == m_groupProxyModel)
        return;
    m_groupProxyModel = model;
    emit modelChanged();
    rebuild();
}

void QmlSpaceGroupModel::setRootSpaceId(uint spaceId)
{
    if (spaceId == m_rootSpaceId)
        return;
    m_rootSpaceId = spaceId;
    rebuild();
}

void QmlSpaceGroupModel::setTemplatelessPagesVisible(bool visible)
{
    if (visible == m_templatelessPagesVisible)
        return;
    m_templatelessPagesVisible = visible;
    rebuild();
}

void QmlSpaceGroupModel::setIncludeParent(bool include)
{
    if (include == m_includeParent)
        return;
    m_includeParent = include;
    rebuild();
}

void QmlSpaceGroupModel::setGroupsVisible(bool visible)
{
    if (visible == m_groupsVisible)
        return;
    m_groupsVisible = visible;
    rebuild();
}

void QmlSpaceGroupModel::rebuild()
{
    if (!m_spaceSortFilterModel || !m_groupProxyModel)
        return;
    // Null when the source is of another type. No space rows are listed then, though groups can
    // still be.
    const auto* spaces = qobject_cast<const QmlSpaceObjectModel*>(m_spaceSortFilterModel->sourceModel());
    const auto* groups = qobject_cast<const QmlGroupObjectModel*>(m_groupProxyModel.data());
    const bool listGroups = groups && m_groupsVisible;
    const auto groupRows =
        listGroups ? groupRowsBySpace(*groups, m_templatelessPagesVisible) : std::unordered_map<SpaceId, std::vector<int>>();

    // Entries may change only between begin and end of the reset, so that views drop their old
    // indexes before reading again.
    beginResetModel();
    m_entries.clear();
    // Counts the entries up from 0 without gaps, so the map key equals the row that data()
    // receives.
    int next = 0;
    const auto appendGroupsOf = [&](SpaceId spaceId) {
        const auto found = groupRows.find(spaceId);
        if (found == groupRows.end())
            return;
        // Keys only ascend, so the end of the map is the right hint and each insertion takes
        // constant time.
        for (const int row : found->second)
            m_entries.emplace_hint(m_entries.end(), next++, Entry{Kind::Group, row});
    };

    const int count = m_spaceSortFilterModel->rowCount();
    // A root with nothing below it may leave the filter empty, and its groups would be lost with
    // it. With root 7 and no rows, the list is just the groups of 7.
    if (count == 0 && m_rootSpaceId != NO_ID)
        appendGroupsOf(m_rootSpaceId);
    for (int i = 0; i < count; ++i) {
        const QModelIndex index = m_spaceSortFilterModel->index(i, 0);
        const uint spaceId = index.data(ENTRY_ID_ROLE).toUInt();
        // Leaves out only the root's own row; its groups are still appended below. With rows 1 and
        // 2, root 1 and includeParent false, the list is groups of 1, space 2, groups of 2.
        if ((m_includeParent || spaceId != m_rootSpaceId) && spaces) {
            const QmlSpace* space = spaces->space(spaceId);
            if (space && (m_templatelessPagesVisible || space->hasAnyPageTemplate())) {
                // data() reads from the filter's source model, so the filter row is translated
                // before it is stored.
                const int sourceRow = m_spaceSortFilterModel->mapToSource(index).row();
                m_entries.emplace_hint(m_entries.end(), next++, Entry{Kind::Space, sourceRow});
            }
        }
        appendGroupsOf(spaceId);
    }
    endResetModel();
}

int QmlSpaceGroupModel::rowCount(const QModelIndex&) const
{
    return int(m_entries.size());
}

QVariant QmlSpaceGroupModel::data(const QModelIndex& index, int role) const
{
    // Turns away an invalid index, one from another model and one out of range, before the row is
    // used as a key.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const auto entry = m_entries.find(index.row());
    if (entry == m_entries.end())
        return {};
    // Answered before any forwarding, since this role belongs to this list alone.
    if (role == IsSpaceRole)
        return entry->second.kind == Kind::Space;
    if (entry->second.kind == Kind::Space) {
        QAbstractItemModel* spaces = m_spaceSortFilterModel ? m_spaceSortFilterModel->sourceModel() : nullptr;
        // The role needs no translation: this list's space roles take their values from
        // SpaceObjectModel.
        return spaces ? spaces->index(entry->second.row, 0).data(role) : QVariant();
    }
    const int groupRole = groupRoleOf(role);
    if (groupRole == NO_GROUP_ROLE || !m_groupProxyModel)
        return {};
    return m_groupProxyModel->index(entry->second.row, 0).data(groupRole);
}

QHash<int, QByteArray> QmlSpaceGroupModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    // The same role is called "spaceId" in QmlSpaceObjectModel, so a delegate written for one list
    // does not fit the other unchanged.
    names.insert(IdRole, QByteArrayLiteral("id"));
    names.insert(UserNumberRole, QByteArrayLiteral("userNumber"));
    names.insert(SortNumberRole, QByteArrayLiteral("sortNumber"));
    names.insert(NameRole, QByteArrayLiteral("name"));
    names.insert(ChildSpacesRole, QByteArrayLiteral("childSpaces"));
    names.insert(SceneIdsRole, QByteArrayLiteral("sceneIds"));
    names.insert(ColourRole, QByteArrayLiteral("colour"));
    names.insert(SceneRecallAvailableRole, QByteArrayLiteral("sceneRecallAvailable"));
    names.insert(IntensityMasterAvailableRole, QByteArrayLiteral("intensityMasterAvailable"));
    names.insert(IntensityOverrideAvailableRole, QByteArrayLiteral("intensityOverrideAvailable"));
    names.insert(ColourTemperatureOverrideAvailableRole, QByteArrayLiteral("colourTemperatureOverrideAvailable"));
    names.insert(ColourOverrideAvailableRole, QByteArrayLiteral("colourOverrideAvailable"));
    names.insert(IsSpaceRole, QByteArrayLiteral("isSpace"));
    return names;
}

} // namespace Touch::V1
