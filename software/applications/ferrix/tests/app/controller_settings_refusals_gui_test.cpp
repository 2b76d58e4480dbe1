// The controller's settings pages of "Configure controller..." (network, clock, time server,
// advanced) and its security set-up, as a user reaches them from the controller's card on
// the Network tab, against a stand-in controller that refuses what it is sent.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolButton>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "comms/discovery_controller.h"
#include "comms/net_frame.h"
#include "comms/node_info.h"
#include "controller_page_test_support.h"
#include "stand_in_controller_test_support.h"
#include "fake_controller.h"
#include "helpers/commissioning/controller_pages.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/configure_controller/configure_controller_helper.h"
#include "helpers/configure_controller/configure_controller_pages.h"
#include "korvel_widgets/input/ip_address_edit.h"
#include "korvel_widgets/input/ip_configuration_widget.h"
#include "network_tab_driver.h"
#include "../../../common/tests/node_controller_test_support.h"
#include "output/controller.h"
#include "property_models/controller_property_model.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/password_edit_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/switch_control.h"
#include "widgets/user_database_page.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/zelvo_header_label.h"

namespace controller_settings_refusals_gui_test {
namespace {

using comms_test::waitFor;
using controller_page_test::isAt;
using helper_gui_driver::window;
using network_tab_driver::engine;
using network_tab_driver::nodes;
using Helper = ConfigureControllerHelper;

// The code with which the stand-in refuses a request.
constexpr uint32_t REFUSED = 9;

// The one message shown over the window, or null (and a failure) when there is not one.
ZelvoMessageOverlayDialog* theMessage()
{
    std::vector<ZelvoMessageOverlayDialog*> shown;
    for (auto* dialog : window().findChildren<ZelvoMessageOverlayDialog*>()) {
        if (dialog->isVisible())
            shown.push_back(dialog);
    }
    EXPECT_EQ(shown.size(), 1u) << "messages shown";
    return shown.size() == 1 ? shown.front() : nullptr;
}

bool noMessage()
{
    for (auto* dialog : window().findChildren<ZelvoMessageOverlayDialog*>()) {
        if (dialog->isVisible())
            return false;
    }
    return true;
}

void clickOk(ZelvoMessageOverlayDialog* dialog)
{
    for (QAbstractButton* button : dialog->buttonBox()->buttons()) {
        if (button->text() == QStringLiteral("Ok")) {
            helper_gui_driver::click(button);
            return;
        }
    }
    ADD_FAILURE() << "no Ok on the message";
}

class ControllerSettingsRefusalsGuiTest : public controller_page_test::StandInControllerTest
{
protected:
    // "Configure controller..." clicked on the controller's page; drive runs in its loop.
    void runConfigureController(const std::function<void(Helper&)>& drive)
    {
        StandInControllerTest::runConfigureController<Helper>(drive);
    }

};

// A change the controller refused or never answered: each settings page stayed without a word (the network
// page waited for nothing), so that a click on Commit that changed nothing read as taken.
// The page now stays with what was entered and says that nothing was changed and how to go
// on; Cancel drops the edit and the controller's settings are what they were.
TEST_F(ControllerSettingsRefusalsGuiTest, ARefusedSettingsChangeKeepsThePageAndSaysNothingChanged)
{
    startProject();
    struct Row
    {
        const char* what;
        Helper::PageId page;
        const char* title;
    };
    const Row rows[] = {
        {"network", Helper::NETWORK_PAGE, "The network settings couldn't be changed."},
        {"clock", Helper::SET_CLOCK_PAGE, "The clock couldn't be set."},
        {"sntp", Helper::SNTP_PAGE, "The SNTP settings couldn't be changed."},
        {"advanced", Helper::ADVANCED_PAGE, "The advanced settings couldn't be changed."},
    };
    runConfigureController([&](Helper& helper) {
        logInToMenu(helper);
        const ControllerSettings before = helper.model().editor().controllerSettings();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            const QString what = QString::fromLatin1(row.what);
            ConfigureControllerMenuPage* menu = helper.menuPage();
            // The page opened and an entry changed as a user does; check() says the entry
            // still shows it.
            std::function<void()> check;
            if (what == QLatin1String("network")) {
                helper_gui_driver::click(menu->card(ConfigureControllerMenuPage::NetworkCard));
                ASSERT_TRUE(isAt(helper, row.page));
                const Ui::IpConfigurationForm& form = helper.networkPage()->ipWidget()->form();
                QRadioButton* other = form.dhcpEdit->isChecked() ? form.staticEdit : form.dhcpEdit;
                QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(6, other->height() / 2));
                ASSERT_TRUE(other->isChecked());
                check = [other] { EXPECT_TRUE(other->isChecked()); };
            } else if (what == QLatin1String("advanced")) {
                helper_gui_driver::click(menu->card(ConfigureControllerMenuPage::AdvancedCard));
                ASSERT_TRUE(isAt(helper, row.page));
                SwitchControl* watchdog = helper.advancedPage()->watchdogSwitch();
                const bool on = !watchdog->isChecked();
                helper_gui_driver::click(watchdog);
                ASSERT_EQ(watchdog->isChecked(), on);
                check = [watchdog, on] { EXPECT_EQ(watchdog->isChecked(), on); };
            } else {
                helper_gui_driver::click(menu->card(ConfigureControllerMenuPage::ClockCard));
                ASSERT_TRUE(isAt(helper, Helper::CLOCK_MENU_PAGE));
                const bool sntp = what == QLatin1String("sntp");
                QTest::mouseClick(helper.clockMenuPage()->button(sntp ? ConfigureControllerClockPage::SNTP_ITEM
                                                                      : ConfigureControllerClockPage::SET_CLOCK_ITEM),
                                  Qt::LeftButton);
                ASSERT_TRUE(isAt(helper, row.page));
                if (sntp) {
                    ConfigureControllerSntpPage* page = helper.sntpPage();
                    ASSERT_FALSE(page->sntpSwitch()->isChecked());
                    helper_gui_driver::click(page->sntpSwitch());
                    IPAddressEdit* server = page->serverEdit();
                    page->intervalBox()->setFocus();
                    QTest::mouseClick(server, Qt::LeftButton, {}, QPoint(server->width() - 6, server->height() / 2));
                    QTest::keyClicks(server, QStringLiteral("10.1.2.3"));
                    check = [page, server] {
                        EXPECT_TRUE(page->sntpSwitch()->isChecked());
                        EXPECT_EQ(server->text(), QStringLiteral("10.1.2.3"));
                    };
                } else {
                    SetNodeClockPage* page = helper.setClockPage();
                    QTest::mouseClick(page->manualButton(), Qt::LeftButton, {},
                                      QPoint(6, page->manualButton()->height() / 2));
                    ASSERT_TRUE(page->manualButton()->isChecked());
                    page->timeEdit()->setTime(QTime(7, 30));
                    check = [page] {
                        EXPECT_TRUE(page->manualButton()->isChecked());
                        EXPECT_EQ(page->timeEdit()->time(), QTime(7, 30));
                    };
                }
            }
            ASSERT_TRUE(helper.finishButton()->isEnabled()) << helper.finishButton()->toolTip().toStdString();

            // Refused, then not answered at all: the wait for the answer ends as its time-out
            // would, as soon as the request has come.
            for (const bool answers : {true, false}) {
                SCOPED_TRACE(answers ? "refused" : "not answered");
                m_fake->setCommandResult(REFUSED, 0, std::nullopt, answers);
                QObject context;
                if (!answers) {
                    const NetMessage kind = what == QLatin1String("clock") ? NetMessage::SET_CLOCK
                                                                           : NetMessage::CONFIGURATION;
                    QObject::connect(m_fake.get(), &FakeController::frameReceived, &context,
                                     [kind](const QByteArray& frame) {
                                         if (NetFrame::isKind(frame, kind))
                                             nodes().forceWaitTimeout();
                                     });
                }
                helper_gui_driver::click(helper.finishButton());
                ASSERT_TRUE(isAt(helper, row.page)) << "a refusal keeps the page";
                ZelvoMessageOverlayDialog* message = theMessage();
                ASSERT_NE(message, nullptr);
                EXPECT_EQ(helper_gui_driver::titleOf(message->header()), QString::fromLatin1(row.title));
                const QString text = helper_gui_driver::subtitleOf(message->header());
                EXPECT_TRUE(text.contains(QStringLiteral("nothing was changed"))) << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("try again"))) << text.toStdString();
                check();
                if (answers)
                    helper_gui_driver::picture(QStringLiteral("controller_settings_refused_%1").arg(what));
                clickOk(message);
                EXPECT_TRUE(noMessage());
                check();
            }

            // Cancel drops the edit: back to the menu, with the controller's settings unchanged.
            m_fake->setCommandResult(0);
            helper_gui_driver::click(helper.cancelButton());
            if (isAt(helper, Helper::CLOCK_MENU_PAGE))
                helper_gui_driver::click(helper.backButton());
            ASSERT_TRUE(isAt(helper, Helper::MENU_PAGE));
            EXPECT_TRUE(helper.model().editor().controllerSettings() == before);
        }
        helper_gui_driver::click(helper.finishButton());
    });
}

// Security set up with a first account that the controller refused or never answered: the
// program kept the account's login for later, so that it went on logging in with an account
// the controller does not have. It keeps the login only once the controller took the
// account, and never the password itself.
TEST_F(ControllerSettingsRefusalsGuiTest, ARefusedSecuritySetUpKeepsNoLogin)
{
    startProject();
    ASSERT_NO_FATAL_FAILURE(makeUninitialised());
    const QString password = QStringLiteral("f1rstSecret");
    node_test::LogCapture log;
    runConfigureController([&](Helper& helper) {
        SecurityInitialisationPage* page = typeFirstAccount(helper, password, password);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(helper.finishButton()->isEnabled());

        // Refused, then not answered (the wait ended as its time-out would).
        for (const bool answers : {true, false}) {
            SCOPED_TRACE(answers ? "refused" : "not answered");
            m_fake->setCommandResult(REFUSED, 0, std::nullopt, answers);
            QObject context;
            if (!answers) {
                QObject::connect(m_fake.get(), &FakeController::frameReceived, &context, [](const QByteArray& frame) {
                    if (NetFrame::isKind(frame, NetMessage::AUTHENTICATION))
                        nodes().forceWaitTimeout();
                });
            }
            helper_gui_driver::click(helper.finishButton());
            ASSERT_TRUE(isAt(helper, Helper::SECURITY_PAGE));
            ZelvoMessageOverlayDialog* message = theMessage();
            ASSERT_NE(message, nullptr);
            EXPECT_FALSE(nodes().hasSavedLogin(m_fake->key())) << "no login kept for an account the controller lacks";
            EXPECT_FALSE(nodes().isLoggedInAs(m_fake->key(), QStringLiteral("root")));
            clickOk(message);
        }

        m_fake->setCommandResult(0);
        m_fake->removeReplyPair(QStringLiteral("uninitialised"));
        helper_gui_driver::click(helper.finishButton());
        EXPECT_FALSE(isAt(helper, Helper::SECURITY_PAGE)) << "taken, the page goes on";
        EXPECT_TRUE(nodes().hasSavedLogin(m_fake->key())) << "taken, the login is kept for the next session";
        EXPECT_TRUE(waitFor([&] {
            nodes().discoveryController().sendDiscoveryRequest();
            return isAt(helper, Helper::MENU_PAGE);
        }, 10000));
        if (isAt(helper, Helper::MENU_PAGE))
            helper_gui_driver::click(helper.finishButton());
    });
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
}

} // namespace
} // namespace controller_settings_refusals_gui_test
