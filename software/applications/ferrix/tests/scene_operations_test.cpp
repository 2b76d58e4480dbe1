/*
 * Runs the ZelvoOperations functions that create, copy, delete, re-time and look up scenes, and
 * reads the results back from the archive. A scene holds only a contentId, so the checks follow it
 * to a StaticScene or to a Timeline, whose cue list is stored under the same id. Changes run
 * inside make or inContext, and the assertions after them see what was stored. Operations that
 * alter timelines also fill a map of builds keyed by timeline id, which some tests inspect. Tests
 * that create, copy or delete finish by comparing the usage index with a rebuilt one, because such
 * an index can drift from the objects it describes.
 */
#include "scene_test_support.h"

#include "dali/dali_fade_time.h"
#include "output/fix_or_group_key.h"
#include "presets/parameter_records.h"

namespace scene_operations_test {
namespace {

using namespace scene_test;

class SceneOperationsTest : public SceneContextTest
{
protected:
    // Empty when no scene has the id, which the deletion test relies on; elsewhere check it before
    // following the pointer.
    static Archive::ConstObjectPtr<Scene> scene(int32_t id) { return Archive::get<Scene>(Archive::ObjectId(id)); }
    static Archive::ConstObjectPtr<Timeline> timelineOf(int32_t sceneId)
    {
        // Reads contentId as a timeline id, so the scene must exist and be a timeline or dynamic
        // scene. A static scene's contentId belongs to another kind of object.
        return Archive::get<Timeline>(Archive::ObjectId(scene(sceneId)->contentId));
    }
    // An empty result means the scene has no preset template at all, which is what a space scene
    // must show.
    static std::optional<uint16_t> templateNumber(int32_t sceneId)
    {
        const auto& numbers = Archive::get<PresetTemplateState>(PresetTemplateState::OBJECT_ID)->templateNumbers;
        const auto found = numbers.find(scenePresetTemplateId(sceneId));
        // Both branches need one type, so the found number is wrapped by hand and nullopt converts
        // to it.
        return found == numbers.end() ? std::nullopt : std::optional<uint16_t>(found->second);
    }
};

TEST_F(SceneOperationsTest, StaticScenesAreNumberedWithTheirFadeAndTemplateButASpaceSceneIsNot)
{
    const int32_t first = makeStatic(childB, 150);
    const int32_t second = makeStatic(childB, 150);
    // A space scene takes no build map, so the argument that make hands over is ignored.
    const int32_t own = make([&](auto&) { return ZelvoOperations::createSpaceScene(childC, 300); });

    ASSERT_TRUE(scene(first) && scene(second) && scene(own));
    EXPECT_EQ(scene(first)->userId.number(), 1);
    EXPECT_EQ(scene(second)->userId.number(), 2);
    EXPECT_EQ(scene(first)->type, Scene::Static);
    // No position was passed, so (10, 10) is the one makeStatic uses itself.
    EXPECT_EQ(scene(first)->location, at(childB, 10, 10));
    const auto content = Archive::get<StaticScene>(Archive::ObjectId(scene(second)->contentId));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->userId.number(), 2) << "a number of its own";
    // The fade keeps the unit it was passed in: 150 goes in and 150 comes out. Timelines convert
    // it, as the dynamic scene test shows.
    EXPECT_EQ(content->look.fadeTime(), 150u);
    ASSERT_TRUE(templateNumber(first) && templateNumber(second));
    // Only the distance between the two template numbers is checked, so the first may start
    // anywhere.
    EXPECT_EQ(*templateNumber(second), *templateNumber(first) + 1);

    EXPECT_EQ(scene(own)->type, Scene::StaticContent);
    // Number 0 stands for no number, both on the space scene and on its content below.
    EXPECT_EQ(scene(own)->userId.number(), 0);
    EXPECT_EQ(scene(own)->location, at(childC, 0, 0));
    const auto ownContent = Archive::get<StaticScene>(Archive::ObjectId(scene(own)->contentId));
    ASSERT_TRUE(ownContent);
    EXPECT_EQ(ownContent->userId.number(), 0);
    EXPECT_EQ(ownContent->look.fadeTime(), 300u);
    EXPECT_FALSE(templateNumber(own));
    // Without a number or a template the scene must still be found through its space, and the
    // index is keyed by scene id, not by content id.
    EXPECT_TRUE(UsageTracker::scenesInSpace(childC).test(size_t(own)));
    expectIndexAsRebuilt("after creation");
}

TEST_F(SceneOperationsTest, TimelineAndDynamicScenesGetATimelineWithItsCueList)
{
    const int32_t timelineScene = makeTimelineScene(childB);
    const int32_t dynamicScene = makeDynamic(childC, 200);

    const auto timeline = timelineOf(timelineScene);
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->getLength(), 60000);
    // Comparing with the whole mask demands both bits; a plain truth test would pass with one of
    // them.
    EXPECT_EQ(timeline->options.flags & 0x24u, 0x24u);
    EXPECT_EQ(timeline->id.number(), 1);
    EXPECT_TRUE(Archive::get<Cuelist>(timeline->objectId())) << "the cue list has the timeline's id";
    // The way back from timeline to scene goes through the index, since the timeline itself is
    // reached only by the scene's contentId here.
    EXPECT_EQ(UsageTracker::sceneOfTimeline(int32_t(timeline->objectId())), timelineScene);

    const auto dynamic = timelineOf(dynamicScene);
    ASSERT_TRUE(dynamic);
    EXPECT_EQ(dynamic->getLength(), 5000);
    EXPECT_TRUE(dynamic->options.flags & TimelineOptions::LOOPING_BIT);
    // makeDynamic was given 200 hundredths of a second, and timelines count in milliseconds: 200 *
    // 10 = 2000.
    EXPECT_EQ(dynamic->lookFadeTime(), 2000);
    EXPECT_TRUE(Archive::get<Cuelist>(dynamic->objectId()));
    ASSERT_EQ(dynamic->elementCount(), 1u);
    const uint32_t element = dynamic->getElements().begin()->getId();
    // The single element spans the whole timeline, from 0 to its length of 5000.
    EXPECT_EQ(dynamic->elementTimes(element), std::make_pair(0, 5000));
    EXPECT_EQ(dynamic->elementFadeTime(element), 2000);
    EXPECT_EQ(dynamic->elementReleaseTime(element), 0);
    const TimelineEl& el = dynamic->elementData(element);
    // Comparing whole sets also rules out extra rows: the element is linked to its space and to
    // nothing else.
    EXPECT_EQ(el.linkedRows, std::set<FixOrGroupKey>{FixOrGroupKey::space(uint16_t(childC))});
    const ZelvoPresetLibrary* library = &presetLibrary();
    // Rules out the case where the default template has no number. Otherwise the next check could
    // pass with both sides equal to NO_TEMPLATE_ID.
    ASSERT_NE(library->numberOf(library->defaultPresetTemplate()), PresetTemplates::NO_TEMPLATE_ID);
    EXPECT_EQ(el.value.templateNumber, library->numberOf(library->defaultPresetTemplate()));
    EXPECT_FALSE(UsageTracker::timelineElementsByTarget(FixOrGroupKey::space(uint16_t(childC)).value(),
                                                        int32_t(dynamic->objectId()))
                     .empty())
        << "the element is indexed under its space";
    expectIndexAsRebuilt("after creation");
}

TEST_F(SceneOperationsTest, CopyingAMissingSceneAnswersMinusOneAndChangesNothing)
{
    makeStatic(childB);
    // The snapshot covers the stored state as text, so a half-made copy left behind by the failed
    // call would show up as a difference.
    const std::string before = state();
    // Only one scene was made, and 7 is not its id. The caller learns of the failure from -1
    // alone.
    EXPECT_EQ(make([&](auto& builds) { return ZelvoOperations::copyScene(7, at(childC, 1, 1), builds); }), -1);
    EXPECT_EQ(state(), before);
}

TEST_F(SceneOperationsTest, CopiesTakeNewNumbersAndCopiesOfTheirContent)
{
    const int32_t staticScene = makeStatic(childB, 120);
    const int32_t timelineScene = makeTimelineScene(childB);
    // Gives the timeline something of its own to duplicate, so the copy's frame array can be told
    // from the source's.
    addFrameArrayElement(timelineScene);
    inContext([&] { Archive::edit<Scene>(Archive::ObjectId(staticScene))->userId.setName(QStringLiteral("Evening")); });

    // Declared outside the context so that the entry for the copied timeline can still be checked
    // at the end.
    ZelvoOperations::TimelineBuildMap builds;
    int32_t staticCopy = -1;
    int32_t timelineCopy = -1;
    inContext([&] {
        staticCopy = ZelvoOperations::copyScene(staticScene, at(childC, 5, 6), builds);
        timelineCopy = ZelvoOperations::copyScene(timelineScene, at(childC, 7, 8), builds);
    });
    // The ids start at -1 and copyScene answers -1 on failure, so these stop the test before a
    // missing copy is dereferenced.
    ASSERT_GE(staticCopy, 0);
    ASSERT_GE(timelineCopy, 0);
    EXPECT_EQ(scene(staticCopy)->userId.name(), QStringLiteral("Evening"));
    // Scenes share one count: the static scene took 1 and the timeline scene 2, so the first copy
    // gets 3.
    EXPECT_EQ(scene(staticCopy)->userId.number(), 3);
    EXPECT_EQ(scene(staticCopy)->location, at(childC, 5, 6));
    EXPECT_NE(scene(staticCopy)->contentId, scene(staticScene)->contentId);
    const auto staticContent = Archive::get<StaticScene>(Archive::ObjectId(scene(staticCopy)->contentId));
    EXPECT_EQ(staticContent->look.fadeTime(), 120u);
    // Static contents are counted apart from scenes. The timeline scene used none of their
    // numbers, so this copy is 2 while its scene is 3.
    EXPECT_EQ(staticContent->userId.number(), 2);
    EXPECT_TRUE(templateNumber(staticCopy));

    const auto source = timelineOf(timelineScene);
    const auto copy = timelineOf(timelineCopy);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->objectId(), source->objectId());
    EXPECT_EQ(copy->getLength(), source->getLength());
    EXPECT_EQ(copy->options, source->options);
    EXPECT_EQ(copy->look, source->look);
    EXPECT_EQ(copy->id.number(), 2);
    ASSERT_EQ(copy->elementCount(), 1u);
    const uint32_t element = source->getElements().begin()->getId();
    // Element ids carry over, which is why one id can address both timelines in the checks below.
    ASSERT_TRUE(copy->hasElement(element)) << "the same element id";
    EXPECT_EQ(copy->elementTimes(element), source->elementTimes(element));
    EXPECT_TRUE(copy->elementName(element).isEmpty()) << "names are not copied";
    // Unlike the element id, the frame array id must differ: with a shared array, an edit made
    // through one timeline would appear in the other.
    EXPECT_NE(copy->elementFrameArrayId(element), source->elementFrameArrayId(element));
    EXPECT_TRUE(Archive::get<FrameArray>(Archive::ObjectId(copy->elementFrameArrayId(element))));
    EXPECT_TRUE(Archive::get<Cuelist>(copy->objectId()));
    EXPECT_EQ(UsageTracker::sceneOfTimeline(int32_t(copy->objectId())), timelineCopy);
    EXPECT_TRUE(builds.count(uint32_t(copy->objectId())));
    expectIndexAsRebuilt("after copying");
}

TEST_F(SceneOperationsTest, DeletingScenesTakesTheirContentEventsAndMessagesAlong)
{
    const int32_t staticScene = makeStatic(childB);
    const int32_t timelineScene = makeTimelineScene(childB);
    const int32_t kept = makeStatic(childC);
    addFrameArrayElement(timelineScene);
    addSceneEvent(staticScene);
    // The id is kept because the surviving event's row is compared by its exact text later.
    const Archive::ObjectId keptEvent = addSceneEvent(kept);
    inContext([&] {
        auto settings = Archive::edit<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID);
        settings->setMessage(uint32_t(kept), "keep");
        settings->setMessage(uint32_t(staticScene), "static");
        settings->setMessage(uint32_t(timelineScene), "timeline");
    });

    inContext([&] {
        ZelvoOperations::TimelineBuildMap builds;
        // The scenes to delete are passed as a set of bits indexed by scene id, so a static and a
        // timeline scene go in one call.
        ZelvoOperations::deleteScenes(bits(500, {staticScene, timelineScene}), builds);
    });

    EXPECT_FALSE(scene(staticScene));
    EXPECT_FALSE(scene(timelineScene));
    const QStringList rows = stateRows();
    // Chained filters keep only the rows that contain both texts.
    EXPECT_EQ(rows.filter(QStringLiteral("timeline ")).filter(QStringLiteral("#")).size(), 0) << "timeline gone";
    EXPECT_TRUE(rows.filter(QStringLiteral("cuelist")).isEmpty());
    EXPECT_TRUE(rows.filter(QStringLiteral("frame array")).isEmpty());
    // Joining the rows makes one comparison check both content and count: a leftover event would
    // add a bar and a second text.
    EXPECT_EQ(rows.filter(QStringLiteral("event ")).join(QLatin1Char('|')),
              QStringLiteral("event %1 plays %2").arg(keptEvent).arg(kept));
    EXPECT_EQ(rows.filter(QStringLiteral("message of")).join(QLatin1Char('|')),
              QStringLiteral("message of scene %1: keep").arg(kept));
    EXPECT_EQ(rows.filter(QStringLiteral("template of")).join(QLatin1Char('|')),
              QStringLiteral("template of scene %1: %2").arg(kept).arg(*templateNumber(kept)));
    // The one static row left belongs to the kept scene's content; the deleted scene's content
    // must not stay behind as an orphan.
    EXPECT_EQ(rows.filter(QStringLiteral("static ")).size(), 1);
    // Number 1 went to the first scene made here, which is among the deleted ones.
    EXPECT_TRUE(UsageTracker::isNumberFree(48, 1, -1)) << "the deleted scenes' numbers are free again";
    expectIndexAsRebuilt("after deleting");
}

TEST_F(SceneOperationsTest, DeletingAStaticSceneTakesItOutOfTheTimelinesThatPlayIt)
{
    const int32_t staticScene = makeStatic(childB);
    const int32_t timelineScene = makeTimelineScene(childB);
    // Read before the scene is deleted, since the contentId can't be looked up afterwards.
    const int32_t staticContent = scene(staticScene)->contentId;
    inContext([&] {
        auto timeline = Archive::edit<Timeline>(Archive::ObjectId(scene(timelineScene)->contentId));
        TimelineEl el;
        el.value.setKind(100);
        // The element refers to the static content, not to the scene that holds it. Deleting by
        // scene id therefore has to go through contentId to find such elements.
        el.value.record<StaticSceneParameters>()->staticSceneId = uint32_t(staticContent);
        TimelineBuilder::Operations builds;
        PellixOperations::addTimelineElement(*timeline, el, 0, 1000, 0, 0, -1, -1, QString(), builds);
    });
    // Proves that the reference was indexed before the deletion; otherwise the count of 0 below
    // would say little.
    ASSERT_EQ(UsageTracker::elementsUsingStaticScene(staticContent).size(), 1u);
    ZelvoOperations::TimelineBuildMap builds;
    inContext([&] { ZelvoOperations::deleteScenes(bits(500, {staticScene}), builds); });
    EXPECT_EQ(timelineOf(timelineScene)->elementCount(), 0u);
    // The timeline lost an element although it wasn't itself deleted, so the caller must find it
    // among the builds.
    EXPECT_TRUE(builds.count(uint32_t(scene(timelineScene)->contentId)));
}

TEST_F(SceneOperationsTest, StaticFadeTimeSetsEveryDaliCodeAndAnswersThePreviousFade)
{
    const int32_t staticScene = makeStatic(childB, 200);
    const int32_t content = scene(staticScene)->contentId;
    inContext([&] {
        auto writable = Archive::edit<StaticScene>(Archive::ObjectId(content));
        // Default settings under two separate keys, 3 and 9, so the loop below can tell whether
        // each entry was updated and not just the first.
        writable->look.setDaliValues(3, DaliEl());
        writable->look.setDaliValues(9, DaliEl());
    });
    int32_t previous = -1;
    inContext([&] { previous = ZelvoOperations::setStaticSceneFadeTime(content, 300); });
    // The old fade is answered in the unit of the new one, here 200.
    EXPECT_EQ(previous, 200);
    const auto stored = Archive::get<StaticScene>(Archive::ObjectId(content));
    EXPECT_EQ(stored->look.fadeTime(), 300u);
    // The existing entries are rewritten in place: the call neither adds nor drops any.
    ASSERT_EQ(stored->look.daliValues.size(), 2u);
    for (const auto& [element, settings] : stored->look.daliValues)
        EXPECT_EQ(settings.daliOption, Dali::fadeTimeCode(300)) << element;
}

TEST_F(SceneOperationsTest, DynamicFadeTimeMovesTheFirstElementAndTheTimelineTogether)
{
    const int32_t dynamicScene = makeDynamic(childB, 200);
    std::pair<int32_t, int32_t> previous;
    inContext([&] {
        auto timeline = Archive::edit<Timeline>(Archive::ObjectId(scene(dynamicScene)->contentId));
        TimelineBuilder::Operations builds;
        previous = ZelvoOperations::setDynamicSceneFadeTime(*timeline, 1234, builds);
    });
    // The first part is the old fade in milliseconds, from the 200 hundredths passed to
    // makeDynamic.
    EXPECT_EQ(previous, std::make_pair(2000, 0));
    const auto timeline = timelineOf(dynamicScene);
    // 1234 loses its last digit here and reads 1230, while the element keeps the exact 1234, so
    // the two may differ by up to 9 ms.
    EXPECT_EQ(ZelvoOperations::timelineFadeTime(*timeline), 1230) << "kept in 10 ms units";
    EXPECT_EQ(timeline->elementFadeTime(timeline->getElements().begin()->getId()), 1234);
}

TEST_F(SceneOperationsTest, StaticScenesOfASpaceChainFollowTheParents)
{
    const int32_t inRoot = makeStatic(root);
    const int32_t inB = makeStatic(childB);
    const int32_t inC = makeStatic(childC);
    makeTimelineScene(childB);
    make([&](auto&) { return ZelvoOperations::createSpaceScene(childB, 0); });
    // Widened because bits takes 64-bit positions. The sets compared below hold content ids, not
    // scene ids.
    const auto content = [&](int32_t sceneId) { return int64_t(scene(sceneId)->contentId); };

    // childB's chain is childB and its parent root; childC is a sibling, so its scene stays out.
    EXPECT_EQ(ZelvoOperations::staticScenesOfSpaceChain(childB), bits(500, {content(inRoot), content(inB)}))
        << "only static scenes: no timeline scene, no space scene";
    bitvector rootToChild = ZelvoOperations::staticScenesOfSpaceChain(root);
    // What a move would take away is the old chain minus the new one: {root} minus {root, B}
    // leaves nothing.
    rootToChild -= ZelvoOperations::staticScenesOfSpaceChain(childB);
    EXPECT_TRUE(rootToChild.none()) << "moving into a child space removes nothing";
    bitvector toSibling = ZelvoOperations::staticScenesOfSpaceChain(childB);
    // Between siblings only the shared parent survives: {root, B} minus {root, C} leaves B's own
    // scene.
    toSibling -= ZelvoOperations::staticScenesOfSpaceChain(childC);
    EXPECT_EQ(toSibling, bits(500, {content(inB)}));
    // The ids are given as C, B on purpose of no order: the result is a set of bits, so only
    // membership counts.
    EXPECT_EQ(ZelvoOperations::staticScenesOfScenes(bits(500, {inC, inB})), bits(500, {content(inB), content(inC)}));
    EXPECT_EQ(ZelvoOperations::spacesOfScenes(bits(500, {inC, inB})), bits(30, {childB, childC}));
}

} // namespace
} // namespace scene_operations_test
