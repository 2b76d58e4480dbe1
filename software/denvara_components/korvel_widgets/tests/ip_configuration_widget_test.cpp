#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include "korvel_widgets/input/ip_address_edit.h"
#include "korvel_widgets/input/ip_configuration_widget.h"
#include "korvel_widgets/input/show_more_combo_box.h"
#include "review_pictures.h"

namespace ip_configuration_test {

struct IpConfigurationFixture : ::testing::Test
{
    QWidget window;
    IpConfigurationWidget* widget = new IpConfigurationWidget(&window);
    const Ui::IpConfigurationForm& f = widget->form();

    IpConfigurationFixture()
    {
        widget->resize(widget->sizeHint());
        window.resize(widget->sizeHint() + QSize(10, 10));
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST_F(IpConfigurationFixture, ChoosingAPrefixInEitherComboUpdatesTheOtherOnce)
{
    widget->setSubnetMask(QHostAddress(QStringLiteral("255.255.0.0")));
    EXPECT_EQ(f.cidrPrefixEdit->currentText(), QStringLiteral("16"));
    EXPECT_EQ(f.subnetMaskEdit->currentText(), QStringLiteral("255.255.0.0"));
    QSignalSpy subnet(widget, &IpConfigurationWidget::subnetChanged);
    f.cidrPrefixEdit->setCurrentIndex(f.cidrPrefixEdit->findText(QStringLiteral("24")));
    EXPECT_EQ(f.subnetMaskEdit->currentText(), QStringLiteral("255.255.255.0"));
    ASSERT_EQ(subnet.count(), 1);
    EXPECT_EQ(subnet.at(0).at(0).value<QHostAddress>(), QHostAddress(QStringLiteral("255.255.255.0")));

    f.subnetMaskEdit->setCurrentIndex(f.subnetMaskEdit->findText(QStringLiteral("255.0.0.0")));
    EXPECT_EQ(f.cidrPrefixEdit->currentText(), QStringLiteral("8"));
    EXPECT_EQ(subnet.count(), 2);
    EXPECT_EQ(widget->subnetMask(), QHostAddress(QStringLiteral("255.0.0.0")));

    // The primary rows of both combos are 8, 16 and 24.
    f.cidrPrefixEdit->showPopup();
    EXPECT_EQ(f.cidrPrefixEdit->filterModel()->rowCount(), 3);
    f.cidrPrefixEdit->hidePopup();
    korvel::test::saveReviewPicture(&window, QStringLiteral("ip_configuration"));
}

TEST_F(IpConfigurationFixture, ScatteredMaskShowsNoPrefixAndDisablesTheCombos)
{
    widget->setOption(IpConfigurationWidget::EditableSubnetMask, false);
    EXPECT_EQ(f.subnetStackedWidget->currentWidget(), f.subnetMaskDisplay);
    widget->setSubnetMask(QHostAddress(QStringLiteral("255.0.255.0")));
    EXPECT_EQ(f.subnetMaskDisplay->text(), QStringLiteral("-"));
    EXPECT_EQ(f.cidrPrefixEdit->currentIndex(), -1);
    EXPECT_FALSE(f.cidrPrefixEdit->isEnabled());
    EXPECT_FALSE(f.subnetMaskEdit->isEnabled());
    widget->setSubnetMask(QHostAddress(QStringLiteral("255.255.255.0")));
    EXPECT_EQ(f.subnetMaskDisplay->text(), QStringLiteral("255.255.255.0"));
    EXPECT_TRUE(f.cidrPrefixEdit->isEnabled());
}

TEST_F(IpConfigurationFixture, StaticChoiceEmitsOnceAndFocusesTheAddress)
{
    widget->setDhcp(true);
    EXPECT_TRUE(f.dhcpEdit->isChecked());
    EXPECT_FALSE(f.ipAddressEdit->isEnabled());
    QSignalSpy toggled(widget, &IpConfigurationWidget::dhcpToggled);
    f.staticEdit->click();
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_FALSE(toggled.at(0).at(0).toBool());
    EXPECT_TRUE(f.ipAddressEdit->hasFocus());
    EXPECT_TRUE(f.ipAddressEdit->isEnabled());
}

TEST_F(IpConfigurationFixture, OptionsHideRowsAndSwitchDhcpOff)
{
    widget->setDhcp(true);
    widget->setOption(IpConfigurationWidget::ShowDhcpChoice | IpConfigurationWidget::ShowDefaultGateway, false);
    EXPECT_FALSE(widget->dhcp());
    EXPECT_FALSE(f.dhcpEdit->isVisible());
    EXPECT_FALSE(f.staticEdit->isVisible());
    EXPECT_FALSE(f.defaultGatewayEdit->isVisible());
    EXPECT_FALSE(f.defaultGatewayLabel->isVisible());
    EXPECT_TRUE(f.ipAddressEdit->isVisible());
    EXPECT_TRUE(f.cidrPrefixEdit->isVisible());
    EXPECT_TRUE(f.subnetMaskEdit->isVisible());
    EXPECT_EQ(widget->focusProxy(), f.ipAddressEdit);
}

TEST_F(IpConfigurationFixture, AddressesAreShownSilentlyAndEditsAreAnnounced)
{
    QSignalSpy address(widget, &IpConfigurationWidget::ipAddressChanged);
    widget->setIpAddress(QHostAddress(QStringLiteral("10.0.0.5")));
    EXPECT_EQ(f.ipAddressEdit->text(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(address.count(), 0);
    widget->setIpAddress(QHostAddress());
    EXPECT_FALSE(f.ipAddressEdit->isEnabled());
    widget->setIpAddress(QHostAddress(QStringLiteral("10.0.0.5")));
    EXPECT_TRUE(f.ipAddressEdit->isEnabled());

    widget->focusField(2);
    ASSERT_TRUE(f.ipAddressEdit->hasFocus());
    QTest::keyClick(f.ipAddressEdit, Qt::Key_Backspace);
    ASSERT_EQ(address.count(), 1);
    EXPECT_EQ(address.at(0).at(0).value<QHostAddress>(), QHostAddress(QStringLiteral("0.0.0.5")));

    widget->setOption(IpConfigurationWidget::OptionalDefaultGateway, true);
    EXPECT_EQ(f.defaultGatewayEdit->options() & IPAddressEdit::EmptyWhenZero, IPAddressEdit::EmptyWhenZero);
    EXPECT_EQ(f.defaultGatewayEdit->text(), QString());

    widget->setLabelColumnMinimumWidth(150);
    widget->resize(widget->sizeHint());
    widget->layout()->activate();
    EXPECT_GE(widget->labelColumnWidth(), 150);
}

} // namespace ip_configuration_test
