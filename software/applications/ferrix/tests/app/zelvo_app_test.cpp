/*
 * Checks the one application object that the tests share through running_app::app(): the state its
 * launch leaves behind, the order of its change-routing table, the crash record and its handling
 * of custom events. Events are either sent directly, which yields the handler's result at once, or
 * posted and then delivered with sendPostedEvents, so no test runs an event loop. Because the
 * object outlives each test, whatever a test changes in it has to be put back before the test
 * ends.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTimer>

#include <thread>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/developer_mode.h"
#include "appengine/flavour_definition.h"
#include "appengine/zelvo_app_events.h"
#include "os/crash/crash_client.h"
#include "os/crash/shared_client_info.h"
#include "tests/app/running_app.h"
#include "widgets/rebuild_progress_action.h"

namespace zelvo_app_test {
namespace {

using running_app::app;

} // namespace

TEST(ZelvoApp, LaunchRunsBeforeAnythingElseAndBuildsTheEngine)
{
    ASSERT_NE(ZelvoApp::applicationInstance, nullptr);
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Orvane Dederuva"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Vantix"));
    EXPECT_TRUE(app().isLaunched());
    ASSERT_NE(app().engine(), nullptr);
    EXPECT_EQ(app().engine()->application(), &app());
    EXPECT_EQ(&app().engine()->flavour(), &app().flavour());
    // The canonical form is compared because the current directory is reported with symbolic links
    // resolved, while applicationDirPath may still contain them.
    EXPECT_EQ(QDir::currentPath(), QDir(QCoreApplication::applicationDirPath()).canonicalPath());
    EXPECT_NE(app().recentFiles(), nullptr);
    // The launch ends by showing the main window, before any project is opened.
    ASSERT_NE(app().mainWindow(), nullptr);
    EXPECT_EQ(ZelvoGui::mainWindow(), app().mainWindow());
    EXPECT_TRUE(app().mainWindow()->isVisible());
}

// Without the developer option the command line cannot choose another edition.
TEST(ZelvoApp, TheMakersEditionIsInForceWithoutDeveloperMode)
{
    EXPECT_FALSE(developerMode);
    EXPECT_TRUE(app().flavour().isMakerEdition());
    EXPECT_TRUE(app().language().isEmpty());
}

TEST(ZelvoApp, ChangesAreRoutedFromTheObjectsAndArraysOfTheTable)
{
    struct Row
    {
        Archive::ArrayId array;
        Archive::ObjectId object;
    };
    // Marks a row that covers a whole array: {15, A} expects only an array handler, while {19, 0}
    // names object 0 of array 19 and expects only an object handler.
    const Archive::ObjectId A = Archive::INVALID_OBJECT;
    const Row expected[] = {
        {19, 0},  {0, 2},   {0, 13},  {0, 17},  {0, 0},   {0, 15},  {0, 19},  {0, 23},  {0, 24},  {0, 25},
        {35, 13}, {35, 14}, {35, 12}, {37, 10}, {37, 34}, {15, A},  {51, A},  {2, A},   {3, A},   {4, A},
        {34, A},  {49, A},  {9, A},   {5, A},   {53, A},  {21, A},  {23, A},  {7, A},   {20, A},  {48, A},
        {8, A},   {45, A},  {6, A},   {50, A},  {14, A},  {30, A},  {47, A},  {46, A},  {52, A},
    };
    const QList<KorvelApp::TransponderRegistration>& list = app().transponderList();
    // An assertion, not an expectation: the loop runs to the list's size, so a list longer than
    // the 39 expected rows would index past the end of the array.
    ASSERT_EQ(list.size(), int(std::size(expected)));
    for (int i = 0; i < list.size(); ++i) {
        const auto& registration = list[i];
        EXPECT_EQ(registration.array, expected[i].array) << "row " << i + 1;
        EXPECT_EQ(registration.object, expected[i].object) << "row " << i + 1;
        EXPECT_EQ(registration.slotSignature, nullptr) << "row " << i + 1;
        const bool isArray = expected[i].object == A;
        EXPECT_EQ(bool(registration.arrayHandler), isArray) << "row " << i + 1;
        EXPECT_EQ(bool(registration.objectHandler), !isArray) << "row " << i + 1;
    }
    EXPECT_EQ(&app().transponderRegistrations(), &list);

    // Building them again replaces the list, never appends to it.
    app().initialiseTransponders();
    // Appending would give 78 rows here instead of 39.
    EXPECT_EQ(app().transponderList().size(), int(std::size(expected)));
}

TEST(ZelvoApp, LaunchFillsTheCrashInformation)
{
    const SharedClientInfo crash(crashReportingContext());
    ASSERT_TRUE(crash.isValid());
    EXPECT_EQ(crash.text(SharedClientInfo::Field::ApplicationName), QStringLiteral("Vantix"));
    EXPECT_EQ(crash.text(SharedClientInfo::Field::DisplayName), QStringLiteral("Orvane Vantix"));
    EXPECT_EQ(crash.magic(), 0x446F6C6Bu);
}

// The frame-array builder reports from its workers; the engine's rebuild indicator
// follows on the GUI thread.
TEST(ZelvoApp, QueueEventsOfTheBuilderReachTheRebuildIndicator)
{
    RebuildProgressAction* action = app().engine()->simulationServices().rebuildProgressAction();
    ASSERT_NE(action, nullptr);
    // The timer is found by type alone, so the search stops at the action's direct children and
    // cannot pick up one that belongs to a nested object.
    auto* showTimer = action->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(showTimer, nullptr);

    // postEvent may be called from any thread and takes ownership of the event, hence the new.
    // Joining the worker first guarantees that the event is queued before this thread delivers it.
    std::thread worker([] { QCoreApplication::postEvent(ZelvoApp::applicationInstance, new TimelineBuilder::QueueEvent(true)); });
    worker.join();
    QCoreApplication::sendPostedEvents(&app());
    EXPECT_TRUE(showTimer->isActive());

    // Nothing runs the event loop between the two events, so the second one has to stop a timer
    // that is still pending, and the action stays hidden.
    QCoreApplication::postEvent(&app(), new TimelineBuilder::QueueEvent(false));
    QCoreApplication::sendPostedEvents(&app());
    EXPECT_FALSE(showTimer->isActive());
    EXPECT_FALSE(action->isVisible());
}

TEST(ZelvoApp, SetProjectModifiedEventMarksTheProjectModified)
{
    QSignalSpy modified(&app(), &KorvelApp::projectModifiedChanged);
    QCoreApplication::postEvent(&app(), new SetProjectModifiedEvent);
    QCoreApplication::sendPostedEvents(&app());
    ASSERT_EQ(modified.count(), 1);
    EXPECT_TRUE(modified.first().first().toBool());
    // The modified flag belongs to the shared application and would otherwise carry over into
    // later tests.
    app().setProjectModified(false);
}

TEST(ZelvoApp, HelperEventsAreConsumedAndHoldTheProjectPageWhileAHelperIsOpen)
{
    ZelvoGui* window = app().mainWindow();
    ASSERT_NE(window, nullptr);
    // sendEvent does not take ownership, so these events can live on the stack, unlike the posted
    // ones.
    ShowHelperEvent show;
    HideHelperEvent hide;
    EXPECT_TRUE(QCoreApplication::sendEvent(&app(), &show));
    EXPECT_FALSE(window->projectPage()->isEnabled());
    EXPECT_TRUE(QCoreApplication::sendEvent(&app(), &hide));
    EXPECT_TRUE(window->projectPage()->isEnabled());
}

} // namespace zelvo_app_test
