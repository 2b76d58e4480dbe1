/*
 * Checks that the discovery helper reads a universe's existing patch from the project, first while
 * nothing is patched and then with two fixtures. The interface is built from an output address and
 * finds the universe itself. The combined helper interface must see the same patch while its
 * device list is still empty.
 */
#include <gtest/gtest.h>

#include "fixture_commands_test_support.h"
#include "output/universe_address.h"
#include "patch/patch_index.h"
#include "models/rdm_device_model.h"
#include "widgets/rdm_discovery_device_interface.h"

namespace rdm_discovery_patch_test {

using RdmDiscoveryPatchTest = fixture_commands_test::FixtureCommandsTest;

TEST_F(RdmDiscoveryPatchTest, TheUniversesPatchComesFromThePatchCacheInChannelOrder)
{
    const UniverseAddress output(UniverseAddress::Dmx, 0);
    {
        RdmDiscoveryPatchInterface patch(output);
        EXPECT_EQ(patch.universeId(), universe);
        EXPECT_FALSE(patch.hasExistingPatch()) << "nothing patched yet";
    }
    // The fixture on the higher channel is added first, so returning the entries in order of
    // creation would fail the checks below.
    const Archive::ObjectId later = addPatchedFixture(spotType, 2, 20);
    const Archive::ObjectId earlier = addPatchedFixture(spotType, 1, 4);
    RdmDiscoveryPatchInterface patch(output);
    ASSERT_TRUE(patch.hasExistingPatch());
    const std::vector<PatchPoint> points = patch.patchPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].sourceId, int32_t(earlier));
    EXPECT_EQ(points[1].sourceId, int32_t(later));
    EXPECT_LT(points[0].firstChannel, points[1].firstChannel);

    RdmDiscoveryHelperInterface both(engine->libraryServices().fixtureLibrary(),
                                     engine->deviceServices().nodeController(), output);
    EXPECT_TRUE(both.patchInterface().hasExistingPatch());
    EXPECT_EQ(both.deviceInterface().deviceModel()->rowCount(), 0);
}

} // namespace rdm_discovery_patch_test
