#pragma once

#include <memory>

#include <QtCore/QString>

#include "helpers/configure_integrations/integration_commit_note.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/property/abstract_property_widget.h"
#include "ru_dev/commands/integration_settings_commands.h"
#include "widgets/util/helper/helper_page.h"

namespace Archive {
class ObjectTransponder;
}
class PasswordWidget;
class SpinBoxRefusal;
class QLabel;
class QLineEdit;
class QSpinBox;
class QValidator;
class SwitchControl;
class UndoManager;
class ZelvoTitleLabel;

// A working copy of the project's MQTT settings; commit pushes them as one command. The
// password is a secret: it is held only to be stored, never shown in clear or logged.
class MqttIntegrationSettingsEditor : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum Property
    {
        BrokerAddress = 0,
        BrokerPort = 1,
        UseTls = 2,
        ValidateCertificates = 3,
        Username = 4,
        Password = 5,
        TopicRoot = 6,
    };

    MqttIntegrationSettingsEditor(UndoManager& undoManager, QObject* parent = nullptr);
    ~MqttIntegrationSettingsEditor() override;

    QVariant value(int propertyId) const override;
    bool setValue(int propertyId, const QVariant& value) override;
    Flags flags(int propertyId) const override;
    QList<int> propertyIds() const override;

    // Takes the stored settings as the working copy; the copy is then unmodified.
    void reload();
    // False, pushing nothing, when a password is given without a username or when the
    // project refused the command; true when nothing was modified or the command ran.
    bool commit();
    // A password needs a username.
    bool isAcceptable() const;
    // Whether the working copy differs from the settings as stored: a field typed in and
    // emptied again, or a value typed back, is no change.
    bool isModified() const;

private:
    template <class Value>
    bool set(int propertyId, Value& held, const Value& value);
    MqttIntegrationValues values() const;

    UndoManager& m_undoManager;
    std::unique_ptr<Archive::ObjectTransponder> m_transponder;
    bool m_modified = false;
    QString m_brokerAddress;
    uint16_t m_brokerPort = 1883;
    bool m_useTls = false;
    // A new integration checks the broker's certificate.
    bool m_validateCertificates = true;
    QString m_username;
    QString m_password;
    QString m_topicRoot;
    // The working copy as the last reload left it.
    MqttIntegrationValues m_reloaded;
};

class MqttIntegrationSettingsEditorWidget : public AbstractPropertyWidget
{
    Q_OBJECT

public:
    MqttIntegrationSettingsEditorWidget(MqttIntegrationSettingsEditor* editor, QWidget* parent = nullptr);

    void retranslate();
    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void updateUsernamePlaceholder();

    QLineEdit* brokerEdit() const { return m_broker; }
    QSpinBox* portBox() const { return m_port; }
    SwitchControl* tlsSwitch() const { return m_tls; }
    SwitchControl* validateSwitch() const { return m_validate; }
    QLineEdit* usernameEdit() const { return m_username; }
    PasswordWidget* passwordWidget() const { return m_password; }
    QLineEdit* topicRootEdit() const { return m_topicRoot; }
    QLabel* topicRootNote() const { return m_topicRootNote; }
    // Shown while the broker field holds what no address can (a space, an underscore), and
    // once a port typed after the host went to its own box: what a broker's address cannot
    // hold.
    QLabel* brokerNote() const { return m_brokerNote; }
    // Empty while the broker field is empty or holds an address Commit can keep: a host
    // name or an IPv4 address, or one label (such as "localhost").
    QString brokerReason() const;
    // Under the broker field while brokerReason() says why Commit cannot keep it.
    QLabel* brokerRefusal() const { return m_brokerRefusal; }
    // Under the port box while it shows no port: the numbers it takes.
    QLabel* portRefusal() const { return m_portRefusal; }
    // Empty while the port box shows a port it takes.
    QString portReason() const;

signals:
    void portRefusalChanged();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The certificate switch on or off, with the reason while it is off.
    void showValidateState(bool enabled);
    // What the user typed into the broker field: a port after a colon goes to its own box;
    // what no address can hold stays as typed, with the note under it.
    void onBrokerEdited(const QString& text);
    // True when the text is a host and a port after a colon, now each in its own field.
    bool splitHostAndPort(const QString& text);
    // Whether the field holds what no broker's address can become.
    bool brokerRefused() const;
    // The broker's refusal under its field, as the field stands.
    void showBrokerRefusal();

    QLabel* m_labels[7];
    QLineEdit* m_broker;
    // What a broker's address can be; the field itself keeps every key (KeptTextValidator).
    QValidator* m_brokerPattern;
    QLabel* m_brokerNote;
    QLabel* m_brokerRefusal;
    QSpinBox* m_port;
    QLabel* m_portRefusal;
    SpinBoxRefusal* m_portCheck;
    SwitchControl* m_tls;
    SwitchControl* m_validate;
    QLineEdit* m_username;
    PasswordWidget* m_password;
    QLineEdit* m_topicRoot;
    // Shown once a typed character was refused: what a topic root cannot hold.
    QLabel* m_topicRootNote;
};

class ConfigureMqttIntegrationPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureMqttIntegrationPage(HelperWidget* helper, UndoManager& undoManager);

    void retranslateUi() override;
    bool isValid() const override;
    // Commit is off until something changed, and while a password has no username.
    QString invalidReason() const override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;

    MqttIntegrationSettingsEditor* editor() const { return m_editor; }
    MqttIntegrationSettingsEditorWidget* editorWidget() const { return m_widget; }
    // Under the title while Commit is off: why, as its tool tip says.
    QLabel* commitNote() const { return m_commitNote; }

private:
    void showCommitNote();

    ZelvoTitleLabel* m_title;
    IntegrationCommitNote* m_commitNote;
    MqttIntegrationSettingsEditor* m_editor;
    MqttIntegrationSettingsEditorWidget* m_widget;
};
