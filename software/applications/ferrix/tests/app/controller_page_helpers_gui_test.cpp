// The controller page's "Configure inputs...", "View log..." and "Configure controller..."
// clicked as a user does: the controller's card on the Network tab, then the button above
// its page in the main window. On a project with that controller, every date and time edit
// of the window, its clock's among them, is typed into as a user does.

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtGui/QTextDocument>

#include "appengine/simulation/simulation_controller.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "date_time_edit_rows.h"
#include "event/recurrence_rule.h"
#include "helpers/configure_tags/configure_tag_set_page.h"
#include "helpers/configure_tags/configure_tags_helper.h"
#include "helpers/configure_tags/configure_tags_helper_pages.h"
#include "helpers/configure_tags/opening_times/configure_open_period_page.h"
#include "helpers/configure_tags/opening_times/opening_times_tags_widget.h"
#include "helpers/schedule/calendar_page.h"
#include "helpers/schedule/edit_event_time_page.h"
#include "helpers/schedule/edit_recurrences_widget.h"
#include "helpers/schedule/event_time_editors.h"
#include "helpers/schedule/schedule_helper.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "views/model_view_helper.h"
#include "widgets/schedule_values/duration_edit.h"
#include "widgets/schedule_values/exception_date_range_list_edit.h"
#include "widgets/schedule_values/recurrence_edit.h"
#include "widgets/simulation/simulated_absolute_time_widget.h"
#include "widgets/simulation/simulated_date_time_edit.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "comms/discovery_controller.h"
#include "comms/net_frame_builders.h"
#include "comms/net_frame_readers.h"
#include "controller_page_test_support.h"
#include "stand_in_controller_test_support.h"
#include "fake_controller.h"
#include "fake_controller_frames.h"
#include "helpers/commissioning/controller_pages.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/configure_controller/configure_controller_helper.h"
#include "helpers/configure_controller/configure_controller_pages.h"
#include "helpers/controller_log/controller_log_viewer_helper.h"
#include "helpers/gpio_inputs/configure_controller_gpio_helper.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/input/ip_address_edit.h"
#include "korvel_widgets/input/ip_configuration_widget.h"
#include "korvel_widgets/input/show_more_combo_box.h"
#include "main_window_test_support.h"
#include "network_tab_driver.h"
#include "output/controller.h"
#include "property_models/controller_property_model.h"
#include "widgets/password_edit_widget.h"
#include "widgets/switch_control.h"
#include "widgets/properties/controller_property_widget.h"
#include "appengine/style/zelvo_style.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"

namespace controller_page_helpers_gui_test {
namespace {

using comms_test::waitFor;
using controller_page_test::isAt;
using helper_gui_driver::app;
using helper_gui_driver::window;
using network_tab_driver::engine;
using network_tab_driver::nodes;

// The window as large as a 1024 x 768 and a 1600 x 1000 screen at the run's scale.
const QSize SCREENS[] = {QSize(1024, 768), QSize(1600, 1000)};

void showOnScreen(const QSize& screen)
{
    helper_gui_driver::resizeToScreen(screen.width(), screen.height());
    helper_gui_driver::deliverPosted();
    QCoreApplication::processEvents();
}

QString screenName(const QSize& screen)
{
    return QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
}

int colourDistance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The colour the label's text is drawn in, as the user sees it: of the pixels of its
// rendering, the one furthest from its background (the corner pixel, outside any glyph).
QColor inkOf(QLabel* label)
{
    const QImage image = label->grab().toImage();
    if (image.isNull())
        return QColor();
    const QColor background = image.pixelColor(0, 0);
    QColor ink = background;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor at = image.pixelColor(x, y);
            if (colourDistance(at, background) > colourDistance(ink, background))
                ink = at;
        }
    }
    return ink;
}

// Whether the widget lies whole inside the helper's page view, where the user can read it.
::testing::AssertionResult inView(HelperWidget& helper, QWidget* widget)
{
    QWidget* view = helper.pageScroller()->viewport();
    const QRect at(widget->mapTo(view, QPoint(0, 0)), widget->size());
    if (widget->isVisible() && view->rect().contains(at))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << widget->objectName().toStdString() << " at " << at.x() << ", " << at.y()
                                         << " " << at.width() << " x " << at.height() << " in a view of "
                                         << view->width() << " x " << view->height();
}

class ControllerPageHelpersGuiTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        controller_page_test::disconnectStandIn(m_fake.get());
        app().setProjectModified(false);
        app().canCloseProject();
    }

    // A new project whose controller is the stand-in's (and, with a fake, connected to it).
    // With systemInterfaces the table sees the computer's own interfaces (of which the
    // settings name only "lo"), as the program does, instead of the tests' loop-back stand-in.
    void startProject(bool withFake, bool systemInterfaces = false)
    {
        ASSERT_NO_FATAL_FAILURE(controller_page_test::startProjectOfTheStandIn());
        if (withFake) {
            m_fake = controller_page_test::listeningStandIn();
            ASSERT_TRUE(m_fake);
            network_tab_driver::applyCommsSettings(m_fake->discoveryPort(), true);
            if (systemInterfaces) {
                nodes().stop();
                nodes().interfaceMonitor().setInterfaceSource(&NetworkInterfaceMonitor::systemInterfaces);
                nodes().start();
            }
            ASSERT_TRUE(controller_page_test::sessionWith(*m_fake));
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

    // "Configure controller..." clicked on the controller's page, and the helper it opens
    // driven from inside its own loop; the window's size is put back afterwards.
    void runConfigureController(const std::function<void(ConfigureControllerHelper&)>& drive)
    {
        QToolButton* button = controllerButton(ControllerPropertyModel::ConfigureController);
        ASSERT_NE(button, nullptr);
        const QSize windowSize = window().size();
        const auto sizeAgain = qScopeGuard([windowSize] { window().resize(windowSize); });
        EXPECT_TRUE(network_tab_driver::runFromButton<ConfigureControllerHelper>(button, drive));
    }

    // The helper's login form, once discovery (asked again while the user waits) has found
    // the controller; null when the login page does not come.
    HelperLoginWidget* loginForm(ConfigureControllerHelper& helper)
    {
        const bool reached = waitFor([&] {
            nodes().discoveryController().sendDiscoveryRequest();
            return isAt(helper, ConfigureControllerHelper::LOGIN_PAGE);
        }, 10000);
        if (!reached) {
            ADD_FAILURE() << "the login page does not show";
            return nullptr;
        }
        return helper.loginPage()->loginWidget();
    }

    // Logs in to the controller's own menu through "Configure controller..." on its page.
    void logInToMenu(ConfigureControllerHelper& helper)
    {
        HelperLoginWidget* login = loginForm(helper);
        ASSERT_NE(login, nullptr);
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, ConfigureControllerHelper::MENU_PAGE); }, 10000));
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

// A threshold emptied was put back to the last voltage as the field was left, confirmed or
// Commit clicked, and Commit stored that one without a word. The input now says so under its
// fields and Commit stays off (its tip saying why) until the field is typed in again; what is
// typed then is what Commit stores.
TEST_F(ControllerPageHelpersGuiTest, AnEmptiedInputThresholdIsRefusedAloudUntilTypedAgain)
{
    startProject(false);
    QToolButton* button = controllerButton(ControllerPropertyModel::ConfigureInputs);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(network_tab_driver::runFromButton<ConfigureControllerGpioHelper>(
        button, [&](ConfigureControllerGpioHelper& helper) {
            ConfigureGpioInputWidget* input = helper.page()->input(0);
            // Analog, the first kind, shows the thresholds.
            input->kindBox()->setFocus();
            QTest::keyClick(input->kindBox(), Qt::Key_Home);
            ASSERT_EQ(input->kind(), GpioInputConfig::Analog);
            ASSERT_TRUE(input->lowBox()->isVisible());
            // A click into the box, its text selected and typed over (or emptied).
            const auto typeOver = [](QDoubleSpinBox* box, const QString& text) {
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(box, Qt::Key_Backspace);
                QTest::keyClicks(box, text);
            };
            typeOver(input->lowBox(), QStringLiteral("3"));
            QTest::keyClick(input->lowBox(), Qt::Key_Tab);
            ASSERT_EQ(input->low(), 30);
            ASSERT_EQ(input->high(), 50);
            enum class Leave
            {
                Tab,
                Return,
                Commit
            };
            const struct
            {
                const char* what;
                QDoubleSpinBox* box;
                Leave leave;
                // Typed once the refusal is said.
                const char* again;
            } rows[] = {
                {"low emptied, left by Tab", input->lowBox(), Leave::Tab, "3.5"},
                {"high emptied, confirmed by Return", input->highBox(), Leave::Return, "6"},
                {"low emptied, Commit clicked", input->lowBox(), Leave::Commit, "4"},
            };
            for (const auto& row : rows) {
                SCOPED_TRACE(row.what);
                const int low = input->low();
                const int high = input->high();
                typeOver(row.box, QString());
                if (row.leave == Leave::Tab)
                    QTest::keyClick(row.box, Qt::Key_Tab);
                else if (row.leave == Leave::Return)
                    QTest::keyClick(row.box, Qt::Key_Return);
                else
                    QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
                QCoreApplication::processEvents();
                ASSERT_TRUE(helper.isVisible()) << "nothing is committed";
                EXPECT_EQ(input->low(), low) << "the field shows its last voltage again";
                EXPECT_EQ(input->high(), high);
                const QString said = input->refusalLabel()->text();
                EXPECT_TRUE(input->refusalLabel()->isVisible());
                EXPECT_TRUE(said.contains(QStringLiteral("0.0V to 24.0V"))) << said.toStdString();
                EXPECT_FALSE(helper.finishButton()->isEnabled());
                EXPECT_EQ(helper.finishButton()->toolTip(), said);
                // Return finishes the helper: refused, it leaves the focus in the field.
                if (row.leave == Leave::Return) {
                    EXPECT_EQ(QApplication::focusWidget(), row.box);
                }
                if (row.leave == Leave::Commit)
                    helper_gui_driver::picture(QStringLiteral("gpio_inputs_threshold_refused"));
                typeOver(row.box, QString::fromLatin1(row.again));
                EXPECT_FALSE(input->refusalLabel()->isVisible()) << "typing again takes the refusal back";
                QTest::keyClick(row.box, Qt::Key_Tab);
            }
            ASSERT_EQ(input->low(), 40);
            ASSERT_EQ(input->high(), 60);
            ASSERT_TRUE(helper.finishButton()->isEnabled());
            QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
            EXPECT_FALSE(helper.isVisible());
        }));
    const QByteArray stored = ConfigureGpioInputsPage::storedBytes();
    EXPECT_EQ(int(uint8_t(stored[1])), 40);
    EXPECT_EQ(int(uint8_t(stored[2])), 60);
}

// A threshold typed and not confirmed was no change to Commit: the fields wait for a whole
// number before it counts, so Commit stayed off, saying there was nothing to commit, and
// its click did nothing. Commit is now on for what the field shows, its click takes the
// number, and the project saved and opened again holds it; the stored number typed again is
// still no change.
TEST_F(ControllerPageHelpersGuiTest, AThresholdTypedAndNotConfirmedIsWhatCommitStores)
{
    startProject(false);
    QTemporaryDir folder;
    main_window_test::FileDialogsAnswered answered(
        folder.filePath(QStringLiteral("Inputs.") + app().projectFileExtension()));
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    engine().workspaceServices().controllerPropertyModel()->refreshFromProject();
    // Analog, the first kind, shows the thresholds: committed first, so that what is typed
    // next is the only change.
    QToolButton* button = controllerButton(ControllerPropertyModel::ConfigureInputs);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(network_tab_driver::runFromButton<ConfigureControllerGpioHelper>(
        button, [&](ConfigureControllerGpioHelper& helper) {
            QComboBox* kind = helper.page()->input(0)->kindBox();
            kind->setFocus();
            QTest::keyClick(kind, Qt::Key_Home);
            QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        }));
    ASSERT_EQ(int(uint8_t(ConfigureGpioInputsPage::storedBytes()[0])), int(GpioInputConfig::Analog));
    const QByteArray before = ConfigureGpioInputsPage::storedBytes();
    const int high = uint8_t(before[2]);
    ASSERT_NE(high, 70);

    QUndoStack& stack = *engine().editingContext().undoManager()->baseStack();
    const int steps = stack.count();
    button = controllerButton(ControllerPropertyModel::ConfigureInputs);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(network_tab_driver::runFromButton<ConfigureControllerGpioHelper>(
        button, [&](ConfigureControllerGpioHelper& helper) {
            ConfigureGpioInputWidget* input = helper.page()->input(0);
            ASSERT_TRUE(input->highBox()->isVisible());
            // The number it holds, typed again: nothing to commit.
            helper_gui_driver::retypeBox(input->highBox(), QString::number(high / 10.0, 'f', 1));
            EXPECT_FALSE(helper.finishButton()->isEnabled());
            EXPECT_FALSE(helper.finishButton()->toolTip().isEmpty());
            helper_gui_driver::retypeBox(input->highBox(), QStringLiteral("7"));
            EXPECT_TRUE(helper.finishButton()->isEnabled()) << helper.finishButton()->toolTip().toStdString();
            EXPECT_TRUE(helper.finishButton()->toolTip().isEmpty());
            helper_gui_driver::picture(QStringLiteral("gpio_inputs_threshold_typed"));
            QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
            EXPECT_FALSE(helper.isVisible()) << "Commit takes the typed number";
        }));
    EXPECT_EQ(stack.count(), steps + 1);
    EXPECT_EQ(int(uint8_t(ConfigureGpioInputsPage::storedBytes()[2])), 70);
    main_window_test::FileDialogsAnswered again(folder.filePath(QStringLiteral("Inputs.") + app().projectFileExtension()));
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    const QByteArray reopened = ConfigureGpioInputsPage::storedBytes();
    EXPECT_EQ(int(uint8_t(reopened[0])), int(GpioInputConfig::Analog));
    EXPECT_EQ(int(uint8_t(reopened[1])), int(uint8_t(before[1])));
    EXPECT_EQ(int(uint8_t(reopened[2])), 70);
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
    startProject(true);
    bool atMenu = false;
    runConfigureController([&](ConfigureControllerHelper& helper) {
        logInToMenu(helper);
        atMenu = isAt(helper, ConfigureControllerHelper::MENU_PAGE);
        helper_gui_driver::picture(QStringLiteral("configure_controller_menu_from_window"));
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(atMenu);
}

// A wrong password on the controller's login page ("Configure controller..." on its page):
// the page stays and says "Invalid credentials" under the fields as its error, in the
// style's Negative colour as the helpers' other error lines are, whole in view on either
// screen; the password is selected for another try, and the right one opens the menu.
TEST_F(ControllerPageHelpersGuiTest, AWrongPasswordIsThePagesErrorInTheNegativeColour)
{
    using Helper = ConfigureControllerHelper;
    startProject(true);
    bool atMenu = false;
    runConfigureController([&](Helper& helper) {
        HelperLoginWidget* login = loginForm(helper);
        ASSERT_NE(login, nullptr);
        QLabel* error = login->errorLabel();
        EXPECT_FALSE(error->isVisible()) << "no error before a try";
        const QColor negative = ZelvoStyle::colour(QPalette::Active, ZelvoStyle::Negative);
        ASSERT_TRUE(negative.isValid());
        const QColor plain = login->palette().color(QPalette::Active, QPalette::WindowText);
        ASSERT_GT(colourDistance(negative, plain), 60) << "the theme tells an error from plain text";
        for (const QSize& screen : SCREENS) {
            SCOPED_TRACE(screenName(screen).toStdString());
            showOnScreen(screen);
            QLineEdit* password = login->passwordWidget()->lineEdit();
            login->usernameEdit()->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(login->usernameEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
            password->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(password, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(password, QStringLiteral("wrong"));
            helper_gui_driver::click(helper.nextButton());
            ASSERT_TRUE(isAt(helper, Helper::LOGIN_PAGE)) << "a refusal keeps the page";
            ASSERT_TRUE(error->isVisible());
            EXPECT_EQ(error->text(), QStringLiteral("Invalid credentials"));
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                EXPECT_EQ(error->palette().color(group, QPalette::WindowText), negative) << int(group);
            EXPECT_LE(colourDistance(inkOf(error), negative), 24)
                << "drawn in " << inkOf(error).name().toStdString() << ", not " << negative.name().toStdString();
            EXPECT_TRUE(inView(helper, error));
            EXPECT_TRUE(password->hasFocus());
            EXPECT_EQ(password->selectedText(), QStringLiteral("wrong")) << "selected for another try";
            helper_gui_driver::picture(QStringLiteral("controller_login_refused_") + screenName(screen));
        }
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        helper_gui_driver::click(helper.nextButton());
        atMenu = waitFor([&] { return isAt(helper, Helper::MENU_PAGE); }, 10000);
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(atMenu);
}

// The controller's IP settings page from its menu: with DHCP chosen the address, prefix,
// mask and gateway fields are disabled and their labels dim with them, drawn as the
// disabled DNS labels are; the static choice brings fields and labels back together.
TEST_F(ControllerPageHelpersGuiTest, WithDhcpTheAddressLabelsDimWithTheirFields)
{
    using Helper = ConfigureControllerHelper;
    startProject(true);
    runConfigureController([&](Helper& helper) {
        logInToMenu(helper);
        helper_gui_driver::click(helper.menuPage()->card(ConfigureControllerMenuPage::NetworkCard));
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::NETWORK_PAGE); }));
        ConfigureDeviceNetworkPage* page = helper.networkPage();
        const Ui::IpConfigurationForm& form = page->ipWidget()->form();
        ASSERT_TRUE(page->dnsBox()->isVisible()) << "the DNS rows are the page's own example of dimmed labels";
        auto* dnsLabel = qobject_cast<QLabel*>(
            static_cast<QGridLayout*>(page->dnsBox()->layout())->itemAtPosition(0, 0)->widget());
        ASSERT_NE(dnsLabel, nullptr);
        const struct
        {
            QLabel* label;
            QWidget* field;
        } rows[] = {{form.ipAddressLabel, form.ipAddressEdit},
                    {form.subnetMaskLabel, form.subnetMaskEdit},
                    {form.defaultGatewayLabel, form.defaultGatewayEdit}};
        for (const QSize& screen : SCREENS) {
            SCOPED_TRACE(screenName(screen).toStdString());
            showOnScreen(screen);
            for (const bool dhcp : {true, false}) {
                SCOPED_TRACE(dhcp ? "DHCP" : "static");
                // On the button's indicator: a stretched radio button takes clicks only there.
                QRadioButton* choice = dhcp ? form.dhcpEdit : form.staticEdit;
                if (!choice->isChecked())
                    QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
                QCoreApplication::processEvents();
                ASSERT_TRUE(choice->isChecked());
                ASSERT_EQ(page->dnsBox()->isEnabled(), !dhcp);
                const QColor dnsInk = inkOf(dnsLabel);
                for (const auto& row : rows) {
                    SCOPED_TRACE(row.label->text().toStdString());
                    EXPECT_EQ(row.field->isEnabled(), !dhcp);
                    EXPECT_EQ(row.label->isEnabled(), !dhcp) << "the label follows its field";
                    EXPECT_LE(colourDistance(inkOf(row.label), dnsInk), 24)
                        << "drawn in " << inkOf(row.label).name().toStdString() << " beside DNS labels in "
                        << dnsInk.name().toStdString();
                    EXPECT_TRUE(inView(helper, row.label));
                }
                EXPECT_EQ(form.slashLabel->isEnabled(), !dhcp);
                if (dhcp) {
                    const QColor dimmed = inkOf(form.ipAddressLabel);
                    const QColor bright = form.ipAddressLabel->palette().color(QPalette::Active, QPalette::WindowText);
                    EXPECT_GT(colourDistance(dimmed, bright), 30) << "dimmed: not in the bright text colour";
                }
                helper_gui_driver::picture(QStringLiteral("controller_network_") +
                                           (dhcp ? QStringLiteral("dhcp_") : QStringLiteral("static_")) +
                                           screenName(screen));
            }
        }
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return isAt(helper, Helper::MENU_PAGE); })) << "Cancel sends nothing and goes back";
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
    });
}

// The time server typed as a user replaces an address: into the empty field, and over the
// whole of the address shown. The controller receives what was typed, and the page shows it
// when it is opened again.
TEST_F(ControllerPageHelpersGuiTest, TheTimeServerTypedOverTheAddressIsTheOneTheControllerReceives)
{
    using Helper = ConfigureControllerHelper;
    startProject(true);
    m_fake->setCommandResult(0);
    QStringList shown;
    runConfigureController([&](Helper& helper) {
        logInToMenu(helper);
        QTest::mouseClick(helper.menuPage()->card(ConfigureControllerMenuPage::ClockCard), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::CLOCK_MENU_PAGE); }));
        ConfigureControllerClockPage* clock = helper.clockMenuPage();
        ConfigureControllerSntpPage* sntp = helper.sntpPage();
        IPAddressEdit* server = sntp->serverEdit();
        const auto openSntp = [&] {
            QTest::mouseClick(clock->button(ConfigureControllerClockPage::SNTP_ITEM), Qt::LeftButton);
            return waitFor([&] { return isAt(helper, Helper::SNTP_PAGE); });
        };
        const auto commit = [&](quint32 expected) {
            EXPECT_TRUE(helper.finishButton()->isEnabled()) << server->text().toStdString();
            QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
            EXPECT_TRUE(waitFor([&] { return isAt(helper, Helper::CLOCK_MENU_PAGE) && m_fake->status().values[1] == expected; },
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
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::CLOCK_MENU_PAGE); }));
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
    });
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
    bool atMenu = false;
    runConfigureController([&](Helper& helper) {
        logInToMenu(helper);
        atMenu = isAt(helper, Helper::MENU_PAGE);
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(atMenu);
    auto* page = qobject_cast<ControllerPropertyWidget*>(window().propertiesWidget()->controllerPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(waitFor([&] { return page->statusLabel()->text().endsWith(QStringLiteral(" is online.")); }))
        << page->statusLabel()->text().toStdString();
    EXPECT_TRUE(waitFor([&] { return page->addressValue()->isVisible(); }));
    EXPECT_EQ(page->addressValue()->text(), QStringLiteral("127.0.0.1"));
    helper_gui_driver::picture(QStringLiteral("controller_page_on_loopback"));
}

// Every date and time edit the main window shows, in the page that shows it: a click on one
// of its sections selects the section, and the digits typed next replace it, as in every
// other edit of the program. A page's edits are listed beside the steps that open it; each
// page also checks that no edit it shows is left out of the table. The project's controller
// is the stand-in, for the controller's clock.
TEST_F(ControllerPageHelpersGuiTest, AClickSelectsTheSectionAndTypedDigitsReplaceItInEveryDateAndTimeEdit)
{
    using namespace date_time_edit_rows;
    using namespace helper_gui_driver;
    const auto launch = [](int id) { return app().engine()->helpServices().helperLaunchActions()->action(id); };
    app().setQuitOnLastWindowClosed(false);
    showWindowForPictures();
    ASSERT_TRUE(kit_test::showActive(&window()));
    startProject(true);
    m_fake->setCommandResult(0);
    settle();

    // --- The schedule's event: start, end, recurrence and exceptions. ---
    const bool scheduleRan = driveWhenShown<ScheduleHelper>(
        [launch] { launch(HelperLaunchActions::ConfigureSchedule)->trigger(); },
        [&](ScheduleHelper& helper) {
            QToolButton* add = nullptr;
            for (QToolButton* button : helper.calendarPage()->findChildren<QToolButton*>())
                if (button->defaultAction() == helper.calendarPage()->addAction() && button->isVisible())
                    add = button;
            click(add);
            ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::SelectObject);
            click(helper.nextButton());
            ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::EventTime);
            EditEventTimePage* page = helper.timePage();
            EditStartTimeWidget* start = page->startEditor();
            EditEndTimeWidget* end = page->endEditor();
            EditRecurrencesWidget* recurrence = page->recurrenceEditor();
            settle();

            // A day other than the one shown, for the day beside the editors to follow.
            const QString day = start->startDateField()->date().day() == 15 ? QStringLiteral("16") : QStringLiteral("15");
            const std::vector<Row> startAndDuration = {
                {"the start date's day", [=] { return start->startDateField(); }, Section::DaySection, day,
                 {{Section::DaySection, day}}},
                {"the start time's hours", [=] { return start->startTimeField(); }, Section::HourSection, "0730",
                 {{Section::HourSection, "07"}, {Section::MinuteSection, "30"}}},
                {"the duration's hours", [=] { return end->durationField()->timeEdit(); }, Section::HourSection, "0245",
                 {{Section::HourSection, "02"}, {Section::MinuteSection, "45"}}},
            };
            typeIntoEdits("event", startAndDuration);
            // The day beside the editors went with the typed start date.
            EXPECT_EQ(page->modelViewHelper().currentDate(), start->startDateField()->date());
            EXPECT_EQ(page->modelViewHelper().currentDate().day(), day.toInt());
            expectEveryShownEditListed(page, startAndDuration, "event");
            picture(QStringLiteral("date_time_edits_event_start"));
            onSmallScreen([] { picture(QStringLiteral("date_time_edits_event_start_small_screen")); });

            clickSegment(end->endTypeChoice(), 1);
            const QString endYear = nextYear(end->endDateField());
            std::vector<Row> endRows = {
                {"the end date's year", [=] { return end->endDateField(); }, Section::YearSection, endYear,
                 {{Section::YearSection, endYear}}},
                {"the end time's minutes", [=] { return end->endTimeField(); }, Section::MinuteSection, "50",
                 {{Section::MinuteSection, "50"}}},
            };
            typeIntoEdits("event ending on a date", endRows);
            endRows.insert(endRows.end(), startAndDuration.begin(), startAndDuration.begin() + 2);
            expectEveryShownEditListed(page, endRows, "event ending on a date");

            clickSegment(end->endTypeChoice(), 2);
            const QString astroYear = nextYear(end->astroEndDateField());
            typeIntoEdits("event ending at sunset", {{"the astronomical end's year",
                                                      [=] { return end->astroEndDateField(); }, Section::YearSection,
                                                      astroYear, {{Section::YearSection, astroYear}}}});

            // Daily, until a date, with an exception.
            QComboBox* type = recurrence->recurrenceField()->typeEdit();
            chooseByKeyboard(type, type->itemText(type->findData(int(Scheduling::RecurrenceType::Daily))));
            settle();
            clickSegment(recurrence->endChoice(), 0);
            const QString untilYear = nextYear(recurrence->endDateField());
            typeIntoEdits("daily event", {{"the recurrence's end year", [=] { return recurrence->endDateField(); },
                                           Section::YearSection, untilYear, {{Section::YearSection, untilYear}}}});
            picture(QStringLiteral("date_time_edits_event_recurrence"));

            ExceptionDateRangeListEdit* exceptions = recurrence->exceptionsList();
            click(exceptions->toolBar()->widgetForAction(exceptions->addAction()));
            ASSERT_TRUE(exceptions->startEdit()->isVisible()) << "the exception's form opens";
            const QString exceptionYear = nextYear(exceptions->endEdit());
            typeIntoEdits("exception", {{"the exception's last year", [=] { return exceptions->endEdit(); },
                                         Section::YearSection, exceptionYear, {{Section::YearSection, exceptionYear}}},
                                        {"the exception's first day", [=] { return exceptions->startEdit(); },
                                         Section::DaySection, "13", {{Section::DaySection, "13"}}}});
            picture(QStringLiteral("date_time_edits_event_exception"));
            QTest::keyClick(exceptions->startEdit(), Qt::Key_Escape);
            settle();
            helper.QDialog::reject();
        });
    EXPECT_TRUE(scheduleRan);

    // --- The tags: a season set's update time, a rhythm tag's time, an open period. ---
    const bool tagsRan = driveWhenShown<ConfigureTagsHelper>(
        [launch] { launch(HelperLaunchActions::ConfigureTags)->trigger(); },
        [&](ConfigureTagsHelper& helper) {
            // The sets as the helper's New makes them.
            const Archive::ObjectId season = helper.createTagSet(TagSet::Type::Season);
            const Archive::ObjectId rhythm = helper.createTagSet(TagSet::Type::TwentyFourHourRhythm);
            const Archive::ObjectId opening = helper.createTagSet(TagSet::Type::OpeningTimes);
            settle();
            auto* sets = static_cast<TagSetsPage*>(helper.page(ConfigureTagsHelper::TagSets));
            sets->editTagSet(season);
            settle();
            ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::ConfigureTagSet);
            // The update time is among the set's properties.
            for (ZelvoSegmentedControl* choice : helper.tagSetPage()->findChildren<ZelvoSegmentedControl*>())
                if (choice->isVisible() && choice->count() == 2)
                    clickSegment(choice, 1);
            const std::vector<Row> seasonRows = {
                {"the season set's update time", [&] { return shownTimeEdit(helper.tagSetPage()); },
                 Section::MinuteSection, "25", {{Section::MinuteSection, "25"}}},
            };
            typeIntoEdits("season set", seasonRows);
            expectEveryShownEditListed(helper.tagSetPage(), seasonRows, "season set");
            picture(QStringLiteral("date_time_edits_season_set"));

            helper.tagPage()->setTag(Archive::get<TagSet>(rhythm)->tagAt(0));
            ASSERT_TRUE(helper.showPage(ConfigureTagsHelper::ConfigureTag));
            settle();
            // The morning starts at dawn; a time of its own is typed.
            QComboBox* startsAt = nullptr;
            for (QComboBox* box : helper.tagPage()->findChildren<QComboBox*>())
                if (box->isVisible() && box->findData(int(AstronomicalEvent::FixedTime)) >= 0)
                    startsAt = box;
            ASSERT_NE(startsAt, nullptr);
            chooseByKeyboard(startsAt, startsAt->itemText(startsAt->findData(int(AstronomicalEvent::FixedTime))));
            settle();
            const std::vector<Row> rhythmRows = {
                {"the rhythm tag's time", [&] { return shownTimeEdit(helper.tagPage()); },
                 Section::HourSection, "0615", {{Section::HourSection, "06"}, {Section::MinuteSection, "15"}}},
            };
            typeIntoEdits("rhythm tag", rhythmRows);
            expectEveryShownEditListed(helper.tagPage(), rhythmRows, "rhythm tag");
            picture(QStringLiteral("date_time_edits_rhythm_tag"));

            sets->editTagSet(opening);
            settle();
            auto* week = qobject_cast<OpeningTimesTagsWidget*>(helper.tagSetPage()->currentTagsWidget);
            ASSERT_NE(week, nullptr);
            click(week->toolBar->widgetForAction(week->addAction));
            ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::ConfigureOpenPeriod);
            ConfigureOpenPeriodWidget* period = helper.openPeriodPage()->periodWidget();
            const std::vector<Row> periodRows = {
                {"the period's start hours", [=] { return period->startTime; }, Section::HourSection, "08",
                 {{Section::HourSection, "08"}}},
                {"the period's end minutes", [=] { return period->endTime; }, Section::MinuteSection, "40",
                 {{Section::MinuteSection, "40"}}},
            };
            typeIntoEdits("open period", periodRows);
            expectEveryShownEditListed(helper.openPeriodPage(), periodRows, "open period");
            picture(QStringLiteral("date_time_edits_open_period"));
            helper.QDialog::reject();
        });
    EXPECT_TRUE(tagsRan);

    // --- The simulated clock, opened from the tool bar while simulating. ---
    {
        ZelvoStateMachine* machine = app().engine()->editingContext().stateMachine();
        machine->postEvent(new QEvent(ActivateProjectSimulationEvent::type()));
        ZelvoStateMachine::flushQueuedCalls(machine);
        settle();
        const auto stopSimulating = qScopeGuard([machine] {
            machine->postEvent(new QEvent(DeactivateProjectSimulationEvent::type()));
            ZelvoStateMachine::flushQueuedCalls(machine);
            settle();
        });
        auto* clock = window().findChild<SimulatedAbsoluteTimeWidget*>();
        ASSERT_NE(clock, nullptr);
        QToolButton* opener = clock->findChild<QToolButton*>();
        click(opener);
        SimulatedDateTimeEdit* simulated = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (SimulatedDateTimeEdit* each : top->findChildren<SimulatedDateTimeEdit*>())
                if (each->isVisible())
                    simulated = each;
        }
        ASSERT_NE(simulated, nullptr) << "the clock's popover opens";
        const std::vector<Row> clockRows = {
            {"the simulated time's hours", [=] { return simulated->timeEdit(); }, Section::HourSection, "2105",
             {{Section::HourSection, "21"}, {Section::MinuteSection, "05"}}},
        };
        typeIntoEdits("simulated clock", clockRows);
        expectEveryShownEditListed(simulated, clockRows, "simulated clock");
        korvel::test::saveReviewPicture(
            simulated->window(),
            kit_test::pictureName(QStringLiteral("date_time_edits_clock"), QStringLiteral("window")));
        QTest::keyClick(simulated->timeEdit(), Qt::Key_Escape);
    }

    // --- The controller's clock, set by hand in Configure controller. ---
    runConfigureController([&](ConfigureControllerHelper& helper) {
        logInToMenu(helper);
        QTest::mouseClick(helper.menuPage()->card(ConfigureControllerMenuPage::ClockCard), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, ConfigureControllerHelper::CLOCK_MENU_PAGE); }));
        QTest::mouseClick(helper.clockMenuPage()->button(ConfigureControllerClockPage::SET_CLOCK_ITEM), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, ConfigureControllerHelper::SET_CLOCK_PAGE); }));
        SetNodeClockPage* page = helper.setClockPage();
        // On its round button, at the left: the button's hit area is its mark and its text.
        QTest::mouseClick(page->manualButton(), Qt::LeftButton, {}, QPoint(8, page->manualButton()->height() / 2));
        settle();
        ASSERT_TRUE(page->manualButton()->isChecked());
        const QString year = nextYear(page->dateEdit());
        const std::vector<Row> clockRows = {
            {"the controller's time", [=] { return page->timeEdit(); }, Section::HourSection, "0920",
             {{Section::HourSection, "09"}, {Section::MinuteSection, "20"}}},
            {"the controller's year", [=] { return page->dateEdit(); }, Section::YearSection, year,
             {{Section::YearSection, year}}},
        };
        typeIntoEdits("controller clock", clockRows);
        expectEveryShownEditListed(page, clockRows, "controller clock");
        picture(QStringLiteral("date_time_edits_controller_clock"));
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
    });
}

} // namespace
} // namespace controller_page_helpers_gui_test
