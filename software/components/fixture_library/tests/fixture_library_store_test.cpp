/*
 * Checks the in-memory fixture library against small hand-built fixture types and a project
 * database created on the fly. Most tests share one gtest fixture, which sets up a library over a
 * temporary folder and loads the test function list into it. Project tests fill the current
 * Archive database first, then activate the project, compare lookups by key, UUID or RDM key, and
 * deactivate it again to see what is undone. The database lives outside the fixture object, so it
 * has to be destroyed between projects. The last two tests cover the model id pool and display
 * names without a library.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "fixture_library/annotated_message_handler.h"
#include "fixture_library/fixture_library.h"
#include "fixture_library/fixture_library_model.h"
#include "fixture_library_test_support.h"

namespace fixture_library_store_test {

using namespace fixture_library_test;

// A one-element fixture type with the given key and UUID.
FixtureModel makeModel(const char* name, FixtureModelKey key, const QUuid& uuid = QUuid(),
                       std::initializer_list<RdmKey> rdmKeys = {})
{
    // The text goes through the real parser with the test function list, so the result has one
    // element whose single parameter is stored under the library's id for Intensity. The manuid
    // and modelid in the text are overwritten by the key below.
    auto [model, error] = parse(QByteArray("fixture = ") + name + "\nmanuid = 3\nmodelid = 1\nclass = led\n"
                                + "patchgroup = fixture\nparameter = Intensity\nrange = 0, 255, %\n");
    // A parse error is recorded as a test failure but does not stop the test, because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(error, QString());
    model.spec.key = key;
    model.spec.uuid = uuid;
    for (const RdmKey& rdmKey : rdmKeys)
        model.spec.rdmKeys.insert(rdmKey);
    return model;
}

// Pads n with zeros to the twelve digits of the last UUID group, so 12 ends in 000000000012. A
// larger n therefore gives a UUID that sorts later, on which the tests of UUID order rely.
QUuid uuidNumber(int n)
{
    return QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

// Records what the library asks of its model, and what it held at the time.
class RecordingModel : public FixtureLibraryModel
{
public:
    // The call list is held by reference, so a test can still read it after the model itself has
    // been moved into the library.
    RecordingModel(const FixtureLibrary* library, std::vector<QString>& calls, FixtureModelKey watched)
        : FixtureLibraryModel(library), m_calls(calls), m_watched(watched)
    {
    }
    void rebuild() override { m_calls.push_back(QStringLiteral("rebuild")); }
    void saveFavourites() override
    {
        // The library is asked at the moment of the call, so the recorded text shows whether the
        // project's types were still present. This tells something only for a key that the project
        // alone provides.
        m_calls.push_back(library()->contains(m_watched) ? QStringLiteral("save with project")
                                                         : QStringLiteral("save without project"));
    }

private:
    std::vector<QString>& m_calls;
    FixtureModelKey m_watched;
};

// gtest builds a new object of this class for every test, so entries added to the library in one
// test are not seen by the next.
class FixtureLibraryStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use m_library
        // without checking it.
        ASSERT_TRUE(m_folder.isValid());
        m_library = std::make_unique<FixtureLibrary>(m_folder.filePath(QStringLiteral("system")),
                                                     m_folder.filePath(QStringLiteral("user")),
                                                     m_folder.filePath(QStringLiteral("downloads")));
        // This is the same file that libraryFunctions() reads, so the ids returned by the free
        // function functionId() also hold for m_library.
        QFile functions(dataPath(QStringLiteral("library/system/fixtures/functions.txt")));
        ASSERT_TRUE(functions.open(QIODevice::ReadOnly));
        m_library->loadFunctions(&functions);
    }

    void TearDown() override
    {
        // Some tests never open a project and one destroys its first project itself, hence the
        // check. A database left behind would still be there when the next test calls
        // openProject().
        if (Archive::databaseExists(Archive::CURRENT_DATABASE))
            Archive::destroyDatabase(Archive::CURRENT_DATABASE);
    }

    // A project database holding functions (array 1) and fixture types (array 34).
    void openProject(const std::vector<QString>& functionNames, const std::vector<FixtureModel>& models)
    {
        Archive::DatabaseDescriptor descriptor;
        descriptor.name = QStringLiteral("Project");
        descriptor.binaryExtension = QStringLiteral("bin");
        descriptor.textExtension = QStringLiteral("txt");
        descriptor.headerFileName = QStringLiteral(".project");
        // The entry with id -1 closes the list.
        const Archive::ArrayDescriptorList arrays = {
            {Function::ARRAY_ID, Archive::ArrayDescriptor::Binary, QStringLiteral("functions"), 1000},
            {FixtureModel::ARRAY_ID, Archive::ArrayDescriptor::Binary, QStringLiteral("fixturemodels"), 1000},
            {-1, 0, QString(), 0}};
        Archive::createDatabase(descriptor, arrays);
        Archive::EditContext context;
        // Functions are added in the order of the names, and their position becomes their id in
        // the project. With {"Zoom", "Intensity"}, Zoom is 0 and Intensity is 1, whatever ids the
        // library uses for them.
        for (const QString& name : functionNames) {
            auto function = Archive::ObjectPtr<Function>::fromNewObject(new Function(name, 1));
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::add(Function::ARRAY_ID, id, function);
        }
        for (const FixtureModel& model : models) {
            // The database gets its own copy of the type, so the caller's models stay unchanged
            // and may be temporaries.
            auto stored = Archive::ObjectPtr<FixtureModel>::fromNewObject(new FixtureModel(model));
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::add(FixtureModel::ARRAY_ID, id, stored);
        }
        context.commit();
    }

    // Declared before m_library so that it is destroyed after it: the folder outlives the library
    // that was given paths inside it.
    QTemporaryDir m_folder;
    std::unique_ptr<FixtureLibrary> m_library;
};

TEST_F(FixtureLibraryStore, HighestPrioritySourceAnswers)
{
    const FixtureModelKey key(42, 1, 0);
    // The versions added in this test share a key and have no UUID, so they gather in one entry,
    // one version per source. Alias wins over Downloaded, and Downloaded over SystemLibrary; name,
    // source and file path must come from the same winning version.
    m_library->addFixtureModel(makeModel("Built in", key), LibrarySource::SystemLibrary, QString());
    m_library->addFixtureModel(makeModel("Downloaded", key), LibrarySource::Downloaded, QStringLiteral("/d/x.txt"));
    EXPECT_EQ(m_library->findFixtureModel(key)->spec.name, QStringLiteral("Downloaded"));
    EXPECT_EQ(m_library->sourceOf(key), int(LibrarySource::Downloaded));
    EXPECT_EQ(m_library->filePath(key), QStringLiteral("/d/x.txt"));
    m_library->addFixtureModel(makeModel("Aliased", key), LibrarySource::Alias, QStringLiteral("/a/x.txt"));
    EXPECT_EQ(m_library->findFixtureModel(key)->spec.name, QStringLiteral("Aliased"));
    EXPECT_EQ(m_library->filePath(key), QStringLiteral("/a/x.txt"));

    // A project type whose key the library knows is left alone: the library's version
    // answers while the project is open.
    openProject({QStringLiteral("Intensity")}, {makeModel("Project", key)});
    // The project's type has the key of an existing entry, so activation must not let it answer.
    // The checks after deactivation show that the library's own versions have not been removed
    // with the project.
    m_library->activateProject();
    EXPECT_EQ(m_library->findFixtureModel(key)->spec.name, QStringLiteral("Aliased"));
    EXPECT_EQ(m_library->sourceOf(key), int(LibrarySource::Alias));
    m_library->deactivateProject();
    EXPECT_EQ(m_library->findFixtureModel(key)->spec.name, QStringLiteral("Aliased"));
}

TEST_F(FixtureLibraryStore, ProjectTypesAreKeyedByLibraryFunctions)
{
    const FixtureModelKey key(42, 2, 0);
    // The project's copy keys its parameter by the project's own function id.
    FixtureModel project = makeModel("Project", key);
    FixtureModelElement& element = project.elements[0];
    // In the project opened below, Intensity is the second function and so has id 1. The parameter
    // is moved from the library's id to 1, as a type saved in that project would have it, and
    // activation has to translate it back.
    element.parameters = {{1, element.parameters.at(functionId("Intensity"))}};
    openProject({QStringLiteral("Zoom"), QStringLiteral("Intensity")}, {project});
    m_library->activateProject();

    const FixtureModel* found = m_library->findFixtureModel(key);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->spec.name, QStringLiteral("Project"));
    EXPECT_TRUE(found->elements[0].hasParameter(functionId("Intensity")));
    // Exactly one parameter must remain: the translated one replaces the entry under the project's
    // id instead of being added beside it.
    EXPECT_EQ(found->elements[0].parameters.size(), 1u);
    EXPECT_EQ(m_library->fixtureModelInfo(key).name, QStringLiteral("Project"));
    m_library->deactivateProject();
}

TEST_F(FixtureLibraryStore, ProjectOnlyTypesComeAndGoWithTheProject)
{
    const FixtureModelKey key(7, 3, 1);
    FixtureModel project = makeModel("Only here", key);
    FixtureModelElement& element = project.elements[0];
    const Parameter intensity = element.parameters.at(functionId("Intensity"));
    // Project function 2 is unknown to the library; project function 9 does not exist.
    element.parameters = {{0, intensity}, {2, intensity}, {9, intensity}};
    // The project's ids are Intensity 0, Zoom 1 and Water Cannon 2, so the parameter ids 0, 2 and
    // 9 set above stand for a known function, a new one and none at all.
    openProject({QStringLiteral("Intensity"), QStringLiteral("Zoom"), QStringLiteral("Water Cannon")}, {project});
    const size_t functionsBefore = m_library->functions().size();
    m_library->activateProject();

    EXPECT_TRUE(m_library->contains(key));
    // Source 0 stands for the project. librarySourceOf() leaves the project out and gives -1 here,
    // as no library source has this type. After deactivation sourceOf() gives -1 too, since the
    // key is then unknown.
    EXPECT_EQ(m_library->sourceOf(key), 0);
    EXPECT_EQ(m_library->librarySourceOf(key), -1);
    EXPECT_EQ(m_library->filePath(key), QString());
    // Just one function is appended: Intensity and Zoom are matched by name to functions the
    // library already has.
    ASSERT_EQ(m_library->functions().size(), functionsBefore + 1);
    EXPECT_EQ(m_library->functions().back().name, QStringLiteral("Water Cannon"));
    // The appended function has no name entry.
    EXPECT_EQ(m_library->functionId(QStringLiteral("Water Cannon")), FixtureLibraryParser::NO_FUNCTION);
    const auto& parameters = m_library->findFixtureModel(key)->elements[0].parameters;
    std::vector<uint32_t> ids;
    for (const auto& [id, parameter] : parameters)
        ids.push_back(id);
    // Project id 0 becomes the library's Intensity, 2 becomes the index of the appended function,
    // which equals the old list size, and 9 is dropped. Three parameters thus turn into two.
    EXPECT_EQ(ids, (std::vector<uint32_t>{functionId("Intensity"), uint32_t(functionsBefore)}));

    m_library->deactivateProject();
    EXPECT_FALSE(m_library->contains(key));
    EXPECT_EQ(m_library->sourceOf(key), -1);
}

TEST_F(FixtureLibraryStore, IdentityByUuidThenByKey)
{
    const FixtureModelKey key(3, 4, 5);
    // Different UUIDs keep two types apart even when their keys are equal, so this gives two
    // entries and not one entry with two versions.
    m_library->addFixtureModel(makeModel("First", key, uuidNumber(1)), LibrarySource::SystemFolder, QString());
    m_library->addFixtureModel(makeModel("Second", key, uuidNumber(2)), LibrarySource::SystemFolder, QString());
    // Two entries share the key: the first inserted answers.
    EXPECT_EQ(m_library->findFixtureModel(key)->spec.name, QStringLiteral("First"));
    // Second is hidden from lookups by key but can still be reached through its UUID.
    EXPECT_EQ(m_library->findFixtureModelByUuid(uuidNumber(2))->spec.name, QStringLiteral("Second"));
    EXPECT_EQ(m_library->entries().size(), 2u);

    // Without a UUID a type joins the entry found by its key, whatever that entry's UUID.
    m_library->addFixtureModel(makeModel("Keyed", key), LibrarySource::Downloaded, QString());
    EXPECT_EQ(m_library->entries().size(), 2u);
    // Keyed joined the entry of First, and its source Downloaded outranks SystemFolder. The lookup
    // by First's UUID therefore returns Keyed, although Keyed was added without a UUID.
    EXPECT_EQ(m_library->findFixtureModelByUuid(uuidNumber(1))->spec.name, QStringLiteral("Keyed"));
    EXPECT_EQ(m_library->findFixtureModelByKey(GlobalFixtureModelKey(key))->spec.name, QStringLiteral("Keyed"));
    // A global key made from a UUID is looked up by that UUID, so it reaches Second, which the
    // plain key (3, 4, 5) does not.
    EXPECT_EQ(m_library->findFixtureModelByKey(GlobalFixtureModelKey(uuidNumber(2)))->spec.name,
              QStringLiteral("Second"));
    EXPECT_EQ(m_library->findFixtureModelByKey(GlobalFixtureModelKey(uuidNumber(3))), nullptr);
    EXPECT_EQ(m_library->findFixtureModel(FixtureModelKey(3, 4, 6)), nullptr);
    // fixtureModelInfo() returns a spec by value, so an unknown key is reported by an empty spec,
    // where the find methods return a null pointer.
    const FixtureModelSpec unknown = m_library->fixtureModelInfo(FixtureModelKey(3, 4, 6));
    EXPECT_FALSE(unknown.key.isSet());
    EXPECT_TRUE(unknown.uuid.isNull());
    EXPECT_TRUE(unknown.name.isEmpty());
}

TEST_F(FixtureLibraryStore, ReplaceKeepsWhatIsStored)
{
    const FixtureModelKey key(3, 4, 5);
    m_library->addFixtureModel(makeModel("Stored", key, uuidNumber(1)), LibrarySource::SystemFolder,
                               QStringLiteral("/a.txt"));

    FixtureModel empty = makeModel("Empty", key, uuidNumber(1));
    empty.elements.clear();
    // A type without elements is refused as a whole: neither the name nor the file path of the
    // stored version may change.
    m_library->replaceFixtureModel(empty, LibrarySource::SystemFolder, QStringLiteral("/b.txt"));
    EXPECT_EQ(m_library->findFixtureModel(key)->spec.name, QStringLiteral("Stored"));
    EXPECT_EQ(m_library->filePath(key), QStringLiteral("/a.txt"));

    // Found by UUID with another key: the stored key stays.
    m_library->replaceFixtureModel(makeModel("Renamed", FixtureModelKey(3, 9, 9), uuidNumber(1)),
                                   LibrarySource::SystemFolder, QStringLiteral("/c.txt"));
    // The lookup uses the original key (3, 4, 5). The entry was matched by UUID, and its new
    // content has taken over that key in place of its own (3, 9, 9).
    const FixtureModel* replaced = m_library->findFixtureModel(key);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->spec.name, QStringLiteral("Renamed"));
    EXPECT_EQ(replaced->spec.key, key);
    EXPECT_EQ(m_library->filePath(key), QStringLiteral("/c.txt"));

    // No version of that source yet: replace does nothing, add-or-replace adds.
    m_library->replaceFixtureModel(makeModel("Download", key, uuidNumber(1)), LibrarySource::Downloaded, QString());
    EXPECT_EQ(m_library->sourceOf(key), int(LibrarySource::SystemFolder));
    m_library->addOrReplaceFixtureModel(makeModel("Download", key, uuidNumber(1)), LibrarySource::Downloaded,
                                        QString());
    EXPECT_EQ(m_library->sourceOf(key), int(LibrarySource::Downloaded));
}

TEST_F(FixtureLibraryStore, RdmKeysAndManufacturers)
{
    // Manufacturers 3 and 9 share an ESTA id under different library ids. Manufacturer 5 is added
    // twice, and the second call replaces both its ESTA id and its name.
    m_library->addManufacturer({3, 0x1A2B, QStringLiteral("Acme")});
    m_library->addManufacturer({9, 0x1A2B, QStringLiteral("Acme Too")});
    m_library->addManufacturer({5, 0x0505, QStringLiteral("Five")});
    m_library->addManufacturer({5, 0x0606, QStringLiteral("Five Renamed")});

    const RdmKey shared(0x1A2B, 0x10, 1);
    // Both types claim the same RDM key; the one added first answers for it.
    m_library->addFixtureModel(makeModel("First", FixtureModelKey(3, 1, 0), QUuid(), {shared}),
                               LibrarySource::SystemFolder, QString());
    m_library->addFixtureModel(makeModel("Second", FixtureModelKey(9, 1, 0), uuidNumber(4), {shared, RdmKey(1, 2, 3)}),
                               LibrarySource::SystemFolder, QString());
    EXPECT_EQ(m_library->modelInfoForRdmKey(shared).name, QStringLiteral("First"));
    EXPECT_EQ(m_library->modelInfoForRdmKey(RdmKey(1, 2, 3)).name, QStringLiteral("Second"));
    // The three parts of an RDM key must match: (1, 2, 4) differs from Second's (1, 2, 3) in the
    // last part alone and finds nothing.
    EXPECT_FALSE(m_library->modelInfoForRdmKey(RdmKey(1, 2, 4)).key.isSet());
    EXPECT_TRUE(m_library->modelInfoForRdmKey(RdmKey(1, 2, 4)).uuid.isNull());

    EXPECT_EQ(m_library->manufacturerNameForRdmKey(shared), QStringLiteral("Acme"));
    // For a known RDM model the name comes from the manufacturer in the type's key, here 9. No
    // manufacturer was added with ESTA id 1, so a search by ESTA id could not give this name.
    EXPECT_EQ(m_library->manufacturerNameForRdmKey(RdmKey(1, 2, 3)), QStringLiteral("Acme Too"));
    // Unknown RDM model: the first manufacturer with that ESTA id.
    EXPECT_EQ(m_library->manufacturerNameForRdmKey(RdmKey(0x1A2B, 0x99, 0)), QStringLiteral("Acme"));
    EXPECT_EQ(m_library->manufacturerNameForRdmKey(RdmKey(0x0606, 0x99, 0)), QStringLiteral("Five Renamed"));
    // 0x0505 was dropped when manufacturer 5 was replaced. An unmatched ESTA id gives an empty
    // name, whereas manufacturerName() makes up a text with the id in it.
    EXPECT_EQ(m_library->manufacturerNameForRdmKey(RdmKey(0x0505, 0x99, 0)), QString());
    EXPECT_EQ(m_library->manufacturerName(5), QStringLiteral("Five Renamed"));
    EXPECT_EQ(m_library->manufacturerName(4242), QStringLiteral("Unknown manufacturer (Id 4242)"));
}

// Outside a project the custom fixtures share one key. Activation gives them manufacturer 100 and
// a model id of their own, and deactivation takes both back. Following UUID order makes the
// numbers independent of the order of loading.
TEST_F(FixtureLibraryStore, CustomFixturesTakeModelIdsInUuidOrder)
{
    const FixtureModelKey custom = FixtureModelKey::customManufacturerKey();
    // Added out of UUID order.
    for (int n : {3, 1, 2})
        m_library->addFixtureModel(makeModel("Custom", custom, uuidNumber(n)), LibrarySource::CustomFixture, QString());

    openProject({}, {});
    m_library->activateProject();
    for (int n : {1, 2, 3}) {
        const FixtureModel* model = m_library->findFixtureModelByUuid(uuidNumber(n));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->spec.key, FixtureModelKey(100, uint32_t(n - 1), 0)) << n;
        // The changed key must also work for lookups, not just stand in the spec.
        EXPECT_TRUE(m_library->contains(FixtureModelKey(100, uint32_t(n - 1), 0)));
    }
    m_library->deactivateProject();
    for (int n : {1, 2, 3})
        EXPECT_EQ(m_library->findFixtureModelByUuid(uuidNumber(n))->spec.key, custom);
    EXPECT_FALSE(m_library->contains(FixtureModelKey(100, 0, 0)));
    // Destroyed here so that the second project can be created in its place within the same test.
    Archive::destroyDatabase(Archive::CURRENT_DATABASE);

    // A project that holds a fourth custom fixture with model id 0 reserves it first.
    FixtureModel fourth = makeModel("Fourth", FixtureModelKey(100, 0, 0), uuidNumber(9));
    // This project has no functions, so a parameter would refer to a function that does not exist.
    // A constant channel gives the element content that needs none.
    fourth.elements[0].parameters.clear();
    fourth.elements[0].constantChannels = {ConstChanInfo(0, 1)};
    openProject({}, {fourth});
    m_library->activateProject();
    // Model id 0 is taken by Fourth, so the library's three fixtures move up by one: n = 1 gets 1
    // and n = 3 gets 3.
    for (int n : {1, 2, 3})
        EXPECT_EQ(m_library->findFixtureModelByUuid(uuidNumber(n))->spec.key, FixtureModelKey(100, uint32_t(n), 0));
    EXPECT_EQ(m_library->findFixtureModel(FixtureModelKey(100, 0, 0))->spec.name, QStringLiteral("Fourth"));
    m_library->deactivateProject();
}

// The library's fixture and the project's share a UUID but not a key. They meet in one entry,
// which uses the project's key (100, 7, 0) and not the lowest free model id while the project is
// active.
TEST_F(FixtureLibraryStore, ProjectCustomFixtureKeepsTheProjectKey)
{
    m_library->addFixtureModel(makeModel("Mine", FixtureModelKey::customManufacturerKey(), uuidNumber(5)),
                               LibrarySource::CustomFixture, QString());
    FixtureModel inProject = makeModel("Mine", FixtureModelKey(100, 7, 0), uuidNumber(5));
    inProject.elements[0].parameters.clear();
    inProject.elements[0].constantChannels = {ConstChanInfo(0, 1)};
    openProject({}, {inProject});
    m_library->activateProject();
    // The project's version answers, while the library's custom version remains in the same entry
    // behind it. Both calls use the project's key, which is gone after deactivation.
    EXPECT_EQ(m_library->sourceOf(FixtureModelKey(100, 7, 0)), 0);
    EXPECT_EQ(m_library->librarySourceOf(FixtureModelKey(100, 7, 0)), int(LibrarySource::CustomFixture));
    m_library->deactivateProject();
    EXPECT_EQ(m_library->sourceOf(FixtureModelKey(100, 7, 0)), -1);
    EXPECT_EQ(m_library->findFixtureModelByUuid(uuidNumber(5))->spec.key, FixtureModelKey::customManufacturerKey());
}

// Deactivation gives custom fixtures their shared key back. This type belongs to manufacturer 3
// and must come through with its key untouched.
TEST_F(FixtureLibraryStore, DeactivationLeavesKeysOfOtherManufacturers)
{
    const FixtureModelKey key(3, 5, 1);
    m_library->addFixtureModel(makeModel("Acme", key, uuidNumber(8)), LibrarySource::SystemFolder, QString());
    openProject({}, {});
    m_library->activateProject();
    m_library->deactivateProject();
    const FixtureModel* model = m_library->findFixtureModel(key);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->spec.key, key);
}

TEST_F(FixtureLibraryStore, RunningOutOfModelIdsIsReported)
{
    // Parsed once and reused: the loop changes just the UUID, which is enough to make each
    // addition an entry of its own.
    FixtureModel custom = makeModel("Custom", FixtureModelKey::customManufacturerKey());
    for (int n = 1; n <= 1024; ++n) {
        custom.spec.uuid = uuidNumber(n);
        m_library->addFixtureModel(custom, LibrarySource::CustomFixture, QStringLiteral("/u/%1.txt").arg(n));
    }
    openProject({}, {});
    MultipleAnnotatedMessageHandler handler;
    m_library->activateProject(&handler);
    // Fixture n gets model id n - 1, so number 1023 takes 1022, the last id the pool hands out.
    EXPECT_EQ(m_library->findFixtureModelByUuid(uuidNumber(1023))->spec.key, FixtureModelKey(100, 1022, 0));
    // The last one finds the model field full and stays without a model id.
    EXPECT_EQ(m_library->findFixtureModelByUuid(uuidNumber(1024))->spec.key, FixtureModelKey::customManufacturerKey());
    ASSERT_EQ(handler.messages().size(), 1u);
    EXPECT_EQ(handler.messages()[0].first, QStringLiteral("No model id left for custom fixture or alias Custom"));
    // The second half of the message carries the load location. It names the file of the fixture
    // that got no id, which is the one with the highest UUID.
    EXPECT_EQ(handler.messages()[0].second.value<FixtureLibrary::LoadErrorLocation>().location,
              QStringLiteral("/u/1024.txt"));
    m_library->deactivateProject();
}

TEST_F(FixtureLibraryStore, ModelHearsOfEveryProjectStep)
{
    const FixtureModelKey key(7, 3, 1);
    std::vector<QString> calls;
    // The library takes ownership of the model. The watched key exists in the project alone, so
    // its presence tells whether the project's types are loaded.
    m_library->setLibraryModel(std::make_unique<RecordingModel>(m_library.get(), calls, key));
    openProject({}, {makeModel("Project", key)});
    m_library->activateProject();
    m_library->deactivateProject();
    // Favourites are saved while the project's types are still there.
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("rebuild"), QStringLiteral("save with project"),
                                           QStringLiteral("rebuild")}));
}

TEST(ModelIdPool, HandsOutLowestFreeIds)
{
    ModelIdPool pool;
    EXPECT_EQ(pool.take(ModelIdPool::ANY_ID), 0);
    EXPECT_EQ(pool.take(ModelIdPool::ANY_ID), 1);
    // An id beyond the set grows it; the ids between stay free.
    EXPECT_EQ(pool.take(5), 5);
    EXPECT_EQ(pool.bitCount(), 6);
    // With 0, 1 and 5 taken, the free ids 2, 3 and 4 are filled first, and then the pool goes on
    // at 6.
    EXPECT_EQ(pool.take(ModelIdPool::ANY_ID), 2);
    EXPECT_EQ(pool.take(ModelIdPool::ANY_ID), 3);
    EXPECT_EQ(pool.take(ModelIdPool::ANY_ID), 4);
    EXPECT_EQ(pool.take(ModelIdPool::ANY_ID), 6);
    pool.clear();
    EXPECT_EQ(pool.bitCount(), 0);
    // Taking the highest id first leaves exactly 0 to 1021 free. After those the pool is full,
    // with 1023 ids in use, and take() returns -1.
    EXPECT_EQ(pool.take(1022), 1022);
    for (int id = 0; id < 1022; ++id)
        ASSERT_EQ(pool.take(ModelIdPool::ANY_ID), id);
    EXPECT_EQ(pool.take(ModelIdPool::ANY_ID), -1);
}

// The mark needs both the legacy flag of the spec and the second argument; either one alone gives
// the plain name.
TEST(FixtureLibraryNames, DisplayNameWithLegacyMark)
{
    FixtureModelSpec spec;
    spec.name = QStringLiteral("Bar");
    EXPECT_EQ(displayName(spec, true), QStringLiteral("Bar"));
    spec.legacy = true;
    EXPECT_EQ(displayName(spec, true), QStringLiteral("Bar (Legacy)"));
    EXPECT_EQ(displayName(spec, false), QStringLiteral("Bar"));
}

} // namespace fixture_library_store_test
