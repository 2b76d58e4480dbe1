/*
 * Lists the library's station models in a sorted view that arms or disarms the painter on a click
 * and hands it a model's key on a drag. A row is identified by its key, which is read through the
 * proxy, so no index has to be mapped back to the source model. The painter alone holds which
 * model is armed: the view and the delegate read its key when they need it, and its change signal
 * repaints the rows.
 */
#include "widgets/station_library_widget.h"

#include <QtCore/QUuid>
#include <QtWidgets/QVBoxLayout>

#include "canvas/station_painter.h"
#include "models/station_library.h"
#include "models/station_library_model.h"

namespace station_library_widget_detail {

QUuid keyOf(const QModelIndex& index)
{
    return index.data(StationLibraryModel::KEY_ROLE).toUuid();
}

} // namespace station_library_widget_detail

using station_library_widget_detail::keyOf;

Qt::ItemFlags StationLibraryProxyModel::flags(const QModelIndex& index) const
{
    // An invalid index stands for the space outside the rows; it keeps its base flags and so gains
    // no drag.
    if (!index.isValid())
        return QSortFilterProxyModel::flags(index);
    return QSortFilterProxyModel::flags(index) | Qt::ItemIsDragEnabled;
}

StationLibraryDelegate::StationLibraryDelegate(StationPainter* painter, QObject* parent)
    : ZelvoItemDelegate(parent), m_painter(painter)
{
}

void StationLibraryDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    ZelvoItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
    // The painter's model alone marks a row; the view never selects.
    option->state &= ~QStyle::State_Selected;
    // A row without a key gives a null key too, so without the null test it would be drawn
    // selected while the painter holds no model.
    if (m_painter && !m_painter->stationModelKey().isNull() && m_painter->stationModelKey() == keyOf(index))
        option->state |= QStyle::State_Selected;
}

void StationLibraryDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    ZelvoItemDelegate::updateStyleOption(card, index);
    // One line per model: the rows are names only.
    card.kind = CardStyle::Row;
}

StationLibraryView::StationLibraryView(StationPainter* painter, QWidget* parent)
    : PainterLibraryView(parent), m_painter(painter)
{
    // The armed model's row follows the painter, whoever armed it.
    if (m_painter)
        connect(m_painter, &StationPainter::stationModelKeyChanged, viewport(), qOverload<>(&QWidget::update));
}

void StationLibraryView::itemClicked(const QModelIndex& index)
{
    if (!index.isValid() || !m_painter)
        return;
    const QUuid key = keyOf(index);
    // Compared with the painter's key at the time of the click: with A armed, a click on A disarms
    // it, while a click on B goes straight to B.
    if (key == m_painter->stationModelKey())
        m_painter->deactivate();
    else
        m_painter->selectModel(key);
}

void StationLibraryView::startItemDrag(const QModelIndex& index)
{
    if (m_painter && index.isValid())
        m_painter->startDrag(keyOf(index), this);
}

StationLibraryWidget::StationLibraryWidget(StationLibrary* library, StationPainter* painter, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stationLibraryWidget"));
    auto* proxy = new StationLibraryProxyModel(this);
    if (library)
        proxy->setSourceModel(library->model());
    // Keeps the order as rows are added or renamed later, without another call of sort.
    proxy->setDynamicSortFilter(true);
    proxy->sort(0, Qt::AscendingOrder);

    m_view = new StationLibraryView(painter, this);
    m_view->setObjectName(QStringLiteral("stationLibraryView"));
    // A view does not own its delegate, so this widget is the parent that destroys it.
    m_view->setItemDelegate(new StationLibraryDelegate(painter, this));
    m_view->setModel(proxy);
    // The list follows its rows in height only; across, it takes the page's width like the
    // cards above it.
    m_view->setSizePolicy(QSizePolicy::Expanding, m_view->sizePolicy().verticalPolicy());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void StationLibraryWidget::scrollToTop()
{
    m_view->scrollToTop();
}
