/*
 * Exercises the tag, tag set and scheduled event operations against a small fixture project,
 * checking the stored objects and the usage index side by side. SetUp builds the project directly
 * in an edit context and tells the index by hand about what it stores outside the operations. The
 * larger edits go through runAndReplay, which pushes them as a SnapshotCommand, then undoes and
 * redoes them, calling the test's check with true or false for the state expected at that moment.
 * The facts() text is the common yardstick: it is compared with a rebuilt index after the run and
 * with its own earlier values after undo and redo. Smaller tests call the operations directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "command_test_support.h"
#include "archive/archive_access.h"
#include "dali/dali_integration_settings.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_library.h"
#include "operation_test_support.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "ru_dev/operations/tag_operations.h"
#include "scenes/scene.h"
#include "stations/touch_station.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"
#include "view_states/project_view_states.h"

namespace tag_operations_test {
namespace {

using command_test::CommandTest;
using Zelvo::SchedulingEvent;
namespace Ops = PellixOperations;

// The vector gets its length once, so the ids passed in have to lie below `size`.
bitvector bits(size_t size, std::initializer_list<size_t> ids)
{
    bitvector set(size);
    for (size_t id : ids)
        set.set(id);
    return set;
}

WelcomePageZoneSettings zone(uint8_t mode, const QVariant& data)
{
    WelcomePageZoneSettings settings;
    settings.mode = mode;
    settings.data = data;
    return settings;
}

// The size test has to come first: an id past the end then counts as absent and never reaches
// test().
bool has(const bitvector& set, size_t id)
{
    return id < set.size() && set.test(id);
}

// A command whose first run makes the edit and whose undo and redo replay the recorded
// snapshot, as the tag-set commands do.
class SnapshotCommand : public ArchiveCommand
{
public:
    explicit SnapshotCommand(std::function<void()> edit) : ArchiveCommand(QStringLiteral("Tags")), m_edit(std::move(edit)) {}
    void apply() override { m_snapshot.run(*this, m_edit); }
    // The empty function leaves the run nothing to execute, so undo can work only from what the
    // first run recorded.
    void revert() override { m_snapshot.run(*this, {}); }

private:
    std::function<void()> m_edit;
    // Kept in the command itself so that the record made by the first apply() is still there for
    // later undos and redos.
    UndoSnapshot m_snapshot;
};

// A project with two custom tag sets: set A holds tags a0, a1, a2, set B tags b0, b1. Scenes
// 0 and 1 carry a1, scene 1 also b0; event 0 sets a1, event 1 plays scene 0; touch station
// 0 shows a skin for a1 and for b0, uses set A for its skins and shows A on its welcome page.
class TagSetOperationsTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // This setup is not pushed as a command, so the first undo in a test reverts the edit
        // under test and not the project's creation.
        inContext([this] {
            setA = addSet(1);
            setB = addSet(2);
            for (int i = 0; i < 3; ++i)
                a.push_back(addTag(setA));
            for (int i = 0; i < 2; ++i)
                b.push_back(addTag(setB));
            for (Archive::ObjectId id : {0u, 1u})
                addNewObject(id, new Scene());
            // Toggling sets the tag here because the new scenes do not carry it yet; a second call
            // with the same arguments would take it off again.
            Ops::toggleTag(Scene::ARRAY_ID, bits(500, {0, 1}), a[1]);
            Ops::toggleTag(Scene::ARRAY_ID, bits(500, {1}), b[0]);
            for (Archive::ObjectId id : {0u, 1u}) {
                auto scene = Archive::edit<Scene>(id);
                // User numbers start at 1 while object ids start at 0, so scene 0 gets number 1
                // and scene 1 number 2.
                scene->userId = UserObjectId(int32_t(id) + 1, QString());
                // The scene was edited directly, so the index has to be told; otherwise the kept
                // index could differ from a rebuilt one before a test has changed anything.
                UsageTracker::updateScene(*scene);
            }
            // The tests address this event as 0 and the next one as 1, so the order of the two
            // creations matters.
            auto tagEvent = Archive::create<SchedulingEvent>();
            tagEvent->targetArrayId = SchedulingEvent::TagArray;
            tagEvent->targetObjectId = a[1];
            UsageTracker::updateTagReferences(bits(800, {a[1]}), int32_t(tagEvent->objectId()));
            auto sceneEvent = Archive::create<SchedulingEvent>();
            sceneEvent->targetArrayId = SchedulingEvent::SceneArray;
            sceneEvent->targetObjectId = 0;
            // Entered under the scene's id, not under a tag, which is why this event is expected
            // to survive the deletion of a1.
            UsageTracker::addSceneEvent(int32_t(sceneEvent->objectId()), 0);
            auto* station = new TouchStation();
            station->userObjectId.setNumber(1);
            // One skin for a tag of each set, so a test can see that an edit of set A leaves the
            // entry of set B in place.
            station->taggedSkins = {{a[1], 2}, {b[0], 3}};
            station->skinTagSet = setA;
            station->visibleTagSets = bits(40, {setA, setB});
            station->pageSets.resize(1);
            // Zone A stores the set's id as an integer and zone B as text, so that deleting the
            // set is tested against both forms.
            station->pageSets[0].welcome.zoneA = zone(Touch::TagsPanel, QVariant(int(setA)));
            station->pageSets[0].welcome.zoneB = zone(Touch::TagsPanel, QVariant(QString::number(setA)));
            addNewObject(0, station);
            // The index reads the finished station, so this follows the last change to its fields.
            UsageTracker::updateStation(*station);
        });
    }

    // Creates a set under a fixed user number. The number is assigned before the set is passed to
    // the index, so the index is given the set with its number in place.
    static Archive::ObjectId addSet(int32_t number)
    {
        auto set = Archive::create<CustomTagSet>();
        set->userObjectId.setNumber(number);
        UsageTracker::addTagSet(*set);
        return set->objectId();
    }

    // Unlike addSet, this leaves the numbering and the index entry to addTagToTagSet, so those are
    // under test from the setup on.
    static Archive::ObjectId addTag(Archive::ObjectId setId)
    {
        auto tag = Archive::create<Tag>();
        Ops::addTagToTagSet(*tag, setId);
        return tag->objectId();
    }

    // What the usage index says about every tag and set of the project; the same from the
    // kept index and from one rebuilt from the stored project.
    QStringList facts() const
    {
        QStringList facts;
        // The ids come from the fixture and not from the stored sets, so a deleted tag still gets
        // a line and any use left behind in the index would show in it.
        for (Archive::ObjectId tag : {a[0], a[1], a[2], b[0], b[1]}) {
            QStringList line{QString::number(tag), QString::number(UsageTracker::tagSetOfTag(int32_t(tag)))};
            for (const auto& [kind, users] : UsageTracker::usersOfTag(int32_t(tag)))
                for (size_t id = users.find_first(); id != bitvector::npos; id = users.find_next(id))
                    line << QStringLiteral("user %1/%2").arg(kind).arg(id);
            const bitvector events = UsageTracker::eventsForTag(int32_t(tag));
            for (size_t id = events.find_first(); id != bitvector::npos; id = events.find_next(id))
                line << QStringLiteral("event %1").arg(id);
            const bitvector stations = UsageTracker::stationsWithSkinTag(int32_t(tag));
            for (size_t id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id))
                line << QStringLiteral("station %1").arg(id);
            facts << line.join(QLatin1Char(' '));
        }
        // The sets are listed by their fixture ids too, so a deleted set still reports which of
        // its tag numbers are free.
        for (Archive::ObjectId set : {setA, setB})
            facts << QStringLiteral("set %1 numbers %2").arg(set).arg(freeTagNumbers(set));
        facts << QStringLiteral("custom sets %1").arg(UsageTracker::tagSetCountOfKind(uint8_t(TagSet::Type::Custom)));
        facts << QStringLiteral("set numbers %1").arg(operation_test::freeNumbers(TagSet::ARRAY_ID, 3));
        const bitvector sceneEvents = UsageTracker::eventsForScene(0);
        facts << QStringLiteral("scene 0 events %1").arg(sceneEvents.count());
        return facts;
    }

    // Gives one character for each of the numbers 1 to 4, '1' meaning free. Set A with the numbers
    // 1, 2 and 3 in use gives "0001"; once a1, number 2, is deleted it gives "0101".
    static QString freeTagNumbers(Archive::ObjectId set)
    {
        QString row;
        for (uint32_t number = 1; number <= 4; ++number)
            row += UsageTracker::isNumberFree(Tag::ARRAY_ID, number, int32_t(set)) ? QLatin1Char('1') : QLatin1Char('0');
        return row;
    }

    // Pushes the edit as a replaying command and checks the index against a rebuild after
    // the run, the undo and the redo; `check(done)` checks the project itself.
    void runAndReplay(const std::function<void()>& edit, const std::function<void(bool)>& check)
    {
        // Has to be taken before the push, as it is what the index must say again after the undo.
        const QStringList before = facts();
        // A failing ASSERT returns from this helper only; the calling test carries on after it.
        ASSERT_TRUE(undo.push(new SnapshotCommand(edit)));
        check(true);
        operation_test::expectIndexAsRebuilt([this] { return facts(); }, "after the run");
        // Taken after the comparison with the rebuild, so the redo below is measured against facts
        // already matched with the stored project.
        const QStringList after = facts();
        stack().undo();
        check(false);
        EXPECT_EQ(facts(), before) << "undo";
        stack().redo();
        check(true);
        EXPECT_EQ(facts(), after) << "redo";
    }

    // Looks the station up anew on each call, so a check that runs after an undo or redo reads the
    // station stored at that time.
    static const TouchStation& station() { return *Archive::get<TouchStation>(0); }

    Archive::ObjectId setA = 0;
    Archive::ObjectId setB = 0;
    std::vector<Archive::ObjectId> a;
    std::vector<Archive::ObjectId> b;
};

TEST_F(TagSetOperationsTest, TheSetsHoldTwentyTagsAndTypeOfDaySevenOnes)
{
    EXPECT_EQ(Ops::maxTagsInTagSet(uint8_t(TagSet::Type::TypeOfDay)), 7);
    EXPECT_EQ(Ops::maxTagsInTagSet(uint8_t(TagSet::Type::Custom)), 20);
    EXPECT_EQ(Ops::maxTagsInTagSet(uint8_t(TagSet::Type::Season)), 20);
    Archive::ObjectId typeOfDay = 0;
    inContext([&] {
        auto set = Archive::create<TypeOfDayTagSet>();
        // Six ids are enough to fill the list; no tags are created for them, because the capacity
        // checks below depend on the length of the list.
        set->tags = {90, 91, 92, 93, 94, 95};
        typeOfDay = set->objectId();
    });
    EXPECT_EQ(Ops::tagCount(setA), 3);
    // Three tags plus 17 make exactly the limit of 20, which still fits; 18 would make 21.
    EXPECT_TRUE(Ops::canAddTagsToTagSet(setA, 17));
    EXPECT_FALSE(Ops::canAddTagsToTagSet(setA, 18));
    // Six plus one reaches the limit of seven; six plus two exceeds it.
    EXPECT_TRUE(Ops::canAddTagsToTagSet(typeOfDay, 1));
    EXPECT_FALSE(Ops::canAddTagsToTagSet(typeOfDay, 2));
    EXPECT_FALSE(Ops::canAddTagsToTagSet(77, 0)) << "a missing set takes nothing";
}

TEST_F(TagSetOperationsTest, NewTagsAreNumberedInTheirOwnSetAndAppended)
{
    // Comparing whole vectors also checks the order: a lists the tags in the order they were
    // added.
    EXPECT_EQ(Archive::get<TagSet>(setA)->tags, a);
    EXPECT_EQ(Archive::get<Tag>(a[2])->userObjectId.number(), 3);
    EXPECT_EQ(Archive::get<Tag>(b[1])->userObjectId.number(), 2) << "each set counts from 1";
    EXPECT_EQ(UsageTracker::tagSetOfTag(int32_t(b[1])), int32_t(setB));
    operation_test::expectIndexAsRebuilt([this] { return facts(); }, "after adding");
}

TEST_F(TagSetOperationsTest, ADeletedTagLeavesNoTrace)
{
    runAndReplay([this] { Ops::deleteTag(a[1]); }, [this](bool deleted) {
        // The negated lookup is true when the object is gone, so one comparison covers the run,
        // the undo and the redo.
        EXPECT_EQ(!Archive::get<Tag>(a[1]), deleted);
        for (Archive::ObjectId scene : {0u, 1u})
            EXPECT_EQ(has(Archive::get<Scene>(scene)->tags, a[1]), !deleted) << "scene " << scene;
        EXPECT_TRUE(has(Archive::get<Scene>(1)->tags, b[0]));
        EXPECT_EQ(!Archive::get<SchedulingEvent>(0), deleted);
        EXPECT_TRUE(Archive::get<SchedulingEvent>(1)) << "the scene's event stays";
        EXPECT_EQ(station().taggedSkins.count(a[1]), deleted ? 0u : 1u);
        EXPECT_EQ(station().taggedSkins.count(b[0]), 1u);
        // The remaining tags keep their order, and after the undo a1 has to be back in the middle,
        // not at the end.
        EXPECT_EQ(Archive::get<TagSet>(setA)->tags,
                  deleted ? std::vector<Archive::ObjectId>({a[0], a[2]}) : a);
        EXPECT_EQ(freeTagNumbers(setA), deleted ? QStringLiteral("0101") : QStringLiteral("0001"));
    });
}

TEST_F(TagSetOperationsTest, DeletingScheduledEventsForgetsTheirTagOrScene)
{
    runAndReplay([] {
        Ops::deleteScheduledEvent(0);
        Ops::deleteScheduledEvent(1);
        Ops::deleteScheduledEvent(1); // gone already
        Ops::deleteScheduledEvent(7); // never was
    }, [this](bool deleted) {
        EXPECT_EQ(Archive::objectCount(SchedulingEvent::ARRAY_ID), deleted ? 0 : 2);
        // The event's id is looked up among the events of its former target, so a stale index
        // entry would be found even though the event itself is gone.
        EXPECT_EQ(has(UsageTracker::eventsForTag(int32_t(a[1])), 0), !deleted);
        EXPECT_EQ(has(UsageTracker::eventsForScene(0), 1), !deleted);
    });
}

TEST_F(TagSetOperationsTest, ADeletedTagSetTakesItsTagsAndEveryReferenceWithIt)
{
    // Done in a context of its own before the tested edit, so the library and the view state
    // belong to the state that the undo has to restore.
    inContext([this] {
        InteractionPropertyLibrary::createIfMissing();
        InteractionPropertyLibrary::forEdit()->addTagSet(int32_t(setA));
        InteractionPropertyLibrary::forEdit()->addTagSet(int32_t(setB));
        auto* view = new ScheduleViewState();
        view->setTagSetChecked(setA, true);
        view->setTagSetChecked(setB, true);
        addNewObject(ScheduleViewState::OBJECT_ID, view);
    });
    const auto library = InteractionPropertyLibrary::current();
    const QUuid tagProperty = library->propertyAt(InteractionPropertyLibrary::Sources, 0);
    // The keys are looked up in the library built above, so both sets must have been added first;
    // at(0) throws if a set has no key.
    const InteractionPropertyKey ofA = library->keysOf(0, tagProperty, TagSet::ARRAY_ID, int32_t(setA)).at(0);
    const InteractionPropertyKey ofB = library->keysOf(0, tagProperty, TagSet::ARRAY_ID, int32_t(setB)).at(0);
    inContext([&] {
        auto* binding = new InteractionBinding();
        binding->setSourceKey(ofA);
        addNewObject(0, binding);
        // The second binding, with set B's key, is the control: its key must stay while the first
        // one's becomes null.
        binding = new InteractionBinding();
        binding->setSourceKey(ofB);
        addNewObject(1, binding);
    });

    // The check captures the local keys by reference; it runs only inside this call, while they
    // still exist.
    runAndReplay([this] { Ops::deleteTagSet(setA); }, [&](bool deleted) {
        EXPECT_EQ(!Archive::get<TagSet>(setA), deleted);
        for (Archive::ObjectId tag : a)
            EXPECT_EQ(!Archive::get<Tag>(tag), deleted);
        EXPECT_TRUE(Archive::get<TagSet>(setB));
        const auto& zones = station().pageSets.at(0).welcome;
        EXPECT_EQ(zones.zoneA.mode, deleted ? Touch::Nothing : Touch::TagsPanel);
        EXPECT_EQ(zones.zoneA.data.isValid(), !deleted);
        EXPECT_EQ(zones.zoneB.mode, deleted ? Touch::Nothing : Touch::TagsPanel) << "a text naming the set counts";
        EXPECT_EQ(station().skinTagSet, deleted ? Archive::INVALID_OBJECT : setA);
        EXPECT_EQ(has(station().visibleTagSets, setA), !deleted);
        EXPECT_TRUE(has(station().visibleTagSets, setB));
        EXPECT_EQ(station().taggedSkins.count(b[0]), 1u);
        const auto view = Archive::get<ScheduleViewState>(ScheduleViewState::OBJECT_ID);
        EXPECT_EQ(view->isTagSetChecked(setA), !deleted);
        EXPECT_TRUE(view->isTagSetChecked(setB));
        EXPECT_EQ(Archive::get<InteractionBinding>(0)->sourceKey().isNull(), deleted);
        EXPECT_EQ(Archive::get<InteractionBinding>(1)->sourceKey(), ofB);
    });
}

TEST_F(TagSetOperationsTest, AWelcomeZoneNamingAnotherSetIsLeftAlone)
{
    WelcomePageZoneSettings other = zone(Touch::TagsPanel, QVariant(int(setB)));
    EXPECT_FALSE(Ops::clearTagSetReference(setA, other));
    EXPECT_EQ(other.mode, Touch::TagsPanel);
    // The same number as in the matching case below, but under another panel mode, where it does
    // not name a tag set. The mode has to be checked along with the data.
    WelcomePageZoneSettings scenes = zone(Touch::ScenesPanel, QVariant(int(setA)));
    EXPECT_FALSE(Ops::clearTagSetReference(setA, scenes)) << "a space id equal to the set's id";
    WelcomePageZoneSettings tags = zone(Touch::TagsPanel, QVariant(int(setA)));
    EXPECT_TRUE(Ops::clearTagSetReference(setA, tags));
    // A cleared zone equals a default-constructed one, so no mode or data is left behind.
    EXPECT_EQ(tags, WelcomePageZoneSettings());
}

// Disabling a set takes only its own tags out of a station's skin map; enabling it again
// does not bring them back.
TEST_F(TagSetOperationsTest, DisablingATagSetDropsOnlyItsOwnSkins)
{
    runAndReplay([this] { Ops::setTagSetEnabled(setA, false); }, [this](bool disabled) {
        EXPECT_EQ(Archive::get<TagSet>(setA)->enabled, !disabled);
        EXPECT_EQ(station().taggedSkins.count(a[1]), disabled ? 0u : 1u);
        EXPECT_EQ(station().taggedSkins.count(b[0]), 1u);
        EXPECT_EQ(has(UsageTracker::stationsWithSkinTag(int32_t(a[1])), 0), !disabled);
        EXPECT_TRUE(has(UsageTracker::stationsWithSkinTag(int32_t(b[0])), 0));
    });
    // runAndReplay ends with the redo, so the set is disabled and a1's skin is gone when this
    // enables it again.
    inContext([this] { Ops::setTagSetEnabled(setA, true); });
    EXPECT_TRUE(Archive::get<TagSet>(setA)->enabled);
    EXPECT_EQ(station().taggedSkins.count(a[1]), 0u);
}

TEST_F(TagSetOperationsTest, MovingATagToTheFrontMakesItTheFirst)
{
    std::pair<int, int> range;
    inContext([&] { range = Ops::moveTag(setA, 2, 0); });
    EXPECT_EQ(range, std::make_pair(0, 1));
    // Taking index 2 out of a0, a1, a2 and inserting it at index 0 gives a2, a0, a1; the other two
    // keep their relative order.
    EXPECT_EQ(Archive::get<TagSet>(setA)->tags, (std::vector<Archive::ObjectId>{a[2], a[0], a[1]}));
}

// Some of the scenes carry the tag and some do not: each flips, and the index follows.
TEST_F(TagSetOperationsTest, ToggleTagFlipsEachObjectAndItsUse)
{
    const auto carries = [](Archive::ObjectId scene, Archive::ObjectId tag) {
        return has(Archive::get<Scene>(scene)->tags, tag);
    };
    // Toggling is its own inverse, so the same function serves as run and undo. Scene 0 gains b0
    // and scene 1 loses it; id 5 has no scene in the fixture and covers a selected id without an
    // object.
    const auto toggle = [this] { Ops::toggleTag(Scene::ARRAY_ID, bits(500, {0, 1, 5}), b[0]); };
    const QStringList before = facts();
    ASSERT_TRUE(undo.push(new operation_test::OperationCommand(toggle, toggle)));
    EXPECT_TRUE(carries(0, b[0]));
    EXPECT_FALSE(carries(1, b[0]));
    // The other tag on the same scene must not flip along with b0.
    EXPECT_TRUE(carries(1, a[1]));
    operation_test::expectIndexAsRebuilt([this] { return facts(); }, "after the toggle");
    stack().undo();
    EXPECT_FALSE(carries(0, b[0]));
    EXPECT_TRUE(carries(1, b[0]));
    EXPECT_EQ(facts(), before);
    stack().redo();
    operation_test::expectIndexAsRebuilt([this] { return facts(); }, "after the redo");
}

} // namespace
} // namespace tag_operations_test
