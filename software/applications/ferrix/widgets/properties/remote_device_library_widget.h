#pragma once

#include <cstdint>

#include "appengine/services/editing_context.h"
#include "korvel_widgets/widgets/proxy_widget.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"

class QModelIndex;
class QStandardItemModel;
class StationPainter;

// The painter pane's list of the remote-device types a project can add by hand: the DALI
// gateway and the DMX node. A click on a row adds one device of that type as one undoable
// command; rows are never selected, edited or dragged.
class RemoteDeviceLibraryWidget : public ProxyWidget<ShrinkWrappedListView>
{
    Q_OBJECT

public:
    // The station painter, when there is one, is disarmed before a device is added.
    RemoteDeviceLibraryWidget(const EditingContext& editing, StationPainter* stationPainter, QWidget* parent = nullptr);

    ShrinkWrappedListView* view() const { return widget(); }
    QStandardItemModel* model() const { return m_model; }

    // What a click on the row does.
    void activate(const QModelIndex& index);

    // What a device of the type is, for the tool tip of its row.
    static QString toolTip(uint8_t type);

private:
    EditingContext m_editing;
    StationPainter* m_stationPainter;
    QStandardItemModel* m_model;
};
