#pragma once

#include <memory>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "cloud/cloud_types.h"
#include "widgets/util/helper/helper_types.h"

class CloudConnection;
class CloudSiteModel;
class OnlineCloudProviderLibrary;
class QAction;

// Edits a remote-site connection step by step (portal, login, site) for the helpers that
// embed the connection pages. It only ever changes connections it cloned itself, so a
// handle that a project or a helper already holds keeps its state; the result is handed
// out through connection() and the embedding helper decides what to do with it.
class CloudConnectionConfigurator : public QObject
{
    Q_OBJECT

public:
    enum State
    {
        Idle = 0,
        SelectPortal = 1,
        Login = 2,
        GettingSites = 3,
        SelectSite = 4,
    };
    Q_ENUM(State)

    enum Goal
    {
        None = 0,
        Connect = 1,
        LoginGoal = 2,
        ChangeSite = 3,
    };

    CloudConnectionConfigurator(OnlineCloudProviderLibrary* providers, QObject* parent = nullptr);
    ~CloudConnectionConfigurator() override;

    void setConnection(const std::shared_ptr<CloudConnection>& connection);
    // The working copy while a flow runs, else the committed connection.
    const std::shared_ptr<CloudConnection>& connection() const;
    QByteArray originDomain() const;
    const QString& portalName() const { return m_portalName; }
    CloudSiteModel* siteModel() const { return m_siteModel; }
    const std::vector<Cloud::Site>& sites() const { return m_sites; }
    // The error of the last site query; empty after one that succeeded.
    const QString& siteError() const { return m_siteError; }
    State state() const { return m_state; }
    Goal goal() const { return m_goal; }

    QAction* connectAction() const { return m_connectAction; }
    QAction* loginAction() const { return m_loginAction; }
    QAction* logoutAction() const { return m_logoutAction; }
    QAction* changePortalAction() const { return m_changePortalAction; }
    QAction* changeSiteAction() const { return m_changeSiteAction; }
    QAction* disconnectAction() const { return m_disconnectAction; }

    bool isKnownOrigin(const QString& origin) const;
    // Why the typed portal may not be used: it is not a portal this installation knows (the
    // known ones are named), or its API host is not one this installation lets credentials
    // go to. Empty when the portal may be used, and while nothing is typed unless no portal
    // is known at all.
    QString originRefusal(const QString& origin) const;
    // What the portal page says while no portal may be chosen: where the installation's
    // portal is set.
    static QString noPortalText();
    // Whether any portal this installation may sign in to is known; without one nothing
    // typed on the portal page can lead anywhere.
    bool knowsSignablePortal() const { return !signableOrigins().isEmpty(); }
    // Reads the known portals again, so that a portal set in the deployment settings while
    // the program runs can be chosen.
    void reloadPortals();

    void setOriginDomain(const QString& origin);
    void selectSite(const QString& siteId);
    void cancel();

    HelperNavigationMask loginButtonMask() const;
    HelperNavigationMask portalButtonMask() const;
    HelperNavigationMask siteButtonMask() const;

    void retranslate();

signals:
    void stateChanged(CloudConnectionConfigurator::State state);
    void siteErrorChanged(QString error);

private:
    QString unknownOriginText(const QString& origin) const;
    // The known portals this installation may sign in to, each named once.
    QStringList signableOrigins() const;
    void ensureWorkingCopy();
    void attach(const std::shared_ptr<CloudConnection>& previous);
    void updateActions();
    void updatePortalName();
    void setState(State state);
    void commit();
    void querySites();
    void onSitesReceived(const std::vector<Cloud::Site>& sites, const QString& error);
    void onOriginDomainChanged();
    void onConnectedChanged();
    void onSiteChanged();
    void onConnectTriggered();
    void onLoginTriggered();
    void onChangeSiteTriggered();
    void onLogoutTriggered();
    void onDisconnectTriggered();
    void replaceByClone();

    OnlineCloudProviderLibrary* m_providers;
    std::shared_ptr<CloudConnection> m_committed;
    std::shared_ptr<CloudConnection> m_workingCopy;
    CloudSiteModel* m_siteModel;
    QString m_portalName;
    std::vector<Cloud::Site> m_sites;
    QString m_siteError;
    State m_state = Idle;
    Goal m_goal = None;
    QAction* m_connectAction;
    QAction* m_loginAction;
    QAction* m_logoutAction;
    QAction* m_changePortalAction;
    QAction* m_changeSiteAction;
    QAction* m_disconnectAction;
};
