// The integrations helper as a user runs it: from the main menu of the main window, with
// mouse and key events, on a new project.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QPainter>
#include <QtGui/QUndoStack>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolTip>

#include "appengine/integration_meta_data.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "card_action_driver.h"
#include "helper_gui_driver.h"
#include "main_window_test_support.h"
#include "helpers/configure_integrations/configure_integrations_helper.h"
#include "helpers/configure_integrations/configure_dali_integration_page.h"
#include "helpers/configure_integrations/configure_simple_ethernet_api_page.h"
#include "helpers/configure_integrations/space_or_tag_set_combo_box.h"
#include "helpers/configure_integrations/ethernet_output_integration.h"
#include "helpers/configure_integrations/configure_mqtt_integration_page.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "integrations/mqtt_integration_settings.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "dali/dali_integration_settings.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/input/ip_address_edit.h"
#include "widgets/password_edit_widget.h"
#include "naming/object_names.h"
#include "output/universe.h"
#include "output/universe_address.h"
#include "scenes/scene.h"
#include <QtWidgets/QListView>
#include "widgets/switch_control.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/zelvo_segmented_control.h"

namespace configure_integrations_gui_test {
namespace {

using namespace helper_gui_driver;
using Helper = ConfigureIntegrationsHelper;

QAction* integrationEntry()
{
    return app().engine()->helpServices().helperLaunchActions()->action(HelperLaunchActions::ConfigureIntegration);
}

Integrations::Protocol enabledProtocol()
{
    return app().engine()->integrationServices().integrationMetaData()->protocol();
}

// The enabled flags of the five settings objects, in protocol order.
std::string enabledFlags()
{
    std::string flags;
    const auto api = Archive::get<SimpleEthernetApiSettings>(SimpleEthernetApiSettings::OBJECT_ID);
    const auto dali = Archive::get<DaliIntegrationSettings>(DaliIntegrationSettings::OBJECT_ID);
    const auto mqtt = Archive::get<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID);
    const auto output = Archive::get<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID);
    flags += api && api->enabled ? 'A' : '-';
    flags += dali && dali->enabled ? 'D' : '-';
    flags += mqtt && mqtt->enabled ? 'M' : '-';
    flags += output && output->enabled ? 'E' : '-';
    return flags;
}

void clickCard(Helper& helper, Integrations::Protocol protocol)
{
    IntegrationProtocolButton* card = helper.protocolsPage()->card(protocol);
    ASSERT_NE(card, nullptr);
    click(card);
}

// Presses the enabled card's settings button, at the right end of the card.
void openSettings(Helper& helper, Integrations::Protocol protocol)
{
    IntegrationProtocolButton* card = helper.protocolsPage()->card(protocol);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->filledCardStyle().actions.size(), 1) << "only the enabled card offers its settings";
    card_action_driver::clickRowAction(*card, 0);
}

// Answers the next message over the helper with the button.
void answerWith(const QString& buttonText)
{
    QTimer::singleShot(0, &window(), [buttonText] {
        for (auto* dialog : window().findChildren<ZelvoMessageOverlayDialog*>()) {
            if (!dialog->isVisible())
                continue;
            for (QAbstractButton* button : dialog->buttonBox()->buttons()) {
                if (button->text() == buttonText) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            }
        }
        ADD_FAILURE() << "no message with " << buttonText.toStdString();
    });
}

// The project's first scene; INVALID_OBJECT when it has none.
Archive::ObjectId firstSceneId()
{
    for (auto it = Archive::iterate<Scene>(); it.advance();)
        return it.current().objectId();
    return Archive::INVALID_OBJECT;
}

void pictures(const QString& name)
{
    picture(name);
}

// The window with the tip shown over it, where the user sees the tip: it is a window of its own.
void pictureWithTip(const QString& name)
{
    if (korvel::test::reviewPictureFolder().isEmpty())
        return;
    deliverPosted();
    QCoreApplication::processEvents();
    QImage image = window().grab().toImage();
    QPainter painter(&image);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->inherits("QTipLabel") && top->isVisible())
            painter.drawImage(QPointF(top->mapToGlobal(QPoint()) - window().mapToGlobal(QPoint())),
                              top->grab().toImage());
    }
    painter.end();
    const QString theme = QApplication::palette().window().color().lightness() > 128 ? QStringLiteral("light")
                                                                                   : QStringLiteral("dark");
    korvel::test::saveReviewPicture(image, kit_test::pictureName(name, theme));
}

class ConfigureIntegrationsGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        helper_gui_driver::openNewProjectInShownWindow();
    }
    void TearDown() override
    {
        helper_gui_driver::closeProjectUnasked();
    }
};

// Choosing protocols keeps one enabled and moves the summary with it; Cancel takes it all
// back, Finish keeps it as one step.
TEST_F(ConfigureIntegrationsGuiTest, OneProtocolIsEnabledAndCancelOrFinishSettleTheChoice)
{
    const int steps = projectHistory().count();
    ASSERT_EQ(enabledProtocol(), Integrations::None);

    bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("Configure Integration"));
        ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
        EXPECT_EQ(helper.protocolsPage()->cards().size(), 5u) << "no processor card outside developer mode";
        pictures(QStringLiteral("integrations_protocols_none"));

        struct Step
        {
            Integrations::Protocol protocol;
            const char* flags;
        } steps[] = {
            {Integrations::Mqtt, "--M-"},
            {Integrations::Dali, "-D--"},
            {Integrations::EthernetOutput, "---E"},
            {Integrations::SimpleEthernetApi, "A---"},
            {Integrations::None, "----"},
            {Integrations::Mqtt, "--M-"},
        };
        for (const Step& step : steps) {
            clickCard(helper, step.protocol);
            EXPECT_EQ(enabledProtocol(), step.protocol);
            EXPECT_EQ(enabledFlags(), step.flags);
            for (IntegrationProtocolButton* card : helper.protocolsPage()->cards()) {
                const bool enabled = card->protocol() == step.protocol;
                EXPECT_EQ(card->cardStyle().actions.size(), enabled && step.protocol != Integrations::None ? 1 : 0);
                if (!enabled) {
                    EXPECT_TRUE(card->cardStyle().subtitle.isEmpty()) << int(card->protocol());
                }
            }
        }
        EXPECT_EQ(helper.protocolsPage()->card(Integrations::Mqtt)->cardStyle().subtitle,
                  QStringLiteral("The broker is not specified."));
        const int kept = helper.undoManager()->stack()->count();
        clickCard(helper, Integrations::Mqtt);
        EXPECT_EQ(helper.undoManager()->stack()->count(), kept) << "the enabled card pushes nothing";
        pictures(QStringLiteral("integrations_protocols_mqtt"));

        answerWith(QStringLiteral("Discard"));
        click(helper.cancelButton());
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(enabledProtocol(), Integrations::None);
    EXPECT_EQ(enabledFlags(), "----");
    EXPECT_EQ(projectHistory().count(), steps);

    ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        clickCard(helper, Integrations::Dali);
        clickCard(helper, Integrations::EthernetOutput);
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(enabledFlags(), "---E");
    ASSERT_EQ(projectHistory().count(), steps + 1);
    projectHistory().undo();
    EXPECT_EQ(enabledFlags(), "----");
    EXPECT_EQ(enabledProtocol(), Integrations::None);
}

// The protocol cards from the keyboard: Tab reaches them, Down moves to the next card and
// Return enables the focused protocol without pressing Finish; Escape then asks, as Cancel
// does, and takes it back.
TEST_F(ConfigureIntegrationsGuiTest, TheProtocolCardsAreChosenFromTheKeyboard)
{
    const int steps = projectHistory().count();
    ASSERT_EQ(enabledProtocol(), Integrations::None);
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        const auto press = [](Qt::Key key) {
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            QTest::keyClick(QApplication::focusWidget(), key);
            deliverPosted();
        };
        const std::vector<IntegrationProtocolButton*> cards = helper.protocolsPage()->cards();
        ASSERT_GE(cards.size(), 3u);
        for (int tabs = 0; tabs < 12 && QApplication::focusWidget() != cards[0]; ++tabs)
            press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), cards[0]) << "Tab reaches the first card";
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        ASSERT_EQ(QApplication::focusWidget(), cards[2]);
        pictures(QStringLiteral("integrations_protocols_keyboard"));
        press(Qt::Key_Return);
        ASSERT_TRUE(helper.isVisible()) << "Return on a card did not press Finish";
        EXPECT_EQ(enabledProtocol(), cards[2]->protocol()) << "Return chose the focused card";
        answerWith(QStringLiteral("Discard"));
        press(Qt::Key_Escape);
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(enabledProtocol(), Integrations::None);
    EXPECT_EQ(projectHistory().count(), steps);
}

// Only the enabled protocol's card draws the tick: a dimmed tick on every other card read
// as all of them ticked. The others keep the tick's room empty, so the titles line up.
TEST_F(ConfigureIntegrationsGuiTest, OnlyTheEnabledProtocolShowsATick)
{
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        for (const Integrations::Protocol chosen : {Integrations::None, Integrations::Mqtt}) {
            SCOPED_TRACE(int(chosen));
            clickCard(helper, chosen);
            pictures(QStringLiteral("integrations_protocols_tick_%1").arg(int(chosen)));
            for (IntegrationProtocolButton* card : helper.protocolsPage()->cards()) {
                const CardStyle style = card->filledCardStyle();
                const bool enabled = card->protocol() == chosen;
                EXPECT_EQ(style.icon.isNull(), !enabled) << int(card->protocol());
                EXPECT_TRUE(style.has(CardStyle::Decoration)) << "the room for the tick stays";
            }
        }
        answerWith(QStringLiteral("Discard"));
        click(helper.cancelButton());
    });
    EXPECT_TRUE(ran);
}

// Each page commits one command into the helper; Finish on the protocol list makes them
// one project step.
TEST_F(ConfigureIntegrationsGuiTest, SimpleEthernetApiAndMqttPagesCommitIntoOneStep)
{
    const int steps = projectHistory().count();
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        clickCard(helper, Integrations::SimpleEthernetApi);
        openSettings(helper, Integrations::SimpleEthernetApi);
        ASSERT_EQ(helper.currentPageId(), Helper::SimpleEthernetApi);
        auto* api = static_cast<ConfigureSimpleEthernetApiPage*>(helper.currentPage());
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
        EXPECT_FALSE(api->feedbackPanel()->isVisible());
        EXPECT_EQ(api->listenPortBox()->minimum(), 1024);
        api->listenPortBox()->setFocus();
        api->listenPortBox()->selectAll();
        QTest::keyClicks(api->listenPortBox(), QStringLiteral("4000"));
        click(api->feedbackSwitch());
        EXPECT_TRUE(api->feedbackPanel()->isVisible());
        api->feedbackAddressEdit()->setAddress(0x0A000005);
        pictures(QStringLiteral("integrations_simple_ethernet_api"));
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
        auto settings = Archive::get<SimpleEthernetApiSettings>(SimpleEthernetApiSettings::OBJECT_ID);
        EXPECT_EQ(settings->listenPort, 4000);
        EXPECT_TRUE(settings->sendFeedback);
        EXPECT_EQ(settings->feedbackAddress, 0x0A000005u);
        EXPECT_EQ(helper.protocolsPage()->card(Integrations::SimpleEthernetApi)->cardStyle().subtitle,
                  QStringLiteral("Listen on port 4000, Send feedback to 10.0.0.5:1025"));

        clickCard(helper, Integrations::Mqtt);
        openSettings(helper, Integrations::Mqtt);
        ASSERT_EQ(helper.currentPageId(), Helper::Mqtt);
        auto* mqtt = static_cast<ConfigureMqttIntegrationPage*>(helper.currentPage());
        MqttIntegrationSettingsEditorWidget* widget = mqtt->editorWidget();
        EXPECT_FALSE(helper.finishButton()->isEnabled()) << "nothing changed";
        EXPECT_EQ(widget->passwordWidget()->lineEdit()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(widget->validateSwitch()->isChecked()) << "new settings check certificates";
        EXPECT_FALSE(widget->validateSwitch()->isEnabled()) << "only with TLS";

        // What the fields keep of the keys: the broker's field every key (what it cannot hold
        // is refused aloud), the topic root's only what a root can hold.
        struct Typed
        {
            QLineEdit* edit;
            const char* keys;
            const char* text;
        } typed[] = {
            {widget->brokerEdit(), "broker one", "broker one"},
            {widget->brokerEdit(), "broker.example", "broker.example"},
            {widget->topicRootEdit(), "site/a#b+c", "siteabc"},
        };
        for (const Typed& row : typed) {
            replaceText(row.edit, QString::fromLatin1(row.keys));
            EXPECT_EQ(row.edit->text(), QString::fromLatin1(row.text)) << row.keys;
        }
        EXPECT_EQ(widget->topicRootEdit()->placeholderText().isEmpty(), false);

        replaceText(widget->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        EXPECT_EQ(widget->usernameEdit()->placeholderText(), QStringLiteral("Required"));
        EXPECT_FALSE(helper.finishButton()->isEnabled()) << "a password needs a username";
        replaceText(widget->usernameEdit(), QStringLiteral("lights"));
        click(widget->tlsSwitch());
        EXPECT_TRUE(widget->validateSwitch()->isEnabled());
        EXPECT_TRUE(helper.finishButton()->isEnabled());
        pictures(QStringLiteral("integrations_mqtt"));
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
        const auto stored = Archive::get<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID);
        EXPECT_EQ(stored->brokerAddress, QStringLiteral("broker.example"));
        EXPECT_EQ(stored->username, QStringLiteral("lights"));
        EXPECT_EQ(stored->password, QStringLiteral("s3cret"));
        EXPECT_TRUE(stored->useTls);
        EXPECT_TRUE(stored->validateCertificates);
        EXPECT_EQ(stored->topicRoot, QStringLiteral("siteabc"));
        EXPECT_EQ(helper.protocolsPage()->card(Integrations::Mqtt)->cardStyle().subtitle,
                  QStringLiteral("Broker: broker.example:1883, Topic root: siteabc"));

        // Cancel without a change returns without asking.
        openSettings(helper, Integrations::Mqtt);
        click(helper.cancelButton());
        EXPECT_EQ(helper.currentPageId(), Helper::Protocols);
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    ASSERT_EQ(projectHistory().count(), steps + 1) << "one step for the whole run";
    projectHistory().undo();
    EXPECT_EQ(Archive::get<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID)->brokerAddress, QString());
    EXPECT_EQ(Archive::get<SimpleEthernetApiSettings>(SimpleEthernetApiSettings::OBJECT_ID)->listenPort,
              SimpleEthernetApiSettings::DEFAULT_PORT);
}

// The device first, then the messages; a stored message that is not UTF-8 keeps its bytes
// until the user edits it.
TEST_F(ConfigureIntegrationsGuiTest, EthernetOutputStoresTheDeviceAndKeepsMessagesByteForByte)
{
    const Archive::ObjectId sceneId = firstSceneId();
    ASSERT_NE(sceneId, Archive::INVALID_OBJECT) << "a new project has a scene";
    const QByteArray raw("on\xff\xfe\\x41 \xc3\xa9", 11);
    {
        Archive::EditContext context;
        auto settings = Archive::edit<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID);
        settings->setMessage(uint32_t(sceneId), raw);
        context.commit();
    }
    const int steps = projectHistory().count();
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        clickCard(helper, Integrations::EthernetOutput);
        openSettings(helper, Integrations::EthernetOutput);
        ASSERT_EQ(helper.currentPageId(), Helper::EthernetOutput);
        auto* page = static_cast<ConfigureEthernetOutputIntegrationPage*>(helper.currentPage());
        EXPECT_EQ(page->views()->currentWidget(), page->deviceWidget()) << "no device yet";
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        // The disabled Commit says why, in its tool tip and on the page.
        const QString why = QStringLiteral("Nothing to commit yet. The device is not configured: give its IP address "
                                           "under Device configuration.");
        EXPECT_EQ(helper.finishButton()->toolTip(), why);
        EXPECT_TRUE(page->commitNote()->isVisible());
        EXPECT_EQ(page->commitNote()->text(), why);
        pictures(QStringLiteral("integrations_ethernet_output_unconfigured"));
        // And on a 1024 x 768 screen, where the note must still fit beside the page.
        helper_gui_driver::onSmallScreen([] { picture(QStringLiteral("integrations_ethernet_output_unconfigured_small_screen")); });

        EthernetOutputIntegrationDeviceEditorWidget* device = page->deviceWidget();
        device->addressEdit()->setFocus();
        device->addressEdit()->setAddress(0xC0A80A14);
        emit device->addressEdit()->editingFinished();
        device->portBox()->setFocus();
        device->portBox()->selectAll();
        QTest::keyClicks(device->portBox(), QStringLiteral("5000"));
        chooseByKeyboard(device->transportBox(), QStringLiteral("TCP"));
        EXPECT_EQ(device->portBox()->minimum(), 1);
        EXPECT_TRUE(helper.finishButton()->isEnabled());
        EXPECT_TRUE(helper.finishButton()->toolTip().isEmpty());
        EXPECT_FALSE(page->commitNote()->isVisible());
        pictures(QStringLiteral("integrations_ethernet_output_device"));

        click(page->viewSwitch());
        page->viewSwitch()->setCurrentIndex(0);
        EthernetOutputIntegrationSceneMappingWidget* scenes = page->sceneWidget();
        QLineEdit* first = nullptr;
        int row = 0;
        for (; page->sceneEditor()->sceneId(row) != Archive::ObjectId(-1); ++row) {
            if (page->sceneEditor()->sceneId(row) == sceneId) {
                first = scenes->messageEdit(row);
                break;
            }
        }
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->text(), QStringLiteral("on\\xFF\\xFE\\\\x41 \u00e9")) << "shown escaped";
        // Visiting the field changes nothing.
        first->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(first, Qt::Key_End);
        emit first->editingFinished();
        EXPECT_EQ(page->sceneEditor()->message(row), raw);
        pictures(QStringLiteral("integrations_ethernet_output_scenes"));

        // An edit keeps the escaped bytes and adds the typed ones.
        first->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(first, Qt::Key_End);
        QTest::keyClicks(first, QStringLiteral("!"));
        emit first->editingFinished();
        EXPECT_EQ(page->sceneEditor()->message(row), raw + "!");
        EXPECT_EQ(first->text(), QStringLiteral("on\\xFF\\xFE\\\\x41 \u00e9!"));

        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
        EXPECT_EQ(helper.protocolsPage()->card(Integrations::EthernetOutput)->cardStyle().subtitle,
                  QStringLiteral("Address: 192.168.10.20:5000 Protocol: TCP"));
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    const auto stored = Archive::get<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID);
    EXPECT_EQ(stored->address, 0xC0A80A14u);
    EXPECT_EQ(stored->port, 5000);
    EXPECT_EQ(stored->transportProtocol, EthernetOutputIntegrationSettings::TransportProtocol::Tcp);
    EXPECT_EQ(stored->message(uint32_t(sceneId)), raw + "!");
    ASSERT_EQ(projectHistory().count(), steps + 1);
    projectHistory().undo();
    const auto undone = Archive::get<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID);
    EXPECT_EQ(undone->message(uint32_t(sceneId)), raw);
    EXPECT_EQ(undone->address, 0u);
}

// The device's address typed over 0.0.0.0 is taken as it is typed: Commit is enabled and
// the note goes before the field loses the focus, and the questions stay where they were.
TEST_F(ConfigureIntegrationsGuiTest, EthernetOutputFollowsTheTypedAddressAndKeepsItsLayoutStill)
{
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        clickCard(helper, Integrations::EthernetOutput);
        openSettings(helper, Integrations::EthernetOutput);
        ASSERT_EQ(helper.currentPageId(), Helper::EthernetOutput);
        auto* page = static_cast<ConfigureEthernetOutputIntegrationPage*>(helper.currentPage());
        EthernetOutputIntegrationDeviceEditorWidget* device = page->deviceWidget();
        IPAddressEdit* address = device->addressEdit();
        ASSERT_TRUE(page->commitNote()->isVisible());
        const QPoint portAt = device->portBox()->mapTo(page, QPoint(0, 0));
        const QPoint addressAt = address->mapTo(page, QPoint(0, 0));

        QTest::mouseClick(address, Qt::LeftButton, {}, QPoint(6, address->height() / 2));
        QTest::keyClicks(address, QStringLiteral("127.0.0.1"));
        QCoreApplication::processEvents();
        ASSERT_TRUE(address->hasFocus()) << "still typing";
        EXPECT_EQ(address->address(), 0x7F000001u) << address->text().toStdString();
        EXPECT_TRUE(helper.finishButton()->isEnabled());
        EXPECT_TRUE(helper.finishButton()->toolTip().isEmpty());
        EXPECT_FALSE(page->commitNote()->isVisible());
        EXPECT_EQ(address->mapTo(page, QPoint(0, 0)), addressAt) << "the fields do not jump";
        EXPECT_EQ(device->portBox()->mapTo(page, QPoint(0, 0)), portAt);
        pictures(QStringLiteral("integrations_ethernet_output_typed"));
        helper_gui_driver::onSmallScreen([] { picture(QStringLiteral("integrations_ethernet_output_typed_small_screen")); });

        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
        EXPECT_EQ(Archive::get<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID)->address,
                  0x7F000001u);
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    projectHistory().undo();
    EXPECT_EQ(Archive::get<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID)->address, 0u);
}

// The feedback address as a user types it: 300.1.2.3 is refused under the field instead of
// becoming 30.0.1.23, Return commits nothing while it stands, and a pasted address with a port
// is refused with why; the address typed after it is the one committed.
TEST_F(ConfigureIntegrationsGuiTest, SimpleEthernetApiFeedbackAddressRefusesWhatItCannotHold)
{
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        clickCard(helper, Integrations::SimpleEthernetApi);
        openSettings(helper, Integrations::SimpleEthernetApi);
        ASSERT_EQ(helper.currentPageId(), Helper::SimpleEthernetApi);
        auto* api = static_cast<ConfigureSimpleEthernetApiPage*>(helper.currentPage());
        click(api->feedbackSwitch());
        IPAddressEdit* edit = api->feedbackAddressEdit();
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QStringLiteral("300.1.2.3"));
        EXPECT_EQ(edit->text(), QStringLiteral("30.0.0.0"));
        EXPECT_EQ(edit->refusal(),
                  QStringLiteral("300 is more than 255: each of the four numbers of an address is 0 to 255."));
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), edit->refusal());
        pictureWithTip(QStringLiteral("integrations_simple_ethernet_api_address_refused"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(helper.currentPageId(), Helper::SimpleEthernetApi) << "Return commits nothing while refused";

        QApplication::clipboard()->setText(QStringLiteral("10.0.0.9:6454"));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QStringLiteral("30.0.0.0"));
        EXPECT_TRUE(edit->refusal().contains(QStringLiteral("has a port after the address"))) << edit->refusal().toStdString();
        pictureWithTip(QStringLiteral("integrations_simple_ethernet_api_address_port_refused"));

        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("10.0.0.12"));
        EXPECT_TRUE(edit->refusal().isEmpty());
        QTest::keyClick(edit, Qt::Key_Return);
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
        EXPECT_EQ(Archive::get<SimpleEthernetApiSettings>(SimpleEthernetApiSettings::OBJECT_ID)->feedbackAddress,
                  0x0A00000Cu);
        helper.QDialog::reject();
    });
    ASSERT_TRUE(ran);
}

// A port outside the boxes' range is refused where it is typed, with the range, and Commit
// says why it is off; taken back by the box when the field is left, the old port stands.
TEST_F(ConfigureIntegrationsGuiTest, SimpleEthernetApiRefusesAPortOutsideItsRangeWhereItIsTyped)
{
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        clickCard(helper, Integrations::SimpleEthernetApi);
        openSettings(helper, Integrations::SimpleEthernetApi);
        ASSERT_EQ(helper.currentPageId(), Helper::SimpleEthernetApi);
        auto* api = static_cast<ConfigureSimpleEthernetApiPage*>(helper.currentPage());
        click(api->feedbackSwitch());
        api->feedbackAddressEdit()->setAddress(0x0A000005);
        emit api->feedbackAddressEdit()->addressEdited();
        ASSERT_TRUE(helper.finishButton()->isEnabled());

        struct Row
        {
            const char* what;
            QSpinBox* box;
            QLabel* refusal;
            const char* why;
        } rows[] = {
            {"listen", api->listenPortBox(), api->listenPortRefusal(),
             "The port to listen on is a number from 1024 to 65535."},
            {"feedback", api->feedbackPortBox(), api->feedbackPortRefusal(),
             "The port to send feedback to is a number from 1024 to 65535."},
        };
        for (const Row& row : rows) {
            row.box->setFocus(Qt::MouseFocusReason);
            row.box->selectAll();
            QTest::keyClicks(row.box, QStringLiteral("80"));
            EXPECT_FALSE(helper.finishButton()->isEnabled()) << row.what;
            EXPECT_EQ(helper.finishButton()->toolTip(), QString::fromLatin1(row.why)) << row.what;
            EXPECT_TRUE(row.refusal->isVisible()) << row.what;
            EXPECT_EQ(row.refusal->text(), QString::fromLatin1(row.why)) << row.what;
            pictures(QStringLiteral("integrations_simple_ethernet_api_port_%1").arg(QLatin1String(row.what)));
            // Return neither commits nor puts the old port back over what was typed.
            QTest::keyClick(row.box, Qt::Key_Return);
            EXPECT_EQ(helper.currentPageId(), Helper::SimpleEthernetApi) << row.what;
            EXPECT_EQ(row.box->text(), QStringLiteral("80")) << row.what;
            EXPECT_TRUE(row.refusal->isVisible()) << row.what;
            QTest::keyClicks(row.box, QStringLiteral("00"));
            EXPECT_TRUE(helper.finishButton()->isEnabled()) << row.what << ": 8000 is taken";
            EXPECT_FALSE(row.refusal->isVisible()) << row.what;
            EXPECT_EQ(row.box->value(), 8000) << row.what;
            // Left while it shows 80, the box keeps what was typed and its refusal: it never
            // puts a port back that Commit would then keep unseen.
            row.box->selectAll();
            QTest::keyClicks(row.box, QStringLiteral("80"));
            api->feedbackAddressEdit()->setFocus(Qt::TabFocusReason);
            ASSERT_FALSE(row.box->hasFocus());
            EXPECT_EQ(row.box->text(), QStringLiteral("80")) << row.what;
            EXPECT_TRUE(row.refusal->isVisible()) << row.what;
            EXPECT_FALSE(helper.finishButton()->isEnabled()) << row.what;
            row.box->setFocus(Qt::MouseFocusReason);
            row.box->selectAll();
            QTest::keyClicks(row.box, QStringLiteral("8000"));
            EXPECT_TRUE(helper.finishButton()->isEnabled()) << row.what;
        }
        helper_gui_driver::onSmallScreen([&] {
            api->listenPortBox()->setFocus(Qt::MouseFocusReason);
            api->listenPortBox()->selectAll();
            QTest::keyClicks(api->listenPortBox(), QStringLiteral("80"));
            picture(QStringLiteral("integrations_simple_ethernet_api_port_small_screen"));
        });
        helper.QDialog::reject();
    });
    ASSERT_TRUE(ran);
}

// A port past the top of its box's range, typed over the port shown: the box keeps every
// key ("70000", never the 7000 a spin box makes of it), Tab leaves the text and its refusal
// standing with Commit off, and only the port typed right is stored.
TEST_F(ConfigureIntegrationsGuiTest, APortPastItsRangeStaysAsTypedAndOnlyThePortTypedRightIsStored)
{
    struct Row
    {
        const char* what;
        Integrations::Protocol protocol;
        Helper::Page page;
        const char* why;
        std::function<QSpinBox*(HelperPage*)> prepare;
        std::function<int()> stored;
    };
    const Row rows[] = {
        {"listen port", Integrations::SimpleEthernetApi, Helper::SimpleEthernetApi,
         "The port to listen on is a number from 1024 to 65535.",
         [](HelperPage* page) { return static_cast<ConfigureSimpleEthernetApiPage*>(page)->listenPortBox(); },
         [] { return int(Archive::get<SimpleEthernetApiSettings>(SimpleEthernetApiSettings::OBJECT_ID)->listenPort); }},
        {"broker port", Integrations::Mqtt, Helper::Mqtt, "The broker's port is a number from 1 to 65535.",
         [](HelperPage* page) {
             MqttIntegrationSettingsEditorWidget* widget = static_cast<ConfigureMqttIntegrationPage*>(page)->editorWidget();
             replaceText(widget->brokerEdit(), QStringLiteral("broker.example"));
             return widget->portBox();
         },
         [] { return int(Archive::get<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID)->brokerPort); }},
        {"device port", Integrations::EthernetOutput, Helper::EthernetOutput,
         "The device's port is a number from 1 to 65535.",
         [](HelperPage* page) {
             EthernetOutputIntegrationDeviceEditorWidget* device = static_cast<ConfigureEthernetOutputIntegrationPage*>(page)->deviceWidget();
             IPAddressEdit* address = device->addressEdit();
             QTest::mouseClick(address, Qt::LeftButton, {}, QPoint(6, address->height() / 2));
             QTest::keyClicks(address, QStringLiteral("10.0.0.9"));
             return device->portBox();
         },
         [] {
             return int(Archive::get<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID)->port);
         }},
        {"feedback port", Integrations::SimpleEthernetApi, Helper::SimpleEthernetApi,
         "The port to send feedback to is a number from 1024 to 65535.",
         [](HelperPage* page) {
             auto* api = static_cast<ConfigureSimpleEthernetApiPage*>(page);
             if (!api->feedbackSwitch()->isChecked())
                 click(api->feedbackSwitch());
             IPAddressEdit* address = api->feedbackAddressEdit();
             typeOver(address, address, QStringLiteral("10.0.0.5"));
             return api->feedbackPortBox();
         },
         [] { return int(Archive::get<SimpleEthernetApiSettings>(SimpleEthernetApiSettings::OBJECT_ID)->feedbackPort); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
            if (enabledProtocol() != row.protocol)
                clickCard(helper, row.protocol);
            openSettings(helper, row.protocol);
            ASSERT_EQ(helper.currentPageId(), row.page);
            QSpinBox* box = row.prepare(helper.currentPage());
            ASSERT_NE(box, nullptr);
            QLabel* refusal = box->parentWidget()->findChild<QLabel*>(box->objectName().replace(
                QStringLiteral("Box"), QStringLiteral("Refusal")));
            ASSERT_NE(refusal, nullptr);

            retypeBox(box, QStringLiteral("70000"));
            EXPECT_EQ(box->text(), QStringLiteral("70000")) << "every key stays";
            QTest::keyClick(box, Qt::Key_Tab);
            QCoreApplication::processEvents();
            EXPECT_FALSE(box->hasFocus());
            EXPECT_EQ(box->text(), QStringLiteral("70000")) << "left as typed";
            EXPECT_TRUE(refusal->isVisible());
            EXPECT_EQ(refusal->text(), QString::fromLatin1(row.why));
            EXPECT_FALSE(helper.finishButton()->isEnabled());
            EXPECT_EQ(helper.finishButton()->toolTip(), QString::fromLatin1(row.why));
            const QString name = QStringLiteral("integrations_port_past_range_%1").arg(QString::fromLatin1(row.what).replace(' ', '_'));
            pictures(name);
            // On a small screen the note is in sight once the box is left, the page scrolled
            // to the next field.
            helper_gui_driver::onSmallScreen([&] {
                retypeBox(box, QStringLiteral("70000"));
                QTest::keyClick(box, Qt::Key_Tab);
                deliverPosted();
                QCoreApplication::processEvents();
                EXPECT_EQ(box->text(), QStringLiteral("70000"));
                EXPECT_TRUE(helper_gui_driver::noteShownUnder(box, refusal));
                pictures(name + QStringLiteral("_small_screen"));
            });

            retypeBox(box, QStringLiteral("7000"));
            QTest::keyClick(box, Qt::Key_Tab);
            QCoreApplication::processEvents();
            EXPECT_FALSE(refusal->isVisible());
            ASSERT_TRUE(helper.finishButton()->isEnabled());
            click(helper.finishButton());
            ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
            click(helper.finishButton());
        });
        ASSERT_TRUE(ran);
        EXPECT_EQ(row.stored(), 7000);
    }
}

// A topic root typed with a '/' keeps one level, and the page says why the '/' went.
TEST_F(ConfigureIntegrationsGuiTest, MqttSaysWhyATypedSlashIsDroppedFromTheTopicRoot)
{
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        clickCard(helper, Integrations::Mqtt);
        openSettings(helper, Integrations::Mqtt);
        ASSERT_EQ(helper.currentPageId(), Helper::Mqtt);
        auto* mqtt = static_cast<ConfigureMqttIntegrationPage*>(helper.currentPage());
        MqttIntegrationSettingsEditorWidget* widget = mqtt->editorWidget();
        EXPECT_FALSE(widget->topicRootNote()->isVisible());
        replaceText(widget->topicRootEdit(), QStringLiteral("a/b"));
        EXPECT_EQ(widget->topicRootEdit()->text(), QStringLiteral("ab"));
        EXPECT_TRUE(widget->topicRootNote()->isVisible());
        EXPECT_TRUE(widget->topicRootNote()->text().contains(QStringLiteral("\"/\"")))
            << widget->topicRootNote()->text().toStdString();
        pictures(QStringLiteral("integrations_mqtt_topic_root_refused"));
        helper.QDialog::reject();
    });
    ASSERT_TRUE(ran);
}

// An "é" typed in the topic root vanished while the note named "/", "+", "#", spaces and
// control characters as what it cannot hold: the note names the letters it refuses too. And
// the topic root is the last question: on a screen where the page scrolls, its note came
// below the fold, out of sight. It is scrolled into view as it comes.
TEST_F(ConfigureIntegrationsGuiTest, MqttSaysWhyAnAccentedLetterIsDroppedFromTheTopicRootInSight)
{
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        clickCard(helper, Integrations::Mqtt);
        openSettings(helper, Integrations::Mqtt);
        ASSERT_EQ(helper.currentPageId(), Helper::Mqtt);
        MqttIntegrationSettingsEditorWidget* widget =
            static_cast<ConfigureMqttIntegrationPage*>(helper.currentPage())->editorWidget();
        helper_gui_driver::onSmallScreen([&] {
            // From the password to the topic root by Tab, as the keyboard goes.
            widget->passwordWidget()->lineEdit()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(widget->topicRootEdit()->hasFocus());
            QTest::keyClicks(widget->topicRootEdit(), QStringLiteral("caf"));
            // Typed as a keyboard with the letter sends it.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u00e9"));
            QCoreApplication::sendEvent(widget->topicRootEdit(), &press);
            QCoreApplication::processEvents();
            EXPECT_EQ(widget->topicRootEdit()->text(), QStringLiteral("caf"));
            ASSERT_TRUE(widget->topicRootNote()->isVisible());
            EXPECT_TRUE(widget->topicRootNote()->text().contains(QStringLiteral("\"\u00e9\"")))
                << widget->topicRootNote()->text().toStdString();
            EXPECT_TRUE(helper_gui_driver::shownWhole(widget->topicRootNote()));
            pictures(QStringLiteral("integrations_mqtt_topic_root_letter_refused_small_screen"));
        });
        // Cancelled and opened again, the page has nothing refused to speak of.
        answerWith(QStringLiteral("Discard"));
        click(helper.cancelButton());
        ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
        openSettings(helper, Integrations::Mqtt);
        EXPECT_TRUE(widget->topicRootEdit()->text().isEmpty());
        EXPECT_FALSE(widget->topicRootNote()->isVisible()) << "no note left from the last visit";
        helper.QDialog::reject();
    });
    ASSERT_TRUE(ran);
}

// A DALI universe's groups map to spaces: the intensity in its list, the scene recall in
// the space-or-tag-set box, both with real clicks.
TEST_F(ConfigureIntegrationsGuiTest, DaliMappingsAreChosenInTheBoxesAndFinishKeepsThem)
{
    // A new project's controller brings one DALI universe.
    uint32_t daliInterface = uint32_t(-1);
    for (auto it = Archive::iterate<Universe>(); it.advance();) {
        if (it->address().kind() == UniverseAddress::Dali) {
            ASSERT_EQ(daliInterface, uint32_t(-1)) << "one DALI universe";
            daliInterface = it->address().value();
        }
    }
    ASSERT_NE(daliInterface, uint32_t(-1));
    const uint32_t INTERFACE = daliInterface;
    Archive::ObjectId spaceId = Archive::INVALID_OBJECT;
    QString spaceName;
    const int steps = projectHistory().count();
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        clickCard(helper, Integrations::Dali);
        openSettings(helper, Integrations::Dali);
        ASSERT_EQ(helper.currentPageId(), Helper::Dali);
        auto* page = static_cast<ConfigureDaliIntegrationPage*>(helper.currentPage());
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
        EXPECT_FALSE(page->leftPanel()->isVisible()) << "one interface needs no list";
        ASSERT_TRUE(page->rightPanel()->isVisible());
        EXPECT_EQ(page->currentInterface(), int32_t(INTERFACE));
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        const QString unchanged =
            QStringLiteral("Nothing to commit yet: choose an intensity or a scene recall for a DALI group first.");
        EXPECT_EQ(helper.finishButton()->toolTip(), unchanged);

        // "Ignore" again is no change.
        QComboBox* intensity = page->intensityBox(3);
        EXPECT_EQ(intensity->currentText(), QStringLiteral("Ignore"));
        chooseByKeyboard(intensity, QStringLiteral("Ignore"));
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), unchanged);

        // The first space of the list masters group 3.
        ASSERT_GT(intensity->count(), 1) << "a new project has a space";
        spaceName = intensity->itemText(0);
        spaceId = Archive::ObjectId(intensity->model()->index(0, 0).data(Qt::UserRole + 1).toUInt());
        chooseByKeyboard(intensity, spaceName);
        EXPECT_TRUE(helper.finishButton()->isEnabled());
        EXPECT_EQ(page->invalidReason(), QString());

        SpaceOrTagSetComboBox* recall = page->sceneRecallBox(3);
        EXPECT_EQ(recall->displayText(), QStringLiteral("Ignore"));
        click(recall);
        SpaceOrTagSetComboBox::Popup* popup = recall->popup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->isVisible());
        ZelvoSegmentedControl* kinds = popup->kindControl();
        const int segments = kinds->count();
        EXPECT_EQ(segments, Archive::objectCount(46) > 0 ? 3 : 2);
        QTest::mouseClick(kinds, Qt::LeftButton, {}, QPoint(kinds->width() * 3 / (2 * segments), kinds->height() / 2));
        ASSERT_EQ(popup->mode(), 1);
        QListView* spaces = popup->spaceList();
        ASSERT_TRUE(spaces->isVisible());
        picture(QStringLiteral("integrations_dali_box_open"));
        // The popup is a window of its own, over the helper.
        korvel::test::saveReviewPicture(popup, kit_test::pictureName(QStringLiteral("integrations_dali_popup"),
                                                                     QStringLiteral("window")));
        QModelIndex row;
        for (int r = 0; r < spaces->model()->rowCount() && !row.isValid(); ++r) {
            if (Archive::ObjectId(spaces->model()->index(r, 0).data(Qt::UserRole + 1).toUInt()) == spaceId)
                row = spaces->model()->index(r, 0);
        }
        ASSERT_TRUE(row.isValid());
        const QPoint at = spaces->visualRect(row).center();
        QTest::mousePress(spaces->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(spaces->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(recall->arrayId(), 45);
        EXPECT_EQ(recall->objectId(), spaceId);
        EXPECT_EQ(recall->displayText(), ObjectNames::spaceName(spaceId));
        {
            const auto settings = Archive::get<DaliIntegrationSettings>(DaliIntegrationSettings::OBJECT_ID);
            EXPECT_EQ(settings->intensityMasterTarget(INTERFACE, 3), int32_t(spaceId));
            EXPECT_EQ(settings->sceneRecallTarget(INTERFACE, 3), std::make_pair(int32_t(45), int32_t(spaceId)));
        }

        // Reopened, the box shows the space; "Ignore" clears it at once.
        click(recall);
        ASSERT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->mode(), 1);
        EXPECT_EQ(spaces->currentIndex().data(Qt::UserRole + 1).toUInt(), spaceId);
        QTest::mouseClick(kinds, Qt::LeftButton, {}, QPoint(kinds->width() / (2 * segments), kinds->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(recall->arrayId(), -1);

        // A press outside the popup closes it without a choice.
        const int kept = helper.currentPage()->undoManager()->stack()->count();
        click(recall);
        ASSERT_TRUE(popup->isVisible());
        QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, popup->height() + 20));
        QCoreApplication::processEvents();
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(recall->arrayId(), -1);
        EXPECT_EQ(helper.currentPage()->undoManager()->stack()->count(), kept);

        // An undo while the page is shown reloads the rows.
        helper.currentPage()->undoManager()->stack()->undo();
        deliverPosted();
        QCoreApplication::processEvents();
        EXPECT_EQ(recall->arrayId(), 45);

        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
        EXPECT_EQ(helper.protocolsPage()->card(Integrations::Dali)->cardStyle().subtitle,
                  QStringLiteral("There are 2 mappings."));
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    ASSERT_EQ(projectHistory().count(), steps + 1);
    const auto settings = Archive::get<DaliIntegrationSettings>(DaliIntegrationSettings::OBJECT_ID);
    EXPECT_EQ(settings->intensityMasterTarget(INTERFACE, 3), int32_t(spaceId));
    EXPECT_EQ(settings->sceneRecallTarget(INTERFACE, 3), std::make_pair(int32_t(45), int32_t(spaceId)));
    EXPECT_TRUE(settings->enabled);
    projectHistory().undo();
    EXPECT_EQ(Archive::get<DaliIntegrationSettings>(DaliIntegrationSettings::OBJECT_ID)->intensityMasterTarget(INTERFACE, 3), -1);
}

// A project without a DALI interface opened the DALI page empty but for its title, Commit off
// with its reason only in a tool tip. The page says why under its title, as the MQTT and
// Ethernet Output pages do; with an interface it says what Commit waits for until a group is
// mapped.
TEST_F(ConfigureIntegrationsGuiTest, TheDaliPageSaysWhyCommitWaitsUnderItsTitle)
{
    const auto daliUniverse = [] {
        for (auto it = Archive::iterate<Universe>(); it.advance();) {
            if (it->address().kind() == UniverseAddress::Dali)
                return it.current().objectId();
        }
        return Archive::INVALID_OBJECT;
    };
    for (const bool withInterface : {true, false}) {
        SCOPED_TRACE(withInterface);
        if (!withInterface) {
            const Archive::ObjectId universe = daliUniverse();
            ASSERT_NE(universe, Archive::INVALID_OBJECT) << "a new project's controller brings one";
            Archive::EditContext context;
            Archive::remove(Archive::arrayOf<Universe>(), Archive::get<Universe>(universe));
            context.commit();
            deliverPosted();
            ASSERT_EQ(daliUniverse(), Archive::INVALID_OBJECT);
        }
        const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
            clickCard(helper, Integrations::Dali);
            openSettings(helper, Integrations::Dali);
            ASSERT_EQ(helper.currentPageId(), Helper::Dali);
            auto* page = static_cast<ConfigureDaliIntegrationPage*>(helper.currentPage());
            const QString why = withInterface
                ? QStringLiteral("Nothing to commit yet: choose an intensity or a scene recall for a DALI group first.")
                : QStringLiteral("The project has no DALI interface to configure.");
            EXPECT_FALSE(helper.finishButton()->isEnabled());
            EXPECT_EQ(helper.finishButton()->toolTip(), why);
            ASSERT_TRUE(page->commitNote()->isVisible());
            EXPECT_EQ(page->commitNote()->text(), why);
            EXPECT_TRUE(helper_gui_driver::shownWhole(page->commitNote()));
            pictures(withInterface ? QStringLiteral("integrations_dali_commit_note")
                                   : QStringLiteral("integrations_dali_no_interface"));
            if (withInterface) {
                QComboBox* intensity = page->intensityBox(0);
                chooseByKeyboard(intensity, intensity->itemText(0));
                EXPECT_TRUE(helper.finishButton()->isEnabled());
                EXPECT_FALSE(page->commitNote()->isVisible()) << "nothing left to say";
                answerWith(QStringLiteral("Discard"));
            }
            click(helper.cancelButton());
            ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
            helper.QDialog::reject();
        });
        EXPECT_TRUE(ran);
    }
}

// Commit on the MQTT page stays off until something changed and while a password has no
// username, and its tool tip says which: first of all that the broker's address is missing.
// What Commit says when the broker the project keeps is emptied.
constexpr const char* STORED_BROKER_EMPTIED =
    "Enter the broker's address: without one the integration connects to no broker. To remove the "
    "integration, press Cancel and choose None.";

// A broker typed and emptied again turned Commit on without a note, and committed an
// integration whose broker "is not specified": a field emptied refuses as one never filled,
// and so does any other field typed back to what it held.
TEST_F(ConfigureIntegrationsGuiTest, TheMqttPagesDisabledCommitSaysWhy)
{
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        clickCard(helper, Integrations::Mqtt);
        openSettings(helper, Integrations::Mqtt);
        ASSERT_EQ(helper.currentPageId(), Helper::Mqtt);
        auto* mqtt = static_cast<ConfigureMqttIntegrationPage*>(helper.currentPage());
        MqttIntegrationSettingsEditorWidget* widget = mqtt->editorWidget();
        ASSERT_TRUE(widget->brokerEdit()->text().isEmpty());
        const struct
        {
            const char* step;
            QLineEdit* edit;
            const char* typed;
            bool enabled;
            const char* why;
        } steps[] = {
            {"as opened", nullptr, "", false, "Nothing to commit yet: enter the broker's address."},
            {"a broker typed", widget->brokerEdit(), "broker.example", true, ""},
            {"the broker emptied", widget->brokerEdit(), "", false, "Nothing to commit yet: enter the broker's address."},
            {"a username typed", widget->usernameEdit(), "lights", false,
             "Enter the broker's address: without one the integration connects to no broker."},
            {"the username emptied", widget->usernameEdit(), "", false, "Nothing to commit yet: enter the broker's address."},
            {"a topic root typed", widget->topicRootEdit(), "lobby", false,
             "Enter the broker's address: without one the integration connects to no broker."},
            {"the topic root emptied", widget->topicRootEdit(), "", false,
             "Nothing to commit yet: enter the broker's address."},
            {"a password alone", widget->passwordWidget()->lineEdit(), "s3cret", false,
             "A password needs a username: enter the username."},
            {"the password emptied", widget->passwordWidget()->lineEdit(), "", false,
             "Nothing to commit yet: enter the broker's address."},
            {"a password again", widget->passwordWidget()->lineEdit(), "s3cret", false,
             "A password needs a username: enter the username."},
            {"with its username", widget->usernameEdit(), "lights", false,
             "Enter the broker's address: without one the integration connects to no broker."},
            {"and a broker", widget->brokerEdit(), "broker.example", true, ""},
        };
        for (const auto& row : steps) {
            SCOPED_TRACE(row.step);
            if (row.edit)
                replaceText(row.edit, QString::fromLatin1(row.typed));
            EXPECT_EQ(helper.finishButton()->isEnabled(), row.enabled);
            EXPECT_EQ(helper.finishButton()->toolTip(), QString::fromLatin1(row.why));
            // The page says it too, under its title.
            EXPECT_EQ(mqtt->commitNote()->isVisible(), !row.enabled);
            if (!row.enabled) {
                EXPECT_EQ(mqtt->commitNote()->text(), QString::fromLatin1(row.why));
            }
            if (row.edit)
                continue;
            for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
                helper_gui_driver::resizeToScreen(screen.width(), screen.height());
                QCoreApplication::processEvents();
                EXPECT_TRUE(helper_gui_driver::shownWhole(mqtt->commitNote()));
                helper_gui_driver::picture(QStringLiteral("mqtt_commit_note_%1").arg(screen.width()));
            }
            helper_gui_driver::showWindowForPictures();
        }
        // A broker committed, then emptied: refused as well, with the same words as Commit's,
        // and how the integration is removed instead.
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
        openSettings(helper, Integrations::Mqtt);
        ASSERT_EQ(helper.currentPageId(), Helper::Mqtt);
        mqtt = static_cast<ConfigureMqttIntegrationPage*>(helper.currentPage());
        replaceText(mqtt->editorWidget()->brokerEdit(), QString());
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), QString::fromLatin1(STORED_BROKER_EMPTIED));
        EXPECT_EQ(mqtt->commitNote()->text(), helper.finishButton()->toolTip());
        QTest::keyClick(mqtt->editorWidget()->brokerEdit(), Qt::Key_Return);
        EXPECT_EQ(helper.currentPageId(), Helper::Mqtt) << "Return commits nothing either";
        answerWith(QStringLiteral("Discard"));
        click(helper.cancelButton());
        EXPECT_EQ(helper.currentPageId(), Helper::Protocols);
        // The protocol chosen on the way is a change of the helper's to drop too.
        answerWith(QStringLiteral("Discard"));
        click(helper.cancelButton());
    });
    EXPECT_TRUE(ran);
}

// A broker the project kept could not be cleared: reopened and emptied, Commit stayed off
// saying only that a broker is needed, and nothing told how to remove the integration. Commit
// says it (Cancel, then None), and doing so leaves the project without the integration.
TEST_F(ConfigureIntegrationsGuiTest, AStoredBrokerEmptiedSaysHowToRemoveTheIntegration)
{
    const bool stored = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        clickCard(helper, Integrations::Mqtt);
        openSettings(helper, Integrations::Mqtt);
        ASSERT_EQ(helper.currentPageId(), Helper::Mqtt);
        auto* mqtt = static_cast<ConfigureMqttIntegrationPage*>(helper.currentPage());
        replaceText(mqtt->editorWidget()->brokerEdit(), QStringLiteral("broker.example"));
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
        click(helper.finishButton());
    });
    ASSERT_TRUE(stored);
    ASSERT_EQ(enabledProtocol(), Integrations::Mqtt);
    ASSERT_EQ(Archive::get<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID)->brokerAddress,
              QStringLiteral("broker.example"));

    const bool removed = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        openSettings(helper, Integrations::Mqtt);
        ASSERT_EQ(helper.currentPageId(), Helper::Mqtt);
        auto* mqtt = static_cast<ConfigureMqttIntegrationPage*>(helper.currentPage());
        QLineEdit* broker = mqtt->editorWidget()->brokerEdit();
        broker->setFocus();
        broker->selectAll();
        QTest::keyClick(broker, Qt::Key_Delete);
        ASSERT_TRUE(broker->text().isEmpty());
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), QString::fromLatin1(STORED_BROKER_EMPTIED));
        EXPECT_TRUE(mqtt->commitNote()->isVisible());
        EXPECT_EQ(mqtt->commitNote()->text(), QString::fromLatin1(STORED_BROKER_EMPTIED));
        for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
            helper_gui_driver::resizeToScreen(screen.width(), screen.height());
            QCoreApplication::processEvents();
            EXPECT_TRUE(helper_gui_driver::shownWhole(mqtt->commitNote()));
            helper_gui_driver::picture(QStringLiteral("mqtt_stored_broker_emptied_%1").arg(screen.width()));
        }
        helper_gui_driver::showWindowForPictures();
        // As the note says: Cancel (dropping the emptied field), then None.
        answerWith(QStringLiteral("Discard"));
        click(helper.cancelButton());
        ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
        clickCard(helper, Integrations::None);
        click(helper.finishButton());
    });
    ASSERT_TRUE(removed);
    EXPECT_EQ(enabledProtocol(), Integrations::None);
    EXPECT_EQ(enabledFlags(), "----");
}


// A port below the box's range, or none, stood in the MQTT and Ethernet Output port boxes
// while the port before it stayed behind, and Commit kept that one without a word. It is
// refused where it is typed, with the range, Commit says why it waits and Return leaves the
// typed text; the port typed next is the one committed.
TEST_F(ConfigureIntegrationsGuiTest, MqttAndEthernetOutputRefuseAPortOfNoneWhereItIsTyped)
{
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        struct Row
        {
            Integrations::Protocol protocol;
            Helper::Page page;
            const char* why;
            const char* picture;
        } rows[] = {
            {Integrations::Mqtt, Helper::Mqtt, "The broker's port is a number from 1 to 65535.",
             "integrations_mqtt_port_refused"},
            {Integrations::EthernetOutput, Helper::EthernetOutput, "The device's port is a number from 1 to 65535.",
             "integrations_ethernet_output_port_refused"},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.picture);
            clickCard(helper, row.protocol);
            openSettings(helper, row.protocol);
            ASSERT_EQ(helper.currentPageId(), row.page);
            QSpinBox* box = nullptr;
            QLabel* refusal = nullptr;
            if (row.protocol == Integrations::Mqtt) {
                MqttIntegrationSettingsEditorWidget* widget =
                    static_cast<ConfigureMqttIntegrationPage*>(helper.currentPage())->editorWidget();
                replaceText(widget->brokerEdit(), QStringLiteral("broker.example"));
                box = widget->portBox();
                refusal = widget->portRefusal();
            } else {
                auto* page = static_cast<ConfigureEthernetOutputIntegrationPage*>(helper.currentPage());
                IPAddressEdit* address = page->deviceWidget()->addressEdit();
                QTest::mouseClick(address, Qt::LeftButton, {}, QPoint(6, address->height() / 2));
                QTest::keyClicks(address, QStringLiteral("10.0.0.9"));
                box = page->deviceWidget()->portBox();
                refusal = page->deviceWidget()->portRefusal();
            }
            ASSERT_TRUE(helper.finishButton()->isEnabled());
            EXPECT_FALSE(refusal->isVisible());
            for (const char* typed : {"0", ""}) {
                SCOPED_TRACE(typed);
                box->setFocus(Qt::MouseFocusReason);
                box->selectAll();
                QTest::keyClick(box, Qt::Key_Backspace);
                QTest::keyClicks(box, QString::fromLatin1(typed));
                EXPECT_FALSE(helper.finishButton()->isEnabled());
                EXPECT_EQ(helper.finishButton()->toolTip(), QString::fromLatin1(row.why));
                EXPECT_TRUE(refusal->isVisible());
                EXPECT_EQ(refusal->text(), QString::fromLatin1(row.why));
                if (*typed)
                    pictures(QString::fromLatin1(row.picture));
                QTest::keyClick(box, Qt::Key_Return);
                EXPECT_EQ(helper.currentPageId(), row.page) << "Return does not commit";
                EXPECT_EQ(box->text(), QString::fromLatin1(typed)) << "nor put the old port back over it";
            }
            QTest::keyClicks(box, QStringLiteral("8883"));
            EXPECT_FALSE(refusal->isVisible());
            ASSERT_TRUE(helper.finishButton()->isEnabled());
            click(helper.finishButton());
            ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
        }
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(Archive::get<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID)->brokerPort, 8883);
    EXPECT_EQ(Archive::get<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID)->port, 8883);
    projectHistory().undo();
}

// Escape in a scene's message field did nothing: the scene list kept every key from the
// helper, so that Return would not commit, and took Cancel's key with it. Escape cancels the
// page from there as from anywhere, asking about the message taken before.
TEST_F(ConfigureIntegrationsGuiTest, EscapeInAnEthernetOutputMessageFieldCancelsThePage)
{
    const Archive::ObjectId sceneId = firstSceneId();
    ASSERT_NE(sceneId, Archive::INVALID_OBJECT) << "a new project has a scene";
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        clickCard(helper, Integrations::EthernetOutput);
        openSettings(helper, Integrations::EthernetOutput);
        ASSERT_EQ(helper.currentPageId(), Helper::EthernetOutput);
        auto* page = static_cast<ConfigureEthernetOutputIntegrationPage*>(helper.currentPage());
        click(page->viewSwitch());
        page->viewSwitch()->setCurrentIndex(0);
        QLineEdit* field = nullptr;
        for (int row = 0; page->sceneEditor()->sceneId(row) != Archive::ObjectId(-1); ++row) {
            if (page->sceneEditor()->sceneId(row) == sceneId)
                field = page->sceneWidget()->messageEdit(row);
        }
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("up"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(helper.currentPageId(), Helper::EthernetOutput) << "Return in the field is not Commit";
        QTest::keyClicks(field, QStringLiteral(" more"));
        answerWith(QStringLiteral("Discard"));
        QTest::keyClick(field, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(helper.currentPageId(), Helper::Protocols) << "Escape cancels the page";
        EXPECT_TRUE(Archive::get<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID)
                        ->message(uint32_t(sceneId))
                        .isEmpty());
        helper.QDialog::reject();
    });
    EXPECT_TRUE(ran);
}

// Escape in an IP address field did nothing: the field kept every key. On the Ethernet
// Output page, after the device's address was typed, and on the simple Ethernet API page, in
// the feedback address, Escape cancels the page as it does from any other field.
TEST_F(ConfigureIntegrationsGuiTest, EscapeInAnAddressFieldCancelsThePage)
{
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        for (const Integrations::Protocol protocol : {Integrations::EthernetOutput, Integrations::SimpleEthernetApi}) {
            SCOPED_TRACE(int(protocol));
            clickCard(helper, protocol);
            openSettings(helper, protocol);
            IPAddressEdit* address = nullptr;
            if (protocol == Integrations::EthernetOutput) {
                address = static_cast<ConfigureEthernetOutputIntegrationPage*>(helper.currentPage())
                              ->deviceWidget()
                              ->addressEdit();
            } else {
                auto* api = static_cast<ConfigureSimpleEthernetApiPage*>(helper.currentPage());
                click(api->feedbackSwitch());
                address = api->feedbackAddressEdit();
            }
            ASSERT_TRUE(address->isVisible());
            QTest::mouseClick(address, Qt::LeftButton, {}, QPoint(6, address->height() / 2));
            QTest::keyClicks(address, QStringLiteral("10.1.1.1"));
            // The Ethernet Output page took the address as it was typed, and asks about it; the
            // simple Ethernet API page drops what its fields show without asking.
            if (protocol == Integrations::EthernetOutput)
                answerWith(QStringLiteral("Discard"));
            QTest::keyClick(address, Qt::Key_Escape);
            QCoreApplication::processEvents();
            ASSERT_EQ(helper.currentPageId(), Helper::Protocols) << "Escape cancels the page";
        }
        EXPECT_EQ(Archive::get<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID)->address,
                  0u);
        EXPECT_FALSE(Archive::get<SimpleEthernetApiSettings>(SimpleEthernetApiSettings::OBJECT_ID)->sendFeedback);
        helper.QDialog::reject();
    });
    EXPECT_TRUE(ran);
}

// The broker's field dropped what it cannot hold without a word: "broker.example:1883" typed
// became the host "broker.example1883", and "my_broker" the host "mybroker". What no address
// can hold now stays as typed with the note under it and Commit off; and an address it
// lets through only as a beginning ("broker-", "broker.") or numbers that are no IPv4 address
// ("10.0.0.300", which the host-name pattern takes) is no longer committed as the broker:
// Commit waits and says why. One label, such as "localhost", is a host and is kept.
TEST_F(ConfigureIntegrationsGuiTest, MqttSaysWhatTheBrokersAddressCannotHoldAndWaitsForAWholeOne)
{
    const QString incomplete =
        QStringLiteral("The broker's address is not complete: a host name or an IPv4 address ends with a letter or a digit.");
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        clickCard(helper, Integrations::Mqtt);
        openSettings(helper, Integrations::Mqtt);
        ASSERT_EQ(helper.currentPageId(), Helper::Mqtt);
        auto* mqtt = static_cast<ConfigureMqttIntegrationPage*>(helper.currentPage());
        MqttIntegrationSettingsEditorWidget* widget = mqtt->editorWidget();
        EXPECT_FALSE(widget->brokerNote()->isVisible());
        const QString refused = QStringLiteral("The broker's address holds characters no address can have.");
        const QString notIpv4 = QStringLiteral(
            "The broker's address is not a whole IPv4 address: four numbers from 0 to 255, such as 192.168.1.10.");
        struct Row
        {
            const char* typed;
            const char* shown;
            bool note;
            const QString* why;
        } rows[] = {
            {"broker.example", "broker.example", false, nullptr},
            {"my_broker", "my_broker", true, &refused},
            {"broker example", "broker example", true, &refused},
            {"broker-", "broker-", false, &incomplete},
            {"broker.", "broker.", false, &incomplete},
            {"10.0.0.", "10.0.0.", false, &notIpv4},
            {"10.0.0.300", "10.0.0.300", false, &notIpv4},
            {"192.168.1", "192.168.1", false, &notIpv4},
            {"10.0.0.5", "10.0.0.5", false, nullptr},
            {"localhost", "localhost", false, nullptr},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.typed);
            widget->brokerNote()->hide();
            typeOver(widget->brokerEdit(), widget->brokerEdit(), QString::fromLatin1(row.typed));
            EXPECT_EQ(widget->brokerEdit()->text(), QString::fromLatin1(row.shown));
            const bool commit = !row.why;
            EXPECT_EQ(widget->brokerNote()->isVisible(), row.note);
            EXPECT_EQ(helper.finishButton()->isEnabled(), commit);
            EXPECT_EQ(helper.finishButton()->toolTip(), commit ? QString() : *row.why);
            // Said under the field it is typed in, not over the page.
            EXPECT_FALSE(mqtt->commitNote()->isVisible());
            EXPECT_EQ(widget->brokerRefusal()->isVisible(), !commit);
            if (row.note) {
                EXPECT_TRUE(widget->brokerNote()->text().contains(QStringLiteral("port")));
                pictures(QStringLiteral("integrations_mqtt_broker_refused"));
            }
            if (!commit) {
                EXPECT_EQ(widget->brokerRefusal()->text(), *row.why);
                if (row.why == &incomplete)
                    pictures(QStringLiteral("integrations_mqtt_broker_incomplete"));
                // Return does not commit it either.
                QTest::keyClick(widget->brokerEdit(), Qt::Key_Return);
                EXPECT_EQ(helper.currentPageId(), Helper::Mqtt);
            }
        }
        pictures(QStringLiteral("integrations_mqtt_broker_localhost"));
        QTest::keyClick(widget->brokerEdit(), Qt::Key_Return);
        ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(Archive::get<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID)->brokerAddress,
              QStringLiteral("localhost"));
    projectHistory().undo();
}

// "broker.example:1883" typed into the broker's field, key by key as the user types it: the
// host stays in the field, the port after the colon goes to the port box, and Commit stores
// both; pasted, the address splits the same way.
TEST_F(ConfigureIntegrationsGuiTest, MqttAPortTypedAfterTheBrokerGoesToItsOwnBox)
{
    const struct
    {
        const char* how;
        bool pasted;
        const char* address;
        const char* broker;
        int port;
    } rows[] = {
        {"typed", false, "broker.example:1883", "broker.example", 1883},
        {"pasted", true, "10.0.0.7:8883", "10.0.0.7", 8883},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
            if (enabledProtocol() != Integrations::Mqtt)
                clickCard(helper, Integrations::Mqtt);
            openSettings(helper, Integrations::Mqtt);
            ASSERT_EQ(helper.currentPageId(), Helper::Mqtt);
            MqttIntegrationSettingsEditorWidget* widget =
                static_cast<ConfigureMqttIntegrationPage*>(helper.currentPage())->editorWidget();
            QLineEdit* broker = widget->brokerEdit();
            if (row.pasted) {
                QApplication::clipboard()->setText(QString::fromLatin1(row.address));
                typeOver(broker, broker, QString());
                QTest::keyClick(broker, Qt::Key_V, Qt::ControlModifier);
            } else {
                typeOver(broker, broker, QString());
                // Each key goes where the focus is, as the user's do.
                for (const QChar key : QString::fromLatin1(row.address))
                    QTest::keyClicks(QApplication::focusWidget(), QString(key));
            }
            EXPECT_EQ(broker->text(), QString::fromLatin1(row.broker));
            EXPECT_TRUE(widget->portBox()->hasFocus());
            EXPECT_EQ(widget->portBox()->text(), QString::number(row.port));
            EXPECT_TRUE(widget->brokerNote()->isVisible()) << "the note says where the port went";
            const QString name = QStringLiteral("integrations_mqtt_port_to_its_box_%1").arg(QLatin1String(row.how));
            pictures(name);
            helper_gui_driver::onSmallScreen([&] {
                // Typed again there: the box the keys go to is in sight.
                typeOver(broker, broker, QString());
                for (const QChar key : QString::fromLatin1(row.address))
                    QTest::keyClicks(QApplication::focusWidget(), QString(key));
                deliverPosted();
                QCoreApplication::processEvents();
                EXPECT_EQ(broker->text(), QString::fromLatin1(row.broker));
                EXPECT_TRUE(helper_gui_driver::shownWhole(widget->portBox()));
                pictures(name + QStringLiteral("_small_screen"));
            });
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(helper.finishButton()->isEnabled()) << helper.finishButton()->toolTip().toStdString();
            click(helper.finishButton());
            ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
            click(helper.finishButton());
        });
        ASSERT_TRUE(ran);
        const auto stored = Archive::get<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID);
        EXPECT_EQ(stored->brokerAddress, QString::fromLatin1(row.broker));
        EXPECT_EQ(stored->brokerPort, row.port);
    }
}

// The names of the helper's controls shown off without a tool tip that says why.
std::vector<std::string> offWithoutAReason(Helper& helper)
{
    std::vector<std::string> found;
    for (QWidget* widget : helper.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget)
            || qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QComboBox*>(widget);
        // A field inside a box is the box's; the box is judged.
        if (!control || !widget->isVisible() || widget->isEnabled() || !widget->parentWidget()->isEnabled())
            continue;
        if (widget->toolTip().isEmpty())
            found.push_back(widget->objectName().isEmpty() ? widget->metaObject()->className()
                                                           : widget->objectName().toStdString());
    }
    return found;
}

// The certificate switch of the MQTT page stood off while SSL/TLS is off with nothing to say
// why. Every control any page of the helper shows off says why in its tool tip.
TEST_F(ConfigureIntegrationsGuiTest, EveryControlTheHelperShowsOffSaysWhy)
{
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        const auto look = [&](const char* where) {
            QCoreApplication::processEvents();
            EXPECT_EQ(offWithoutAReason(helper), std::vector<std::string>()) << where;
        };
        look("protocols");
        for (const Integrations::Protocol protocol :
             {Integrations::SimpleEthernetApi, Integrations::Dali, Integrations::Mqtt, Integrations::EthernetOutput}) {
            SCOPED_TRACE(int(protocol));
            clickCard(helper, protocol);
            look("protocol chosen");
            openSettings(helper, protocol);
            look("page opened");
            if (protocol == Integrations::SimpleEthernetApi) {
                click(static_cast<ConfigureSimpleEthernetApiPage*>(helper.currentPage())->feedbackSwitch());
                look("with feedback");
            } else if (protocol == Integrations::Mqtt) {
                MqttIntegrationSettingsEditorWidget* widget =
                    static_cast<ConfigureMqttIntegrationPage*>(helper.currentPage())->editorWidget();
                ASSERT_FALSE(widget->validateSwitch()->isEnabled()) << "no certificates without SSL/TLS";
                EXPECT_EQ(widget->validateSwitch()->toolTip().toStdString(),
                          "Certificates are validated only over SSL/TLS: turn on Use SSL/TLS first.");
                click(widget->tlsSwitch());
                EXPECT_TRUE(widget->validateSwitch()->isEnabled());
                EXPECT_TRUE(widget->validateSwitch()->toolTip().isEmpty()) << "on, it has nothing to explain";
                click(widget->tlsSwitch());
                look("SSL/TLS on and off again");
            } else if (protocol == Integrations::EthernetOutput) {
                auto* page = static_cast<ConfigureEthernetOutputIntegrationPage*>(helper.currentPage());
                page->viewSwitch()->setCurrentIndex(1 - page->viewSwitch()->currentIndex());
                look("other view");
            }
            // No page holds a change to ask about: the MQTT switch turned on and off again is
            // none.
            QTest::keyClick(helper.currentPage(), Qt::Key_Escape);
            QCoreApplication::processEvents();
            if (helper.currentPageId() != Helper::Protocols) {
                ADD_FAILURE() << "Escape did not leave the page";
                return;
            }
        }
        helper.QDialog::reject();
    });
    EXPECT_TRUE(ran);
}

// On a low window the pages scroll, and Tab went on into the fields below the fold without
// bringing them into sight: the keyboard typed into a DALI group's box or an MQTT question
// the user could not see. Each field Tab reaches on a page is shown whole.
TEST_F(ConfigureIntegrationsGuiTest, TabBringsEachFieldOfAPageIntoSightOnALowWindow)
{
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        struct Row
        {
            Integrations::Protocol protocol;
            const char* picture;
        } rows[] = {
            {Integrations::Mqtt, "integrations_mqtt_tabbed_small_screen"},
            {Integrations::Dali, "integrations_dali_tabbed_small_screen"},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.picture);
            clickCard(helper, row.protocol);
            openSettings(helper, row.protocol);
            HelperPage* page = helper.currentPage();
            helper_gui_driver::onSmallScreen([&] {
                QWidget* first = row.protocol == Integrations::Dali
                    ? static_cast<ConfigureDaliIntegrationPage*>(page)->intensityBox(0)
                    : page->focusProxy();
                ASSERT_NE(first, nullptr);
                first->setFocus(Qt::TabFocusReason);
                QWidget* last = nullptr;
                // Until the focus leaves the page's fields for the helper's buttons.
                for (int step = 0; step < 60; ++step) {
                    QWidget* focus = QApplication::focusWidget();
                    if (!focus || !page->isAncestorOf(focus))
                        break;
                    // A box's line edit is the box's.
                    QWidget* field = qobject_cast<QAbstractSpinBox*>(focus->parentWidget()) ? focus->parentWidget()
                                                                                             : focus;
                    const bool isField = qobject_cast<QLineEdit*>(field) || qobject_cast<QAbstractSpinBox*>(field)
                        || qobject_cast<QAbstractButton*>(field) || qobject_cast<QComboBox*>(field);
                    if (!isField)
                        break;
                    EXPECT_TRUE(helper_gui_driver::shownWhole(field)) << field->objectName().toStdString();
                    last = field;
                    QTest::keyClick(focus, Qt::Key_Tab);
                    QCoreApplication::processEvents();
                }
                ASSERT_NE(last, nullptr);
                EXPECT_TRUE(last->objectName() == QStringLiteral("topicRootEdit")
                            || last->objectName() == QStringLiteral("sceneRecallBox15"))
                    << "Tab went through the page: " << last->objectName().toStdString();
                last->setFocus(Qt::BacktabFocusReason);
                picture(QString::fromLatin1(row.picture));
            });
            // Tab changed nothing: Cancel asks nothing.
            click(helper.cancelButton());
            ASSERT_EQ(helper.currentPageId(), Helper::Protocols);
        }
        helper.QDialog::reject();
    });
    EXPECT_TRUE(ran);
}

// The scene-recall box of the last DALI groups sits low on the screen when the window fills
// it, and its popup opened below it all the same, running off the screen's foot with the
// spaces out of reach. It opens over the box when there is more room there, and a space is
// picked from it with a click.
TEST_F(ConfigureIntegrationsGuiTest, TheSceneRecallPopupOfALowBoxStaysOnTheScreen)
{
    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        clickCard(helper, Integrations::Dali);
        openSettings(helper, Integrations::Dali);
        ASSERT_EQ(helper.currentPageId(), Helper::Dali);
        auto* page = static_cast<ConfigureDaliIntegrationPage*>(helper.currentPage());
        const QRect screenArea = window().screen()->availableGeometry();
        window().setGeometry(screenArea);
        QCoreApplication::processEvents();
        for (const int group : {0, 15}) {
            SCOPED_TRACE(group);
            page->intensityBox(group)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(page->intensityBox(group), Qt::Key_Tab);
            SpaceOrTagSetComboBox* recall = page->sceneRecallBox(group);
            ASSERT_TRUE(recall->hasFocus());
            ASSERT_TRUE(helper_gui_driver::shownWhole(recall));
            QTest::keyClick(recall, Qt::Key_Space);
            SpaceOrTagSetComboBox::Popup* popup = recall->popup();
            ASSERT_TRUE(popup && popup->isVisible());
            ZelvoSegmentedControl* kinds = popup->kindControl();
            QTest::mouseClick(kinds, Qt::LeftButton, {},
                              QPoint(kinds->width() * 3 / (2 * kinds->count()), kinds->height() / 2));
            QCoreApplication::processEvents();
            ASSERT_EQ(popup->mode(), 1);
            QListView* spaces = popup->spaceList();
            ASSERT_GT(spaces->model()->rowCount(), 0);
            const QRect shown = popup->geometry();
            EXPECT_TRUE(screenArea.contains(shown)) << shown.y() << "+" << shown.height() << " on a screen to "
                                                    << screenArea.bottom();
            const QRect firstRow = spaces->visualRect(spaces->model()->index(0, 0));
            EXPECT_TRUE(spaces->viewport()->rect().contains(firstRow)) << "the space shows whole";
            // Beside the box, not over it (the popup's edge may share the box's last line).
            const QRect box(recall->mapToGlobal(QPoint(0, 0)), recall->size());
            EXPECT_TRUE(shown.top() >= box.bottom() || shown.bottom() <= box.top())
                << shown.top() << "-" << shown.bottom() << " by a box at " << box.top() << "-" << box.bottom();
            if (group == 15)
                korvel::test::saveReviewPicture(
                    popup, kit_test::pictureName(QStringLiteral("integrations_dali_low_popup"), QStringLiteral("window")));
            const QPoint at = firstRow.center();
            QTest::mousePress(spaces->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(spaces->viewport(), Qt::LeftButton, {}, at);
            QCoreApplication::processEvents();
            EXPECT_FALSE(popup->isVisible());
            EXPECT_EQ(recall->arrayId(), 45);
        }
        helper_gui_driver::showWindowForPictures();
        helper.QDialog::reject();
    });
    EXPECT_TRUE(ran);
}

TEST(EthernetOutputMessageTextTest, EscapesRoundTripEveryByte)
{
    const QByteArray cases[] = {
        QByteArray("plain"), QByteArray("caf\xc3\xa9"), QByteArray("\xff", 1), QByteArray("a\\b\x80", 4),
        QByteArray("\xc3", 1), QByteArray("\\x41\xfe", 5), QByteArray(),
    };
    for (const QByteArray& bytes : cases) {
        const bool escaped = !EthernetOutputMessageText::isUtf8(bytes);
        EXPECT_EQ(EthernetOutputMessageText::bytes(EthernetOutputMessageText::display(bytes), escaped), bytes)
            << bytes.toHex().toStdString();
    }
    EXPECT_EQ(EthernetOutputMessageText::display(QByteArray("a\\b\x80", 4)), QStringLiteral("a\\\\b\\x80"));
    EXPECT_EQ(EthernetOutputMessageText::display(QByteArray("a\\b")), QStringLiteral("a\\b")) << "UTF-8 as it is";
}


// A scene's message typed and not yet confirmed was no change to Commit: the field hands it
// on as it is left, so Commit stayed off, its note saying to change a scene's message, and
// its click did nothing. Commit is now on for what the field shows and takes it, and the
// project saved and opened again holds it.
TEST_F(ConfigureIntegrationsGuiTest, EthernetOutputCommitTakesAMessageTypedAndNotConfirmed)
{
    const Archive::ObjectId sceneId = firstSceneId();
    ASSERT_NE(sceneId, Archive::INVALID_OBJECT) << "a new project has a scene";
    {
        Archive::EditContext context;
        auto settings = Archive::edit<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID);
        settings->address = 0xC0A80A14;
        settings->port = 5000;
        context.commit();
    }
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Messages.") + app().projectFileExtension());
    std::optional<main_window_test::FileDialogsAnswered> answered(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    const auto message = [sceneId] {
        return Archive::get<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID)
            ->message(uint32_t(sceneId));
    };
    ASSERT_TRUE(message().isEmpty());

    const bool ran = runFromMainMenu<Helper>(integrationEntry(), [&](Helper& helper) {
        clickCard(helper, Integrations::EthernetOutput);
        openSettings(helper, Integrations::EthernetOutput);
        ASSERT_EQ(helper.currentPageId(), Helper::EthernetOutput);
        auto* page = static_cast<ConfigureEthernetOutputIntegrationPage*>(helper.currentPage());
        ASSERT_EQ(page->views()->currentWidget(), page->sceneWidget()) << "a configured device opens on the scenes";
        QLineEdit* field = nullptr;
        for (int row = 0; page->sceneEditor()->sceneId(row) != Archive::ObjectId(-1); ++row) {
            if (page->sceneEditor()->sceneId(row) == sceneId)
                field = page->sceneWidget()->messageEdit(row);
        }
        ASSERT_NE(field, nullptr);
        EXPECT_FALSE(helper.finishButton()->isEnabled()) << "nothing to commit before a key";
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("lights up"));
        EXPECT_TRUE(helper.finishButton()->isEnabled()) << helper.finishButton()->toolTip().toStdString();
        EXPECT_TRUE(helper.finishButton()->toolTip().isEmpty());
        EXPECT_FALSE(page->commitNote()->isVisible());
        pictures(QStringLiteral("integrations_ethernet_output_message_typed"));
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::Protocols) << "Commit takes the typed message";
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(message(), QByteArray("lights up"));
    answered.emplace(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    EXPECT_EQ(message(), QByteArray("lights up"));
}
} // namespace
} // namespace configure_integrations_gui_test
