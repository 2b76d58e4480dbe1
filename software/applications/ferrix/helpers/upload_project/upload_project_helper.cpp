#include "helpers/upload_project/upload_project_helper.h"

#include <algorithm>

#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "appengine/application_host.h"
#include "appengine/usage_tracker.h"
#include "appengine/style/zelvo_style.h"
#include "appengine/zelvo_cloud_facade.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "comms/node_controller.h"
#include "device_types/device_model.h"
#include "helpers/assign_controller/assign_controller_helper.h"
#include "helpers/assign_controller/validate_patch_helper_page.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/commissioning/node_predicates.h"
#include "helpers/commissioning/prepare_controller_helper_module.h"
#include "helpers/upload_project/upload_project_progress_page.h"
#include "naming/object_names.h"
#include "project/edition_constants.h"
#include "project/project_properties.h"
#include "property_models/controller_property_model.h"
#include "widgets/switch_control.h"
#include "widgets/zelvo_header_label.h"

namespace upload_project_helper_detail {

constexpr uint8_t CONTROLLER_MODEL = 7;
// The project's one controller, whose load the patch makes.
constexpr int32_t PROJECT_CONTROLLER = 0;

void plainHeader(ZelvoHeaderLabel* header)
{
    header->titleLabel()->setTextFormat(Qt::PlainText);
    header->subtitleLabel()->setTextFormat(Qt::PlainText);
}

// The project's own name, as Project Properties show it; the file's name only while it has
// none.
QString projectName()
{
    if (Archive::findDatabase() != nullptr) {
        if (const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)) {
            const QString name = properties->profile().name.trimmed();
            if (!name.isEmpty())
                return name;
        }
    }
    return ApplicationHost::projectDisplayName();
}

QString siteNameOf(ZelvoCloudFacade* cloud, const NodeWatcher& watcher)
{
    return cloud ? cloud->siteName(watcher.remoteSiteId()) : watcher.remoteSiteId();
}

} // namespace upload_project_helper_detail


// --- UploadProjectStartPage -----------------------------------------------------------------

UploadProjectStartPage::UploadProjectStartPage(HelperWidget* helper, NodeWatcher& watcher,
                                               ControllerPropertyModel* model, ZelvoCloudFacade* cloud)
    : HelperInfoPage(helper)
    , m_watcher(watcher)
    , m_model(model)
    , m_cloud(cloud)
    , m_state(new ZelvoSubtitleLabel(this))
    , m_capacity(new ZelvoSubtitleLabel(this))
{
    setObjectName(QStringLiteral("uploadProjectStartPage"));
    setTextFormat(Qt::PlainText);
    for (ZelvoSubtitleLabel* label : {m_state, m_capacity}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
    }
    m_capacity->setObjectName(QStringLiteral("uploadCapacityNote"));
    addWidget(m_state, 16);
    addWidget(m_capacity, 16);
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, [this] {
        updateTexts();
        emit validityChanged();
    });
}

bool UploadProjectStartPage::isValid() const
{
    // A patch too large for the controller is unpatched first, on the page Next leads to.
    return patchExceedsCapacity() || canUpload();
}

bool UploadProjectStartPage::canUpload() const
{
    if (patchExceedsCapacity())
        return false;
    return m_watcher.isOnLocalNetwork() || (m_watcher.isOnRemoteSite() && m_watcher.canUploadViaRemoteSite());
}

void UploadProjectStartPage::pageEntered()
{
    // Back from unpatching: the patch the page reads has changed.
    updateTexts();
    emit validityChanged();
}

bool UploadProjectStartPage::patchExceedsCapacity() const
{
    const uint32_t capacity = m_watcher.patchCapacity();
    return m_watcher.isFound() && capacity != 0
           && int64_t(UsageTracker::controllerLoad(upload_project_helper_detail::PROJECT_CONTROLLER)) > int64_t(capacity);
}

QString UploadProjectStartPage::capacityText() const
{
    if (!m_watcher.isFound())
        return QString();
    const int load = UsageTracker::controllerLoad(upload_project_helper_detail::PROJECT_CONTROLLER);
    const QString name = m_watcher.displayName();
    if (patchExceedsCapacity()) {
        // The last words name the button they lead to.
        return tr("%n channel(s) are patched; the capacity of %1 is %2. %3 shows the universes to unpatch.", nullptr,
                  load)
            .arg(name, QString::number(m_watcher.patchCapacity()), unpatchButtonText());
    }
    // A capacity of 0 says nothing: the controller is not refused for it, but the user hears
    // that its patch was not checked.
    if (m_watcher.patchCapacity() == 0 && load > 0)
        return tr("%1 has not reported its capacity: the %n patched channel(s) cannot be checked against it.", nullptr,
                  load)
            .arg(name);
    return QString();
}

void UploadProjectStartPage::updateTexts()
{
    setTitle(canUpload() ? tr("The project is ready to be uploaded") : tr("The project cannot be uploaded"));
    const QString name = m_watcher.displayName();
    setSubtitle(subtitleText());
    const bool local = m_watcher.isOnLocalNetwork();
    const bool unpatching = patchExceedsCapacity();
    // What the controller runs says nothing to a project that cannot go to it yet: the
    // numbers follow the reason directly.
    m_state->setVisible(local && !unpatching);
    if (local && m_model)
        m_state->setText(m_model->projectStateText(name));
    const QString capacity = capacityText();
    m_capacity->setText(capacity);
    m_capacity->setVisible(!capacity.isEmpty());
    if (unpatching)
        setNextButtonText(unpatchButtonText());
    else
        setNextButtonText(!m_watcher.isFound() || local ? tr("Upload Project") : QString());
}

QString UploadProjectStartPage::unpatchButtonText()
{
    return tr("Unpatch Outputs");
}

QString UploadProjectStartPage::subtitleText() const
{
    const QString name = m_watcher.displayName();
    if (m_watcher.nodeKey().identifier().isEmpty())
        return tr("There is no %1 assigned to the project.").arg(m_watcher.typeName());
    if (!m_watcher.isFound())
        return tr("%1 is not online.").arg(name);
    if (patchExceedsCapacity())
        return tr("%1 cannot support the current number of patched channels.").arg(name);
    if (m_watcher.isOnLocalNetwork())
        return tr("Press Upload Project to upload the project to %1.").arg(name);
    if (m_watcher.canUploadViaRemoteSite())
        return tr("The project will be uploaded to %1.").arg(upload_project_helper_detail::siteNameOf(m_cloud, m_watcher));
    return tr("You do not have permission to upload files to %1.")
        .arg(upload_project_helper_detail::siteNameOf(m_cloud, m_watcher));
}

void UploadProjectStartPage::retranslateUi()
{
    updateTexts();
}

// --- IncorrectClockPage ---------------------------------------------------------------------

IncorrectClockPage::IncorrectClockPage(HelperWidget* helper, NodeWatcher& watcher)
    : HelperMenuPage(helper), m_watcher(watcher), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("incorrectClockPage"));
    upload_project_helper_detail::plainHeader(header());
    setItems({{QString(), QString(), 1, QVariant::fromValue(SetTheClock)},
              {QString(), QString(), 1, QVariant::fromValue(UploadAnyway)}});
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &IncorrectClockPage::updateCurrentTime);
}

void IncorrectClockPage::updateCurrentTime()
{
    setItemDescription(QVariant::fromValue(SetTheClock),
                       tr("Current time on %1 is %2").arg(m_watcher.displayName(), m_watcher.controllerTimeText()));
}

void IncorrectClockPage::retranslateUi()
{
    setTitle(tr("The clock on %1 looks incorrect").arg(m_watcher.displayName()));
    setSubtitle(tr("If the clock is not correct, some features may not work."));
    setItemText(QVariant::fromValue(SetTheClock), tr("Set the clock"));
    setItemText(QVariant::fromValue(UploadAnyway), tr("Upload the project anyway"));
    updateCurrentTime();
}

void IncorrectClockPage::showEvent(QShowEvent* event)
{
    HelperMenuPage::showEvent(event);
    updateCurrentTime();
    m_timer->start();
}

void IncorrectClockPage::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    HelperMenuPage::hideEvent(event);
}

// --- ConfirmRemoveOverridesPage -------------------------------------------------------------

ConfirmRemoveOverridesPage::ConfirmRemoveOverridesPage(HelperWidget* helper, NodeWatcher& watcher)
    : HelperPage(helper)
    , m_watcher(watcher)
    , m_header(new ZelvoHeaderLabel(this))
    , m_warning(new QLabel(this))
    , m_check(new QCheckBox(this))
{
    setObjectName(QStringLiteral("confirmRemoveOverridesPage"));
    upload_project_helper_detail::plainHeader(m_header);
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setWordWrap(true);
    m_warning->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addSpacing(16);
    layout->addWidget(m_warning);
    layout->addWidget(m_check, 0, Qt::AlignHCenter);
    layout->addStretch();
    updateIcons();
    connect(m_check, &QCheckBox::stateChanged, this, &HelperPage::validityChanged);
}

bool ConfirmRemoveOverridesPage::isValid() const
{
    return m_check->isChecked();
}

QString ConfirmRemoveOverridesPage::invalidReason() const
{
    if (isValid())
        return QString();
    return tr("Tick \"%1\" to upload the project and lose the overrides.").arg(understoodText());
}

QString ConfirmRemoveOverridesPage::understoodText() const
{
    return tr("I understand");
}

void ConfirmRemoveOverridesPage::pageEntered()
{
    m_check->setChecked(false);
}

void ConfirmRemoveOverridesPage::updateIcons()
{
    QPalette palette = m_warning->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, ZelvoStyle::colour(ZelvoStyle::Negative));
    m_warning->setPalette(palette);
}

void ConfirmRemoveOverridesPage::retranslateUi()
{
    m_header->setTitle(tr("There are unapplied overrides"));
    m_header->setSubtitle(tr("%1 has overrides that can be applied to this project.").arg(m_watcher.displayName()));
    m_warning->setText(tr("If a project is uploaded without first downloading and applying the overrides, they will "
                          "be permanently lost."));
    m_check->setText(understoodText());
}

// --- CloudUploadSettingsPage ----------------------------------------------------------------

CloudUploadSettingsPage::CloudUploadSettingsPage(HelperWidget* helper, NodeWatcher& watcher, ZelvoCloudFacade* cloud)
    : HelperPage(helper)
    , m_watcher(watcher)
    , m_cloud(cloud)
    , m_title(new ZelvoTitleLabel(this))
    , m_question(new QLabel(this))
    , m_switch(new SwitchControl(this))
{
    setObjectName(QStringLiteral("cloudUploadSettingsPage"));
    m_title->setTextFormat(Qt::PlainText);
    m_question->setTextFormat(Qt::PlainText);
    m_question->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addSpacing(16);
    auto* row = new QHBoxLayout;
    row->addWidget(m_question, 1);
    row->addWidget(m_switch);
    layout->addLayout(row);
    layout->addStretch();
}

void CloudUploadSettingsPage::pageEntered()
{
    m_switch->setChecked(m_cloud && m_cloud->transferProjectAfterUpload());
    retranslateUi();
}

bool CloudUploadSettingsPage::pageLeft(HelperLeaveReason)
{
    if (m_cloud)
        m_cloud->setTransferProjectAfterUpload(m_switch->isChecked());
    return true;
}

void CloudUploadSettingsPage::retranslateUi()
{
    m_title->setText(tr("Upload the project to %1").arg(upload_project_helper_detail::siteNameOf(m_cloud, m_watcher)));
    m_question->setText(
        tr("Do you want to immediately transfer the project to the %1 after upload?").arg(m_watcher.typeName()));
}

// --- UploadProjectFinishPage ----------------------------------------------------------------

UploadProjectFinishPage::UploadProjectFinishPage(HelperWidget* helper, NodeWatcher& watcher,
                                                 ControllerPropertyModel* model)
    : UploadFinishedPage(helper, watcher), m_watcher(watcher), m_model(model)
{
    setObjectName(QStringLiteral("uploadProjectFinishPage"));
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, [this] {
        if (result() == 0)
            header()->setSubtitle(successText());
    });
}

bool UploadProjectFinishPage::isConnectionLost() const
{
    return !m_watcher.isFound() || (m_watcher.isOnLocalNetwork() && !m_watcher.isConnected());
}

void UploadProjectFinishPage::showResult(int result, qint64 sentBytes)
{
    m_sentBytes = sentBytes;
    // A transfer that ended with the controller gone timed out or lost its session because
    // of that: the page names the cause rather than the symptom.
    const bool broken = result == NodeController::TransferTimeout || result == NodeController::TransferSessionReset;
    m_lostDuringUpload = broken && isConnectionLost();
    setResult(result);
}

QString UploadProjectFinishPage::failureSubtitle() const
{
    if (result() == UploadProjectProgressPage::WriteFailed)
        return tr("The project could not be written for the upload.");
    if (m_lostDuringUpload)
        return tr("The connection to %1 was lost during the upload. Retry waits until it is found on the network "
                  "again, then sends the project again.")
            .arg(m_watcher.displayName());
    return UploadFinishedPage::failureSubtitle();
}

QString UploadProjectFinishPage::successText() const
{
    const QString size = ObjectNames::byteSizeText(uint64_t(std::max<qint64>(m_sentBytes, 0)));
    QString text = tr("The project \"%1\" (%2) was sent to %3.")
                       .arg(upload_project_helper_detail::projectName(), size, m_watcher.displayName());
    if (m_watcher.isInTestMode() && m_model) {
        const QString state = m_model->projectStateText(m_watcher.displayName());
        if (!state.isEmpty())
            text += QLatin1Char('\n') + state;
    }
    return text;
}

// --- UploadProjectHelper --------------------------------------------------------------------

UploadProjectHelper::UploadProjectHelper(const HelperContext<DeviceServices>& context, ControllerPropertyModel* model,
                                         const QString& identifier, QWidget* parent)
    : HelperWidget(parent)
    , m_controller(*context.services().nodeController())
    , m_cloud(context.services().cloudFacade())
    , m_model(model)
    , m_watcher(context.services().nodeController())
{
    setObjectName(QStringLiteral("uploadProjectHelper"));
    const NodeKey key = NodeKey::ownModel(upload_project_helper_detail::CONTROLLER_MODEL, identifier);
    m_watcher.setNodeKey(key);
    m_module = std::make_unique<PrepareControllerHelperModule>(*this, m_controller);

    m_start = new UploadProjectStartPage(this, m_watcher, m_model, m_cloud);
    m_start->setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    addPage(START_PAGE, m_start);

    m_clock = new IncorrectClockPage(this, m_watcher);
    m_clock->setButtonMask(HelperNavigationMask(HelperNavigation::Cancel));
    addPage(CLOCK_PAGE, m_clock);
    connect(m_clock, &IncorrectClockPage::activated, this, &UploadProjectHelper::onClockChoice);

    m_login = new NodeLoginPage(this, &m_controller);
    m_login->watcher()->setNodeKey(key);
    addPage(LOGIN_PAGE, m_login);
    connect(m_login, &NodeLoginPage::authenticated, this, [this] {
        if (m_loginBeforeStart) {
            m_loginBeforeStart = false;
            showStartPages();
            return;
        }
        showPage(clockAccepted() ? PROGRESS_PAGE : SET_CLOCK_PAGE);
    });

    m_setClock = new SetNodeClockPage(this, m_watcher);
    m_setClock->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    m_setClock->setAcceptAction([this] {
        verifyClockChange();
        return false;
    });
    m_setClock->setRejectAction([this] {
        backToPage(CLOCK_PAGE);
        return false;
    });
    addPage(SET_CLOCK_PAGE, m_setClock);

    m_clockWait = new WaitForPredicatePage(this);
    m_clockWait->setButtonMask(HelperNavigation::Back | HelperNavigation::Cancel);
    m_clockWait->setRejectAction([this] {
        backToPage(CLOCK_PAGE);
        return false;
    });
    addPage(CLOCK_WAIT_PAGE, m_clockWait);
    connect(m_clockWait, &WaitForPredicatePage::complete, this,
            [this] { backToPage(clockAccepted() ? START_PAGE : CLOCK_PAGE); });

    m_cloudPage = new CloudUploadSettingsPage(this, m_watcher, m_cloud);
    m_cloudPage->setButtonMask(HelperNavigation::Back | HelperNavigation::Next | HelperNavigation::Cancel);
    addPage(CLOUD_PAGE, m_cloudPage);

    m_overrides = new ConfirmRemoveOverridesPage(this, m_watcher);
    m_overrides->setButtonMask(HelperNavigation::Back | HelperNavigation::Next | HelperNavigation::Cancel);
    addPage(OVERRIDES_PAGE, m_overrides);

    m_progress = new UploadProjectProgressPage(this, m_controller, m_cloud, context.flavour(), m_watcher.nodeKey());
    m_progress->setButtonMask(HelperNavigationMask(HelperNavigation::Cancel));
    addPage(PROGRESS_PAGE, m_progress);
    connect(m_progress, &UploadProjectProgressPage::complete, this, [this] {
        const auto& sent = m_progress->uploadFile();
        m_finish->showResult(m_progress->result(), sent ? sent->size() : 0);
        showPage(FINISH_PAGE);
    });

    m_finish = new UploadProjectFinishPage(this, m_watcher, m_model);
    m_finish->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
    addPage(FINISH_PAGE, m_finish);

    // The project's own controller, whose reported capacity the patch is checked against.
    m_unpatchModel = std::make_unique<AssignControllerHelperModel>(context);
    m_unpatch = new ValidatePatchHelperPage(this, *context.services().universeModel(),
                                            context.services().universeNameCache(), *m_unpatchModel);
    m_unpatch->setButtonMask(HelperNavigation::Back | HelperNavigation::Next | HelperNavigation::Cancel);
    addPage(UNPATCH_PAGE, m_unpatch);

    m_module->setChecklistButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    m_module->setChecklistNextAction([this] {
        if (clockAccepted())
            backToPage(START_PAGE);
        else
            showPage(CLOCK_PAGE);
    });
    connect(m_module.get(), &PrepareControllerHelperModule::validityChanged, this, &HelperWidget::validityChanged);
    m_module->setNodeKey(key);
}

UploadProjectHelper::~UploadProjectHelper() = default;

bool UploadProjectHelper::clockAccepted() const
{
    return m_uploadAnyway || m_watcher.isClockWithin(CLOCK_TOLERANCE_S);
}

bool UploadProjectHelper::hasUnappliedOverrides() const
{
    return Archive::findDatabase() && m_watcher.hasUnappliedOverrides(Archive::databaseUuid());
}

bool UploadProjectHelper::initialise()
{
    // A controller that asks for a login is logged in to first, so that the ready page and
    // the checks after it read what the logged-in session reports. One whose security was
    // never set up has no account to log in with: its checklist sets it up first.
    if (m_watcher.isFound() && m_watcher.isOnLocalNetwork() && m_watcher.isInitialised() && m_watcher.needsLogin()) {
        m_loginBeforeStart = true;
        showLogin(uploadLoginMessage(), true);
        return true;
    }
    showStartPages();
    return true;
}

QString UploadProjectHelper::uploadLoginMessage()
{
    return tr("You must log in to upload the project.");
}

void UploadProjectHelper::showStartPages()
{
    // The module's pages take the lowest ids, so the start page is named, never left to
    // the framework's choice.
    if (!m_watcher.isFound() || !m_watcher.isOnLocalNetwork() || m_module->isComplete()) {
        if (m_module->isComplete() && m_watcher.isOnLocalNetwork() && !clockAccepted())
            showPageSequence({START_PAGE, CLOCK_PAGE});
        else
            showPage(START_PAGE);
        return;
    }
    showPage(START_PAGE);
    m_module->showFirstPage();
}

void UploadProjectHelper::nextPage(HelperPageId id)
{
    switch (id) {
    case START_PAGE:
        if (m_start->patchExceedsCapacity())
            showPage(UNPATCH_PAGE);
        else if (!m_watcher.isOnLocalNetwork())
            showPage(CLOUD_PAGE);
        else if (hasUnappliedOverrides())
            showPage(OVERRIDES_PAGE);
        else
            continueWithLogin();
        break;
    case CLOUD_PAGE: showPage(PROGRESS_PAGE); break;
    case OVERRIDES_PAGE: continueWithLogin(); break;
    case FINISH_PAGE: showPage(PROGRESS_PAGE); break;
    case UNPATCH_PAGE:
        // One undo step: the checked universes unpatched and the capacity the controller
        // reports stored with it.
        if (m_unpatchModel->commitUnpatching())
            backToPage(START_PAGE);
        break;
    default: break;
    }
}

void UploadProjectHelper::continueWithLogin()
{
    if (m_watcher.isAuthenticated()) {
        showPage(PROGRESS_PAGE);
        return;
    }
    showLogin(uploadLoginMessage(), false);
}

void UploadProjectHelper::showLogin(const QString& message, bool first)
{
    // Opening the helper, the login has nothing before it: a Back that could never go
    // anywhere is not shown, as on the ready page when that opens it.
    HelperNavigationMask buttons = HelperNavigation::Next | HelperNavigation::Cancel;
    if (!first)
        buttons |= HelperNavigation::Back;
    m_login->setButtonMask(buttons);
    m_login->setMessage(message);
    showPage(LOGIN_PAGE);
}

void UploadProjectHelper::onClockChoice(const QVariant& data)
{
    m_uploadAnyway = data.value<IncorrectClockAction>() == UploadAnyway;
    if (m_uploadAnyway) {
        backToPage(START_PAGE);
    } else if (m_watcher.isAuthenticated()) {
        showPage(SET_CLOCK_PAGE);
    } else {
        showLogin(tr("You must log in to set the clock."), false);
    }
}

void UploadProjectHelper::verifyClockChange()
{
    const uint64_t before = m_watcher.nodeInfo().status.clock;
    NodeWatcher* watcher = &m_watcher;
    m_clockWait->setPredicate(
        Predicate::wrap([watcher, before] { return watcher->nodeInfo().status.clock != before; }));
    showPage(CLOCK_WAIT_PAGE);
}

void UploadProjectHelper::retranslateUi()
{
    setTitle(tr("Upload Project"));
    m_module->retranslate();
    m_clockWait->setMainText(tr("Setting the clock..."));
    m_cloudPage->setNextButtonText(tr("Upload Project"));
    m_unpatch->setNextButtonText(tr("Unpatch"));
    HelperWidget::retranslateUi();
}

QString UploadProjectHelper::assignControllerSubtitle()
{
    const QString name = EditionConstants::controllerProductName;
    return (nameTakesAn(name) ? tr("Uploading the project requires an %1.") : tr("Uploading the project requires a %1."))
        .arg(name);
}
