#pragma once

#include <vector>

#include <QtCore/QAbstractProxyModel>

// A list that shows every row of its source followed by rows of its own, each carrying one
// value of Entry: a device list with the station's own screen after it, a space list with
// an "All" row. Source rows keep their data and flags; the data of an appended row is the
// subclass's (appendedData), its flags are selectable and enabled. Source rows map one to
// one; source changes are passed on, so appended rows stay after them.
template <typename Entry>
class AppendProxyModel : public QAbstractProxyModel
{
public:
    explicit AppendProxyModel(QObject* parent = nullptr) : QAbstractProxyModel(parent) {}

    void setSourceModel(QAbstractItemModel* source) override
    {
        beginResetModel();
        for (const QMetaObject::Connection& connection : m_sourceConnections)
            QObject::disconnect(connection);
        m_sourceConnections.clear();
        QAbstractProxyModel::setSourceModel(source);
        if (source)
            forwardSourceSignals(source);
        endResetModel();
    }

    int sourceRowCount() const { return sourceModel() ? sourceModel()->rowCount() : 0; }
    int appendedCount() const { return static_cast<int>(m_entries.size()); }
    // Null for a row that is not an appended one.
    const Entry* appendedEntry(int row) const
    {
        const int appended = row - sourceRowCount();
        return appended >= 0 && appended < appendedCount() ? &m_entries[static_cast<size_t>(appended)] : nullptr;
    }

    void appendEntry(Entry entry)
    {
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        m_entries.push_back(std::move(entry));
        endInsertRows();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : sourceRowCount() + appendedCount();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.isValid())
            return 0;
        return sourceModel() ? std::max(sourceModel()->columnCount(), 1) : 1;
    }
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return {};
        return createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override
    {
        return !parent.isValid() && rowCount() > 0;
    }

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override
    {
        if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.row() >= sourceRowCount())
            return {};
        return sourceModel()->index(proxyIndex.row(), proxyIndex.column());
    }
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override
    {
        if (!sourceIndex.isValid() || sourceIndex.parent().isValid())
            return {};
        return index(sourceIndex.row(), sourceIndex.column());
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        if (appendedEntry(index.row()))
            return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        return QAbstractProxyModel::flags(index);
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, QAbstractItemModel::CheckIndexOption::IndexIsValid))
            return {};
        if (const Entry* entry = appendedEntry(index.row()))
            return appendedData(*entry, role);
        return QAbstractProxyModel::data(index, role);
    }

protected:
    virtual QVariant appendedData(const Entry& entry, int role) const = 0;

private:
    // The source's rows come first, so its row numbers are the proxy's.
    void forwardSourceSignals(QAbstractItemModel* source)
    {
        auto& c = m_sourceConnections;
        c.push_back(QObject::connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                     [this](const QModelIndex& parent, int first, int last) {
                                         if (!parent.isValid())
                                             beginInsertRows(QModelIndex(), first, last);
                                     }));
        c.push_back(QObject::connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
            if (!parent.isValid())
                endInsertRows();
        }));
        c.push_back(QObject::connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                     [this](const QModelIndex& parent, int first, int last) {
                                         if (!parent.isValid())
                                             beginRemoveRows(QModelIndex(), first, last);
                                     }));
        c.push_back(QObject::connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent) {
            if (!parent.isValid())
                endRemoveRows();
        }));
        c.push_back(QObject::connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); }));
        c.push_back(QObject::connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); }));
        c.push_back(QObject::connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                                     [this] { emit layoutAboutToBeChanged(); }));
        c.push_back(QObject::connect(source, &QAbstractItemModel::layoutChanged, this, [this] { emit layoutChanged(); }));
        c.push_back(QObject::connect(source, &QAbstractItemModel::dataChanged, this,
                                     [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                            const QList<int>& roles) {
                                         emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
                                     }));
    }

    std::vector<Entry> m_entries;
    std::vector<QMetaObject::Connection> m_sourceConnections;
};
