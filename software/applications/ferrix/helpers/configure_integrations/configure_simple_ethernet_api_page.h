#pragma once

#include "widgets/util/helper/helper_page.h"

class IPAddressEdit;
class QLabel;
class QSpinBox;
class SwitchControl;
class ZelvoAppEngine;
class ZelvoTitleLabel;

// The simple Ethernet API: the UDP port the controller listens on and where it sends
// feedback. The widgets are reloaded on every visit; Commit pushes one command.
class ConfigureSimpleEthernetApiPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureSimpleEthernetApiPage(HelperWidget* helper, ZelvoAppEngine& engine);

    void retranslateUi() override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;

    QSpinBox* listenPortBox() const { return m_listenPort; }
    SwitchControl* feedbackSwitch() const { return m_feedback; }
    QWidget* feedbackPanel() const { return m_feedbackPanel; }
    IPAddressEdit* feedbackAddressEdit() const { return m_feedbackAddress; }
    QSpinBox* feedbackPortBox() const { return m_feedbackPort; }

private:
    ZelvoAppEngine& m_engine;
    ZelvoTitleLabel* m_title;
    QLabel* m_note;
    QLabel* m_listenPortLabel;
    QSpinBox* m_listenPort;
    QLabel* m_feedbackLabel;
    SwitchControl* m_feedback;
    QWidget* m_feedbackPanel;
    QLabel* m_feedbackAddressLabel;
    IPAddressEdit* m_feedbackAddress;
    QLabel* m_feedbackPortLabel;
    QSpinBox* m_feedbackPort;
};
