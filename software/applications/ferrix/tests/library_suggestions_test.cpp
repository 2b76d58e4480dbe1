#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QtTest/QSignalSpy>

#include "appengine/library_suggestions.h"
#include "archive/array_transponder.h"
#include "fixture_commands_test_support.h"
#include "interface/interface_constants.h"
#include "project/gui_features.h"
#include "scenes/scene.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"

namespace library_suggestions_test {
namespace {

using namespace fixture_commands_test;
using namespace InterfaceConstants;

// The fixture commands' project: one top space, a universe, three fixture types and no
// fixture, scene, tag or event yet. Edits are committed with the usage index brought up to
// date as the command runner does, and the patch cache follows the universes as the
// application's change routing makes it.
class LibrarySuggestionsTest : public FixtureCommandsContextTest
{
protected:
    void SetUp() override
    {
        FixtureCommandsContextTest::SetUp();
        universes = std::make_unique<Archive::ArrayTransponder>(
            Universe::ARRAY_ID, [](const Archive::ArrayChangeSignal& signal) {
                PatchCache::instance()->processArchiveChanges(signal.changeSet());
                PatchCache::instance()->emitPatchChanged();
            });
    }
    void TearDown() override
    {
        universes.reset();
        FixtureCommandsContextTest::TearDown();
    }

    template <class F>
    static void commit(F&& f)
    {
        Archive::EditContext context;
        f();
        UsageTracker::updateChangedObjects();
        context.commit();
    }

    static Archive::ObjectId addScene(uint8_t type, std::initializer_list<Archive::ObjectId> tags = {})
    {
        Archive::ObjectId id = 0;
        commit([&] {
            auto scene = Archive::create<Scene>();
            scene->type = type;
            for (const Archive::ObjectId tag : tags)
                scene->setTagged(tag, true);
            id = scene->objectId();
            UsageTracker::updateScene(*scene);
        });
        return id;
    }

    // Scene tags are kept in the index by the tag commands themselves.
    static void untag(Archive::ObjectId sceneId, std::initializer_list<Archive::ObjectId> tags)
    {
        commit([&] {
            auto scene = Archive::edit<Scene>(sceneId);
            UsageTracker::removeTagUsers(scene->tags, Scene::ARRAY_ID, int32_t(sceneId));
            for (const Archive::ObjectId tag : tags)
                scene->setTagged(tag, false);
            UsageTracker::addTagUsers(scene->tags, Scene::ARRAY_ID, int32_t(sceneId));
        });
    }

    template <class T, class F>
    static void editObject(Archive::ObjectId id, F&& f)
    {
        commit([&] { f(*Archive::edit<T>(id)); });
    }

    template <class T>
    static void removeObject(Archive::ObjectId id)
    {
        commit([&] { Archive::remove(T::ARRAY_ID, Archive::getCurrent<T>(id)); });
    }

    // The values of every completeChanged so far.
    static QList<bool> emitted(const QSignalSpy& spy)
    {
        QList<bool> values;
        for (const QList<QVariant>& arguments : spy)
            values << arguments.at(0).toBool();
        return values;
    }

    std::unique_ptr<Archive::ArrayTransponder> universes;
};

TEST_F(LibrarySuggestionsTest, IdentitiesTextsAndWalkthroughsAreTheStoredOnes)
{
    struct Row
    {
        QUuid id;
        const char* uuid;
        const char* title;
        QUuid walkthrough;
        const char* walkthroughUuid;
    };
    const Row rows[] = {
        {addFixtureSuggestionId, "{6E33E16A-FBC7-4FA9-B50F-514FACD9C4F0}", "Add a fixture", addFixtureWalkthroughId,
         "{77AA0E0D-5E1F-4DE5-89FA-1EE2DB263B10}"},
        {addSceneSuggestionId, "{43A1B26C-A128-483B-A7ED-911B59E360EB}", "Add a scene", addSceneWalkthroughId,
         "{DB6B7A89-1D48-4533-82EA-E20586F520DC}"},
        {addSpaceSuggestionId, "{9B40399F-475F-4274-A120-0D1C12F40739}", "Add a space", addSpaceWalkthroughId,
         "{146F029F-8EB6-4B64-8EA4-B993CE54C1AB}"},
        {addTagSuggestionId, "{5473CBA8-0AE5-49A2-A84C-251BCD5476C9}", "Add a tag set", addTagWalkthroughId,
         "{BF616192-1D3C-48DF-A9AB-65EC83DE732B}"},
        {patchFixtureSuggestionId, "{D6975A1A-ED8A-4599-B481-4B1C555DAD7F}", "Patch a fixture",
         patchFixtureWalkthroughId, "{6BB33B3E-13DC-4AB2-BE8A-475D75E75BC0}"},
        {scheduleEventSuggestionId, "{3239410E-9DA5-4FA2-8C60-70C1C3264F5B}", "Schedule an event",
         scheduleEventWalkthroughId, "{6C036C85-071A-4B45-83F0-E13DB1FF9B9A}"},
        {tagSceneSuggestionId, "{F6B89C0E-5AE8-4C70-91BB-C2CE67FAFA2A}", "Tag a scene", tagSceneWalkthroughId,
         "{E35361A4-ECD3-41C7-911F-3EC449BA4193}"},
    };
    for (const Row& row : rows) {
        const std::unique_ptr<Suggestion> suggestion = librarySuggestion(row.id);
        ASSERT_TRUE(suggestion) << row.title;
        EXPECT_EQ(suggestion->id(), QUuid(QString::fromLatin1(row.uuid))) << row.title;
        EXPECT_EQ(suggestion->title(), QString::fromLatin1(row.title));
        EXPECT_EQ(suggestion->walkthroughId(), row.walkthrough) << row.title;
        EXPECT_EQ(suggestion->walkthroughId(), QUuid(QString::fromLatin1(row.walkthroughUuid))) << row.title;
        EXPECT_FALSE(suggestion->isDone()) << row.title << " in a project with nothing in it";
        EXPECT_FALSE(suggestion->parent());
    }
    EXPECT_FALSE(librarySuggestion(QUuid::createUuid()));

    EXPECT_EQ(AddFixtureSuggestion().helpText(),
              QStringLiteral("Fixtures form the core of your project, providing channel information and more."));
    EXPECT_EQ(PatchFixtureSuggestion(*PatchCache::instance()).helpText(),
              QStringLiteral("Patching a fixture tells Vantix how to talk to the physical light. Dragging fixtures to "
                             "the patch will address them in selection order."));
    EXPECT_EQ(AddSpaceSuggestion().helpText(), QStringLiteral("Logically group fixtures by their hierarchical location."));
}

TEST_F(LibrarySuggestionsTest, EveryNewFixtureIsAnnouncedAlthoughTheSuggestionWasDoneAlready)
{
    AddFixtureSuggestion suggestion;
    QSignalSpy spy(&suggestion, &Suggestion::completeChanged);
    addPatchedFixture(barType, 1, 1);
    EXPECT_TRUE(suggestion.isDone());
    addPatchedFixture(barType, 2, 20);
    EXPECT_EQ(emitted(spy), (QList<bool>{true, true})) << "the count changed twice";
    commit([] { UsageTracker::updateChangedObjects(); });
    EXPECT_EQ(spy.count(), 2) << "a commit that leaves the fixtures alone says nothing";

    AddFixtureSuggestion later;
    EXPECT_TRUE(later.isDone()) << "counted at construction";
}

TEST_F(LibrarySuggestionsTest, OneSpaceIsNotEnoughAndOnlyFlipsAreAnnounced)
{
    AddSpaceSuggestion suggestion;
    QSignalSpy spy(&suggestion, &Suggestion::completeChanged);
    EXPECT_FALSE(suggestion.isDone()) << "every project has its top space";
    Archive::ObjectId second = 0;
    commit([&] { second = Archive::ObjectId(PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 50, 50)), space)); });
    EXPECT_TRUE(suggestion.isDone());
    commit([&] { PellixOperations::createSpace({}, QPolygonF(QRectF(60, 0, 50, 50)), space); });
    EXPECT_EQ(emitted(spy), QList<bool>{true}) << "a third space flips nothing";
    removeObject<Space>(second);
    EXPECT_EQ(emitted(spy), QList<bool>{true}) << "two spaces still";
    commit([&] {
        for (auto it = Archive::iterateCurrent<Space>(); it.advance();)
            if (int32_t(it.current().objectId()) != space)
                Archive::remove(Space::ARRAY_ID, it.current());
    });
    EXPECT_FALSE(suggestion.isDone());
    EXPECT_EQ(emitted(spy), (QList<bool>{true, false}));
}

TEST_F(LibrarySuggestionsTest, OnlyPlayableScenesCountAndATypeChangeIsNotRecounted)
{
    AddSceneSuggestion suggestion;
    QSignalSpy spy(&suggestion, &Suggestion::completeChanged);
    const Archive::ObjectId off = addScene(Scene::StaticContent);
    EXPECT_FALSE(suggestion.isDone()) << "the built-in Off scene plays nothing";
    EXPECT_EQ(spy.count(), 0);
    const Archive::ObjectId still = addScene(Scene::Static);
    EXPECT_TRUE(suggestion.isDone());
    EXPECT_EQ(emitted(spy), QList<bool>{true});

    // A scene that changes type keeps the count: the static scene turning into an Off
    // scene still counts, and the Off scene turning static does not add one.
    editObject<Scene>(still, [](Scene& scene) { scene.type = Scene::StaticContent; });
    editObject<Scene>(off, [](Scene& scene) { scene.type = Scene::Timeline; });
    EXPECT_TRUE(suggestion.isDone());
    EXPECT_EQ(spy.count(), 1);
    // Removing the former static scene, now not playable, counts nothing either; the
    // count only follows what was playable when added and when removed.
    removeObject<Scene>(off);
    EXPECT_FALSE(suggestion.isDone()) << "the removed scene was playable";
    EXPECT_EQ(emitted(spy), (QList<bool>{true, false}));

    AddSceneSuggestion counted;
    EXPECT_FALSE(counted.isDone()) << "a new count sees one Off-typed scene";
    addScene(Scene::Dynamic);
    EXPECT_TRUE(counted.isDone());
}

TEST_F(LibrarySuggestionsTest, TaggedScenesCountOncePerTag)
{
    Archive::ObjectId tags[3] = {};
    commit([&] {
        addNewObject(0, new CustomTagSet());
        for (Archive::ObjectId& tag : tags) {
            auto created = Archive::ObjectPtr<Tag>::fromNewObject(new Tag());
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::add(Tag::ARRAY_ID, id, created);
            tag = id;
        }
    });
    TagSceneSuggestion suggestion;
    QSignalSpy spy(&suggestion, &Suggestion::completeChanged);
    EXPECT_FALSE(suggestion.isDone());
    const Archive::ObjectId scene = addScene(Scene::Static, {tags[0], tags[1], tags[2]});
    EXPECT_EQ(UsageTracker::sceneTagCount(), 3);
    EXPECT_TRUE(suggestion.isDone());
    untag(scene, {tags[0]});
    EXPECT_EQ(emitted(spy), (QList<bool>{true, true})) << "3 then 2 tagged uses";
    untag(scene, {tags[1], tags[2]});
    EXPECT_FALSE(suggestion.isDone());
    EXPECT_EQ(emitted(spy), (QList<bool>{true, true, false}));
}

TEST_F(LibrarySuggestionsTest, TagSetsAndEventsAreCounted)
{
    AddTagSuggestion tags;
    ScheduleEventSuggestion events(true);
    QSignalSpy tagSpy(&tags, &Suggestion::completeChanged);
    QSignalSpy eventSpy(&events, &Suggestion::completeChanged);
    commit([] { addNewObject(0, new CustomTagSet()); });
    EXPECT_TRUE(tags.isDone());
    EXPECT_FALSE(events.isDone());
    commit([] { addNewObject(0, new Zelvo::SchedulingEvent()); });
    EXPECT_TRUE(events.isDone());
    removeObject<Zelvo::SchedulingEvent>(0);
    EXPECT_FALSE(events.isDone());
    EXPECT_EQ(emitted(tagSpy), QList<bool>{true});
    EXPECT_EQ(emitted(eventSpy), (QList<bool>{true, false}));
}

TEST_F(LibrarySuggestionsTest, TheScheduleHelpNamesTagsOnlyWhereTheProjectShowsThem)
{
    EXPECT_EQ(ScheduleEventSuggestion(true).helpText(),
              QStringLiteral("Use the calendar to schedule scene and tag activations."));
    EXPECT_EQ(ScheduleEventSuggestion(false).helpText(),
              QStringLiteral("Use the calendar to schedule scene activations."));

    // The library's suggestion reads the project's feature switches.
    auto* features = new GuiFeatures();
    features->setState(int32_t(GuiFeature::Tags), GuiFeatures::Disabled);
    appengine_test::store(GuiFeatures::OBJECT_ID, features);
    EXPECT_EQ(librarySuggestion(scheduleEventSuggestionId)->helpText(),
              QStringLiteral("Use the calendar to schedule scene activations."));
    commit([] { Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(int32_t(GuiFeature::Tags), GuiFeatures::Auto); });
    EXPECT_EQ(librarySuggestion(scheduleEventSuggestionId)->helpText(),
              QStringLiteral("Use the calendar to schedule scene and tag activations."));
}

TEST_F(LibrarySuggestionsTest, PatchingAndUnpatchingFlipThePatchSuggestion)
{
    PatchFixtureSuggestion suggestion(*PatchCache::instance());
    QSignalSpy spy(&suggestion, &Suggestion::completeChanged);
    EXPECT_FALSE(suggestion.isDone());
    const Archive::ObjectId fixture = addPatchedFixture(barType, 1, 1);
    EXPECT_TRUE(suggestion.isDone());
    patchFixture(fixture, 40);
    EXPECT_EQ(emitted(spy), QList<bool>{true}) << "more patch changes nothing";
    commit([&] {
        auto patched = Archive::edit<Universe>(Archive::ObjectId(universe));
        const std::set<PatchRecord> records = patched->patch();
        for (const PatchRecord& record : records)
            patched->removePatchRecord(record);
    });
    EXPECT_FALSE(suggestion.isDone());
    EXPECT_EQ(emitted(spy), (QList<bool>{true, false}));

    PatchCache::instance()->clear();
    PatchFixtureSuggestion unpatched(*PatchCache::instance());
    EXPECT_FALSE(unpatched.isDone());
}

} // namespace
} // namespace library_suggestions_test
