/*
 * Lists the remote-device types that can be added by hand and turns a click on a row into an
 * undoable creation command. The constructor stores each type's code in its row under
 * Qt::UserRole, and activate reads it back from there, so the two must agree on role and number
 * type. The editing context is kept as a copy, while the station painter is a plain pointer that
 * may be null.
 */
#include "widgets/properties/remote_device_library_widget.h"

#include <QtGui/QStandardItemModel>

#include "canvas/station_painter.h"
#include "commands/remote_device_commands.h"
#include "device_types/device_model.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "widgets/style/card_style.h"
#include "widgets/style/zelvo_item_delegate.h"

RemoteDeviceLibraryWidget::RemoteDeviceLibraryWidget(const EditingContext& editing, StationPainter* stationPainter,
                                                     QWidget* parent)
    : ProxyWidget<ShrinkWrappedListView>(parent)
    , m_editing(editing)
    , m_stationPainter(stationPainter)
    , m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("remoteDeviceLibraryWidget"));
    for (const HardwareType type :
         {CreateRemoteDeviceCommand::DALI_GATEWAY_MODEL, CreateRemoteDeviceCommand::DMX_NODE_MODEL}) {
        auto* item = new QStandardItem(hardwareTypeName(type, OWN_EDITION));
        item->setData(QVariant::fromValue(uint(type)), Qt::UserRole);
        item->setToolTip(toolTip(type));
        // A click adds a device; there is nothing to select, edit or drag.
        item->setFlags(Qt::ItemIsEnabled);
        // The model takes ownership of the item.
        m_model->appendRow(item);
    }

    ShrinkWrappedListView* list = view();
    list->setMouseTracking(true);
    list->setFrameStyle(0);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFlexibleOrientations(Qt::Vertical);
    auto* delegate = new ZelvoItemDelegate(list);
    delegate->card.kind = CardStyle::Row;
    list->setItemDelegate(delegate);
    list->setModel(m_model);
    connect(list, &QAbstractItemView::clicked, this, &RemoteDeviceLibraryWidget::activate);
}

QString RemoteDeviceLibraryWidget::toolTip(uint8_t type)
{
    // A model name says little to someone who has not met the hardware: what it does.
    const int dmx = deviceModelDmxPortCount(type);
    // The port count is asked before the gateway is tested, so a type with DMX ports gets the
    // first sentence whatever its code. %n becomes the count and also selects the plural form in a
    // translation. Types that fit neither test get the general sentence at the end.
    if (dmx > 0)
        return tr("A network node that sends the controller's output to %n DMX line(s)", nullptr, dmx);
    if (type == CreateRemoteDeviceCommand::DALI_GATEWAY_MODEL)
        return tr("A network gateway through which the controller drives DALI lights");
    return tr("A device the controller reaches over the network");
}

void RemoteDeviceLibraryWidget::activate(const QModelIndex& index)
{
    // A station armed for placing would otherwise still be placed at the next click.
    if (m_stationPainter)
        m_stationPainter->deactivate();
    bool ok = false;
    const uint value = index.data(Qt::UserRole).toUInt(&ok);
    // A row whose role holds no number gives type 0. The rows made in the constructor hold a
    // HardwareType code, which is narrowed here to the width the command takes.
    const uint8_t type = ok ? uint8_t(value) : 0;
    m_editing.undoManager()->push(new CreateRemoteDeviceCommand(type, m_editing));
}
