#include "widgets/patch/patch_universe_list_view.h"

#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include "appengine/services/device_services.h"
#include "appengine/zelvo_mime_data.h"
#include "appengine/zelvo_selection_manager.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "models/patch_model.h"
#include "models/zelvo_universe_proxy_model.h"
#include "widgets/patch/zelvo_universe_patch_model.h"
#include "widgets/style/grouped_universe_item_delegate.h"

PatchUniverseListView::PatchUniverseListView(const EditingContext& editing, const DeviceServices& devices,
                                             FixturePainter* painter, QWidget* parent)
    : GroupingListView(parent)
    , m_editing(editing)
    , m_sortModel(new ZelvoUniverseSortFilterModel(this))
    , m_patchModel(new ZelvoUniversePatchModel(painter, this))
{
    setObjectName(QStringLiteral("patchUniverseList"));
    // The engine's universe list carries the owner groups and the names.
    m_sortModel->setSourceModel(devices.universeProxyModel());
    m_sortModel->sort(0);
    m_patchModel->setSourceModel(m_sortModel);
    setModel(m_patchModel);

    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setGroupRole(GROUP_ROLE);
    setItemDelegate(new GroupedUniverseItemDelegate(this));

    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(HOVER_DELAY);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        if (selected.size() == 1)
            selectUniverseOf(selected.front());
    });
    connect(devices.patchModel(), &PatchModel::universeChanged, this, &PatchUniverseListView::onUniverseChanged);
    connect(&m_hoverTimer, &QTimer::timeout, this, &PatchUniverseListView::switchToHoveredUniverse);
    // Any change of the rows may change the widest name or the grouping.
    const auto remeasure = [this] { m_fittingWidth = -1; };
    connect(m_patchModel, &QAbstractItemModel::rowsInserted, this, remeasure);
    connect(m_patchModel, &QAbstractItemModel::rowsRemoved, this, remeasure);
    connect(m_patchModel, &QAbstractItemModel::rowsMoved, this, remeasure);
    connect(m_patchModel, &QAbstractItemModel::modelReset, this, remeasure);
    connect(m_patchModel, &QAbstractItemModel::layoutChanged, this, remeasure);
    connect(m_patchModel, &QAbstractItemModel::dataChanged, this, remeasure);
    onUniverseChanged(devices.patchModel()->universeId());
}

void PatchUniverseListView::selectUniverseOf(const QModelIndex& index)
{
    const auto universe = Archive::ObjectId(index.data(UNIVERSE_INDEX_ROLE).toUInt());
    m_editing.selectionManager()->selectUniverse(universe, SelectionManager::SelectExclusive);
}

void PatchUniverseListView::onUniverseChanged(Archive::ObjectId universeId)
{
    const QModelIndex index = ArchiveObjectModel::indexForObject(model(), universeId);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

int PatchUniverseListView::fittingWidth() const
{
    if (m_fittingWidth < 0)
        m_fittingWidth = measureFittingWidth();
    return m_fittingWidth;
}

bool PatchUniverseListView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
    case QEvent::ScreenChangeInternal:
        m_fittingWidth = -1;
        break;
    default:
        break;
    }
    return GroupingListView::event(event);
}

int PatchUniverseListView::measureFittingWidth() const
{
    auto* delegate = qobject_cast<GroupedUniverseItemDelegate*>(itemDelegate());
    int widest = 0;
    for (int row = 0; delegate && row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, 0);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        if (option.rect.isEmpty())
            option.rect = QRect(0, 0, viewport()->width(), sizeHintForRow(row));
        option.state.setFlag(QStyle::State_Sibling, isGrouped());
        widest = std::max(widest, delegate->fullWidth(option, index));
    }
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return widest + scrollBar + 2 * frameWidth();
}

void PatchUniverseListView::switchToHoveredUniverse()
{
    if (m_hoveredDropIndex.isValid())
        selectUniverseOf(m_hoveredDropIndex);
    m_hoveredDropIndex = QPersistentModelIndex();
}

void PatchUniverseListView::forceHoverSwitch()
{
    if (!m_hoverTimer.isActive())
        return;
    m_hoverTimer.stop();
    switchToHoveredUniverse();
}

void PatchUniverseListView::forgetHover()
{
    m_hoverTimer.stop();
    m_hoveredDropIndex = QPersistentModelIndex();
}

void PatchUniverseListView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    const bool fixtures = data
                          && (data->hasFormat(QLatin1String(ZelvoMimeTypes::FixtureId))
                              || data->hasFormat(QLatin1String(ZelvoMimeTypes::FixtureInstanceSelection))
                              || data->hasFormat(QLatin1String(ZelvoMimeTypes::FixtureType)));
    event->setAccepted(fixtures);
}

void PatchUniverseListView::dragMoveEvent(QDragMoveEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && (index.flags() & Qt::ItemIsEnabled) && !selectionModel()->isSelected(index)) {
        m_hoveredDropIndex = index;
        m_hoverTimer.start();
    }
    GroupingListView::dragMoveEvent(event);
}

void PatchUniverseListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    forgetHover();
    GroupingListView::dragLeaveEvent(event);
}

void PatchUniverseListView::dropEvent(QDropEvent* event)
{
    forgetHover();
    GroupingListView::dropEvent(event);
}
