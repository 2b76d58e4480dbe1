/*
 * Adds fixture types from a library to a project, runs the project out of function ids, and
 * removes and restores types. A definition names its functions by library index; adding the type
 * maps each index to a function of the project, reusing one of the same name where there is one,
 * and renumbers the parameters to match. The usage index keeps that mapping and the id of each
 * type key, and it must be activated after the project's own objects are stored. For a custom type
 * the definition file comes along as a resource whose use count follows the type through removal
 * and restoring.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QMessageBox>
#include <QTemporaryDir>

#include "archive/typed_access.h"
#include "command_test_support.h"
#include "fixture_library/fixture_library.h"
#include "io/resource_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "operation_test_support.h"
#include "output/fixture_model.h"
#include "output/function.h"
#include "ru_dev/operations/fixture_type_operations.h"

namespace fixture_type_operations_test {
namespace {

using namespace PellixOperations;

constexpr FixtureModelKey SPOT_KEY(5, 1, 0);
constexpr FixtureModelKey WASH_KEY(5, 2, 0);
constexpr FixtureModelKey CUSTOM_KEY(5, 3, 0);
// The place in a resource entry's useCounts where uses by fixture types are counted.
constexpr uint32_t FIXTURE_TYPES_BIT = 7;

using command_test::TestResources;

// A library whose function i is named "F<i>" (0 to 100), a project that has a function
// "F2" of its own at id 40 and an activated usage index.
class FixtureTypeOperationsTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        // All three library folders lie in the test's temporary folder, so no library installed on
        // the machine can affect the results.
        library = std::make_unique<FixtureLibrary>(m_folder.filePath("system"), m_folder.filePath("user"),
                                                   m_folder.filePath("downloads"));
        QByteArray functions;
        // Produces 101 lines from "F0 = i" to "F100 = i". The right-hand side is the letter i
        // itself; only the names differ.
        for (int i = 0; i <= 100; ++i)
            functions += "F" + QByteArray::number(i) + " = i\n";
        QBuffer buffer(&functions);
        buffer.open(QIODevice::ReadOnly);
        library->loadFunctions(&buffer);
        ASSERT_EQ(library->functions().size(), 101u);
        inContext([] {
            auto* own = new Function(QStringLiteral("F2"), 1);
            addNewObject(40, own);
            auto resources = Archive::ObjectPtr<TestResources>::fromNewObject(new TestResources());
            // Array 37 and id 27 are where definitionUses looks for the resources, so the two
            // places must stay in step.
            Archive::ObjectId id = 27;
            Archive::add(37, id, resources);
        });
        // Activation reads the stored project.
        inContext([] { UsageTracker::activateProject(); });
    }

    // A type whose single element has a parameter for each library function index given.
    static FixtureModel definition(FixtureModelKey key, std::initializer_list<uint32_t> functionIndices)
    {
        FixtureModel type;
        type.spec.key = key;
        type.spec.name = QStringLiteral("Type %1").arg(key.value());
        type.elements.resize(1);
        // The keys of the parameters are library indices at this point. After createFixtureModel
        // the stored type has project function ids in their place.
        for (const uint32_t index : functionIndices)
            type.elements[0].parameters[index] = Parameter();
        return type;
    }

    static std::vector<uint32_t> parametersOf(int32_t typeId)
    {
        std::vector<uint32_t> ids;
        for (const auto& [id, parameter] :
             Archive::get<FixtureModel>(Archive::ObjectId(typeId))->elements[0].parameters)
            ids.push_back(id);
        return ids;
    }

    // Gives 0 when the holder is missing or of another type and when the resource is unknown, so a
    // 0 alone does not tell a missing entry from an unused one.
    static uint32_t definitionUses(const QUuid& uuid)
    {
        const auto holder = Archive::get(37, 27);
        const auto* resources = dynamic_cast<const ResourceManager*>(holder.get());
        const ResourceEntry* entry = resources ? resources->find(uuid) : nullptr;
        return entry ? entry->useCounts[FIXTURE_TYPES_BIT] : 0;
    }

    static QStringList typeFacts()
    {
        QStringList facts;
        facts << QString::number(UsageTracker::freeFunctionNumberCount());
        for (const FixtureModelKey key : {SPOT_KEY, WASH_KEY, CUSTOM_KEY})
            facts << QString::number(UsageTracker::fixtureModelIdOfKey(key.value()));
        return facts;
    }

    // Declared before the library so that it is destroyed after it: members go in reverse order,
    // and the folder is deleted with this object.
    QTemporaryDir m_folder;
    std::unique_ptr<FixtureLibrary> library;
};

TEST_F(FixtureTypeOperationsTest, TypesShareTheProjectsFunctionsByName)
{
    int32_t spot = -1;
    int32_t wash = -1;
    inContext([&] {
        spot = createFixtureModel(*library, definition(SPOT_KEY, {1, 2}));
        wash = createFixtureModel(*library, definition(WASH_KEY, {1, 100}));
    });
    // The map leads from library index to project id. Index 1 got the new id 32, index 2 found the
    // project's own F2 at 40, and index 100 got 33. The second type used 32 again for index 1.
    EXPECT_EQ(UsageTracker::functionUses(), (std::map<int32_t, int32_t>{{1, 32}, {2, 40}, {100, 33}}));
    EXPECT_EQ(Archive::objectCount(Function::ARRAY_ID), 3) << "F1 made once, F2 the project's own, F100 new";
    EXPECT_EQ(Archive::get<Function>(32)->name, QStringLiteral("F1"));
    EXPECT_EQ(Archive::get<Function>(33)->name, QStringLiteral("F100"));
    EXPECT_EQ(parametersOf(spot), (std::vector<uint32_t>{32, 40})) << "parameters renumbered to the project's ids";
    EXPECT_EQ(parametersOf(wash), (std::vector<uint32_t>{32, 33}));
    EXPECT_EQ(UsageTracker::fixtureModelIdOfKey(SPOT_KEY.value()), spot);
    EXPECT_TRUE(Archive::get<FixtureModel>(Archive::ObjectId(spot))->definitionResource.isNull())
        << "a type the library does not hold as a custom fixture brings no file";

    const FixtureModel wide = definition(WASH_KEY, {3, 100});
    EXPECT_EQ(functionIndicesOfModel(wide).size(), 128u) << "index 100 grows the set from 64 to 128 bits";
    EXPECT_EQ(functionIndicesOfModel(definition(SPOT_KEY, {1})).size(), 64u);
    // Only index 3 is left over, because index 100 was mapped when the wash type was added. The
    // set covers what the project lacks, not all that the definition uses.
    const bitvector unmapped = unmappedFunctionIndices(wide);
    EXPECT_TRUE(unmapped.test(3));
    EXPECT_EQ(unmapped.count(), 1u);
    operation_test::expectIndexAsRebuilt(&typeFacts, "after adding types");
}

TEST_F(FixtureTypeOperationsTest, RunningOutOfFunctionsStillAddsTheType)
{
    std::vector<std::pair<QString, QString>> boxes;
    Korvel::setMessageBoxRunner([&](QMessageBox& box) { boxes.emplace_back(box.text(), box.informativeText()); });
    // Uses up ids without making functions until two are left, so that the shortage comes in the
    // middle of a type.
    inContext([] {
        while (UsageTracker::freeFunctionNumberCount() > 2)
            UsageTracker::allocateFunctionNumber();
    });
    EXPECT_TRUE(hasFunctionIdCapacity(2));
    EXPECT_FALSE(hasFunctionIdCapacity(3));
    int32_t spot = -1;
    inContext([&] {
        // Indices 4 and 5 can take the two ids left and the third finds none, so the mapping as a
        // whole reports failure. The type made next has four functions and is added all the same.
        EXPECT_FALSE(mapFixtureModelFunctions(*library, definition(SPOT_KEY, {4, 5, 6})));
        spot = createFixtureModel(*library, definition(SPOT_KEY, {4, 5, 6, 7}));
    });
    EXPECT_NE(spot, -1);
    EXPECT_EQ(UsageTracker::functionUses().size(), 2u) << "the two ids there were";
    // With no id left the refusal has a wording of its own, without a number, as the second
    // expected box shows.
    EXPECT_FALSE(hasFunctionIdCapacity(1));
    Korvel::setMessageBoxRunner({});
    const std::vector<std::pair<QString, QString>> expected = {
        {"There is insufficient capacity to create the function(s).",
         "You can only create 2 more function(s) in this project."},
        {"There is insufficient capacity to create the function(s).",
         "You cannot create any more function(s) in this project."},
    };
    EXPECT_EQ(boxes, expected);
    // One type is stored by now, and 63 more still fit beside it.
    EXPECT_TRUE(hasCapacityForFixtureModels(0));
    EXPECT_TRUE(hasCapacityForFixtureModels(63));
}

TEST_F(FixtureTypeOperationsTest, ACustomTypeCarriesItsDefinitionFileAsAResource)
{
    // The inner block closes the file, so its text is written out before the library and the new
    // type make use of the path.
    const QString path = m_folder.filePath(QStringLiteral("custom.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a custom definition\n");
    }
    // Both types are known to the library, but only the one added as a custom fixture brings its
    // file into the project; the system type's resource id stays null.
    library->addFixtureModel(definition(CUSTOM_KEY, {1}), LibrarySource::CustomFixture, path);
    library->addFixtureModel(definition(SPOT_KEY, {1}), LibrarySource::SystemLibrary, QString());
    int32_t custom = -1;
    int32_t spot = -1;
    inContext([&] {
        custom = createFixtureModel(*library, definition(CUSTOM_KEY, {1}));
        spot = createFixtureModel(*library, definition(SPOT_KEY, {1}));
    });
    const auto type = Archive::get<FixtureModel>(Archive::ObjectId(custom));
    const QUuid uuid = type->definitionResource;
    ASSERT_FALSE(uuid.isNull());
    EXPECT_EQ(type->definitionFile, path);
    EXPECT_EQ(definitionUses(uuid), 1u);
    EXPECT_TRUE(Archive::get<FixtureModel>(Archive::ObjectId(spot))->definitionResource.isNull());

    // The set is indexed by type id, so both ids must be below its 64 bits.
    bitvector both(64);
    both.set(size_t(custom));
    both.set(size_t(spot));
    RemovedFixtureModels removed;
    inContext([&] { removeFixtureModels(both, removed); });
    ASSERT_EQ(removed.size(), 2u);
    // The list keeps the removed objects with their ids in ascending order, whichever of the two
    // was created first. That lets restoring put each type back under its old id.
    EXPECT_EQ(removed[0]->objectId(), Archive::ObjectId(std::min(custom, spot))) << "ascending";
    EXPECT_EQ(Archive::objectCount(34), 0);
    EXPECT_EQ(definitionUses(uuid), 0u) << "removing the type alone lowers the count";
    operation_test::expectIndexAsRebuilt(&typeFacts, "after removing types");

    inContext([&] { restoreFixtureModels(removed); });
    // Restoring hands the objects back to the project and empties the list, so the same types
    // cannot be put back twice from it.
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(UsageTracker::fixtureModelIdOfKey(CUSTOM_KEY.value()), custom);
    EXPECT_EQ(UsageTracker::fixtureModelIdOfKey(SPOT_KEY.value()), spot);
    EXPECT_EQ(definitionUses(uuid), 1u) << "removed and restored: the count as it was";
    operation_test::expectIndexAsRebuilt(&typeFacts, "after restoring types");
}

} // namespace
} // namespace fixture_type_operations_test
