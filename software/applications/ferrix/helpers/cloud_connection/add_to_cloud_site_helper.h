#pragma once

#include <QtCore/QString>

#include "appengine/services/helper_context.h"
#include "comms/node_watcher.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"

class DeviceServices;
class NodeController;
class NodeLoginPage;
class ProgressHandler;
class QEventLoop;
class QLabel;
class QLineEdit;
class QTimer;
class ZelvoCloudFacade;
class ZelvoTitleLabel;

// The work of "Add to Remote Site...": creates the device on the remote site the
// application is connected to and hands its key to the controller over the LAN session.
// A device whose key did not reach the controller is deleted from the service again. The
// service request ends at the time-out or when the user cancels.
class AddToCloudSiteHelperEngine
{
public:
    static constexpr int REQUEST_TIMEOUT_MS = 30000;

    AddToCloudSiteHelperEngine(NodeController* nodeController, ZelvoCloudFacade* cloudFacade);

    QString siteName() const;
    void addDeviceToCloud(ProgressHandler& handler);
    // Ends the request under way as its time-out would.
    void expireRequest();
    bool isRequestPending() const { return m_loop != nullptr; }

    NodeController* nodeController;
    ZelvoCloudFacade* cloudFacade;
    NodeWatcher watcher;
    QString deviceName;
    // Empty when the last run succeeded.
    QString errorText;
    int requestTimeoutMs = REQUEST_TIMEOUT_MS;

private:
    // Runs the loop until `done` is set, the time-out runs out or the page is cancelled;
    // false unless `done` was set.
    bool waitFor(const bool& done, ProgressHandler& handler);
    // A reply arrived: the waiting loop looks at its condition again.
    void wake();

    QEventLoop* m_loop = nullptr;
    bool m_expired = false;
};

// Whether the controller can be added, and otherwise the first reason why not.
class AddToCloudSiteStartPage : public HelperInfoPage
{
    Q_OBJECT

public:
    AddToCloudSiteStartPage(HelperWidget* helper, NodeWatcher& watcher, ZelvoCloudFacade* cloudFacade);

    bool isValid() const override;
    // The subtitle's words, which say why the controller cannot be added.
    QString invalidReason() const override { return isValid() ? QString() : reason(); }
    void retranslateUi() override;

private:
    QString reason() const;

    NodeWatcher& m_watcher;
    ZelvoCloudFacade* m_cloudFacade;
};

// The name the device gets on the remote site.
class AddToCloudSiteDeviceNamePage : public HelperPage
{
    Q_OBJECT

public:
    AddToCloudSiteDeviceNamePage(HelperWidget* helper, AddToCloudSiteHelperEngine& engine);

    bool isValid() const override;
    QString invalidReason() const override;
    bool pageLeft(HelperLeaveReason reason) override;
    void pageEntered() override;
    void retranslateUi() override;
    QLineEdit* nameEdit() const { return m_nameEdit; }

private:
    AddToCloudSiteHelperEngine& m_engine;
    ZelvoTitleLabel* m_titleLabel;
    QLabel* m_descriptionLabel;
    QLineEdit* m_nameEdit;
};

// "Add to Remote Site...": registers one controller of the project as a device of the
// remote site the application is connected to. Changes nothing in the project.
class AddToCloudSiteHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum PageId
    {
        START_PAGE = 0,
        NAME_PAGE = 1,
        LOGIN_PAGE = 2,
        PROGRESS_PAGE = 3,
        FINISH_PAGE = 4,
    };

    using Services = DeviceServices;

    AddToCloudSiteHelper(const HelperContext<DeviceServices>& context, const NodeKey& nodeKey,
                         QWidget* parent = nullptr);
    ~AddToCloudSiteHelper() override;

    void retranslateUi() override;
    void updateFinishPage();

    AddToCloudSiteHelperEngine& engine() { return m_engine; }
    AddToCloudSiteStartPage* startPage() const { return m_startPage; }
    AddToCloudSiteDeviceNamePage* namePage() const { return m_namePage; }
    NodeLoginPage* loginPage() const { return m_loginPage; }
    HelperProgressPage* progressPage() const { return m_progressPage; }
    HelperInfoPage* finishPage() const { return m_finishPage; }

private:
    void createPages(const DeviceServices& devices, const NodeKey& nodeKey);

    AddToCloudSiteHelperEngine m_engine;
    AddToCloudSiteStartPage* m_startPage = nullptr;
    AddToCloudSiteDeviceNamePage* m_namePage = nullptr;
    NodeLoginPage* m_loginPage = nullptr;
    HelperProgressPage* m_progressPage = nullptr;
    HelperInfoPage* m_finishPage = nullptr;
};
