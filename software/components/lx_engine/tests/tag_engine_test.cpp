/*
 * Drives the tag engine through a loaded project and checks which tags are active, which scene a
 * space then runs, and how interaction bindings reach the tags. A test first stores tag sets,
 * spaces, scenes or bindings, then loads the project, and only then activates tags. Scenes follow
 * the tags once space and scene support has been started, and bindings work after they have been
 * loaded separately. Tag events and binding routes are checked after running a frame, while tag
 * and scene state is mostly read straight after the activation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "interactions/engine_endpoints.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_registry.h"
#include "interactions/interaction_transform_factory.h"
#include "naming/object_names.h"
#include "os/log_dispatch.h"
#include "playback/interaction_registry.h"
#include "schedule/schedule_engine.h"
#include "space_test_support.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"

namespace tag_engine_test {

using space_test::EventCatcher;
using space_test::SpaceRig;

// Adds tag sets to the space rig and shortens access to the tag engine. The helpers that store
// objects are meant for use before the load; the two readers ask the running engine.
struct TagRig : SpaceRig
{
    // A tag set of the class with `count` new tags.
    template <class Set>
    Archive::ObjectId addSet(int count, std::vector<Archive::ObjectId>& tags)
    {
        for (int i = 0; i < count; ++i)
            tags.push_back(project.addObject(new Tag));
        auto* set = new Set;
        // The set takes the whole vector, not just the tags added here. Pass an empty vector for
        // each set, or the new set would also claim the tags of an earlier one.
        set->tags = tags;
        set->enabled = true;
        set->fadeTime = 0;
        return project.addObject(set);
    }
    TagEngine& tags() { return engine.tagEngine(); }
    // Gives -1 when the space runs no scene.
    int32_t current(Archive::ObjectId space) { return state(space).currentScene; }
};

TEST(TagEngine, ActivationKeepsOneTagPerSetAndPostsOnceAFrame)
{
    TagRig rig;
    std::vector<Archive::ObjectId> day;
    const auto set = rig.addSet<CustomTagSet>(3, day);
    rig.load();
    EXPECT_TRUE(rig.tags().isTagActive(day[0])) << "the default tag is active after the load";
    EXPECT_EQ(rig.tags().activeTagOf(set), int32_t(day[0]));
    auto* source = dynamic_cast<ActiveTagSource*>(rig.tags().tagSet(int32_t(set)).source.get());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->cachedValue(), std::optional<uint32_t>(day[0]));
    // Run before the catcher exists, so that events left over from the load do not enter the
    // counts below.
    rig.frames(1);
    EventCatcher events;

    // Two activations fall into one frame. The event describes the net result: day[2] is new, and
    // day[1], active only in between, is not mentioned.
    rig.tags().activateTag(day[1], 0, 0);
    rig.tags().activateTag(day[2], 0, 0);
    EXPECT_FALSE(rig.tags().isTagActive(day[0]));
    EXPECT_FALSE(rig.tags().isTagActive(day[1]));
    EXPECT_TRUE(rig.tags().isTagActive(day[2]));
    rig.frames(1);
    events.deliver();
    ASSERT_EQ(events.tags.size(), 1u);
    EXPECT_EQ(events.tags.front().newly.count(), 1u);
    EXPECT_TRUE(events.tags.front().newly.test(day[2]));

    rig.tags().activateTag(day[2], 0, 0);
    rig.frames(1);
    events.deliver();
    ASSERT_EQ(events.tags.size(), 2u) << "an activation of the active tag still posts";
    EXPECT_TRUE(events.tags.back().newly.none());

    // Neither id belongs to a set, so the active tag stays and no event is posted; the count
    // remains 2.
    rig.tags().activateTag(9999, 0, 0);
    rig.tags().activateTag(uint32_t(day.back()) + 50, 0, 0);
    rig.frames(1);
    events.deliver();
    EXPECT_EQ(events.tags.size(), 2u) << "a tag of no set cannot be activated";
}

TEST(TagEngine, EachSpaceGetsItsBestMatchingScene)
{
    TagRig rig;
    std::vector<Archive::ObjectId> occupancy;
    std::vector<Archive::ObjectId> dayType;
    std::vector<Archive::ObjectId> dial;
    rig.addSet<TypeOfDayTagSet>(2, occupancy);
    rig.addSet<TypeOfDayTagSet>(2, dayType);
    rig.addSet<RotaryDialTagSet>(3, dial);
    const auto space = rig.addSpace();
    rig.place(0, space);
    const auto content = int32_t(rig.staticScene(10));
    // Equal scores: the lower scene id wins.
    const auto plain = rig.addScene(space, Scene::Static, content, {occupancy[0]});
    // Has the same tags as the scene before it and a higher id, so it must lose the tie.
    const auto twin = rig.addScene(space, Scene::Static, content, {occupancy[0]});
    // Either of two day types, with occupancy: the best match when it applies.
    const auto either = rig.addScene(space, Scene::Static, content, {occupancy[0], dayType[0], dayType[1]});
    // Needs tags from two sets at once: the second occupancy tag and the middle dial position.
    const auto dialScene = rig.addScene(space, Scene::Static, content, {occupancy[1], dial[1]});
    rig.load();
    // Without this call the activations below would change tags but start no scene.
    rig.engine.startSpaceAndSceneSupport();

    rig.tags().activateTag(occupancy[0], 0, 0);
    EXPECT_EQ(rig.current(space), int32_t(plain));
    (void)twin;
    // The scene for either day type now matches in two sets, occupancy and day type, and beats the
    // two scenes that match in occupancy alone.
    rig.tags().activateTag(dayType[1], 0, 0);
    EXPECT_EQ(rig.current(space), int32_t(either));

    // This replaces occupancy[0] within its set, which rules out the first three scenes. The
    // fourth still lacks its dial position.
    rig.tags().activateTag(occupancy[1], 0, 0);
    EXPECT_EQ(rig.current(space), -1) << "no match releases the scene";
    rig.tags().activateTag(dial[2], 0, 0);
    EXPECT_EQ(rig.current(space), -1) << "a dial position the scene does not name rules it out";
    rig.tags().activateTag(dial[1], 0, 0);
    EXPECT_EQ(rig.current(space), int32_t(dialScene));
}

TEST(TagEngine, AfterAStopTagsChangeButNoSceneStarts)
{
    TagRig rig;
    std::vector<Archive::ObjectId> tags;
    rig.addSet<TypeOfDayTagSet>(2, tags);
    const auto space = rig.addSpace();
    rig.place(0, space);
    const auto content = int32_t(rig.staticScene(10));
    const auto a = rig.addScene(space, Scene::Static, content, {tags[0]});
    const auto b = rig.addScene(space, Scene::Static, content, {tags[1]});
    rig.load();
    rig.engine.startSpaceAndSceneSupport();
    rig.tags().activateTag(tags[0], 0, 0);
    ASSERT_EQ(rig.current(space), int32_t(a));

    // Stopping cuts the link from tags to scenes but leaves the tags themselves working.
    rig.tags().stop();
    rig.tags().activateTag(tags[1], 0, 0);
    EXPECT_TRUE(rig.tags().isTagActive(tags[1]));
    EXPECT_EQ(rig.current(space), int32_t(a));
    // The request is recorded as the space's choice even while stopped, so it is there to be
    // weighed at the next start.
    rig.tags().requestScene(uint32_t(a), 0, true, 0);
    EXPECT_EQ(rig.tags().spaceChoice(int32_t(space)).requested, int32_t(a));
    EXPECT_EQ(rig.current(space), int32_t(a));

    // Starting again evaluates the tags as they are now. tags[1] is active, so its scene b
    // replaces a, although a was requested.
    rig.engine.startSpaceAndSceneSupport();
    EXPECT_EQ(rig.current(space), int32_t(b));
}

TEST(TagEngine, ARequestedSceneStaysUntilTheTagsOfferSomethingNew)
{
    TagRig rig;
    std::vector<Archive::ObjectId> tags;
    rig.addSet<TypeOfDayTagSet>(2, tags);
    const auto space = rig.addSpace();
    rig.place(0, space);
    const auto content = int32_t(rig.staticScene(10));
    const auto tagged = rig.addScene(space, Scene::Static, content, {tags[1]});
    // Carries no tags, so it gets into the space by request and not by a tag change.
    const auto scheduled = rig.addScene(space, Scene::Static, content);
    rig.load();
    rig.engine.startSpaceAndSceneSupport();
    rig.tags().requestScene(uint32_t(scheduled), 0, false, 0);
    EXPECT_EQ(rig.current(space), int32_t(scheduled));
    // No scene names tags[0]. A scene chosen by tags would be released here, but a requested one
    // is kept.
    rig.tags().activateTag(tags[0], 0, 0);
    EXPECT_EQ(rig.current(space), int32_t(scheduled)) << "no candidate: the requested scene stays";
    rig.tags().activateTag(tags[1], 0, 0);
    EXPECT_EQ(rig.current(space), int32_t(tagged));
    // Once a tagged scene takes over, the request is cleared to -1 and cannot come back later.
    EXPECT_EQ(rig.tags().spaceChoice(int32_t(space)).requested, -1);
}

TEST(TagEngine, DeletingTheActiveTagBringsBackTheDefaultInTheSamePass)
{
    TagRig rig;
    std::vector<Archive::ObjectId> tags;
    const auto set = rig.addSet<CustomTagSet>(2, tags);
    rig.load();
    rig.tags().activateTag(tags[1], 0, 0);
    // Taking the tag out of its set and deleting the object go into one commit, so the engine
    // meets both changes together and does not see a set naming a deleted tag.
    rig.commit([&] {
        Archive::edit<TagSet>(set)->removeTag(tags[1]);
        Archive::remove(Tag::ARRAY_ID, Archive::get(Tag::ARRAY_ID, tags[1]));
    });
    rig.frames(1);
    EXPECT_FALSE(rig.tags().isTagActive(tags[1]));
    EXPECT_TRUE(rig.tags().isTagActive(tags[0]));
    // The lookup from tag to set must forget the tag too, or a later activation could still find
    // the set.
    EXPECT_EQ(rig.tags().tagSetOf(tags[1]), -1);
}

TEST(TagEngine, OtherThreadsReadTheActiveTagsUnderTheLock)
{
    TagRig rig;
    std::vector<Archive::ObjectId> tags;
    rig.addSet<TypeOfDayTagSet>(2, tags);
    rig.load();
    std::atomic<bool> done{false};
    std::atomic<int> seen{0};
    std::thread reader([&] {
        while (!done.load()) {
            // The active tag can switch between the two calls, so a pass in which neither matches
            // is legitimate. The loop is there to read while the main thread writes.
            if (rig.tags().isTagActive(tags[0]) || rig.tags().isTagActive(tags[1]))
                seen.fetch_add(1);
            bitvector copy;
            rig.tags().activeTags(copy);
        }
    });
    // The last index is 1999, which is odd, so the loop ends on tags[1], as the final check
    // expects.
    for (int i = 0; i < 2000; ++i)
        rig.tags().activateTag(tags[i % 2], 0, 0);
    // Must come before the join, because the reader loops until it sees the flag.
    done.store(true);
    reader.join();
    EXPECT_TRUE(rig.tags().isTagActive(tags[1]));
}

// The tag set's id is the last part of the key, which is what keeps the endpoints of two emergency
// sets apart.
InteractionPropertyKey emergencyOf(Archive::ObjectId tagSet)
{
    return InteractionPropertyKey(LombaIntegration::emergencyPropertyId, 46, uint32_t(tagSet));
}

// The interaction lines of the log (category 4, severity 2).
struct InteractionLog
{
    // The sink holds this object's address, so the log must stay in place while registered. The
    // destructor builds the same pair of function and address to take it out again.
    InteractionLog() { addLogSink(sink()); }
    ~InteractionLog() { removeLogSink(sink()); }
    static void receive(int32_t level, int64_t, const char* text, void* self)
    {
        // The sum is 32 + 2 + 130 = 164; lines of other levels are dropped.
        if (level == 4 * 8 + 2 + 130)
            static_cast<InteractionLog*>(self)->lines.emplace_back(text);
    }
    LogSink sink() { return LogSink{&InteractionLog::receive, this}; }
    std::vector<std::string> lines;
};

TEST(TagEngine, AnEmergencySetsSinkSwitchesBetweenItsTwoTags)
{
    TagRig rig;
    std::vector<Archive::ObjectId> tags;
    const auto set = rig.addSet<EmergencyTagSet>(2, tags);
    rig.load();
    std::shared_ptr<InteractionSink> sink = rig.engine.interactions().findSink(emergencyOf(set));
    ASSERT_NE(sink, nullptr);
    QStringList explanation;
    // On selects the set's second tag and off its first, so the order of the tags in the set
    // matters.
    sink->apply(InteractionValue::onOff(true), explanation);
    EXPECT_TRUE(rig.tags().isTagActive(tags[1]));
    sink->apply(InteractionValue::onOff(false), explanation);
    EXPECT_TRUE(rig.tags().isTagActive(tags[0]));
}

// Each emergency tag set has endpoints of its own key; the controller's Emergency key
// that older bindings name still reaches the first one.
TEST(TagEngine, EveryEmergencySetIsReachableByBindings)
{
    TagRig rig;
    std::vector<Archive::ObjectId> first;
    std::vector<Archive::ObjectId> second;
    const auto firstSet = rig.addSet<EmergencyTagSet>(2, first);
    const auto secondSet = rig.addSet<EmergencyTagSet>(2, second);
    const InteractionPropertyKey suppress(LombaIntegration::suppressSchedulePropertyId, 19, 0);
    const InteractionPropertyKey legacy(LombaIntegration::emergencyPropertyId, 19, 0);
    // Both bindings share one source. The registry therefore holds a single binding with two
    // targets, as checked after the bindings are loaded.
    for (const InteractionPropertyKey& target : {emergencyOf(secondSet), legacy}) {
        auto* binding = new InteractionBinding;
        binding->setSourceKey(suppress);
        binding->setTargetKey(target);
        rig.project.addObject(binding);
    }
    rig.load();
    InteractionRegistry& registry = rig.engine.interactions();
    const auto firstSink = registry.findSink(emergencyOf(firstSet));
    const auto secondSink = registry.findSink(emergencyOf(secondSet));
    ASSERT_NE(firstSink, nullptr);
    ASSERT_NE(secondSink, nullptr);
    EXPECT_NE(firstSink, secondSink);
    EXPECT_NE(registry.findSource(emergencyOf(firstSet)), registry.findSource(emergencyOf(secondSet)));
    // The exact lookup does not know the older key; only the resolving lookup maps it to the first
    // set's sink. Code that serves stored bindings needs the latter.
    EXPECT_EQ(registry.findSink(legacy), nullptr);
    EXPECT_EQ(registry.resolveSink(legacy), firstSink);

    rig.engine.loadInteractionBindings();
    ASSERT_EQ(registry.bindings().size(), 1u);
    ASSERT_EQ(registry.bindings().front().targets.size(), 2u);
    // Lets the routes run once before the log is attached, so that lines from this frame stay out
    // of the comparison.
    rig.frames(1);
    InteractionLog log;
    rig.engine.scheduleEngine().setSuppressed(true, rig.engine.engineTime());
    rig.frames(1);
    EXPECT_TRUE(rig.tags().isTagActive(second[1]));
    EXPECT_TRUE(rig.tags().isTagActive(first[1]));
    // One line for each target, with equal text because both sinks enter the same state for the
    // same reason.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Schedule was turned off. Entering emergency state.\n",
                                                   "Schedule was turned off. Entering emergency state.\n"}));

    // The second set's source reports its own state.
    auto* source = dynamic_cast<EmergencySource*>(registry.findSource(emergencyOf(secondSet)).get());
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->hasChanged());
    QStringList explanation;
    // Nobody wrote to this source: it turned on because the binding activated the second set's
    // tag.
    EXPECT_EQ(source->takeValue(explanation), InteractionValue::onOff(true));
    EXPECT_EQ(explanation, QStringList{QStringLiteral("Entered emergency state.")});

    // Unloading withdraws every pair, not only the first of a shared key.
    rig.engine.unloadProject();
    EXPECT_TRUE(registry.sources().empty());
    EXPECT_TRUE(registry.sinks().empty());
}

// The engine's factory turns a binding's transform definition into the transform that
// stands in the route before the sink.
TEST(TagEngine, ABindingsTransformRunsBetweenSourceAndSink)
{
    TagRig rig;
    std::vector<Archive::ObjectId> modes;
    const auto set = rig.addSet<CustomTagSet>(3, modes);
    // Maps off to modes[0] and on to modes[2]. Skipping modes[1] shows that the tag comes from the
    // definition and not from its place next to the default.
    auto pair = std::make_shared<TagPairTransformDefinition>();
    pair->offId = modes[0];
    pair->onId = modes[2];
    auto* binding = new InteractionBinding;
    binding->setSourceKey(InteractionPropertyKey(LombaIntegration::suppressSchedulePropertyId, 19, 0));
    // This target expects a tag, while the source delivers on or off, so the route depends on the
    // transform.
    binding->setTargetKey(InteractionPropertyKey(LombaIntegration::activeTagPropertyId, 46, uint32_t(set)));
    binding->setTransform(pair);
    rig.project.addObject(binding);
    rig.load();
    // Counts the transforms registered with the factory; adding or removing a kind means changing
    // this number.
    EXPECT_EQ(rig.engine.interactions().transformFactory().size(), 14u);
    rig.engine.loadInteractionBindings();
    ASSERT_EQ(rig.engine.interactions().bindings().size(), 1u);
    rig.frames(1);

    InteractionLog log;
    rig.engine.scheduleEngine().setSuppressed(true, rig.engine.engineTime());
    rig.frames(1);
    EXPECT_TRUE(rig.tags().isTagActive(modes[2]));
    ASSERT_EQ(log.lines.size(), 1u);
    // The line joins the source's explanation to the sink's action. The names come from the same
    // helper functions that the rest of the program can use, so the test does not fix their
    // wording.
    EXPECT_EQ(log.lines[0], "Schedule was turned off. Activating " + ObjectNames::tagName(modes[2]).toStdString() + " in "
                                + ObjectNames::tagSetName(set).text.toStdString() + ".\n");
    // Lifting the suppression sends off through the same transform, which brings the set back from
    // modes[2] to modes[0].
    rig.engine.scheduleEngine().setSuppressed(false, rig.engine.engineTime());
    rig.frames(1);
    EXPECT_TRUE(rig.tags().isTagActive(modes[0]));
}

} // namespace tag_engine_test
