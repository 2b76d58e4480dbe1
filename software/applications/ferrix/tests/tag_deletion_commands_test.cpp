/*
 * Runs the commands that delete tags and tag sets on a small project and checks what goes along
 * with a tag: scheduled events, scene tags, station skins and the ids in an interaction binding.
 * SetUp builds the project by hand and enters it in the usage index, since the objects are not
 * made through commands. tagState writes the archive and the index as text and tagFacts the index
 * alone; pushAndCompareTags hands both to a shared helper, so a deletion has to be reversible in
 * data and index alike. Message boxes are collected in a list, which tells a silent refusal from
 * one with a message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "bit_set_text.h"
#include "commands/operations/tag_set_builder.h"
#include "commands/tag_deletion_commands.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_transform_definition.h"
#include "ru_dev/operations/tag_operations.h"
#include "scene_test_support.h"
#include "stations/touch_station.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"

namespace tag_deletion_commands_test {
namespace {

using korvel::test::bitSetText;
using scene_test::bits;
using scene_test::inContext;
using Zelvo::SchedulingEvent;

// Two custom tag sets: A with a0 (its default tag), a1 and a2, B with b0 and b1. Scene 0
// carries a0 and b0; scheduled events set a0 (event 0), a1 (events 1 and 2) and a2
// (event 3); touch station 0 shows a skin for a0 and one for b0; interaction binding 0
// advances through a0 and a2.
class TagDeletionCommandsTest : public scene_test::SceneContextTest
{
protected:
    // The order of creation matters: the tests name scene, binding and station by id 0 and the
    // events by ids 0 to 3, in the order of the event loop below.
    void SetUp() override
    {
        SceneContextTest::SetUp();
        inContext([this] {
            // New custom sets have two tags each.
            setA = Archive::ObjectId(ZelvoOperations::createTagSet(uint8_t(TagSet::Type::Custom), flavour()));
            setB = Archive::ObjectId(ZelvoOperations::createTagSet(uint8_t(TagSet::Type::Custom), flavour()));
            // These are copies of the sets' tag lists, so they keep the ids of tags that a test
            // later deletes. They do not follow the archive either, which is why the third tag is
            // appended to a by hand.
            a = Archive::getCurrent<TagSet>(setA)->tags;
            b = Archive::getCurrent<TagSet>(setB)->tags;
            auto third = Archive::create<Tag>();
            PellixOperations::addTagToTagSet(*third, setA);
            a.push_back(third->objectId());
            auto* scene = new Scene();
            scene->userId = UserObjectId(1, QString());
            addNewObject(0, scene);
            // The scene was filled in directly, so the index learns of it here, before its tags
            // are toggled.
            UsageTracker::updateScene(*scene);
            // toggleTag flips a tag on the scenes in the bit set. The scene is new and gets each
            // of the two tags once, so both end up on.
            for (const Archive::ObjectId tag : {a[0], b[0]})
                PellixOperations::toggleTag(Scene::ARRAY_ID, bits(500, {0}), tag);
            // a1 is listed twice to give it two events, which lets a test see that a deletion
            // takes or keeps both of them.
            for (const Archive::ObjectId tag : {a[0], a[1], a[1], a[2]}) {
                auto event = Archive::create<SchedulingEvent>();
                event->targetArrayId = SchedulingEvent::TagArray;
                event->targetObjectId = tag;
                // The index is told which tags the event refers to, under the event's own id.
                // Without this entry eventsForTag would not report the event.
                UsageTracker::updateTagReferences(bits(800, {tag}), int32_t(event->objectId()));
            }
            auto advance = std::make_shared<TagAdvanceTransformDefinition>();
            // a1 is left out, so deleting a0 shortens the list to a2 alone.
            advance->ids = {a[0], a[2]};
            auto* binding = new InteractionBinding();
            binding->setTransform(advance);
            addNewObject(0, binding);
            auto* station = new TouchStation();
            station->userObjectId.setNumber(1);
            station->taggedSkins = {{a[0], 1}, {b[0], 2}};
            addNewObject(0, station);
            UsageTracker::updateStation(*station);
            UsageTracker::addStationSkinTags(0, station->taggedSkins);
        });
        // Boxes are recorded as "title: text" instead of being shown, so a refusal cannot stop the
        // test run waiting for a click.
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { boxes << box.windowTitle() + ": " + box.text(); });
    }

    // Goes through the ids remembered in SetUp, not through the archive, so a deleted tag still
    // gets its line and a leftover index entry for it would show up there. Scenes are given as a
    // count, events and stations as lists of ids.
    QStringList tagFacts() const
    {
        QStringList facts;
        for (const auto* list : {&a, &b})
            for (const Archive::ObjectId id : *list)
                facts << QStringLiteral("tag %1 of %2 events %3 stations %4 scenes %5")
                             .arg(id)
                             .arg(UsageTracker::tagSetOfTag(int32_t(id)))
                             .arg(bitSetText(UsageTracker::eventsForTag(int32_t(id))))
                             .arg(bitSetText(UsageTracker::stationsWithSkinTag(int32_t(id))))
                             .arg(UsageTracker::usersOfTag(int32_t(id)).size());
        facts << QStringLiteral("custom sets %1").arg(UsageTracker::tagSetCountOfKind(uint8_t(TagSet::Type::Custom)));
        return facts;
    }

    // Object ids, user numbers and the order of tags within a set are all part of the text, so an
    // undo that brings a tag back under another id or at another position gives a different
    // string. Scene 0, the binding and the station are read without a check and must survive the
    // command under test.
    std::string tagState() const
    {
        QStringList rows;
        for (auto it = Archive::iterate<TagSet>(); it.advance();) {
            QStringList tags;
            for (const Archive::ObjectId id : it->tags)
                tags << QString::number(id);
            rows << QStringLiteral("set %1 [%2]").arg(it.current().objectId()).arg(tags.join(QLatin1Char(',')));
        }
        for (auto it = Archive::iterate<Tag>(); it.advance();)
            rows << QStringLiteral("tag %1 #%2").arg(it.current().objectId()).arg(it->userObjectId.number());
        for (auto it = Archive::iterate<SchedulingEvent>(); it.advance();)
            rows << QStringLiteral("event %1 sets %2").arg(it.current().objectId()).arg(it->targetObjectId);
        rows << QStringLiteral("scene tags %1").arg(bitSetText(Archive::get<Scene>(0)->tags));
        QStringList advanced;
        for (const uint32_t id : advanceIds())
            advanced << QString::number(id);
        rows << QStringLiteral("binding advances %1").arg(advanced.join(QLatin1Char(',')));
        QStringList skins;
        for (const auto& [tag, skin] : Archive::get<TouchStation>(0)->taggedSkins)
            skins << QStringLiteral("%1:%2").arg(tag).arg(skin);
        rows << QStringLiteral("skins %1").arg(skins.join(QLatin1Char(',')));
        rows << tagFacts();
        return rows.join(QLatin1Char('\n')).toStdString();
    }

    // Push, then undo and redo twice, the state and the index as rebuilt after each step.
    void pushAndCompareTags(StackableCommand* command, const std::function<void()>& checkDone)
    {
        // The state text already contains the index facts; they are passed a second time on their
        // own for the comparison with the index. checkDone holds what the calling test expects
        // once the deletion is in effect.
        appengine_test::pushAndCompareWithIndex(
            undo, command, [this] { return tagState(); }, [this] { return tagFacts(); }, checkDone);
    }

    static std::vector<uint32_t> advanceIds()
    {
        const auto binding = Archive::get<InteractionBinding>(0);
        // The cast is unchecked and relies on SetUp having given binding 0 a tag-advance
        // transform. The ids are returned as a copy.
        return static_cast<const TagAdvanceTransformDefinition&>(*binding->transform()).ids;
    }

    static std::vector<Archive::ObjectId> tagsOf(Archive::ObjectId setId) { return Archive::get<TagSet>(setId)->tags; }

    Archive::ObjectId setA = 0;
    Archive::ObjectId setB = 0;
    std::vector<Archive::ObjectId> a;
    std::vector<Archive::ObjectId> b;
    QStringList boxes;
};

// A has three tags and B two. Taking a1 and a2 would leave A with one, taking b0 would leave B
// with one, and the third command has an empty selection; these are refused without a message.
// Deleting a2 leaves A with exactly two and goes through.
TEST_F(TagDeletionCommandsTest, ASetKeepsAtLeastTwoTags)
{
    EXPECT_FALSE(undo.push(new DeleteTagsCommand(bits(800, {a[1], a[2]}), editing())));
    EXPECT_FALSE(undo.push(new DeleteTagsCommand(bits(800, {b[0]}), editing())));
    EXPECT_FALSE(undo.push(new DeleteTagsCommand(bitvector(800), editing())));
    EXPECT_TRUE(boxes.isEmpty());
    auto* command = new DeleteTagsCommand(bits(800, {a[2]}), editing());
    EXPECT_EQ(command->text(), QStringLiteral("Delete Tags"));
    pushAndCompareTags(command, [this] {
        EXPECT_EQ(tagsOf(setA), (std::vector<Archive::ObjectId>{a[0], a[1]}));
        EXPECT_FALSE(Archive::get<Tag>(a[2]));
        EXPECT_FALSE(Archive::get<SchedulingEvent>(3)) << "the tag's event goes with it";
        // Events 1 and 2 set a1. They would be lost if a1 became the default tag, but a0 is still
        // first here.
        EXPECT_EQ(UsageTracker::eventsForTag(int32_t(a[1])).count(), 2u) << "the default tag stays: a1 keeps its";
    });
}

// With a0 gone, a1 is first in A and becomes its default tag. Event 0 goes because it set a0,
// events 1 and 2 because they set the new default, while event 3 for a2 is untouched.
TEST_F(TagDeletionCommandsTest, TheTagThatBecomesTheDefaultLosesItsScheduledEvents)
{
    pushAndCompareTags(new DeleteTagsCommand(bits(800, {a[0]}), editing()), [this] {
        EXPECT_EQ(Archive::get<TagSet>(setA)->defaultTag(), a[1]);
        for (const Archive::ObjectId event : {0u, 1u, 2u})
            EXPECT_FALSE(Archive::get<SchedulingEvent>(event)) << event;
        EXPECT_TRUE(Archive::get<SchedulingEvent>(3)) << "a2's event stays";
        // The scene carried a0 and b0 and the station had a skin for each, so what remains on both
        // belongs to b0.
        EXPECT_EQ(bitSetText(Archive::get<Scene>(0)->tags), QString::number(b[0]));
        EXPECT_EQ(Archive::get<TouchStation>(0)->taggedSkins.size(), 1u);
        EXPECT_EQ(advanceIds(), std::vector<uint32_t>{a[2]}) << "the binding no longer names a0";
    });
}

// The minimum of two tags does not stand in the way here: B goes as a whole, with both of its
// tags. The bit set holds tag set ids, not tag ids.
TEST_F(TagDeletionCommandsTest, TagSetsGoWithTheirTagsAndComeBack)
{
    auto* command = new DeleteTagSetCommand(bits(40, {setB}), editing());
    EXPECT_EQ(command->text(), QStringLiteral("Delete Tags"));
    pushAndCompareTags(command, [this] {
        EXPECT_FALSE(Archive::get<TagSet>(setB));
        EXPECT_FALSE(Archive::get<Tag>(b[0]));
        EXPECT_EQ(bitSetText(Archive::get<Scene>(0)->tags), QString::number(a[0]));
        EXPECT_EQ(Archive::get<TouchStation>(0)->taggedSkins.count(b[0]), 0u);
    });
    EXPECT_TRUE(boxes.isEmpty());
}

// Each selection mixes an id that exists with one that does not. Deleting a1 alone would be
// allowed, as A would keep two tags, so it is the missing id that refuses the whole command.
TEST_F(TagDeletionCommandsTest, GoneTagsAndSetsAreRefusedWithAMessage)
{
    const std::string before = tagState();
    EXPECT_FALSE(undo.push(new DeleteTagsCommand(bits(800, {a[1], 700}), editing())));
    EXPECT_FALSE(undo.push(new DeleteTagSetCommand(bits(40, {setA, 39}), editing())));
    EXPECT_EQ(boxes, QStringList({QStringLiteral("Delete Tags: The tag no longer exists."),
                                  QStringLiteral("Delete Tags: The tag set no longer exists.")}));
    // The equal text shows that the valid half of each selection, a1 and set A, was not deleted
    // before the refusal.
    EXPECT_EQ(tagState(), before);
}

} // namespace
} // namespace tag_deletion_commands_test
