/*
 * Runs a real application engine on a small stored project and checks the list models it serves.
 * Activation fills the lists from the archive, array change signals handed to the engine's
 * handlers keep them current, and deactivation empties them. The fixture commits its objects
 * before it builds the engine, and the tests that need a filled list call activate() themselves.
 * Since the tests stand in for the application, they attach an ArrayTransponder around a commit
 * and, where the model waits for the end of the edit, call onArchiveEdited() after it. Edits made
 * through a model go onto the engine's undo stack, which the tests also drive.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtGui/QUndoStack>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QMessageBox>

#include "appengine/orvane_flavour_definition.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine_test_support.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "appengine/plan/space_meta_data_source.h"
#include "core/progress_handler.h"
#include "groups/space.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "appengine/usage_tracker.h"
#include "models/zelvo_application_models.h"
#include "interactions/interaction_binding.h"
#include "models/interaction_binding_model.h"
#include "models/scene_models.h"
#include "ru_dev/models/tag_filter_models.h"
#include "ru_dev/models/tag_model.h"
#include "playback/engine_events.h"
#include "scenes/scene.h"
#include "tags/tag_set_kinds.h"
#include "groups/group.h"
#include "models/fixture_model_model.h"
#include "models/group_membership_model.h"
#include "models/space_model.h"
#include "models/zelvo_group_models.h"
#include "output/fixture_model.h"
#include "models/zelvo_item_colour_model.h"
#include "models/zelvo_item_models.h"
#include "models/zelvo_kinet_power_supply_model.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/kinet_power_supply.h"
#include "output/media_clip.h"
#include "output/universe.h"
#include "project/project_defaults.h"
#include "project/zelvo_project.h"
#include "stations/station.h"
#include "theme_test_support.h"

namespace application_models_engine_test {

const FlavourDefinition& unreadFlavour()
{
    // A function-local static is built on the first call and lives until the program ends, so the
    // reference given to an engine outlasts that engine in each test.
    static const OrvaneFlavourDefinition flavour;
    return flavour;
}

// A project with its defaults and a controller; fixtures 0 and 1, a media clip, a touch
// device and the KiNET supplies 1 (10.0.0.1) and 2 (10.0.0.2). Message boxes are recorded.
class ApplicationModelsTest : public ::testing::Test
{
protected:
    // The order matters: the objects are committed before the engine exists, and the message box
    // runner is set before the engine is built, so a box raised during construction is recorded
    // instead of waiting for a click.
    void SetUp() override
    {
        project.attachDatabase(database.id(), false);
        {
            Archive::EditContext context;
            ProjectDefaults::ensureDefaults(database.id());
            addNewObject(0, new Controller());
            // User numbers run one ahead of the object ids: object 1 gets number 2, which is why
            // its row later reads "2: Spot".
            for (Archive::ObjectId id : {0u, 1u}) {
                auto* fixture = new Fixture();
                fixture->userId = UserObjectId(int32_t(id + 1), QStringLiteral("Spot"));
                addNewObject(id, fixture);
            }
            auto* clip = new MediaClip();
            clip->id = UserObjectId(1, QStringLiteral("Intro"));
            addNewObject(0, clip);
            auto* station = new Station();
            station->userObjectId = UserObjectId(1, QStringLiteral("Lobby"));
            addNewObject(0, station);
            for (const uint32_t address : {0x0A000001u, 0x0A000002u}) {
                auto* supply = new KinetPowerSupply();
                supply->setIpAddress(address);
                // The low byte of the address serves as the object id: 0x0A000001 & 0xFF is 1, and
                // 0x0A000002 gives 2.
                addNewObject(address & 0xFF, supply);
            }
            context.commit();
        }
        // The runner captures this fixture, so TearDown has to replace it before the fixture is
        // gone. Each box ends up in the list as "title: text", the form the address test compares
        // with.
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { boxes << box.windowTitle() + ": " + box.text(); });
        engine = std::make_unique<ZelvoAppEngine>(nullptr, unreadFlavour());
        models = engine->workspaceServices().applicationModels();
    }

    // The engine goes first, while the runner still records, so a box raised as it shuts down
    // cannot block the run. The empty runner then drops the lambda that points to this fixture.
    void TearDown() override
    {
        engine.reset();
        Korvel::setMessageBoxRunner({});
    }

    // The project folder lies inside the scratch folders, so activation gets a path of the test's
    // own. The progress handler lives just for the call.
    void activate()
    {
        ProgressHandler progress(nullptr, nullptr, nullptr);
        engine->activateProject(project, folders.path(QStringLiteral("project")), progress);
    }
    void deactivate()
    {
        ProgressHandler progress(nullptr, nullptr, nullptr);
        engine->deactivateProject(progress);
    }

    // Commits the edit with the array's changes routed to the engine's handler.
    template <class Edit>
    void commitTo(Archive::ArrayId arrayId, void (ZelvoAppEngine::*handler)(const Archive::ArrayChangeSignal&),
                  Edit&& edit)
    {
        // The transponder made in this helper lasts for one commit, so array changes committed
        // elsewhere do not reach the handler through it.
        appengine_test::commitRoutedTo(*engine, arrayId, handler, std::forward<Edit>(edit));
    }

    uint32_t addressOf(Archive::ObjectId supply) const { return Archive::get<KinetPowerSupply>(supply)->ipAddress(); }

    // Members are destroyed in reverse order. The theme guard and the scratch folders stand first,
    // so they are in force before the database and the project are made and are undone after those
    // are gone.
    theme_test::ThemeStateGuard themeGuard;
    appengine_test::ScratchUserFolders folders;
    ScratchProjectDatabase database;
    ZelvoProject project{1, false};
    std::unique_ptr<ZelvoAppEngine> engine;
    ZelvoApplicationModels* models = nullptr;
    QStringList boxes;
};

// The engine fills its lists on activation, hands them each commit's changes and empties
// them on deactivation; a list is not reached between projects.
TEST_F(ApplicationModelsTest, TheEngineFillsFeedsAndEmptiesItsLists)
{
    ASSERT_NE(models, nullptr);
    ZelvoItemModels::Fixtures* fixtures = models->fixtures();
    // The tester watches the list from its empty state on and, in Fatal mode, aborts as soon as
    // the model breaks the rules of QAbstractItemModel, for instance by adding rows without
    // announcing them.
    QAbstractItemModelTester tester(fixtures, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(fixtures->rowCount(), 0) << "empty until a project is activated";
    EXPECT_NE(models->spaceMetaData(), nullptr);

    activate();
    EXPECT_EQ(fixtures->rowCount(), 2);
    EXPECT_EQ(models->mediaClips()->rowCount(), 1);
    EXPECT_EQ(models->stations()->rowCount(), 1);
    EXPECT_EQ(models->kinetPowerSupplies()->rowCount(), 2);
    // The project defaults may bring scenes and tag sets of their own, so these two counts are
    // compared with the archive and not with fixed numbers.
    EXPECT_EQ(models->scenes()->rowCount(), Archive::objectCount(Scene::ARRAY_ID));
    EXPECT_EQ(models->tags()->rowCount(), Archive::objectCount(TagSet::ARRAY_ID));
    EXPECT_EQ(fixtures->index(1, 0).data().toString(), QStringLiteral("2: Spot"));

    // The spies start after the fill, so they count just what the following edits cause.
    QSignalSpy changed(fixtures, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(fixtures, &QAbstractItemModel::modelReset);
    // No transponder is attached while setData runs. The commit after it writes the same name with
    // its signal routed to the engine, and the single dataChanged counted below covers both steps.
    EXPECT_TRUE(fixtures->setData(fixtures->index(1, 0), QStringLiteral("Wash")));
    commitTo(Fixture::ARRAY_ID, &ZelvoAppEngine::onFixtureArrayChanged,
             [] { Archive::edit<Fixture>(1)->userId.setName(QStringLiteral("Wash")); });
    EXPECT_EQ(fixtures->index(1, 0).data().toString(), QStringLiteral("2: Wash"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(reset.count(), 0);

    // A change of the instances moves fixtures between spaces: the colour column follows.
    changed.clear();
    commitTo(FixtureInstance::ARRAY_ID, &ZelvoAppEngine::onFixtureInstanceArrayChanged, [] {
        auto* instance = new FixtureInstance();
        instance->fixtureId = 0;
        addNewObject(0, instance);
    });
    // One signal is enough for the colour column: although just fixture 0 received an instance,
    // the range ends at row 1, the last row, and it names the colour role alone.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{ZelvoObjectListModel::SpaceColourRole});
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);

    // Each entry ties an array to the engine handler for its signals, the list that must react and
    // an edit that adds one object. The edit runs inside the context that commitTo opens, so it
    // must not commit by itself.
    const struct
    {
        Archive::ArrayId array;
        void (ZelvoAppEngine::*handler)(const Archive::ArrayChangeSignal&);
        QAbstractItemModel* list;
        std::function<void()> add;
    } routes[] = {
        {MediaClip::ARRAY_ID, &ZelvoAppEngine::onMediaClipArrayChanged, models->mediaClips(),
         [] { addNewObject(1, new MediaClip()); }},
        {Station::ARRAY_ID, &ZelvoAppEngine::onStationArrayChanged, models->stations(),
         [] { addNewObject(1, new Station()); }},
        {KinetPowerSupply::ARRAY_ID, &ZelvoAppEngine::onKinetPowerSupplyArrayChanged, models->kinetPowerSupplies(),
         [] { addNewObject(5, new KinetPowerSupply()); }},
        {Scene::ARRAY_ID, &ZelvoAppEngine::onSceneArrayChanged, models->scenes(),
         [] { Archive::create<Scene>()->type = Scene::Static; }},
        {InteractionBinding::ARRAY_ID, &ZelvoAppEngine::onInteractionBindingArrayChanged,
         models->interactionBindings(), [] { Archive::create<InteractionBinding>(); }},
        {TagSet::ARRAY_ID, &ZelvoAppEngine::onTagSetArrayChanged, models->tags(),
         [] { UsageTracker::addTagSet(*Archive::create<CustomTagSet>()); }},
    };
    for (const auto& route : routes) {
        // The count is taken anew for each route, because the lists start with different numbers
        // of rows and the defaults contribute to some of them.
        const int before = route.list->rowCount();
        commitTo(route.array, route.handler, route.add);
        EXPECT_EQ(route.list->rowCount(), before + 1) << route.array;
    }

    // The playback engine's active tags reach the simulation's tag tree.
    TagSetSimulationProxyModel* simulation = models->tagSimulation();
    ASSERT_NE(simulation, nullptr);
    EXPECT_EQ(simulation->rowCount(), models->tags()->rowCount()) << "every set is enabled";
    bitvector active(800);
    active.set();
    QSignalSpy marked(simulation, &QAbstractItemModel::dataChanged);
    engine->onActiveTagsChanged(PlaybackAPI::ActiveTagsChangeEvent(active, active));
    // The active state belongs to the tags, not to their sets: with all 800 bits on, the top-level
    // rows still report false while their children report true.
    for (int row = 0; row < simulation->rowCount(); ++row) {
        const QModelIndex set = simulation->index(row, 0);
        EXPECT_FALSE(set.data(TagSetSimulationProxyModel::ActiveRole).toBool());
        for (int child = 0; child < simulation->rowCount(set); ++child)
            EXPECT_TRUE(simulation->index(child, 0, set).data(TagSetSimulationProxyModel::ActiveRole).toBool());
    }

    deactivate();
    // The casts give the braced list one element type; the models are pointers to different
    // classes, from which the compiler could not deduce one.
    for (QAbstractItemModel* list : {static_cast<QAbstractItemModel*>(fixtures),
                                     static_cast<QAbstractItemModel*>(models->mediaClips()),
                                     static_cast<QAbstractItemModel*>(models->stations()),
                                     static_cast<QAbstractItemModel*>(models->kinetPowerSupplies()),
                                     static_cast<QAbstractItemModel*>(models->scenes()),
                                     static_cast<QAbstractItemModel*>(models->interactionBindings()),
                                     static_cast<QAbstractItemModel*>(models->tags())})
        EXPECT_EQ(list->rowCount(), 0);

    // The same engine and project are used again, so this shows that deactivation left the lists
    // able to be filled a second time.
    activate();
    EXPECT_EQ(fixtures->rowCount(), 2) << "the next activation fills them again";
    deactivate();
}

// The fixture types, groups and spaces join the lists; the membership list follows the
// engine's selection and commits, and is empty between projects.
TEST_F(ApplicationModelsTest, TheEngineKeepsTheGroupSpaceAndTypeListsAndTheMembership)
{
    {
        // These objects are committed before activate(), so the lists find them in their first
        // fill and need no change signals for them.
        Archive::EditContext context;
        auto* project = new Space();
        // This space has -1 where the instances below name a parent space, and it gets id 0, the
        // one they refer to. The local variable hides the fixture's project member inside this
        // block.
        project->location = SpaceLocation(-1, QPointF());
        project->outline = {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)};
        addNewObject(0, project);
        for (const Archive::ObjectId fixture : {0u, 1u}) {
            auto* instance = new FixtureInstance();
            instance->fixtureId = fixture;
            instance->location = SpaceLocation(0, QPointF(5, 5));
            addNewObject(fixture, instance);
        }
        auto* group = new Group();
        group->userId = UserObjectId(40, QStringLiteral("Stage"));
        group->makeSpaceGroup(0);
        // Just fixture 0 belongs to the group. With fixtures 0 and 1 both selected, the group's
        // row must therefore show a partial check.
        group->keys = {FixOrGroupKey::fixture(0)};
        addNewObject(40, group);
        auto* type = new FixtureModel();
        type->spec.name = QStringLiteral("Spot 12ch");
        addNewObject(0, type);
        context.commit();
    }
    GroupMembershipModel* membership = models->groupMembership();
    ASSERT_NE(membership, nullptr);
    QAbstractItemModelTester tester(membership, QAbstractItemModelTester::FailureReportingMode::Fatal);
    activate();
    ASSERT_GE(models->spaces()->rowOfObject(0), 0) << "the project space";
    EXPECT_GE(models->groups()->rowOfObject(40), 0);
    EXPECT_EQ(models->fixtureModels()->rowCount(), 1);
    EXPECT_EQ(models->fixtureModels()->index(0, 0).data().toString(), QStringLiteral("Spot 12ch"));

    SelectionManager::Bits both(2000);
    both.set(0);
    both.set(1);
    // The selection alone updates the membership list; no array has changed, so no handler is
    // called here.
    engine->editingContext().selectionManager()->selectFixtures(both, SelectionManager::SelectExclusive);
    EXPECT_EQ(membership->commonSpace(), 0);
    // The row is searched by group id, so the test does not depend on the list's order. The -1 for
    // a missing group makes the assertion below stop the test before the row is used.
    const int row = [membership] {
        for (int r = 0; r < membership->rowCount(); ++r)
            if (membership->groupAt(r) == 40)
                return r;
        return -1;
    }();
    ASSERT_GE(row, 0);
    EXPECT_EQ(membership->index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));

    // Checking the row goes through the engine's undo manager; the engine's commit handlers
    // bring the new state, the cache being asked after the membership list noted the change.
    Archive::ArrayTransponder groups(Group::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
        engine->onGroupArrayChanged(signal);
    });
    ASSERT_TRUE(membership->setData(membership->index(row, 0), int(Qt::Checked), Qt::CheckStateRole));
    // setData has committed and the transponder has passed on the group signal, but the end of the
    // edit has to be announced by hand, as it must be again after the undo.
    engine->onArchiveEdited();
    EXPECT_EQ(membership->index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The spy is created after the check was set, so the single signal it counts belongs to the
    // undo.
    QSignalSpy changed(membership, &QAbstractItemModel::dataChanged);
    engine->editingContext().undoManager()->baseStack()->undo();
    engine->onArchiveEdited();
    EXPECT_EQ(membership->index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    EXPECT_EQ(changed.count(), 1);

    const struct
    {
        Archive::ArrayId array;
        void (ZelvoAppEngine::*handler)(const Archive::ArrayChangeSignal&);
        QAbstractItemModel* list;
        std::function<void()> add;
    } routes[] = {
        {FixtureModel::ARRAY_ID, &ZelvoAppEngine::onFixtureModelArrayChanged, models->fixtureModels(),
         [] { addNewObject(1, new FixtureModel()); }},
        {Space::ARRAY_ID, &ZelvoAppEngine::onSpaceArrayChanged, models->spaces(),
         [] {
             auto* space = new Space();
             space->location = SpaceLocation(0, QPointF());
             addNewObject(7, space);
         }},
    };
    for (const auto& route : routes) {
        const int before = route.list->rowCount();
        commitTo(route.array, route.handler, route.add);
        EXPECT_EQ(route.list->rowCount(), before + 1) << route.array;
    }
    const int groupRows = models->groups()->rowCount();
    {
        // A plain context is enough here, because the transponder for the group array made earlier
        // in this test is still attached and hands the signal to the engine.
        Archive::EditContext context;
        addNewObject(41, new Group());
        context.commit();
    }
    EXPECT_EQ(models->groups()->rowCount(), groupRows + 1) << "through the engine's group handler";

    // The swatches are painted again after a theme change.
    models->spaces()->index(0, 0).data(Qt::DecorationRole);
    // Reading the decoration has put a swatch into the cache. Without this check the zero after
    // updateIcons() would also hold for a cache that was never filled.
    EXPECT_GT(models->spaces()->cachedIconCount(), 0u);
    engine->updateIcons();
    EXPECT_EQ(models->spaces()->cachedIconCount(), 0u);

    // Between projects the membership has neither rows nor a common space, for which commonSpace()
    // returns -1, although the selection was not cleared by the test.
    deactivate();
    EXPECT_EQ(membership->rowCount(), 0);
    EXPECT_EQ(membership->commonSpace(), -1);
    for (QAbstractItemModel* list : {static_cast<QAbstractItemModel*>(models->spaces()),
                                     static_cast<QAbstractItemModel*>(models->groups()),
                                     static_cast<QAbstractItemModel*>(models->fixtureModels())})
        EXPECT_EQ(list->rowCount(), 0);
}

// The colours do not depend on a project: this test never activates one.
TEST_F(ApplicationModelsTest, TheItemColoursCarrySwatchesThatFollowTheTheme)
{
    ZelvoItemColourModel* colours = models->itemColours();
    ASSERT_EQ(colours->rowCount(), 10);
    const QIcon before = colours->item(0)->icon();
    EXPECT_FALSE(before.isNull()) << "filled at the end of the engine's construction";

    ZelvoPreferences* preferences = engine->workspaceServices().preferences();
    const QVariant theme = preferences->value(ZelvoPreferences::Theme);
    // Setting both themes in turn guarantees at least one real change whatever the starting value
    // is: from "dark" the first call changes nothing, but the second does.
    preferences->setValue(ZelvoPreferences::Theme, QStringLiteral("dark"));
    preferences->setValue(ZelvoPreferences::Theme, QStringLiteral("light"));
    EXPECT_NE(colours->item(0)->icon().cacheKey(), before.cacheKey()) << "made again on the theme change";
    preferences->setValue(ZelvoPreferences::Theme, theme);
}

TEST_F(ApplicationModelsTest, OnlyThePowerSupplyAddressIsEditedAndThroughItsCommand)
{
    activate();
    ZelvoKinetPowerSupplyModel* supplies = models->kinetPowerSupplies();
    QAbstractItemModelTester tester(supplies, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int row = supplies->rowOfObject(1);
    ASSERT_GE(row, 0);
    const QModelIndex address = supplies->index(row, 3);
    QUndoStack* stack = engine->editingContext().undoManager()->baseStack();

    // Each refused column gets a plausible value, a number for column 0 and text for 1 and 2, so
    // that the refusal does not come from an empty value.
    for (int column = 0; column < 3; ++column)
        EXPECT_FALSE(supplies->setData(supplies->index(row, column), column == 0 ? QVariant(7u) : QVariant("x")))
            << column;
    // Setting the address the supply already has is refused without a message, as the empty box
    // list shows; the two refusals after it each explain themselves in a box.
    EXPECT_FALSE(supplies->setData(address, 0x0A000001u)) << "the supply's own address";
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(supplies->setData(address, 0x0A000000u));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Set Power Supply Address: The address must have a non-zero host ID.")});
    boxes.clear();
    EXPECT_FALSE(supplies->setData(address, 0x0A000002u));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Set Power Supply Address: The address 10.0.0.2 is already used by "
                                                "another power supply in the project.")})
        << "the usage tracker knows the other supply's address";
    boxes.clear();
    EXPECT_FALSE(supplies->setIpAddress(QModelIndex(), 0x0A000009u)) << "no row, no supply";
    // None of the refused edits may leave a command behind, or the user could undo something that
    // never happened.
    EXPECT_EQ(stack->count(), 0);

    // The row changes with the commit, not with the push.
    Archive::ArrayTransponder transponder(KinetPowerSupply::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
        engine->onKinetPowerSupplyArrayChanged(signal);
    });
    QSignalSpy changed(supplies, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(supplies->setData(address, 0u)) << "no address at all is accepted";
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), QStringLiteral("Set Power Supply Address"));
    EXPECT_EQ(addressOf(1), 0u);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(supplies->index(row, 3).data(Qt::EditRole).toUInt(), 0u);
    // Undo commits as well, so the same transponder carries the old address back into the row.
    // This list needs just its array handler; onArchiveEdited() is not called in this test.
    stack->undo();
    EXPECT_EQ(addressOf(1), 0x0A000001u);
    EXPECT_EQ(supplies->index(row, 3).data().toString(), QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(boxes.isEmpty());
    deactivate();
}

} // namespace application_models_engine_test
