#pragma once

#include <QtCore/QMetaType>

#include "appengine/services/device_services.h"
#include "appengine/services/helper_context.h"
#include "comms/node_watcher.h"
#include "helpers/commissioning/controller_pages.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"

class AssignControllerHelperModel;
class ControllerPropertyModel;
class NodeLoginPage;
class PrepareControllerHelperModule;
class QCheckBox;
class QLabel;
class QTimer;
class SwitchControl;
class UploadProjectProgressPage;
class ValidatePatchHelperPage;
class ZelvoCloudFacade;
class ZelvoHeaderLabel;
class ZelvoSubtitleLabel;
class ZelvoTitleLabel;

enum IncorrectClockAction
{
    SetTheClock = 0,
    UploadAnyway = 1,
};
Q_DECLARE_METATYPE(IncorrectClockAction)

// Whether the project can go to its controller, and on which road.
class UploadProjectStartPage : public HelperInfoPage
{
    Q_OBJECT

public:
    UploadProjectStartPage(HelperWidget* helper, NodeWatcher& watcher, ControllerPropertyModel* model,
                           ZelvoCloudFacade* cloud);

    bool isValid() const override;
    // The subtitle's words, which say why the project cannot be uploaded.
    QString invalidReason() const override { return isValid() ? QString() : subtitleText(); }
    void pageEntered() override;
    void retranslateUi() override;
    // The controller reports a capacity and the project's patch is larger: Next leads to
    // the universes to unpatch.
    bool patchExceedsCapacity() const;
    ZelvoSubtitleLabel* projectState() const { return m_state; }
    // The project's patch against the capacity the controller reports now.
    ZelvoSubtitleLabel* capacityNote() const { return m_capacity; }

private:
    void updateTexts();
    // The project can go to the controller as it is.
    bool canUpload() const;
    // Why the patch does not fit, or that it cannot be checked; empty when it fits.
    QString capacityText() const;
    // The Next text over capacity, which the capacity note names.
    static QString unpatchButtonText();
    // Where the upload goes, or why it cannot go.
    QString subtitleText() const;

    NodeWatcher& m_watcher;
    ControllerPropertyModel* m_model;
    ZelvoCloudFacade* m_cloud;
    ZelvoSubtitleLabel* m_state;
    ZelvoSubtitleLabel* m_capacity;
};

// The controller's clock is off by more than an hour: set it, or upload all the same.
class IncorrectClockPage : public HelperMenuPage
{
    Q_OBJECT

public:
    IncorrectClockPage(HelperWidget* helper, NodeWatcher& watcher);

    void updateCurrentTime();
    void retranslateUi() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    NodeWatcher& m_watcher;
    QTimer* m_timer;
};

// The controller holds overrides of this project that an upload would lose.
class ConfirmRemoveOverridesPage : public HelperPage
{
    Q_OBJECT

public:
    ConfirmRemoveOverridesPage(HelperWidget* helper, NodeWatcher& watcher);

    bool isValid() const override;
    QString invalidReason() const override;
    void pageEntered() override;
    void retranslateUi() override;
    void updateIcons() override;
    QCheckBox* understood() const { return m_check; }
    ZelvoHeaderLabel* header() const { return m_header; }

private:
    // The check box's text, which the reason names.
    QString understoodText() const;

    NodeWatcher& m_watcher;
    ZelvoHeaderLabel* m_header;
    QLabel* m_warning;
    QCheckBox* m_check;
};

// Whether the remote site passes the project on to the controller once it has it.
class CloudUploadSettingsPage : public HelperPage
{
    Q_OBJECT

public:
    CloudUploadSettingsPage(HelperWidget* helper, NodeWatcher& watcher, ZelvoCloudFacade* cloud);

    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;
    SwitchControl* transferSwitch() const { return m_switch; }

private:
    NodeWatcher& m_watcher;
    ZelvoCloudFacade* m_cloud;
    ZelvoTitleLabel* m_title;
    QLabel* m_question;
    SwitchControl* m_switch;
};

// The outcome of the upload: after a success what was sent where (and what the controller
// now runs); after a failure why, and when the controller went away during it, that Retry
// waits until it is found again.
class UploadProjectFinishPage : public UploadFinishedPage
{
    Q_OBJECT

public:
    UploadProjectFinishPage(HelperWidget* helper, NodeWatcher& watcher, ControllerPropertyModel* model);

    // The bytes of the upload file sent, for the success text. Also explains a file that
    // could not be written and a controller lost during the upload.
    void showResult(int result, qint64 sentBytes);
    QString successText() const override;

protected:
    QString failureSubtitle() const override;
    bool subtitleSaysRetryWaits() const override { return m_lostDuringUpload; }

private:
    // The controller the project goes to is gone from the network, or its session is.
    bool isConnectionLost() const;

    NodeWatcher& m_watcher;
    ControllerPropertyModel* m_model;
    qint64 m_sentBytes = 0;
    bool m_lostDuringUpload = false;
};

// Sends the open project to the controller assigned to it: checks that it is prepared,
// that its clock is plausible, that the user is logged in and that no overrides would be
// lost, then uploads on the local network or through the remote site.
class UploadProjectHelper : public HelperWidget
{
    Q_OBJECT

public:
    using Services = DeviceServices;

    enum PageId
    {
        START_PAGE = 0,
        CLOCK_PAGE = 1,
        LOGIN_PAGE = 2,
        SET_CLOCK_PAGE = 3,
        CLOCK_WAIT_PAGE = 4,
        CLOUD_PAGE = 5,
        OVERRIDES_PAGE = 6,
        PROGRESS_PAGE = 7,
        FINISH_PAGE = 8,
        UNPATCH_PAGE = 9,
    };
    static constexpr int64_t CLOCK_TOLERANCE_S = 3600;

    // The controller's property model gives the start and finish pages the project's state
    // on the controller; null: none shown.
    UploadProjectHelper(const HelperContext<DeviceServices>& context, ControllerPropertyModel* model,
                        const QString& identifier, QWidget* parent = nullptr);
    ~UploadProjectHelper() override;

    bool initialise() override;
    void nextPage(HelperPageId id) override;
    void retranslateUi() override;

    // What the way to assign a controller says under its title (PatchWidget's) before an
    // upload when the project has none.
    static QString assignControllerSubtitle();

    NodeEditor& watcher() { return m_watcher; }
    bool uploadAnyway() const { return m_uploadAnyway; }
    PrepareControllerHelperModule& module() { return *m_module; }
    UploadProjectStartPage* startPage() const { return m_start; }
    IncorrectClockPage* clockPage() const { return m_clock; }
    NodeLoginPage* loginPage() const { return m_login; }
    SetNodeClockPage* setClockPage() const { return m_setClock; }
    WaitForPredicatePage* clockWaitPage() const { return m_clockWait; }
    CloudUploadSettingsPage* cloudPage() const { return m_cloudPage; }
    ConfirmRemoveOverridesPage* overridesPage() const { return m_overrides; }
    UploadProjectProgressPage* progressPage() const { return m_progress; }
    UploadProjectFinishPage* finishPage() const { return m_finish; }
    // The universes to unpatch when the patch is larger than the controller's capacity, as
    // Change controller offers them.
    ValidatePatchHelperPage* unpatchPage() const { return m_unpatch; }

    // The login page's reason when the upload asks for a login.
    static QString uploadLoginMessage();

private:
    // The ready page, with the checklist or the clock page in front of it where needed.
    void showStartPages();
    bool clockAccepted() const;
    bool hasUnappliedOverrides() const;
    void continueWithLogin();
    // The login page with its reason; Back is offered only where a page came before it.
    void showLogin(const QString& message, bool first);
    void onClockChoice(const QVariant& data);
    void verifyClockChange();

    NodeController& m_controller;
    ZelvoCloudFacade* m_cloud;
    ControllerPropertyModel* m_model;
    NodeEditor m_watcher;
    bool m_uploadAnyway = false;
    // The login page is shown before the ready page, and leads to it.
    bool m_loginBeforeStart = false;
    std::unique_ptr<PrepareControllerHelperModule> m_module;
    UploadProjectStartPage* m_start;
    IncorrectClockPage* m_clock;
    NodeLoginPage* m_login;
    SetNodeClockPage* m_setClock;
    WaitForPredicatePage* m_clockWait;
    CloudUploadSettingsPage* m_cloudPage;
    ConfirmRemoveOverridesPage* m_overrides;
    UploadProjectProgressPage* m_progress;
    UploadProjectFinishPage* m_finish;
    std::unique_ptr<AssignControllerHelperModel> m_unpatchModel;
    ValidatePatchHelperPage* m_unpatch;
};
