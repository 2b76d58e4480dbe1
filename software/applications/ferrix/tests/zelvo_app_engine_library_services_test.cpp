// The application engine's tests of the libraries.
#include "zelvo_app_engine_test_support.h"

namespace zelvo_app_engine_test {

TEST_F(ZelvoAppEngineTest, EveryBrokenLibraryFileBecomesOneMessage)
{
    // Both files must exist before the engine is constructed, since the messages are checked right
    // after its construction. They have different uuids and base ids, so each is a separate alias
    // with its own missing fixture.
    writeFile(userLibraryFolder() + "/Aliases/missing_base.txt",
              "fixture = Alias Of Nothing\nuuid = {0a1a5000-0000-4000-8000-000000000002}\naliasid = fmk:9/9/9\n");
    writeFile(userLibraryFolder() + "/Aliases/missing_too.txt",
              "fixture = Another Alias\nuuid = {0a1a5000-0000-4000-8000-000000000003}\naliasid = fmk:9/9/8\n");

    ZelvoAppEngine engine(nullptr, unreadFlavour());

    const auto& messages = engine.libraryServices().fixtureLibraryErrors()->messages();
    ASSERT_EQ(messages.size(), 2u);
    const QString expected = QStringLiteral("Line 3: Alias is based on a fixture that is not present");
    EXPECT_EQ(messages[0].first, expected);
    EXPECT_EQ(messages[1].first, expected);
    // Each names its own file (the folder is read in the order the file system lists it).
    QStringList files;
    for (const auto& [text, annotation] : messages)
        files << QFileInfo(annotation.value<FixtureLibrary::LoadErrorLocation>().location).fileName();
    // Sorting takes the folder order out of the comparison; the expected names are written in
    // sorted order.
    files.sort();
    EXPECT_EQ(files, (QStringList{"missing_base.txt", "missing_too.txt"}));
    // The list the errors view shows: one row a problem, each naming its file.
    FixtureLibraryErrorsModel& list = *engine.libraryServices().fixtureLibraryErrors();
    // The same object serves as message store and as list model, so row 0 must agree with
    // messages[0]: the text under MessageRole, the file's location under the default display role.
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.index(0, 0).data(FixtureLibraryErrorsModel::MessageRole).toString(), expected);
    EXPECT_EQ(list.index(0, 0).data().toString(), messages[0].second.value<FixtureLibrary::LoadErrorLocation>().location);
    EXPECT_FALSE(list.index(0, 0).data(FixtureLibraryErrorsModel::InternalRole).toBool());
    // The library works all the same.
    ASSERT_NE(engine.libraryServices().fixtureLibrary(), nullptr);
    // The library hands out its model by a more general type. The cast gives null if it is some
    // other model, which the next check catches before the row count is read.
    const auto* tree = dynamic_cast<const FixtureLibraryTreeModel*>(
        engine.libraryServices().fixtureLibrary()->libraryModel());
    ASSERT_NE(tree, nullptr) << "the views' tree is the library's model";
    EXPECT_GT(tree->rowCount(), 0) << "rebuilt when the library loaded";
    EXPECT_NE(engine.libraryServices().kinetPowerSupplyLibrary(), nullptr);
}

// The counterpart of the test above: no file is written first, so the error list must stay empty.
// It also checks what a started engine offers before a project is open.
TEST_F(ZelvoAppEngineTest, ACleanLibraryLeavesNoMessages)
{
    ZelvoAppEngine engine(nullptr, unreadFlavour());
    EXPECT_TRUE(engine.libraryServices().fixtureLibraryErrors()->messages().empty());
    EXPECT_EQ(ZelvoAppEngine::downloadsFolder(),
              QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/downloads");
    EXPECT_TRUE(QFileInfo(userLibraryFolder() + "/Fixtures").isDir());
    EXPECT_NE(ZelvoAppEngine::lookEditor(), nullptr);
    EXPECT_NE(ZelvoAppEngine::patchCache(), nullptr);
    ASSERT_NE(engine.workspaceServices().preferences(), nullptr);
    EXPECT_NE(engine.workspaceServices().preferences()->action(ZelvoPreferences::SnapToGrid), nullptr);
    // Without an open project, undo works on the base stack.
    EXPECT_EQ(engine.editingContext().undoManager()->activeStack(), engine.editingContext().undoManager()->baseStack());
    ASSERT_NE(engine.libraryServices().cloudProviderLibrary(), nullptr);
    // The provider cache is expected inside the downloads folder, so a change to that folder moves
    // the cache too.
    EXPECT_EQ(engine.libraryServices().cloudProviderLibrary()->cacheFilePath(),
              ZelvoAppEngine::downloadsFolder() + "/cloud_providers.json");
}

TEST_F(ZelvoAppEngineTest, TheLocationPagesNameTheCitiesOfTheGeographicTables)
{
    ZelvoAppEngine engine(nullptr, unreadFlavour());
    const CityModel* cities = engine.libraryServices().cityModel();
    ASSERT_NE(cities, nullptr);
    ASSERT_GT(cities->rowCount(), 0);
    // An exact count: a change to the time zone table has to be matched here.
    EXPECT_EQ(engine.libraryServices().timeZoneModel()->rowCount(), 67);
    // The summary reads the city list by the roles the list gives its coordinates.
    EXPECT_EQ(LocationSummaryGenerator::summary(GeoCoord{0, 43, 22, 16}, GeoCoord{1, 8, 23, 45}, *cities),
              QStringLiteral("A Coruña, Spain"));
}

} // namespace zelvo_app_engine_test
