/*
 * Checks the index that activateProject() rebuilds from a project's stored objects: number pools,
 * feature counts, next free numbers and reverse lookups from an object to its users. A typical
 * test stores objects in one context, runs the rebuild with activate(), then reads the committed
 * records directly or through query functions. Objects added without an id are expected to get 0,
 * 1, 2 and so on within their own array, so the order of the add calls decides the ids in the
 * expectations. Queries on number pools take a kind and a scope, and the same number can be taken
 * in one scope and have no pool in another. The closing tests cover ids and numbers too large for
 * their sets, and a rebuild without an edit context.
 */
#include <gtest/gtest.h>

#include "dali/dali_interface.h"
#include "dali/dali_scene.h"
#include "interactions/interaction_binding.h"
#include "interface/interface_configuration.h"
#include "interface/interface_page.h"
#include "output/pixel_matrix.h"
#include "presets/custom_preset.h"
#include "triggers/trigger_script.h"
#include "groups/group.h"
#include "groups/space.h"
#include "io_modules/io_module.h"
#include "io_modules/iom_instance.h"
#include "output/composition.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/function.h"
#include "output/kinet_power_supply.h"
#include "output/media_clip.h"
#include "output/pixture_container.h"
#include "output/rdm_universe_key.h"
#include "programming/playback_group.h"
#include "programming/timeline.h"
#include "project/gui_features.h"
#include "project/project_properties.h"
#include "project/project_replication.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "stations/station.h"
#include "stations/touch_station.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "triggers/trigger.h"
#include "triggers/trigger_action.h"
#include "usage_activation_test_support.h"
#include "util/scheduling_event.h"

namespace usage_activation_tests {

using namespace UsageTracker;
using usage_activation_test::LogCapture;

// The static makers return plain values with just a few fields filled in. Nothing reaches the
// database until a test passes the value to add() inside a context, so a test can still change the
// object before storing it.
class UsageActivationTest : public usage_activation_test::ActivationFixture
{
protected:
    static Fixture fixture(int32_t number, Archive::ObjectId type = Archive::INVALID_OBJECT)
    {
        Fixture f;
        f.userId.setNumber(number);
        f.fixtureType = type;
        return f;
    }
    static Group group(int32_t number)
    {
        Group g;
        g.userId.setNumber(number);
        return g;
    }
    // The content id is stored as given and needs no matching object; one test below names content
    // 7 without storing anything under that id.
    static Scene scene(int32_t number, uint8_t type = Scene::Static, int32_t content = -1)
    {
        Scene s;
        s.userId.setNumber(number);
        s.type = type;
        s.contentId = content;
        return s;
    }
    static Station station(int32_t number)
    {
        Station s;
        s.userObjectId.setNumber(number);
        return s;
    }
    // The first argument names the array of the target and the second the object in it, so
    // event(47, 1) points at tag 1 and event(48, 1) at scene 1.
    static Zelvo::SchedulingEvent event(uint32_t targetArray, uint32_t target)
    {
        Zelvo::SchedulingEvent e;
        e.targetArrayId = targetArray;
        e.targetObjectId = target;
        return e;
    }
    static Trigger startTrigger(int32_t number)
    {
        Trigger t;
        t.id.setNumber(number);
        t.setKind(TRIGGER_TIMELINE_START);
        return t;
    }
    // A Start Timeline action that takes its timeline from a captured variable.
    static TriggerAction variableAction()
    {
        TriggerAction a;
        a.setKind(ACTION_START_TIMELINE);
        a.data.parameters[TriggerActionData::TARGET_ID] = 2;
        a.data.parameters[TriggerActionData::TARGET_VAR] = 0;
        return a;
    }
    // A project that touches most steps of the rebuild.
    void storeVariedProject()
    {
        // This only stores the objects. The caller has to run the rebuild afterwards, which lets
        // one test run it twice in a single context.
        inContext([] {
            FixtureModel model;
            model.elements.resize(1);
            const Archive::ObjectId modelId = add(model);
            add(fixture(11, modelId));
            add(fixture(12, modelId));
            add(group(5));
            Group nesting = group(6);
            // The key names group 0, the group numbered 5 that was stored just before, so the
            // rebuild has a nested group to record.
            nesting.keys.push_back(FixOrGroupKey::make(FixOrGroupKey::Kind(3), 0));
            add(nesting);
            add(scene(3));
            add(station(4));
            add(CustomTagSet());
            PlaybackGroup playbackGroup;
            playbackGroup.id.setNumber(9);
            add(playbackGroup);
            add(startTrigger(21));
            add(variableAction());
            Controller controller;
            controller.setKind(Controller::Hvs);
            // Storing the same value twice creates two controllers, which is what brings the
            // multi-controller feature into use.
            add(controller);
            add(controller);
            Timeline timeline;
            timeline.id.setNumber(4);
            add(timeline);
            add(event(48, 0));
            // No tag is stored in this project, so this event refers to a tag id that has no
            // object behind it.
            add(event(47, 3));
        });
    }
};

TEST_F(UsageActivationTest, AnEmptyProjectGetsEveryRecordWithItsStartingValues)
{
    activate();
    int records = 0;
    // The pointer argument only carries the record class as a type; its value is not used.
    forEachRecordClass([&]<class T>(T*) {
        ++records;
        EXPECT_TRUE(committedRecord<T>()) << "record " << T::OBJECT_ID;
    });
    // Pinning the number of classes makes the loop above meaningful: a walk that skipped a record
    // class would otherwise pass unnoticed.
    EXPECT_EQ(records, 36);
    EXPECT_EQ(committedRecord<DaliInterfaceUsage>()->nextNumber, 1);
    EXPECT_EQ(committedRecord<MediaClipUsage>()->nextNumber, 1);
    const bitvector& freeFunctions = committedRecord<FunctionUsage>()->freeFunctionIds;
    // Thirty-two free ids with the first at 32 mean that ids 0 to 31 are never offered, even in an
    // empty project.
    EXPECT_EQ(freeFunctions.count(), 32u);
    EXPECT_EQ(freeFunctions.find_first(), 32u);
    // A pool has one used slot before any object claims a number, so the tests below expect a
    // count of 2 after a single claim.
    EXPECT_EQ(findNumberPool(2, 0)->usedCount(), 1u);
    EXPECT_EQ(findNumberPool(16, -1)->usedCount(), 1u);
    EXPECT_TRUE(committedRecord<GuiFeatureUsage>()->inUseCounts.empty());
    EXPECT_TRUE(committedRecord<GuiFeatureUsage>()->notedCounts.empty());
    EXPECT_EQ(integrationValue(), 0);
}

// A second rebuild, in a later context or in the same one, starts from empty records.
TEST_F(UsageActivationTest, RunningTheRebuildAgainGivesTheSameIndex)
{
    storeVariedProject();
    // The first rebuild of an opened project runs twice before its first commit.
    inContext([] {
        // The second call meets records that the first one wrote in the same uncommitted context.
        // If it added to them instead of starting afresh, counts would double and the comparisons
        // below would fail.
        activateProject();
        activateProject();
    });
    // Handles to the base class let one vector hold records of different classes. They are cast
    // back by position later, so each walk must visit the classes in the same order.
    std::vector<Archive::ConstObjectPtr<Archive::ObjectBase>> first;
    forEachRecordClass([&]<class T>(T*) { first.push_back(Archive::get(T::ARRAY_ID, T::OBJECT_ID)); });
    // Shows that the stored project left something in the index, so the comparisons are not merely
    // between empty records. Two controllers count as one use of the feature.
    ASSERT_EQ(inUse(int32_t(GuiFeature::MultiControllerProject)), 1);

    const auto expectSameAsFirst = [&](const char* when) {
        // The counter restarts with each comparison and moves in step with the walk, pairing every
        // record with its earlier copy.
        size_t i = 0;
        forEachRecordClass([&]<class T>(T*) {
            const auto before = Archive::ConstObjectPtr<T>::castFrom(first[i++]);
            const auto now = committedRecord<T>();
            // A failing ASSERT returns only from this inner lambda, so the remaining record
            // classes are still compared.
            ASSERT_TRUE(before && now);
            EXPECT_TRUE(*before == *now) << "record " << T::OBJECT_ID << " differs " << when;
        });
    };
    activate();
    expectSameAsFirst("after a later activation");
    inContext([] {
        activateProject();
        activateProject();
    });
    expectSameAsFirst("after two rebuilds in one context");
}

TEST_F(UsageActivationTest, NumberedObjectsClaimTheirNumbersAndZeroClaimsNothing)
{
    inContext([] {
        add(fixture(40));
        add(group(41));
        // The group and the scene numbered 0, and the power supply with no number set, stand
        // beside numbered objects of the same kinds, so a claim made for them would disturb those
        // pools.
        add(group(0));
        StaticScene staticScene;
        staticScene.userId.setNumber(42);
        add(staticScene);
        add(scene(43));
        add(scene(0));
        add(station(44));
        KinetPowerSupply supply;
        supply.setUserObjectId(UserObjectId(45, QString()));
        add(supply);
        add(KinetPowerSupply());
        PlaybackGroup playbackGroup;
        playbackGroup.id.setNumber(46);
        add(playbackGroup);
        Space space;
        space.userId.setNumber(47);
        add(space);
    });
    activate();
    struct Row
    {
        int32_t kind;
        uint32_t number;
        int32_t scope;
    };
    const Row rows[] = {{2, 40, 0}, {5, 41, -1}, {6, 42, -1}, {48, 43, 1}, {50, 44, 0},
                        {21, 45, -1}, {54, 46, -1}, {45, 47, -1}};
    for (const Row& row : rows) {
        EXPECT_FALSE(isNumberFree(row.kind, row.number, row.scope)) << "kind " << row.kind;
        // One slot is used from the start, so 2 means exactly one claim was made in each pool.
        EXPECT_EQ(findNumberPool(row.kind, row.scope)->usedCount(), 2u) << "kind " << row.kind;
    }
    EXPECT_EQ(committedRecord<SceneUsage>()->ownerNumbers.numberOf(0), 43);
    // The scene numbered 0 has no entry at all, which is different from an entry holding the
    // number 0.
    EXPECT_EQ(committedRecord<SceneUsage>()->ownerNumbers.numberOf(1), std::nullopt);
    EXPECT_EQ(committedRecord<StationUsage>()->ownerNumbers.numberOf(0), 44);
}

TEST_F(UsageActivationTest, NextDaliAndMediaNumbersFollowTheHighestStoredNumber)
{
    inContext([] {
        // The highest number sits in the middle on purpose. Following the last one stored would
        // give 5 and counting the objects would give 4, while following the maximum gives 10. The
        // clips get 13, 19 and 14, so their next number is 20.
        for (const int32_t number : {3, 9, 4}) {
            DaliInterface daliInterface;
            daliInterface.setId(UserObjectId(number, QString()));
            add(daliInterface);
            MediaClip clip;
            clip.id.setNumber(number + 10);
            add(clip);
        }
    });
    activate();
    EXPECT_EQ(committedRecord<DaliInterfaceUsage>()->nextNumber, 10);
    EXPECT_EQ(committedRecord<MediaClipUsage>()->nextNumber, 20);
    EXPECT_EQ(inUse(int32_t(GuiFeature::Dali)), 3);
}

TEST_F(UsageActivationTest, GroupsRecordModelGroupsNestingAndSamplers)
{
    inContext([] {
        Group typeGroup = group(7);
        typeGroup.setFixtureModelKey(FixtureModelKey(0x1234));
        add(typeGroup);                                    // 0
        Group member = group(8);
        add(member);                                       // 1
        Group nesting = group(9);
        // The key names group 1, so the rebuild must list this group, id 2, as a user of group 1.
        nesting.keys.push_back(FixOrGroupKey::make(FixOrGroupKey::Kind(3), 1));
        add(nesting);                                      // 2
        for (int i = 0; i < 2; ++i) {
            Group spaceGroup = group(20 + i);
            spaceGroup.makeSpaceGroup(0);
            // The two space groups name samplers 5 and 6. The space below names 6 as well, which
            // sets up a contest for that sampler alone.
            spaceGroup.setPixelMatrixId(5 + i);
            add(spaceGroup);                               // 3, 4
        }
        Space space;
        space.pixelMatrixId = 6;
        add(space);
    });
    activate();
    EXPECT_TRUE(isNumberFree(5, 7, -1)) << "a fixture-type group's number is not claimed";
    EXPECT_EQ(groupForFixtureModel(0x1234), 0);
    EXPECT_EQ(usersOf(5, 1, 5), UsageIdSet({2}));
    // A source is packed with the object id in the upper 32 bits and its array in the lower ones:
    // group 3 in array 5 becomes 3 << 32 | 5.
    EXPECT_EQ(samplerSource(5), uint64_t(3) << 32 | 5) << "the space group is the source of its sampler";
    // Group 4 also names sampler 6, but the later entry from space 0 in array 45 replaces it.
    EXPECT_EQ(samplerSource(6), uint64_t(0) << 32 | 45) << "a space walked after the groups wins";
}

TEST_F(UsageActivationTest, ScenesStationsTagsAndEventsAreIndexed)
{
    inContext([] {
        // Both scenes name content 7, so the lookup from content to scene has to settle on one of
        // them.
        add(scene(1, Scene::Timeline, 7));  // 0
        add(scene(2, Scene::Dynamic, 7));   // 1
        CustomTagSet set;
        set.userObjectId.setNumber(3);
        // These are the ids the two tags receive below. The set is stored before its tags, which
        // does no harm because the rebuild runs once everything is committed.
        set.tags = {0, 1};
        add(set);
        for (int number : {5, 6}) {
            Tag tag;
            tag.userObjectId.setNumber(number);
            add(tag);
        }
        add(event(47, 1));   // 0: a tag
        add(event(48, 1));   // 1: a scene
        // This event has an all-ones target in place of a tag id, and the next one points into an
        // array that is neither tags nor scenes. Filing either under tag 1 or scene 1 would push
        // the counts below past one.
        add(event(47, 0xFFFFFFFF));
        add(event(19, 0));   // another kind
        TouchStation touch;
        touch.userObjectId.setNumber(8);
        touch.taggedSkins = {{1, 0}};
        add(touch);
    });
    activate();
    EXPECT_EQ(sceneOfTimeline(7), 0) << "the scene with the lower id keeps the timeline";
    EXPECT_EQ(tagSetOfTag(1), 0);
    EXPECT_FALSE(isNumberFree(47, 6, 0));
    EXPECT_FALSE(isNumberFree(46, 3, -1));
    EXPECT_EQ(tagSetCountOfKind(uint8_t(TagSet::Type::Custom)), 1u);
    const bitvector tagEvents = eventsForTag(1);
    // The size is checked first so that the bit is read only when the set is long enough to
    // contain it.
    EXPECT_TRUE(tagEvents.size() > 0 && tagEvents.test(0) && tagEvents.count() == 1);
    const bitvector sceneEvents = eventsForScene(1);
    EXPECT_TRUE(sceneEvents.size() > 1 && sceneEvents.test(1) && sceneEvents.count() == 1);
    EXPECT_EQ(touchStationCount(), 1u);
    EXPECT_TRUE(stationsWithSkinTag(1).test(0));
}

TEST_F(UsageActivationTest, IoModuleInstancesClaimOnlyInTheirModulesPool)
{
    inContext([] {
        IoModule module;
        module.package.uuid = QUuid(QStringLiteral("{6d6fb1da-ee67-4a44-8b7c-c32cf85feae4}"));
        add(module);  // 0
        IoMInstance instance;
        instance.moduleId = 0;
        instance.id.setNumber(4);
        // The two properties hold universe keys of different protocols, and each is expected to
        // add one use of its own feature below.
        instance.properties[QStringLiteral("out")] = QVariant::fromValue(Rdm::UniverseKey::artNetUniverse(2));
        instance.properties[QStringLiteral("node")] =
            QVariant::fromValue(Rdm::UniverseKey::wyk10PortNodePort(1, 0));
        add(instance);  // 0
        IoMInstance orphan;
        // Module 7 is not stored. The instance carries the same number as the one above, yet must
        // neither claim it in module 0's pool nor cause a pool for module 7 to be made.
        orphan.moduleId = 7;
        orphan.id.setNumber(4);
        add(orphan);  // 1
    });
    activate();
    EXPECT_EQ(inUse(int32_t(GuiFeature::IoModules)), 1);
    EXPECT_EQ(inUse(int32_t(GuiFeature::AdvatekPixLite)), 1);
    EXPECT_EQ(findNumberPool(41, 0)->capacity(), 257u);
    EXPECT_FALSE(isNumberFree(41, 4, 0));
    EXPECT_FALSE(findNumberPool(41, 7)) << "a missing module gets no pool";
    // The reference is still indexed although module 7 does not exist: instance 1 is listed as its
    // user.
    EXPECT_EQ(usersOf(40, 7, 41), UsageIdSet({1}));
    EXPECT_EQ(inUse(int32_t(GuiFeature::ArtNet)), 1);
    EXPECT_EQ(inUse(int32_t(GuiFeature::Wyk)), 1);
}

TEST_F(UsageActivationTest, PixelsAreUsersOfTheirTypeAndClaimInTheContainersPool)
{
    inContext([] {
        FixtureModel model;
        model.elements.resize(1);
        // The explicit id has to match the fixtureModelId of the pixels below, or they would refer
        // to a model that is not stored.
        add(model, 3);
        PixtureContainer container;
        Pixture pixel;
        pixel.fixtureModelId = 3;
        pixel.userNumber = 500000;
        container.allocate(2, pixel, &model);
        // The same local pixel is reused with a new number for the second slot; both numbers are
        // expected to be claimed, so the first allocation keeps its own.
        pixel.userNumber = 7;
        container.allocate(10240, pixel, &model);
        add(container, 1);
    });
    activate();
    // A pixel's user id holds its index above the low 8 bits, which carry the container id. Pixel
    // 2 in container 1 is 2 << 8 | 1 = 513, and pixel 10240 is 2621441.
    EXPECT_EQ(usersOf(34, 3, PIXEL_KIND), UsageIdSet({2u << 8 | 1, 10240u << 8 | 1}));
    EXPECT_EQ(findNumberPool(PIXEL_KIND, 1)->capacity(), 512001u);
    EXPECT_FALSE(isNumberFree(PIXEL_KIND, 500000, 1));
    EXPECT_FALSE(isNumberFree(PIXEL_KIND, 7, 1));
    EXPECT_TRUE(findNumberPool(44, 1)) << "the container's pixel-group pool";
}

TEST_F(UsageActivationTest, ProjectWideFeaturesAndCounts)
{
    inContext([] {
        ProjectProperties properties;
        properties.audioEnabled = true;
        properties.cloudSiteId = QStringLiteral("site");
        properties.layout.backgroundElements = {4};
        add(properties, ProjectProperties::OBJECT_ID);
        add(ProjectReplication(), 0);
        add(ProjectReplication(), 1);
        add(ProjectReplication(), 2);
        Composition composition;
        composition.userId.setNumber(3);
        composition.controllerId = 2;
        // Indexing alone inserts an entry with default contents. The feature counts below depend
        // on which keys exist, not on what the targets hold.
        composition.contentTargets[0];
        composition.contentTargets[1];
        composition.contentTargets[5];
        add(composition);
    });
    activate();
    EXPECT_EQ(inUse(int32_t(GuiFeature::TimelineAudio)), 1);
    EXPECT_EQ(inUse(int32_t(GuiFeature::RemoteSiteIntegration)), 1);
    EXPECT_EQ(inUse(int32_t(GuiFeature::InstallReplications)), 2) << "replication 0 counts nothing";
    EXPECT_EQ(ownerOfBackgroundElement(4), (ObjectAddress{0, 0, 0}));
    // Both the owner lookup and the number pool go by controllerId 2, although no controller with
    // that id is stored.
    EXPECT_EQ(compositionsOfOwner(2), UsageIdSet({0}));
    EXPECT_FALSE(isNumberFree(36, 3, 2));
    // Keys 0, 1 and 5: feature 25 three times, 26 for keys 1 and 5, 35 for key 5.
    EXPECT_EQ(inUse(int32_t(GuiFeature::ControllerModel4)), 3);
    EXPECT_EQ(inUse(int32_t(GuiFeature::ControllerModel5)), 2);
    EXPECT_EQ(inUse(int32_t(GuiFeature::AdditionalControllerModel5Targets)), 1);
}

TEST_F(UsageActivationTest, TimelineElementsAndPlaybackGroupsAreRecorded)
{
    inContext([] {
        Timeline timeline;
        timeline.id.setNumber(6);
        timeline.playbackGroupId = 2;
        // The length is set before the elements are added, and both of them, ending at 100 and
        // 300, lie within it.
        timeline.setLength(1000);
        TimelineEl element;
        element.value.setKind(100);
        element.linkedRows = {FixOrGroupKey::make(FixOrGroupKey::Kind(5), 9)};
        TimelineChangeKeys keys;
        // The same element is placed at two separate spans, so the index must hold two entries for
        // the one target both of them link to.
        timeline.addElement(element, 0, 100, 0, 0, -1, -1, keys);
        timeline.addElement(element, 200, 300, 0, 0, -1, -1, keys);
        add(timeline);
    });
    activate();
    EXPECT_FALSE(isNumberFree(14, 6, -1));
    // The timeline, id 0, is listed as a user of playback group 2 even though no such group is
    // stored.
    EXPECT_EQ(usersOf(54, 2, 14), UsageIdSet({0}));
    EXPECT_EQ(timelineElementsByTarget(FixOrGroupKey::make(FixOrGroupKey::Kind(5), 9).value(), 0).size(), 2u);
}

TEST_F(UsageActivationTest, WalkedObjectsCountTheirFeaturesAndPagesNumberPerConfiguration)
{
    inContext([] {
        add(DaliScene());
        add(PixelMatrix());
        // A second matrix shows that the feature is counted per object: its expected count is 2
        // while the other features stay at 1.
        add(PixelMatrix());
        add(CustomPreset());
        add(TriggerScript());
        add(InteractionBinding());
        add(InterfaceConfiguration());
        InterfacePage page;
        page.userObjectId.setNumber(5);
        page.configurationId = 2;
        // This value differs from the configuration id so that the test can tell which field
        // selects the pool; a pool under scope 9 would mean the wrong one was used.
        page.linkedRef = 9;
        add(page);
        InterfacePageSwitcher switcher;
        switcher.userObjectId.setNumber(6);
        switcher.configurationId = 3;
        add(switcher);
    });
    activate();
    // The whole map is compared, so a feature counted by mistake fails the test too. The page and
    // the page switcher add no entry.
    const std::map<int32_t, int32_t> expected{{5, 1}, {39, 2}, {20, 1}, {19, 1}, {46, 1}, {8, 1}};
    EXPECT_EQ(committedRecord<GuiFeatureUsage>()->inUseCounts, expected);
    EXPECT_FALSE(isNumberFree(24, 5, 2));
    EXPECT_FALSE(findNumberPool(24, 9)) << "pages are numbered per configuration";
    EXPECT_FALSE(isNumberFree(25, 6, 3));
}

// Feature 18 (and 31) in use switch a Disabled project feature on; Auto and Enabled stay.
TEST_F(UsageActivationTest, TriggerFeaturesInUseSwitchOnDisabledFeatures)
{
    // Each row gives the stored state, whether the project uses the feature, and the state
    // expected after the rebuild. The last row shows that an unused feature stays disabled.
    struct Row
    {
        GuiFeatures::State before;
        bool used;
        GuiFeatures::State after;
    };
    const Row rows[] = {
        {GuiFeatures::Disabled, true, GuiFeatures::Enabled},
        {GuiFeatures::Auto, true, GuiFeatures::Auto},
        {GuiFeatures::Enabled, true, GuiFeatures::Enabled},
        {GuiFeatures::Disabled, false, GuiFeatures::Disabled},
    };
    for (const Row& row : rows) {
        // All rows share one test, so the fixture is set up again for each of them; actions and
        // feature states from an earlier row would otherwise distort the counts.
        SetUp();
        inContext([&] {
            GuiFeatures features;
            features.setState(int32_t(GuiFeature::TriggerVariables), row.before);
            add(features, GuiFeatures::OBJECT_ID);
            if (row.used) {
                add(variableAction());
                add(variableAction());
            }
        });
        activate();
        // Each of the two stored actions counts as one use, whatever state the feature had before.
        EXPECT_EQ(inUse(int32_t(GuiFeature::TriggerVariables)), row.used ? 2 : 0);
        // The state is read from the project's own GuiFeatures object, since the rebuild changes
        // that object as well as its usage records.
        EXPECT_EQ(Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID)->state(int32_t(GuiFeature::TriggerVariables)),
                  row.after)
            << "from state " << row.before << (row.used ? " in use" : " unused");
    }
}

// What a damaged or foreign file holds beyond the fixed sets and pools is logged and left
// out; nothing is written past a set's end.
TEST_F(UsageActivationTest, IdsAndNumbersBeyondTheirSetsAreLoggedAndSkipped)
{
    // Function 70 must be storable for the rebuild to meet it, so array 1 gets room for 128
    // objects, more than the 64 ids that the set of free ids covers.
    open(arraysWithCapacity(1, 128));
    inContext([] {
        add(Function(), 40);
        add(Function(), 70);
        add(fixture(150000));
        add(fixture(8));
        add(station(300));
        add(event(47, 900));
        // The two events lie on either side of the limit: 900 must be logged and left out, while
        // 799 must still be indexed.
        add(event(47, 799));
        FixtureModel model;
        model.elements.resize(1);
        add(model, 0);
        PixtureContainer container;
        Pixture pixel;
        pixel.fixtureModelId = 0;
        pixel.userNumber = 600000;
        container.allocate(0, pixel, &model);
        add(container, 0);
        Controller kind1;
        kind1.setKind(Controller::Hvs);
        // The kind has to be set first so that the block holds a Kind1Block; std::get throws when
        // another alternative is active.
        std::get<Controller::Kind1Block>(kind1.kindBlock()).secondDmxPortController = 45;
        add(kind1);
    });
    // The capture starts after the objects are stored, so the lines counted below come from the
    // rebuild.
    LogCapture log;
    activate();

    const bitvector& freeFunctions = committedRecord<FunctionUsage>()->freeFunctionIds;
    EXPECT_EQ(freeFunctions.size(), 64u);
    EXPECT_FALSE(freeFunctions.test(40));
    // Of the 32 ids that start out free, 32 to 63, function 40 takes one and leaves 31. Function
    // 70 lies past the end of the set and changes nothing in it.
    EXPECT_EQ(freeFunctions.count(), 31u);
    EXPECT_EQ(log.linesWith("Function 70").size(), 1u);

    // The pool's initial slot plus the number 8 make 2; the claim for 150000 was dropped.
    EXPECT_EQ(findNumberPool(2, 0)->usedCount(), 2u) << "only number 8 is claimed";
    EXPECT_EQ(log.linesWith("Fixture 0 has the number 150000").size(), 1u);
    EXPECT_FALSE(isNumberFree(2, 8, 1));
    EXPECT_EQ(findNumberPool(50, 0)->usedCount(), 1u);
    EXPECT_EQ(log.linesWith("Station 0 has the number 300").size(), 1u);
    EXPECT_EQ(log.linesWith("Pixel 0 has the number 600000").size(), 1u);
    // Only the initial slot is used, so the pixel's number 600000 claimed nothing, yet the
    // container still received its pool.
    EXPECT_EQ(findNumberPool(PIXEL_KIND, 0)->usedCount(), 1u);

    EXPECT_EQ(eventsForTag(799).count(), 1u);
    EXPECT_EQ(log.linesWith("Scheduled event 0 names 900").size(), 1u);

    // The kind-1 value stays indexed and counted; only its bit is left out.
    EXPECT_TRUE(kind1ControllerValues().none());
    // The lookup by value still finds controller 0 for 45, although the bit set above stays empty.
    EXPECT_EQ(controllerWithKind1Value(45, false), 0);
    EXPECT_EQ(inUse(int32_t(GuiFeature::DmxProxy)), 1);
    EXPECT_EQ(log.linesWith("Controller 0 names 45").size(), 1u);
}

TEST_F(UsageActivationTest, WithoutAnEditContextTheRebuildFailsAndStoresNothing)
{
    // The exception is caught by hand because its code is checked as well. FAIL() ends the test if
    // the call returns normally.
    try {
        activateProject();
        FAIL() << "no archive error";
    } catch (const Archive::archive_exception& error) {
        EXPECT_EQ(error.code(), 14);
    }
    // The record must not exist at all; finding an empty one would mean the rebuild had stored
    // something before it failed.
    EXPECT_FALSE(committedRecord<FixtureUsage>());
}

} // namespace usage_activation_tests
