/*
 * Keeps the user interface's cloud state in step with the project: it loads or replaces the
 * connection, rebuilds the device discovery on top of it, picks the action's icon and then
 * announces whether a site is connected. The discovery holds a plain pointer to the connection, so
 * each path that drops a connection first drops or replaces the discovery. Listeners are told
 * last, when connection, discovery and icon already agree.
 */
#include "appengine/zelvo_cloud_facade.h"

#include <QtGui/QAction>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/zelvo_preferences.h"
#include "archive/change_signal.h"
#include "archive/typed_access.h"
#include "cloud/cloud_connection.h"
#include "cloud/cloud_device_discovery.h"
#include "cloud/project_cloud_connection.h"
#include "project/gui_features.h"
#include "project/project_properties.h"
#include "widgets/action_texts.h"

ZelvoCloudFacade::ZelvoCloudFacade(NodeController* nodeController, ZelvoPreferences* preferences)
    : m_nodeController(nodeController),
      m_preferences(preferences),
      m_action(new QAction(this))
{
    connect(m_action, &QAction::triggered, this, &ZelvoCloudFacade::openConfigureCloudHelper);
    // The action has its texts from the start, not only after the first language change.
    retranslate();
}

ZelvoCloudFacade::~ZelvoCloudFacade()
{
    // The discovery uses the connection; it goes first.
    m_discovery.reset();
}

bool ZelvoCloudFacade::hasSite(const CloudConnection* connection)
{
    // A missing connection counts as not connected, so callers pass their pointer without checking
    // it.
    return connection && connection->isConnectedToSite();
}

void ZelvoCloudFacade::updateAvailability()
{
    const auto features = Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID);
    // Without a features object, as when none can be read from the archive, the action is hidden
    // just as for a disabled feature. A connection that is already loaded stays in either case;
    // disconnect() drops it.
    const bool available = features && features->state(REMOTE_SITE_FEATURE) != GuiFeatures::Disabled;
    m_action->setEnabled(available);
    m_action->setVisible(available);
    if (available)
        loadProjectConnection();
}

void ZelvoCloudFacade::loadProjectConnection()
{
    const auto stored = Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID);
    if (stored && stored->connection) {
        // The clone keeps the facade's connection apart from the stored one, so later edits to the
        // stored object arrive only through setProjectConnection().
        m_connection = shareCloudConnection(stored->connection->clone());
    } else {
        auto connection = std::make_unique<CloudConnection>();
        if (const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)) {
            connection->setOriginDomain(properties->cloudOrigin.toLatin1());
            connection->setApiDomain(properties->cloudApiDomain);
            connection->setSiteId(properties->cloudSiteId);
        }
        m_connection = shareCloudConnection(std::move(connection));
        // The object is not saved with the project; storing it outside any command keeps
        // the project unmodified and the undo history clean.
        if (auto editable = Archive::edit<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID))
            editable->connection = m_connection;
    }
    rebuildDiscovery();
    updateIcon();
    // Emitted on each load, even if the value is the same as before, whereas
    // setProjectConnection() emits only on a difference.
    emit connectedToSiteChanged(hasSite(m_connection.get()));
}

void ZelvoCloudFacade::setProjectConnection(const Archive::ObjectChangeSignal& change)
{
    const auto changed = Archive::ConstObjectPtr<ProjectCloudConnection>::castFrom(change.newObject);
    // The old connection is moved aside, not destroyed, because the current discovery still points
    // at it until rebuildDiscovery() has run. If the change brings no connection, m_connection
    // simply stays null.
    std::shared_ptr<CloudConnection> previous = std::move(m_connection);
    const bool wasConnected = hasSite(previous.get());
    if (changed && changed->connection)
        m_connection = shareCloudConnection(changed->connection->clone());
    rebuildDiscovery();
    updateIcon();
    const bool connected = hasSite(m_connection.get());
    // Exchanging one connected site for another gives true and true, so no signal goes out
    // although the connection object is a new one.
    if (connected != wasConnected)
        emit connectedToSiteChanged(connected);
    // The old discovery is gone by now, so the old connection can go.
    previous.reset();
}

void ZelvoCloudFacade::rebuildDiscovery()
{
    std::unique_ptr<CloudDeviceDiscovery> discovery;
    // Without a connected site or a controller table there is nothing to poll for, and the swap
    // below then leaves m_discovery null.
    if (hasSite(m_connection.get()) && m_nodeController)
        discovery = std::make_unique<CloudDeviceDiscovery>(m_connection.get(), m_nodeController);
    std::swap(discovery, m_discovery);
    // The previous discovery drops its site's controllers; the new one's first poll is
    // already on its way and registers them again.
    discovery.reset();
}

void ZelvoCloudFacade::disconnect()
{
    // The discovery goes before the connection it uses. The signal follows even if no site was
    // connected.
    m_discovery.reset();
    m_connection.reset();
    emit connectedToSiteChanged(false);
}

bool ZelvoCloudFacade::isConnectedToSite() const
{
    return hasSite(m_connection.get());
}

QString ZelvoCloudFacade::siteName(const QString& siteId) const
{
    // The name is known only for the loaded connection's own site; any other id, or a site without
    // a name, gets the general text.
    if (m_connection && m_connection->siteId() == siteId && !m_connection->siteName().isEmpty())
        return m_connection->siteName();
    return tr("Remote Site");
}

bool ZelvoCloudFacade::transferProjectAfterUpload() const
{
    return m_preferences->value(TRANSFER_PREFERENCE).toBool();
}

void ZelvoCloudFacade::setTransferProjectAfterUpload(bool transfer)
{
    m_preferences->setValue(TRANSFER_PREFERENCE, transfer);
}

void ZelvoCloudFacade::loadIcons()
{
    m_notConfiguredIcon = ZelvoAppTheme::icon(QStringLiteral("cloud_not_configured"));
    m_notAuthenticatedIcon = ZelvoAppTheme::icon(QStringLiteral("cloud_not_authenticated"));
    m_connectedIcon = ZelvoAppTheme::icon(QStringLiteral("cloud_connected"));
    // The icon members are null until this method has run, so the action has to be given its icon
    // again after loading.
    updateIcon();
}

void ZelvoCloudFacade::retranslate()
{
    setActionTextAndToolTip(m_action, tr("Configure remote site..."),
                            tr("Manage connection to Orvane Cloud or other remote portals"));
}

void ZelvoCloudFacade::updateIcon()
{
    // The order of the tests matters: a connection without a site id shows as not configured even
    // if it has a user id, and one with a site id but no user id shows as not authenticated.
    if (!m_connection || m_connection->siteId().isEmpty())
        m_action->setIcon(m_notConfiguredIcon);
    else if (m_connection->userId().isEmpty())
        m_action->setIcon(m_notAuthenticatedIcon);
    else
        m_action->setIcon(m_connectedIcon);
}

void ZelvoCloudFacade::openConfigureCloudHelper()
{
    if (m_helperRunner)
        m_helperRunner();
}
