#pragma once

#include <memory>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QUuid>

class Walkthrough;
class WalkthroughSequence;

// Every walkthrough the user can start, one row each in a fixed order: the title as
// display text, the id under Qt::UserRole + 1, enabled while the walkthrough can run.
class WalkthroughLibrary : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int IdRole = Qt::UserRole + 1;

    // Takes the walkthroughs over, in their row order; the engine's are the guidance
    // walkthroughs (libraryWalkthroughs).
    explicit WalkthroughLibrary(std::vector<std::unique_ptr<Walkthrough>> walkthroughs);
    ~WalkthroughLibrary() override;

    // Takes the walkthrough over and appends it.
    void add(Walkthrough* walkthrough);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // False when no walkthrough has the id.
    bool isAvailable(const QUuid& id) const;
    // A new run owned by the caller; none for an unknown or unavailable walkthrough.
    WalkthroughSequence* createSequence(const QUuid& id) const;

private:
    Walkthrough* find(const QUuid& id) const;
    void onAvailabilityChanged(const QUuid& id);

    std::vector<std::unique_ptr<Walkthrough>> m_walkthroughs;
};

// The library for display: available walkthroughs first, then by title in natural order.
class WalkthroughSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit WalkthroughSortFilterModel(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
