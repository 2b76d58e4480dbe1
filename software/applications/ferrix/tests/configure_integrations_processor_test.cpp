// The processor page of the integrations helper and the pairing it leads to, in developer
// mode, against a stand-in controller and a stand-in processor proxy on loopback.

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include "appengine/developer_mode.h"
#include "helper_context_from_engine.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_preferences.h"
#include "brevan_processor_test_support.h"
#include "comms/network_interface_monitor.h"
#include "comms/node_controller.h"
#include "fake_controller.h"
#include "helpers/configure_integrations/configure_integrations_helper.h"
#include "helpers/processor_integration/brevan_one_time_password_selection_page.h"
#include "helpers/processor_integration/brevan_processor_integration_helper_model.h"
#include "helpers/processor_integration/brevan_processor_selection_page.h"
#include "helpers/processor_integration/brevan_result_page.h"
#include "kit_test_support.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "loopback_comms.h"
#include "models/brevan_processor_integration_model.h"
#include "models/brevan_processor_integration_proxy_model.h"
#include "review_pictures.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/zelvo_header_label.h"
#include <QtWidgets/QDialogButtonBox>

namespace configure_integrations_processor_test {
namespace {

using narv_test::processor;
using narv_test::waitFor;
using Helper = ConfigureIntegrationsHelper;

// Drives the integrations helper by clicks on its real widgets and checks what reaches a processor
// proxy, what the pages then say and what is stored. SetUp turns developer mode on, opens an empty
// project, points the node controller at loopback and builds the helper over the engine's
// services. A test does its steps inside run(), in the helper's own event loop:
// openProcessorPage(), openSelection(), checkRow(), then the proxy's answers. These steps depend
// on that order, because openSelection() and checkRow() cast the current page without checking its
// type. Results are read from page texts, the proxy's received bytes, the archive and the undo
// stack.
class ProcessorIntegrationPageTest : public brevan_processor_test::ProcessorProjectTest
{
protected:
    void SetUp() override
    {
        // The flag is global, so its value is kept for TearDown() before it is overwritten.
        m_developerMode = developerMode;
        developerMode = true;
        openProject(QByteArray());
        ASSERT_TRUE(fake.listenForSessions());
        ASSERT_TRUE(fake.listenForDatagrams());
        ASSERT_TRUE(fake.listenForDiscovery());
        // The settings take the port from the fake, so this has to follow listenForDiscovery().
        nodes().setSettings(loopback_comms::loopbackSettings(fake.discoveryPort()));
        nodes().interfaceMonitor().setInterfaceSource(&loopback_comms::loopbackInterfaces);
        engine->workspaceServices().preferences()->setValue(ZelvoPreferences::Theme, QStringLiteral("light"));
        window.resize(900, 700);
        // The window is the helper's Qt parent, while the unique_ptr owns it; TearDown() resets
        // the pointer while the window still exists, which also takes the helper off the parent's
        // child list.
        helper = std::make_unique<Helper>(helperContextOf<Helper::Services>(*engine), engine->workspaceServices(),
                                          *engine->deviceServices().nodeController(),
                                          engine->deviceServices().universeProxyModel(), &window);
        window.show();
    }

    // Runs the helper modally, as its launch action does, and drives it from inside its
    // event loop; a step that fails leaves the helper cancelled.
    void run(const std::function<void()>& drive)
    {
        // A zero timer fires once exec() is processing events. Capturing by reference works
        // because exec() blocks here, so drive is still alive when the lambda runs. A failed
        // ASSERT returns from drive alone, and without the reject below exec() would then wait
        // forever. The qualified QDialog::reject() bypasses any override, so no question about
        // discarding can hold up the exit.
        QTimer::singleShot(0, helper.get(), [&] {
            drive();
            if (helper->isVisible())
                helper->QDialog::reject();
        });
        helper->exec();
    }

    void TearDown() override
    {
        // The helper refers to the engine's services, so it goes before the node controller is
        // stopped and the base class tears down.
        helper.reset();
        nodes().stop();
        ProcessorProjectTest::TearDown();
        developerMode = m_developerMode;
    }

    NodeController& nodes() { return *engine->deviceServices().nodeController(); }

    void click(QAbstractButton* button)
    {
        // A failed assertion leaves this method but not its caller, so the tests follow important
        // clicks with an ASSERT on the current page.
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // From the protocol list to the processor page, by the card and its settings button.
    void openProcessorPage()
    {
        IntegrationProtocolButton* card = helper->protocolsPage()->card(Integrations::Narv);
        ASSERT_NE(card, nullptr) << "developer mode offers the processor";
        // The card is clicked only while another protocol is set, so the page can also be opened
        // when Narv is already chosen. The style is read after this click, when the card must have
        // its one action.
        if (engine->integrationServices().integrationMetaData()->protocol() != Integrations::Narv)
            click(card);
        const CardStyle style = card->filledCardStyle();
        ASSERT_EQ(style.actions.size(), 1);
        QPoint at;
        // Looks for the settings button by hit testing at half the card's height, from the right
        // edge leftwards. A card 300 wide is tried at x = 299, 298 and so on until the hit test
        // gives 0, the card's single action. If nothing is hit, the point stays null, QTest clicks
        // the centre instead, and the page check below decides.
        for (int x = card->width() - 1; x > 0 && at.isNull(); --x) {
            if (ZelvoStyle::hitTestRowAction(style, QPoint(x, card->height() / 2)).first == 0)
                at = QPoint(x, card->height() / 2);
        }
        QTest::mouseClick(card, Qt::LeftButton, {}, at);
        ASSERT_EQ(helper->currentPageId(), Helper::Narv);
    }

    // From the processor page to the selection, with the proxy connected and reporting.
    void openSelection(const std::vector<Narv::Processor>& processors)
    {
        // The node controller is started on the first call in a test; later calls find the
        // controller online and skip the wait of up to 10 seconds.
        if (!processorModel().isControllerOnline()) {
            nodes().start();
            ASSERT_TRUE(waitFor([this] { return processorModel().isControllerOnline(); }, 10000));
        }
        // Taken before the click, so that the wait below can tell the new connection from those of
        // earlier attempts in the same test.
        const int accepted = proxy.connections;
        auto* page = static_cast<ConfigureNarvIntegrationPage*>(helper->currentPage());
        click(page->connectCard());
        ASSERT_EQ(helper->currentPageId(), Helper::ProcessorSelection);
        ASSERT_TRUE(proxy.waitForOpening(accepted)) << "the selection page connects to the proxy";
        report(processors);
    }

    void checkRow(const QString& serial)
    {
        auto* selection = static_cast<BrevanProcessorSelectionPage*>(helper->currentPage());
        QListView* list = selection->listView();
        // The row found in the integration model is used unchanged in the list's own model, which
        // relies on both having the same order.
        const int row = engine->integrationServices().brevanProcessorIntegrationModel()->rowOfSerial(serial);
        ASSERT_GE(row, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    }

    // Searches the newline-separated messages from the newest back for one with id 4, the pairing
    // request. The result is empty while none has arrived, which is what the tests poll on.
    // Earlier requests match as well, so a non-empty result proves a new request only for the
    // first attempt of a test.
    QByteArray lastRequest() const
    {
        const QList<QByteArray> lines = proxy.received.split('\n');
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (line->contains("\"id\":4"))
                return line->trimmed();
        }
        return {};
    }

    QString finishMessage() const { return helper->pairingFinishPage()->header()->subtitleLabel()->text(); }
    // Results come in over a socket, so the page is polled; false means that it was not reached in
    // time.
    bool finishReached() { return waitFor([this] { return helper->currentPageId() == Helper::PairingFinish; }); }
    BrevanProcessorIntegrationHelperModel& processorModel() { return *helper->processorModel(); }

    // Reads the archive afresh on each call, so it follows commits and undo. No pairing gives an
    // empty string.
    std::string storedPairing() const
    {
        const auto config = Archive::get<BrevanConfigData>(BrevanConfigData::OBJECT_ID);
        return QString::fromUtf8(config->pairingData).toStdString();
    }

    void picture(const QString& name)
    {
        // Pending layout requests first: the buttons take the page's texts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        // Draws the same state at both pixel ratios, for example as integrations_processor_page_x1
        // and integrations_processor_page_x2.
        for (qreal ratio : {1.0, 2.0})
            korvel::test::saveReviewPicture(kit_test::renderAt(&window, ratio),
                                            QStringLiteral("integrations_%1_x%2").arg(name).arg(ratio));
    }

    FakeController fake;
    QWidget window;
    // Declared after the window, so it is destroyed first even if TearDown() did not reset it;
    // otherwise the window would delete its child and the pointer would delete it again.
    std::unique_ptr<Helper> helper;
    bool m_developerMode = false;
};

// A processor pairs; Finish on the result returns to the processor page, and the helper's
// Finish keeps the pairing and the protocol as one step.
TEST_F(ProcessorIntegrationPageTest, PairingSucceedsAndFinishKeepsItAsOneStep)
{
    // The checks at the end compare with this count, so steps already on the stack do not matter.
    const int steps = engine->editingContext().undoManager()->baseStack()->count();
    run([&] {
        EXPECT_EQ(helper->protocolsPage()->cards().size(), 6u);
        openProcessorPage();
        auto* page = static_cast<ConfigureNarvIntegrationPage*>(helper->currentPage());
        EXPECT_EQ(page->connectCard()->cardStyle().subtitle,
                  QStringLiteral("Connect a Brevan NARV processor to Vantix Control"));
        EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Commit"));
        picture(QStringLiteral("processor_page"));

        openSelection({processor("K-1", Narv::KessraProcessor, "10.0.0.11"), processor("T-2", Narv::TolmHub, "10.0.0.12")});
        checkRow(QStringLiteral("K-1"));
        picture(QStringLiteral("processor_selection"));
        click(helper->nextButton());
        // This type of processor goes straight to the progress page, without a password page,
        // which is why the request below has an empty otp.
        ASSERT_EQ(helper->currentPageId(), Helper::PairingProgress);
        ASSERT_TRUE(waitFor([this] { return !lastRequest().isEmpty(); }));
        EXPECT_EQ(lastRequest(), QByteArray("{\"id\":4,\"otp\":\"\",\"serial\":\"K-1\"}"));
        proxy.sendState(Narv::ConfirmPhysAccess);
        picture(QStringLiteral("processor_progress"));

        const NarvPairingInfo pairing = narv_test::testPairing("K-1");
        // The pairing is sent as information first and then again within the result, which is what
        // ends the attempt.
        proxy.sendPairingInfo(pairing);
        proxy.sendPairingResult(NarvPairingResult(pairing));
        ASSERT_TRUE(finishReached());
        EXPECT_EQ(finishMessage(), QStringLiteral("Connection established successfully"));
        picture(QStringLiteral("processor_paired"));
        click(helper->finishButton());
        ASSERT_EQ(helper->currentPageId(), Helper::Narv);
        // The connection closes through the event loop, so this waits for the proxy to lose its
        // peer.
        ASSERT_TRUE(waitFor([this] { return proxy.peer == nullptr; }))
            << "leaving the pairing pages closes the proxy connection";

        // Finish works level by level: from the processor page to the protocol list, and from
        // there out of the helper, which ends exec().
        click(helper->finishButton());
        ASSERT_EQ(helper->currentPageId(), Helper::Protocols);
        click(helper->finishButton());
    });
    EXPECT_FALSE(helper->isVisible());
    EXPECT_EQ(storedPairing(), "K-1");
    EXPECT_EQ(engine->integrationServices().integrationMetaData()->protocol(), Integrations::Narv);
    QUndoStack* stack = engine->editingContext().undoManager()->baseStack();
    // Exactly one new step is required before undoing, since the single undo below has to take
    // back both the pairing and the protocol.
    ASSERT_EQ(stack->count(), steps + 1);
    stack->undo();
    EXPECT_EQ(storedPairing(), "");
    EXPECT_EQ(UsageTracker::integrationValue(), Integrations::None);
}

// A hub asks for its password; a wrong one, the manager's time-out and Cancel each end the
// attempt without a pairing, and cancelling the helper leaves the project as it was.
TEST_F(ProcessorIntegrationPageTest, WrongPasswordTimeOutAndCancelLeaveNoPairing)
{
    const int steps = engine->editingContext().undoManager()->baseStack()->count();
    run([&] {
        openProcessorPage();
        openSelection({processor("T-2", Narv::TolmHub, "10.0.0.12"), processor("K-1", Narv::KessraProcessor, "10.0.0.11")});
        checkRow(QStringLiteral("T-2"));
        click(helper->nextButton());
        ASSERT_EQ(helper->currentPageId(), Helper::OneTimePassword);
        auto* password = static_cast<BrevanOneTimePasswordSelectionPage*>(helper->currentPage());
        password->passwordField()->setFocus();
        QTest::keyClicks(password->passwordField(), QStringLiteral("012345"));
        click(helper->nextButton());
        ASSERT_EQ(helper->currentPageId(), Helper::PairingProgress);
        ASSERT_TRUE(waitFor([this] { return !lastRequest().isEmpty(); }));
        // The password travels as text, so its leading zero survives; as a number it would arrive
        // as 12345.
        EXPECT_EQ(lastRequest(), QByteArray("{\"id\":4,\"otp\":\"012345\",\"serial\":\"T-2\"}"));
        proxy.sendPairingResult(NarvPairingResult(NarvPairingError{"T-2", QStringLiteral("Wrong one-time password")}));
        ASSERT_TRUE(finishReached());
        EXPECT_EQ(finishMessage(), QStringLiteral("Unable to connect. Wrong one-time password"));
        picture(QStringLiteral("processor_wrong_password"));
        click(helper->finishButton());
        ASSERT_EQ(helper->currentPageId(), Helper::Narv);

        // The manager's own time-out, forced rather than waited for.
        openSelection({processor("K-1", Narv::KessraProcessor, "10.0.0.11")});
        checkRow(QStringLiteral("K-1"));
        click(helper->nextButton());
        ASSERT_EQ(helper->currentPageId(), Helper::PairingProgress);
        // The timer is looked up in the comms manager by its interval, so the attempt must already
        // be running, which the progress page check above establishes.
        ASSERT_TRUE(narv_test::forceTimeout(narv_test::runningTimer(
            engine->integrationServices().brevanCommsManager(),
            BrevanProcessorIntegrationHelperModel::PAIRING_TIMEOUT_MS)));
        ASSERT_TRUE(finishReached());
        EXPECT_EQ(finishMessage(), QStringLiteral("Unable to connect. Pairing process timed out"));
        click(helper->finishButton());
        ASSERT_EQ(helper->currentPageId(), Helper::Narv);

        // Cancelled while it runs: back to the processor page, where a late result is not shown.
        openSelection({processor("K-1", Narv::KessraProcessor, "10.0.0.11")});
        checkRow(QStringLiteral("K-1"));
        click(helper->nextButton());
        ASSERT_EQ(helper->currentPageId(), Helper::PairingProgress);
        click(helper->cancelButton());
        EXPECT_EQ(helper->currentPageId(), Helper::Narv);
        proxy.sendPairingResult(NarvPairingResult(NarvPairingError{"K-1", QStringLiteral("late")}));
        QCoreApplication::processEvents();
        EXPECT_EQ(helper->currentPageId(), Helper::Narv);
        EXPECT_EQ(storedPairing(), "");

        // Finish keeps the protocol choice within the helper although no pairing was made; the
        // Cancel that follows is what takes it back.
        click(helper->finishButton());
        ASSERT_EQ(helper->currentPageId(), Helper::Protocols);
        EXPECT_EQ(engine->integrationServices().integrationMetaData()->protocol(), Integrations::Narv);
        // Cancel on the protocol list, discarding what the helper kept.
        QTimer::singleShot(0, helper.get(), [this] {
            // This is queued before the click on Cancel because the question is answered while
            // that click is still being handled. Hidden dialogs contribute an empty button list.
            for (auto* dialog : window.findChildren<ZelvoMessageOverlayDialog*>()) {
                for (QAbstractButton* button : dialog->isVisible() ? dialog->buttonBox()->buttons() : QList<QAbstractButton*>()) {
                    if (button->text() == QStringLiteral("Discard"))
                        QTest::mouseClick(button, Qt::LeftButton);
                }
            }
        });
        click(helper->cancelButton());
        EXPECT_FALSE(helper->isVisible());
    });
    EXPECT_EQ(UsageTracker::integrationValue(), Integrations::None);
    EXPECT_EQ(storedPairing(), "");
    // A cancelled helper leaves no undo step behind, not even an empty one.
    EXPECT_EQ(engine->editingContext().undoManager()->baseStack()->count(), steps);
}

} // namespace
} // namespace configure_integrations_processor_test
