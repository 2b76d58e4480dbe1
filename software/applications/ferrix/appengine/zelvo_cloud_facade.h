#pragma once

#include <functional>
#include <memory>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QIcon>

class CloudConnection;
class CloudDeviceDiscovery;
class NodeController;
class QAction;
class ZelvoPreferences;

namespace Archive {
class ObjectChangeSignal;
} // namespace Archive

// The user interface's one view of the remote site: its own copy of the current project's
// connection, the device discovery for it, the "Configure remote site..." action whose
// icon shows the connection state, and the preference whether an uploaded project goes on
// to the controller at once. The engine drives it on activation, deactivation and every
// change of the project's connection object. GUI thread only.
class ZelvoCloudFacade : public QObject
{
    Q_OBJECT

public:
    // The feature that offers the remote site, and the preference of the transfer.
    static constexpr int32_t REMOTE_SITE_FEATURE = 37;
    static constexpr uint TRANSFER_PREFERENCE = 11;

    // The controller table is handed the remote site's controllers; the preferences keep
    // the transfer choice. Neither is owned.
    ZelvoCloudFacade(NodeController* nodeController, ZelvoPreferences* preferences);
    ~ZelvoCloudFacade() override;

    void updateAvailability();
    void setProjectConnection(const Archive::ObjectChangeSignal& change);
    void disconnect();
    bool isConnectedToSite() const;
    QString siteName(const QString& siteId) const;
    bool transferProjectAfterUpload() const;
    void setTransferProjectAfterUpload(bool transfer);
    void loadIcons();
    void retranslate();

    QAction* action() const { return m_action; }
    // Null while no project connection is loaded.
    const std::shared_ptr<CloudConnection>& connection() const { return m_connection; }
    CloudDeviceDiscovery* discovery() const { return m_discovery.get(); }

    // The configuration helper belongs to the helper framework, which hands the facade the
    // way to run it modally; the action does nothing until then.
    void setConfigureHelperRunner(std::function<void()> runner) { m_helperRunner = std::move(runner); }

signals:
    void connectedToSiteChanged(bool connected);

private:
    void openConfigureCloudHelper();
    void loadProjectConnection();
    void rebuildDiscovery();
    void updateIcon();
    static bool hasSite(const CloudConnection* connection);

    NodeController* m_nodeController;
    ZelvoPreferences* m_preferences;
    QAction* m_action;
    QIcon m_connectedIcon;
    QIcon m_notAuthenticatedIcon;
    QIcon m_notConfiguredIcon;
    std::shared_ptr<CloudConnection> m_connection;
    std::unique_ptr<CloudDeviceDiscovery> m_discovery;
    std::function<void()> m_helperRunner;
};
