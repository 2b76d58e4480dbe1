#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>

#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPolygonF>

#include "appengine/brevan_flavour_definition.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/vornak_flavour_definition.h"
#include "appengine/zelvo_preferences.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "cloud/cloud_connection.h"
#include "cloud/project_cloud_connection.h"
#include "commands/operations/tag_set_builder.h"
#include "commands/operations/zelvo_project_initialiser.h"
#include "dali/dali_interface.h"
#include "fixture_library/annotated_message_handler.h"
#include "fixture_library/fixture_library.h"
#include "groups/space.h"
#include "interactions/interaction_property_library.h"
#include "output/controller.h"
#include "output/fixture_model.h"
#include "output/fixture_sampler.h"
#include "output/function.h"
#include "output/layout.h"
#include "output/pixel_matrix.h"
#include "output/universe.h"
#include "project/application_folders.h"
#include "project/gui_features.h"
#include "project/pellix_project_resource_manager.h"
#include "project/project_defaults.h"
#include "project/project_properties.h"
#include "ru_dev/operations/fixture_type_operations.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "tags/tag_set.h"
#include "util/scheduling_event.h"
#include "view_states/project_view_states.h"

namespace zelvo_project_initialiser_test {
namespace {

// A project database that is not the current one, as New makes it: its project objects
// and defaults are there, uncommitted, when populate runs in the same context.
class NewDatabase
{
public:
    NewDatabase()
        : m_id(Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors()))
    {
    }
    ~NewDatabase() { Archive::destroyDatabase(m_id); }
    NewDatabase(const NewDatabase&) = delete;
    NewDatabase& operator=(const NewDatabase&) = delete;

    Archive::DatabaseId id() const { return m_id; }

    // The per-database set-up of every project, then populate, committed.
    void populate(const ZelvoProjectInitialiser& initialiser, const FlavourDefinition& flavour,
                  const FixtureLibrary* library, const ZelvoPreferences* preferences = nullptr,
                  const std::function<void()>& before = {})
    {
        Archive::EditContext context(m_id);
        flavour.ensureGuiFeatures(m_id);
        ProjectDefaults::ensureDefaults(m_id);
        InteractionPropertyLibrary::createIfMissing(m_id);
        ProjectDefaults::ensureObject<ProjectCloudConnection>(ProjectCloudConnection::ARRAY_ID,
                                                              ProjectCloudConnection::OBJECT_ID, m_id);
        if (before)
            before();
        ZelvoProjectInitialiser::populate(m_id, initialiser, flavour, library, preferences);
        context.commit();
    }

    template <class T>
    Archive::ConstObjectPtr<T> get(Archive::ObjectId id) const
    {
        return Archive::get<T>(id, m_id);
    }
    template <class T>
    std::vector<Archive::ConstObjectPtr<T>> all() const
    {
        std::vector<Archive::ConstObjectPtr<T>> objects;
        for (auto it = Archive::iterate<T>(m_id); it.advance();)
            objects.push_back(it.current());
        return objects;
    }

private:
    Archive::DatabaseId m_id;
};

// The system fixture library as the application loads it, with test types added.
class InitialiserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString system = ApplicationFolders::applicationDataFolder(QStringLiteral("system_library"));
        ASSERT_FALSE(system.isEmpty()) << "no system_library beside the test program";
        library = std::make_unique<FixtureLibrary>(system, scratch.filePath(QStringLiteral("user")),
                                                   scratch.filePath(QStringLiteral("downloads")));
        library->loadLibrary(&messages);
        ASSERT_TRUE(library->findFixtureModel(RGB));
        ASSERT_TRUE(library->findFixtureModel(RGBAWUV));
    }

    // A copy of a shipped type under another key and UUID, added as the source says.
    QUuid addCopy(FixtureModelKey from, FixtureModelKey key, int uuidNumber, LibrarySource source)
    {
        FixtureModel copy = *library->findFixtureModel(from);
        copy.spec.key = key;
        copy.spec.uuid =
            QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(uuidNumber, 12, 10, QLatin1Char('0')));
        copy.spec.name = QStringLiteral("Copy %1").arg(uuidNumber);
        library->addFixtureModel(copy, source, QString());
        return copy.spec.uuid;
    }

    static std::vector<QString> functionNames(const NewDatabase& database)
    {
        std::vector<QString> names;
        for (const auto& function : database.all<Function>())
            names.push_back(function->name);
        return names;
    }

    static constexpr FixtureModelKey RGB{0, 901, 0};
    static constexpr FixtureModelKey RGBW{0, 902, 0};
    static constexpr FixtureModelKey RGBAWUV{0, 904, 0};

    QTemporaryDir scratch;
    MultipleAnnotatedMessageHandler messages;
    std::unique_ptr<FixtureLibrary> library;
};

TEST_F(InitialiserTest, DefaultsOfTheInitialiser)
{
    const ZelvoProjectInitialiser initialiser;
    EXPECT_EQ(initialiser.lengthUnit, Korvel::LengthUnit::None);
    EXPECT_FALSE(initialiser.projectUuid.isNull());
    EXPECT_EQ(initialiser.layoutProperties.size, QSize(8000, 6000));
    EXPECT_EQ(initialiser.layoutProperties.backgroundColour, 0u);
    EXPECT_EQ(initialiser.layoutProperties.gridColour, 0u);
    EXPECT_EQ(initialiser.layoutProperties.gridSpacing, QPoint(250, 250));
    EXPECT_EQ(initialiser.layoutProperties.gridSubdivisions, QPoint(4, 4));
    EXPECT_TRUE(initialiser.layoutProperties.gridVisible);
    EXPECT_TRUE(initialiser.fixtureModelRequests.empty());
    EXPECT_TRUE(initialiser.tagSetKinds.empty());
    EXPECT_FALSE(initialiser.cloudConnection);
    EXPECT_EQ(initialiser.controllerInterfaceType, 0u);
}

// Every edition's new project holds the chosen types, the swatches, the first space with
// its layout and Off scene, the controller with its universes and the chosen tag sets.
TEST_F(InitialiserTest, ANewProjectOfEachEditionHoldsItsFirstContent)
{
    const OrvaneFlavourDefinition orvane;
    const BrevanFlavourDefinition brevan;
    const VornakFlavourDefinition vornak;
    struct Row
    {
        const FlavourDefinition* flavour;
        bool dali;
    } rows[] = {{&orvane, true}, {&brevan, false}, {&vornak, false}};

    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.flavour->editionId()));
        ZelvoProjectInitialiser initialiser;
        initialiser.projectNames[0] = QStringLiteral("Atrium");
        initialiser.spaceName = QStringLiteral("Ground\nfloor");
        initialiser.layoutProperties.size = QSize(12000, 5000);
        initialiser.backgroundElements.emplace_back(QUuid(QStringLiteral("{11111111-2222-4333-8444-555555555555}")),
                                                   QStringLiteral("plan.png"), 2.0, QPointF(10, 20),
                                                   QRectF(0, 0, 300, 200), 0);
        initialiser.fixtureModelRequests = {RGB, RGBW};
        initialiser.tagSetKinds = {6, 1, 0};
        initialiser.controllerName = QStringLiteral("Plant room");
        initialiser.controllerInterfaceType = 1024;
        NewDatabase database;
        database.populate(initialiser, *row.flavour, library.get());

        // Properties and swatches.
        const auto properties = database.get<ProjectProperties>(ProjectProperties::OBJECT_ID);
        ASSERT_TRUE(properties);
        EXPECT_EQ(properties->name, QStringLiteral("Atrium"));
        EXPECT_EQ(properties->lengthUnit, Korvel::LengthUnit::None);
        EXPECT_EQ(properties->uploadResourceKinds, 38u);
        EXPECT_EQ(properties->primaryController, 0u);
        const auto colours = database.get<ColourDataState>(ColourDataState::OBJECT_ID);
        ASSERT_EQ(colours->colourPalette.size(), 13u);
        EXPECT_EQ(colours->colourPalette[0], 0xFFFF0000u) << "red";
        EXPECT_EQ(colours->colourPalette[4], QColor::fromHsvF(4 / 12.0f, 1, 1, 1).rgba());
        EXPECT_EQ(colours->colourPalette[12], 0xFFFFFFFFu) << "white";

        // Fixture types.
        const auto types = database.all<FixtureModel>();
        ASSERT_EQ(types.size(), 2u);
        EXPECT_EQ(types[0]->spec.key, RGB);
        EXPECT_EQ(types[1]->spec.key, RGBW);

        // The space, its layout with the background, and its Off scene.
        const auto space = database.get<Space>(0);
        ASSERT_TRUE(space);
        EXPECT_EQ(space->userId.number(), 1);
        EXPECT_EQ(space->userId.name(), QStringLiteral("Ground floor"));
        EXPECT_EQ(QPolygonF(QVector<QPointF>(space->outline.begin(), space->outline.end())).boundingRect(),
                  QRectF(0, 0, 12000, 5000));
        ASSERT_NE(space->pixelMatrixId, Space::NO_PIXEL_MATRIX);
        EXPECT_TRUE(database.get<PixelMatrix>(space->pixelMatrixId));
        EXPECT_TRUE(database.get<FixtureSampler>(space->pixelMatrixId)) << "the sampler shares the matrix's id";
        const auto layout = database.get<Layout>(0);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->userObjectId().number(), 1);
        EXPECT_EQ(layout->extraInt(), 0) << "the layout shows the space";
        EXPECT_EQ(layout->properties().size, QSize(12000, 5000));
        ASSERT_EQ(layout->properties().backgroundElements.size(), 1u);
        const auto background = database.get<BackgroundElement>(layout->properties().backgroundElements[0]);
        ASSERT_TRUE(background);
        EXPECT_TRUE(background->equals(initialiser.backgroundElements[0]));
        const auto scenes = database.all<Scene>();
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0]->type, Scene::StaticContent);
        EXPECT_EQ(scenes[0]->userId.number(), 0);
        EXPECT_EQ(scenes[0]->location.spaceId, 0u);
        EXPECT_EQ(scenes[0]->location.position, QPointF(0, 0));
        const auto off = database.get<StaticScene>(Archive::ObjectId(scenes[0]->contentId));
        ASSERT_TRUE(off);
        EXPECT_EQ(off->userId.number(), 0);
        EXPECT_EQ(off->look.fadeTime(), 200u) << "two seconds without preferences";

        // The controller and its universes.
        const auto controller = database.get<Controller>(0);
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->kind(), Controller::Vgk);
        EXPECT_EQ(controller->id().number(), 1);
        EXPECT_EQ(controller->indexedName(0), QStringLiteral("Plant room"));
        EXPECT_EQ(controller->patchCapacity(), 1024u);
        std::vector<UniverseAddress> addresses;
        for (const auto& universe : database.all<Universe>()) {
            addresses.push_back(universe->address());
            EXPECT_EQ(universe->ownerValue(), 0u);
        }
        const auto interfaces = database.all<DaliInterface>();
        if (row.dali) {
            ASSERT_EQ(interfaces.size(), 1u);
            const uint32_t interfaceId = interfaces[0].objectId();
            EXPECT_EQ(controller->daliInterface(), interfaceId);
            EXPECT_EQ(addresses, (std::vector<UniverseAddress>{{UniverseAddress::Dali, interfaceId},
                                                               {UniverseAddress::Dmx, 0},
                                                               {UniverseAddress::Dmx, 1}}));
        } else {
            EXPECT_TRUE(interfaces.empty());
            EXPECT_EQ(addresses, (std::vector<UniverseAddress>{{UniverseAddress::Dmx, 0}, {UniverseAddress::Dmx, 1}}));
        }

        // The tag sets, numbered in kind order with the palette's first colours, in view.
        const auto view = database.get<ScheduleViewState>(ScheduleViewState::OBJECT_ID);
        std::vector<std::tuple<int, int, uint32_t>> sets;
        for (const auto& set : database.all<TagSet>()) {
            sets.emplace_back(int(set->type()), set->userObjectId.number(), set->colour);
            EXPECT_TRUE(view->isTagSetChecked(set.objectId())) << set.objectId();
        }
        const auto byNumber = [](const auto& a, const auto& b) { return std::get<1>(a) < std::get<1>(b); };
        std::sort(sets.begin(), sets.end(), byNumber);
        EXPECT_EQ(sets, (std::vector<std::tuple<int, int, uint32_t>>{
                            {0, 1, 0xFFEE1C25u}, {1, 2, 0xFFF58225u}, {6, 3, 0xFFFEF102u}}));
        EXPECT_EQ(database.all<Zelvo::SchedulingEvent>().size(), 1u + 4u) << "the daytime and the seasons";
    }
}

TEST_F(InitialiserTest, FunctionsAreSharedReusedAndNumberedFromThirtyTwo)
{
    const OrvaneFlavourDefinition flavour;
    ZelvoProjectInitialiser initialiser;
    // Both types use UV, which no built-in function names.
    const QUuid copy = addCopy(RGBAWUV, FixtureModelKey(0, 950, 0), 1, LibrarySource::SystemFolder);
    initialiser.fixtureModelRequests = {RGBAWUV, copy};
    NewDatabase fresh;
    fresh.populate(initialiser, flavour, library.get());

    std::vector<QString> names = functionNames(fresh);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "one function per name";
    std::vector<uint32_t> added;
    for (const auto& function : fresh.all<Function>())
        if (function.objectId() >= 28)
            added.push_back(function.objectId());
    ASSERT_FALSE(added.empty());
    for (size_t i = 0; i < added.size(); ++i)
        EXPECT_EQ(added[i], 32 + i) << "functions added for the types follow each other from 32";
    for (const auto& type : fresh.all<FixtureModel>()) {
        const bitvector used = PellixOperations::functionIndicesOfModel(*type);
        for (size_t id = used.find_first(); id != bitvector::npos; id = used.find_next(id))
            EXPECT_TRUE(fresh.get<Function>(Archive::ObjectId(id))) << "the type uses function " << id;
    }

    // A project that already holds a function of that name keeps using it.
    NewDatabase holding;
    holding.populate(initialiser, flavour, library.get(), nullptr, [&] {
        auto uv = Archive::ObjectPtr<Function>::fromNewObject(new Function(QStringLiteral("UV"), 128));
        Archive::ObjectId id = 29;
        Archive::add(Function::ARRAY_ID, id, uv, holding.id());
    });
    int uvFunctions = 0;
    for (const auto& function : holding.all<Function>())
        uvFunctions += function->name == QLatin1String("UV");
    EXPECT_EQ(uvFunctions, 1);
    for (const auto& type : holding.all<FixtureModel>())
        EXPECT_TRUE(PellixOperations::functionIndicesOfModel(*type).test(29)) << "mapped to the existing UV";
}

TEST_F(InitialiserTest, CustomTypesGetKeysAndUnresolvableRequestsAddNothing)
{
    const QUuid first = addCopy(RGB, FixtureModelKey::customManufacturerKey(), 1, LibrarySource::CustomFixture);
    const QUuid second = addCopy(RGB, FixtureModelKey::customManufacturerKey(), 2, LibrarySource::CustomFixture);
    const QUuid keyed = addCopy(RGB, FixtureModelKey(100, 7, 0), 3, LibrarySource::CustomFixture);
    const QUuid alias = addCopy(RGB, FixtureModelKey(800, 1, 0), 4, LibrarySource::Alias);

    ZelvoProjectInitialiser initialiser;
    initialiser.fixtureModelRequests = {first, alias, FixtureModelKey(0, 999, 0), second, keyed,
                                        QUuid(QStringLiteral("{00000000-0000-4000-8000-000000000099}"))};
    NewDatabase database;
    database.populate(initialiser, OrvaneFlavourDefinition(), library.get());
    std::vector<FixtureModelKey> keys;
    for (const auto& type : database.all<FixtureModel>())
        keys.push_back(type->spec.key);
    EXPECT_EQ(keys, (std::vector<FixtureModelKey>{{100, 0, 0}, {100, 1, 0}, {100, 7, 0}}));

    // Without a library nothing can be resolved, and the rest is made all the same.
    NewDatabase bare;
    bare.populate(initialiser, OrvaneFlavourDefinition(), nullptr);
    EXPECT_TRUE(bare.all<FixtureModel>().empty());
    EXPECT_TRUE(bare.get<Space>(0));
    EXPECT_TRUE(bare.get<Controller>(0));
}

TEST_F(InitialiserTest, TheOffSceneFadesByThePreferenceInTensOfMilliseconds)
{
    ZelvoPreferences preferences;
    const QVariant previous = preferences.value(ZelvoPreferences::DefaultFadeTime);
    preferences.setValue(ZelvoPreferences::DefaultFadeTime, qint64(2005));
    NewDatabase database;
    database.populate(ZelvoProjectInitialiser(), OrvaneFlavourDefinition(), library.get(), &preferences);
    preferences.setValue(ZelvoPreferences::DefaultFadeTime, previous);
    const auto scenes = database.all<Scene>();
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(database.get<StaticScene>(Archive::ObjectId(scenes[0]->contentId))->look.fadeTime(), 200u);
}

// An image the user picked for the new project is imported, so the project shows it before
// it is ever saved; two elements of one file share its resource, and a file that cannot be
// read is never taken in.
TEST_F(InitialiserTest, BackgroundImagesPickedForTheProjectAreImported)
{
    const QString path = scratch.filePath(QStringLiteral("plan.png"));
    QImage image(QSize(40, 30), QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path));
    const QUuid given(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
    ZelvoProjectInitialiser initialiser;
    initialiser.backgroundElements.emplace_back(given, path, 2.0, QPointF(10, 20), QRectF(), 0);
    initialiser.backgroundElements.emplace_back(given, path, 1.0, QPointF(), QRectF(), 0);
    initialiser.backgroundElements.emplace_back(QUuid(), scratch.filePath(QStringLiteral("gone.png")), 1.0, QPointF(),
                                               QRectF(), 0);
    NewDatabase database;
    database.populate(initialiser, OrvaneFlavourDefinition(), library.get());

    const auto layout = database.get<Layout>(0);
    ASSERT_EQ(layout->properties().backgroundElements.size(), 3u);
    const auto first = database.get<BackgroundElement>(layout->properties().backgroundElements[0]);
    const auto second = database.get<BackgroundElement>(layout->properties().backgroundElements[1]);
    const auto missing = database.get<BackgroundElement>(layout->properties().backgroundElements[2]);
    const auto resources =
        database.get<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID);
    ASSERT_TRUE(first && second && missing && resources);
    EXPECT_FALSE(first->imageUuid().isNull());
    EXPECT_EQ(second->imageUuid(), first->imageUuid()) << "one file, one resource";
    EXPECT_EQ(resources->resolvedPath(first->imageUuid()), path);
    EXPECT_EQ(first->scale(), 2.0);
    EXPECT_EQ(first->position(), QPointF(10, 20));
    EXPECT_TRUE(resources->resolvedPath(missing->imageUuid()).isEmpty());
}

TEST_F(InitialiserTest, TheCloudConnectionIsStoredAsACopy)
{
    auto chosen = std::make_unique<CloudConnection>();
    chosen->setOriginDomain(QByteArrayLiteral("portal.example.com"));
    chosen->setSite(QStringLiteral("site-7"), QStringLiteral("Museum"));
    ZelvoProjectInitialiser initialiser;
    initialiser.cloudConnection = shareCloudConnection(std::move(chosen));
    NewDatabase database;
    database.populate(initialiser, OrvaneFlavourDefinition(), library.get());

    const auto properties = database.get<ProjectProperties>(ProjectProperties::OBJECT_ID);
    EXPECT_EQ(properties->cloudOrigin, QStringLiteral("portal.example.com"));
    EXPECT_EQ(properties->cloudSiteId, QStringLiteral("site-7"));
    EXPECT_EQ(properties->cloudSiteName, QStringLiteral("Museum"));
    const auto live = database.get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID);
    ASSERT_TRUE(live && live->connection);
    EXPECT_NE(live->connection, initialiser.cloudConnection) << "a copy of its own";
    EXPECT_TRUE(*live->connection == *initialiser.cloudConnection);
}

TEST_F(InitialiserTest, AnArchiveErrorLeavesTheNewDatabaseEmpty)
{
    NewDatabase database;
    // Something else already holds the place of the first space: populate fails and the
    // context that would have committed the project is dropped.
    const auto occupyFirstSpace = [&] {
        auto other = Archive::ObjectPtr<Space>::fromNewObject(new Space());
        Archive::ObjectId id = 0;
        Archive::add(Space::ARRAY_ID, id, other, database.id());
    };
    EXPECT_THROW(database.populate(ZelvoProjectInitialiser(), OrvaneFlavourDefinition(), library.get(), nullptr,
                                   occupyFirstSpace),
                 Archive::archive_exception);
    EXPECT_FALSE(database.get<ProjectProperties>(ProjectProperties::OBJECT_ID));
    EXPECT_TRUE(database.all<Controller>().empty());
}

} // namespace
} // namespace zelvo_project_initialiser_test
