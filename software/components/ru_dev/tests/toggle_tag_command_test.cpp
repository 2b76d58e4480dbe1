/*
 * Runs ToggleTagCommand against a small archive of scenes and tags and checks its effect, its undo
 * and redo, and its refusals. The fixture writes the starting state through an edit context, and
 * facts() turns the scenes' tag bits and the usage index into text lines. state() joins those
 * lines into one string, so a single comparison covers both places a toggle has to keep in step.
 * The command tests pass that string as a callback, which reads the archive afresh at each step
 * instead of holding a copy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QStringList>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "operation_test_support.h"
#include "ru_dev/commands/toggle_tag_command.h"
#include "ru_dev/operations/tag_operations.h"
#include "scenes/scene.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"

namespace toggle_tag_command_test {
namespace {

// Each id must be below 500, the fixed size of the set; 499, used for a missing scene further
// down, is the last one that fits. An empty list gives 500 clear bits, which is a different input
// from a bitvector of size zero.
bitvector sceneBits(std::initializer_list<size_t> ids)
{
    bitvector set(500);
    for (const size_t id : ids)
        set.set(id);
    return set;
}

// One custom tag set with the tags t[0] and t[1]; scenes 0, 1 and 2, of which scene 0
// carries t[0] and scene 2 carries t[1].
class ToggleTagCommandTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([this] {
            auto set = Archive::create<CustomTagSet>();
            set->userObjectId.setNumber(1);
            UsageTracker::addTagSet(*set);
            for (int i = 0; i < 2; ++i) {
                auto tag = Archive::create<Tag>();
                // The tag is attached by the set's object id, so the set has to be created before
                // this loop.
                PellixOperations::addTagToTagSet(*tag, set->objectId());
                t.push_back(int(tag->objectId()));
            }
            for (const Archive::ObjectId id : {0u, 1u, 2u})
                addNewObject(id, new Scene());
            // No scene has a tag yet, so these first toggles can only add: scene 0 gets t[0] and
            // scene 2 gets t[1].
            PellixOperations::toggleTag(Scene::ARRAY_ID, sceneBits({0}), Archive::ObjectId(t[0]));
            PellixOperations::toggleTag(Scene::ARRAY_ID, sceneBits({2}), Archive::ObjectId(t[1]));
        });
    }

    // The tags each scene carries and the users the usage index keeps for each tag.
    QStringList facts() const
    {
        // The order is fixed: three scene lines first, then one line per tag. The toggle test
        // relies on it when it cuts out the scene lines with mid(0, 3).
        QStringList facts;
        for (const Archive::ObjectId scene : {0u, 1u, 2u}) {
            QStringList line{QStringLiteral("scene %1:").arg(scene)};
            const bitvector& tags = Archive::get<Scene>(scene)->tags;
            // Walks the set bits in ascending order, so equal tag sets give equal text whatever
            // order the tags were added in.
            for (size_t id = tags.find_first(); id != bitvector::npos; id = tags.find_next(id))
                line << QString::number(id);
            facts << line.join(QLatin1Char(' '));
        }
        for (const int tag : t) {
            QStringList line{QStringLiteral("tag %1 users:").arg(tag)};
            // Users are grouped by kind; writing kind and id together keeps, say, id 2 of one kind
            // apart from id 2 of another.
            for (const auto& [kind, users] : UsageTracker::usersOfTag(tag))
                for (size_t id = users.find_first(); id != bitvector::npos; id = users.find_next(id))
                    line << QStringLiteral("%1/%2").arg(kind).arg(id);
            facts << line.join(QLatin1Char(' '));
        }
        return facts;
    }
    std::string state() const { return facts().join(QStringLiteral("; ")).toStdString(); }

    // Object ids of the tags in creation order. They are read back from the archive, so the tests
    // name tags as t[0] and t[1] and assume no fixed ids.
    std::vector<int> t;
};

// Scene 0 carries the tag and loses it, scene 1 gains it, scene 2 (outside the set) keeps
// what it had; undo gives back the tags and the index, redo the toggled state, twice.
TEST_F(ToggleTagCommandTest, EachObjectOfTheSetFlipsAndUndoFlipsItBack)
{
    auto* command = new ToggleTagCommand(QStringLiteral("Toggle Tag"), Scene::ARRAY_ID, sceneBits({0, 1}), t[0]);
    EXPECT_EQ(command->text(), QStringLiteral("Toggle Tag"));
    EXPECT_EQ(command->id(), -1) << "toggles never merge";
    EXPECT_FALSE(command->query());
    pushAndCompareTwice(command, [this] { return state(); }, [this] {
        const QString tag = QString::number(t[0]);
        // Scene 0 had only t[0], so its line ends at the colon; scene 1 had nothing and now lists
        // t[0].
        EXPECT_EQ(facts().mid(0, 3), (QStringList{QStringLiteral("scene 0:"), QStringLiteral("scene 1: ") + tag,
                                                  QStringLiteral("scene 2: ") + QString::number(t[1])}));
        operation_test::expectIndexAsRebuilt([this] { return facts(); }, "after the toggle");
    });
    operation_test::expectIndexAsRebuilt([this] { return facts(); }, "after the last redo");
    EXPECT_EQ(stack().count(), 1);
}

// Objects that are missing or cannot carry tags are left alone; the others still toggle.
TEST_F(ToggleTagCommandTest, MissingObjectsInTheSetAreSkipped)
{
    // Only scene 2 exists among 2, 7 and 499. It carries t[1] from the setup, so the toggle takes
    // the tag away.
    pushAndCompareTwice(new ToggleTagCommand(QStringLiteral("Toggle Tag"), Scene::ARRAY_ID, sceneBits({2, 7, 499}), t[1]),
                        [this] { return state(); }, [this] {
                            EXPECT_FALSE(Archive::get<Scene>(2)->tags.test(size_t(t[1])));
                            // The toggle must not create a scene for an id that was merely named
                            // in the set.
                            EXPECT_FALSE(Archive::get<Scene>(7));
                        });
}

TEST_F(ToggleTagCommandTest, PrepareRefusesAMissingTagOrArrayOrAnEmptySet)
{
    struct Row
    {
        const char* what;
        int arrayId;
        bitvector objects;
        bool tagKnown;
        int tagId;
    };
    const std::vector<Row> rows = {
        {"no tag", Scene::ARRAY_ID, sceneBits({0}), false, -1},
        {"a negative tag id other than -1", Scene::ARRAY_ID, sceneBits({0}), false, -2},
        {"no array", -1, sceneBits({0}), true, 0},
        {"no object selected", Scene::ARRAY_ID, sceneBits({}), true, 0},
        {"an empty bit vector", Scene::ARRAY_ID, bitvector(), true, 0},
    };
    const std::string before = state();
    for (const Row& row : rows) {
        // Rows with tagKnown use the real tag t[0], so their only fault is the array or the object
        // set; their own tagId is ignored.
        const int tagId = row.tagKnown ? t[0] : row.tagId;
        ToggleTagCommand command(QStringLiteral("Toggle Tag"), row.arrayId, row.objects, tagId);
        EXPECT_FALSE(command.prepare()) << row.what;
        EXPECT_FALSE(undo.push(new ToggleTagCommand(QStringLiteral("Toggle Tag"), row.arrayId, row.objects, tagId)))
            << row.what;
    }
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(state(), before);
    // The counterpart to the refused rows: a known tag, a real array and one selected scene are
    // accepted.
    EXPECT_TRUE(ToggleTagCommand(QStringLiteral("Toggle Tag"), Scene::ARRAY_ID, sceneBits({1}), t[0]).prepare());
}

} // namespace
} // namespace toggle_tag_command_test
