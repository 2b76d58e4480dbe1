#include "helpers/cloud_connection/cloud_connection_helper_module.h"

#include "cloud/cloud_connection.h"
#include "helpers/cloud_connection/cloud_connection_configurator.h"
#include "helpers/cloud_connection/cloud_connection_pages.h"
#include "helpers/commissioning/controller_pages.h"
#include "helpers/commissioning/node_predicates.h"
#include "models/cloud_site_model.h"

CloudConnectionHelperModule::CloudConnectionHelperModule(HelperWidget* helper, OnlineCloudProviderLibrary* providers)
    : HelperModule(helper), m_configurator(new CloudConnectionConfigurator(providers, this))
{
    createPages();
    connect(m_configurator, &CloudConnectionConfigurator::stateChanged, this,
            [this](CloudConnectionConfigurator::State state) { onConfiguratorStateChanged(int(state)); });
    retranslate();
}

CloudConnectionHelperModule::~CloudConnectionHelperModule() = default;

bool CloudConnectionHelperModule::start(const std::shared_ptr<CloudConnection>& connection)
{
    // The portals as they are now, so that the connection's portal is named on the first
    // page (its Login card) also when it became known after the program started.
    m_configurator->reloadPortals();
    m_configurator->setConnection(connection);
    return showPage(CloudConnectionConfigurator::Idle);
}

const std::shared_ptr<CloudConnection>& CloudConnectionHelperModule::connection() const
{
    return m_configurator->connection();
}

void CloudConnectionHelperModule::retranslate()
{
    m_configurator->retranslate();
    m_waitPage->setMainText(tr("Getting sites..."));
    m_configurePage->setFinishButtonText(tr("Commit"));
}

void CloudConnectionHelperModule::createPages()
{
    HelperWidget* host = helper();
    m_configurePage = addPage(CloudConnectionConfigurator::Idle, new ConfigureCloudConnectionPage(host, m_configurator));
    m_configurePage->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    m_configurePage->setAcceptAction([this] { return m_acceptAction ? m_acceptAction() : true; });
    m_configurePage->setRejectAction([this] { return m_rejectAction ? m_rejectAction() : true; });

    m_portalPage = addPage(CloudConnectionConfigurator::SelectPortal, new SelectCloudPortalPage(host, m_configurator));
    connect(m_portalPage, &SelectCloudPortalPage::activated, m_portalPage, &SelectCloudPortalPage::commit);
    m_portalPage->setNextAction([this] { m_portalPage->commit(); });
    // Back drops the flow; the helper then shows the connection page again.
    m_portalPage->setBackAction([this] { m_configurator->cancel(); });
    // Cancel ends the helper, as it does on any other page with a Back beside it: the
    // embedding helper never takes the working copy, so nothing of the flow is kept.
    m_portalPage->setRejectAction([] { return true; });

    m_loginPage = addPage(CloudConnectionConfigurator::Login, new CloudLoginPage(host, m_configurator));
    connect(m_loginPage, &CloudLoginPage::activated, m_loginPage, &CloudLoginPage::submit);
    m_loginPage->setNextAction([this] { m_loginPage->submit(); });
    m_loginPage->setAcceptAction([this] {
        m_loginPage->submit();
        return false;
    });
    m_loginPage->setRejectAction([this] {
        m_configurator->cancel();
        return false;
    });

    m_waitPage = addPage(CloudConnectionConfigurator::GettingSites, new WaitForPredicatePage(host));
    // The wait ends only when the configurator moves on (the site list arrives or the user
    // cancels), never by itself.
    m_waitPage->setPredicate(Predicate::wrap([] { return false; }));
    m_waitPage->flags |= HelperPage::SkipOnBack;
    m_waitPage->setButtonMask(HelperNavigation::Cancel);
    m_waitPage->setRejectAction([this] {
        m_configurator->cancel();
        return false;
    });

    m_sitePage = addPage(CloudConnectionConfigurator::SelectSite, new SelectCloudSitePage(host, m_configurator));
    m_sitePage->setAcceptAction([this] {
        m_sitePage->commit();
        backToPage(CloudConnectionConfigurator::Idle);
        return false;
    });
    m_sitePage->setRejectAction([this] {
        m_configurator->cancel();
        return false;
    });
}

void CloudConnectionHelperModule::onConfiguratorStateChanged(int state)
{
    switch (state) {
    case CloudConnectionConfigurator::Idle:
        backToPage(CloudConnectionConfigurator::Idle);
        m_configurePage->pageEntered();
        break;
    case CloudConnectionConfigurator::SelectPortal:
    case CloudConnectionConfigurator::Login:
    case CloudConnectionConfigurator::GettingSites:
    case CloudConnectionConfigurator::SelectSite:
        showPage(unsigned(state));
        break;
    default:
        break;
    }
}
