/*
 * Groups the source rows by their key value and shows one row per group. rebuild() reads the
 * source and fills two maps, one from source row to proxy row and one from proxy row to its source
 * rows; the counts and mappings then answer from these maps. Changes in the source lead to a full
 * rebuild within a model reset, so views lose their persistent indexes and selection each time.
 */
#include "korvel_widgets/models/unique_proxy_model.h"

#include <QVariant>

UniqueProxyModel::UniqueProxyModel(QObject* parent) : QAbstractProxyModel(parent) {}

void UniqueProxyModel::setKeyRole(int role)
{
    if (role == m_keyRole)
        return;
    m_keyRole = role;
    rebuild();
}

void UniqueProxyModel::setSourceModel(QAbstractItemModel* model)
{
    // The old source is disconnected first, so that its later signals cannot trigger a rebuild of
    // this proxy.
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(model);
    if (model) {
        const auto onChange = [this] { rebuildOnChange(); };
        m_connections = {
            connect(model, &QAbstractItemModel::modelReset, this, onChange),
            connect(model, &QAbstractItemModel::layoutChanged, this, onChange),
            connect(model, &QAbstractItemModel::rowsInserted, this, onChange),
            connect(model, &QAbstractItemModel::rowsRemoved, this, onChange),
            connect(model, &QAbstractItemModel::columnsInserted, this, onChange),
            connect(model, &QAbstractItemModel::columnsRemoved, this, onChange),
            connect(model, &QAbstractItemModel::dataChanged, this, onChange),
            connect(model, &QObject::destroyed, this,
                    [this] {
                        // A source that is being destroyed is dropped, which empties both maps
                        // through the rebuild below.
                        setSourceModel(nullptr);
                    }),
        };
    }
    // This runs after the base class has taken the new model, since rebuild() reads sourceModel().
    // It also runs for a null model and whatever the rebuild flag says.
    rebuild();
}

void UniqueProxyModel::rebuildOnChange()
{
    // The flag is read at each signal, so switching it needs no reconnecting. Switching it on does
    // not rebuild by itself; the maps stay as they are until the next change or explicit rebuild.
    if (m_rebuildOnSourceChange)
        rebuild();
}

// Source values A, B, A, C give the proxy rows 0, 1, 0, 2, so proxy row 0 holds the source rows 0
// and 2 and the proxy has three rows.
void UniqueProxyModel::rebuild()
{
    beginResetModel();
    m_sourceToProxy.clear();
    m_proxyToSource.clear();
    if (QAbstractItemModel* source = sourceModel()) {
        std::vector<QVariant> values;
        const int rows = source->rowCount(QModelIndex());
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = source->index(row, m_keyColumn, QModelIndex());
            const QVariant value = index.isValid() ? source->data(index, m_keyRole) : QVariant();
            // The linear search needs nothing but equality of QVariant, at a cost of rows times
            // distinct values. Rows without a valid index share one invalid value and so one proxy
            // row.
            auto found = std::find(values.begin(), values.end(), value);
            if (found == values.end())
                found = values.insert(values.end(), value);
            const int proxyRow = int(found - values.begin());
            m_sourceToProxy[row] = proxyRow;
            m_proxyToSource[proxyRow].insert(row);
        }
    }
    endResetModel();
}

int UniqueProxyModel::rowCount(const QModelIndex& parent) const
{
    // Flat: only the root has rows.
    return parent.isValid() ? 0 : int(m_proxyToSource.size());
}

int UniqueProxyModel::columnCount(const QModelIndex& parent) const
{
    if (!sourceModel() || parent.isValid())
        return 0;
    return sourceModel()->columnCount(QModelIndex());
}

QModelIndex UniqueProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || parent.isValid() || column >= columnCount(parent) || row >= rowCount(parent))
        return {};
    return createIndex(row, column);
}

QModelIndex UniqueProxyModel::parent(const QModelIndex&) const
{
    return {};
}

QModelIndex UniqueProxyModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const auto found = m_sourceToProxy.find(sourceIndex.row());
    if (found == m_sourceToProxy.end())
        return {};
    // Duplicates land on the row of their group: in the example above, source row 2 maps to proxy
    // row 0, and mapping back gives source row 0.
    return index(found->second, sourceIndex.column());
}

QModelIndex UniqueProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    const auto found = m_proxyToSource.find(proxyIndex.row());
    if (found == m_proxyToSource.end() || found->second.empty())
        return {};
    // The set is ordered, so its first element is the lowest source row of the group.
    return sourceModel()->index(*found->second.begin(), proxyIndex.column(), QModelIndex());
}
