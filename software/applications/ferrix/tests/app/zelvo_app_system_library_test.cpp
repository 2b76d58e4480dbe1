#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "fixture_library/annotated_message_handler.h"
#include "models/fixture_library_errors_model.h"
#include "fixture_library/fixture_library.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/function.h"
#include "output/layout.h"
#include "output/patch_record.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "patched_fixtures_test_support.h"

// The application as a new user meets it: the system fixture library beside the program
// gives a new project fixture types to add and patch, with no online library set up.

namespace zelvo_app_system_library_test {

using patched_fixtures_test::addFixtureType;
using patched_fixtures_test::addPatchedFixture;

ZelvoApp& application()
{
    return *ZelvoApp::applicationInstance;
}

FixtureLibrary& library()
{
    return *application().engine()->libraryServices().fixtureLibrary();
}

// The function names of a type's parameters, element by element, and of its hue tables,
// each name looked up by the type's own function ids.
std::vector<std::set<QString>> functionNames(const FixtureModel& type, const std::function<QString(uint32_t)>& nameOf)
{
    std::vector<std::set<QString>> names;
    for (const FixtureModelElement& element : type.elements) {
        names.emplace_back();
        for (const auto& [functionId, parameter] : element.parameters)
            names.back().insert(nameOf(functionId));
    }
    names.emplace_back();
    for (const HueTable& hueTable : type.hueTables)
        names.back().insert(nameOf(hueTable.functionId) + QLatin1Char(' ') + hueTable.name);
    return names;
}

// Closes the project a test opened, whatever became of the test.
class ZelvoAppSystemLibrary : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (application().project()) {
            application().setProjectModified(false);
            application().canCloseProject();
        }
    }
};

} // namespace zelvo_app_system_library_test

using zelvo_app_system_library_test::ZelvoAppSystemLibrary;

TEST_F(ZelvoAppSystemLibrary, TheEnginesLibraryOffersTheShippedTypesWithoutAMessage)
{
    using namespace zelvo_app_system_library_test;
    EXPECT_TRUE(application().engine()->libraryServices().fixtureLibraryErrors()->messages().empty());
    EXPECT_EQ(library().manufacturerName(0), QStringLiteral("Generic"));
    int shipped = 0;
    for (const FixtureLibraryEntry* entry : library().entries())
        shipped += library().sourceOf(entry->key) == int(LibrarySource::SystemFolder) ? 1 : 0;
    EXPECT_GE(shipped, 10) << "every generic definition, and hue-table variants of some";
}

// Each shipped type goes into a new project with every parameter it has, and a fixture of
// it is patched to a universe the patch cache then follows.
TEST_F(ZelvoAppSystemLibrary, ANewProjectTakesEveryShippedTypeAndPatchesItToAUniverse)
{
    using namespace zelvo_app_system_library_test;
    ASSERT_TRUE(application().onNewProject());

    std::vector<const FixtureModel*> shipped;
    for (const FixtureLibraryEntry* entry : library().entries()) {
        if (library().sourceOf(entry->key) == int(LibrarySource::SystemFolder))
            shipped.push_back(&entry->current().model);
    }
    ASSERT_FALSE(shipped.empty());

    std::vector<Archive::ObjectId> typeIds;
    Archive::ObjectId universeId = Archive::INVALID_OBJECT;
    int channels = 0;
    {
        Archive::EditContext context(Archive::CURRENT_DATABASE);
        auto universe = Archive::ObjectPtr<Universe>::fromNewObject(new Universe(0, UniverseAddress(UniverseAddress::Dmx, 0)));
        for (const FixtureModel* type : shipped) {
            typeIds.push_back(addFixtureType(*type));
            channels += addPatchedFixture(typeIds.back(), *universe, int(typeIds.size()), uint16_t(channels));
        }
        ASSERT_LE(channels, Universe::CHANNEL_BYTE_COUNT);
        Archive::add(Universe::ARRAY_ID, universeId, universe);
        context.commit();
    }

    for (size_t i = 0; i < shipped.size(); ++i) {
        SCOPED_TRACE(shipped[i]->spec.key.toString().toStdString());
        const auto type = Archive::get<FixtureModel>(typeIds[i]);
        ASSERT_TRUE(type);
        const auto projectName = [](uint32_t id) {
            const auto function = Archive::get<Function>(id);
            return function ? function->name : QStringLiteral("?");
        };
        const auto libraryName = [](uint32_t id) { return library().functions().at(id).name; };
        EXPECT_EQ(functionNames(*type, projectName), functionNames(*shipped[i], libraryName)) << "every function mapped";
        EXPECT_EQ(type->channelCount(-1, true), shipped[i]->channelCount(-1, true));
    }

    int patchedFixtures = 0;
    auto fixtures = Archive::iterate<Fixture>();
    while (fixtures.advance()) {
        EXPECT_TRUE(PatchCache::instance()->isPatched(int32_t(fixtures.current().objectId()))) << fixtures->userId.number();
        ++patchedFixtures;
    }
    EXPECT_EQ(patchedFixtures, int(shipped.size()));
    EXPECT_EQ(PatchCache::instance()->patchedChannelCount(int32_t(universeId)), channels);
}

// A shipped type is placed at its default size: at most one and a half major cells of a
// new project's plan grid, so that fixtures clicked onto neighbouring grid lines do not
// cover each other, and no smaller than one subdivision, so that each can be pointed at.
TEST_F(ZelvoAppSystemLibrary, EveryShippedTypeFitsBetweenItsNeighboursOnANewPlansGrid)
{
    using namespace zelvo_app_system_library_test;
    ASSERT_TRUE(application().onNewProject());
    const auto layout = Archive::get<Layout>(0);
    ASSERT_TRUE(layout);
    const QPoint major = layout->properties().gridSpacing;
    const QPoint subdivisions = layout->properties().gridSubdivisions;
    for (const FixtureLibraryEntry* entry : library().entries()) {
        if (library().sourceOf(entry->key) != int(LibrarySource::SystemFolder))
            continue;
        const FixtureModelSpec& spec = entry->current().model.spec;
        SCOPED_TRACE(spec.name.toStdString());
        EXPECT_LE(int(spec.elementWidth) * 2, major.x() * 3);
        EXPECT_LE(int(spec.elementHeight) * 2, major.y() * 3);
        EXPECT_GE(int(spec.elementWidth) * subdivisions.x(), major.x());
        EXPECT_GE(int(spec.elementHeight) * subdivisions.y(), major.y());
    }
}
