#include "helpers/firmware_reload/reload_firmware_helpers.h"

#include <QtCore/QFile>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "comms/node_controller.h"
#include "core/software_version.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "helpers/commissioning/controller_pages.h"
#include "helpers/commissioning/discovered_device_pages.h"
#include "helpers/commissioning/node_login_page.h"
#include "output/remote_device.h"
#include "project/edition_constants.h"
#include "appengine/style/zelvo_style.h"
#include "widgets/zelvo_header_label.h"

namespace reload_firmware_helpers_detail {

constexpr uint8_t CONTROLLER_MODEL = 7;

QLabel* plainLabel(QWidget* parent, const QFont& font)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

void plainHeader(ZelvoHeaderLabel* header)
{
    header->titleLabel()->setTextFormat(Qt::PlainText);
    header->subtitleLabel()->setTextFormat(Qt::PlainText);
}

// The version this program installs on a controller: its own.
QString expectedVersionText()
{
    return currentSoftwareVersion().toString();
}

} // namespace reload_firmware_helpers_detail

QString firmwareResourceFor(uint8_t modelCode)
{
    QString name;
    switch (modelCode) {
    case reload_firmware_helpers_detail::CONTROLLER_MODEL: name = QStringLiteral("vgk.app"); break;
    case 111:
    case 112: name = QStringLiteral("vgw.app"); break;
    case 114: name = QStringLiteral("kuvg4.app"); break;
    case 115: name = QStringLiteral("kuvd4.app"); break;
    default: break;
    }
    return QStringLiteral("firmware:") + name;
}

// --- Controller start page ----------------------------------------------------------------

ReloadControllerFirmwareStartPage::ReloadControllerFirmwareStartPage(HelperWidget* helper, NodeWatcher& watcher,
                                                                     const QString& resource)
    : HelperInfoPage(helper), m_watcher(watcher), m_fileExists(QFile::exists(resource)), m_versionBox(new QWidget(this))
{
    using namespace reload_firmware_helpers_detail;
    setObjectName(QStringLiteral("reloadControllerFirmwareStartPage"));
    setTextFormat(Qt::PlainText);
    auto* box = new QVBoxLayout(m_versionBox);
    for (int i = 0; i < 4; ++i) {
        m_lines[i] = plainLabel(m_versionBox, (i % 2) ? ZelvoStyle::titleFont() : ZelvoStyle::subtitleFont());
        box->addWidget(m_lines[i]);
    }
    addWidget(m_versionBox);
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, [this] {
        refresh();
        emit validityChanged();
    });
}

bool ReloadControllerFirmwareStartPage::isValid() const
{
    return m_fileExists && m_watcher.isOnLocalNetwork() && m_watcher.isInitialised() && m_watcher.isSameNetwork() &&
           !m_watcher.isTransferring();
}

QString ReloadControllerFirmwareStartPage::subtitleText() const
{
    const QString name = m_watcher.displayName();
    if (m_watcher.nodeKey().identifier().isEmpty())
        return tr("There is no %1 assigned to the project.").arg(m_watcher.typeName());
    if (!m_watcher.isFound())
        return tr("%1 is not online.").arg(name);
    if (!m_watcher.isOnLocalNetwork())
        return tr("Firmware reload is not supported via cloud.");
    if (!m_watcher.isInitialised())
        return tr("The security settings of %1 need to be initialised before it can be used.").arg(name);
    if (!m_watcher.isSameNetwork())
        return tr("%1 is on the wrong network.").arg(name);
    if (m_watcher.isTransferring())
        return tr("%1 is currently performing a file transfer.").arg(name);
    if (m_fileExists)
        return tr("Press Reload Firmware to reload the firmware on %1.").arg(name);
    return tr("The firmware file is not found.");
}

void ReloadControllerFirmwareStartPage::refresh()
{
    const QString name = m_watcher.displayName();
    setTitle(isValid() ? tr("The firmware is ready to be reloaded.") : tr("The firmware cannot be reloaded."));
    setSubtitle(subtitleText());

    const bool found = m_watcher.isFound();
    m_versionBox->setVisible(found);
    if (!found)
        return;
    const NodeInfo info = m_watcher.nodeInfo();
    m_lines[0]->setText(tr("%1 is running version").arg(name));
    m_lines[1]->setText(info.version.toString());
    if (info.hasFlag(NodeInfo::FirmwareMismatch)) {
        m_lines[2]->setText(tr("Reloading firmware will install"));
        m_lines[3]->setText(reload_firmware_helpers_detail::expectedVersionText());
        m_lines[3]->show();
    } else {
        m_lines[2]->setText(tr("This is the correct firmware version."));
        m_lines[3]->hide();
    }
}

void ReloadControllerFirmwareStartPage::retranslateUi()
{
    setNextButtonText(tr("Reload Firmware"));
    refresh();
}

// --- Controller finish page ---------------------------------------------------------------

ReloadControllerFirmwareFinishPage::ReloadControllerFirmwareFinishPage(HelperWidget* helper, NodeWatcher& watcher)
    : HelperPage(helper), m_watcher(watcher), m_header(new ZelvoHeaderLabel(this)), m_versionBox(new QWidget(this))
{
    using namespace reload_firmware_helpers_detail;
    setObjectName(QStringLiteral("reloadControllerFirmwareFinishPage"));
    plainHeader(m_header);
    auto* box = new QVBoxLayout(m_versionBox);
    m_typeName = plainLabel(m_versionBox, ZelvoStyle::subtitleFont());
    m_running = plainLabel(m_versionBox, ZelvoStyle::titleFont());
    m_product = plainLabel(m_versionBox, ZelvoStyle::subtitleFont());
    m_expected = plainLabel(m_versionBox, ZelvoStyle::titleFont());
    for (QLabel* label : {m_typeName, m_running, m_product, m_expected})
        box->addWidget(label);
    m_versionBox->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_versionBox);
    layout->addStretch();
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, &HelperPage::validityChanged);
}

void ReloadControllerFirmwareFinishPage::setResult(int result, const QString& reason)
{
    m_result = result;
    m_reason = reason;
    const NodeInfo info = m_watcher.nodeInfo();
    m_running->setText(info.version.toString());
    const bool matches = !info.hasFlag(NodeInfo::FirmwareMismatch) && m_watcher.isFound();
    setButtonMask(result != 0 || !matches ? HelperNavigation::Next | HelperNavigation::Cancel
                                          : HelperNavigationMask(HelperNavigation::Finish));
    updateTexts();
    emit validityChanged();
}

bool ReloadControllerFirmwareFinishPage::isValid() const
{
    return m_result == 0 || m_watcher.isFound();
}

QString ReloadControllerFirmwareFinishPage::invalidReason() const
{
    if (isValid())
        return QString();
    return tr("Waiting for %1: Retry is available once it is found on the network again.").arg(m_watcher.displayName());
}

void ReloadControllerFirmwareFinishPage::updateTexts()
{
    if (m_result != 0) {
        m_header->setTitle(tr("Upload Failed"));
        m_versionBox->hide();
        // The reasons of the other transfer pages, so that every refusal is named.
        QString reason = m_reason;
        if (reason.isEmpty()) {
            reason = m_result == NodeController::TransferCancelled ? tr("The upload was cancelled.")
                                                                   : UploadFinishedPage::failureText(m_result);
        }
        if (!reason.isNull())
            m_header->setSubtitle(reason);
        return;
    }
    const NodeInfo info = m_watcher.nodeInfo();
    const bool matches = !info.hasFlag(NodeInfo::FirmwareMismatch) && m_watcher.isFound();
    m_header->setTitle(tr("Upload Succeeded"));
    m_header->setSubtitle(matches ? QString() : tr("However, the firmware versions don't match."));
    m_typeName->setText(m_watcher.typeName());
    m_product->setText(QString(EditionConstants::productName));
    m_expected->setText(reload_firmware_helpers_detail::expectedVersionText());
    QPalette warning = m_running->palette();
    warning.setColor(QPalette::WindowText, ZelvoStyle::colour(ZelvoStyle::Negative));
    m_running->setPalette(warning);
    m_versionBox->setVisible(!matches);
}

void ReloadControllerFirmwareFinishPage::retranslateUi()
{
    setNextButtonText(tr("Retry"));
    updateTexts();
}

// --- ReloadControllerFirmwareHelper -------------------------------------------------------

ReloadControllerFirmwareHelper::ReloadControllerFirmwareHelper(const HelperContext<DeviceServices>& context,
                                                               const QString& identifier, QWidget* parent)
    : HelperWidget(parent)
    , m_controller(*context.services().nodeController())
    , m_watcher(context.services().nodeController())
    , m_identifier(identifier)
    , m_resource(firmwareResourceFor(reload_firmware_helpers_detail::CONTROLLER_MODEL))
{
    setObjectName(QStringLiteral("reloadControllerFirmwareHelper"));
    const NodeKey key = NodeKey::ownModel(reload_firmware_helpers_detail::CONTROLLER_MODEL, identifier);
    m_watcher.setNodeKey(key);

    m_start = new ReloadControllerFirmwareStartPage(this, m_watcher, m_resource);
    m_start->setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    addPage(START_PAGE, m_start);

    m_login = new NodeLoginPage(this, &m_controller);
    m_login->watcher()->setNodeKey(key);
    m_login->setButtonMask(HelperNavigation::Back | HelperNavigation::Next | HelperNavigation::Cancel);
    addPage(LOGIN_PAGE, m_login);
    connect(m_login, &NodeLoginPage::authenticated, this, [this] { showPage(RELOAD_PAGE); });

    m_reload = new ReloadFirmwarePage(this, m_controller, m_resource);
    m_reload->setTarget(key);
    m_reload->setButtonMask(HelperNavigationMask(HelperNavigation::Cancel));
    addPage(RELOAD_PAGE, m_reload);
    connect(m_reload, &ReloadFirmwarePage::complete, this, &ReloadControllerFirmwareHelper::waitForReboot);

    m_reboot = new WaitForPredicatePage(this);
    m_reboot->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
    addPage(REBOOT_PAGE, m_reboot);
    connect(m_reboot, &WaitForPredicatePage::complete, this, [this] {
        m_finish->setResult(m_reload->result());
        showPage(FINISH_PAGE);
    });

    m_finish = new ReloadControllerFirmwareFinishPage(this, m_watcher);
    m_finish->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
    addPage(FINISH_PAGE, m_finish);
}

ReloadControllerFirmwareHelper::~ReloadControllerFirmwareHelper() = default;

void ReloadControllerFirmwareHelper::nextPage(HelperPageId id)
{
    switch (id) {
    case START_PAGE:
        showPage(m_watcher.isAuthenticated() ? RELOAD_PAGE : LOGIN_PAGE);
        break;
    case FINISH_PAGE:
        backToPage(RELOAD_PAGE) || showPage(RELOAD_PAGE);
        break;
    default:
        break;
    }
}

void ReloadControllerFirmwareHelper::waitForReboot()
{
    const int result = m_reload->result();
    if (result != 0) {
        m_finish->setResult(result, m_reload->notStartedReason());
        showPage(FINISH_PAGE);
        return;
    }
    // The controller restarts with the new image: the wait ends when it has gone and
    // answers again.
    m_reboot->setPredicate(Predicate::rebooted(m_watcher));
    showPage(REBOOT_PAGE);
}

void ReloadControllerFirmwareHelper::retranslateUi()
{
    HelperWidget::retranslateUi();
    setTitle(tr("Reload Firmware"));
    m_login->setMessage(tr("You must log in to reload the firmware."));
    m_reboot->setMainText(tr("Waiting for %1 to reboot...").arg(m_identifier));
    m_reboot->setDetailText(tr("This might take a little while. You can press Finish if you don't want to wait."));
}

// --- Remote device ------------------------------------------------------------------------

ReloadRemoteDeviceFirmwareStartPage::ReloadRemoteDeviceFirmwareStartPage(HelperWidget* helper, NodeWatcher& watcher,
                                                                         const QString& resource)
    : HelperInfoPage(helper), m_watcher(watcher), m_fileExists(QFile::exists(resource))
{
    setObjectName(QStringLiteral("reloadRemoteDeviceFirmwareStartPage"));
    setTextFormat(Qt::PlainText);
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, [this] {
        refresh();
        emit validityChanged();
    });
    connect(&m_watcher, &NodeWatcher::nodeKeyChanged, this, [this] {
        refresh();
        emit validityChanged();
    });
}

bool ReloadRemoteDeviceFirmwareStartPage::isValid() const
{
    // The image goes over a local session only, as for the controller.
    return m_fileExists && m_watcher.isOnLocalNetwork() && m_watcher.isSameNetwork() && !m_watcher.isTransferring();
}

void ReloadRemoteDeviceFirmwareStartPage::refresh()
{
    setTitle(isValid() ? tr("The firmware is ready to be reloaded.") : tr("The firmware cannot be reloaded."));
    setSubtitle(subtitleText());
}

QString ReloadRemoteDeviceFirmwareStartPage::subtitleText() const
{
    const NodeKey& key = m_watcher.nodeKey();
    const bool targeted = key.ownModelCode() != NodeKey::NO_MODEL && !key.identifier().isEmpty();
    if (!targeted)
        return tr("A device has not been selected.");
    if (!m_watcher.isFound())
        return tr("The device is not online.");
    if (!m_watcher.isOnLocalNetwork())
        return tr("Firmware reload is not supported via cloud.");
    if (!m_watcher.isSameNetwork())
        return tr("The device is on the wrong network.");
    if (m_watcher.isTransferring())
        return tr("The device is currently performing a file transfer.");
    if (m_fileExists)
        return tr("Press Reload Firmware to reload the firmware on %1.").arg(key.identifier());
    return tr("The firmware file is not found.");
}

void ReloadRemoteDeviceFirmwareStartPage::retranslateUi()
{
    setNextButtonText(tr("Reload Firmware"));
    refresh();
}

ReloadRemoteDeviceFirmwareHelper::ReloadRemoteDeviceFirmwareHelper(const HelperContext<DeviceServices>& context,
                                                                   const RemoteDevice& device, QWidget* parent)
    : HelperWidget(parent)
    , m_watcher(context.services().nodeController())
    , m_resource(firmwareResourceFor(device.typeCode()))
    , m_identified(device.hasValidSetting())
{
    setObjectName(QStringLiteral("reloadRemoteDeviceFirmwareHelper"));
    m_select = new SelectRemoteDevicePage(this, context.services(),
                                          uint16_t(device.typeCode() | (uint16_t(device.number()) << 8)));
    m_select->setButtonMask(HelperNavigationMask(HelperNavigation::Cancel));
    addPage(SELECT_PAGE, m_select);
    connect(m_select, &SelectRemoteDevicePage::activated, this, [this](const QVariant& data) {
        setTarget(data.value<NodeKey>());
        showPage(START_PAGE);
    });

    m_start = new ReloadRemoteDeviceFirmwareStartPage(this, m_watcher, m_resource);
    m_start->setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    m_start->setNextAction([this] { showPage(RELOAD_PAGE); });
    addPage(START_PAGE, m_start);

    m_reload = new ReloadFirmwarePage(this, *context.services().nodeController(), m_resource);
    m_reload->setButtonMask(HelperNavigationMask(HelperNavigation::Cancel));
    addPage(RELOAD_PAGE, m_reload);

    m_finish = new UploadFinishedPage(this, m_watcher);
    m_finish->setNextAction([this] { backToPage(RELOAD_PAGE) || showPage(RELOAD_PAGE); });
    addPage(FINISH_PAGE, m_finish);
    connect(m_reload, &ReloadFirmwarePage::complete, this, [this] {
        m_finish->setResult(m_reload->result(), m_reload->notStartedReason());
        showPage(FINISH_PAGE);
    });

    if (m_identified)
        setTarget(NodeKey::ownModel(device.typeCode(), device.serialNumber(0)));
}

ReloadRemoteDeviceFirmwareHelper::~ReloadRemoteDeviceFirmwareHelper() = default;

void ReloadRemoteDeviceFirmwareHelper::setTarget(const NodeKey& key)
{
    m_watcher.setNodeKey(key);
    m_reload->setTarget(key);
}

bool ReloadRemoteDeviceFirmwareHelper::initialise()
{
    showPage(m_identified ? START_PAGE : SELECT_PAGE);
    return true;
}

void ReloadRemoteDeviceFirmwareHelper::retranslateUi()
{
    HelperWidget::retranslateUi();
    setTitle(tr("Reload Firmware"));
}
