/*
 * Lets the user choose a new address for one ballast and has the device interface move it once the
 * page is left forward or finished. The box counts from 1 while the stored address and the device
 * calls count from 0, so setCurrentAddress and newAddress convert between the two. A change in the
 * box or in the device's readiness runs refresh, which rewrites the message and announces validity
 * again.
 */
#include "dali_ballast_address_page.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include "dali_discovery_device_interface.h"
#include "ru_dev/models/dali_ballast_model.h"
#include "widgets/spin_box_refusal.h"
#include "widgets/zelvo_header_label.h"

DaliBallastAddressPage::DaliBallastAddressPage(HelperWidget* helper,
                                               AbstractDaliDiscoveryDeviceInterface& deviceInterface)
    : HelperPage(helper)
    , m_device(deviceInterface)
    , m_header(new ZelvoHeaderLabel(this))
    , m_prompt(new QLabel(this))
    , m_spinBox(new QSpinBox(this))
    , m_refusal(new QLabel(this))
    , m_message(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_prompt);
    layout->addWidget(m_spinBox);
    layout->addWidget(m_refusal);
    layout->addStretch(1);
    layout->addWidget(m_message);
    m_spinBox->setObjectName(QStringLiteral("newAddress"));
    m_spinBox->setRange(1, DaliBallastModel::SLOT_COUNT);
    m_refusal->setObjectName(QStringLiteral("newAddressRefusal"));
    // An address of 0 or an emptied box would stand in the field while Commit moved the
    // ballast to the number behind it.
    m_check = new SpinBoxRefusal(
        m_spinBox, m_refusal,
        [this] {
            return tr("A DALI address is a number from %1 to %2.").arg(m_spinBox->minimum()).arg(m_spinBox->maximum());
        },
        [this] { emit validityChanged(); });
    m_message->setWordWrap(true);
    m_message->hide();
    setFocusProxy(m_spinBox);
    setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);

    // Connected only after m_check exists, because the slot leads to validityChanged and isValid
    // reads m_check.
    connect(m_spinBox, &QSpinBox::valueChanged, this, &DaliBallastAddressPage::refresh);
    connect(&m_device, &AbstractDaliDiscoveryDeviceInterface::deviceReadyChanged, this,
            &DaliBallastAddressPage::refresh);
    retranslateUi();
}

void DaliBallastAddressPage::setCurrentAddress(int address)
{
    m_currentAddress = address;
    {
        // The box starts at the ballast's own address, so address 4 shows as 5 and the page is not
        // yet valid. Signals are held back because retranslateUi below refreshes anyway, even when
        // the value did not change, and also renews the address in the subtitle.
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(address + 1);
    }
    retranslateUi();
}

int DaliBallastAddressPage::newAddress() const
{
    return m_spinBox->value() - 1;
}

void DaliBallastAddressPage::retranslateUi()
{
    m_header->setTitle(tr("Readdress the DALI ballast"));
    m_header->setSubtitle(tr("The current address is %1.").arg(m_currentAddress + 1));
    m_prompt->setText(tr("What is the new address?"));
    setFinishButtonText(tr("Commit"));
    m_check->update();
    refresh();
}

QString DaliBallastAddressPage::messageText() const
{
    const DaliBallastModel* model = m_device.ballastModel();
    if (!m_device.isDeviceReady())
        return tr("There is a communication problem with the %1.").arg(m_device.deviceName());
    // Leaving early on the unchanged address keeps the ballast from being reported as its own swap
    // partner.
    if (newAddress() == m_currentAddress || !model)
        return QString();
    if (model->isClash(newAddress()))
        return tr("A clash is already detected at the new address.");
    if (model->isPresent(newAddress()))
        return tr("A ballast is already at the new address. The addresses of the two ballasts will be swapped.");
    return QString();
}

void DaliBallastAddressPage::refresh()
{
    const QString text = messageText();
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
    emit validityChanged();
}

// An occupied address stays valid because the two ballasts swap; only a clash there blocks the
// page. A missing model blocks nothing by itself.
bool DaliBallastAddressPage::isValid() const
{
    const DaliBallastModel* model = m_device.ballastModel();
    return m_check->reason().isEmpty() && m_device.isDeviceReady() && newAddress() != m_currentAddress
           && !(model && model->isClash(newAddress()));
}

QString DaliBallastAddressPage::invalidReason() const
{
    if (isValid())
        return QString();
    // A refused entry comes first, since newAddress would still give the number behind the text.
    if (const QString refused = m_check->reason(); !refused.isEmpty())
        return refused;
    // The bus and a clash have their words below the address already; the unchanged address has none.
    if (m_device.isDeviceReady() && newAddress() == m_currentAddress)
        return tr("Choose an address other than the current one.");
    return messageText();
}

bool DaliBallastAddressPage::pageLeft(HelperLeaveReason reason)
{
    // Only leaving forward or finishing moves the ballast. With current address 4 and 10 in the
    // box, the call is readdressBallast(4, 9).
    if ((reason == HelperLeaveReason::Forward || reason == HelperLeaveReason::Finish)
        && m_check->reason().isEmpty() && newAddress() != m_currentAddress)
        m_device.readdressBallast(m_currentAddress, newAddress());
    return true;
}
