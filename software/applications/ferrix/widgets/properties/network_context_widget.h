#pragma once

#include <functional>

#include <QtWidgets/QListView>
#include <QtWidgets/QWidget>

#include "archive/archive_ids.h"

class ArchiveObjectEvent;
class DeviceItemDelegate;
class DeviceServices;
class EditingContext;
class IdChangeSet;
class ItemContextMenus;
class ItemUnderMouse;
class NetworkSelectionModelBridge;
class SpaceChildSortModel;

// The strip of controller and device cards: hovering a device card marks the device on
// the canvas, and a right click opens the menu of the controller or of the devices.
class NetworkItemView : public QListView
{
    Q_OBJECT

public:
    // The menus of the selected devices and of the controller, each at a screen point.
    struct ContextMenus
    {
        std::function<void(const QPoint& screenPosition)> devices;
        std::function<void(const QPoint& screenPosition)> controller;

        // The cards open the items' own menus, as the canvas does.
        static ContextMenus of(ItemContextMenus& menus);
    };

    // The hovered device is marked in the item under the mouse (may be null).
    NetworkItemView(ItemUnderMouse* hover, ContextMenus menus, QWidget* parent = nullptr);

    // The hover and the menu of the row; public so that tests can drive them.
    void onEntered(const QModelIndex& index);
    void onContextMenuRequested(const QPoint& position);

private:
    ItemUnderMouse* m_hover;
    ContextMenus m_menus;
};

// The Network tab below the canvas: the project's controller and remote devices as one
// sorted strip of cards whose selection is the application's selection.
class NetworkContextWidget : public QWidget
{
    Q_OBJECT

public:
    // The strip lists the devices bundle's network model and selects through the editing
    // context's selection. A click on a card also runs showPage (may be empty), which brings
    // the pane of the selection's page into view, so that the click shows the card's page.
    NetworkContextWidget(const EditingContext& editing, const DeviceServices& devices, ItemUnderMouse* hover,
                         NetworkItemView::ContextMenus menus, std::function<void()> showPage = {},
                         QWidget* parent = nullptr);

    // The view's selection is rebuilt from the selection manager's change.
    void selectFromManager(const IdChangeSet& deselected, const IdChangeSet& selected);
    // After remote devices were selected, the first of them is scrolled into view.
    void scrollToSelection(const IdChangeSet& selected);
    // A remote device just created (a station brings one) is scrolled into view, the
    // first of them when a command made several; objects of other arrays are ignored.
    void objectCreated(const ArchiveObjectEvent& event);

    NetworkItemView* view() const { return m_view; }
    SpaceChildSortModel* sortModel() const { return m_sort; }
    NetworkSelectionModelBridge* bridge() const { return m_bridge; }
    DeviceItemDelegate* delegate() const { return m_delegate; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void scrollToDevice(Archive::ObjectId id);

    SpaceChildSortModel* m_sort;
    NetworkItemView* m_view;
    NetworkSelectionModelBridge* m_bridge;
    DeviceItemDelegate* m_delegate;
};
