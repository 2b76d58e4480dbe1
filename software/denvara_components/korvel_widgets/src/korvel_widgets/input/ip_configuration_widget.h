#pragma once

#include <QHostAddress>
#include <QWidget>

#include <memory>

#include "korvel_widgets/widgets/translatable_widget.h"

class IPAddressEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QStandardItemModel;
class ShowMoreComboBox;

namespace Ui {
// The parts of the IPv4 configuration block.
struct IpConfigurationForm
{
    QGridLayout* gridLayout = nullptr;
    QRadioButton* dhcpEdit = nullptr;
    QRadioButton* staticEdit = nullptr;
    QLabel* ipAddressLabel = nullptr;
    IPAddressEdit* ipAddressEdit = nullptr;
    QHBoxLayout* horizontalLayout_13 = nullptr;
    QLabel* slashLabel = nullptr;
    ShowMoreComboBox* cidrPrefixEdit = nullptr;
    QLabel* subnetMaskLabel = nullptr;
    QStackedWidget* subnetStackedWidget = nullptr;
    ShowMoreComboBox* subnetMaskEdit = nullptr;
    QLabel* subnetMaskDisplay = nullptr;
    QLabel* defaultGatewayLabel = nullptr;
    IPAddressEdit* defaultGatewayEdit = nullptr;
};
} // namespace Ui

// The standard IPv4 configuration block: DHCP or a static address, routing prefix, subnet
// mask and default gateway. Pages hide the parts they do not need through the options.
class IpConfigurationWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    enum Option {
        ShowDhcpChoice = 1,
        ShowPrefix = 2,
        // Without it, and while the prefix is shown, the mask is read-only text.
        EditableSubnetMask = 4,
        ShowDefaultGateway = 8,
        // An empty gateway field means no gateway.
        OptionalDefaultGateway = 16,
    };

    explicit IpConfigurationWidget(QWidget* parent = nullptr);
    ~IpConfigurationWidget() override;

    void setOption(int options, bool on);
    int options() const { return m_options; }
    void setDhcp(bool dhcp);
    bool dhcp() const { return m_dhcp; }
    void setIpAddress(const QHostAddress& address);
    void setSubnetMask(const QHostAddress& mask);
    void setDefaultGateway(const QHostAddress& gateway);
    QHostAddress ipAddress() const { return m_ipAddress; }
    QHostAddress subnetMask() const { return m_subnetMask; }
    QHostAddress defaultGateway() const { return m_defaultGateway; }

    // 0 DHCP choice, 1 static choice, 2 address, 3 prefix, 4 mask, 5 gateway.
    void focusField(int field);
    int labelColumnWidth() const;
    void setLabelColumnMinimumWidth(int width);

    const Ui::IpConfigurationForm& form() const { return *m_form; }
    void retranslateUi() override;

signals:
    void dhcpToggled(bool dhcpEnabled);
    void ipAddressChanged(QHostAddress address);
    void subnetChanged(QHostAddress mask);
    void defaultGatewayChanged(QHostAddress gateway);

private:
    void buildForm();
    void updateForDhcp();
    void onRadioToggled();
    void onPrefixChosen(ShowMoreComboBox* combo);
    void showPrefix(int prefix);
    void showAddress(IPAddressEdit* edit, const QHostAddress& address);

    int m_options = 0;
    bool m_dhcp = false;
    QHostAddress m_ipAddress;
    QHostAddress m_subnetMask;
    QHostAddress m_defaultGateway;
    std::unique_ptr<Ui::IpConfigurationForm> m_form;
    QStandardItemModel* m_prefixModel = nullptr;
    QStandardItemModel* m_maskModel = nullptr;
};
