#pragma once

#include "widgets/util/helper/helper_page.h"

class AbstractDaliDiscoveryDeviceInterface;
class QLabel;
class QSpinBox;
class SpinBoxRefusal;
class ZelvoHeaderLabel;

// Moves one discovered DALI ballast to another short address; a ballast already there
// swaps with it. The move happens when the page is left forward or with Commit.
class DaliBallastAddressPage : public HelperPage
{
    Q_OBJECT

public:
    DaliBallastAddressPage(HelperWidget* helper, AbstractDaliDiscoveryDeviceInterface& deviceInterface);

    // A short address 0-63.
    void setCurrentAddress(int address);
    int currentAddress() const { return m_currentAddress; }

    void retranslateUi() override;
    bool isValid() const override;
    QString invalidReason() const override;
    bool pageLeft(HelperLeaveReason reason) override;

    QSpinBox* spinBox() const { return m_spinBox; }
    QLabel* messageLabel() const { return m_message; }
    // Under the address while it shows no address of the range.
    QLabel* refusalLabel() const { return m_refusal; }
    ZelvoHeaderLabel* header() const { return m_header; }

private:
    int newAddress() const;
    // What the message below the address says of the chosen address; empty for none.
    QString messageText() const;
    void refresh();

    AbstractDaliDiscoveryDeviceInterface& m_device;
    ZelvoHeaderLabel* m_header;
    QLabel* m_prompt;
    QSpinBox* m_spinBox;
    QLabel* m_refusal;
    SpinBoxRefusal* m_check = nullptr;
    QLabel* m_message;
    int m_currentAddress = -1;
};
