/*
 * Implements the dialog pages for setting up a controller: editing its network settings, listing
 * what still needs configuring, setting its clock, sending firmware, reporting an upload's outcome
 * and waiting for a condition. The pages read the controller's state through a watcher, an editor
 * derived from it, or the node controller, and refresh on its signals. The helper decides
 * navigation by asking isValid() and pageLeft(); a false result from pageLeft() keeps the page
 * open, which is how failed requests stay visible. The two progress pages run nested event loops,
 * so their code must expect cancellation, or even deletion, while it waits.
 */
#include "helpers/commissioning/controller_pages.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTimer>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"
#include "comms/node_configuration_checklist.h"
#include "comms/node_controller.h"
#include "comms/node_watcher.h"
#include "core/progress_handler.h"
#include "korvel_widgets/input/ip_address_edit.h"
#include "korvel_widgets/input/ip_configuration_widget.h"
#include "os/net/ipv4_config.h"
#include "project/edition_constants.h"
#include "widgets/card_styled_widget.h"
#include "widgets/helper_page_message.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

namespace controller_pages_detail {

// Card i of the checklist stands for TASKS[i], so the order here sets the order of the cards and
// must match the indexes used for m_buttons. The values are also tested as bits of the checklist's
// masks.
constexpr uint32_t TASKS[3] = {NodeConfigurationChecklist::Security, NodeConfigurationChecklist::Network,
                               NodeConfigurationChecklist::Firmware};
// The pause between two tests of the predicate in WaitForPredicatePage::run(), in milliseconds.
constexpr int WAIT_STEP_MS = 10;

QHostAddress hostAddress(uint32_t value)
{
    return QHostAddress(quint32(value));
}

uint32_t addressValue(const QHostAddress& address)
{
    bool ok = false;
    const quint32 value = address.toIPv4Address(&ok);
    return ok ? uint32_t(value) : 0;
}

uint8_t ownModelCode(const NodeKey& key)
{
    return key.ownModelCode();
}

// Texts that name a controller show what the network reported, never markup.
void plain(ZelvoHeaderLabel* header)
{
    header->titleLabel()->setTextFormat(Qt::PlainText);
    header->subtitleLabel()->setTextFormat(Qt::PlainText);
}

} // namespace controller_pages_detail

// --- ConfigureDeviceNetworkPage -----------------------------------------------------------

ConfigureDeviceNetworkPage::ConfigureDeviceNetworkPage(HelperWidget* helper, NodeEditor& editor)
    : HelperPage(helper)
    , m_editor(editor)
    , m_title(new ZelvoTitleLabel(this))
    , m_ip(new IpConfigurationWidget(this))
    , m_dnsBox(new QWidget(this))
    , m_differentNetwork(new QLabel(this))
{
    using namespace controller_pages_detail;
    setObjectName(QStringLiteral("configureDeviceNetworkPage"));
    m_ip->setOption(IpConfigurationWidget::ShowDhcpChoice | IpConfigurationWidget::EditableSubnetMask |
                        IpConfigurationWidget::ShowDefaultGateway,
                    true);
    auto* grid = new QGridLayout(m_dnsBox);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        m_dnsLabels[i] = new QLabel(m_dnsBox);
        m_dnsLabels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_dns[i] = new IPAddressEdit(m_dnsBox);
        grid->addWidget(m_dnsLabels[i], i, 0);
        grid->addWidget(m_dns[i], i, 1);
        // The index is captured by value because the loop variable is gone by the time the signal
        // arrives. It selects which of the two DNS values in the pending settings receives the
        // edit.
        connect(m_dns[i], &IPAddressEdit::addressEdited, this, [this, i] {
            ControllerSettings& pending = m_editor.pendingSettings();
            (i == 0 ? pending.dns1 : pending.dns2) = uint32_t(m_dns[i]->address());
            edited();
        });
    }
    grid->setColumnStretch(2, 1);
    m_differentNetwork->setWordWrap(true);
    m_differentNetwork->setTextFormat(Qt::PlainText);
    m_differentNetwork->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_ip);
    layout->addWidget(m_dnsBox);
    layout->addWidget(m_differentNetwork);
    // The spare height goes below the fields; the subnet mask row would stretch otherwise.
    layout->addStretch(1);
    setFocusProxy(m_ip);
    // The DNS fields are separate widgets below the IP block, so the path of the Tab key from one
    // block to the other is set explicitly.
    setTabOrder(m_ip, m_dns[0]);
    setTabOrder(m_dns[0], m_dns[1]);

    // Switching DHCP changes only its own bit; the addresses stay in the pending settings, so they
    // are still there when DHCP is switched off again. The DNS fields can be edited only without
    // DHCP.
    connect(m_ip, &IpConfigurationWidget::dhcpToggled, this, [this](bool dhcp) {
        ControllerSettings& pending = m_editor.pendingSettings();
        pending.flags = dhcp ? (pending.flags | ControllerSettings::FLAG_DHCP)
                             : (pending.flags & ~ControllerSettings::FLAG_DHCP);
        m_dnsBox->setEnabled(!dhcp);
        edited();
    });
    connect(m_ip, &IpConfigurationWidget::ipAddressChanged, this, [this](const QHostAddress& address) {
        m_editor.pendingSettings().address = controller_pages_detail::addressValue(address);
        edited();
    });
    connect(m_ip, &IpConfigurationWidget::subnetChanged, this, [this](const QHostAddress& mask) {
        m_editor.pendingSettings().netmask = controller_pages_detail::addressValue(mask);
        edited();
    });
    connect(m_ip, &IpConfigurationWidget::defaultGatewayChanged, this, [this](const QHostAddress& gateway) {
        m_editor.pendingSettings().gateway = controller_pages_detail::addressValue(gateway);
        edited();
    });
    // The text contains the controller's display name, so it has to be rebuilt when the editor
    // turns to another controller.
    connect(&m_editor, &NodeWatcher::nodeKeyChanged, this, &ConfigureDeviceNetworkPage::updateDifferentNetworkText);
}

ConfigureDeviceNetworkPage::~ConfigureDeviceNetworkPage() = default;

// The common end of the field handlers, called after the new value has been written. Clearing the
// untouched flag marks the settings as edited by the user, and the signal makes the helper ask
// isValid() again.
void ConfigureDeviceNetworkPage::edited()
{
    m_editor.pendingSettings().flags &= ~ControllerSettings::FLAG_NETWORK_UNTOUCHED;
    emit validityChanged();
}

void ConfigureDeviceNetworkPage::updateDifferentNetworkText()
{
    m_differentNetwork->setText(tr("%1 is on a different network.").arg(m_editor.displayName()));
}

// Lines up the IP block and the DNS block, which are two separate grids, by giving both the same
// label width. With labels of 70 and 95 pixels in the IP block and 88 in the DNS block, the label
// columns of both become 95.
void ConfigureDeviceNetworkPage::alignLabels()
{
    // The widest label of either block, measured by its text rather than by a layout that
    // may not have run yet.
    int width = m_ip->labelColumnWidth();
    QGridLayout* grid = m_ip->form().gridLayout;
    for (int row = 0; row < grid->rowCount(); ++row) {
        // A row may have nothing in column 0, or something that is not a label; both give a null
        // label here and are passed over.
        QLayoutItem* item = grid->itemAtPosition(row, 0);
        if (auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr)
            width = std::max(width, label->sizeHint().width());
    }
    for (QLabel* label : m_dnsLabels)
        width = std::max(width, label->sizeHint().width());
    m_ip->setLabelColumnMinimumWidth(width);
    for (QLabel* label : m_dnsLabels)
        label->setFixedWidth(width);
    for (IPAddressEdit* edit : m_dns)
        edit->setMinimumWidth(m_ip->form().ipAddressEdit->sizeHint().width());
    const int spacing = grid->horizontalSpacing();
    // The DNS grid takes over the IP grid's spacing and left margin, because equal label widths
    // alone would not bring the input fields into one column.
    if (auto* dns = qobject_cast<QGridLayout*>(m_dnsBox->layout())) {
        dns->setHorizontalSpacing(spacing);
        dns->setContentsMargins(grid->contentsMargins().left(), 0, 0, 0);
    }
}

void ConfigureDeviceNetworkPage::retranslateUi()
{
    m_title->setText(tr("Network settings"));
    m_dnsLabels[0]->setText(tr("DNS server 1"));
    m_dnsLabels[1]->setText(tr("DNS server 2"));
    updateDifferentNetworkText();
    setFinishButtonText(tr("Commit"));
    // Has to come after the texts are set, since the widths are measured from them.
    alignLabels();
}

// Says only that something differs from the current settings. Whether the addresses make sense is
// checked by validateSettings() when the page is left.
bool ConfigureDeviceNetworkPage::isValid() const
{
    return m_editor.hasNetworkChange();
}

QString ConfigureDeviceNetworkPage::invalidReason() const
{
    return isValid() ? QString() : tr("Nothing to commit yet: change a setting first.");
}

void ConfigureDeviceNetworkPage::pageEntered()
{
    using namespace controller_pages_detail;
    // Must come first: it starts the edit whose pending settings are read on the next line and
    // shown in the fields.
    m_editor.beginNetworkEdit();
    const ControllerSettings pending = m_editor.pendingSettings();
    const bool dhcp = (pending.flags & ControllerSettings::FLAG_DHCP) != 0;
    {
        // Filling the fields is not an edit. Without the blocker, a signal sent by one of these
        // setters would run the handlers above, and edited() would clear the untouched flag just
        // because the page was opened.
        const QSignalBlocker blockIp(m_ip);
        m_ip->setDhcp(dhcp);
        m_ip->setIpAddress(hostAddress(pending.address));
        m_ip->setSubnetMask(hostAddress(pending.netmask));
        m_ip->setDefaultGateway(hostAddress(pending.gateway));
        m_dns[0]->setAddress(pending.dns1);
        m_dns[1]->setAddress(pending.dns2);
    }
    // Set by hand because the dhcpToggled handler, which normally does this, does not run while
    // the signals are blocked.
    m_dnsBox->setEnabled(!dhcp);
    const uint8_t model = ownModelCode(m_editor.nodeKey());
    // The DNS fields appear only if the controller shares both network and firmware with the
    // program and its model code lies from 1 to 10, both included: code 10 shows them, code 11
    // hides them.
    m_dnsBox->setVisible(m_editor.isSameNetwork() && m_editor.isSameFirmware() && model >= 1 && model <= 10);
    m_differentNetwork->setVisible(!m_editor.isSameNetwork());
    // The labels are measured again on entry, after the blocks have been filled and shown or
    // hidden.
    alignLabels();
    emit validityChanged();
}

// Matches the value as a whole, not bit by bit, so it has words only for exactly one of these
// errors; anything else gives a null string.
QString ConfigureDeviceNetworkPage::errorText(int errorBit)
{
    switch (errorBit) {
    case Ipv4AddressInvalid: return tr("The IP address is invalid.");
    case Ipv4AddressLoopback: return tr("The IP address is a loopback address.");
    case Ipv4NetmaskInvalid: return tr("The subnet mask is invalid.");
    case Ipv4AddressIsSubnet: return tr("The IP address is a local address.");
    case Ipv4AddressIsBroadcast: return tr("The IP address is a broadcast address.");
    case Ipv4GatewayInvalid: return tr("The default gateway address is invalid.");
    default: return QString();
    }
}

// Checks the pending settings and, if they fail, shows the reason and moves the focus to the field
// concerned. Returns true only if the settings may be applied.
bool ConfigureDeviceNetworkPage::validateSettings()
{
    ControllerSettings& pending = m_editor.pendingSettings();
    // The check works on a copy of the gateway and may change it. The copy is written back only
    // when the whole configuration is valid, so a failed check leaves the gateway as it was typed.
    uint32_t gateway = pending.gateway;
    uint32_t errors = 0;
    const bool valid = checkIpv4Config(pending.address, pending.netmask, gateway, &errors);
    if (valid) {
        pending.gateway = gateway;
        return true;
    }
    // At most one message is open: the one from an earlier attempt goes before the next is
    // created.
    if (m_message) {
        m_message->hide();
        m_message->deleteLater();
    }
    ZelvoMessageOverlayDialog* dialog = HelperWidget::createMessageDialog(
        helper(), tr("The settings are not valid."), errorText(int(errors)), {HelperDialogButton{tr("OK"), 2, QVariant()}});
    connect(dialog, &ZelvoOverlayDialog::finished, dialog, &QObject::deleteLater);
    m_message = dialog;
    // Opened with show() and not run modally with exec(), so the function goes on to set the focus
    // and returns false while the message is still on the screen.
    dialog->show();
    // The four address errors lead to field 2, a bad subnet mask to field 4 and a bad gateway to
    // field 5.
    switch (errors) {
    case Ipv4AddressInvalid:
    case Ipv4AddressLoopback:
    case Ipv4AddressIsSubnet:
    case Ipv4AddressIsBroadcast: m_ip->focusField(2); break;
    case Ipv4NetmaskInvalid: m_ip->focusField(4); break;
    case Ipv4GatewayInvalid: m_ip->focusField(5); break;
    default: break;
    }
    return false;
}

// Going back, cancelling or going home drops the pending edit and is allowed in each case. Going
// forward or finishing succeeds only if there is a change, it passes the check and the controller
// request is accepted; otherwise the page stays open.
bool ConfigureDeviceNetworkPage::pageLeft(HelperLeaveReason reason)
{
    switch (reason) {
    case HelperLeaveReason::Back:
    case HelperLeaveReason::Cancel:
    case HelperLeaveReason::Home:
        m_editor.cancelNetworkEdit();
        return true;
    case HelperLeaveReason::Forward:
    case HelperLeaveReason::Finish:
        if (!m_editor.hasNetworkChange())
            return false;
        // With DHCP the typed addresses are not checked, so a leftover invalid address does not
        // prevent switching to DHCP.
        if (!m_ip->dhcp() && !validateSettings())
            return false;
        if (m_editor.applyNetworkSettings())
            return true;
        // The page stays with what was typed: leaving it would read as configured.
        helper_page_message::show(this, m_message, tr("The network settings couldn't be changed."),
                                  helper_page_message::requestRefusedText(m_editor.displayName()));
        return false;
    }
    return true;
}

void ConfigureDeviceNetworkPage::hideEvent(QHideEvent* event)
{
    if (m_message) {
        m_message->hide();
        m_message->deleteLater();
    }
    // deleteLater() only schedules the deletion, so the dialog still exists at this point.
    // Clearing the pointer keeps later code from treating it as the open message.
    m_message.clear();
    HelperPage::hideEvent(event);
}

// --- ConfigureNodeChecklistPage -----------------------------------------------------------

ConfigureNodeChecklistPage::ConfigureNodeChecklistPage(HelperWidget* helper, NodeConfigurationChecklist& checklist,
                                                       NodeWatcher& watcher)
    : HelperPage(helper), m_checklist(checklist), m_watcher(watcher), m_header(new ZelvoHeaderLabel(this))
    , m_offline(new QLabel(this))
{
    using namespace controller_pages_detail;
    setObjectName(QStringLiteral("configureNodeChecklistPage"));
    plain(m_header);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    for (int i = 0; i < 3; ++i) {
        auto* button = new CardButton(this);
        button->cardStyle().flags |= CardStyle::Decoration;
        button->cardStyle().subtitleFont = ZelvoStyle::smallFont();
        m_buttons[i] = button;
        layout->addWidget(button);
        const uint32_t task = TASKS[i];
        // Only the card of the first failing task reacts, and only while the controller is on the
        // local network. If security and network both fail and security comes first, a click on
        // the network card does nothing until the security has been dealt with.
        connect(button, &CardButton::clicked, this, [this, task] {
            if (m_watcher.isOnLocalNetwork() && m_checklist.firstFailure() == task)
                emit activated();
        });
    }
    m_offline->setAlignment(Qt::AlignCenter);
    m_offline->setFont(ZelvoStyle::subtitleFont());
    m_offline->setTextFormat(Qt::PlainText);
    m_offline->setWordWrap(true);
    m_offline->hide();
    layout->addWidget(m_offline);
    layout->addStretch();
    // Called once the buttons and the offline label exist, because it ends in onStateChanged(),
    // which uses all of them.
    updateIcons();
    connect(&m_checklist, &NodeConfigurationChecklist::stateChanged, this, &ConfigureNodeChecklistPage::onStateChanged);
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, &ConfigureNodeChecklistPage::onStateChanged);
    onStateChanged();
}

// Finds the card by its position in TASKS. A value that is not exactly one of the three tasks,
// such as a combination of two, gives a null pointer.
CardButton* ConfigureNodeChecklistPage::taskButton(uint32_t task) const
{
    for (int i = 0; i < 3; ++i) {
        if (controller_pages_detail::TASKS[i] == task)
            return m_buttons[i];
    }
    return nullptr;
}

bool ConfigureNodeChecklistPage::isValid() const
{
    return NodeConfigurationChecklist::isNodeReady(m_watcher);
}

QString ConfigureNodeChecklistPage::invalidReason() const
{
    if (isValid())
        return QString();
    // In the order of the cards and of isNodeReady.
    if (!m_watcher.isOnLocalNetwork())
        return offlineText();
    if (!m_watcher.isInitialised())
        return taskCaption(NodeConfigurationChecklist::Security, true);
    if (!m_watcher.isSameNetwork() || m_watcher.nodeInfo().hasFlag(NodeInfo::WrongNetwork))
        return taskCaption(NodeConfigurationChecklist::Network, true);
    // Being offline, security and network have been ruled out above, so firmware is what remains
    // to explain why the node is not ready.
    return taskCaption(NodeConfigurationChecklist::Firmware, true);
}

QString ConfigureNodeChecklistPage::offlineText() const
{
    return tr("%1 is offline.").arg(m_watcher.displayName());
}

QString ConfigureNodeChecklistPage::taskCaption(uint32_t task, bool failing) const
{
    switch (task) {
    case NodeConfigurationChecklist::Security:
        return failing ? tr("The security needs initialising.") : tr("The security has been initialised.");
    case NodeConfigurationChecklist::Network:
        return failing ? tr("The network settings need configuring.")
                       : tr("The network settings have been configured.");
    default:
        return failing ? tr("The firmware needs updating.") : tr("The firmware has been updated.");
    }
}

void ConfigureNodeChecklistPage::updateIcons()
{
    m_checkmark = ZelvoAppTheme::icon(QStringLiteral("checkmark"));
    m_checkmarkActive = ZelvoAppTheme::icon(QStringLiteral("checkmark_active"));
    onStateChanged();
}

// Runs on changes of the checklist and of the controller alike, since the cards depend on the
// first, and the offline label and isValid() on the second.
void ConfigureNodeChecklistPage::onStateChanged()
{
    const uint32_t applying = m_checklist.failed();
    for (int i = 0; i < 3; ++i)
        m_buttons[i]->setVisible((applying & controller_pages_detail::TASKS[i]) != 0);
    // Without an identifier there is no controller chosen that could be called offline, so the
    // label stays hidden.
    m_offline->setVisible(!m_watcher.isOnLocalNetwork() && !m_watcher.nodeKey().identifier().isEmpty());
    updateTexts();
    emit validityChanged();
}

void ConfigureNodeChecklistPage::updateTexts()
{
    const QString name = m_watcher.displayName();
    const QString product = QString(EditionConstants::productName);
    m_header->setTitle(tr("%1 needs configuring").arg(name));
    m_header->setSubtitle(tr("The following tasks need to be completed."));
    m_offline->setText(offlineText());
    // failed() decides which cards are visible, pending() which of them are still open. With
    // security and network in failed() but only network in pending(), the security card stays with
    // its completed text and the network card asks for action, while the firmware card is hidden.
    const uint32_t pending = m_checklist.pending() & m_checklist.failed();
    const uint32_t first = m_checklist.firstFailure();
    const bool local = m_watcher.isOnLocalNetwork();
    for (int i = 0; i < 3; ++i) {
        const uint32_t task = controller_pages_detail::TASKS[i];
        const bool failing = (pending & task) != 0;
        CardButton* button = m_buttons[i];
        QString description;
        switch (task) {
        case NodeConfigurationChecklist::Security:
            description = tr("The security settings on %1 need to be initialised before it can be used.").arg(name);
            break;
        case NodeConfigurationChecklist::Network:
            description = tr("%1 is not on the same network as %2.").arg(name, product);
            break;
        default:
            description = tr("%1 is not running the same firmware version as %2.").arg(name, product);
            break;
        }
        button->setText(taskCaption(task, failing));
        CardStyle& card = button->cardStyle();
        card.icon = failing ? m_checkmark : m_checkmarkActive;
        card.subtitle = failing ? description : QString();
        card.flags = failing ? (card.flags | CardStyle::DetailedText) : (card.flags & ~CardStyle::DetailedText);
        // The same condition as in the click handler, so the arrow marks exactly the card that
        // reacts to a click.
        const bool highlighted = local && task == first;
        card.flags = highlighted ? (card.flags | CardStyle::Arrow) : (card.flags & ~CardStyle::Arrow);
        // The style is changed through a reference, and a subtitle that comes or goes can change
        // the height, so both the layout and the painting are told explicitly.
        button->updateGeometry();
        button->update();
    }
}

void ConfigureNodeChecklistPage::retranslateUi()
{
    updateTexts();
}

// --- SetNodeClockPage ---------------------------------------------------------------------

SetNodeClockPage::SetNodeClockPage(HelperWidget* helper, NodeWatcher& watcher)
    : HelperPage(helper)
    , m_watcher(watcher)
    , m_title(new ZelvoTitleLabel(this))
    , m_currentLabel(new QLabel(this))
    , m_currentValue(new ZelvoSubtitleLabel(this))
    , m_expectedLabel(new QLabel(this))
    , m_expectedValue(new ZelvoSubtitleLabel(this))
    , m_noteBox(new QWidget(this))
    , m_note(new QLabel(m_noteBox))
    , m_automatic(new QRadioButton(this))
    , m_manual(new QRadioButton(this))
    , m_group(new QButtonGroup(this))
    , m_timeLabel(new QLabel(this))
    , m_timeEdit(new QTimeEdit(this))
    , m_dateLabel(new QLabel(this))
    , m_dateEdit(new QDateEdit(this))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("setNodeClockPage"));
    for (QLabel* label : {m_currentLabel, m_expectedLabel})
        label->setAlignment(Qt::AlignCenter);
    auto* noteLayout = new QVBoxLayout(m_noteBox);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    noteLayout->addWidget(m_note);
    m_group->setExclusive(true);
    m_group->addButton(m_automatic);
    m_group->addButton(m_manual);
    m_automatic->setChecked(true);
    m_timeEdit->setDisplayFormat(NodeWatcher::timeFormat());
    m_dateEdit->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_currentLabel);
    layout->addWidget(m_currentValue);
    layout->addWidget(m_expectedLabel);
    layout->addWidget(m_expectedValue);
    layout->addWidget(m_noteBox);
    layout->addWidget(m_automatic);
    layout->addWidget(m_manual);
    auto* manual = new QGridLayout;
    manual->addWidget(m_timeLabel, 0, 0);
    manual->addWidget(m_timeEdit, 0, 1);
    manual->addWidget(m_dateLabel, 1, 0);
    manual->addWidget(m_dateEdit, 1, 1);
    manual->setColumnStretch(2, 1);
    layout->addLayout(manual);
    layout->addStretch();
    // The manual button starts unchecked and its signal is not connected yet, so the manual fields
    // are hidden by a direct call.
    onManualToggled(false);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &SetNodeClockPage::updateTimes);
    connect(m_manual, &QRadioButton::toggled, this, &SetNodeClockPage::onManualToggled);
}

// Shows the time and date fields for manual entry only. Each switch to manual fills them with the
// controller's present time, so values typed before an earlier switch back to automatic are
// replaced.
void SetNodeClockPage::onManualToggled(bool manual)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{m_timeLabel, m_timeEdit, m_dateLabel, m_dateEdit})
        widget->setVisible(manual);
    if (manual) {
        const QDateTime local = m_watcher.controllerTime();
        m_timeEdit->setTime(local.time());
        m_dateEdit->setDate(local.date());
        m_timeEdit->setFocus();
    }
}

void SetNodeClockPage::updateTimes()
{
    m_currentValue->setText(m_watcher.controllerTimeText());
    m_expectedValue->setText(m_watcher.computerTimeText());
    const QDateTime now = QDateTime::currentDateTime();
    // The controller's offset is multiplied by 60 to match offsetFromUtc(), which counts in
    // seconds: an offset of 60 gives 3600, the same as a computer at UTC+1, and the note is hidden
    // because both clocks show the same zone.
    const int controllerOffset = int(m_watcher.nodeInfo().status.timeZoneOffset) * 60;
    if (controllerOffset == now.offsetFromUtc()) {
        m_noteBox->hide();
        return;
    }
    // What the controller's expected time is here.
    m_note->setText(tr("(This is equivalent to %1 in your current time zone)")
                        .arg(NodeWatcher::dateText(now.date()) + QLatin1Char(' ') + NodeWatcher::timeText(now.time())));
    m_noteBox->show();
}

void SetNodeClockPage::pageEntered()
{
    // The buttons are exclusive, so this also unchecks the manual one, and its toggled signal
    // hides the manual fields left from an earlier visit.
    m_automatic->setChecked(true);
}

bool SetNodeClockPage::pageLeft(HelperLeaveReason reason)
{
    // The clock is set only when going forward or finishing; the other ways of leaving do not
    // touch it. For a manual entry, 14:30 is passed on as 14:30 UTC, whatever zone the computer is
    // in.
    if (reason != HelperLeaveReason::Forward && reason != HelperLeaveReason::Finish)
        return true;
    // The controller's wall-clock time, carried without a zone conversion.
    const bool set = m_automatic->isChecked()
                         ? m_watcher.setNodeClockToNow()
                         : m_watcher.setNodeClock(QDateTime(m_dateEdit->date(), m_timeEdit->time(), Qt::UTC));
    if (set)
        return true;
    // The page stays with the time entered, and says that the clock was not set.
    helper_page_message::show(this, m_message, tr("The clock couldn't be set."),
                              helper_page_message::requestRefusedText(m_watcher.displayName()));
    return false;
}

void SetNodeClockPage::retranslateUi()
{
    m_title->setText(tr("Set the time and date"));
    m_currentLabel->setText(tr("The current time on the controller"));
    m_expectedLabel->setText(tr("The expected time on the controller"));
    m_automatic->setText(tr("Set the clock automatically"));
    m_manual->setText(tr("Set the clock manually"));
    m_timeLabel->setText(tr("Enter the time"));
    m_dateLabel->setText(tr("Enter the date"));
    // The note below the times is a translated sentence too, so it is rebuilt here and not left
    // until the next tick.
    updateTimes();
    setFinishButtonText(tr("Commit"));
}

void SetNodeClockPage::showEvent(QShowEvent* event)
{
    HelperPage::showEvent(event);
    // Refreshes at once; the timer's first tick comes only a second later. The timer runs only
    // while the page is visible, and hideEvent() stops it.
    updateTimes();
    m_timer->start();
}

void SetNodeClockPage::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    helper_page_message::close(m_message);
    HelperPage::hideEvent(event);
}

// --- ReloadFirmwarePage -------------------------------------------------------------------

ReloadFirmwarePage::ReloadFirmwarePage(HelperWidget* helper, NodeController& controller, const QString& firmwarePath)
    : HelperProgressPage(helper), m_controller(controller), m_path(firmwarePath)
{
    setObjectName(QStringLiteral("reloadFirmwarePage"));
    controller_pages_detail::plain(header());
}

// Gives the length of the progress stage in the blocks that a transfer to this model is counted
// in, without the remainder. A file of 100000 bytes makes 195 units of 512 bytes or 97 units of
// 1024. A negative size counts as 0.
uint64_t ReloadFirmwarePage::progressUnits(const NodeKey& target, int64_t size)
{
    const uint8_t model = controller_pages_detail::ownModelCode(target);
    const bool halfKilobytes = model == 109 || model == 110 || model == 114;
    return uint64_t(std::max<int64_t>(size, 0)) / (halfKilobytes ? 512u : 1024u);
}

// Back and Cancel also stop the transfer at the controller. The waiting loop is ended for whatever
// reason the page is left, since run() would otherwise stay inside it.
bool ReloadFirmwarePage::pageLeft(HelperLeaveReason reason)
{
    HelperProgressPage::pageLeft(reason);
    if (reason == HelperLeaveReason::Back || reason == HelperLeaveReason::Cancel)
        m_controller.cancelUpload(m_target);
    if (m_loop)
        m_loop->exit(NodeController::TransferCancelled);
    return true;
}

// Asks through a temporary watcher why the request was turned down. The order matters: a
// controller that is busy with a transfer is reported as busy even if it is on the wrong network
// too, and offline is the answer when neither applies.
QString ReloadFirmwarePage::refusalText() const
{
    // The words of the start pages, for the state the table refused on.
    NodeWatcher watcher(&m_controller);
    watcher.setNodeKey(m_target);
    const QString name = watcher.displayName();
    if (watcher.isTransferring())
        return tr("%1 is currently performing a file transfer.").arg(name);
    if (watcher.nodeInfo().hasFlag(NodeInfo::WrongNetwork))
        return tr("%1 is on the wrong network.").arg(name);
    return tr("%1 is not online.").arg(name);
}

void ReloadFirmwarePage::run(ProgressHandler& handler)
{
    // The page can run again after a failure, so the reason from the previous attempt is removed
    // first.
    m_notStartedReason.clear();
    // Without a target there is nothing to send: the page completes at once and m_result keeps its
    // value.
    if (m_target.isNull()) {
        if (!handler.isCancelled())
            emit complete();
        return;
    }
    auto file = QSharedPointer<QFile>::create(m_path);
    // Nothing is sent for a file that is missing, empty or cannot be read.
    if (!file->exists() || file->size() <= 0 || !file->open(QIODevice::ReadOnly)) {
        showMessage(tr("The firmware file was not found."),
                    tr("Try reinstalling %1").arg(QString(EditionConstants::productName)), tr("Ok"));
        // Set explicitly so that a missing file does not leave the result of an earlier attempt
        // standing.
        m_result = NodeController::TransferCancelled;
        if (!handler.isCancelled())
            emit complete();
        return;
    }
    handler.setText(tr("Uploading firmware to %1...").arg(m_target.identifier()));
    // The stage is at least one unit long: a file of 300 bytes gives 0 units, which is raised to
    // 1.
    handler.beginStage(std::max<uint64_t>(progressUnits(m_target, file->size()), 1), 0);
    QEventLoop loop;
    // Makes the local loop reachable for pageLeft(), which can then end the wait from outside this
    // function.
    m_loop = &loop;
    ProgressHandler* progress = &handler;
    const auto onProgress =
        connect(&m_controller, &NodeController::nodeUploadProgress, this, [progress](const NodeKey&, int done, int total) {
            progress->setPosition(uint64_t(std::max(done, 0)));
            // Widened to 64 bits before multiplying, as done times 100 could exceed 32 bits for
            // large values. 50 of 200 gives 25 percent, and a total of 0 gives 0 percent instead
            // of a division by zero.
            const unsigned percent = total > 0 ? unsigned(uint64_t(std::max(done, 0)) * 100u / unsigned(total)) : 0u;
            progress->setDetailText(tr("%1% complete").arg(percent));
        });
    const auto onResult =
        connect(&m_controller, &NodeController::nodeUploadResult, this, [this, progress, &loop](const NodeKey&, int code) {
            m_result = code;
            // A cancelled transfer is passed on to the progress handler, which keeps complete()
            // from being emitted at the end.
            if (code == NodeController::TransferCancelled)
                progress->cancel();
            loop.exit(code);
        });
    // Waits here, with events still handled, until the result arrives or pageLeft() ends the loop.
    // If the controller refuses the request there is no transfer to wait for, so the loop is not
    // entered.
    if (m_controller.reloadFirmware(m_target, file)) {
        loop.exec();
    } else {
        // Otherwise the outcome would be the previous attempt's.
        m_result = NotStarted;
        m_notStartedReason = refusalText();
    }
    // The loop is about to go out of scope; from here on pageLeft() finds nothing to end.
    m_loop.clear();
    handler.endStage();
    disconnect(onProgress);
    // The result handler refers to the local loop by reference, so it must not stay connected
    // after this function returns. A retry connects both handlers anew.
    disconnect(onResult);
    if (!handler.isCancelled())
        emit complete();
}

// --- UploadFinishedPage -------------------------------------------------------------------

UploadFinishedPage::UploadFinishedPage(HelperWidget* helper, NodeWatcher& watcher)
    : HelperPage(helper), m_watcher(watcher), m_header(new ZelvoHeaderLabel(this)), m_retryNote(new QLabel(this))
{
    setObjectName(QStringLiteral("uploadFinishedPage"));
    controller_pages_detail::plain(m_header);
    m_retryNote->setObjectName(QStringLiteral("uploadRetryNote"));
    m_retryNote->setTextFormat(Qt::PlainText);
    m_retryNote->setWordWrap(true);
    // Centred under the reason, as the reason is under the title.
    m_retryNote->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_retryNote->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_retryNote);
    layout->addStretch();
    // A change of the controller is passed on as a change of validity, and that in turn refreshes
    // the retry note, so the button and the explanation follow the same signal.
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, &HelperPage::validityChanged);
    connect(this, &HelperPage::validityChanged, this, &UploadFinishedPage::updateRetryNote);
}

// A code without words of its own gives a null string, which updateTexts() can tell apart from an
// empty one.
QString UploadFinishedPage::failureText(int result)
{
    switch (result) {
    case NodeController::TransferTimeout: return tr("The upload timed out.");
    case NodeController::TransferSessionReset: return tr("The connection failed.");
    // Each refusal the node can acknowledge with is an error at its end.
    case NodeController::TransferRefused:
    case NodeController::TransferRefusedE:
    case NodeController::TransferRefusedD:
    case NodeController::TransferRefusedC: return tr("There was a remote error.");
    default: return QString();
    }
}

// A result of 0 is success and leaves only Finish. Any other value offers Next, which is captioned
// Retry on this page, together with Cancel. A reason that is not empty takes precedence over the
// page's own text for the failure.
void UploadFinishedPage::setResult(int result, const QString& reason)
{
    m_result = result;
    m_reason = reason;
    setButtonMask(result == 0 ? HelperNavigationMask(HelperNavigation::Finish)
                              : HelperNavigation::Next | HelperNavigation::Cancel);
    updateTexts();
    // Besides the helper's buttons, this refreshes the retry note, which is connected to the same
    // signal.
    emit validityChanged();
}

// After a success the page can be finished whatever state the controller is in. After a failure,
// Retry has to wait until the controller is found on the network again.
bool UploadFinishedPage::isValid() const
{
    return m_result == 0 || m_watcher.isFound();
}

QString UploadFinishedPage::invalidReason() const
{
    if (isValid())
        return QString();
    return tr("Waiting for %1: Retry is available once it is found on the network again.").arg(m_watcher.displayName());
}

void UploadFinishedPage::updateTexts()
{
    if (m_result == 0) {
        m_header->setTitle(tr("Upload Succeeded"));
        m_header->setSubtitle(successText());
        return;
    }
    m_header->setTitle(tr("Upload Failed"));
    const QString reason = m_reason.isEmpty() ? failureSubtitle() : m_reason;
    // A null reason leaves the subtitle as it is, whereas an empty string that is not null would
    // clear it.
    if (!reason.isNull())
        m_header->setSubtitle(reason);
}

void UploadFinishedPage::updateRetryNote()
{
    // The note is left empty when the subtitle already says that Retry is waiting, so it is not
    // said twice. It is empty as well when the page is valid, and an empty note is hidden.
    const QString reason = subtitleSaysRetryWaits() ? QString() : invalidReason();
    m_retryNote->setText(reason);
    m_retryNote->setVisible(!reason.isEmpty());
}

void UploadFinishedPage::retranslateUi()
{
    setNextButtonText(tr("Retry"));
    // The texts are rebuilt from the stored result and reason, so a change of language keeps the
    // outcome that was reported.
    updateTexts();
    updateRetryNote();
}

// --- WaitForPredicatePage -----------------------------------------------------------------

WaitForPredicatePage::WaitForPredicatePage(HelperWidget* helper) : HelperProgressPage(helper)
{
    setObjectName(QStringLiteral("waitForPredicatePage"));
    controller_pages_detail::plain(header());
}

WaitForPredicatePage::~WaitForPredicatePage() = default;

void WaitForPredicatePage::run(ProgressHandler& handler)
{
    // Without a predicate there is nothing to wait for: no stage is started and complete() is not
    // emitted.
    if (!m_predicate)
        return;
    handler.setText(m_mainText);
    handler.setDetailText(m_detailText);
    handler.beginIndeterminateStage(0);
    // The page can be deleted while the nested loop below handles events. The guarded pointer
    // shows this after each step, and run() then returns without touching a member or the handler
    // again.
    const QPointer<WaitForPredicatePage> self(this);
    while (true) {
        if (handler.isCancelled())
            break;
        // The interface stays alive between tests: events are handled for one step.
        QEventLoop step;
        QTimer::singleShot(controller_pages_detail::WAIT_STEP_MS, &step, &QEventLoop::quit);
        step.exec();
        if (!self)
            return;
        handler.advance(5);
        // Checked again because the cancellation may have arrived during the step; the predicate
        // is then not tested any more.
        if (handler.isCancelled())
            break;
        // The pointer is tested on each round, as events handled during the step could have
        // removed the predicate. The first test comes only after one full step, even if the
        // condition already holds at the start.
        if (m_predicate && m_predicate->test())
            break;
    }
    handler.endStage();
    // Reached both when the predicate holds and after a cancellation; only the first counts as
    // completion.
    if (!handler.isCancelled())
        emit complete();
}
