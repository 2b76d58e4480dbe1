/*
 * Shows the network model as one sorted row of cards and ties it to the rest of the application.
 * Hovering a card sets or clears the item under the mouse, a right click picks a menu by the
 * card's array, and a click may bring up a page. The view's selection model is replaced by a
 * bridge to the selection manager, so selection runs both ways through that bridge. The same
 * bridge finds the card of an object id when a selected or newly created device has to be scrolled
 * into view.
 */
#include "widgets/properties/network_context_widget.h"

#include <utility>

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>

#include "appengine/plan/item_under_mouse.h"
#include "appengine/services/device_services.h"
#include "appengine/services/editing_context.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "models/network_model.h"
#include "models/network_selection_model_bridge.h"
#include "models/space_filter_models.h"
#include "widgets/item_context_menus.h"
#include "widgets/style/device_item_delegate.h"

NetworkItemView::NetworkItemView(ItemUnderMouse* hover, ContextMenus menus, QWidget* parent)
    : QListView(parent), m_hover(hover), m_menus(std::move(menus))
{
    setObjectName(QStringLiteral("networkItemView"));
    setFlow(QListView::LeftToRight);
    setFrameStyle(QFrame::NoFrame);
    // Without mouse tracking, entered would come only while a button is held down.
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // One row of cards: only the row's length scrolls.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QAbstractItemView::entered, this, &NetworkItemView::onEntered);
    // entered reports cards only. This signal covers the empty part of the strip, so that the last
    // device does not stay marked when the mouse moves off its card.
    connect(this, &QAbstractItemView::viewportEntered, this, [this] {
        if (ItemUnderMouse* hover = m_hover)
            hover->clear();
    });
    connect(this, &QWidget::customContextMenuRequested, this, &NetworkItemView::onContextMenuRequested);
}

void NetworkItemView::onEntered(const QModelIndex& index)
{
    ItemUnderMouse* hover = m_hover;
    if (!hover)
        return;
    // A controller card takes the other branch and clears the mark left by a device card the mouse
    // came from.
    if (index.data(NetworkModel::ArrayRole).toUInt() == uint(NetworkModel::REMOTE_DEVICE_ARRAY))
        hover->setRemoteDevice(Archive::ObjectId(index.data(NetworkModel::ObjectRole).toUInt()));
    else
        hover->clear();
}

void NetworkItemView::onContextMenuRequested(const QPoint& position)
{
    // For a scroll area the requested position is in viewport coordinates, which is what indexAt
    // expects; the mapping to the screen must go through the viewport for the same reason.
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return;
    const QPoint global = viewport()->mapToGlobal(position);
    // The menus act on the selection, which the press has already made.
    switch (index.data(NetworkModel::ArrayRole).toUInt()) {
    // Either menu may be left unset, and calling an empty std::function would throw, so each is
    // tested first.
    case uint(NetworkModel::REMOTE_DEVICE_ARRAY):
        if (m_menus.devices)
            m_menus.devices(global);
        break;
    case uint(NetworkModel::CONTROLLER_ARRAY):
        if (m_menus.controller)
            m_menus.controller(global);
        break;
    default: break;
    }
}

NetworkContextWidget::NetworkContextWidget(const EditingContext& editing, const DeviceServices& devices,
                                           ItemUnderMouse* hover, NetworkItemView::ContextMenus menus,
                                           std::function<void()> showPage, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("networkContextWidget"));
    // By space, then type, then number.
    m_sort = new SpaceChildSortModel(this);
    m_sort->setFirstRole(NetworkModel::SpaceOrderRole);
    m_sort->setSecondRole(NetworkModel::HardwareTypeRole);
    m_sort->setThirdRole(NetworkModel::DeviceNumberRole);
    // Keeps the order right as devices are added or changed. It takes effect only once a sort
    // column is set, which the call to sort below does.
    m_sort->setDynamicSortFilter(true);
    m_sort->setSourceModel(devices.networkModel());
    m_sort->sort(0, Qt::AscendingOrder);

    m_view = new NetworkItemView(hover, std::move(menus), this);
    m_view->setModel(m_sort);
    m_bridge = new NetworkSelectionModelBridge(*devices.networkModel(), *editing.selectionManager(), m_sort, m_view);
    // setModel gave the view a selection model of its own, and setSelectionModel does not delete
    // the one it replaces. It is fetched before the swap and disposed of afterwards. The bridge
    // must be set after setModel, which would otherwise replace it again.
    QItemSelectionModel* own = m_view->selectionModel();
    m_view->setSelectionModel(m_bridge);
    if (own)
        own->deleteLater();
    m_delegate = new DeviceItemDelegate(m_view);
    m_delegate->loadDeviceImages();
    m_view->setItemDelegate(m_delegate);
    // With no function given nothing is connected, and a click just selects. The lambda holds its
    // own copy, as the parameter ends with the constructor.
    if (showPage) {
        // The selection follows the press; the page is shown once the card is clicked.
        connect(m_view, &QAbstractItemView::clicked, this, [showPage](const QModelIndex& index) {
            if (index.isValid())
                showPage();
        });
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
}

void NetworkContextWidget::selectFromManager(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    m_bridge->onSelectionChanged(deselected, selected);
}

void NetworkContextWidget::scrollToSelection(const IdChangeSet& selected)
{
    selected.forArray(NetworkModel::REMOTE_DEVICE_ARRAY, [this](const IdChangeSet::Bits& bits) {
        // The position of a bit is the object id, so this is the lowest selected id and not the
        // leftmost card: with bits 3 and 7 set, device 3 is scrolled to even if 7 is sorted before
        // it.
        const size_t first = bits.find_first();
        scrollToDevice(first == IdChangeSet::Bits::npos ? Archive::INVALID_OBJECT : Archive::ObjectId(first));
    });
}

void NetworkContextWidget::objectCreated(const ArchiveObjectEvent& event)
{
    if (event.arrayId != NetworkModel::REMOTE_DEVICE_ARRAY)
        return;
    // The lowest id stands for the whole event here as well. An event without ids must stop at the
    // test below, or npos would be cast to an object id.
    const size_t first = event.objectIds.find_first();
    if (first != boost::dynamic_bitset<>::npos)
        scrollToDevice(Archive::ObjectId(first));
}

void NetworkContextWidget::scrollToDevice(Archive::ObjectId id)
{
    // Public on the bridge's base: the view asks it for rows as the selection does.
    SelectionModelBridge* bridge = m_bridge;
    const QModelIndex index = bridge->indexForObject(NetworkModel::REMOTE_DEVICE_ARRAY, id);
    // An id without a card leaves the strip where it is. EnsureVisible also leaves it alone when
    // the card is already in view.
    if (index.isValid())
        m_view->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void NetworkContextWidget::changeEvent(QEvent* event)
{
    // The images are loaded again when the style changes; the event still goes on to QWidget for
    // its normal handling.
    if (event->type() == QEvent::StyleChange)
        m_delegate->loadDeviceImages();
    QWidget::changeEvent(event);
}

NetworkItemView::ContextMenus NetworkItemView::ContextMenus::of(ItemContextMenus& menus)
{
    // The callbacks keep this address and no copy, so the menus must outlive every view that holds
    // the result.
    ItemContextMenus* owner = &menus;
    return ContextMenus{
        .devices = [owner](const QPoint& position) { owner->execContextMenu(position); },
        .controller = [owner](const QPoint& position) { owner->showControllerContextMenu(position); },
    };
}
