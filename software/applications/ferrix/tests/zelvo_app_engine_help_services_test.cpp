// The application engine's tests of help, notifications, walkthroughs and the helper actions.
#include "zelvo_app_engine_test_support.h"

namespace zelvo_app_engine_test {

// The helper actions offer the project's own helpers only while it is open and follow the
// feature switches the engine recomputes from the project.
TEST_F(ActiveProjectTest, HelperActionsFollowTheOpenProjectAndItsFeatures)
{
    // Both pointers come from service groups of the same engine: the actions are what the user
    // sees, the manager holds the feature bits that decide part of it. They are asserted first
    // because the rest of the test dereferences them.
    HelperLaunchActions* actions = engine->helpServices().helperLaunchActions();
    GuiFeaturesManager* features = engine->workspaceServices().guiFeaturesManager();
    ASSERT_NE(actions, nullptr);
    ASSERT_NE(features, nullptr);
    using A = HelperLaunchActions;
    // Looks the action up again on each call, so it reports the present state. It dereferences the
    // result, so it must only get an index that has an action; 13, checked below, gives null.
    const auto visible = [actions](int index) { return actions->action(index)->isVisible(); };
    EXPECT_EQ(actions->action(A::ConfigureCanvas)->text(), QStringLiteral("Configure..."));
    EXPECT_EQ(actions->action(A::ConfigureSchedule)->text(), QStringLiteral("Configure Schedule..."));
    EXPECT_TRUE(actions->action(A::ProjectFeatures)->text().isEmpty());
    EXPECT_TRUE(actions->action(A::ConfigureOutputs)->toolTip().contains(QStringLiteral("lighting protocols")));
    EXPECT_EQ(actions->action(13), nullptr);
    EXPECT_FALSE(visible(A::ProjectProperties)) << "no project open";
    EXPECT_FALSE(visible(A::ConfigureIntegration));

    // One committed edit per call. The context has to exist before the object is edited, and the
    // change signal that the routes below listen for comes with the commit, so the visibility
    // checks can follow the call directly.
    const auto setState = [](GuiFeature feature, GuiFeatures::State state) {
        Archive::EditContext context;
        Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(int(feature), state);
        context.commit();
    };
    // Committed before activation and before a route exists, so the disabled bit seen after
    // activation can only come from the engine reading the project as it opens.
    setState(GuiFeature::Scheduling, GuiFeatures::Disabled);
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    EXPECT_TRUE(visible(A::ProjectProperties));
    EXPECT_TRUE(visible(A::ConfigureIntegration));
    EXPECT_TRUE(features->isDisabled(int(GuiFeature::Scheduling))) << "activation reads the features";

    // From here a commit that touches the features object calls the engine's handler, which
    // recomputes the switches and the visible actions. Both routes are locals and stay connected
    // through the deactivation at the end.
    Archive::ObjectTransponder featureRoute(GuiFeatures::ARRAY_ID, GuiFeatures::OBJECT_ID,
                                            [this](const Archive::ObjectChangeSignal& signal) {
                                                engine->onGuiFeaturesChanged(signal);
                                            });
    // Recorded uses live in a separate object, so they need their own route; the Layouts check
    // further down depends on it.
    Archive::ObjectTransponder usageRoute(GuiFeatureUsage::ARRAY_ID, GuiFeatureUsage::OBJECT_ID,
                                          [this](const Archive::ObjectChangeSignal& signal) {
                                              engine->onGuiFeatureUsageChanged(signal);
                                          });
    setState(GuiFeature::Scheduling, GuiFeatures::Auto);
    EXPECT_TRUE(visible(A::ConfigureSchedule));
    EXPECT_TRUE(visible(A::SetLocation));
    setState(GuiFeature::Scheduling, GuiFeatures::Disabled);
    EXPECT_FALSE(visible(A::ConfigureSchedule)) << "switching Scheduling off hides its actions at once";
    EXPECT_FALSE(visible(A::SetLocation));

    // Disabling Tags hides four actions, but returning to Auto shows only two of them again:
    // ConfigureTags and TagScenes. The way back is not the mirror of the way out.
    setState(GuiFeature::Tags, GuiFeatures::Disabled);
    for (int index : {A::ConfigureTags, A::TagScenesOfScenes, A::TagScenesOfSpaces, A::TagScenes})
        EXPECT_FALSE(visible(index)) << index;
    setState(GuiFeature::Tags, GuiFeatures::Auto);
    EXPECT_TRUE(visible(A::ConfigureTags));
    EXPECT_TRUE(visible(A::TagScenes));
    EXPECT_FALSE(visible(A::TagScenesOfScenes)) << "the scene and space tagging actions keep their state";
    EXPECT_FALSE(visible(A::TagScenesOfSpaces));

    setState(GuiFeature::Interactions, GuiFeatures::Disabled);
    EXPECT_FALSE(visible(A::ConfigureInteractions));
    setState(GuiFeature::Interactions, GuiFeatures::Enabled);
    EXPECT_TRUE(visible(A::ConfigureInteractions));

    // Shows the use is not there beforehand, so the true result after the next call is due to that
    // call alone.
    EXPECT_FALSE(features->isInUse(int(GuiFeature::Layouts)));
    UsageTracker::addGuiFeatureUse(int(GuiFeature::Layouts));
    EXPECT_TRUE(features->isInUse(int(GuiFeature::Layouts))) << "a commit that changes uses recomputes";

    // Scheduling was left Disabled and Interactions Enabled in the project. Both reading false
    // afterwards shows that the engine cleared its bits, not that the stored settings happen to
    // agree.
    engine->deactivateProject(progress);
    EXPECT_FALSE(visible(A::ProjectProperties));
    EXPECT_FALSE(visible(A::ConfigureIntegration));
    EXPECT_FALSE(features->isDisabled(int(GuiFeature::Scheduling))) << "no feature bits without a project";
    EXPECT_FALSE(features->isAvailable(int(GuiFeature::Interactions)));
}

namespace {

// The deployment's feed address for as long as it lives.
class DeploymentFeedAddress
{
public:
    // The address is written on construction, so the object must be declared before the engine
    // that reads it at its start.
    explicit DeploymentFeedAddress(const QString& address) { settings().setValue(KEY, address); }
    ~DeploymentFeedAddress() { settings().remove(KEY); }
    // A copy would remove the key in its own destructor while the first object still counts on it.
    DeploymentFeedAddress(const DeploymentFeedAddress&) = delete;
    DeploymentFeedAddress& operator=(const DeploymentFeedAddress&) = delete;

private:
    // QSettings cannot be copied; returning the temporary works through the guaranteed elision of
    // C++17. Each call opens the store anew, and instances for the same store within one process
    // see each other's changes.
    static QSettings settings()
    {
        return QSettings(QString(EditionConstants::organisationName), QString(EditionConstants::settingsSystemName));
    }
    static constexpr const char* KEY = "deployment/notificationFeedUrl";
};

} // namespace

TEST_F(ZelvoAppEngineTest, AtStartTheEngineReadsTheFeedAtTheDeploymentsAddressIntoItsNotifications)
{
    // Stored announcement state would alter the counts below. It is cleared here as well as at the
    // end because a failing ASSERT returns early and skips the last removal.
    QSettings().remove(QStringLiteral("Announcements"));
    // Every request gets the same reply: one release and one message. The version text "250.1"
    // must come back as SoftwareVersion(250, 1), and the two entries add two announcements.
    net_test::LoopbackHttpServer server([](net_test::ReceivedRequest& request) {
        request.respond(200, R"({"releases": [{"version": "250.1", "platforms": [{"os": "linux",
                                   "downloadpage": "https://example.test/250.1"}]}],
                                 "messages": [{"content": "<p>hello</p>", "title": "Hello", "version": {}}]})");
    });
    // The port is known only once the server runs, so the address is built after it. Destruction
    // runs the other way: the engine first, then the key, then the server.
    const DeploymentFeedAddress address(QStringLiteral("http://127.0.0.1:%1/vantix_notifications.json").arg(server.port()));
    {
        // The inner block ends the engine before the final settings removal, so nothing the engine
        // stores while it lives is left behind.
        ZelvoAppEngine engine(nullptr, unreadFlavour());
        ASSERT_NE(engine.helpServices().helpCenter(), nullptr);
        OnlineNotificationMonitor* monitor = engine.helpServices().notificationMonitor();
        // The download needs a running event loop. The wait spins it and returns as soon as the
        // action shows, or fails after 5000 milliseconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->action()->isVisible(); }, 5000));
        EXPECT_EQ(server.count(), 1) << "one download per run";
        EXPECT_EQ(monitor->availableReleases(), std::vector<SoftwareVersion>{SoftwareVersion(250, 1)});
        AnnouncementDatabase* announcements = engine.helpServices().announcementDatabase();
        // The installed release notes come first, from the start-up; then the feed's two.
        ASSERT_TRUE(engine.helpServices().aboutDocuments()->releaseNotes().isAvailable());
        // One installed release note plus two feed entries makes three. It is an ASSERT because
        // positions 0 and 2 are read next.
        ASSERT_EQ(announcements->count(), 3);
        EXPECT_EQ(announcements->at(0)->kind(), ReleaseNotesAnnouncement::KIND);
        EXPECT_TRUE(announcements->action()->isVisible());
        EXPECT_EQ(announcements->at(2)->title(), QStringLiteral("Hello"));
        engine.retranslate();
        EXPECT_EQ(monitor->action()->text(), QStringLiteral("New Release Available..."));
        EXPECT_EQ(engine.helpServices().helpCenter()->action()->text(), QStringLiteral("Help Center"));
    }
    QSettings().remove(QStringLiteral("Announcements"));
}

TEST_F(ZelvoAppEngineTest, ChoosingAWalkthroughClosesTheHelpCentreAndAsksTheEngineToStartIt)
{
    ZelvoAppEngine engine(nullptr, unreadFlavour());
    // The library gets one walkthrough that cannot be started and one that can, so a click can be
    // tested both ways.
    auto* unavailable = new walkthrough_test::SwitchableAvailability;
    unavailable->available = false;
    // Kept so that the id carried by the signal can be compared; the unavailable walkthrough gets
    // a random id that must not turn up.
    const QUuid chosen = QUuid::createUuid();
    engine.helpServices().walkthroughLibrary()->add(
        new walkthrough_test::FakeWalkthrough(QUuid::createUuid(), QStringLiteral("A closed door"), 1, 0, unavailable));
    engine.helpServices().walkthroughLibrary()->add(new walkthrough_test::FakeWalkthrough(chosen,
        QStringLiteral("Open door"), 1, 0));
    QWidget host;
    host.resize(700, 500);
    host.show();
    HelpCenterHelper helper(engine.helpServices(), &engine, &host, QString());
    helper.show();
    helper.showPage(HelpCenterHelper::WALKTHROUGHS_PAGE);
    QListView* view = helper.walkthroughsPage()->view();
    // Equal counts mean the page shows the library unfiltered, so the loop reaches both
    // walkthroughs added above if it needs to.
    ASSERT_EQ(view->model()->rowCount(), engine.helpServices().walkthroughLibrary()->rowCount());
    QSignalSpy activated(helper.walkthroughsPage(), &WalkthroughsPage::walkthroughActivated);
    // The order of the rows is not assumed. Disabled rows are clicked and must leave the dialog
    // open; the first enabled row closes it, which is why the loop stops there.
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        // Emitting the view's signal avoids mouse positions. The checks below rely on the page
        // having reacted by the time the emit returns.
        emit view->clicked(index);
        const bool enabled = index.flags() & Qt::ItemIsEnabled;
        if (!enabled) {
            EXPECT_TRUE(helper.isVisible()) << "an unavailable walkthrough does not react";
            continue;
        }
        ASSERT_EQ(activated.count(), 1);
        EXPECT_EQ(activated.at(0).at(0).toUuid(), chosen);
        EXPECT_FALSE(helper.isVisible()) << "the helper is accepted";
        EXPECT_EQ(helper.result(), QDialog::Accepted);
        break;
    }
    // Repeated outside the loop because a list without an enabled row would pass through it
    // without one signal being checked.
    EXPECT_EQ(activated.count(), 1);
    // The start waits for the dialog to close: it is a posted event.
    QCoreApplication::removePostedEvents(&engine, StartWalkthroughEvent::eventType());
}

} // namespace zelvo_app_engine_test
