#pragma once

#include <functional>

#include <QtCore/QObject>

#include "archive/archive_ids.h"
#include "output/node_key.h"

class NodeController;
class NodeWatcher;
class QAction;
class QIcon;
class SelectionManager;

// The application-wide front end of the identify beacon. At most one beacon is on, and
// always at the node selected in the controller table: turning a beacon on moves the
// selection there. GUI thread only.
class NodeBeacon : public QObject
{
    Q_OBJECT

public:
    explicit NodeBeacon(NodeController* controller, QObject* parent = nullptr);

    bool isBeaconOn(const NodeKey& key) const;
    // A null key never switches a beacon on; switching off a node that is not selected
    // still selects it.
    void setBeacon(const NodeKey& key, bool on);
    void turnOff();

signals:
    void nodeBeaconChanged(const NodeKey& nodeKey, bool on);

private:
    NodeController* m_controller;
};

// The checkable "Beacon" action of the main window, for the controller or remote device
// selected in the project.
class SelectedNodeBeacon : public QObject
{
    Q_OBJECT

public:
    SelectedNodeBeacon(NodeBeacon* nodeBeacon, NodeController* controller, SelectionManager* selection,
                       QObject* parent = nullptr);
    ~SelectedNodeBeacon() override;

    QAction* action() const { return m_action; }
    const NodeKey& watchedKey() const;

    // Called by the application engine when the selection changes, and after edits of
    // controllers and remote devices.
    void onSelectionChanged();
    void onControllerChanged();
    void onRemoteDevicesChanged();
    void retranslate();
    // The program's theme names its drawings; this library only knows the name.
    using ThemeIconLookup = std::function<QIcon(const QString& name)>;
    // The themed "beacon" icon; called whenever the theme changes.
    void updateIcon(const ThemeIconLookup& themeIcon);

private:
    void onNodeBeaconChanged(const NodeKey& key, bool on);
    void onNodeChanged();
    NodeKey selectedNodeKey() const;
    void follow(const NodeKey& key);

    NodeBeacon* m_nodeBeacon;
    NodeController* m_controller;
    SelectionManager* m_selection;
    Archive::ObjectId m_objectId = Archive::INVALID_OBJECT;
    Archive::ArrayId m_arrayId = -1;
    NodeWatcher* m_watcher;
    QAction* m_action;
};
