#pragma once

#include <functional>
#include <memory>

#include "widgets/util/helper/helper_module.h"

class CloudConnection;
class CloudConnectionConfigurator;
class CloudLoginPage;
class ConfigureCloudConnectionPage;
class OnlineCloudProviderLibrary;
class SelectCloudPortalPage;
class SelectCloudSitePage;
class WaitForPredicatePage;

// The pages with which a helper connects a project to a remote site: the configure page,
// then portal, login, a wait for the site list and the site list. It never edits the
// project; the embedding helper reads connection() in its accept action.
class CloudConnectionHelperModule : public HelperModule
{
    Q_OBJECT

public:
    CloudConnectionHelperModule(HelperWidget* helper, OnlineCloudProviderLibrary* providers);
    ~CloudConnectionHelperModule() override;

    bool start(const std::shared_ptr<CloudConnection>& connection);
    const std::shared_ptr<CloudConnection>& connection() const;
    void setAcceptAction(std::function<bool()> action) { m_acceptAction = std::move(action); }
    void setRejectAction(std::function<bool()> action) { m_rejectAction = std::move(action); }
    void retranslate();

    CloudConnectionConfigurator* configurator() const { return m_configurator; }
    ConfigureCloudConnectionPage* configurePage() const { return m_configurePage; }
    SelectCloudPortalPage* portalPage() const { return m_portalPage; }
    CloudLoginPage* loginPage() const { return m_loginPage; }
    WaitForPredicatePage* waitPage() const { return m_waitPage; }
    SelectCloudSitePage* sitePage() const { return m_sitePage; }

private:
    void createPages();
    void onConfiguratorStateChanged(int state);

    CloudConnectionConfigurator* m_configurator;
    ConfigureCloudConnectionPage* m_configurePage = nullptr;
    SelectCloudPortalPage* m_portalPage = nullptr;
    CloudLoginPage* m_loginPage = nullptr;
    WaitForPredicatePage* m_waitPage = nullptr;
    SelectCloudSitePage* m_sitePage = nullptr;
    std::function<bool()> m_acceptAction;
    std::function<bool()> m_rejectAction;
};
