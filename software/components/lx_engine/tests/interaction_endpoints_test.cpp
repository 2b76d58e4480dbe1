/*
 * Checks the sources, sinks and transforms that connect interactions to space masters, active
 * scenes and tag sets. A source is told of a change and hands out its value once through
 * takeValue; a sink takes a value through apply, acts on an engine and logs a sentence, and
 * reports its present state through currentValue. The fixture resets the process-wide engine
 * around each test, while recording engines and a log catcher show what was done. Explanations are
 * string lists that the calls append to, so tests clear them where old lines would get in the way.
 */
#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "engine_test_support.h"
#include "groups/space.h"
#include "interactions/engine_endpoints.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_registry.h"
#include "interactions/interaction_transforms.h"
#include "naming/object_names.h"
#include "os/log_dispatch.h"
#include "playback/playback_api.h"
#include "playback/playback_engine.h"
#include "scenes/scene.h"
#include "scratch_project_database.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"

namespace interaction_endpoints_test {

// The fade that the scene and tag sinks are expected to pass along: the largest int32_t in place
// of a duration.
constexpr int32_t kOwnFade = 0x7FFFFFFF;

// The interaction lines of the log (category 4, severity 2).
struct ExplanationLog
{
    // The log holds a pointer to this object until the destructor removes the sink, so an instance
    // must not be copied or moved.
    ExplanationLog() { addLogSink(sink()); }
    ~ExplanationLog() { removeLogSink(sink()); }
    static void receive(int32_t level, int64_t, const char* text, void* self)
    {
        // Other categories and severities are skipped, so lines.back() is the latest interaction
        // line. The last character of the text is cut off, which lets the tests compare plain
        // sentences.
        if (level == 4 * 8 + 2 + 130)
            static_cast<ExplanationLog*>(self)->lines.emplace_back(QString::fromUtf8(text).chopped(1));
    }
    LogSink sink() { return LogSink{&ExplanationLog::receive, this}; }
    std::vector<QString> lines;
};

// Lets a test place a scene in a space's state directly, since starting a scene on the recording
// engine only notes the request. The write holds the state mutex, as the state is shared with
// readers.
class StateSpaceEngine : public engine_test::RecordingSpaceEngine
{
public:
    void setCurrentScene(int32_t space, int32_t scene)
    {
        std::lock_guard lock(m_stateMutex);
        m_spaceStates[space].currentScene = scene;
    }
};

// The endpoints read and act through PlaybackAPI, that is on the process-wide engine: it
// runs here without a thread, with a recording space engine and a project of two spaces.
class InteractionEndpoints : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        // The engine outlives each test, so anything an earlier test in the same process left in
        // it is cleared first.
        reset();
        auto spaces = std::make_unique<StateSpaceEngine>();
        // Taken before the move, because the engine owns the object from then on. The pointer is
        // valid until reset() replaces the space engine with null.
        m_spaces = spaces.get();
        engine().setSpaceEngine(std::move(spaces));
        m_lobby = add(new Space);
        m_hall = add(new Space);
    }
    void TearDown() override { reset(); }

    static PlaybackEngine& engine() { return PlaybackEngine::instance(); }
    // Brings the shared engine back to an idle state: stopped, without project, space engine or
    // tag engine, and with its masters at full.
    static void reset()
    {
        PlaybackEngine& e = engine();
        e.stop();
        e.unloadProject();
        e.setSpaceEngine(nullptr);
        e.setTagEngine(nullptr);
        // Masters set by a test must not reach the next one.
        for (uint32_t space : {0u, 1u, 257u})
            e.setIntensityMaster(GroupFaderKeys::forSpace(space), 0, 0x10000, 0, 0);
        // Setting a master to 0x10000 only stores the target; this step completes the zero-length
        // fade and removes the fader. A test that sets the master of a space id outside the list
        // above has to add it there.
        e.stepGroupFaders(0);
    }

    // Takes ownership of the raw object and stores it in a context of its own. The id goes in as
    // INVALID_OBJECT and comes back as the one the archive chose. Without the commit the object
    // would vanish with the context.
    template <class T>
    uint32_t add(T* object)
    {
        Archive::EditContext context(m_scratch.id());
        auto pointer = Archive::ObjectPtr<T>::fromNewObject(object);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(T::ARRAY_ID, id, pointer, m_scratch.id());
        context.commit();
        return id;
    }
    // The number is the scene's user number, which orders scenes for people; the returned archive
    // id is what sinks and sources work with.
    uint32_t addScene(uint32_t space, int32_t number, uint8_t type = Scene::Static)
    {
        auto* scene = new Scene;
        scene->location.spaceId = space;
        scene->userId.setNumber(number);
        scene->type = type;
        return add(scene);
    }
    // Appends the new tags to the caller's vector and gives the set everything in it, so the
    // vector must start empty unless older tags should belong to the set too.
    template <class Set>
    uint32_t addTagSet(int tagCount, std::vector<uint32_t>& tags)
    {
        for (int i = 0; i < tagCount; ++i)
            tags.push_back(add(new Tag));
        auto* set = new Set;
        set->tags.assign(tags.begin(), tags.end());
        set->enabled = true;
        return add(set);
    }
    // The step makes the level equal the target at once; after the set call alone a reader would
    // still see the old level.
    void setMaster(uint32_t space, int32_t level)
    {
        engine().setIntensityMaster(GroupFaderKeys::forSpace(space), 0, level, 0, 0);
        engine().stepGroupFaders(0);
    }

    StateSpaceEngine* m_spaces = nullptr;
    uint32_t m_lobby = 0;
    uint32_t m_hall = 0;
};

TEST_F(InteractionEndpoints, TheIntensityMasterSourceReadsTheMasterWhenTaken)
{
    SpaceIntensityMasterSource source{int32_t(m_lobby)};
    EXPECT_FALSE(source.hasChanged());
    const QString name = ObjectNames::spaceName(m_lobby);
    const struct
    {
        int32_t level; // 16.16
        double expected;
        const char* percent;
    } rows[] = {
        {int32_t(0.37 * 0x10000), 0.37, "37.00"},
        {0x18000, 1.0, "100.00"}, // above 100 % reads as 100 %
        {0, 0.0, "0.00"},
    };
    for (const auto& row : rows) {
        setMaster(m_lobby, row.level);
        // The source carries no value with its mark; it reads the master when taken. That is why
        // the level is set first, and why a second take would need a new mark.
        source.markChanged();
        ASSERT_TRUE(source.hasChanged());
        QStringList explanation;
        // 0.37 is stored as 24248, which is 0.369995 when divided by 0x10000; the value must still
        // equal 0.37 and print as 37.00.
        EXPECT_EQ(source.takeValue(explanation), InteractionValue::level(row.expected)) << row.percent;
        EXPECT_EQ(explanation, QStringList{name + " intensity master changed to " + row.percent + "%."});
        EXPECT_FALSE(source.hasChanged());
    }
}

TEST_F(InteractionEndpoints, TheIntensityMasterSinkSetsTheMasterOfItsOwnSpace)
{
    SpaceIntensityMasterSink sink{int32_t(m_hall)};
    const QString name = ObjectNames::spaceName(m_hall);
    ExplanationLog log;
    const struct
    {
        double level;
        int32_t target;
        const char* percent;
    } rows[] = {{1.2, 0x10000, "100.00"}, {0.5, 0x8000, "50.00"}, {-0.3, 0, "0.00"}, {0.123, 8061, "12.30"}};
    for (const auto& row : rows) {
        QStringList explanation{QStringLiteral("Source said so.")};
        sink.apply(InteractionValue::level(row.level), explanation);
        // No step runs inside the loop, so the target is checked rather than the level. It also
        // keeps the fader of the first row alive: a step would remove a master whose target is
        // full.
        const GroupFader* fader = engine().groupFader(GroupFaderKeys::forSpace(m_hall));
        ASSERT_NE(fader, nullptr);
        EXPECT_EQ(fader->target, row.target) << row.level;
        EXPECT_EQ(fader->fade, 0);
        // The explanation passed in, here the source's sentence, is put in front of the sink's own
        // in one log line.
        EXPECT_EQ(log.lines.back(), "Source said so. Setting " + name + " intensity master to " + row.percent + "%.");
    }
    setMaster(m_hall, int32_t(0.4 * 0x10000));
    QStringList description;
    EXPECT_EQ(sink.currentValue(description), InteractionValue::level(0.4));
    EXPECT_EQ(description, QStringList{name + " intensity master is 40%."});

    log.lines.clear();
    QStringList explanation;
    // An empty value means nothing to do and is skipped without a word, whereas a value of the
    // wrong type is reported.
    sink.apply(InteractionValue(), explanation);
    EXPECT_TRUE(log.lines.empty());
    sink.apply(InteractionValue::onOff(true), explanation);
    EXPECT_EQ(log.lines, std::vector<QString>{QStringLiteral("Unexpected value type for Intensity Master.")});
}

// A space id past the low byte keeps its own master key instead of taking that of the
// space whose id matches its low byte.
TEST_F(InteractionEndpoints, SpaceMasterKeysKeepTheWholeSpaceId)
{
    EXPECT_NE(GroupFaderKeys::forSpace(257), GroupFaderKeys::forSpace(1));
    EXPECT_EQ(GroupFaderKeys::spaceOf(GroupFaderKeys::forSpace(257)), 257u);
    // 29 is 0x1D and sits above the low byte, which holds the kind, 3. For 257 the low byte of the
    // id is 1, so keeping just that byte would give the key of space 1.
    EXPECT_EQ(GroupFaderKeys::forSpace(29), 0x1D03u) << "ids below 256 keep the key's byte layout";
    SpaceIntensityMasterSink far(257);
    QStringList explanation;
    far.apply(InteractionValue::level(0.5), explanation);
    EXPECT_EQ(engine().groupFader(GroupFaderKeys::forSpace(1)), nullptr);
    EXPECT_EQ(PlaybackAPI::getIntensityMaster(GroupFaderKeys::forSpace(1)), 100);
}

// Every id of the project's space array has a slot, so the space state of each of them
// (the last included) is the engine's; an id beyond the array names no space.
TEST_F(InteractionEndpoints, SpaceStatesCoverEverySpaceIdOfTheProject)
{
    const int32_t capacity = Archive::arrayCapacity(Space::ARRAY_ID);
    // The engine's fixed number of slots has to cover the archive's capacity, or the highest space
    // ids would have no state.
    ASSERT_LE(capacity, SpaceEngine::SPACE_COUNT);
    const int32_t last = capacity - 1;
    m_spaces->setCurrentScene(last, 12);
    EXPECT_EQ(PlaybackAPI::spaceState(last).currentScene, 12);
    ActiveSceneSink sink{last};
    QStringList description;
    EXPECT_EQ(sink.currentValue(description), InteractionValue::objectId(12));
    // The first id past the array and a negative id both give the state of no space, whose current
    // scene is -1.
    EXPECT_EQ(PlaybackAPI::spaceState(capacity).currentScene, -1);
    EXPECT_EQ(PlaybackAPI::spaceState(-1).currentScene, -1);
}

TEST_F(InteractionEndpoints, TheActiveSceneSinkStartsScenesOfItsSpaceOnly)
{
    const uint32_t lobbyScene = addScene(m_lobby, 4);
    const uint32_t hallScene = addScene(m_hall, 5);
    ActiveSceneSink sink{int32_t(m_lobby)};
    ExplanationLog log;
    QStringList explanation;
    // Four values that must do nothing and log nothing: no value, a scene of the other space, the
    // id that stands for no scene, and an id no scene has.
    for (const InteractionValue& ignored : {InteractionValue(), InteractionValue::objectId(hallScene),
                                            InteractionValue::objectId(0xFFFFFFFFu), InteractionValue::objectId(400)})
        sink.apply(ignored, explanation);
    EXPECT_TRUE(m_spaces->started.empty());
    EXPECT_TRUE(log.lines.empty());

    sink.apply(InteractionValue::objectId(lobbyScene), explanation);
    ASSERT_EQ(m_spaces->started.size(), 1u);
    EXPECT_EQ(m_spaces->started[0].sceneId, lobbyScene);
    EXPECT_EQ(m_spaces->started[0].fade, kOwnFade);
    EXPECT_EQ(log.lines.back(), "Activating " + ObjectNames::sceneName(lobbyScene) + " in " + ObjectNames::spaceName(m_lobby) + ".");

    sink.apply(InteractionValue::number(3), explanation);
    EXPECT_EQ(log.lines.back(), QStringLiteral("Unexpected value type for Active Scene."));

    QStringList description;
    // The state's -1 for no scene turns into 0xFFFFFFFF when read as an unsigned object id. It is
    // still a value here, unlike in the source, which delivers an empty one.
    EXPECT_EQ(sink.currentValue(description), InteractionValue::objectId(0xFFFFFFFFu)) << "no scene is active";
    m_spaces->setCurrentScene(int32_t(m_lobby), int32_t(lobbyScene));
    description.clear();
    EXPECT_EQ(sink.currentValue(description), InteractionValue::objectId(lobbyScene));
    EXPECT_EQ(description, QStringList{"Currently active scene in " + ObjectNames::spaceName(m_lobby) + " is "
                                       + ObjectNames::sceneName(lobbyScene) + "."});
}

TEST_F(InteractionEndpoints, CachedSourcesDeliverOnlyRealChanges)
{
    const uint32_t a = addScene(m_lobby, 1);
    const uint32_t b = addScene(m_lobby, 2);
    ActiveSceneSource source{int32_t(m_lobby)};
    EXPECT_FALSE(source.hasChanged()) << "nothing before the first change";
    source.setValue(a);
    QStringList explanation;
    EXPECT_EQ(source.takeValue(explanation), InteractionValue::objectId(a));
    EXPECT_EQ(explanation, QStringList{ObjectNames::sceneName(a) + " activated in " + ObjectNames::spaceName(m_lobby) + "."});
    source.setValue(a);
    EXPECT_FALSE(source.hasChanged()) << "the cached scene again";
    // Each new value is compared with the cached one, not with the last one delivered. B differs
    // from A and the second A differs from B, so the mark stays although the end value is the one
    // already taken.
    source.setValue(b);
    source.setValue(a);
    ASSERT_TRUE(source.hasChanged()) << "A to B and back to A still delivers A";
    explanation.clear();
    EXPECT_EQ(source.takeValue(explanation), InteractionValue::objectId(a));
    source.setValue(0xFFFFFFFFu);
    explanation.clear();
    EXPECT_EQ(source.takeValue(explanation), InteractionValue()) << "no scene is no value";
    EXPECT_TRUE(explanation.isEmpty());
}

TEST_F(InteractionEndpoints, TagSinksActOnTheirOwnTagSet)
{
    std::vector<uint32_t> seasons;
    std::vector<uint32_t> alarm;
    std::vector<uint32_t> broken;
    const uint32_t seasonSet = addTagSet<CustomTagSet>(3, seasons);
    const uint32_t alarmSet = addTagSet<EmergencyTagSet>(2, alarm);
    const uint32_t brokenSet = addTagSet<EmergencyTagSet>(3, broken);
    auto tags = std::make_unique<engine_test::RecordingTagEngine>();
    // The rebuild follows the creation of the sets, so the tag engine starts from the project as
    // it now stands. The test keeps ownership and the sinks hold a reference, so the engine has to
    // outlive them.
    tags->rebuild();
    engine_test::RecordingTagEngine& recorded = *tags;

    ActiveTagSink active(int32_t(seasonSet), recorded);
    ExplanationLog log;
    QStringList explanation;
    active.apply(InteractionValue::objectId(alarm[0]), explanation);
    active.apply(InteractionValue::objectId(0xFFFFFFFFu), explanation);
    EXPECT_TRUE(recorded.activations.empty()) << "a tag of another set";
    active.apply(InteractionValue::objectId(seasons[2]), explanation);
    ASSERT_EQ(recorded.activations.size(), 1u);
    EXPECT_EQ(recorded.activations[0].tag, seasons[2]);
    EXPECT_EQ(recorded.activations[0].fade, kOwnFade);
    const QString setName = ObjectNames::tagSetName(seasonSet).text;
    EXPECT_EQ(log.lines.back(), "Activating " + ObjectNames::tagName(seasons[2]) + " in " + setName + ".");
    QStringList description;
    // The recording engine notes an activation without carrying it out, so the first tag stays
    // active even after seasons[2] was requested.
    EXPECT_EQ(active.currentValue(description), InteractionValue::objectId(seasons[0])) << "the default tag is active";
    EXPECT_EQ(description, QStringList{"Currently active tag in " + setName + " is " + ObjectNames::tagName(seasons[0]) + "."});

    EmergencySink emergency(int32_t(alarmSet), recorded);
    EXPECT_EQ(emergency.key, InteractionPropertyKey(LombaIntegration::emergencyPropertyId, 46, alarmSet));
    // The order of the two tags carries the meaning: index 1 is the emergency tag, activated by
    // on, and index 0 the normal one, activated by off.
    emergency.apply(InteractionValue::onOff(true), explanation);
    EXPECT_EQ(recorded.activations.back().tag, alarm[1]);
    EXPECT_EQ(log.lines.back(), QStringLiteral("Entering emergency state."));
    emergency.apply(InteractionValue::onOff(false), explanation);
    EXPECT_EQ(recorded.activations.back().tag, alarm[0]);
    EXPECT_EQ(log.lines.back(), QStringLiteral("Exiting emergency state."));
    // A level of 1 is not taken as on; the sink accepts the on/off type and reports others.
    emergency.apply(InteractionValue::level(1), explanation);
    EXPECT_EQ(log.lines.back(), QStringLiteral("Unexpected value type for Emergency."));
    description.clear();
    EXPECT_EQ(emergency.currentValue(description), InteractionValue());
    EXPECT_TRUE(description.isEmpty());

    // A set of three tags has no emergency tags: the sink says what it would do and
    // activates nothing, the source reports nothing.
    const size_t before = recorded.activations.size();
    EmergencySink brokenSink(int32_t(brokenSet), recorded);
    brokenSink.apply(InteractionValue::onOff(true), explanation);
    EXPECT_EQ(recorded.activations.size(), before);
    EmergencySource brokenSource{int32_t(brokenSet)};
    brokenSource.setValue(broken[1]);
    explanation.clear();
    EXPECT_EQ(brokenSource.takeValue(explanation), InteractionValue());
    EXPECT_TRUE(explanation.isEmpty());

    EmergencySource source{int32_t(alarmSet)};
    source.setValue(alarm[1]);
    EXPECT_EQ(source.takeValue(explanation), InteractionValue::onOff(true));
    source.setValue(alarm[0]);
    EXPECT_EQ(source.takeValue(explanation), InteractionValue::onOff(false));
    // Both sentences are here because the list was not cleared between the two takes.
    EXPECT_EQ(explanation, (QStringList{QStringLiteral("Entered emergency state."), QStringLiteral("Exited emergency state.")}));
}

// Contents 0 and 1 take the space engine's scenes of the target space by user number;
// tag content 0 takes the target tag set's tags in its order.
TEST_F(InteractionEndpoints, AdvanceListsAreSettledFromTheProject)
{
    // The scenes are added out of number order, so neither the order of ids nor that of the
    // engine's list matches the expected one.
    const uint32_t third = addScene(m_lobby, 30);
    const uint32_t first = addScene(m_lobby, 10);
    const uint32_t off = addScene(m_lobby, 5, Scene::StaticContent);
    const uint32_t sameNumber = addScene(m_lobby, 10);
    const uint32_t second = addScene(m_lobby, 20);
    m_spaces->setSceneIds(int32_t(m_lobby), {int32_t(third), int32_t(first), int32_t(off), int32_t(sameNumber), int32_t(second)});
    const auto sink = std::make_shared<ActiveSceneSink>(int32_t(m_lobby));
    const auto scenes = [&](uint8_t content) {
        SceneAdvanceTransformDefinition definition;
        definition.content = content;
        // A marker id that no scene here has: it may show up only where the definition's own list
        // is used, as with content 2.
        definition.ids = {99};
        return SceneAdvanceTransform(definition, sink).ids();
    };
    // Sorted by user number this is 5, 10, 20, 30. The second scene numbered 10 is dropped and the
    // one listed earlier stays. Content 1 also leaves out the StaticContent scene, number 5.
    EXPECT_EQ(scenes(0), (std::vector<uint32_t>{off, first, second, third}));
    EXPECT_EQ(scenes(1), (std::vector<uint32_t>{first, second, third}));
    EXPECT_EQ(scenes(2), (std::vector<uint32_t>{99}));

    std::vector<uint32_t> tags;
    const uint32_t set = addTagSet<CustomTagSet>(3, tags);
    TagAdvanceTransformDefinition definition;
    definition.ids = {99};
    // A plain sink with a key is enough, since the transform finds the tag set through the id in
    // its target's key.
    const auto tagSink = [](uint32_t tagSet) {
        return std::make_shared<InteractionSink>(InteractionPropertyKey(LombaIntegration::activeTagPropertyId, 46, tagSet));
    };
    EXPECT_EQ(TagAdvanceTransform(definition, tagSink(set)).ids(), tags);
    // A missing set gives an empty list and does not fall back to the definition's 99.
    EXPECT_TRUE(TagAdvanceTransform(definition, tagSink(set + 10)).ids().empty()) << "a tag set that does not exist";
    definition.content = 1;
    EXPECT_EQ(TagAdvanceTransform(definition, tagSink(set)).ids(), (std::vector<uint32_t>{99}));
}

TEST_F(InteractionEndpoints, NumberAndLevelLookupsNameTheMissingObject)
{
    const uint32_t scene = addScene(m_lobby, 7);
    std::vector<uint32_t> tags;
    addTagSet<CustomTagSet>(1, tags);
    const auto sink = std::make_shared<InteractionSink>();
    SceneNumberTransformDefinition numbers;
    // The table has an entry, but for the next id, so the lookup runs and misses. The result is an
    // empty value plus a sentence naming the object, not a default such as 0.
    numbers.numbers = {{scene + 1, 3}};
    QStringList explanation;
    EXPECT_EQ(SceneNumberTransform(numbers, sink).transform(InteractionValue::objectId(scene), explanation), InteractionValue());
    TagFractionTransformDefinition levels;
    levels.levels = {{tags[0] + 1, 0.5}};
    EXPECT_EQ(TagFractionTransform(levels, sink).transform(InteractionValue::objectId(tags[0]), explanation), InteractionValue());
    EXPECT_EQ(explanation, (QStringList{"Scene " + ObjectNames::sceneName(scene) + " has not been assigned a number.",
                                        "Tag " + ObjectNames::tagName(tags[0]) + " has not been assigned a level."}));
}

// Only the five properties have endpoints: a binding from any other stays unrouted.
TEST_F(InteractionEndpoints, ABindingFromAPropertyWithoutEndpointsIsNotRouted)
{
    InteractionRegistry registry;
    auto sink = std::make_shared<SpaceIntensityMasterSink>(int32_t(m_lobby));
    registry.addSink(sink);
    // The registry does hold a source, but with another key, so it must not be used in place of
    // the missing one.
    registry.addSource(std::make_shared<SpaceIntensityMasterSource>(int32_t(m_hall)));
    InteractionBinding binding;
    binding.setSourceKey(InteractionPropertyKey(LombaIntegration::pushButtonPropertyId, 19, 0));
    binding.setTargetKey(sink->key);
    // The target key belongs to a registered sink and a transform is set, which leaves the source
    // key as the reason for the binding to be turned away.
    binding.setTransform(std::make_shared<FractionPairTransformDefinition>());
    registry.addBinding(binding, 1);
    EXPECT_TRUE(registry.bindings().empty());
}

} // namespace interaction_endpoints_test
