/*
 * Runs the space engine on small projects and checks what its spaces then play, report and expose.
 * A test adds spaces, fixtures and scenes to a rig, loads it, starts scenes or sets overrides and
 * masters, and lets frames pass before it reads fixture output. State flags and runtime sets, by
 * contrast, are often read straight after a call, because the engine updates them at once.
 * Notifications are collected by a catcher that has to be told to deliver before its lists are
 * read. Project edits made after loading are committed through the rig and need at least one frame
 * to take effect.
 */
#include <gtest/gtest.h>

#include "dali/dali_fade_time.h"
#include "interactions/interaction_property_registry.h"
#include "output/fixture.h"
#include "interactions/engine_endpoints.h"
#include "playback/play_fix_element.h"
#include "space_test_support.h"

namespace space_engine_test {

using space_test::EventCatcher;
using space_test::SpaceRig;
using PlaybackAPI::SceneStateEntry;

// Records the DALI tables the space engine hands to its playbacks.
class DaliRecordingSpaces : public SpaceEngine
{
public:
    using SpaceEngine::SpaceEngine;
    // One entry per call, in call order, so a test can tell a single table from several sent for
    // the same start.
    std::vector<DaliTable> tables;

protected:
    // The table is copied before the call is passed on, so the real engine still drives the
    // playback and the test sees the table exactly as it was handed over.
    void playDaliTable(PlaybackBase& playback, const DaliTable& table) override
    {
        tables.push_back(table);
        SpaceEngine::playDaliTable(playback, table);
    }
};

TEST(SpaceSets, ElementsFollowTheSpaceTypesUpTheTree)
{
    SpaceRig rig;
    // P <- X (Independent Except Off) <- C (Dependent); P <- I (Independent).
    const auto p = rig.addSpace();
    const auto x = rig.addSpace(int32_t(p), SpaceType::IndependentExceptOff);
    const auto c = rig.addSpace(int32_t(x));
    const auto i = rig.addSpace(int32_t(p), SpaceType::Independent);
    rig.place(0, c);
    rig.place(1, i);
    rig.place(2, p);
    rig.place(2, c); // a second instance: the fixture stays in the space of the first
    rig.load();

    EXPECT_TRUE(rig.inElements(c, 0));
    EXPECT_TRUE(rig.inElements(x, 0));
    EXPECT_FALSE(rig.inElements(p, 0)) << "an Independent Except Off link passes no scene elements";
    EXPECT_TRUE(rig.spaces().runtime(int32_t(p))->offElements.test(rig.project.elements[0]));
    EXPECT_FALSE(rig.inElements(p, 1));
    EXPECT_FALSE(rig.spaces().runtime(int32_t(p))->offElements.test(rig.project.elements[1]))
        << "an Independent space passes nothing up";
    EXPECT_TRUE(rig.inElements(p, 2));
    EXPECT_FALSE(rig.inElements(c, 2));
    // The bit sits in the parent's set under the child's id. Only Dependent children are entered,
    // so X is missing from P's set although it passes its elements up for switching off.
    EXPECT_TRUE(rig.spaces().runtime(int32_t(x))->dependentChildren.test(c));
    EXPECT_FALSE(rig.spaces().runtime(int32_t(p))->dependentChildren.test(x));
    // Loading also has to create the interaction endpoints of a nested space, with a sink that can
    // be found under the space's own id.
    EXPECT_NE(rig.spaces().endpoints(int32_t(c)), nullptr);
    EXPECT_NE(rig.engine.interactions().findSink(
                  InteractionPropertyKey(LombaIntegration::activeScenePropertyId, 45, uint32_t(c))),
              nullptr);
}

// Space id 40 gets no runtime, so lookups by that id must cope with a null one: the state reads as
// default and the scene list is empty. The scene's content must not be indexed either, and
// starting the scene posts nothing.
TEST(SpaceSets, ASceneOfASpaceBeyondTheSlotsIsKeptNowhere)
{
    SpaceRig rig;
    rig.addSpace();
    const auto scene = rig.addScene(40, Scene::Static, int32_t(rig.staticScene(10)));
    rig.load();
    EXPECT_EQ(rig.spaces().runtime(40), nullptr);
    EXPECT_EQ(rig.state(40), PlaybackAPI::SpaceState());
    EXPECT_TRUE(rig.spaces().sceneIds(40).empty());
    EXPECT_TRUE(rig.spaces().staticSceneSpaces().empty());
    EventCatcher events;
    rig.spaces().startScene(uint32_t(scene), 0, 0);
    rig.frames(1);
    events.deliver();
    EXPECT_TRUE(events.states.empty());
}

// Follows one scene from start to release. The fixture of the other space stays at 0 although the
// content sets it to 70, which shows that the space's elements limit the output and not the
// content.
TEST(SceneStarts, AStaticSceneLightsOnlyItsSpaceAndIsReportedActive)
{
    SpaceRig rig;
    const auto space = rig.addSpace();
    const auto other = rig.addSpace();
    rig.place(0, space);
    rig.place(1, other);
    // The content sets both fixtures; the space's mask keeps the other one out.
    const auto content = rig.project.addStaticScene(1, {rig.tiltOf(90, 0), rig.tiltOf(70, 1)});
    const auto scene = rig.addScene(space, Scene::Static, int32_t(content));
    rig.load();
    EventCatcher events;

    // The start goes through the engine's command dispatch instead of a direct call, with the
    // scene id in p1, so this test also covers the path from command to space engine.
    PlaybackCommand start(PlaybackCommand::StartSpaceScene);
    start.p1 = int32_t(scene);
    start.p2 = 0;
    rig.engine.execute(start);
    rig.frames(3);
    events.deliver();
    EXPECT_EQ(rig.tilt(0), 90);
    EXPECT_EQ(rig.tilt(1), 0);
    EXPECT_EQ(rig.state(space).currentScene, int32_t(scene));
    // An ASSERT is needed here because front() on an empty vector is undefined; an EXPECT would
    // carry on into it.
    ASSERT_FALSE(events.states.empty());
    EXPECT_EQ(events.states.front().entries,
              (std::vector<SceneStateEntry>{{uint8_t(space), uint8_t(scene), PlaybackAPI::Active}}));
    EXPECT_EQ(rig.spaces().endpoints(int32_t(space))->activeSceneSource->cachedValue(), std::optional<uint32_t>(scene));

    // Releasing makes the (missing) Off scene current and fades the scene out.
    rig.spaces().releaseScene(uint32_t(scene), 0, rig.engine.engineTime());
    // The output only follows once frames have run. With no Off scene in the space there is no
    // scene id to show, so currentScene falls back to -1.
    rig.frames(3);
    EXPECT_EQ(rig.tilt(0), 0);
    EXPECT_EQ(rig.state(space).currentScene, -1);
}

// Scene b is replaced by c before a frame has run, so b never reached the output. The playback
// kept underneath must therefore still be that of a, which was really showing; keeping b instead
// would make the change start from something never seen. After two more frames c wins with 30.
TEST(SceneStarts, TwoStartsInOneFrameKeepTheOlderPlaybackUnderneath)
{
    SpaceRig rig;
    const auto space = rig.addSpace();
    rig.place(0, space);
    const auto a = rig.addScene(space, Scene::Static, int32_t(rig.staticScene(10)));
    const auto b = rig.addScene(space, Scene::Static, int32_t(rig.staticScene(20)));
    const auto c = rig.addScene(space, Scene::Static, int32_t(rig.staticScene(30)));
    rig.load();
    rig.spaces().startScene(uint32_t(a), 0, 0);
    rig.frames(1);
    // Held only to compare addresses later and never dereferenced, so it takes no share in the
    // playback's lifetime.
    const PlaybackBase* first = rig.spaces().runtime(int32_t(space))->currentPlayback.get();
    rig.spaces().startScene(uint32_t(b), 0, 0);
    rig.spaces().startScene(uint32_t(c), 0, 0);
    EXPECT_EQ(rig.spaces().runtime(int32_t(space))->previousPlayback.get(), first);
    rig.frames(2);
    EXPECT_EQ(rig.tilt(0), 30);
}

// Tells two marks apart: overridden is the child's present state, while overriddenBy remembers
// which spaces have a scene over it. A start in the child resets the first and leaves the second.
// A scene of type StaticContent serves as the Off scene of its space.
TEST(SceneStarts, AnOffSceneSwitchesItsDependantsOffAndAParentSceneOverridesThem)
{
    SpaceRig rig;
    const auto parent = rig.addSpace();
    const auto child = rig.addSpace(int32_t(parent));
    rig.place(0, parent);
    rig.place(1, child);
    const auto childScene = rig.addScene(child, Scene::Static, int32_t(rig.staticScene(50, 1)));
    const auto childOff = rig.addScene(child, Scene::StaticContent, int32_t(rig.staticScene(0, 1)));
    const auto parentScene = rig.addScene(parent, Scene::Static, int32_t(rig.staticScene(60, 0)));
    const auto parentOff = rig.addScene(parent, Scene::StaticContent, int32_t(rig.staticScene(0, 0)));
    rig.load();

    rig.spaces().startScene(uint32_t(childScene), 0, 0);
    rig.frames(2);
    EXPECT_EQ(rig.tilt(1), 50);
    // The marks are set within the call itself; no frame has to pass before the child reads as
    // overridden.
    rig.spaces().startScene(uint32_t(parentScene), 0, rig.engine.engineTime());
    EXPECT_TRUE(rig.state(child).overridden);
    EXPECT_TRUE(rig.spaces().runtime(int32_t(child))->overriddenBy.test(parent));
    rig.spaces().startScene(uint32_t(childScene), 0, rig.engine.engineTime());
    EXPECT_FALSE(rig.state(child).overridden) << "a start in the child makes it Active again";
    EXPECT_TRUE(rig.spaces().runtime(int32_t(child))->overriddenBy.test(parent));

    // Switching the parent off reaches down the Dependent link. The child does not take over the
    // parent's Off scene but makes its own current, and fixture 1 drops from 50 to 0 through that.
    rig.spaces().startScene(uint32_t(parentOff), 0, rig.engine.engineTime());
    rig.frames(3);
    EXPECT_EQ(rig.state(child).currentScene, int32_t(childOff)) << "the child shows its own Off scene";
    EXPECT_EQ(rig.state(parent).currentScene, int32_t(parentOff));
    EXPECT_EQ(rig.tilt(1), 0);
}

// The content addresses fixture 0 only, so fixture 1, turned into a DALI fixture below, would keep
// its old level unless the start sent it one. The expected table holds just that element, with
// channel 0 at level 0 and the fade code for the start's fade time of 100.
TEST(SceneStarts, DaliFixturesTheSceneDoesNotAddressGoToLevelZero)
{
    SpaceRig rig;
    auto recording = std::make_unique<DaliRecordingSpaces>(&rig.engine);
    // Moving the unique_ptr hands over ownership but does not move the object, so this reference
    // stays valid for as long as the engine keeps it. The replacement is installed before loading
    // so that the project is loaded into the recording engine.
    DaliRecordingSpaces& spaces = *recording;
    rig.engine.setSpaceEngine(std::move(recording));
    const auto space = rig.addSpace();
    rig.place(0, space);
    rig.place(1, space);
    {
        // The braces end the edit context before the project is used further, and the edit comes
        // before loading so that the element is already sorted into daliElements then.
        Archive::EditContext context(rig.project.database);
        Archive::edit<Fixture>(rig.project.fixtures[1])->daliColourType = 0;
        context.commit();
    }
    const auto scene = rig.addScene(space, Scene::Static, int32_t(rig.staticScene(40)));
    rig.load();
    // Guards the setup: without the element in this set, the missing table would look like a
    // failure of the scene start.
    ASSERT_TRUE(spaces.runtime(int32_t(space))->daliElements.test(rig.project.elements[1]));
    spaces.startScene(uint32_t(scene), 100, 0);
    ASSERT_EQ(spaces.tables.size(), 1u);
    const DaliTable& table = spaces.tables.front();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.begin()->first, rig.project.elements[1]);
    EXPECT_EQ(table.begin()->second.values.daliChannelValues, (std::map<uint8_t, uint8_t>{{0, 0}}));
    EXPECT_EQ(table.begin()->second.fadeCode, Dali::fadeTimeCode(100));
}

// Scales 16.16 values to the DALI range: 0x10000 becomes 254, and 0x8000 becomes half of that,
// 127. A value of -1 means not set and produces no channel at all, which is why channel 3 is
// absent, while a set 0 is sent as channel 1 at 0.
TEST(SceneStarts, DaliValuesOfOverridesAreScaledTo254)
{
    bitvector one(SpaceEngine::ELEMENT_BITS);
    one.set(7);
    const OverrideValues full{0x10000, 0x10000, 0, -1, 0x8000, 50, 0};
    const DaliTable table = SpaceEngine::buildDaliTable(one, 0, &full);
    ASSERT_EQ(table.count(7), 1u);
    EXPECT_EQ(table.at(7).values.daliChannelValues,
              (std::map<uint8_t, uint8_t>{{0, 254}, {1, 0}, {2, 254}, {4, 127}}));
    EXPECT_EQ(table.at(7).fadeCode, 0);
}

// An id without a scene must be dropped quietly: no crash, and no state event for any space.
TEST(SceneStarts, ASceneBeyondTheSlotsOrMissingDoesNothing)
{
    SpaceRig rig;
    rig.addSpace();
    rig.load();
    EventCatcher events;
    rig.spaces().startScene(77, 0, 0);
    rig.frames(1);
    events.deliver();
    EXPECT_TRUE(events.states.empty());
}

// Covers merging, reporting and clearing of an override. The child's scene is started first, so
// the parent's later start already marks the child as overridden before any override is set.
TEST(SpaceOverrides, AnIntensityOverrideMarksTheSpaceAndItsDependantsUntilCleared)
{
    SpaceRig rig;
    const auto parent = rig.addSpace();
    const auto child = rig.addSpace(int32_t(parent));
    rig.place(0, parent);
    rig.place(1, child);
    const auto scene = rig.addScene(parent, Scene::Static, int32_t(rig.staticScene(60, 0)));
    const auto childScene = rig.addScene(child, Scene::Static, int32_t(rig.staticScene(40, 1)));
    rig.load();
    rig.spaces().startScene(uint32_t(childScene), 0, 0);
    rig.spaces().startScene(uint32_t(scene), 0, 0);
    rig.frames(1);
    EventCatcher events;

    const OverrideValues values{0x8000, -1, -1, -1, -1, 0, 0};
    rig.spaces().setSpaceOverride(OverrideTarget(parent), values);
    // A -1 leaves the earlier value alone, so the two calls merge into 0x8000 and 0x10000. Both
    // fall into one frame and are reported as a single event with the merged values; the 9 does
    // not show up in the report.
    rig.spaces().setSpaceOverride(OverrideTarget(parent), OverrideValues{-1, 0x10000, -1, -1, -1, 9, 0});
    EXPECT_TRUE(rig.state(parent).modified);
    EXPECT_TRUE(rig.state(child).overridden);
    EXPECT_NE(dynamic_cast<OverridePlayback*>(rig.spaces().runtime(int32_t(parent))->currentPlayback.get()), nullptr);
    rig.frames(1);
    events.deliver();
    ASSERT_EQ(events.overrides.size(), 1u);
    EXPECT_EQ(events.overrides.front().at(OverrideTarget(parent)),
              (OverrideValues{0x8000, 0x10000, -1, -1, -1, 0, 0}));

    // Clearing takes away the child's marks as well, including the one left by the parent's scene
    // start, so overriddenBy ends up empty.
    rig.spaces().clearOverride(int32_t(parent), 0);
    EXPECT_FALSE(rig.state(parent).modified);
    EXPECT_FALSE(rig.state(child).overridden);
    EXPECT_TRUE(rig.spaces().runtime(int32_t(child))->overriddenBy.none());
}

// A group without members changes no light, yet its override still has to mark the space as
// modified. Otherwise nothing would show that there is something to clear.
TEST(SpaceOverrides, AnEmptyGroupsOverrideCanBeClearedAndIsReported)
{
    SpaceRig rig;
    const auto space = rig.addSpace();
    rig.place(0, space);
    const auto scene = rig.addScene(space, Scene::Static, int32_t(rig.staticScene(60)));
    const auto group = rig.addGroup({}, int32_t(space));
    rig.load();
    rig.spaces().startScene(uint32_t(scene), 0, 0);
    rig.frames(1);
    EventCatcher events;
    // Delivers and drops whatever the scene start posted, so that the count of two below covers
    // only setting and clearing the override.
    events.deliver();
    events.states.clear();

    // The target is a group, not a plain space id: bits 31 and 29 are set on top of the group id.
    // The space gets marked because the group was added to it.
    rig.spaces().setSpaceOverride(0x80000000u | (1u << 29) | group, OverrideValues{0, -1, -1, -1, -1, 0, 0});
    EXPECT_TRUE(rig.state(space).modified);
    // This frame separates the two changes. Each then gets its own state event, and the last one
    // reports the scene as Active again.
    rig.frames(1);
    rig.spaces().clearOverride(int32_t(space), 0);
    EXPECT_FALSE(rig.state(space).modified);
    rig.frames(1);
    events.deliver();
    ASSERT_EQ(events.states.size(), 2u);
    EXPECT_EQ(events.states.back().entries,
              (std::vector<SceneStateEntry>{{uint8_t(space), uint8_t(scene), PlaybackAPI::Active}}));
}

// Here the child's mark comes from the parent's scene alone. Clearing must not return early
// because the parent is unmodified, or the child would stay marked; nor may it release the scene
// playback, since there is no override to end.
TEST(SpaceOverrides, ClearingAnUnmodifiedSpaceStillClearsItsDependantsMarks)
{
    SpaceRig rig;
    const auto parent = rig.addSpace();
    const auto child = rig.addSpace(int32_t(parent));
    rig.place(0, parent);
    rig.place(1, child);
    const auto scene = rig.addScene(parent, Scene::Static, int32_t(rig.staticScene(60, 0)));
    rig.load();
    rig.spaces().startScene(uint32_t(scene), 0, 0);
    ASSERT_TRUE(rig.state(child).overridden);
    ASSERT_FALSE(rig.state(parent).modified);
    rig.spaces().clearOverride(int32_t(parent), 0);
    EXPECT_FALSE(rig.state(child).overridden);
    EXPECT_TRUE(rig.spaces().runtime(int32_t(child))->overriddenBy.none());
    EXPECT_FALSE(rig.spaces().runtime(int32_t(parent))->currentPlayback->released())
        << "the space's own scene plays on";
}

// Masters multiply down Dependent links: 0x8000 is half of 0x10000, so the parent reads 50 and the
// child 50 percent of 50, which is 25. The child's element carries both masters, while the element
// of the Independent space carries none.
TEST(SpaceMasters, ADependentChildMultipliesItsParentsMaster)
{
    SpaceRig rig;
    const auto parent = rig.addSpace();
    const auto child = rig.addSpace(int32_t(parent));
    const auto independent = rig.addSpace(int32_t(parent), SpaceType::Independent);
    rig.place(0, parent);
    rig.place(1, child);
    rig.place(2, independent);
    rig.load();
    EventCatcher events;
    rig.engine.setIntensityMaster(GroupFaderKeys::forSpace(parent), 0, 0x8000, 0, 0);
    rig.engine.setIntensityMaster(GroupFaderKeys::forSpace(child), 0, 0x8000, 0, 0);
    rig.frames(1);
    events.deliver();
    EXPECT_EQ(rig.state(parent).masterPercent, 50);
    EXPECT_EQ(rig.state(child).masterPercent, 25);
    EXPECT_EQ(rig.engine.elementPlayer(rig.project.elements[1])->masters().size(), 2u);
    EXPECT_TRUE(rig.engine.elementPlayer(rig.project.elements[2])->masters().empty());
    // Two masters set in the same frame arrive as one fader event, whose levels are indexed by
    // space id.
    ASSERT_EQ(events.faders.size(), 1u);
    EXPECT_EQ(events.faders.front().kind, 3);
    EXPECT_EQ(events.faders.front().levels[parent], 0x8000);
    EXPECT_TRUE(rig.spaces().endpoints(int32_t(parent))->masterSource->hasChanged());

    // Back to full: the master is detached in the frame it arrives and the space reads 100.
    rig.engine.setIntensityMaster(GroupFaderKeys::forSpace(parent), rig.engine.engineTime(), 0x10000, 0, 0);
    // With the parent's fader gone, only the child's own half remains, so the child rises from 25
    // to 50 and its element keeps one master.
    rig.frames(1);
    EXPECT_EQ(rig.engine.groupFader(GroupFaderKeys::forSpace(parent)), nullptr);
    EXPECT_EQ(rig.state(parent).masterPercent, 100);
    EXPECT_EQ(rig.state(child).masterPercent, 50);
    EXPECT_EQ(rig.engine.elementPlayer(rig.project.elements[1])->masters().size(), 1u);
}

// Edits one running scene three times, changing its content, its type and its space, and checks
// after each that the engine's lookups and the light follow without a reload.
TEST(SpaceChanges, SceneEditsTakeEffectInTheRunningEngine)
{
    SpaceRig rig;
    const auto a = rig.addSpace();
    const auto b = rig.addSpace();
    rig.place(0, a);
    rig.place(1, b);
    const auto first = rig.staticScene(30);
    const auto second = rig.staticScene(80);
    const auto scene = rig.addScene(a, Scene::Static, int32_t(first));
    rig.load();
    rig.spaces().startScene(uint32_t(scene), 0, 0);
    rig.frames(2);
    ASSERT_EQ(rig.tilt(0), 30);

    // The index is keyed by content id, so the swap must both add the new key and drop the old
    // one. A stale entry would go on tying the space to content it no longer plays.
    rig.commit([&] { Archive::edit<Scene>(scene)->contentId = int32_t(second); });
    rig.frames(2);
    EXPECT_EQ(rig.tilt(0), 80) << "the current scene plays its new content";
    EXPECT_EQ(rig.spaces().staticSceneSpaces().count(int32_t(second)), 1u);
    EXPECT_EQ(rig.spaces().staticSceneSpaces().count(int32_t(first)), 0u);

    rig.commit([&] { Archive::edit<Scene>(scene)->type = Scene::StaticContent; });
    rig.frames(1);
    EXPECT_EQ(rig.spaces().offScene(int32_t(a)), int32_t(scene)) << "a new type counts at once";

    EventCatcher events;
    // Space a loses both its current and its Off scene, since this scene was both. The content
    // still addresses fixture 0, which stays behind in a, so its light has to go out.
    rig.commit([&] { Archive::edit<Scene>(scene)->location.spaceId = b; });
    rig.frames(2);
    events.deliver();
    EXPECT_EQ(rig.state(a).currentScene, -1);
    EXPECT_EQ(rig.spaces().offScene(int32_t(a)), -1);
    EXPECT_EQ(rig.spaces().sceneIds(int32_t(b)), std::vector<int32_t>{int32_t(scene)});
    EXPECT_EQ(rig.tilt(0), 0) << "the scene left its former space's lights";
}

// The playback must end with the scene, or the space would go on lighting from something that no
// longer exists. The event still names the removed id, now Inactive, so that listeners can drop
// it.
TEST(SpaceChanges, RemovingTheCurrentSceneEndsItsPlaybackAndPostsTheChange)
{
    SpaceRig rig;
    const auto space = rig.addSpace();
    rig.place(0, space);
    const auto scene = rig.addScene(space, Scene::Static, int32_t(rig.staticScene(50)));
    rig.load();
    rig.spaces().startScene(uint32_t(scene), 0, 0);
    rig.frames(2);
    ASSERT_EQ(rig.tilt(0), 50);
    EventCatcher events;
    // Empties the catcher of the start's events, so the single event expected below can only come
    // from the removal.
    events.deliver();
    events.states.clear();

    rig.commit([&] { Archive::remove(Scene::ARRAY_ID, Archive::get(Scene::ARRAY_ID, scene)); });
    rig.frames(2);
    events.deliver();
    EXPECT_EQ(rig.state(space).currentScene, -1);
    EXPECT_EQ(rig.spaces().runtime(int32_t(space))->currentPlayback, nullptr);
    EXPECT_EQ(rig.tilt(0), 0);
    ASSERT_EQ(events.states.size(), 1u);
    EXPECT_EQ(events.states.front().entries,
              (std::vector<SceneStateEntry>{{uint8_t(space), uint8_t(scene), PlaybackAPI::Inactive}}));
}

// The master is set while fixture 1 is still in another space. Moving the instance must attach the
// running master to its element without the master being set again.
TEST(SpaceChanges, ASpaceMasterFollowsAFixtureMovedIntoTheSpace)
{
    SpaceRig rig;
    const auto space = rig.addSpace();
    rig.place(0, space);
    const auto later = rig.addSpace();
    const auto instance = rig.place(1, later);
    rig.load();
    rig.engine.setIntensityMaster(GroupFaderKeys::forSpace(space), 0, 0x4000, 0, 0);
    rig.frames(1);
    EXPECT_TRUE(rig.engine.elementPlayer(rig.project.elements[1])->masters().empty());
    rig.commit([&] { Archive::edit<FixtureInstance>(instance)->location.spaceId = space; });
    rig.frames(1);
    EXPECT_EQ(rig.engine.elementPlayer(rig.project.elements[1])->masters().size(), 1u);
}

TEST(SpaceChanges, ARemovedSpaceLosesItsRuntimeAndEndpoints)
{
    SpaceRig rig;
    const auto space = rig.addSpace();
    rig.place(0, space);
    rig.load();
    // Built while the space exists and used again after its removal, so both lookups ask for the
    // same endpoint. The first proves that it was there to lose.
    const InteractionPropertyKey key(LombaIntegration::activeScenePropertyId, 45, uint32_t(space));
    ASSERT_NE(rig.engine.interactions().findSource(key), nullptr);
    rig.commit([&] { Archive::remove(Space::ARRAY_ID, Archive::get(Space::ARRAY_ID, space)); });
    rig.frames(1);
    EXPECT_EQ(rig.spaces().runtime(int32_t(space)), nullptr);
    EXPECT_EQ(rig.engine.interactions().findSource(key), nullptr);
}

} // namespace space_engine_test
