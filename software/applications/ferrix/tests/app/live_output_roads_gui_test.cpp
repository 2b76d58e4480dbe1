// Live output as a user runs it from the main window, to the stand-in controller on
// loop-back: switched on through its helper, the simulation played to the fixtures, then the
// project closed or opened again while the output is live.
#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "appengine/simulation/simulation_controller.h"
#include "appengine/simulation/simulator_actions.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "comms/discovery_controller.h"
#include "comms/net_frame.h"
#include "comms/node_controller.h"
#include "controller_page_test_support.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "stand_in_controller_test_support.h"
#include "helper_gui_driver.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/live_output/enable_live_output_helper.h"
#include "korvel_widgets/app/korvel_app.h"
#include "main_window_test_support.h"
#include "models/live_output_manager.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "playback/output_live.h"
#include "playback/override_values.h"
#include "playback/playback_api.h"
#include "property_models/controller_property_model.h"
#include "property_models/engine_property_models.h"
#include "tests/app/controller_comms_gui_support.h"
#include "tests/app/running_app.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/password_edit_widget.h"
#include "widgets/util/helper/helper_login_widget.h"

namespace live_output_roads_gui_test {
namespace {

using comms_test::waitFor;
using controller_comms_gui_support::applyCommsSettings;
using controller_comms_gui_support::nodes;
using controller_page_test::isAt;
using running_app::app;
using running_app::engine;

// Full scale for override values; half of it, 0x8000, is the middle of the range, and full red is
// expected on the wire as the byte 255.
constexpr int32_t kFull = 0x10000;

// The static counter gives LIVE0001, LIVE0002 and so on within one process. gtest builds a new
// fixture object for each test, so each test's fake controller gets a serial of its own and can't
// be mistaken for one a former test left in the controller table.
QString nextSerial()
{
    static int count = 0;
    return QStringLiteral("LIVE%1").arg(++count, 4, 10, QLatin1Char('0'));
}

LiveOutputManager& manager()
{
    return *engine().deviceServices().liveOutputManager();
}

SimulationController& simulation()
{
    return *engine().simulationServices().simulationController();
}

class LiveOutputRoadsGuiTest : public ::testing::Test
{
protected:
    // The order matters: the project has to name the fake's serial and be saved before the fake
    // listens, the fake has to listen before its discovery port is handed to the settings, and the
    // session has to be up before the fake is said to run the open project. It ends with live
    // output ready but nobody logged in, which is where switchLiveOutputOn() starts.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("live.") + app().projectFileExtension());
        m_dialogs = std::make_unique<main_window_test::FileDialogsAnswered>(m_file);
        ASSERT_TRUE(app().onNewProject());
        // An RGB fixture on the first channels of the project's DMX universe, and the
        // project's controller the stand-in.
        ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60)}));
        running_app::deliverPosted();
        m_fixture = -1;
        // Keeps the id of the last instance iterated; with no instance it stays -1 and the
        // assertion below stops the set-up.
        for (auto it = Archive::iterate<FixtureInstance>(); it.advance();)
            m_fixture = int32_t(it->fixtureId);
        ASSERT_GE(m_fixture, 0);
        ASSERT_NE(main_window_test::patchToFirstDmxUniverse({m_fixture}), Archive::INVALID_OBJECT);
        {
            // The scope ends the edit context before the project is saved and opened again below.
            Archive::EditContext context;
            auto controller = Archive::edit<Controller>(0);
            ASSERT_TRUE(controller);
            controller->setKind(7);
            // Takes the serial from the fake's own key, so that the project's controller and the
            // node found by discovery are the same one.
            controller->setSerialNumber(m_fake.key().identifier(), 0);
            UsageTracker::commitWithUsage(context);
        }
        // A fatal assertion inside a called function returns only from that function; the macro
        // makes it end the set-up too.
        ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
        m_fake.addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
        ASSERT_TRUE(m_fake.listenForSessions() && m_fake.listenForDatagrams() && m_fake.listenForDiscovery());
        applyCommsSettings(m_fake.discoveryPort(), true);
        engine().workspaceServices().controllerPropertyModel()->refreshFromProject();
        helper_gui_driver::showWindowForPictures();
        // Waits for both ends: the application counts the node as connected and the fake holds a
        // session.
        ASSERT_TRUE(waitFor([&] { return nodes().isConnected(m_fake.key()) && m_fake.sessionCount() > 0; }, 10000));
        runTheOpenProject();
        ASSERT_TRUE(waitFor([&] { return manager().readiness() == LiveOutputManager::ReadyNotLoggedIn; }, 10000))
            << "readiness " << manager().readiness();
    }

    // gtest calls this after a fatal failure in SetUp() or the test body as well, so each step has
    // to cope with a half-made state: Stop is triggered only if enabled, and m_dialogs may still
    // be empty.
    void TearDown() override
    {
        PlaybackAPI::clearOverrides(0);
        if (QAction* stop = simulation().actions().action(SimulatorActions::Stop); stop->isEnabled())
            stop->trigger();
        manager().liveOutputAction->setChecked(false);
        applyCommsSettings(9, false);
        m_fake.closeSessions();
        waitFor([&] { return !nodes().isConnected(m_fake.key()); }, 10000);
        // Marked unmodified first, so that closing has no unsaved changes to ask about; the dialog
        // answers are dropped only after the close.
        app().setProjectModified(false);
        app().canCloseProject();
        running_app::deliverPosted();
        m_dialogs.reset();
    }

    void runTheOpenProject() { controller_page_test::standInRunsTheOpenProject(m_fake); }

    // Finds the button by the action it shows, not by name. Hidden buttons are passed over, and
    // the result is null if none is visible, which the caller has to check.
    static QToolButton* windowButton(QAction* action)
    {
        for (QToolButton* button : app().mainWindow()->findChildren<QToolButton*>()) {
            if (button->defaultAction() == action && button->isVisible())
                return button;
        }
        return nullptr;
    }

    // Live Output clicked on the tool bar, the helper walked: the login, then Finish.
    void switchLiveOutputOn()
    {
        QToolButton* button = windowButton(manager().liveOutputAction);
        ASSERT_NE(button, nullptr);
        // The assertions in the helper's lambda return only from the lambda. This flag stays false
        // if one of them fails, and the check after the drive then ends the function.
        bool finished = false;
        EXPECT_TRUE(helper_gui_driver::driveWhenShown<EnableLiveOutputHelper>(
            [&] { QTest::mouseClick(button, Qt::LeftButton); }, [&](EnableLiveOutputHelper& helper) {
                ASSERT_TRUE(isAt(helper, EnableOutputHelper::LOGIN_PAGE));
                HelperLoginWidget* login = helper.loginPage()->loginWidget();
                QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
                QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
                QTest::keyClick(login->passwordWidget()->lineEdit(), Qt::Key_Return);
                ASSERT_TRUE(waitFor([&] { return isAt(helper, EnableOutputHelper::FINISH_PAGE); }, 10000));
                QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
                finished = !helper.isVisible();
            }));
        ASSERT_TRUE(finished);
        ASSERT_TRUE(manager().liveOutputAction->isChecked());
        ASSERT_EQ(manager().mode(), LiveOutputManager::LiveOutput);
    }

    // Counts since the fake was made, not since the last call; callers keep an earlier count and
    // compare against it.
    qsizetype liveFrameCount() const
    {
        qsizetype count = 0;
        for (const QByteArray& frame : m_fake.receivedFrames())
            count += NetFrame::isKind(frame, NetMessage::LIVE_OUTPUT) ? 1 : 0;
        return count;
    }
    // Whether a live-output frame after the first `after` carries the level on the
    // fixture's first channel.
    bool liveFrameCarries(qsizetype after, uint8_t level) const
    {
        const int offset = 28 + LiveOutputRecord::levelOffset(UniverseAddress::Dmx);
        qsizetype seen = 0;
        for (const QByteArray& frame : m_fake.receivedFrames()) {
            // The counter moves only for live-output frames, because the kind is tested first.
            // With `after` at 2, the frames seen as 0 and 1 are skipped and the third is the first
            // one examined.
            if (!NetFrame::isKind(frame, NetMessage::LIVE_OUTPUT) || seen++ < after)
                continue;
            // Fixture id 0 reads 10 bytes past the offset, id 1 reads 20 past it.
            const int channel = offset + 10 * (m_fixture + 1);
            // The size is tested before the byte is read, and the cast is needed because a plain
            // char may be signed, where 255 would compare as -1.
            if (frame.size() > channel && uint8_t(frame[channel]) == level)
                return true;
        }
        return false;
    }

    // The project's fixture lit red through an override while the simulation plays.
    void lightTheFixtureRed()
    {
        OverrideValues red;
        red.intensity = kFull;
        red.red = kFull;
        red.colourTemperature = kFull / 2;
        // The override stays in force until TearDown() clears it.
        PlaybackAPI::setFixtureOverride(m_fixture, red);
        PlaybackAPI::waitForEngine();
        PlaybackAPI::waitForEngine();
    }

    QTemporaryDir m_dir;
    QString m_file;
    // Held by pointer because it needs m_file, which is known only in SetUp().
    std::unique_ptr<main_window_test::FileDialogsAnswered> m_dialogs;
    FakeController m_fake{QStringLiteral("VGK"), nextSerial()};
    int32_t m_fixture = -1;
};

// Live output on, the simulation played: the stand-in receives the levels the engine plays.
// Closed with File > Close while live, the output goes off (the controller released, the
// toggle unchecked) and the simulation with it; opened again, the project is neither live
// nor simulated until the user says so.
TEST_F(LiveOutputRoadsGuiTest, ClosingTheProjectWhileLiveEndsTheOutputAndTheSimulation)
{
    ASSERT_NO_FATAL_FAILURE(switchLiveOutputOn());
    ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Play));
    ASSERT_TRUE(simulation().projectSimulationInForce());
    // Counted before the fixture is lit, so that only frames received from here on can satisfy the
    // wait.
    const qsizetype before = liveFrameCount();
    lightTheFixtureRed();
    // Its red channel full.
    EXPECT_TRUE(waitFor([&] { return liveFrameCarries(before, 255); }, 10000))
        << "the stand-in receives the red the simulation plays";

    // Counted just before the close; the release looked for below must come on top of these
    // frames.
    const qsizetype live = liveFrameCount();
    KorvelApp::closeAction->trigger();
    running_app::deliverPosted();
    ASSERT_EQ(app().project(), nullptr);
    EXPECT_FALSE(manager().liveOutputAction->isChecked());
    EXPECT_EQ(manager().mode(), LiveOutputManager::None);
    EXPECT_FALSE(OutputLive::hasReceiver()) << "the engine's records go nowhere";
    EXPECT_FALSE(simulation().simulatedTime().isRunning());
    // The controller is told to let go of the live output.
    EXPECT_TRUE(waitFor([&] {
        const QList<QByteArray>& frames = m_fake.receivedFrames();
        for (qsizetype i = frames.size() - 1; i >= 0; --i) {
            // Searching from the back, the newest live-output frame alone decides. It counts as
            // the release if it is 30 bytes long with 0xFF at byte 28; if it still carries levels
            // the wait goes on.
            if (NetFrame::isKind(frames[i], NetMessage::LIVE_OUTPUT))
                return liveFrameCount() > live && frames[i].size() == 30 && uint8_t(frames[i][28]) == 0xFF;
        }
        return false;
    }, 10000)) << "no release of the live output";

    // The open action asks for a file again, so the answer has to be in place before it is
    // triggered.
    m_dialogs->answerOnceMore(m_file);
    KorvelApp::openAction->trigger();
    running_app::deliverPosted();
    ASSERT_NE(app().project(), nullptr);
    // Reopening must not bring back the live state the project was closed in.
    EXPECT_FALSE(manager().liveOutputAction->isChecked());
    EXPECT_EQ(manager().mode(), LiveOutputManager::None);
    QAction* play = simulation().actions().action(SimulatorActions::Play);
    EXPECT_TRUE(play->isVisible() && play->isEnabled()) << "stopped, Play in front";
    EXPECT_FALSE(simulation().actions().action(SimulatorActions::Stop)->isEnabled());
    EXPECT_FALSE(simulation().simulatedTime().isRunning());
    EXPECT_FALSE(OutputLive::hasReceiver());
}

} // namespace
} // namespace live_output_roads_gui_test
