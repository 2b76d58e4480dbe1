#include "helpers/configure_integrations/configure_mqtt_integration_page.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include "appengine/host_address_patterns.h"
#include "archive/object_transponder.h"
#include "archive/typed_access.h"
#include "helpers/configure_integrations/integration_commit_note.h"
#include "integrations/mqtt_integration_settings.h"
#include "io_modules/io_modules_api.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "ru_dev/commands/integration_settings_commands.h"
#include "widgets/password_edit_widget.h"
#include "widgets/kept_text_validator.h"
#include "widgets/negative_text.h"
#include "widgets/spin_box_refusal.h"
#include "widgets/switch_control.h"
#include "widgets/util/page_scrolling.h"
#include "widgets/zelvo_header_label.h"

// --- MqttIntegrationSettingsEditor -----------------------------------------------------------

MqttIntegrationSettingsEditor::MqttIntegrationSettingsEditor(UndoManager& undoManager, QObject* parent)
    : AbstractPropertyModel(parent),
      m_undoManager(undoManager),
      m_transponder(std::make_unique<Archive::ObjectTransponder>(Archive::arrayOf<MqttIntegrationSettings>(),
                                                                 MqttIntegrationSettings::OBJECT_ID))
{
    connect(m_transponder.get(), &Archive::ObjectTransponder::objectChanged, this,
            &MqttIntegrationSettingsEditor::reload);
    reload();
}

MqttIntegrationSettingsEditor::~MqttIntegrationSettingsEditor() = default;

template <class Value>
bool MqttIntegrationSettingsEditor::set(int propertyId, Value& held, const Value& value)
{
    if (held == value)
        return false;
    held = value;
    m_modified = true;
    notifyValueChanged(propertyId);
    if (propertyId == UseTls)
        notifyFlagsChanged(ValidateCertificates);
    return true;
}

QVariant MqttIntegrationSettingsEditor::value(int propertyId) const
{
    switch (propertyId) {
    case BrokerAddress:
        return m_brokerAddress;
    case BrokerPort:
        return QVariant::fromValue(m_brokerPort);
    case UseTls:
        return m_useTls;
    case ValidateCertificates:
        return m_validateCertificates;
    case Username:
        return m_username;
    case Password:
        return m_password;
    case TopicRoot:
        return m_topicRoot;
    default:
        return QVariant();
    }
}

bool MqttIntegrationSettingsEditor::setValue(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case BrokerAddress:
        return set(propertyId, m_brokerAddress, value.toString());
    case BrokerPort:
        return set(propertyId, m_brokerPort, uint16_t(value.toUInt()));
    case UseTls:
        return set(propertyId, m_useTls, value.toBool());
    case ValidateCertificates:
        return set(propertyId, m_validateCertificates, value.toBool());
    case Username:
        return set(propertyId, m_username, value.toString());
    case Password:
        return set(propertyId, m_password, value.toString());
    case TopicRoot:
        return set(propertyId, m_topicRoot, value.toString());
    default:
        return false;
    }
}

AbstractPropertyModel::Flags MqttIntegrationSettingsEditor::flags(int propertyId) const
{
    Flags flags = AbstractPropertyModel::flags(propertyId);
    if (propertyId == ValidateCertificates && !m_useTls)
        flags &= ~Flags(Enabled);
    if (propertyId == Password)
        flags |= Secret;
    return flags;
}

QList<int> MqttIntegrationSettingsEditor::propertyIds() const
{
    return {BrokerAddress, BrokerPort, UseTls, ValidateCertificates, Username, Password, TopicRoot};
}

void MqttIntegrationSettingsEditor::reload()
{
    const auto stored = Archive::get<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID);
    const MqttIntegrationSettings settings = stored ? *stored : MqttIntegrationSettings();
    set(BrokerAddress, m_brokerAddress, settings.brokerAddress);
    set(BrokerPort, m_brokerPort, settings.brokerPort);
    set(UseTls, m_useTls, settings.useTls);
    set(ValidateCertificates, m_validateCertificates, settings.validateCertificates);
    set(Username, m_username, settings.username);
    set(Password, m_password, settings.password);
    set(TopicRoot, m_topicRoot, settings.topicRoot);
    m_reloaded = values();
    m_modified = false;
}

MqttIntegrationValues MqttIntegrationSettingsEditor::values() const
{
    return {m_brokerAddress, m_brokerPort, m_useTls, m_validateCertificates, m_username, m_password, m_topicRoot};
}

bool MqttIntegrationSettingsEditor::isModified() const
{
    return m_modified && values() != m_reloaded;
}

bool MqttIntegrationSettingsEditor::isAcceptable() const
{
    return m_password.isEmpty() || !m_username.isEmpty();
}

bool MqttIntegrationSettingsEditor::commit()
{
    // Typing the stored values again is no change to refuse: the page is left as it is.
    if (!isModified()) {
        m_modified = false;
        return true;
    }
    if (!isAcceptable())
        return false;
    // Any other refusal kept the edits out of the project: the page says so by staying.
    return m_undoManager.push(new ConfigureMqttIntegrationCommand(values()));
}

// --- MqttIntegrationSettingsEditorWidget -----------------------------------------------------

namespace mqtt_integration_settings_detail {

// The text without an echo, keeping the edit's own placeholder.
void showText(QLineEdit* edit, const QVariant& value)
{
    const QString text = value.toString();
    if (edit->text() == text)
        return;
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

// The widget scrolled into sight once the layouts have settled: a field the focus was moved
// to from code, which the scroll area does not follow as it follows Tab, or a note just shown.
void bringIntoSight(QWidget* widget)
{
    QMetaObject::invokeMethod(widget, [widget] { PageScrolling::bringIntoView(widget); }, Qt::QueuedConnection);
}

// The note under a field shown, and scrolled into sight once the layouts have made room
// for it: the topic root is the last question, and on a low window its note came below the
// fold.
void showNote(QLabel* note)
{
    if (note->isVisible())
        return;
    note->show();
    bringIntoSight(note);
}

} // namespace mqtt_integration_settings_detail

MqttIntegrationSettingsEditorWidget::MqttIntegrationSettingsEditorWidget(MqttIntegrationSettingsEditor* editor,
                                                                         QWidget* parent)
    : AbstractPropertyWidget(parent),
      m_broker(new QLineEdit(this)),
      m_brokerPattern(new QRegularExpressionValidator(hostNameRegex(), this)),
      m_brokerNote(new QLabel(this)),
      m_brokerRefusal(new QLabel(this)),
      m_port(new QSpinBox(this)),
      m_portRefusal(new QLabel(this)),
      m_portCheck(nullptr),
      m_tls(new SwitchControl(this)),
      m_validate(new SwitchControl(this)),
      m_username(new QLineEdit(this)),
      m_password(new PasswordWidget(this)),
      m_topicRoot(new QLineEdit(this)),
      m_topicRootNote(new QLabel(this))
{
    setObjectName(QStringLiteral("mqttIntegrationSettingsEditorWidget"));
    m_broker->setObjectName(QStringLiteral("brokerAddressEdit"));
    m_port->setObjectName(QStringLiteral("brokerPortBox"));
    m_tls->setObjectName(QStringLiteral("useTlsSwitch"));
    m_validate->setObjectName(QStringLiteral("validateCertificatesSwitch"));
    m_username->setObjectName(QStringLiteral("usernameEdit"));
    m_password->setObjectName(QStringLiteral("passwordWidget"));
    m_topicRoot->setObjectName(QStringLiteral("topicRootEdit"));
    m_topicRootNote->setObjectName(QStringLiteral("topicRootNote"));
    m_portRefusal->setObjectName(QStringLiteral("brokerPortRefusal"));
    m_topicRootNote->setWordWrap(true);
    m_topicRootNote->hide();
    m_brokerNote->setObjectName(QStringLiteral("brokerAddressNote"));
    m_brokerNote->setWordWrap(true);
    m_brokerNote->hide();
    m_brokerRefusal->setObjectName(QStringLiteral("brokerAddressRefusal"));
    m_brokerRefusal->setWordWrap(true);
    m_brokerRefusal->hide();
    // What a field refuses is said under it, as the port box says it.
    for (QLabel* note : {m_brokerNote, m_brokerRefusal, m_topicRootNote})
        useNegativeColour(note);

    m_broker->setValidator(new KeptTextValidator(m_brokerPattern, m_broker));
    m_port->setRange(1, 65535);
    m_portCheck = new SpinBoxRefusal(
        m_port, m_portRefusal,
        [this] { return tr("The broker's port is a number from %1 to %2.").arg(m_port->minimum()).arg(m_port->maximum()); },
        [this] { emit portRefusalChanged(); });
    m_topicRoot->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[^\\/\\+#\\x00-\\x20\\x80-\\xFF]*$")), m_topicRoot));

    QWidget* editors[7] = {m_broker, m_port, m_tls, m_validate, m_username, m_password, m_topicRoot};
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const int gap = int(Korvel::dpiScaled(10));
    for (int i = 0; i < 7; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setBuddy(editors[i]);
        layout->addWidget(m_labels[i]);
        layout->addWidget(editors[i]);
        if (i == 0) {
            layout->addWidget(m_brokerNote);
            layout->addWidget(m_brokerRefusal);
        }
        if (i == 1)
            layout->addWidget(m_portRefusal);
        if (i == 6)
            layout->addWidget(m_topicRootNote);
        if (i < 6)
            layout->addSpacing(gap);
    }
    layout->addStretch();
    setFocusProxy(m_broker);
    for (int i = 0; i < 6; ++i)
        setTabOrder(editors[i], editors[i + 1]);

    using Editor = MqttIntegrationSettingsEditor;
    connect(m_broker, &QLineEdit::textChanged, this, [this](const QString& text) { setValue(Editor::BrokerAddress, text); });
    connect(m_port, &QSpinBox::valueChanged, this, [this](int port) { setValue(Editor::BrokerPort, port); });
    connect(m_tls, &QAbstractButton::toggled, this, [this](bool on) { setValue(Editor::UseTls, on); });
    connect(m_validate, &QAbstractButton::toggled, this, [this](bool on) { setValue(Editor::ValidateCertificates, on); });
    connect(m_username, &QLineEdit::textChanged, this, [this](const QString& text) { setValue(Editor::Username, text); });
    connect(m_password, &PasswordWidget::textChanged, this, [this](const QString& text) {
        setValue(Editor::Password, text);
        updateUsernamePlaceholder();
    });
    connect(m_topicRoot, &QLineEdit::textChanged, this, [this](const QString& text) { setValue(Editor::TopicRoot, text); });
    // A refused character is dropped without a sound: the note says why it did not appear.
    connect(m_topicRoot, &QLineEdit::inputRejected, this,
            [this] { mqtt_integration_settings_detail::showNote(m_topicRootNote); });
    // The broker's field dropped a colon and the port after it without a trace, leaving
    // another host in the field ("broker.example1883"): the port goes to its own box now,
    // and what no address can hold stays as typed, refused.
    connect(m_broker, &QLineEdit::textEdited, this, &MqttIntegrationSettingsEditorWidget::onBrokerEdited);
    connect(m_broker, &QLineEdit::textChanged, this, &MqttIntegrationSettingsEditorWidget::showBrokerRefusal);
    m_broker->installEventFilter(this);
    retranslate();
    setPropertyModel(editor);
}

QString MqttIntegrationSettingsEditorWidget::portReason() const
{
    return m_portCheck->reason();
}

bool MqttIntegrationSettingsEditorWidget::brokerRefused() const
{
    QString text = m_broker->text();
    int position = m_broker->cursorPosition();
    return m_brokerPattern->validate(text, position) == QValidator::Invalid;
}

bool MqttIntegrationSettingsEditorWidget::splitHostAndPort(const QString& text)
{
    // "host:" or "host:1883": the host stays, the port goes to its box, where the keys typed
    // next land.
    static const QRegularExpression hostAndPort(QStringLiteral("^([^:]*):([0-9]*)$"));
    const QRegularExpressionMatch match = hostAndPort.match(text);
    if (!match.hasMatch() || !m_port->isEnabled())
        return false;
    m_broker->setText(match.captured(1));
    m_port->setFocus(Qt::TabFocusReason);
    if (match.captured(2).isEmpty()) {
        m_port->selectAll();
    } else if (QLineEdit* port = lineEditOf(m_port)) {
        port->setText(match.captured(2));
        port->setCursorPosition(int(port->text().size()));
    }
    mqtt_integration_settings_detail::showNote(m_brokerNote);
    mqtt_integration_settings_detail::bringIntoSight(m_port);
    return true;
}

bool MqttIntegrationSettingsEditorWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A colon typed, or a "host:port" pasted, is split before the field holds it: the field's
    // own edit would go on after the split and put the text back.
    if (watched == m_broker && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        QString inserted;
        if (key->text() == QLatin1String(":"))
            inserted = key->text();
        else if (key->matches(QKeySequence::Paste) && !m_broker->isReadOnly())
            inserted = QGuiApplication::clipboard()->text();
        if (!inserted.isEmpty()) {
            QString text = m_broker->text();
            int at = m_broker->cursorPosition();
            if (m_broker->hasSelectedText()) {
                at = m_broker->selectionStart();
                text.remove(at, int(m_broker->selectedText().size()));
            }
            if (splitHostAndPort(text.insert(at, inserted)))
                return true;
        }
    }
    return AbstractPropertyWidget::eventFilter(watched, event);
}

void MqttIntegrationSettingsEditorWidget::onBrokerEdited(const QString& text)
{
    // Text dropped or pasted from the field's menu splits as typed does, once the field is
    // done with the edit.
    static const QRegularExpression withPort(QStringLiteral("^[^:]*:[0-9]*$"));
    if (withPort.match(text).hasMatch()) {
        QMetaObject::invokeMethod(
            this, [this] { splitHostAndPort(m_broker->text()); }, Qt::QueuedConnection);
        return;
    }
    if (brokerRefused())
        mqtt_integration_settings_detail::showNote(m_brokerNote);
    else
        m_brokerNote->hide();
}

void MqttIntegrationSettingsEditorWidget::showBrokerRefusal()
{
    const QString why = brokerReason();
    if (why.isEmpty()) {
        m_brokerRefusal->hide();
        return;
    }
    m_brokerRefusal->setText(why);
    mqtt_integration_settings_detail::showNote(m_brokerRefusal);
}

QString MqttIntegrationSettingsEditorWidget::brokerReason() const
{
    // The note under the field says what an address is; Commit's reason says only why it waits.
    if (brokerRefused())
        return tr("The broker's address holds characters no address can have.");
    // The validator lets through what may still become an address ("broker-", "broker.",
    // "10.0.0."), and the field hands on every text; one label is a host of the local
    // network and is kept as typed.
    static const QRegularExpression oneLabel(QStringLiteral("^(?!-)[A-Za-z0-9-]{1,63}(?<!-)$"));
    // Numbers and dots alone are an IPv4 address or nothing: no host name is all digits, yet
    // the host-name pattern takes "10.0.0.300" or "192.168.1".
    static const QRegularExpression numbers(QStringLiteral("^[0-9.]+$"));
    static const QRegularExpression ipv4(
        QStringLiteral("^((25[0-5]|2[0-4][0-9]|[0-1]?[0-9][0-9]?)\\.){3}(25[0-5]|2[0-4][0-9]|[0-1]?[0-9][0-9]?)$"));
    const QString text = m_broker->text();
    if (numbers.match(text).hasMatch() && !ipv4.match(text).hasMatch())
        return tr("The broker's address is not a whole IPv4 address: four numbers from 0 to 255, such as "
                  "192.168.1.10.");
    if (text.isEmpty() || m_broker->hasAcceptableInput() || oneLabel.match(text).hasMatch())
        return QString();
    return tr("The broker's address is not complete: a host name or an IPv4 address ends with a letter or a "
              "digit.");
}

void MqttIntegrationSettingsEditorWidget::updateEditor(int propertyId, const QVariant& value)
{
    using Editor = MqttIntegrationSettingsEditor;
    switch (propertyId) {
    case Editor::BrokerAddress:
        mqtt_integration_settings_detail::showText(m_broker, value);
        break;
    case Editor::BrokerPort:
        updateSpinBox(m_port, value);
        break;
    case Editor::UseTls:
        updateCheckableButton(m_tls, value);
        showValidateState(value.toBool());
        break;
    case Editor::ValidateCertificates:
        updateCheckableButton(m_validate, value);
        break;
    case Editor::Username:
        mqtt_integration_settings_detail::showText(m_username, value);
        break;
    case Editor::Password: {
        const QSignalBlocker blocker(m_password);
        const QSignalBlocker editBlocker(m_password->lineEdit());
        m_password->lineEdit()->setText(value.isValid() ? value.toString() : QString());
        updateUsernamePlaceholder();
        break;
    }
    case Editor::TopicRoot:
        mqtt_integration_settings_detail::showText(m_topicRoot, value);
        break;
    default:
        break;
    }
}

void MqttIntegrationSettingsEditorWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    if (propertyId == MqttIntegrationSettingsEditor::ValidateCertificates)
        showValidateState(flags.testFlag(AbstractPropertyModel::Enabled));
}

void MqttIntegrationSettingsEditorWidget::showValidateState(bool enabled)
{
    m_validate->setEnabled(enabled);
    // Off, the switch says why, and what turns it on.
    m_validate->setToolTip(enabled ? QString()
                                   : tr("Certificates are validated only over SSL/TLS: turn on Use SSL/TLS first."));
}

void MqttIntegrationSettingsEditorWidget::updateUsernamePlaceholder()
{
    m_username->setPlaceholderText(m_password->lineEdit()->text().isEmpty() ? tr("Optional") : tr("Required"));
}

void MqttIntegrationSettingsEditorWidget::retranslate()
{
    m_labels[0]->setText(tr("What is the broker's address?"));
    m_labels[1]->setText(tr("What is the broker's port?"));
    m_labels[2]->setText(tr("Use SSL/TLS?"));
    m_labels[3]->setText(tr("Validate SSL/TLS certificates?"));
    m_labels[4]->setText(tr("What is the username?"));
    m_labels[5]->setText(tr("What is the password?"));
    m_labels[6]->setText(tr("What is the topic root?"));
    m_brokerNote->setText(tr("A broker's address is a host name or an IPv4 address, without spaces or a port: the "
                             "port has a box of its own."));
    // The field refuses the characters from U+0080 to U+00FF too, as the default root drops
    // them: the note names them, or an "é" typed would vanish with a reason that is not its own.
    m_topicRootNote->setText(tr("A topic root is one topic level: it cannot hold \"/\", \"+\", \"#\", spaces, "
                                "control characters or the characters from U+0080 to U+00FF, such as \"\u00e9\"."));
    m_password->lineEdit()->setPlaceholderText(tr("Optional"));
    m_topicRoot->setPlaceholderText(IoModulesApi::rootName());
    updateUsernamePlaceholder();
    showValidateState(m_validate->isEnabled());
    if (m_portCheck)
        m_portCheck->update();
    if (m_brokerRefusal->isVisible())
        showBrokerRefusal();
}

void MqttIntegrationSettingsEditorWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    AbstractPropertyWidget::changeEvent(event);
}

// --- ConfigureMqttIntegrationPage ------------------------------------------------------------

ConfigureMqttIntegrationPage::ConfigureMqttIntegrationPage(HelperWidget* helper, UndoManager& undoManager)
    : HelperPage(helper),
      m_title(new ZelvoTitleLabel(this)),
      m_commitNote(new IntegrationCommitNote(QStringLiteral("mqttCommitNote"), this)),
      m_editor(new MqttIntegrationSettingsEditor(undoManager, this)),
      m_widget(new MqttIntegrationSettingsEditorWidget(m_editor, this))
{
    setObjectName(QStringLiteral("configureMqttIntegrationPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_commitNote);
    // Scrolled, so that the seven questions fit a small window.
    auto* scroll = new SemiScrollArea(Qt::Vertical, this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_widget);
    layout->addWidget(scroll, 1);
    setFocusProxy(m_widget);
    connect(m_editor, &AbstractPropertyModel::valueChanged, this, &HelperPage::validityChanged);
    connect(m_widget, &MqttIntegrationSettingsEditorWidget::portRefusalChanged, this, &HelperPage::validityChanged);
    connect(this, &HelperPage::validityChanged, this, &ConfigureMqttIntegrationPage::showCommitNote);
    retranslateUi();
}

void ConfigureMqttIntegrationPage::showCommitNote()
{
    // A value a field refuses is said under that field, where the user typed it; the note
    // under the title says only why Commit waits otherwise.
    const bool saidUnderAField = !m_widget->portReason().isEmpty() || !m_widget->brokerReason().isEmpty();
    m_commitNote->showReason(isValid() || saidUnderAField ? QString() : invalidReason());
}

void ConfigureMqttIntegrationPage::retranslateUi()
{
    m_title->setText(tr("Configure the MQTT integration"));
    setFinishButtonText(tr("Commit"));
    showCommitNote();
}

void ConfigureMqttIntegrationPage::pageEntered()
{
    // The default root follows the project's name.
    m_widget->retranslate();
    // A refusal said on an earlier visit speaks of nothing the fields show now.
    m_widget->brokerNote()->hide();
    m_widget->brokerRefusal()->hide();
    m_widget->topicRootNote()->hide();
    showCommitNote();
}

bool ConfigureMqttIntegrationPage::isValid() const
{
    // An integration without a broker connects to nothing: an emptied broker field is
    // refused as one never filled is.
    return m_editor->isModified() && m_editor->isAcceptable() && m_widget->portReason().isEmpty()
        && m_widget->brokerReason().isEmpty()
        && !m_editor->value(MqttIntegrationSettingsEditor::BrokerAddress).toString().isEmpty();
}

QString ConfigureMqttIntegrationPage::invalidReason() const
{
    // The port shown is not the one Commit would keep.
    if (const QString port = m_widget->portReason(); !port.isEmpty())
        return port;
    if (const QString broker = m_widget->brokerReason(); !broker.isEmpty())
        return broker;
    if (!m_editor->isAcceptable())
        return tr("A password needs a username: enter the username.");
    // Nothing typed yet, or the broker emptied: the first thing the integration needs is
    // where its broker is.
    if (m_editor->value(MqttIntegrationSettingsEditor::BrokerAddress).toString().isEmpty()) {
        if (!m_editor->isModified())
            return tr("Nothing to commit yet: enter the broker's address.");
        // A broker kept by the project is emptied: what the user may want is no integration,
        // which is chosen among the protocols, not committed here.
        const auto stored = Archive::get<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID);
        if (stored && !stored->brokerAddress.isEmpty())
            return tr("Enter the broker's address: without one the integration connects to no broker. To remove "
                      "the integration, press Cancel and choose None.");
        return tr("Enter the broker's address: without one the integration connects to no broker.");
    }
    if (m_editor->isModified())
        return QString();
    return tr("Nothing to commit yet: change a setting first.");
}

bool ConfigureMqttIntegrationPage::pageLeft(HelperLeaveReason reason)
{
    switch (reason) {
    case HelperLeaveReason::Cancel:
        if (m_editor->isModified()) {
            if (!confirmDiscardChanges())
                return false;
            m_editor->reload();
            emit validityChanged();
        }
        return true;
    case HelperLeaveReason::Finish: {
        const bool committed = m_editor->commit();
        emit validityChanged();
        return committed;
    }
    default:
        return true;
    }
}
