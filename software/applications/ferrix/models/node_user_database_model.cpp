#include "models/node_user_database_model.h"

#include "comms/node_info.h"
#include "comms/node_watcher.h"

NodeUserDatabaseModel::NodeUserDatabaseModel(NodeWatcher* watcher, QObject* parent)
    : QAbstractListModel(parent), m_watcher(watcher)
{
    registerSecurityGroupsMetaType();
    rebuild();
    QObject::connect(m_watcher, &NodeWatcher::nodeChanged, this, [this] { rebuild(); });
}

NodeUserDatabaseModel::~NodeUserDatabaseModel() = default;

int NodeUserDatabaseModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_users.size());
}

QVariant NodeUserDatabaseModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const User& user = m_users[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return user.name;
    case SecurityGroupsRole:
        return QVariant::fromValue(user.groups);
    default:
        return {};
    }
}

void NodeUserDatabaseModel::rebuild()
{
    const NodeInfo info = m_watcher->nodeInfo();
    beginResetModel();
    m_users.clear();
    m_users.reserve(info.status.users.size());
    for (const auto& [name, groups] : info.status.users)
        m_users.push_back({name, SecurityGroups::fromInt(groups)});
    endResetModel();
}
