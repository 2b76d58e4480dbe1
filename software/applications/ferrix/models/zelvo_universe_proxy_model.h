#pragma once

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QTimer>

#include "archive/archive_ids.h"

class UniverseNameCache;

// The application's universe list over the UniverseModel: rows named by their short name
// from the universe name cache, with the full name as the tool tip and the group each
// universe belongs to (a ZelvoUniverseOwner) in OwnerRole. A burst of name changes is
// announced once per pass of the event loop. GUI thread only.
class ZelvoUniverseProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    static constexpr int OwnerRole = Qt::UserRole + 11; // 267

    explicit ZelvoUniverseProxyModel(UniverseNameCache* names, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void onUniverseNameChanged(Archive::ObjectId universeId);
    void announceNames();

    UniverseNameCache* m_names;
    QTimer m_namesChanged;
};

// Universe lists grouped by owner: sorted by owner, then by address kind, then by number,
// and optionally narrowed to one address kind.
class ZelvoUniverseSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ZelvoUniverseSortFilterModel(QObject* parent = nullptr);

    // 0 (the initial value) shows every universe, any other address kind only its own.
    void setOutputType(uint16_t outputType);
    uint16_t outputType() const { return m_outputType; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    uint16_t m_outputType = 0;
};
