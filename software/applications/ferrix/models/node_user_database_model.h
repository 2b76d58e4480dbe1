#pragma once

#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QString>

#include "comms/security_groups.h"

class NodeWatcher;

// The user accounts of one controller as it reported them, for the user-database page:
// one row per user in the order of the controller's user table (by name). Rebuilt by a
// model reset whenever the watched controller changes. GUI thread only.
class NodeUserDatabaseModel : public QAbstractListModel
{
public:
    static constexpr int SecurityGroupsRole = Qt::UserRole + 1;

    NodeUserDatabaseModel(NodeWatcher* watcher, QObject* parent);
    ~NodeUserDatabaseModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct User
    {
        QString name;
        SecurityGroups groups;
    };

    void rebuild();

    NodeWatcher* m_watcher;
    std::vector<User> m_users;
};
