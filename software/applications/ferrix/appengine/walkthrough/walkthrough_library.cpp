/*
 * Holds the walkthroughs as a flat list model and gives a sorted view over it. Callers address a
 * walkthrough by its id, which is resolved to a row by a linear scan, so ids have to be unique for
 * the later of two to be reachable. When a walkthrough reports a change of availability, the
 * library turns it into dataChanged for that row, and the sorting proxy then compares again
 * through flags().
 */
#include "appengine/walkthrough/walkthrough_library.h"

#include <QCoreApplication>

#include "appengine/walkthrough/walkthrough.h"
#include "core/natural_compare.h"

WalkthroughLibrary::WalkthroughLibrary(std::vector<std::unique_ptr<Walkthrough>> walkthroughs)
{
    // Ownership passes through a raw pointer: release() leaves a null in the argument vector, and
    // add() puts the pointer into a unique_ptr again.
    for (std::unique_ptr<Walkthrough>& walkthrough : walkthroughs)
        add(walkthrough.release());
}

WalkthroughLibrary::~WalkthroughLibrary() = default;

void WalkthroughLibrary::add(Walkthrough* walkthrough)
{
    const QUuid id = walkthrough->id();
    // The id is captured, not the row or the pointer; the row is looked up when the signal
    // arrives.
    connect(walkthrough, &Walkthrough::availabilityChanged, this, [this, id] { onAvailabilityChanged(id); });
    const int row = int(m_walkthroughs.size());
    // The new row's number is the size before the append: with three walkthroughs held, row 3 is
    // announced, and the vector may grow only between the begin and end calls.
    beginInsertRows(QModelIndex(), row, row);
    m_walkthroughs.emplace_back(walkthrough);
    endInsertRows();
}

int WalkthroughLibrary::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_walkthroughs.size());
}

QVariant WalkthroughLibrary::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const Walkthrough& walkthrough = *m_walkthroughs[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return walkthrough.title();
    if (role == IdRole)
        return walkthrough.id();
    if (role == Qt::ToolTipRole && !walkthrough.isAvailable())
        return QCoreApplication::translate("WalkthroughLibrary",
                                           "Open a project that holds what this walkthrough works on, "
                                           "and leave any other mode, to start it");
    return QVariant();
}

Qt::ItemFlags WalkthroughLibrary::flags(const QModelIndex& index) const
{
    // An unavailable walkthrough keeps its row but loses ItemIsEnabled, the flag by which the
    // proxy orders. No row is selectable by these flags.
    Qt::ItemFlags flags = Qt::ItemNeverHasChildren;
    if (checkIndex(index, CheckIndexOption::IndexIsValid) && m_walkthroughs[size_t(index.row())]->isAvailable())
        flags |= Qt::ItemIsEnabled;
    return flags;
}

Walkthrough* WalkthroughLibrary::find(const QUuid& id) const
{
    for (const auto& walkthrough : m_walkthroughs) {
        if (walkthrough->id() == id)
            return walkthrough.get();
    }
    return nullptr;
}

bool WalkthroughLibrary::isAvailable(const QUuid& id) const
{
    const Walkthrough* walkthrough = find(id);
    return walkthrough && walkthrough->isAvailable();
}

WalkthroughSequence* WalkthroughLibrary::createSequence(const QUuid& id) const
{
    Walkthrough* walkthrough = find(id);
    return walkthrough ? walkthrough->createSequence() : nullptr;
}

void WalkthroughLibrary::onAvailabilityChanged(const QUuid& id)
{
    for (size_t row = 0; row < m_walkthroughs.size(); ++row) {
        if (m_walkthroughs[row]->id() == id) {
            const QModelIndex cell = index(int(row));
            // The empty role list means that any role may have changed, which covers the tooltip
            // along with the enabled state.
            emit dataChanged(cell, cell, {});
            return;
        }
    }
}

WalkthroughSortFilterModel::WalkthroughSortFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    // Without this call the proxy has no sort column and would keep the source order, whatever
    // lessThan says.
    sort(0, Qt::AscendingOrder);
}

bool WalkthroughSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const bool leftEnabled = left.flags().testFlag(Qt::ItemIsEnabled);
    const bool rightEnabled = right.flags().testFlag(Qt::ItemIsEnabled);
    // Availability outranks the title: an enabled "Tour 10" comes before a disabled "Tour 2",
    // while two enabled ones compare by title.
    if (leftEnabled != rightEnabled)
        return leftEnabled;
    return naturalCompareStrict(left.data().toString(), right.data().toString()) < 0;
}
