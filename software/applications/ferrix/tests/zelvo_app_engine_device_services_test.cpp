// The application engine's tests of the controllers, the remote site and the patch.
#include "zelvo_app_engine_test_support.h"

#include <algorithm>

#include <QtTest/QSignalSpy>

#include "models/space_model.h"
#include "models/zelvo_application_models.h"

namespace zelvo_app_engine_test {

// Project data must not outlive the project in the controller object, which belongs to the engine
// and exists before the first activation and after the last deactivation.
TEST_F(ActiveProjectTest, TheDaliControllerIsUnboundWhenTheProjectCloses)
{
    // Declared before the handler, which keeps its address and calls back into it.
    ProgressRecord record;
    ProgressHandler progress(&ProgressRecord::onProgress, nullptr, &record);
    DaliController* dali = engine->deviceServices().daliController();
    ASSERT_NE(dali, nullptr);
    // The replies are wired up when the engine is built, before a project is open.
    EXPECT_TRUE(engine->deviceServices().nodeController()->hasDaliReplyHandler());
    engine->activateProject(project, projectFolder(), progress);
    dali->setInterface(3);
    EXPECT_NE(dali->ballastModel(3), nullptr);
    engine->deactivateProject(progress);
    // The test never resets the interface itself; deactivation has to do so, and with it the
    // ballast models and the online state go.
    EXPECT_EQ(dali->interfaceId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(dali->onlineState(), NoInterface);
    EXPECT_EQ(dali->ballastModel(3), nullptr);
}

// The engine keeps the universe models and the patch model in step with the project, the
// geometry cache hears of space changes before any other receiver, and deactivation
// empties them all.
TEST_F(ActiveProjectTest, UniverseAndPatchModelsAndTheGeometryCacheFollowTheProject)
{
    {
        // Committed before activation, so the space is part of the project when the models are
        // filled.
        Archive::EditContext context;
        auto* space = new Space();
        space->location = SpaceLocation(0, QPointF(10, 0));
        addNewObject(3, space);
        context.commit();
    }
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    // The project brings one universe of its own; the test has added none so far.
    EXPECT_EQ(engine->deviceServices().universeModel()->rowCount(), 1);
    EXPECT_EQ(engine->deviceServices().universeProxyModel()->sourceModel(), engine->deviceServices().universeModel());
    // Only the selection is changed; the patch model has to follow it by itself.
    engine->editingContext().selectionManager()->selectUniverse(1, SelectionManager::SelectExclusive);
    EXPECT_EQ(engine->deviceServices().patchModel()->universeId(), 1u);

    // Commits the new universe and routes the array's change signal to the engine's slot, so the
    // model grows through the engine and not by a reload.
    commitTo(Universe::ARRAY_ID, &ZelvoAppEngine::onUniverseArrayChanged,
             [] { addNewObject(2, new Universe(0, UniverseAddress(UniverseAddress::Sacn, 3))); });
    EXPECT_EQ(engine->deviceServices().universeModel()->rowCount(), 2);

    // The space lies at (10, 0), so its inner point (1, 1) is (11, 1) on the plan. This also asks
    // the cache about space 3 before the space is moved.
    EXPECT_EQ(engine->canvasServices().geometryCache()->toPlan(SpaceLocation(3, QPointF(1, 1))), QPointF(11, 1));
    // Starts as false and is set only when the patch model signals, so a signal that never comes
    // fails the check as well.
    bool cacheWasFresh = false;
    // Looks at the cache at the very moment the patch model speaks. If the engine told the patch
    // model first, the old entry would still be there and receivers would compute with the old
    // position.
    QObject::connect(engine->deviceServices().patchModel(), &PatchModel::patchChanged, engine.get(),
                     [&] { cacheWasFresh = !engine->canvasServices().geometryCache()->hasEntry(3); });
    QSignalSpy spaceRowChanged(engine->workspaceServices().applicationModels()->spaces(),
                               &QAbstractItemModel::dataChanged);
    // Position and colour change in one commit, to show that two changed fields do not announce
    // the row twice.
    commitTo(Space::ARRAY_ID, &ZelvoAppEngine::onSpaceArrayChanged, [] {
        auto space = Archive::edit<Space>(3);
        space->location.position = QPointF(20, 0);
        space->colour = 0xFF00FF00u;
    });
    EXPECT_TRUE(cacheWasFresh) << "the patch model heard of the change after the cache dropped the entry";
    // The list announces a changed space over all its roles once per commit; the colour
    // column may follow on its own.
    const auto wholeRowAnnouncements = std::count_if(spaceRowChanged.begin(), spaceRowChanged.end(),
                                                     [](const QList<QVariant>& args) {
                                                         // The third argument of dataChanged holds the roles,
                                                         // and an empty list stands for all of them. Signals
                                                         // that name roles are left out of the count.
                                                         return args.at(2).value<QList<int>>().isEmpty();
                                                     });
    EXPECT_EQ(wholeRowAnnouncements, 1);
    // With the space at (20, 0) the same inner point is now (21, 1); a stale entry would still
    // give 11.
    EXPECT_EQ(engine->canvasServices().geometryCache()->toPlan(SpaceLocation(3, QPointF(1, 1))), QPointF(21, 1));

    QSignalSpy universeChanged(engine->deviceServices().patchModel(), &PatchModel::universeChanged);
    engine->deactivateProject(progress);
    ASSERT_EQ(universeChanged.count(), 1);
    // The model announces the invalid id, so its receivers learn that no universe is shown any
    // longer.
    EXPECT_EQ(universeChanged[0][0].toUInt(), Archive::INVALID_OBJECT);
    EXPECT_EQ(engine->deviceServices().universeModel()->rowCount(), 0);
    EXPECT_FALSE(engine->canvasServices().geometryCache()->hasEntry(3));
}

// Gives the project a remote site without a login. It does not activate the project: each test
// first sets the feature or takes its spies and then activates, as activation is where the facade
// reads the project.
class CloudFacadeTest : public ActiveProjectTest
{
protected:
    void SetUp() override
    {
        // Has to run first, as the edits below need the project that it sets up.
        ActiveProjectTest::SetUp();
        Archive::EditContext context;
        auto properties = Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID);
        properties->cloudOrigin = QStringLiteral("portal.test");
        properties->cloudApiDomain = QStringLiteral("cloud.test");
        properties->cloudSiteId = QStringLiteral("s1");
        // The object has a fixed id, so it is added only if the project does not hold one yet.
        if (!Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID)) {
            Archive::ObjectId id = ProjectCloudConnection::OBJECT_ID;
            auto added = Archive::ObjectPtr<ProjectCloudConnection>::fromNewObject(new ProjectCloudConnection());
            Archive::add(ProjectCloudConnection::ARRAY_ID, id, added);
        }
        context.commit();
    }

    // No transponder carries this change to the engine, so it has to be made before
    // activateProject() to take effect.
    void setFeature(GuiFeatures::State state)
    {
        Archive::EditContext context;
        Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(ZelvoCloudFacade::REMOTE_SITE_FEATURE, state);
        context.commit();
    }

    // Replaces the project's connection, routing the change to the engine as the
    // application's transponders do.
    void replaceConnection(std::unique_ptr<CloudConnection> connection)
    {
        // Has to exist and be connected before the commit, which is what sends the signal. It dies
        // on return, so each call routes exactly its own change.
        Archive::ObjectTransponder transponder(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID);
        QObject::connect(&transponder, &Archive::ObjectTransponder::objectChanged, engine.get(),
                         [this](const Archive::ObjectChangeSignal& signal) {
                             engine->onProjectCloudConnectionChanged(signal);
                         });
        Archive::EditContext context;
        Archive::edit<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID)->connection =
            shareCloudConnection(std::move(connection));
        context.commit();
    }

    // Icons cannot be compared with each other, so their pixels at one fixed size are.
    static QImage imageOf(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

    ProgressRecord record;
    ProgressHandler progress{&ProgressRecord::onProgress, nullptr, &record};
};

TEST_F(CloudFacadeTest, WithTheFeatureOffTheActionIsHiddenAndNoConnectionIsLoaded)
{
    setFeature(GuiFeatures::Disabled);
    ZelvoCloudFacade* facade = engine->deviceServices().cloudFacade();
    // Taken before activation, so that signals sent during it count.
    QSignalSpy connected(facade, &ZelvoCloudFacade::connectedToSiteChanged);
    engine->activateProject(project, projectFolder(), progress);
    EXPECT_FALSE(facade->action()->isVisible());
    EXPECT_FALSE(facade->action()->isEnabled());
    EXPECT_EQ(facade->connection(), nullptr);
    EXPECT_FALSE(facade->isConnectedToSite());
    EXPECT_EQ(connected.count(), 0);

    engine->deactivateProject(progress);
    // One signal in total: none on activation, one on deactivation. Receivers therefore cannot
    // take a false as proof that a site was connected before.
    ASSERT_EQ(connected.count(), 1) << "deactivation reports the site gone even when there was none";
    EXPECT_FALSE(connected[0][0].toBool());
}

TEST_F(CloudFacadeTest, ASiteWithoutLoginIsNotAuthenticatedAndChangesReplaceTheConnection)
{
    setFeature(GuiFeatures::Enabled);
    ZelvoCloudFacade* facade = engine->deviceServices().cloudFacade();
    EXPECT_EQ(facade->action()->text(), QStringLiteral("Configure remote site..."));
    QSignalSpy connected(facade, &ZelvoCloudFacade::connectedToSiteChanged);
    engine->activateProject(project, projectFolder(), progress);

    EXPECT_TRUE(facade->action()->isVisible());
    EXPECT_TRUE(facade->action()->isEnabled());
    ASSERT_NE(facade->connection(), nullptr);
    EXPECT_EQ(facade->connection()->originDomain(), QByteArray("portal.test"));
    EXPECT_EQ(facade->connection()->apiDomain(), QStringLiteral("cloud.test"));
    EXPECT_EQ(facade->connection()->siteId(), QStringLiteral("s1"));
    // Without a login nothing is looked up at the site, though the connection itself exists.
    EXPECT_EQ(facade->discovery(), nullptr);
    EXPECT_FALSE(facade->isConnectedToSite());
    // Activation with a loaded connection reports its state once, even when that state is "not
    // connected".
    ASSERT_EQ(connected.count(), 1);
    EXPECT_FALSE(connected[0][0].toBool());
    EXPECT_EQ(imageOf(facade->action()->icon()), imageOf(ZelvoAppTheme::icon(QStringLiteral("cloud_not_authenticated"))));
    // Guards the comparison above: if both names gave the same picture, for example an empty one,
    // equality alone would prove nothing.
    EXPECT_NE(imageOf(facade->action()->icon()), imageOf(ZelvoAppTheme::icon(QStringLiteral("cloud_not_configured"))));
    // The project's object holds the facade's connection; nothing of it is saved.
    const auto stored = Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID);
    ASSERT_TRUE(stored);
    // The same object, not an equal copy.
    EXPECT_EQ(stored->connection, facade->connection());
    EXPECT_EQ(facade->siteName(QStringLiteral("s1")), QStringLiteral("Remote Site")) << "the site has no name yet";

    // A change that stays unconnected emits nothing and leaves the facade a clone of its own.
    auto named = std::make_unique<CloudConnection>();
    // A different id and a name, so that the two siteName() calls below can tell the new
    // connection from the old.
    named->setSite(QStringLiteral("s2"), QStringLiteral("Lobby"));
    replaceConnection(std::move(named));
    ASSERT_NE(facade->connection(), nullptr);
    EXPECT_EQ(facade->siteName(QStringLiteral("s2")), QStringLiteral("Lobby"));
    // The former site is unknown to the new connection and falls back to the general name.
    EXPECT_EQ(facade->siteName(QStringLiteral("s1")), QStringLiteral("Remote Site"));
    EXPECT_EQ(connected.count(), 1);

    // No site: not configured.
    replaceConnection(std::make_unique<CloudConnection>());
    // A default connection has no site id, which makes the icon change from "not authenticated" to
    // "not configured".
    EXPECT_EQ(imageOf(facade->action()->icon()), imageOf(ZelvoAppTheme::icon(QStringLiteral("cloud_not_configured"))));

    engine->deactivateProject(progress);
    EXPECT_EQ(facade->connection(), nullptr);
    // One signal from activation and one from deactivation; the two replacements in between added
    // none.
    ASSERT_EQ(connected.count(), 2);
    EXPECT_FALSE(connected[1][0].toBool());
}

// The controller page offers the facade's own action as its remote-site action, shown and
// enabled exactly while the remote-site feature is on.
TEST_F(CloudFacadeTest, TheControllerModelsRemoteSiteActionIsTheFacadesAction)
{
    ZelvoCloudFacade* facade = engine->deviceServices().cloudFacade();
    // Taken once, before any project is open. Both passes of the loop check this same action, so
    // it has to be updated and not exchanged.
    QAction* action = engine->workspaceServices().controllerPropertyModel()->action(
        ControllerPropertyModel::RemoteSite);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action, facade->action());
    // The order matters: switching off comes second, so the action has to lose what the first
    // project gave it.
    for (const GuiFeatures::State state : {GuiFeatures::Enabled, GuiFeatures::Disabled}) {
        setFeature(state);
        engine->activateProject(project, projectFolder(), progress);
        EXPECT_EQ(action->isVisible(), state == GuiFeatures::Enabled);
        EXPECT_EQ(action->isEnabled(), state == GuiFeatures::Enabled);
        // Closes the project within the pass, so that the next activation reads the feature's new
        // state.
        engine->deactivateProject(progress);
    }
}

TEST_F(CloudFacadeTest, TheTransferPreferenceDefaultsToTrue)
{
    ZelvoCloudFacade* facade = engine->deviceServices().cloudFacade();
    EXPECT_TRUE(facade->transferProjectAfterUpload());
    facade->setTransferProjectAfterUpload(false);
    EXPECT_FALSE(facade->transferProjectAfterUpload());
    // Sets it back, so both directions are checked and the preference ends as it began.
    facade->setTransferProjectAfterUpload(true);
    EXPECT_TRUE(facade->transferProjectAfterUpload());
}

// Follows two models through a whole project: the list of direct addresses, which comes from the
// project, and the list of devices, which joins controller records with the name of the project's
// site.
TEST_F(CloudFacadeTest, TheCommissioningModelsFollowTheControllerTableTheSiteAndTheProjectsAddresses)
{
    setFeature(GuiFeatures::Enabled);
    {
        Archive::EditContext context;
        auto addresses = Archive::edit<DirectConnectAddresses>(DirectConnectAddresses::OBJECT_ID);
        ASSERT_TRUE(addresses) << "the project defaults hold the list";
        addresses->add(QStringLiteral("10.0.0.20"));
        addresses->add(QStringLiteral("10.0.0.100"));
        context.commit();
    }
    engine->activateProject(project, projectFolder(), progress);
    DirectConnectAddressesModel* addresses = engine->deviceServices().directConnectAddressesModel();
    ASSERT_EQ(addresses->rowCount(), 2);
    // The address added last stands in row 0, so rows do not follow the order of adding; a lookup
    // by row has to go through the model.
    EXPECT_EQ(addresses->index(0, 0).data(DirectConnectAddressesModel::AddressRole).toString(),
              QStringLiteral("10.0.0.100"));
    {
        // Routes the change to the engine in the same way as replaceConnection(), with a
        // transponder that lives only for this block.
        Archive::ObjectTransponder transponder(DirectConnectAddresses::ARRAY_ID, DirectConnectAddresses::OBJECT_ID);
        QObject::connect(&transponder, &Archive::ObjectTransponder::objectChanged, engine.get(),
                         [this](const Archive::ObjectChangeSignal& signal) {
                             engine->onDirectConnectAddressesChanged(signal);
                         });
        Archive::EditContext context;
        Archive::edit<DirectConnectAddresses>(DirectConnectAddresses::OBJECT_ID)->remove(QStringLiteral("10.0.0.100"));
        context.commit();
    }
    // The first row is gone and the other address has moved up.
    ASSERT_EQ(addresses->rowCount(), 1);
    EXPECT_EQ(addresses->index(0, 0).data(DirectConnectAddressesModel::AddressRole).toString(), QStringLiteral("10.0.0.20"));

    // A controller that only the remote site reports, of the project's site and of another.
    auto named = std::make_unique<CloudConnection>();
    // From here on s2 is the project's site and has a name; s9 stays foreign to it.
    named->setSite(QStringLiteral("s2"), QStringLiteral("Lobby"));
    replaceConnection(std::move(named));
    DiscoveredDevicesModel* devices = engine->deviceServices().discoveredDevicesModel();
    for (const QString& site : {QStringLiteral("s2"), QStringLiteral("s9")})
        engine->deviceServices().nodeController()->onRemoteSiteNodeAdded(NodeKey::ownModel(7, site), 0,
                                                                         SoftwareVersion(), 0,
                                                        RemoteSiteNodeRecord{site, QStringLiteral("Roof"), {}, 1, 0});
    // Both records have the number 7 and differ only in their site. The site is part of the key,
    // so they are two devices and not one updated twice.
    ASSERT_EQ(devices->rowCount(), 2);
    // Only the project's own site can be named; the device of s9 gets the general name.
    EXPECT_EQ(devices->index(0, 7).data().toString(), QStringLiteral("Lobby"));
    EXPECT_EQ(devices->index(1, 7).data().toString(), QStringLiteral("Remote Site"));
    // The device's name is followed by its site id, so devices called alike at different sites can
    // be told apart.
    EXPECT_EQ(devices->index(0, 0).data().toString(), QStringLiteral("Roof (s2)"));
    EXPECT_TRUE(devices->index(0, 0).data(DiscoveredDevicesModel::OnlineRole).toBool());

    engine->deactivateProject(progress);
    // The addresses belong to the project and leave the model with it.
    EXPECT_EQ(addresses->rowCount(), 0);
}

// --- Release feed, notifications and help ------------------------------------------------------

} // namespace zelvo_app_engine_test
