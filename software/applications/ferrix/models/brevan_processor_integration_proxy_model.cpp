/*
 * Presents the processor table as a one-column list in which at most one row is checked. Rows
 * match the source one to one, and rowCount() and data() read the source live, so the source's
 * change signals are passed on step by step. The check is held as a persistent index, which
 * follows its row when others are inserted or removed. A source reset would lose it, so the serial
 * is remembered before the reset and checked again afterwards.
 */
#include "models/brevan_processor_integration_proxy_model.h"

#include <set>
#include <utility>

#include "models/brevan_processor_integration_model.h"

using SourceModel = BrevanProcessorIntegrationModel;

BrevanProcessorIntegrationProxyModel::BrevanProcessorIntegrationProxyModel(BrevanProcessorIntegrationModel& source,
                                                                           QObject* parent)
    : QAbstractListModel(parent), m_source(source)
{
    connect(&m_source, &QAbstractItemModel::modelAboutToBeReset, this,
            &BrevanProcessorIntegrationProxyModel::onSourceAboutToBeReset);
    connect(&m_source, &QAbstractItemModel::modelReset, this, &BrevanProcessorIntegrationProxyModel::onSourceReset);
    // The begin call must run while the source still has its old rows and the end call once it has
    // the new ones, because rowCount() reads straight from the source.
    connect(&m_source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(&m_source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(&m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &BrevanProcessorIntegrationProxyModel::onSourceRowsAboutToBeRemoved);
    connect(&m_source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&m_source, &QAbstractItemModel::dataChanged, this,
            &BrevanProcessorIntegrationProxyModel::onSourceDataChanged);
}

BrevanProcessorIntegrationProxyModel::~BrevanProcessorIntegrationProxyModel() = default;

QModelIndex BrevanProcessorIntegrationProxyModel::sourceIndex(int row, int column) const
{
    return m_source.index(row, column);
}

int BrevanProcessorIntegrationProxyModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source.rowCount();
}

QVariant BrevanProcessorIntegrationProxyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    const QModelIndex source = sourceIndex(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return tr("Serial ") + source.data(SourceModel::SerialRole).toString();
    case Qt::CheckStateRole:
        // The check lives in this model alone; the source knows nothing of it.
        return int(m_checked.isValid() && m_checked.row() == index.row() ? Qt::Checked : Qt::Unchecked);
    case SerialRole:
        return source.data(SourceModel::SerialRole);
    case ConfiguredRole:
        return source.data(SourceModel::ConfiguredRole);
    case DeviceTypeRole:
        return source.data(SourceModel::DeviceTypeRole);
    case StatusRole:
        // An online row reads as its device type name, a dash and its IP address.
        if (source.data(SourceModel::OnlineRole).toBool()) {
            return sourceIndex(index.row(), SourceModel::DeviceType).data().toString() + QStringLiteral(" - ") +
                   source.data(SourceModel::IpAddressRole).toString();
        }
        return tr("Offline");
    default:
        return {};
    }
}

Qt::ItemFlags BrevanProcessorIntegrationProxyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return m_source.flags(QModelIndex());
    return m_source.flags(sourceIndex(index.row())) | Qt::ItemIsUserCheckable;
}

bool BrevanProcessorIntegrationProxyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !value.isValid())
        return false;
    // Only the two plain states are accepted; a partial check is refused.
    switch (value.toInt()) {
    case Qt::Unchecked:
        return uncheck(index);
    case Qt::Checked:
        return check(index);
    default:
        return false;
    }
}

bool BrevanProcessorIntegrationProxyModel::check(const QModelIndex& index)
{
    // Checking the row that is already checked changes nothing, emits nothing and returns false.
    if (!index.isValid() || index.model() != this || QPersistentModelIndex(index) == m_checked)
        return false;
    // The earlier check is dropped first to keep a single one. Switching therefore emits
    // checkedProcessorChanged twice, the first time with nothing checked.
    if (m_checked.isValid())
        uncheck(m_checked);
    m_checked = index;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit checkedProcessorChanged();
    return true;
}

bool BrevanProcessorIntegrationProxyModel::uncheck(const QModelIndex& index)
{
    if (!index.isValid() || QPersistentModelIndex(index) != m_checked)
        return false;
    // The row is read before the check is cleared, and the check is cleared before the signals, so
    // listeners already see that nothing is checked.
    const QModelIndex former = this->index(m_checked.row(), 0);
    m_checked = QPersistentModelIndex();
    emit dataChanged(former, former, {Qt::CheckStateRole});
    emit checkedProcessorChanged();
    return true;
}

// True means the serial has a row, even if it was checked before and check() did nothing.
bool BrevanProcessorIntegrationProxyModel::checkSerial(const QString& serial)
{
    const int row = m_source.rowOfSerial(serial);
    if (row < 0)
        return false;
    check(index(row, 0));
    return true;
}

QString BrevanProcessorIntegrationProxyModel::checkedSerial() const
{
    return m_checked.isValid() ? m_checked.data(SerialRole).toString() : QString();
}

// 0 stands for no check.
int BrevanProcessorIntegrationProxyModel::checkedDeviceType() const
{
    return m_checked.isValid() ? m_checked.data(DeviceTypeRole).toInt() : 0;
}

void BrevanProcessorIntegrationProxyModel::clearCheck()
{
    if (m_checked.isValid())
        uncheck(m_checked);
}

void BrevanProcessorIntegrationProxyModel::onSourceAboutToBeReset()
{
    if (m_checked.isValid()) {
        // The source still holds its old rows at this point, so the serial can be read. Afterwards
        // the persistent index would be invalid.
        m_rememberedSerial = checkedSerial();
        uncheck(m_checked);
    }
    beginResetModel();
}

void BrevanProcessorIntegrationProxyModel::onSourceReset()
{
    endResetModel();
    if (!m_rememberedSerial.isNull()) {
        // Emptying the member here stops a later reset from bringing back an old choice. If the
        // serial no longer has a row, nothing is checked.
        const QString serial = std::exchange(m_rememberedSerial, QString());
        checkSerial(serial);
    }
}

void BrevanProcessorIntegrationProxyModel::onSourceRowsAboutToBeRemoved(const QModelIndex&, int first, int last)
{
    // Unchecking comes before the removal starts, while the row can still be announced. Left to
    // the removal, the index would turn invalid without checkedProcessorChanged.
    if (m_checked.isValid() && m_checked.row() >= first && m_checked.row() <= last)
        uncheck(m_checked);
    beginRemoveRows({}, first, last);
}

void BrevanProcessorIntegrationProxyModel::onSourceDataChanged(const QModelIndex& topLeft,
                                                               const QModelIndex& bottomRight, const QList<int>& roles)
{
    // A set, because several source roles can lead to one role here: a new address and a new
    // online state both give StatusRole once.
    std::set<int> mapped;
    for (const int role : roles) {
        switch (role) {
        case SourceModel::SerialRole:
            mapped.insert({Qt::DisplayRole, SerialRole});
            break;
        case SourceModel::MacAddressRole:
        case SourceModel::IpAddressRole:
        case SourceModel::OnlineRole:
            mapped.insert(StatusRole);
            break;
        case SourceModel::ConfiguredRole:
            mapped.insert({Qt::DisplayRole, ConfiguredRole});
            break;
        default:
            break;
        }
    }
    // The source's columns collapse to column 0. When no role was mapped, as for a firmware change
    // alone, the list is empty, which Qt takes to mean that all roles may have changed.
    emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), 0), QList<int>(mapped.begin(), mapped.end()));
}
