#include "models/zelvo_universe_proxy_model.h"

#include <QtGui/QKeySequence>

#include "appengine/universe_name_cache.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "models/zelvo_universe_owner.h"
#include "output/universe_address.h"
#include "ru_dev/models/universe_model.h"
#include "widgets/action_texts.h"

ZelvoUniverseProxyModel::ZelvoUniverseProxyModel(UniverseNameCache* names, QObject* parent)
    : QIdentityProxyModel(parent)
    , m_names(names)
{
    ZelvoUniverseOwner::registerMetaType();
    m_namesChanged.setSingleShot(true);
    m_namesChanged.setInterval(0);
    connect(&m_namesChanged, &QTimer::timeout, this, &ZelvoUniverseProxyModel::announceNames);
    if (m_names)
        connect(m_names, &UniverseNameCache::universeNameChanged, this, &ZelvoUniverseProxyModel::onUniverseNameChanged);
}

QVariant ZelvoUniverseProxyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !checkIndex(index))
        return {};
    const QModelIndex source = mapToSource(index);
    const auto universeId = Archive::ObjectId(source.data(ObjectIdRole).toUInt());
    switch (role) {
    case Qt::DisplayRole:
        return m_names ? m_names->ownerName(universeId) : QString();
    case Qt::ToolTipRole:
        // Names come from the project; the tool tip is rich text.
        return formatToolTipTable(m_names ? m_names->universeName(universeId).toHtmlEscaped() : QString(),
                                  QKeySequence(), QString());
    case OwnerRole:
        return QVariant::fromValue(ZelvoUniverseOwner::ofUniverse(
            uint16_t(source.data(UniverseModel::KindRole).toUInt()), source.data(UniverseModel::OwnerIdRole).toUInt()));
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

void ZelvoUniverseProxyModel::onUniverseNameChanged(Archive::ObjectId)
{
    if (!m_namesChanged.isActive())
        m_namesChanged.start();
}

void ZelvoUniverseProxyModel::announceNames()
{
    const int rows = rowCount();
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0), {});
}

ZelvoUniverseSortFilterModel::ZelvoUniverseSortFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    ZelvoUniverseOwner::registerMetaType();
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

void ZelvoUniverseSortFilterModel::setOutputType(uint16_t outputType)
{
    if (outputType == m_outputType)
        return;
    m_outputType = outputType;
    invalidateFilter();
}

bool ZelvoUniverseSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_outputType == UniverseAddress::NO_KIND)
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return index.data(UniverseModel::KindRole).toUInt() == m_outputType;
}

bool ZelvoUniverseSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto leftOwner = left.data(ZelvoUniverseProxyModel::OwnerRole).value<ZelvoUniverseOwner>();
    const auto rightOwner = right.data(ZelvoUniverseProxyModel::OwnerRole).value<ZelvoUniverseOwner>();
    if (leftOwner != rightOwner)
        return leftOwner < rightOwner;
    const uint leftKind = uint16_t(left.data(UniverseModel::KindRole).toUInt());
    const uint rightKind = uint16_t(right.data(UniverseModel::KindRole).toUInt());
    if (leftKind != rightKind)
        return leftKind < rightKind;
    return left.data(UniverseModel::NumberRole).toUInt() < right.data(UniverseModel::NumberRole).toUInt();
}
