#pragma once

#include "appengine/services/editing_context.h"
#include "widgets/util/helper/helper_page.h"

class IPAddressEdit;
class QLabel;
class QSpinBox;
class SpinBoxRefusal;
class SwitchControl;
class ZelvoTitleLabel;

// The simple Ethernet API: the UDP port the controller listens on and where it sends
// feedback. The widgets are reloaded on every visit; Commit pushes one command.
class ConfigureSimpleEthernetApiPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureSimpleEthernetApiPage(HelperWidget* helper, const EditingContext& editing);

    void retranslateUi() override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    // Each port as typed must be in the boxes' range; with feedback on, the address must be
    // one a device can have.
    bool isValid() const override;
    QString invalidReason() const override;
    void updateIcons() override;

    QSpinBox* listenPortBox() const { return m_listenPort; }
    SwitchControl* feedbackSwitch() const { return m_feedback; }
    QWidget* feedbackPanel() const { return m_feedbackPanel; }
    IPAddressEdit* feedbackAddressEdit() const { return m_feedbackAddress; }
    QSpinBox* feedbackPortBox() const { return m_feedbackPort; }
    QLabel* feedbackAddressRefusal() const { return m_feedbackAddressRefusal; }
    QLabel* listenPortRefusal() const { return m_listenPortRefusal; }
    QLabel* feedbackPortRefusal() const { return m_feedbackPortRefusal; }

private:
    void updateRefusal();
    // Why the port typed in the box cannot be taken; empty when it can.
    QString listenPortReason() const;
    QString feedbackPortReason() const;
    QString feedbackAddressReason() const;
    EditingContext m_editing;
    ZelvoTitleLabel* m_title;
    QLabel* m_note;
    QLabel* m_listenPortLabel;
    QSpinBox* m_listenPort;
    // Why the typed port cannot be taken, under the box.
    QLabel* m_listenPortRefusal;
    QLabel* m_feedbackLabel;
    SwitchControl* m_feedback;
    QWidget* m_feedbackPanel;
    QLabel* m_feedbackAddressLabel;
    IPAddressEdit* m_feedbackAddress;
    // Why the feedback address cannot be taken, under the address.
    QLabel* m_feedbackAddressRefusal;
    QLabel* m_feedbackPortLabel;
    QSpinBox* m_feedbackPort;
    QLabel* m_feedbackPortRefusal;
    // What each port box cannot take, said under it as it is typed.
    SpinBoxRefusal* m_listenPortCheck = nullptr;
    SpinBoxRefusal* m_feedbackPortCheck = nullptr;
};
