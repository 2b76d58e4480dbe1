/*
 * Registers one controller as a device of the connected remote site and hands the new device's key
 * to that controller. The name page writes the typed name into the engine, the login page is shown
 * only when the controller has no authenticated session, and the progress page runs the engine's
 * task. The task waits for the service's replies in a nested event loop, where reply, time-out and
 * Cancel meet. Its outcome is left in errorText, so the finish page's title has to be set after
 * the task and before that page is shown.
 */
#include "helpers/cloud_connection/add_to_cloud_site_helper.h"

#include <memory>

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/device_services.h"
#include "appengine/zelvo_cloud_facade.h"
#include "cloud/cloud_connection.h"
#include "comms/node_controller.h"
#include "core/progress_handler.h"
#include "helpers/commissioning/node_login_page.h"
#include "widgets/zelvo_header_label.h"

namespace add_to_cloud_site_helper_detail {

// Plain literals, not tr(): the names are put into translated sentences as %1 and so stay the same
// in every language.
QString controllerName()
{
    return QStringLiteral("Vantix Control");
}

QString productName()
{
    return QStringLiteral("Vantix");
}

// How often a waiting request looks whether the user cancelled the page.
constexpr int CANCEL_POLL_MS = 50;

} // namespace add_to_cloud_site_helper_detail

// --- AddToCloudSiteHelperEngine -------------------------------------------------------------

AddToCloudSiteHelperEngine::AddToCloudSiteHelperEngine(NodeController* nodeController, ZelvoCloudFacade* cloudFacade)
    : nodeController(nodeController), cloudFacade(cloudFacade), watcher(nodeController)
{
}

QString AddToCloudSiteHelperEngine::siteName() const
{
    // The conditional yields a temporary shared pointer, and the const reference extends its life
    // to the end of the function.
    const auto& connection = cloudFacade ? cloudFacade->connection() : nullptr;
    return connection ? connection->siteName() : QString();
}

void AddToCloudSiteHelperEngine::expireRequest()
{
    if (!m_loop)
        return;
    // Set before quit(): waitFor() tests its conditions again when exec() returns, and without
    // this flag it would simply go on waiting.
    m_expired = true;
    m_loop->quit();
}

// Only makes exec() return; the result is carried by the caller's own flag, which has to be set as
// well. With no loop waiting there is nothing to wake, and the flag alone is enough.
void AddToCloudSiteHelperEngine::wake()
{
    if (m_loop)
        m_loop->quit();
}

// `done` is a reference because the reply's callback changes it while this function is still on
// the stack; a copy would never turn true.
bool AddToCloudSiteHelperEngine::waitFor(const bool& done, ProgressHandler& handler)
{
    if (done)
        return true;
    QEventLoop loop;
    // Points to a local object, so it is valid only inside this call and is set back to null
    // before the return. isRequestPending() reads the same pointer.
    m_loop = &loop;
    m_expired = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [this] { expireRequest(); });
    // Each wait gets the full time. With the default of 30000 ms, a creation followed by a removal
    // can take up to about a minute.
    timeout.start(requestTimeoutMs);
    // The page's Cancel sets the handler's flag; the loop hears it here.
    QTimer cancelPoll;
    // The loop is the context object, so both timer connections end with it. At 50 ms a poll, a
    // Cancel is noticed within about a twentieth of a second instead of at the time-out.
    QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&loop, &handler] {
        if (handler.isCancelled())
            loop.quit();
    });
    cancelPoll.start(add_to_cloud_site_helper_detail::CANCEL_POLL_MS);
    // quit() alone does not end the wait: one of the three conditions must hold, otherwise the
    // loop is entered again.
    while (!done && !m_expired && !handler.isCancelled())
        loop.exec();
    m_loop = nullptr;
    // The reply wins over the other two: if it arrived just as the user cancelled, the result is
    // still true and the caller goes on with it.
    return done;
}

void AddToCloudSiteHelperEngine::addDeviceToCloud(ProgressHandler& handler)
{
    using namespace add_to_cloud_site_helper_detail;
    // Nothing can be created without a name; that is a failure, never a device added.
    if (deviceName.isEmpty()) {
        errorText = QObject::tr("The device has no name.");
        return;
    }
    // An own shared pointer, because the nested loops below process other events; the connection
    // stays alive until this call ends, even if the facade moves to another one.
    const std::shared_ptr<CloudConnection> connection = cloudFacade ? cloudFacade->connection() : nullptr;
    if (!connection) {
        errorText = QObject::tr("There is no Remote Site connection.");
        return;
    }
    const QString site = connection->siteName();
    handler.setText(QObject::tr("Adding %1 to %2...").arg(controllerName(), site));
    handler.setDetailText(QObject::tr("Creating device %1 in %2...").arg(deviceName, site));
    // Removes the message of an earlier run. From the next line on, every way out has to call
    // endStage().
    errorText.clear();
    handler.beginIndeterminateStage(0);

    // These three are declared outside the block below because the callback writes to them and
    // they are read after the promise is gone.
    bool created = false;
    CloudConnection::NewDevice device;
    QString replyError;
    {
        // Dropping the promise aborts the request: a time-out or Cancel ends it here.
        const auto promise = connection->createDeviceWithId(deviceName);
        promise->then(nullptr, [&](const CloudConnection::NewDevice& value, const QString& error) {
            device = value;
            replyError = error;
            created = true;
            wake();
        });
        waitFor(created, handler);
        // The callback refers to locals of this call. It is taken off here so that no late reply
        // can write to them after they are gone.
        promise->callback = nullptr;
    }
    // `created` means that a reply came, not that it was a good one. An error the service reported
    // passes this test and is taken over from replyError below.
    if (!created) {
        errorText = handler.isCancelled() ? QObject::tr("Cancelled.") : QObject::tr("The Remote Site did not answer.");
        handler.endStage();
        return;
    }
    errorText = replyError;
    // An empty text stands for success in the whole engine. If the service refused the device, the
    // text is set, the key step is skipped and there is nothing to delete.
    if (errorText.isEmpty()) {
        handler.setDetailText(QObject::tr("Sending device key to %1...").arg(controllerName()));
        // The key is a credential: it goes to the controller's session and nowhere else.
        if (nodeController->sendDeviceKey(watcher.nodeKey(), device.key.toLocal8Bit()) != 0) {
            // Set before the removal and not touched afterwards: the run has failed whether or not
            // the device can be deleted, so the removal's own result is ignored.
            errorText = QObject::tr("Failed to provision device.");
            // Without its key on the controller the device on the service is of no use.
            if (!device.id.isEmpty()) {
                bool deleted = false;
                const auto removal = connection->deleteDevice(device.id);
                removal->then(nullptr, [this, &deleted](bool, const QString&) {
                    deleted = true;
                    wake();
                });
                waitFor(deleted, handler);
                // Same rule as for the creation: the callback holds a reference to `deleted`,
                // which ends with this block.
                removal->callback = nullptr;
            }
        }
    }
    handler.endStage();
}

// --- AddToCloudSiteStartPage ----------------------------------------------------------------

AddToCloudSiteStartPage::AddToCloudSiteStartPage(HelperWidget* helper, NodeWatcher& watcher,
                                                 ZelvoCloudFacade* cloudFacade)
    : HelperInfoPage(helper), m_watcher(watcher), m_cloudFacade(cloudFacade)
{
    setObjectName(QStringLiteral("addToCloudSiteStartPage"));
    // The controller may come online or change while the page is open. Nothing is cached, so words
    // and validity are both worked out again from the watcher.
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, [this] {
        retranslateUi();
        emit validityChanged();
    });
}

// These conditions go with the texts of reason(). One added here needs its text there too, or the
// user would be held on the page without being told why.
bool AddToCloudSiteStartPage::isValid() const
{
    const NodeInfo info = m_watcher.nodeInfo();
    const auto& connection = m_cloudFacade ? m_cloudFacade->connection() : nullptr;
    return m_watcher.isFound() && !m_watcher.isOnRemoteSite() && info.remoteSiteState == 0
           && m_watcher.isInitialised() && m_watcher.isSameNetwork() && m_watcher.isSameFirmware() && connection
           && !connection->userId().isEmpty() && !connection->siteId().isEmpty();
}

// The first match wins, so the order counts: a controller that is offline and also runs other
// firmware is reported as not online. A missing assignment comes first, since there is then no
// device to say anything about.
QString AddToCloudSiteStartPage::reason() const
{
    using add_to_cloud_site_helper_detail::productName;
    const QString name = m_watcher.displayName();
    if (m_watcher.nodeKey().identifier().isEmpty())
        return tr("There is no %1 assigned to the project.").arg(m_watcher.typeName());
    if (!m_watcher.isFound())
        return tr("%1 is not online.").arg(name);
    if (m_watcher.isOnRemoteSite() || m_watcher.nodeInfo().remoteSiteState != 0)
        return tr("%1 has already been added to a Remote Site.").arg(name);
    if (!m_watcher.isInitialised())
        return tr("The security settings of %1 need to be initialised before it can be used.").arg(name);
    if (!m_watcher.isSameNetwork())
        return tr("%1 is on the wrong network.").arg(name);
    if (!m_watcher.isSameFirmware())
        return tr("%1 is running a different firmware version.").arg(name);
    const auto& connection = m_cloudFacade ? m_cloudFacade->connection() : nullptr;
    // Being logged in is not enough, a site must be chosen too: with a user but an empty site id
    // this text is still shown.
    if (!connection || connection->userId().isEmpty() || connection->siteId().isEmpty())
        return tr("%1 is not connected to a Remote Site.").arg(productName());
    return QString();
}

void AddToCloudSiteStartPage::retranslateUi()
{
    const QString type = m_watcher.typeName();
    // Also runs on each change of the node, so the title can turn from refusal to ready while the
    // user looks at it.
    setTitle(isValid() ? tr("%1 is ready to be added to a Remote Site").arg(type)
                       : tr("%1 cannot be added to a Remote Site").arg(type));
    setSubtitle(reason());
}

// --- AddToCloudSiteDeviceNamePage -----------------------------------------------------------

AddToCloudSiteDeviceNamePage::AddToCloudSiteDeviceNamePage(HelperWidget* helper, AddToCloudSiteHelperEngine& engine)
    : HelperPage(helper)
    , m_engine(engine)
    , m_titleLabel(new ZelvoTitleLabel(this))
    , m_descriptionLabel(new QLabel(this))
    , m_nameEdit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("addToCloudSiteDeviceNamePage"));
    m_descriptionLabel->setWordWrap(true);
    m_nameEdit->setObjectName(QStringLiteral("deviceNameEdit"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_descriptionLabel);
    layout->addWidget(m_nameEdit);
    layout->addStretch(1);
    setFocusProxy(m_nameEdit);
    // Each keystroke has the page's validity asked again; it changes as the text becomes empty or
    // stops being so.
    connect(m_nameEdit, &QLineEdit::textChanged, this, &HelperPage::validityChanged);
}

bool AddToCloudSiteDeviceNamePage::isValid() const
{
    return !m_nameEdit->text().isEmpty();
}

QString AddToCloudSiteDeviceNamePage::invalidReason() const
{
    return isValid() ? QString() : tr("Type the device's name first.");
}

void AddToCloudSiteDeviceNamePage::pageEntered()
{
    m_nameEdit->setFocus();
}

bool AddToCloudSiteDeviceNamePage::pageLeft(HelperLeaveReason)
{
    // The engine learns the name only here, whatever the reason for leaving, so the task must not
    // start while this page is still open. Returning true never holds the user back.
    m_engine.deviceName = m_nameEdit->text();
    return true;
}

void AddToCloudSiteDeviceNamePage::retranslateUi()
{
    m_titleLabel->setText(tr("Set the device name"));
    m_descriptionLabel->setText(tr("What is the device's name?"));
}

// --- AddToCloudSiteHelper -------------------------------------------------------------------

AddToCloudSiteHelper::AddToCloudSiteHelper(const HelperContext<DeviceServices>& context, const NodeKey& nodeKey,
                                           QWidget* parent)
    : HelperWidget(parent), m_engine(context.services().nodeController(), context.services().cloudFacade())
{
    setObjectName(QStringLiteral("addToCloudSiteHelper"));
    // Comes before the pages are made, so that the start page's watcher already has its controller
    // when it is first asked.
    m_engine.watcher.setNodeKey(nodeKey);
    createPages(context.services(), nodeKey);
}

AddToCloudSiteHelper::~AddToCloudSiteHelper() = default;

void AddToCloudSiteHelper::createPages(const DeviceServices& devices, const NodeKey& nodeKey)
{
    m_startPage = new AddToCloudSiteStartPage(this, m_engine.watcher, devices.cloudFacade());
    m_startPage->setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    m_startPage->setNextAction([this] { showPage(NAME_PAGE); });
    addPage(START_PAGE, m_startPage);

    m_namePage = new AddToCloudSiteDeviceNamePage(this, m_engine);
    m_namePage->setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    // The session is looked up at the click, not when the page is built, so a login made in the
    // meantime spares the user the login page.
    m_namePage->setNextAction([this] { showPage(m_engine.watcher.isAuthenticated() ? PROGRESS_PAGE : LOGIN_PAGE); });
    addPage(NAME_PAGE, m_namePage);

    m_loginPage = new NodeLoginPage(this, devices.nodeController());
    // The login page has a watcher of its own, separate from the engine's; both must be given the
    // same key.
    m_loginPage->watcher()->setNodeKey(nodeKey);
    m_loginPage->setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    addPage(LOGIN_PAGE, m_loginPage);
    // Progress follows the authenticated signal, so the task that sends the key starts with a
    // session in place.
    connect(m_loginPage, &NodeLoginPage::authenticated, this, [this] { showPage(PROGRESS_PAGE); });

    m_progressPage = new HelperProgressPage(this);
    m_progressPage->setObjectName(QStringLiteral("addToCloudSiteProgressPage"));
    // Keeps Back from landing on a page whose task creates a device each time it runs.
    m_progressPage->flags |= HelperPage::SkipOnBack;
    m_progressPage->setButtonMask(HelperNavigationMask(HelperNavigation::Cancel));
    m_progressPage->task = [this](ProgressHandler& handler) { m_engine.addDeviceToCloud(handler); };
    addPage(PROGRESS_PAGE, m_progressPage);
    // Says that the task has ended, not that it succeeded; the title is chosen from errorText
    // first and the page shown after that.
    connect(m_progressPage, &AbstractHelperProgressPage::complete, this, [this] {
        updateFinishPage();
        showPage(FINISH_PAGE);
    });

    m_finishPage = new HelperInfoPage(this);
    m_finishPage->setObjectName(QStringLiteral("addToCloudSiteFinishPage"));
    m_finishPage->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
    addPage(FINISH_PAGE, m_finishPage);
}

void AddToCloudSiteHelper::updateFinishPage()
{
    using add_to_cloud_site_helper_detail::controllerName;
    const QString site = m_engine.siteName();
    m_finishPage->setTitle(m_engine.errorText.isEmpty() ? tr("%1 was added to %2").arg(controllerName(), site)
                                                        : tr("Failed to add %1 to %2").arg(controllerName(), site));
}

void AddToCloudSiteHelper::retranslateUi()
{
    using add_to_cloud_site_helper_detail::controllerName;
    setTitle(tr("Add to Remote Site"));
    // The site's name is known to the engine and not to the login page, so the message is put
    // together here.
    m_loginPage->setMessage(tr("Enter your credentials to add %1 to %2.").arg(controllerName(), m_engine.siteName()));
    updateFinishPage();
    HelperWidget::retranslateUi();
}
