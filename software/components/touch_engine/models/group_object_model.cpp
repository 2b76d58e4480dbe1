/*
 * Presents groups as list rows and passes the host's override reports on to them. Rows come from
 * m_groups, which addGroup fills and which decides where a new row goes. Reports come in through
 * signals of the comms interface and are matched by group id, or by parent space when a space's
 * overrides are invalidated. Set the comms interface before adding groups, since each group is
 * handed the one held at that moment.
 */
#include "models/group_object_model.h"

#include "appengine/abstract_comms_interface.h"
#include "models/remote_overrides.h"

namespace Touch {

GroupObjectModel::GroupObjectModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

GroupObjectModel::~GroupObjectModel() = default;

void GroupObjectModel::addGroup(GroupId id, const GroupProperties& properties, SpaceId parentSpace,
                                std::vector<PageEntry> options)
{
    auto group = std::make_shared<Group>(id, properties, std::move(options), parentSpace);
    // The row has to be known before beginInsertRows; a negative one means the group is refused,
    // and returning here leaves views undisturbed.
    const int row = m_groups.insertionRow(group->id(), group->userNumber());
    if (row < 0)
        return;
    // Done before the insertion, since the pointer is moved away there and views may read the new
    // row as soon as endInsertRows announces it.
    group->setCommsInterface(m_comms);
    beginInsertRows(QModelIndex(), row, row);
    m_groups.insert(std::move(group));
    endInsertRows();
}

void GroupObjectModel::clear()
{
    beginResetModel();
    m_groups.clear();
    endResetModel();
}

void GroupObjectModel::resetOverrides()
{
    // No role exposes an override's value, so views get no dataChanged.
    m_groups.forEachInRowOrder([](Group& group) { group.resetOverrides(); });
}

void GroupObjectModel::setCommsInterface(std::shared_ptr<AbstractCommsInterface> comms)
{
    // The old interface may be shared and live on; without this its reports would still reach the
    // groups.
    if (m_comms)
        disconnect(m_comms.get(), nullptr, this, nullptr);
    m_comms = std::move(comms);
    if (!m_comms)
        return;
    connect(m_comms.get(), &AbstractCommsInterface::groupIntensityOverrideChanged, this,
            &GroupObjectModel::onGroupIntensityOverrideChanged);
    connect(m_comms.get(), &AbstractCommsInterface::groupColourOverrideChanged, this,
            &GroupObjectModel::onGroupColourOverrideChanged);
    connect(m_comms.get(), &AbstractCommsInterface::groupColourTemperatureOverrideChanged, this,
            &GroupObjectModel::onGroupColourTemperatureOverrideChanged);
    connect(m_comms.get(), &AbstractCommsInterface::spaceOverridesInvalidated, this,
            &GroupObjectModel::onSpaceOverridesInvalidated);
}

Group* GroupObjectModel::findGroup(GroupId id) const
{
    return m_groups.find(id);
}

int GroupObjectModel::rowCount(const QModelIndex&) const
{
    return m_groups.size();
}

QVariant GroupObjectModel::data(const QModelIndex& index, int role) const
{
    // The row test also catches an index kept from before clear().
    if (!index.isValid() || index.model() != this || index.row() >= m_groups.size())
        return {};
    const Group& group = *m_groups.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return group.name();
    case IdRole:
        return static_cast<unsigned int>(group.id());
    case UserNumberRole:
        return static_cast<unsigned int>(group.userNumber());
    case ColourRole:
        return group.colour();
    case IntensityOverrideAvailableRole:
        return group.intensityOverrideAvailable();
    case ColourTemperatureOverrideAvailableRole:
        return group.colourTemperatureOverrideAvailable();
    case ColourOverrideAvailableRole:
        return group.colourOverrideAvailable();
    default:
        return {};
    }
}

void GroupObjectModel::onGroupIntensityOverrideChanged(GroupId groupId, double value)
{
    // A report for a group that is not held is dropped.
    if (Group* group = findGroup(groupId))
        group->remoteIntensityOverride()->remote().setRemoteValue(value);
}

void GroupObjectModel::onGroupColourOverrideChanged(GroupId groupId, double intensity, QColor colour)
{
    if (Group* group = findGroup(groupId))
        group->remoteColourOverride()->setRemoteValues(intensity, colour);
}

void GroupObjectModel::onGroupColourTemperatureOverrideChanged(GroupId groupId, double intensity,
                                                              double colourTemperature)
{
    if (Group* group = findGroup(groupId))
        group->remoteColourTemperatureOverride()->setRemoteValues(intensity, colourTemperature);
}

void GroupObjectModel::onSpaceOverridesInvalidated(SpaceId spaceId)
{
    m_groups.forEachInRowOrder([spaceId](Group& group) {
        // If space 3 is invalidated, groups with parent space 3 are reset and the rest keep their
        // overrides.
        if (group.parentSpace() == spaceId)
            group.resetOverrides();
    });
}

} // namespace Touch
