/*
 * Runs one engine frame by hand on a player taken over from a rig and reads the result back
 * through the playback API.
 */
#include <gtest/gtest.h>

#include "play_test_support.h"
#include "playback/playback_api.h"
#include "playback/playback_engine.h"

using play_test::definition;
using play_test::kPan;
using play_test::Playback;
using play_test::Rig;

// The engine's frame refreshes its element players, and the element-output query reads
// what the frame computed.
TEST(PlayEngineFrame, FrameRefreshesPlayersAndQueriesReadThem)
{
    Rig rig({{kPan, definition(false)}});
    PlaybackEngine& engine = PlaybackEngine::instance();
    ASSERT_FALSE(engine.isRunning());
    Playback playback;
    rig.add(playback, kPan, 200, 100);
    playback.at(50);
    // The player moves into the engine here, so the rig's own accessors must not be used from now
    // on; its elementId still serves to name the element in the queries.
    engine.players().insert(rig.elementId, std::move(rig.player));
    engine.setSuspended(false);
    engine.setSkipNextFlush();
    engine.frame(1);

    ElementOutput output;
    PlaybackAPI::elementOutput(static_cast<int32_t>(rig.elementId), kPan, output);
    EXPECT_TRUE(output.valid);
    EXPECT_EQ(output.baseValue, 100);
    ElementOutput none;
    PlaybackAPI::elementOutput(static_cast<int32_t>(rig.elementId), 9, none);
    EXPECT_FALSE(none.valid);
    engine.unloadProject();
}
