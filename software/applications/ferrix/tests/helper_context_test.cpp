#include <gtest/gtest.h>


#include "appengine/services/helper_context.h"
#include "appengine/services/library_services.h"
#include "helper_context_test_support.h"
#include "korvel_widgets/state/korvel_state.h"

namespace {

// A helper test's context stands on its own: the project is open and the mode is "Select",
// and a context with a bundle and the same context without it reach the same objects.
TEST(HelperContextTest, AFixtureWithoutAnEngineGivesAnOpenProjectAndOneEditingContext)
{
    helper_context_test::EditingContextFixture fixture;
    EXPECT_TRUE(fixture.stateMachine.projectOpen()->active());
    EXPECT_TRUE(fixture.stateMachine.select()->active());

    const LibraryServices libraries(LibraryServices::Members{});
    const HelperContext<LibraryServices> withLibraries = fixture.helperContext(libraries);
    const HelperContext<> plain = withLibraries;
    EXPECT_EQ(&withLibraries.services(), &libraries);
    EXPECT_EQ(plain.undoManager(), &fixture.undoManager);
    EXPECT_EQ(plain.selectionManager(), &fixture.selectionManager);
    EXPECT_EQ(plain.stateMachine(), &fixture.stateMachine);
    EXPECT_EQ(plain.sceneEditor(), &fixture.sceneEditor);
    EXPECT_EQ(&plain.flavour(), &helper_context_test::flavour());
}

} // namespace
