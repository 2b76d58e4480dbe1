// The processor pages as a host helper runs them (the way the integrations helper does),
// offscreen with mouse and key events: a stand-in controller on loopback makes the
// project's controller online, a stand-in processor proxy answers the pairing.

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include "brevan_processor_test_support.h"
#include "appengine/zelvo_preferences.h"
#include "comms/node_controller.h"
#include "comms/network_interface_monitor.h"
#include "fake_controller.h"
#include "helpers/processor_integration/brevan_one_time_password_selection_page.h"
#include "helpers/processor_integration/brevan_pairing_progress_page.h"
#include "helpers/processor_integration/brevan_processor_integration_helper_model.h"
#include "helpers/processor_integration/brevan_processor_selection_page.h"
#include "helpers/processor_integration/brevan_result_page.h"
#include "helpers/processor_integration/missing_hardware_card_label.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "loopback_comms.h"
#include "models/brevan_processor_integration_model.h"
#include "models/brevan_processor_integration_proxy_model.h"
#include "kit_test_support.h"
#include "review_pictures.h"
#include "widgets/image_view.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

namespace brevan_processor_wizard_test {
namespace {

using narv_test::processor;
using narv_test::waitFor;

// These are the ids under which ProcessorWizard adds its pages. The same numbers come back in
// pageChanged and currentPageId, so the names are what the tests compare with.
enum PageId
{
    Overview = 3,
    Selection = 5,
    Password = 6,
    Progress = 7,
    Finish = 8,
};

// Joins the listed buttons into one mask. An empty list gives an empty mask, which is a page
// without buttons.
HelperNavigationMask buttons(std::initializer_list<HelperNavigation> list)
{
    HelperNavigationMask mask;
    for (const HelperNavigation button : list)
        mask |= button;
    return mask;
}

// A plain host of the processor pages, wired as the integrations helper wires them.
class ProcessorWizard : public HelperWidget
{
public:
    // The model is built in the initialiser list because the pages made in the body take a
    // reference to it. The lambdas capture this and read the page pointers when they run, so the
    // selection page may refer to the password page before that is created.
    ProcessorWizard(ZelvoAppEngine& engine, QWidget* parent)
        : HelperWidget(parent)
        , model(engine.editingContext(), engine.integrationServices(), *engine.deviceServices().nodeController(), this)
    {
        setTitle(QStringLiteral("Configure Integration"));
        overview = new HelperInfoPage(this);
        overview->setTitle(QStringLiteral("Processor integration"));
        overview->setButtonMask(buttons({HelperNavigation::Next, HelperNavigation::Finish}));
        overview->setNextAction([this] { showPage(Selection); });
        addPage(Overview, overview);

        selection = new BrevanProcessorSelectionPage(this, 1, model);
        selection->setButtonMask(buttons({HelperNavigation::Next, HelperNavigation::Cancel}));
        selection->setNextAction([this] {
            // The type of the checked processor decides the way on. A Kessra processor starts
            // pairing at once, a Tolm hub needs its password first, and any other type leads back
            // to the overview.
            switch (selection->selectedDeviceType()) {
            case Narv::KessraProcessor:
                // The password page has not been visited on this path, so its field is normally
                // empty and the request goes out with an empty "otp".
                startPairing(password->oneTimePassword());
                break;
            case Narv::TolmHub:
                showPage(Password);
                break;
            default:
                backToPage(Overview);
                break;
            }
        });
        selection->setRejectAction(backToOverview());
        addPage(Selection, selection);

        password = new BrevanOneTimePasswordSelectionPage(this, model);
        password->setButtonMask(buttons({HelperNavigation::Next, HelperNavigation::Cancel}));
        password->setNextAction([this] { startPairing(password->oneTimePassword()); });
        password->setRejectAction(backToOverview());
        addPage(Password, password);

        progress = new BrevanPairingProgressPage(this, model);
        progress->setButtonMask(buttons({HelperNavigation::Cancel}));
        progress->setRejectAction(backToOverview());
        addPage(Progress, progress);

        finish = new BrevanPairingFinishPage(this, model);
        finish->setButtonMask(buttons({HelperNavigation::Finish}));
        // Accepting and rejecting do the same thing here, since the pairing has been stored or has
        // failed before this page is shown.
        finish->setAcceptAction(backToOverview());
        finish->setRejectAction(backToOverview());
        addPage(Finish, finish);

        // The connection to the proxy lasts from the selection page through the password and
        // progress pages. Arriving on any other page, such as the overview after Cancel or the
        // finish page, stops the comms manager. A page added between selection and finish has to
        // be named here, or entering it would cut off the pairing.
        connect(this, &HelperWidget::pageChanged, this, [this, &engine](HelperPageId id) {
            if (id == Selection)
                model.connectToSelectedController();
            else if (id != Password && id != Progress)
                engine.integrationServices().brevanCommsManager()->stop();
        });
        connect(&model, &BrevanProcessorIntegrationHelperModel::processorPairingCompleted, this,
                [this](const NarvPairingResult& result) {
                    // A result can come after the user has left, because stopping the manager on
                    // Cancel ends the running attempt with one. It counts only while the progress
                    // page is shown; otherwise it would pull the user from the overview to the
                    // finish page.
                    if (currentPageId() != Progress)
                        return;
                    // The result is set before the page is shown, so the finish page never appears
                    // with the words of an earlier attempt.
                    if (result.isError())
                        finish->setResult(false, QStringLiteral("Unable to connect. %1").arg(result.errorMessage()));
                    else
                        finish->setResult(true, QStringLiteral("Connection established successfully"));
                    showPage(Finish);
                });
    }

    QSize preferredSize() const override { return QSize(560, 420); }

    std::function<bool()> backToOverview()
    {
        // Returns a new function on each call, so every reject or accept action has its own copy.
        // All of them go back to the overview.
        return [this] {
            backToPage(Overview);
            return false;
        };
    }

    void startPairing(const QString& oneTimePassword)
    {
        // Only PairingStarted leads to the progress page, where processorPairingCompleted brings
        // the end. The other outcomes are known at once and send no such signal to wait for, so
        // they set the result themselves and go straight to the finish page.
        switch (model.startPairing(true, oneTimePassword)) {
        case BrevanProcessorIntegrationHelperModel::PairingStarted:
            showPage(Progress);
            break;
        case BrevanProcessorIntegrationHelperModel::PairingInPlace:
            finish->setResult(true, QStringLiteral("Connection established successfully"));
            showPage(Finish);
            break;
        default:
            finish->setResult(false, QStringLiteral("Unable to connect - Error starting connection process"));
            showPage(Finish);
            break;
        }
    }

    // Declared ahead of the page pointers because it is the one member the initialiser list builds
    // from the engine. The pointers have no value until the constructor body sets them.
    BrevanProcessorIntegrationHelperModel model;
    HelperInfoPage* overview;
    BrevanProcessorSelectionPage* selection;
    BrevanOneTimePasswordSelectionPage* password;
    BrevanPairingProgressPage* progress;
    BrevanPairingFinishPage* finish;
};

using kit_test::renderAt;

class ProcessorWizardTest : public brevan_processor_test::ProcessorProjectTest
{
protected:
    void SetUp() override
    {
        openProject(QByteArray());
        ASSERT_TRUE(fake.listenForSessions());
        ASSERT_TRUE(fake.listenForDatagrams());
        ASSERT_TRUE(fake.listenForDiscovery());
        nodes().setSettings(loopback_comms::loopbackSettings(fake.discoveryPort()));
        // Discovery sees only the loopback interface, so real controllers on the network of the
        // test machine cannot be found.
        nodes().interfaceMonitor().setInterfaceSource(&loopback_comms::loopbackInterfaces);
        // The pictures are of the light look; the guard of the fixture restores the look.
        engine->workspaceServices().preferences()->setValue(ZelvoPreferences::Theme, QStringLiteral("light"));
        window.resize(900, 640);
        // The wizard is a child of the window and also held by a unique_ptr. It has to be
        // destroyed before the window, which would otherwise delete it as well.
        wizard = std::make_unique<ProcessorWizard>(*engine, &window);
        window.show();
        wizard->show();
        ASSERT_EQ(wizard->currentPageId(), Overview);
    }

    // The wizard goes first because its model and pages refer to the engine's services. The node
    // communication is stopped next, and the base then closes the project and destroys the engine.
    void TearDown() override
    {
        wizard.reset();
        nodes().stop();
        ProcessorProjectTest::TearDown();
    }

    NodeController& nodes() { return *engine->deviceServices().nodeController(); }
    BrevanProcessorIntegrationHelperModel& model() { return wizard->model; }

    // Starts discovery and waits until the helper's model sees the controller. The limit is 10
    // seconds, since finding it and opening a session take several exchanges. A later call in the
    // same test returns as soon as it finds the controller still online.
    void bringControllerOnline()
    {
        nodes().start();
        ASSERT_TRUE(waitFor([this] { return model().isControllerOnline(); }, 10000));
    }

    void click(QPushButton* button)
    {
        // A mouse click on a hidden or disabled button has no effect, and the test would fail only
        // later, on a wrong page. The check names the button instead.
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // From the overview to the selection page, with the proxy connected and reporting.
    void openSelection(const std::vector<Narv::Processor>& processors)
    {
        bringControllerOnline();
        // Taken before the click, so the wait below is for a new connection. Tests come here
        // several times, and an earlier connection must not be taken for this one.
        const int accepted = proxy.connections;
        click(wizard->nextButton());
        ASSERT_EQ(wizard->currentPageId(), Selection);
        ASSERT_TRUE(proxy.waitForOpening(accepted)) << "the page connects to the controller's proxy";
        // The page makes its own connection, so the list can be sent only after the proxy has seen
        // it open.
        report(processors);
    }

    void checkRow(const QString& serial)
    {
        QListView* list = wizard->selection->listView();
        // The row is looked up in the engine's table and used in the list on the page. This works
        // because the list shows the table's rows one for one in the same order.
        const int row = engine->integrationServices().brevanProcessorIntegrationModel()->rowOfSerial(serial);
        ASSERT_GE(row, 0);
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        // An item view receives mouse events on its viewport, and visualRect is given in the
        // viewport's coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The line of the last pairing request the proxy received.
    QByteArray lastRequest() const
    {
        // The proxy keeps everything it received as lines of JSON. The search runs from the end,
        // so the request of the newest attempt is found first. Without any request the result is
        // empty, which the tests use as the condition to wait on.
        const QList<QByteArray> lines = proxy.received.split('\n');
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (line->contains("\"id\":4"))
                return line->trimmed();
        }
        return {};
    }

    // The page changes only when the proxy's answer has been handled, so this waits and does not
    // just look.
    bool finishReached() { return waitFor([this] { return wizard->currentPageId() == Finish; }); }
    QString subtitle(ZelvoHeaderLabel* header) const { return header->subtitleLabel()->text(); }
    QString title(ZelvoHeaderLabel* header) const { return header->titleLabel()->text(); }

    // Gives the stored serial, the controller it was paired with and whether there are
    // credentials, for example "K-1 | FAKE0001 | credentials". An unpaired project gives " |  | no
    // credentials". The credentials themselves stay out of the text.
    std::string storedPairing() const
    {
        const auto config = Archive::get<BrevanConfigData>(BrevanConfigData::OBJECT_ID);
        return (QString::fromUtf8(config->pairingData) + QStringLiteral(" | ") + config->pairedIdentity +
                QStringLiteral(" | ") + (config->clientCredentials.isEmpty() ? "no credentials" : "credentials"))
            .toStdString();
    }

    void picture(const QString& name)
    {
        // Each picture is saved for a plain and for a doubled pixel ratio, so "password" gives
        // processor_password_x1 and processor_password_x2.
        for (qreal ratio : {1.0, 2.0})
            korvel::test::saveReviewPicture(renderAt(&window, ratio),
                                            QStringLiteral("processor_%1_x%2").arg(name).arg(ratio));
    }

    FakeController fake;
    // Declared before the wizard, so that the wizard is destroyed first even when TearDown has not
    // released it.
    QWidget window;
    std::unique_ptr<ProcessorWizard> wizard;
};

TEST_F(ProcessorWizardTest, AKessraProcessorPairsAndFinishStoresThePairingAsOneStep)
{
    BrevanProcessorSelectionPage* selection = wizard->selection;
    // The controller is still offline, so the selection page opens with the card in place of the
    // list.
    click(wizard->nextButton());
    MissingHardwareCardLabel* missing = selection->missingHardwareLabel();
    EXPECT_TRUE(missing->isVisible());
    EXPECT_EQ(missing->text(), QStringLiteral("No Vantix Control Online"));
    EXPECT_EQ(missing->cardStyle().subtitle,
              QStringLiteral("A configured online Vantix Control is required to connect a NARV processor"));
    // The tooltip of Next gives the card's subtitle when there is one. The card for an empty
    // processor list below has only a title, so there the tooltip gives the title.
    EXPECT_EQ(wizard->nextButton()->toolTip(), missing->cardStyle().subtitle);
    picture(QStringLiteral("selection_offline"));
    click(wizard->cancelButton());
    ASSERT_EQ(wizard->currentPageId(), Overview);

    openSelection({});
    EXPECT_EQ(missing->text(), QStringLiteral("No NARV Processors Online"));
    EXPECT_TRUE(missing->cardStyle().subtitle.isEmpty());
    EXPECT_TRUE(missing->isVisible());
    EXPECT_EQ(wizard->nextButton()->toolTip(), missing->text()) << "the card's words, as the controller came online";
    picture(QStringLiteral("selection_none"));

    // The page is already open, so the list has to replace the card when the report arrives,
    // without the user leaving and coming back.
    report({processor("K-1", Narv::KessraProcessor, "10.0.0.11"), processor("T-2", Narv::TolmHub, "10.0.0.12")});
    ASSERT_TRUE(selection->listView()->isVisible());
    EXPECT_FALSE(missing->isVisible());
    EXPECT_FALSE(wizard->nextButton()->isEnabled()) << "nothing chosen";
    EXPECT_EQ(wizard->nextButton()->toolTip(), QStringLiteral("Choose a processor first."));
    checkRow(QStringLiteral("K-1"));
    EXPECT_EQ(model().processorSerial(), QStringLiteral("K-1"));
    EXPECT_TRUE(wizard->nextButton()->isEnabled());
    EXPECT_TRUE(wizard->nextButton()->toolTip().isEmpty());
    picture(QStringLiteral("selection_processors"));


    // Taken before pairing starts, so the comparison after Finish covers every undo step that the
    // pairing, its result and the closing click could add.
    const int stepsBefore = engine->editingContext().undoManager()->baseStack()->count();
    click(wizard->nextButton());
    ASSERT_EQ(wizard->currentPageId(), Progress);
    BrevanPairingProgressPage* progress = wizard->progress;
    EXPECT_EQ(title(progress->header()), QStringLiteral("Connecting Processor (K-1)"));
    // The first text is there before the proxy has sent any state.
    EXPECT_EQ(subtitle(progress->header()), QStringLiteral("Waiting for controller to be ready"));
    ASSERT_TRUE(waitFor([this] { return !lastRequest().isEmpty(); }));
    // The whole line is compared, which also fixes the order of the fields. The password is empty
    // because this type is confirmed with a button on the device.
    EXPECT_EQ(lastRequest(), QByteArray("{\"id\":4,\"otp\":\"\",\"serial\":\"K-1\"}"));

    // Each state has to change the subtitle, and the picture belongs to the button press alone: it
    // appears with ConfirmPhysAccess and is gone again with PerformPairing.
    struct Step
    {
        Narv::State state;
        const char* subtitle;
        bool picture;
    } steps[] = {
        {Narv::ConnectVoqServer, "Establishing connection to processor", false},
        {Narv::ConfirmPhysAccess, "Press button on processor to connect", true},
        {Narv::PerformPairing,
         "Generating required certificates for secure communications. This could take a while", false},
    };
    for (const Step& step : steps) {
        proxy.sendState(step.state);
        ASSERT_TRUE(waitFor([&] { return subtitle(progress->header()) == QString::fromLatin1(step.subtitle); }))
            << step.subtitle;
        EXPECT_EQ(progress->imageView()->isVisible(), step.picture) << step.subtitle;
        if (step.picture)
            picture(QStringLiteral("progress_press_button"));
    }

    const NarvPairingInfo pairing = narv_test::testPairing("K-1");
    // The pairing data and the result are two messages, sent in this order from the same pairing,
    // so the data is there when the result ends the attempt.
    proxy.sendPairingInfo(pairing);
    proxy.sendPairingResult(NarvPairingResult(pairing));
    ASSERT_TRUE(finishReached());
    EXPECT_EQ(wizard->finish->header()->titleLabel()->text(), QStringLiteral("Processor (K-1)"));
    EXPECT_EQ(subtitle(wizard->finish->header()), QStringLiteral("Connection established successfully"));
    EXPECT_TRUE(wizard->finishButton()->isEnabled());
    picture(QStringLiteral("result_success"));
    // The pairing is stored while the result page is still shown, before Finish is clicked.
    EXPECT_EQ(storedPairing(), "K-1 | FAKE0001 | credentials");

    click(wizard->finishButton());
    EXPECT_EQ(wizard->currentPageId(), Overview);
    QUndoStack* stack = engine->editingContext().undoManager()->baseStack();
    ASSERT_EQ(stack->count(), stepsBefore + 1) << "one undoable step";
    EXPECT_EQ(stack->undoText(), QStringLiteral("Set Brevan Processor Pairing"));
    // One undo takes back the serial, the controller and the credentials together, and one redo
    // restores all three. A pairing stored as several edits would be left half undone here.
    stack->undo();
    EXPECT_EQ(storedPairing(), " |  | no credentials");
    stack->redo();
    EXPECT_EQ(storedPairing(), "K-1 | FAKE0001 | credentials");
}

// Return in the password's one field is Next: with five digits the page stays and sends
// nothing, with six it goes on and sends them. It did nothing at all: only a click on Next
// went on.
TEST_F(ProcessorWizardTest, ReturnInThePasswordGoesOnAsNextDoes)
{
    // A Tolm hub is used because it is the type that leads to the password page.
    openSelection({processor("T-3", Narv::TolmHub, "10.0.0.13")});
    checkRow(QStringLiteral("T-3"));
    click(wizard->nextButton());
    ASSERT_EQ(wizard->currentPageId(), Password);
    QLineEdit* field = wizard->password->passwordField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("01234"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(wizard->currentPageId(), Password) << "five digits are not a password";
    EXPECT_TRUE(lastRequest().isEmpty());
    // The field still holds "01234", so this one key completes "012345".
    QTest::keyClicks(field, QStringLiteral("5"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(wizard->currentPageId(), Progress);
    ASSERT_TRUE(waitFor([this] { return !lastRequest().isEmpty(); }));
    EXPECT_EQ(lastRequest(), QByteArray("{\"id\":4,\"otp\":\"012345\",\"serial\":\"T-3\"}"));
}

TEST_F(ProcessorWizardTest, ATolmHubAsksForSixDigitsAndAWrongPasswordEndsTheAttempt)
{
    openSelection({processor("T-2", Narv::TolmHub, "10.0.0.12")});
    checkRow(QStringLiteral("T-2"));
    click(wizard->nextButton());
    ASSERT_EQ(wizard->currentPageId(), Password);
    BrevanOneTimePasswordSelectionPage* page = wizard->password;
    EXPECT_EQ(title(page->header()), QStringLiteral("Connecting Processor (T-2)"));
    EXPECT_EQ(subtitle(page->header()), QStringLiteral("Enter one-time pairing password from Tolm App"));

    // Each row gives the keys typed, the text the field should then hold, and whether that is a
    // password. The field stops at six characters and drops letters, so "12a3b45c6" leaves
    // "123456". A plus sign does get into the field, so the page has to check for digits as well
    // as for length.
    struct Typed
    {
        const char* keys;
        const char* text;
        bool valid;
    } rows[] = {
        {"01234", "01234", false},        // five digits
        {"012345", "012345", true},       // a leading zero is a digit
        {"0123456", "012345", true},      // a seventh is not taken
        {"12a3b45c6", "123456", true},    // letters are not taken
        {"+12345", "+12345", false},      // a sign is not a digit
        {"999999", "999999", true},
    };
    for (const Typed& row : rows) {
        // Cleared each time because a field that already holds six characters takes no more keys.
        page->passwordField()->clear();
        page->passwordField()->setFocus();
        QTest::keyClicks(page->passwordField(), QString::fromLatin1(row.keys));
        EXPECT_EQ(page->oneTimePassword(), QString::fromLatin1(row.text)) << row.keys;
        EXPECT_EQ(page->isValid(), row.valid) << row.keys;
        EXPECT_EQ(wizard->nextButton()->isEnabled(), row.valid) << row.keys;
        // The subtitle says what the page waits for.
        EXPECT_EQ(wizard->nextButton()->toolTip(), row.valid ? QString() : subtitle(page->header())) << row.keys;
    }
    // The loop ended with "999999". The new password starts with a zero to show that it is sent as
    // text: as a number it would arrive as 12345.
    page->passwordField()->clear();
    QTest::keyClicks(page->passwordField(), QStringLiteral("012345"));
    picture(QStringLiteral("password"));
    click(wizard->nextButton());
    ASSERT_EQ(wizard->currentPageId(), Progress);
    ASSERT_TRUE(waitFor([this] { return !lastRequest().isEmpty(); }));
    EXPECT_EQ(lastRequest(), QByteArray("{\"id\":4,\"otp\":\"012345\",\"serial\":\"T-2\"}"));

    BrevanPairingProgressPage* progress = wizard->progress;
    // These waits look at the step and not the text, because the state travels over the connection
    // and the page changes a little later.
    proxy.sendState(Narv::PerformOtpValidation);
    ASSERT_TRUE(waitFor([&] { return progress->step() == BrevanPairingProgressPage::ValidatingPassword; }));
    EXPECT_EQ(subtitle(progress->header()), QStringLiteral("Validating one-time pairing password"));
    // SelectPairProc after the validation state is shown as a refused password. The helper stays
    // on the progress page, since only a pairing result ends the attempt.
    proxy.sendState(Narv::SelectPairProc);
    ASSERT_TRUE(waitFor([&] { return progress->step() == BrevanPairingProgressPage::InvalidPassword; }));
    EXPECT_EQ(subtitle(progress->header()), QStringLiteral("Invalid one-time pairing password"));

    // The proxy's words may carry markup; they are shown as they stand.
    proxy.sendPairingResult(
        NarvPairingResult(NarvPairingError{"T-2", QStringLiteral("<b>Wrong</b> one-time password")}));
    ASSERT_TRUE(finishReached());
    QLabel* message = wizard->finish->header()->subtitleLabel();
    EXPECT_EQ(message->text(), QStringLiteral("Unable to connect. <b>Wrong</b> one-time password"));
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    // After a failure the page is valid only with the controller online, which the selection step
    // has brought about here.
    EXPECT_TRUE(wizard->finishButton()->isEnabled()) << "the controller is still online";
    picture(QStringLiteral("result_wrong_password"));
    EXPECT_EQ(storedPairing(), " |  | no credentials") << "a failure stores nothing";

}

TEST_F(ProcessorWizardTest, TimeOutRefusalAndCancelEndTheAttemptWithoutAPairing)
{
    openSelection({processor("K-1", Narv::KessraProcessor, "10.0.0.11")});
    // One count for all the attempts below, compared at the very end, so none of them may leave an
    // undo step behind.
    const int stepsBefore = engine->editingContext().undoManager()->baseStack()->count();

    // The manager's own time-out, forced rather than waited for.
    checkRow(QStringLiteral("K-1"));
    click(wizard->nextButton());
    ASSERT_EQ(wizard->currentPageId(), Progress);
    // The timer is looked up among the manager's running ones by its interval, so a change of
    // PAIRING_TIMEOUT_MS is followed without touching the test.
    ASSERT_TRUE(narv_test::forceTimeout(narv_test::runningTimer(
        engine->integrationServices().brevanCommsManager(),
        BrevanProcessorIntegrationHelperModel::PAIRING_TIMEOUT_MS)));
    ASSERT_TRUE(finishReached());
    EXPECT_EQ(subtitle(wizard->finish->header()), QStringLiteral("Unable to connect. Pairing process timed out"));
    picture(QStringLiteral("result_timeout"));
    click(wizard->finishButton());
    ASSERT_EQ(wizard->currentPageId(), Overview);

    // Refused by the processor.
    openSelection({processor("K-1", Narv::KessraProcessor, "10.0.0.11")});
    checkRow(QStringLiteral("K-1"));
    click(wizard->nextButton());
    ASSERT_EQ(wizard->currentPageId(), Progress);
    ASSERT_TRUE(waitFor([this] { return !lastRequest().isEmpty(); }));
    // The result for K-9 is sent first on purpose. If it were accepted, the finish page would show
    // "not this one" and the text check below would fail.
    proxy.sendPairingResult(NarvPairingResult(NarvPairingError{"K-9", QStringLiteral("not this one")}));
    proxy.sendPairingResult(NarvPairingResult(NarvPairingError{"K-1", QStringLiteral("Pairing refused")}));
    ASSERT_TRUE(finishReached());
    EXPECT_EQ(subtitle(wizard->finish->header()), QStringLiteral("Unable to connect. Pairing refused"))
        << "a result for another processor is not shown";
    picture(QStringLiteral("result_refused"));
    click(wizard->finishButton());

    // Cancelled while it runs: back to the overview, and the late "cancelled" result of
    // the manager does not move the helper.
    openSelection({processor("K-1", Narv::KessraProcessor, "10.0.0.11")});
    checkRow(QStringLiteral("K-1"));
    click(wizard->nextButton());
    ASSERT_EQ(wizard->currentPageId(), Progress);
    // Going back to the overview makes the wizard stop the comms manager, which ends the attempt
    // on that side too.
    click(wizard->cancelButton());
    EXPECT_EQ(wizard->currentPageId(), Overview);
    // The progress page has to stop its animation when it is left, or the timer would go on
    // running behind the overview.
    EXPECT_FALSE(wizard->progress->animationTimer()->isActive());

    // Cancel on the selection page forgets the choice.
    openSelection({processor("K-1", Narv::KessraProcessor, "10.0.0.11")});
    checkRow(QStringLiteral("K-1"));
    EXPECT_EQ(model().processorSerial(), QStringLiteral("K-1"));
    click(wizard->cancelButton());
    // The project is unpaired, so going back to its stored serial leaves none. The check in the
    // list has to go as well, or the page would show a choice that the model no longer has.
    EXPECT_TRUE(model().processorSerial().isNull()) << "back to what the project stores";
    EXPECT_TRUE(wizard->selection->listModel()->checkedSerial().isNull());

    EXPECT_EQ(engine->editingContext().undoManager()->baseStack()->count(), stepsBefore);
    EXPECT_EQ(storedPairing(), " |  | no credentials");
}

// The page is valid after a success, or with the controller online. It is driven directly here,
// without being shown, so each change of either condition can be counted.
TEST_F(ProcessorWizardTest, AfterAFailureFinishNeedsTheController)
{
    BrevanPairingFinishPage* page = wizard->finish;
    QSignalSpy validity(page, &HelperPage::validityChanged);
    page->setResult(false, QStringLiteral("Unable to connect. x"));
    EXPECT_FALSE(page->isValid()) << "the controller is offline";
    EXPECT_EQ(page->invalidReason(), QStringLiteral("Vantix Control is not online: wait until it is online again to go on."));
    // Setting a failure on a page that holds no success changes nothing, so no signal is due. The
    // count then grows by one for each real change: success, failure, and the controller coming
    // online.
    EXPECT_EQ(validity.size(), 0) << "no change of success";
    page->setResult(true, QStringLiteral("Connection established successfully"));
    EXPECT_TRUE(page->isValid());
    EXPECT_TRUE(page->invalidReason().isEmpty());
    EXPECT_EQ(validity.size(), 1);
    page->setResult(false, QStringLiteral("Unable to connect. x"));
    EXPECT_EQ(validity.size(), 2);
    bringControllerOnline();
    EXPECT_EQ(validity.size(), 3) << "the controller's return is announced";
    EXPECT_TRUE(page->isValid());
}

TEST_F(ProcessorWizardTest, TheStoredProcessorOffTheProxysListIsNamedAsOffline)
{
    {
        Archive::EditContext context;
        auto config = Archive::edit<BrevanConfigData>(BrevanConfigData::OBJECT_ID);
        config->pairingData = QByteArrayLiteral("K-9");
        context.commit();
    }
    // The model read the stored serial when SetUp built the wizard, so it has to be told to read
    // it again after this direct edit.
    model().reloadProcessorSerial();
    openSelection({processor("K-1", Narv::KessraProcessor, "10.0.0.11")});
    // A stored serial is not yet a choice: nothing is checked in the list, so Next stays off and
    // asks for one.
    EXPECT_FALSE(wizard->nextButton()->isEnabled());
    EXPECT_EQ(wizard->nextButton()->toolTip(), QStringLiteral("Choose a processor first."));
    // K-9 has a row although the proxy does not report it, because it is the paired processor. It
    // can be checked, but Next stays disabled and its tooltip names the processor.
    checkRow(QStringLiteral("K-9"));
    ASSERT_EQ(wizard->selection->listModel()->checkedSerial(), QStringLiteral("K-9"));
    EXPECT_FALSE(wizard->nextButton()->isEnabled());
    EXPECT_EQ(wizard->nextButton()->toolTip(), QStringLiteral("Processor K-9 is offline: choose one that is online."));
    checkRow(QStringLiteral("K-1"));
    EXPECT_TRUE(wizard->nextButton()->isEnabled());
    EXPECT_TRUE(wizard->nextButton()->toolTip().isEmpty());
}

TEST_F(ProcessorWizardTest, AStoredPairingIsHandedToTheProxyWithoutPairingAgain)
{
    {
        Archive::EditContext context;
        auto config = Archive::edit<BrevanConfigData>(BrevanConfigData::OBJECT_ID);
        const NarvPairingInfo pairing = narv_test::testPairing("K-1");
        // The processor's serial, the credentials and the controller's serial all have to be
        // stored for the pairing to count as being in place. The last one matches the controller
        // that openProject adds.
        config->pairingData = pairing.processorSerial;
        NarvPairingCredentials::toJson(pairing.authentication, config->clientCredentials);
        config->pairedIdentity = QStringLiteral("FAKE0001");
        context.commit();
    }
    // A model of its own, created after the commit, so it reads the stored pairing when it is
    // built. The wizard's model was built while the project was still unpaired.
    BrevanProcessorIntegrationHelperModel model(engine->editingContext(), engine->integrationServices(),
                                                *engine->deviceServices().nodeController());
    EXPECT_EQ(model.processorSerial(), QStringLiteral("K-1"));
    EXPECT_EQ(model.controllerSerial(), QStringLiteral("FAKE0001"));
    connectToProxy();
    // The count is taken after the connection is open, so that the messages of opening it are left
    // out. Exactly one more may follow, the stored pairing, and no pairing request.
    const size_t before = proxy.receivedIds().size();
    EXPECT_EQ(model.startPairing(true, QString()), BrevanProcessorIntegrationHelperModel::PairingInPlace);
    ASSERT_TRUE(waitFor([&] { return proxy.receivedIds().size() == before + 1; }));
    EXPECT_EQ(proxy.receivedIds().back(), int(NarvProxyMessage::SetPairingInfo));

    // With no processor chosen, starting clears the project's pairing.
    const int steps = engine->editingContext().undoManager()->baseStack()->count();
    model.setProcessorSerial(QString());
    EXPECT_EQ(model.startPairing(true, QString()), BrevanProcessorIntegrationHelperModel::PairingInPlace);
    EXPECT_EQ(engine->editingContext().undoManager()->baseStack()->count(), steps + 1);
    // Clearing empties the serial and the credentials but leaves the paired controller's serial as
    // it was. It is one undo step, as a new pairing is.
    EXPECT_EQ(storedPairing(), " | FAKE0001 | no credentials");
}

TEST_F(ProcessorWizardTest, OnlineFlagsChangeSilentlyWhenTheChoiceChanges)
{
    connectToProxy();
    report({processor("K-1", Narv::KessraProcessor, "10.0.0.11")});
    QSignalSpy online(&model(), &BrevanProcessorIntegrationHelperModel::processorOnlineStatusChanged);
    model().setProcessorSerial(QStringLiteral("K-1"));
    EXPECT_TRUE(model().isProcessorOnline());
    // Goes back to the project's stored serial, which is empty, so no processor is online any
    // more. The caller changed the choice itself and gets no signal for it.
    model().reloadProcessorSerial();
    EXPECT_FALSE(model().isProcessorOnline());
    EXPECT_EQ(online.size(), 0);

    model().setProcessorSerial(QStringLiteral("K-1"));
    // Here the choice stays K-1 and the proxy's list changes under it, so the change is announced.
    report({});
    EXPECT_FALSE(model().isProcessorOnline());
    EXPECT_EQ(online.size(), 1) << "the proxy's list does announce it";

    // Ready without a wait for the controller starts no import.
    QSignalSpy imports(&model(), &BrevanProcessorIntegrationHelperModel::importCompleted);
    QSignalSpy states(&model(), &BrevanProcessorIntegrationHelperModel::stateChanged);
    proxy.sendState(Narv::Ready);
    // Waiting for the state to be handled comes first. Without it the two checks below would pass
    // simply because nothing had arrived yet.
    ASSERT_TRUE(waitFor([&] { return states.size() == 1; }));
    EXPECT_EQ(imports.size(), 0);
    EXPECT_NE(proxy.receivedIds().back(), int(NarvProxyMessage::ImportRequest));
}

TEST_F(ProcessorWizardTest, TheWaitForTheControllerStartsTheImportOrTimesOut)
{
    connectToProxy();
    QSignalSpy imports(&model(), &BrevanProcessorIntegrationHelperModel::importCompleted);
    // The timer is started by hand and stands for the wait for the controller; whether it is
    // running decides what Ready means to the model.
    model().controllerTimer()->start();
    ASSERT_TRUE(narv_test::forceTimeout(model().controllerTimer()));
    ASSERT_TRUE(waitFor([&] { return imports.size() == 1; }));
    // The time-out is reported as a failed import through the same signal that a finished import
    // uses, so a listener needs only one handler.
    EXPECT_EQ(imports.at(0).at(0).value<NarvImportResult>().errorMessage(),
              QStringLiteral("Timed out waiting for controller"));

    // The wait has ended with the time-out, so it is started again for the second way out.
    model().controllerTimer()->start();
    proxy.sendState(Narv::Ready);
    ASSERT_TRUE(waitFor([this] { return proxy.receivedIds().back() == int(NarvProxyMessage::ImportRequest); }))
        << "ready while waiting asks for the import";
    // The timer has to stop once the import is asked for, or it would later report a time-out for
    // a wait that is over.
    EXPECT_FALSE(model().controllerTimer()->isActive());
}

} // namespace
} // namespace brevan_processor_wizard_test
