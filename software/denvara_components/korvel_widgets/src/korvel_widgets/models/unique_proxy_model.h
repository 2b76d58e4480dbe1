#pragma once

#include <map>
#include <set>
#include <vector>

#include <QAbstractProxyModel>
#include <QMetaObject>

// A flat proxy with one row per distinct value of one column and role of a list-shaped
// source, in the order the values first occur; each row maps to the first source row
// that carries its value.
class UniqueProxyModel : public QAbstractProxyModel
{
public:
    explicit UniqueProxyModel(QObject* parent = nullptr);

    void setRebuildOnSourceChange(bool rebuild) { m_rebuildOnSourceChange = rebuild; }
    void setKeyRole(int role);
    void setSourceModel(QAbstractItemModel* model) override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;

    void rebuild();

private:
    void rebuildOnChange();

    bool m_rebuildOnSourceChange = true;
    int m_keyColumn = 0;
    int m_keyRole = Qt::DisplayRole;
    std::map<int, int> m_sourceToProxy;
    std::map<int, std::set<int>> m_proxyToSource;
    std::vector<QMetaObject::Connection> m_connections;
};
