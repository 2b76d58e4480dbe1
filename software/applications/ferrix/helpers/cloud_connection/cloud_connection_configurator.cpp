/*
 * Leads the user through connecting, logging in and changing site as a small state machine over
 * two copies of the connection. An action sets the goal and edits go to a working copy, which
 * commit() keeps and cancel() drops; logout and disconnect act on the committed connection at
 * once. Connect runs through SelectPortal, Login, GettingSites and SelectSite; a login skips the
 * first and last of these, and a change of site starts at GettingSites. The connection's signals
 * drive part of this, so the signals of the current copy must be the ones attached.
 */
#include "helpers/cloud_connection/cloud_connection_configurator.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtGui/QAction>

#include "cloud/cloud_connection.h"
#include "cloud/cloud_service_access.h"
#include "cloud/online_cloud_provider_library.h"
#include "models/cloud_site_model.h"
#include "project/edition_constants.h"

CloudConnectionConfigurator::CloudConnectionConfigurator(OnlineCloudProviderLibrary* providers, QObject* parent)
    : QObject(parent), m_providers(providers), m_siteModel(new CloudSiteModel(this)),
      m_connectAction(new QAction(this)), m_loginAction(new QAction(this)), m_logoutAction(new QAction(this)),
      m_changePortalAction(new QAction(this)), m_changeSiteAction(new QAction(this)),
      m_disconnectAction(new QAction(this))
{
    connect(m_connectAction, &QAction::triggered, this, &CloudConnectionConfigurator::onConnectTriggered);
    // Changing the portal is the same path as connecting: portal, login and site are chosen anew
    // on the working copy.
    connect(m_changePortalAction, &QAction::triggered, this, &CloudConnectionConfigurator::onConnectTriggered);
    connect(m_loginAction, &QAction::triggered, this, &CloudConnectionConfigurator::onLoginTriggered);
    connect(m_changeSiteAction, &QAction::triggered, this, &CloudConnectionConfigurator::onChangeSiteTriggered);
    connect(m_logoutAction, &QAction::triggered, this, &CloudConnectionConfigurator::onLogoutTriggered);
    connect(m_disconnectAction, &QAction::triggered, this, &CloudConnectionConfigurator::onDisconnectTriggered);
    retranslate();
    updateActions();
}

CloudConnectionConfigurator::~CloudConnectionConfigurator() = default;

const std::shared_ptr<CloudConnection>& CloudConnectionConfigurator::connection() const
{
    // While an edit is under way the working copy hides the committed connection from every
    // reader. The result refers to a member, so code that replaces either pointer first takes a
    // shared pointer of its own.
    return m_workingCopy ? m_workingCopy : m_committed;
}

QByteArray CloudConnectionConfigurator::originDomain() const
{
    return connection() ? connection()->originDomain() : QByteArray();
}

void CloudConnectionConfigurator::setConnection(const std::shared_ptr<CloudConnection>& given)
{
    const std::shared_ptr<CloudConnection> previous = connection();
    // A clone, so edits made here never reach the caller's object. A null argument leaves no
    // connection at all.
    m_committed = given ? shareCloudConnection(given->clone()) : nullptr;
    m_workingCopy.reset();
    attach(previous);
}

void CloudConnectionConfigurator::ensureWorkingCopy()
{
    // An existing copy is kept, so a second action chosen midway does not lose what was already
    // entered.
    if (!m_committed || m_workingCopy)
        return;
    const std::shared_ptr<CloudConnection> previous = m_committed;
    m_workingCopy = shareCloudConnection(m_committed->clone());
    attach(previous);
}

// Has to be called after each change of what connection() returns, with the pointer from before
// the change. The caller's shared pointer keeps the old object alive until its signals are cut.
void CloudConnectionConfigurator::attach(const std::shared_ptr<CloudConnection>& previous)
{
    const std::shared_ptr<CloudConnection>& current = connection();
    if (current == previous)
        return;
    // Cuts only the links to this object; other listeners of the old connection stay. Without it a
    // dropped copy could still move the state machine.
    if (previous)
        disconnect(previous.get(), nullptr, this, nullptr);
    if (current) {
        connect(current.get(), &CloudConnection::originDomainChanged, this,
                &CloudConnectionConfigurator::onOriginDomainChanged);
        connect(current.get(), &CloudConnection::connectedChanged, this,
                &CloudConnectionConfigurator::onConnectedChanged);
        connect(current.get(), &CloudConnection::siteChanged, this, &CloudConnectionConfigurator::onSiteChanged);
        // Swapping one copy for another emits no siteChanged, so the model, the actions and the
        // portal's name are brought up to date by hand.
        m_siteModel->setCurrentSite(current->siteId());
    } else {
        m_siteModel->setCurrentSite(QString());
    }
    updateActions();
    updatePortalName();
}

// Folds the current connection, working copy included, into a new committed object. Whoever still
// holds the old shared pointer keeps it unchanged when the caller then logs out or clears the new
// one.
void CloudConnectionConfigurator::replaceByClone()
{
    const std::shared_ptr<CloudConnection> previous = connection();
    if (!previous)
        return;
    m_committed = shareCloudConnection(previous->clone());
    m_workingCopy.reset();
    attach(previous);
}

// Without a site only Connect shows, even for a logged-in user. With a site but no user there are
// Login, Change Portal and Disconnect; with both, Logout takes the place of Login and Change Site
// is added.
void CloudConnectionConfigurator::updateActions()
{
    const CloudConnection* current = connection().get();
    const bool hasSite = current && !current->siteId().isEmpty();
    const bool loggedIn = current && !current->userId().isEmpty();
    m_connectAction->setVisible(!hasSite);
    m_loginAction->setVisible(hasSite && !loggedIn);
    m_logoutAction->setVisible(hasSite && loggedIn);
    m_changePortalAction->setVisible(hasSite);
    m_changeSiteAction->setVisible(hasSite && loggedIn);
    m_disconnectAction->setVisible(hasSite);
}

void CloudConnectionConfigurator::updatePortalName()
{
    m_portalName = m_providers ? m_providers->nameForOrigin(QString::fromUtf8(originDomain())) : QString();
    m_loginAction->setText(tr("Login to %1").arg(m_portalName));
}

void CloudConnectionConfigurator::retranslate()
{
    m_connectAction->setText(tr("Connect to a Remote Site"));
    m_logoutAction->setText(tr("Logout"));
    m_changePortalAction->setText(tr("Change Portal"));
    m_changeSiteAction->setText(tr("Change Site"));
    m_disconnectAction->setText(tr("Disconnect from Remote Site"));
    // The portal's name is the one stored by updatePortalName(); only the words around it are
    // translated again.
    m_loginAction->setText(tr("Login to %1").arg(m_portalName));
}

bool CloudConnectionConfigurator::isKnownOrigin(const QString& origin) const
{
    return m_providers && m_providers->containsOrigin(origin);
}

QString CloudConnectionConfigurator::originRefusal(const QString& origin) const
{
    // Passing this test also proves that m_providers is set, which the next line relies on.
    if (!isKnownOrigin(origin))
        return unknownOriginText(origin);
    // The check is on the service's address from the list, not on the typed origin. A listed
    // portal whose service uses plain http is refused even if its host is allowed.
    const QUrl base = Cloud::serviceBaseUrl(m_providers->apiDomainForOrigin(origin));
    if (base.scheme() == QLatin1String("https") && Cloud::isAllowedServiceHost(base.host()))
        return QString();
    return tr("This Portal's service is not one this installation may sign in to. Please choose another Portal or "
              "ask your administrator.");
}

QStringList CloudConnectionConfigurator::signableOrigins() const
{
    QStringList origins;
    if (!m_providers)
        return origins;
    for (const CloudProvider& provider : m_providers->providers()) {
        // A portal listed twice is offered once, at its first place.
        if (origins.contains(provider.origin))
            continue;
        // The same test as in originRefusal(). The two must stay alike, or the text would suggest
        // a portal that is then refused.
        const QUrl base = Cloud::serviceBaseUrl(m_providers->apiDomainForOrigin(provider.origin));
        if (base.scheme() == QLatin1String("https") && Cloud::isAllowedServiceHost(base.host()))
            origins.append(provider.origin);
    }
    return origins;
}

QString CloudConnectionConfigurator::unknownOriginText(const QString& origin) const
{
    // Only the portals this installation may sign in to are offered.
    const QStringList origins = signableOrigins();
    // Said at once, before anything is typed: no typing can lead anywhere.
    if (origins.isEmpty())
        return noPortalText();
    // Nothing typed yet: the page's own description says what to enter.
    if (origin.trimmed().isEmpty())
        return QString();
    // A long downloaded list is named by its first few.
    constexpr qsizetype named = 5;
    QString list = origins.mid(0, named).join(QStringLiteral(", "));
    // With seven portals the text names five and ends in ", ..."; with exactly five there are no
    // dots.
    if (origins.size() > named)
        list += QStringLiteral(", ...");
    const QString known = tr("Enter the domain name of a known Portal, such as %1.").arg(list);
    // An address typed in full: the page wants the domain name alone.
    if (origin.contains(QLatin1String("://")) || origin.contains(QLatin1Char('/')))
        return tr("Enter the domain name only, without \"https://\" or a path.") + QLatin1Char(' ') + known;
    return known;
}

QString CloudConnectionConfigurator::noPortalText()
{
    // In the user's words: what is missing and who can provide it, not the settings it is
    // kept in (a person who sets up installations knows where those are).
    return tr("No Portal is set up for this installation, so it cannot connect to a Remote Site yet.\nTo connect, "
              "%1 needs the Portal of your Remote Site: its provider gives you the Portal's address, and whoever "
              "manages %1 on this computer adds it to the installation. Cancel closes this window; Back returns to "
              "the connection page.")
        .arg(QString(EditionConstants::productName));
}

void CloudConnectionConfigurator::reloadPortals()
{
    if (!m_providers)
        return;
    m_providers->load();
    // The connection's portal may have become known (or been renamed) with the list: its
    // name is read again, since choosing the same portal changes no origin to say so.
    updatePortalName();
}

void CloudConnectionConfigurator::setState(State state)
{
    // stateChanged is emitted for real changes only, and after m_state is set, so a slot that asks
    // for the state already gets the new one.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void CloudConnectionConfigurator::commit()
{
    if (m_workingCopy) {
        // No attach() here: the object only moves from one pointer to the other, connection()
        // returns the same one as before, and its signals are already connected.
        m_committed = std::move(m_workingCopy);
        m_workingCopy.reset();
    }
    // The goal goes before the state, so listeners of stateChanged find no goal left and the
    // button masks are empty. cancel() keeps the same order.
    m_goal = None;
    setState(Idle);
}

void CloudConnectionConfigurator::cancel()
{
    if (m_workingCopy) {
        // Keeps the dropped copy alive until attach() has disconnected from it; connection() then
        // falls back to the committed one.
        const std::shared_ptr<CloudConnection> previous = m_workingCopy;
        m_workingCopy.reset();
        attach(previous);
    }
    m_goal = None;
    setState(Idle);
}

void CloudConnectionConfigurator::querySites()
{
    const std::shared_ptr<CloudConnection>& current = connection();
    if (!current)
        return;
    // The reply may come after this object is gone; the guarded pointer is then null and the reply
    // is ignored.
    const QPointer<CloudConnectionConfigurator> self(this);
    current->queryCloudSites()->then(this, [self](const std::vector<Cloud::Site>& sites, const QString& error) {
        if (self)
            self->onSitesReceived(sites, error);
    });
    // onSitesReceived() takes sites only in this state, so the reply has to arrive after this
    // line.
    setState(GettingSites);
}

void CloudConnectionConfigurator::onSitesReceived(const std::vector<Cloud::Site>& sites, const QString& error)
{
    // A reply that comes after a cancel finds Idle and is dropped, so it cannot open the site page
    // again.
    if (m_state != GettingSites)
        return;
    // A failed query says nothing about which sites exist: the list shown before stays,
    // and the error is shown instead of an empty list.
    m_siteError = error;
    if (error.isEmpty()) {
        m_sites = sites;
        m_siteModel->setSites(m_sites);
    }
    // Sent on success too: the empty text clears an earlier error.
    emit siteErrorChanged(m_siteError);
    // Connect and ChangeSite go on to the site list even after an error, which is where it can be
    // seen. A login has no site left to choose, so it is committed here, and a failed query does
    // not undo it.
    if (m_goal == Connect || m_goal == ChangeSite)
        setState(SelectSite);
    else if (m_goal == LoginGoal)
        commit();
}

void CloudConnectionConfigurator::setOriginDomain(const QString& origin)
{
    const std::shared_ptr<CloudConnection>& current = connection();
    if (!current || !originRefusal(origin).isEmpty())
        return;
    // Origin and service address belong together and are both set before the state moves on, so
    // the login step finds the new portal complete.
    current->setOriginDomain(origin.toUtf8());
    current->setApiDomain(m_providers->apiDomainForOrigin(origin));
    if (m_state == SelectPortal)
        setState(Login);
}

void CloudConnectionConfigurator::selectSite(const QString& siteId)
{
    QString name;
    // The name comes from the sites last received. An id that is not among them is still stored,
    // with an empty name.
    for (const Cloud::Site& site : m_sites) {
        if (site.id == siteId) {
            name = site.name;
            break;
        }
    }
    if (const std::shared_ptr<CloudConnection>& current = connection())
        current->setSite(siteId, name);
    // Choosing the site is the last step of these two goals, so it commits the working copy; in
    // other states it only changes the current connection.
    if (m_state == SelectSite && (m_goal == Connect || m_goal == ChangeSite))
        commit();
}

// The same login page is a middle step for Connect, hence Next, and the last step for a plain
// login, hence Finish. Without one of these goals no buttons are given.
HelperNavigationMask CloudConnectionConfigurator::loginButtonMask() const
{
    if (m_goal == Connect)
        return HelperNavigation::Next | HelperNavigation::Cancel;
    if (m_goal == LoginGoal)
        return HelperNavigation::Finish | HelperNavigation::Cancel;
    return {};
}

HelperNavigationMask CloudConnectionConfigurator::portalButtonMask() const
{
    // Back leads to the connection page the portal page is always reached from, also when
    // no portal can be chosen.
    if (m_goal == Connect)
        return HelperNavigation::Back | HelperNavigation::Next | HelperNavigation::Cancel;
    return {};
}

HelperNavigationMask CloudConnectionConfigurator::siteButtonMask() const
{
    if (m_goal == Connect || m_goal == ChangeSite)
        return HelperNavigation::Finish | HelperNavigation::Cancel;
    return {};
}

void CloudConnectionConfigurator::onOriginDomainChanged()
{
    updateActions();
    updatePortalName();
}

void CloudConnectionConfigurator::onSiteChanged()
{
    updateActions();
    if (const std::shared_ptr<CloudConnection>& current = connection())
        m_siteModel->setCurrentSite(current->siteId());
}

void CloudConnectionConfigurator::onConnectedChanged()
{
    updateActions();
    const std::shared_ptr<CloudConnection>& current = connection();
    if (current && !current->userId().isEmpty()) {
        // Only a login awaited by one of these goals goes on to the sites; at other times the
        // signal just refreshes the actions.
        if (m_state == Login && (m_goal == Connect || m_goal == LoginGoal))
            querySites();
        return;
    }
    // The sites were those of the user who is now logged out, so the list and its model are
    // emptied together.
    m_sites.clear();
    m_siteModel->setSites(m_sites);
}

void CloudConnectionConfigurator::onConnectTriggered()
{
    // The copy is made before the state changes, so whatever the pages then edit lands on it and
    // cancel() can drop it.
    ensureWorkingCopy();
    if (m_goal == Connect)
        return;
    m_goal = Connect;
    // If another goal is already under way, only the goal changes and the state stays where it is.
    if (m_state == Idle)
        setState(SelectPortal);
}

void CloudConnectionConfigurator::onLoginTriggered()
{
    ensureWorkingCopy();
    if (m_goal == LoginGoal)
        return;
    m_goal = LoginGoal;
    if (m_state == Idle)
        setState(Login);
}

void CloudConnectionConfigurator::onChangeSiteTriggered()
{
    ensureWorkingCopy();
    if (m_goal == ChangeSite)
        return;
    m_goal = ChangeSite;
    // Needs no login step: the action is visible only with a user logged in, so the sites can be
    // asked for at once.
    if (m_state == Idle)
        querySites();
}

void CloudConnectionConfigurator::onLogoutTriggered()
{
    // Takes effect at once, with no working copy left, so a later cancel() does not bring the
    // login back. The new clone is already attached, so the signals of the logout reach this
    // object.
    replaceByClone();
    if (const std::shared_ptr<CloudConnection>& current = connection())
        current->logout();
}

void CloudConnectionConfigurator::onDisconnectTriggered()
{
    // Like the logout, this cannot be cancelled; clearing the clone leaves the former connection
    // object as it was for others who hold it.
    replaceByClone();
    if (const std::shared_ptr<CloudConnection>& current = connection())
        current->clear();
}
