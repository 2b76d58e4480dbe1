/*
 * Lets the user set the UDP port to listen on and, behind a switch, the address and port that
 * feedback goes to. pageEntered loads the stored settings into the widgets; from then on the
 * widgets are the only working copy, and pageLeft packs them into one command on Finish. Address
 * edits and switch changes go through updateRefusal, while each port box has its own
 * SpinBoxRefusal; both routes end in validityChanged. The reasons are worked out from the widgets
 * on demand, so there is no validity flag to keep in step.
 */
#include "helpers/configure_integrations/configure_simple_ethernet_api_page.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include "archive/typed_access.h"
#include "commands/project_setting_commands.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/input/ip_address_edit.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/password_edit_widget.h"
#include "widgets/spin_box_refusal.h"
#include "widgets/switch_control.h"
#include "widgets/zelvo_header_label.h"

namespace simple_ethernet_api_page_detail {

// The range leaves out the well-known ports 0 to 1023 and ends at the largest number a uint16_t
// holds, which the casts in pageLeft rely on. The spin box clamps a value set outside it: 80
// becomes 1024.
QSpinBox* portBox(QWidget* parent, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(1024, 65535);
    return box;
}

// A line under a field that says why what was typed there is not taken.
QLabel* refusalLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->hide();
    return label;
}

// An empty refusal hides the label as well as clearing it. A box layout gives a hidden widget no
// space, so the fields below move up.
void showRefusal(QLabel* label, const QString& refusal)
{
    label->setText(refusal);
    label->setVisible(!refusal.isEmpty());
}

} // namespace simple_ethernet_api_page_detail

// Members are built in the order the header declares them, so m_feedbackPanel has to stay declared
// before the widgets that take it as their parent. As its children they are shown and hidden with
// it.
ConfigureSimpleEthernetApiPage::ConfigureSimpleEthernetApiPage(HelperWidget* helper, const EditingContext& editing)
    : HelperPage(helper),
      m_editing(editing),
      m_title(new ZelvoTitleLabel(this)),
      m_note(new QLabel(this)),
      m_listenPortLabel(new QLabel(this)),
      m_listenPort(simple_ethernet_api_page_detail::portBox(this, "listenPortBox")),
      m_listenPortRefusal(simple_ethernet_api_page_detail::refusalLabel(this, "listenPortRefusal")),
      m_feedbackLabel(new QLabel(this)),
      m_feedback(new SwitchControl(this)),
      m_feedbackPanel(new QWidget(this)),
      m_feedbackAddressLabel(new QLabel(m_feedbackPanel)),
      m_feedbackAddress(new IPAddressEdit(m_feedbackPanel)),
      m_feedbackAddressRefusal(new QLabel(m_feedbackPanel)),
      m_feedbackPortLabel(new QLabel(m_feedbackPanel)),
      m_feedbackPort(simple_ethernet_api_page_detail::portBox(m_feedbackPanel, "feedbackPortBox")),
      m_feedbackPortRefusal(simple_ethernet_api_page_detail::refusalLabel(m_feedbackPanel, "feedbackPortRefusal"))
{
    setObjectName(QStringLiteral("configureSimpleEthernetApiPage"));
    m_feedback->setObjectName(QStringLiteral("feedbackSwitch"));
    m_feedbackAddress->setObjectName(QStringLiteral("feedbackAddressEdit"));
    m_note->setWordWrap(true);
    m_feedbackAddressRefusal->setObjectName(QStringLiteral("feedbackAddressRefusal"));
    m_feedbackAddressRefusal->setWordWrap(true);
    m_feedbackAddressRefusal->hide();
    const int gap = int(Korvel::dpiScaled(10));

    auto* panel = new QVBoxLayout(m_feedbackPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(m_feedbackAddressLabel);
    panel->addWidget(m_feedbackAddress);
    panel->addWidget(m_feedbackAddressRefusal);
    panel->addSpacing(gap);
    panel->addWidget(m_feedbackPortLabel);
    panel->addWidget(m_feedbackPort);
    panel->addWidget(m_feedbackPortRefusal);
    m_feedbackPanel->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_note);
    layout->addSpacing(gap);
    layout->addWidget(m_listenPortLabel);
    layout->addWidget(m_listenPort);
    layout->addWidget(m_listenPortRefusal);
    layout->addSpacing(gap);
    layout->addWidget(m_feedbackLabel);
    layout->addWidget(m_feedback);
    layout->addSpacing(gap);
    layout->addWidget(m_feedbackPanel);
    layout->addStretch();
    setFocusProxy(m_listenPort);
    updateIcons();

    connect(m_feedback, &QAbstractButton::toggled, m_feedbackPanel, &QWidget::setVisible);
    // updateRefusal calls through both port checks, which are still null at this point: nothing
    // may change the switch or the address until they are created below.
    connect(m_feedback, &QAbstractButton::toggled, this, &ConfigureSimpleEthernetApiPage::updateRefusal);
    // Typed (the octet is taken after the text shows it) or set, the address is judged again.
    connect(m_feedbackAddress, &IPAddressEdit::addressEdited, this, &ConfigureSimpleEthernetApiPage::updateRefusal);
    connect(m_feedbackAddress, &QLineEdit::textChanged, this, &ConfigureSimpleEthernetApiPage::updateRefusal);
    // A port box takes only the numbers of its range; what it cannot take yet is said at once,
    // and Return leaves the typed text standing.
    m_listenPortCheck = new SpinBoxRefusal(
        m_listenPort, m_listenPortRefusal,
        [this] {
            return tr("The port to listen on is a number from %1 to %2.")
                .arg(m_listenPort->minimum())
                .arg(m_listenPort->maximum());
        },
        [this] { emit validityChanged(); });
    // The feedback port counts only while feedback is on.
    m_feedbackPortCheck = new SpinBoxRefusal(
        m_feedbackPort, m_feedbackPortRefusal,
        [this] {
            // An empty text means no objection, so a half-typed number in the hidden panel does
            // not hold Commit back.
            if (!m_feedback->isChecked())
                return QString();
            return tr("The port to send feedback to is a number from %1 to %2.")
                .arg(m_feedbackPort->minimum())
                .arg(m_feedbackPort->maximum());
        },
        [this] { emit validityChanged(); });
    // clicked comes from the user and not from setChecked, so loading the settings does not pull
    // the focus away from the listen port. It is emitted after toggled, when the panel is already
    // shown and the field can take the focus.
    connect(m_feedback, &QAbstractButton::clicked, this, [this] {
        if (m_feedback->isChecked())
            m_feedbackAddress->setFocus(Qt::OtherFocusReason);
    });
    // Has to follow the creation of both port checks, because it ends in updateRefusal.
    retranslateUi();
}

void ConfigureSimpleEthernetApiPage::retranslateUi()
{
    m_title->setText(tr("Configure the Ethernet API"));
    m_note->setText(
        tr("Note that the Ethernet API is not secured and should only be used on networks with other security measures."));
    m_listenPortLabel->setText(tr("UDP port to listen on"));
    m_feedbackLabel->setText(tr("Send feedback data?"));
    m_feedbackAddressLabel->setText(tr("IP address to send feedback to"));
    m_feedbackPortLabel->setText(tr("UDP port to send feedback to"));
    setFinishButtonText(tr("Commit"));
    updateRefusal();
}

// The palettes are derived from the page's palette at the time of the call, so this has to run
// again when that palette changes.
void ConfigureSimpleEthernetApiPage::updateIcons()
{
    for (QLabel* refusal : {m_feedbackAddressRefusal, m_listenPortRefusal, m_feedbackPortRefusal})
        refusal->setPalette(negativeTextPalette(palette()));
}

QString ConfigureSimpleEthernetApiPage::listenPortReason() const
{
    return m_listenPortCheck->reason();
}

QString ConfigureSimpleEthernetApiPage::feedbackPortReason() const
{
    return m_feedbackPortCheck->reason();
}

QString ConfigureSimpleEthernetApiPage::invalidReason() const
{
    for (const QString& reason : {listenPortReason(), feedbackAddressReason(), feedbackPortReason()}) {
        if (!reason.isEmpty())
            return reason;
    }
    return QString();
}

QString ConfigureSimpleEthernetApiPage::feedbackAddressReason() const
{
    if (!m_feedback->isChecked())
        return QString();
    // Feedback sent to these goes nowhere: no host has 0.0.0.0, and the limited broadcast
    // address is every host at once rather than a receiver.
    const quint32 address = m_feedbackAddress->address();
    if (address == 0)
        return tr("Feedback needs the address of the device that receives it: 0.0.0.0 is no device's address.");
    if (address == 0xFFFFFFFFu)
        return tr("Feedback needs the address of the device that receives it, not the broadcast address "
                  "255.255.255.255.");
    return QString();
}

bool ConfigureSimpleEthernetApiPage::isValid() const
{
    return invalidReason().isEmpty();
}

void ConfigureSimpleEthernetApiPage::updateRefusal()
{
    using simple_ethernet_api_page_detail::showRefusal;
    m_listenPortCheck->update();
    // Toggling the switch changes whether this port counts without any edit in the box, so the
    // check has to be told to look again.
    m_feedbackPortCheck->update();
    showRefusal(m_feedbackAddressRefusal, feedbackAddressReason());
    // Emitted whether or not anything changed; loading the page can set off several in a row, so
    // listeners must put up with repeats.
    emit validityChanged();
}

void ConfigureSimpleEthernetApiPage::pageEntered()
{
    const auto settings = Archive::get<SimpleEthernetApiSettings>(SimpleEthernetApiSettings::OBJECT_ID);
    // With no settings stored, the page shows the values of a default-constructed object.
    const SimpleEthernetApiSettings stored = settings ? *settings : SimpleEthernetApiSettings();
    m_listenPort->setValue(stored.listenPort);
    m_feedback->setChecked(stored.sendFeedback);
    // setChecked emits nothing when the switch already has the stored state, so the panel's
    // visibility is set here rather than left to the toggled connection.
    m_feedbackPanel->setVisible(stored.sendFeedback);
    m_feedbackAddress->setAddress(stored.feedbackAddress);
    m_feedbackPort->setValue(stored.feedbackPort);
    m_listenPort->selectAll();
    // Setters that leave a value as it was emit no signal, so the refusals are judged once more
    // after all fields are loaded.
    updateRefusal();
}

bool ConfigureSimpleEthernetApiPage::pageLeft(HelperLeaveReason reason)
{
    // Leaving for another reason stores nothing; what the widgets hold is overwritten by the next
    // pageEntered.
    if (reason != HelperLeaveReason::Finish)
        return true;
    auto* command = new ConfigureSimpleEthernetApiCommand(m_editing);
    command->setListenPort(uint16_t(m_listenPort->value()));
    command->setSendFeedback(m_feedback->isChecked());
    if (m_feedback->isChecked()) {
        command->setFeedbackAddress(m_feedbackAddress->address());
        command->setFeedbackPort(uint16_t(m_feedbackPort->value()));
    }
    // A refused command (nothing changed) leaves the page all the same.
    m_editing.undoManager()->push(command);
    return true;
}
