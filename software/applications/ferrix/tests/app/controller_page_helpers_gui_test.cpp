// The controller page's "Configure inputs...", "View log..." and "Configure controller..."
// clicked as a user does: the controller's card on the Network tab, then the button above
// its page in the main window.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtGui/QTextDocument>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "comms/discovery_controller.h"
#include "comms/net_frame_builders.h"
#include "comms/net_frame_readers.h"
#include "fake_controller.h"
#include "fake_controller_frames.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/configure_controller/configure_controller_helper.h"
#include "helpers/configure_controller/configure_controller_pages.h"
#include "helpers/controller_log/controller_log_viewer_helper.h"
#include "helpers/gpio_inputs/configure_controller_gpio_helper.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/input/ip_address_edit.h"
#include "network_tab_driver.h"
#include "output/controller.h"
#include "property_models/controller_property_model.h"
#include "widgets/password_edit_widget.h"
#include "widgets/switch_control.h"
#include "widgets/properties/controller_property_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"

namespace controller_page_helpers_gui_test {
namespace {

using comms_test::waitFor;
using helper_gui_driver::app;
using helper_gui_driver::window;
using network_tab_driver::engine;
using network_tab_driver::nodes;

class ControllerPageHelpersGuiTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_fake) {
            m_fake->closeSessions();
            waitFor([&] { return !nodes().isConnected(m_fake->key()); }, 10000);
            network_tab_driver::applyCommsSettings(9, false);
        }
        app().setProjectModified(false);
        app().canCloseProject();
    }

    // A new project whose controller is the stand-in's (and, with a fake, connected to it).
    // With systemInterfaces the table sees the computer's own interfaces (of which the
    // settings name only "lo"), as the program does, instead of the tests' loop-back stand-in.
    void startProject(bool withFake, bool systemInterfaces = false)
    {
        ASSERT_TRUE(app().onNewProject());
        {
            Archive::EditContext context;
            auto controller = Archive::edit<Controller>(0);
            ASSERT_TRUE(controller);
            controller->setKind(7);
            controller->setSerialNumber(QStringLiteral("FAKE0001"), 0);
            UsageTracker::commitWithUsage(context);
        }
        if (withFake) {
            m_fake = std::make_unique<FakeController>();
            m_fake->addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
            ASSERT_TRUE(m_fake->listenForSessions() && m_fake->listenForDatagrams() && m_fake->listenForDiscovery());
            network_tab_driver::applyCommsSettings(m_fake->discoveryPort(), true);
            if (systemInterfaces) {
                nodes().stop();
                nodes().interfaceMonitor().setInterfaceSource(&NetworkInterfaceMonitor::systemInterfaces);
                nodes().start();
            }
            ASSERT_TRUE(waitFor([&] { return nodes().isConnected(m_fake->key()) && m_fake->sessionCount() > 0; }, 10000));
        }
        engine().workspaceServices().controllerPropertyModel()->refreshFromProject();
    }

    // The button of the controller page's action, reached through the controller's card.
    QToolButton* controllerButton(ControllerPropertyModel::ActionId id)
    {
        if (!network_tab_driver::selectOnNetworkTab(Controller::ARRAY_ID, 0)) {
            ADD_FAILURE() << "the controller's card does not select it";
            return nullptr;
        }
        QWidget* page = window().propertiesWidget()->controllerPage();
        if (id == ControllerPropertyModel::ViewLog || id == ControllerPropertyModel::ConfigureController)
            return network_tab_driver::pageButton(page,
                                                  engine().workspaceServices().controllerPropertyModel()->action(id));
        // The inputs have their own section on the page.
        auto* controllerPage = qobject_cast<ControllerPropertyWidget*>(page);
        if (!controllerPage)
            return nullptr;
        QToolButton* button = controllerPage->button(id);
        waitFor([&] { return button && button->isVisible() && button->isEnabled(); });
        return button && button->isVisible() && button->isEnabled() ? button : nullptr;
    }

    int logStarts() const
    {
        int seen = 0;
        for (const QByteArray& frame : m_fake->receivedFrames()) {
            if (NetFrame::isKind(frame, NetMessage::LOG) && frame.size() > 12 && uint8_t(frame[12]) == uint8_t(LogAction::START))
                ++seen;
        }
        return seen;
    }

    // Logs in to the controller's own menu through "Configure controller..." on its page.
    void logInToMenu(ConfigureControllerHelper& helper)
    {
        using Helper = ConfigureControllerHelper;
        const auto at = [&](HelperPageId id) { return helper.currentPageId() == std::optional<HelperPageId>(id); };
        ASSERT_TRUE(waitFor([&] {
            nodes().discoveryController().sendDiscoveryRequest();
            return at(Helper::LOGIN_PAGE);
        }, 10000));
        HelperLoginWidget* login = helper.loginPage()->loginWidget();
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return at(Helper::MENU_PAGE); }, 10000));
    }

    std::unique_ptr<FakeController> m_fake;
};

TEST_F(ControllerPageHelpersGuiTest, ConfigureInputsOnTheControllerPageCommitsOneStep)
{
    startProject(false);
    QToolButton* button = controllerButton(ControllerPropertyModel::ConfigureInputs);
    ASSERT_NE(button, nullptr);
    QUndoStack& stack = *engine().editingContext().undoManager()->baseStack();
    const int steps = stack.count();
    bool committed = false;
    EXPECT_TRUE(network_tab_driver::runFromButton<ConfigureControllerGpioHelper>(
        button, [&](ConfigureControllerGpioHelper& helper) {
            QComboBox* kind = helper.page()->input(0)->kindBox();
            kind->setFocus();
            const int before = kind->currentIndex();
            // Each kind as the page shows it.
            QTest::keyClick(kind, Qt::Key_Home);
            for (int index = 0; index < kind->count(); ++index) {
                helper_gui_driver::picture(QStringLiteral("gpio_inputs_kind_%1").arg(kind->currentData().toInt()));
                QTest::keyClick(kind, Qt::Key_Down);
            }
            while (kind->currentIndex() != before)
                QTest::keyClick(kind, Qt::Key_Up);
            QTest::keyClick(kind, before + 1 < kind->count() ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(kind->currentIndex(), before);
            ASSERT_TRUE(helper.finishButton()->isEnabled());
            QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
            committed = !helper.isVisible();
        }));
    EXPECT_TRUE(committed);
    ASSERT_EQ(stack.count(), steps + 1);
    EXPECT_EQ(stack.text(steps), QStringLiteral("Configure Controller Input Ports"));
}

TEST_F(ControllerPageHelpersGuiTest, ViewLogOnTheControllerPageShowsWhatTheControllerSends)
{
    startProject(true);
    QToolButton* button = controllerButton(ControllerPropertyModel::ViewLog);
    ASSERT_NE(button, nullptr);
    QString shown;
    EXPECT_TRUE(network_tab_driver::runFromButton<ControllerLogViewerHelper>(
        button, [&](ControllerLogViewerHelper& helper) {
            ASSERT_TRUE(waitFor([&] { return helper.currentPageId() == ControllerLogViewerHelper::LOG_PAGE; }));
            ASSERT_TRUE(waitFor([&] { return logStarts() == 1; }, 10000)) << "streaming starts with the page";
            helper_gui_driver::picture(QStringLiteral("controller_log_receiving"));
            m_fake->sendToSessions(FakeFrames::logText(QByteArray("\x07") + "ab5A0000000000Started\n"));
            waitFor([&] { return helper.model().document()->toPlainText().contains(QStringLiteral("Started")); });
            shown = helper.model().document()->toPlainText();
            helper_gui_driver::picture(QStringLiteral("controller_log_full"));
            QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        }));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Started\n"))) << shown.toStdString();
}

TEST_F(ControllerPageHelpersGuiTest, ConfigureControllerOnTheControllerPageLogsInToItsMenu)
{
    using Helper = ConfigureControllerHelper;
    startProject(true);
    QToolButton* button = controllerButton(ControllerPropertyModel::ConfigureController);
    ASSERT_NE(button, nullptr);
    bool atMenu = false;
    EXPECT_TRUE(network_tab_driver::runFromButton<Helper>(button, [&](Helper& helper) {
        const auto at = [&](HelperPageId id) { return helper.currentPageId() == std::optional<HelperPageId>(id); };
        ASSERT_TRUE(waitFor([&] {
            nodes().discoveryController().sendDiscoveryRequest();
            return at(Helper::LOGIN_PAGE);
        }, 10000));
        HelperLoginWidget* login = helper.loginPage()->loginWidget();
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        atMenu = waitFor([&] { return at(Helper::MENU_PAGE); }, 10000);
        helper_gui_driver::picture(QStringLiteral("configure_controller_menu_from_window"));
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
    }));
    EXPECT_TRUE(atMenu);
}

// The time server typed as a user replaces an address: into the empty field, and over the
// whole of the address shown. The controller receives what was typed, and the page shows it
// when it is opened again.
TEST_F(ControllerPageHelpersGuiTest, TheTimeServerTypedOverTheAddressIsTheOneTheControllerReceives)
{
    using Helper = ConfigureControllerHelper;
    startProject(true);
    m_fake->setCommandResult(0);
    QToolButton* button = controllerButton(ControllerPropertyModel::ConfigureController);
    ASSERT_NE(button, nullptr);
    QStringList shown;
    EXPECT_TRUE(network_tab_driver::runFromButton<Helper>(button, [&](Helper& helper) {
        const auto at = [&](HelperPageId id) { return helper.currentPageId() == std::optional<HelperPageId>(id); };
        logInToMenu(helper);
        QTest::mouseClick(helper.menuPage()->card(ConfigureControllerMenuPage::ClockCard), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return at(Helper::CLOCK_MENU_PAGE); }));
        ConfigureControllerClockPage* clock = helper.clockMenuPage();
        ConfigureControllerSntpPage* sntp = helper.sntpPage();
        IPAddressEdit* server = sntp->serverEdit();
        const auto openSntp = [&] {
            QTest::mouseClick(clock->button(ConfigureControllerClockPage::SNTP_ITEM), Qt::LeftButton);
            return waitFor([&] { return at(Helper::SNTP_PAGE); });
        };
        const auto commit = [&](quint32 expected) {
            EXPECT_TRUE(helper.finishButton()->isEnabled()) << server->text().toStdString();
            QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
            EXPECT_TRUE(waitFor([&] { return at(Helper::CLOCK_MENU_PAGE) && m_fake->status().values[1] == expected; },
                                10000))
                << "the controller holds " << QHostAddress(m_fake->status().values[1]).toString().toStdString();
        };

        // Switched on, the field is empty; a click into it and the address typed.
        ASSERT_TRUE(openSntp());
        QTest::mouseClick(sntp->sntpSwitch(), Qt::LeftButton);
        sntp->intervalBox()->setFocus();
        QTest::mouseClick(server, Qt::LeftButton, {}, QPoint(server->width() - 6, server->height() / 2));
        QTest::keyClicks(server, QStringLiteral("127.0.0.1"));
        shown.append(server->text());
        helper_gui_driver::picture(QStringLiteral("configure_controller_sntp_typed"));
        commit(0x7F000001);

        // Opened again, it shows the address; select all and type another over it.
        ASSERT_TRUE(openSntp());
        shown.append(server->text());
        QTest::mouseClick(server, Qt::LeftButton);
        QTest::keyClick(server, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(server, QStringLiteral("10.1.2.3"));
        shown.append(server->text());
        commit(0x0A010203);
        ASSERT_TRUE(openSntp());
        shown.append(server->text());
        helper_gui_driver::picture(QStringLiteral("configure_controller_sntp_reopened"));
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return at(Helper::CLOCK_MENU_PAGE); }));
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), QStringLiteral("10.1.2.3"),
                                  QStringLiteral("10.1.2.3")}));
}

// The settings name the computer's own loop-back interface, which carries no multicast:
// discovery to the stand-in's unicast address finds it, its session opens, the user logs in
// through "Configure controller...", and the controller's page shows it online at the
// address that session confirmed.
TEST_F(ControllerPageHelpersGuiTest, OnTheNamedLoopbackInterfaceTheControllerIsFoundAndConnected)
{
    using Helper = ConfigureControllerHelper;
    startProject(true, true);
    ASSERT_TRUE(nodes().isConnected(m_fake->key()));
    QToolButton* button = controllerButton(ControllerPropertyModel::ConfigureController);
    ASSERT_NE(button, nullptr);
    bool atMenu = false;
    EXPECT_TRUE(network_tab_driver::runFromButton<Helper>(button, [&](Helper& helper) {
        logInToMenu(helper);
        atMenu = helper.currentPageId() == std::optional<HelperPageId>(Helper::MENU_PAGE);
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
    }));
    EXPECT_TRUE(atMenu);
    auto* page = qobject_cast<ControllerPropertyWidget*>(window().propertiesWidget()->controllerPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(waitFor([&] { return page->statusLabel()->text().endsWith(QStringLiteral(" is online.")); }))
        << page->statusLabel()->text().toStdString();
    EXPECT_TRUE(waitFor([&] { return page->addressValue()->isVisible(); }));
    EXPECT_EQ(page->addressValue()->text(), QStringLiteral("127.0.0.1"));
    helper_gui_driver::picture(QStringLiteral("controller_page_on_loopback"));
}

} // namespace
} // namespace controller_page_helpers_gui_test
