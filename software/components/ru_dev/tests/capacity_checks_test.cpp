/*
 * The tests hold requests for new objects against the room left in a project database whose arrays
 * take at most three objects, so that the limit is reached after a few creations. The checks
 * answer true in silence when the request fits, and otherwise answer false and put up one message
 * box. The fixture catches those boxes as pairs of texts, and the tests compare both the answer
 * and the wording. The tables of rows run one sequence over many checks, with the recorded boxes
 * cleared between rows.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QMessageBox>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "programming/timeline.h"
#include "ru_dev/operations/capacity_checks.h"

namespace capacity_checks_test {
namespace {

using namespace PellixOperations;

// A project whose arrays hold only a few objects, so that a test can fill them; the
// message boxes are recorded instead of shown.
class CapacityChecksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The minimum only lowers a capacity: an array made for 500 objects gets 3, while one made
        // for 1 keeps 1.
        Archive::ArrayDescriptorList arrays = Archive::projectArrayDescriptors();
        for (Archive::ArrayDescriptor& array : arrays)
            array.capacity = std::min<int32_t>(array.capacity, 3);
        // The database in use is remembered before the small one takes its place, because TearDown
        // has to make it current again.
        m_previous = Archive::currentDatabase();
        m_database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), arrays);
        Archive::setCurrentDatabase(m_database);
        // With this runner in place no box waits for a click, so a refusal can be tested
        // unattended. The runner keeps a pointer to the fixture and must not outlive it.
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { boxes.push_back({box.text(), box.informativeText()}); });
    }
    void TearDown() override
    {
        // The runner goes first because it points into this fixture. The earlier database is made
        // current before the small one is destroyed, so that the current id does not name a
        // destroyed database.
        Korvel::setMessageBoxRunner({});
        Archive::setCurrentDatabase(m_previous);
        Archive::destroyDatabase(m_database);
    }

    // Fills the array with default objects of class T until count are stored.
    template <class T>
    static void fill(int count)
    {
        // One commit after the loop stores the objects together. The loop adds count objects to
        // what is already there, so the total equals count only because the tests call it once, on
        // an empty array, with no more than the three that fit.
        Archive::EditContext context;
        for (int i = 0; i < count; ++i)
            Archive::create<T>();
        context.commit();
    }

    // The defaulted comparison lets a whole box, or a vector of them, be checked in one
    // expectation.
    struct Box
    {
        QString text;
        QString informative;
        bool operator==(const Box&) const = default;
    };
    // Boxes stay here in the order they were raised until a test clears them.
    std::vector<Box> boxes;
    Archive::DatabaseId m_database = Archive::NO_DATABASE;
    Archive::DatabaseId m_previous = Archive::NO_DATABASE;
};

TEST_F(CapacityChecksTest, ARequestUpToWhatIsLeftFitsSilently)
{
    // One of three places is taken, so 2 is the largest request that still fits; a request for 3
    // is refused in the next test. Groups and stations are untouched and have all three places
    // free.
    fill<Timeline>(1);
    EXPECT_TRUE(checkArrayCapacity(14, 0));
    EXPECT_TRUE(checkArrayCapacity(14, 2));
    EXPECT_TRUE(checkGroupCapacity(3, true));
    EXPECT_TRUE(checkStationCapacity(3));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(timelineFrameArrayCount(0), 0u);
    EXPECT_EQ(timelineFrameArrayCount(2), 0u) << "a missing timeline holds none";
}

TEST_F(CapacityChecksTest, EachRefusalSaysWhyInItsOwnWords)
{
    fill<Timeline>(1);
    // The checks take different arguments, so the calls are wrapped in lambdas without captures,
    // which convert to one plain function pointer type.
    struct Row
    {
        const char* what;
        bool (*check)();
        Box box;
    };
    // The requests exceed the room by exactly one: 3 timelines with 2 left, and 4 of the other
    // kinds with 3 left. The number in the second text is therefore what is left, not what was
    // asked for or what is lacking.
    const std::vector<Row> rows = {
        {"generic, some left", [] { return checkArrayCapacity(14, 3); },
         {"There is insufficient capacity to create the timeline(s).",
          "You can only create 2 more timeline(s) in this project."}},
        {"universes", [] { return hasCapacityForUniverses(4); },
         {"There is insufficient capacity to create the universes(s).",
          "You can only create 3 more universe(s) in this project."}},
        {"groups of added fixtures", [] { return checkGroupCapacity(4, true); },
         {"There is insufficient capacity to create these groups.\n"
          "Adding these fixtures requires new default groups to be created.",
          "You can only create 3 more group(s) in this project."}},
        {"groups", [] { return checkGroupCapacity(4, false); },
         {"There is insufficient capacity to create these groups.",
          "You can only create 3 more group(s) in this project."}},
        {"frame arrays", [] { return checkFrameArrayCapacity(4); },
         {"There is insufficient capacity to create these frame arrays.",
          "You can only create 3 more frame array(s) in this project."}},
        {"pixel matrices", [] { return checkPixelMatrixCapacity(4); },
         {"There is insufficient capacity to create these pixel matrices.",
          "You can only create 3 more pixel matrices in this project."}},
        {"background elements", [] { return checkBackgroundElementCapacity(4); },
         {"There is insufficient capacity to create these background elements.",
          "You can only create 3 more background elements in this project."}},
        {"stations", [] { return checkStationCapacity(4); },
         {"There is insufficient capacity to create these stations.",
          "You can only create 3 more stations in this project."}},
    };
    for (const Row& row : rows) {
        boxes.clear();
        EXPECT_FALSE(row.check()) << row.what;
        // This must be an ASSERT, since front() on an empty vector is undefined. A count of one
        // also shows that the refusal was not reported twice.
        ASSERT_EQ(boxes.size(), 1u) << row.what;
        EXPECT_EQ(boxes.front().text, row.box.text) << row.what;
        EXPECT_EQ(boxes.front().informative, row.box.informative) << row.what;
    }
}

TEST_F(CapacityChecksTest, AFullArrayIsSpokenOfAsFull)
{
    // All three places are taken, and with nothing left the second text changes from a number to
    // "cannot create any more".
    fill<Timeline>(3);
    EXPECT_FALSE(checkArrayCapacity(14, 1));
    // Called directly, without a check before it, this gives the same box as the refused check
    // above, hence two equal boxes.
    showCapacityRefusal(14, 0, 2);
    const std::vector<Box> expected(2, Box{"There is insufficient capacity to create the timeline(s).",
                                           "You cannot create any more timeline(s) in this project."});
    EXPECT_EQ(boxes, expected);
}

// The one-array checks of the creating commands, each in the words of its own array.
TEST_F(CapacityChecksTest, EachOneArrayCheckNamesItsObjects)
{
    struct Row
    {
        const char* what;
        // The count is a parameter here, so that a row can be tried below, at and above the limit.
        bool (*check)(uint64_t);
        Box box;
    };
    // Functions that already have this signature are entered by address. The overloaded ones, and
    // those that need an array id, go through a lambda.
    const std::vector<Row> rows = {
        {"remote devices", [](uint64_t n) { return hasCapacityFor(n); },
         {"There is insufficient capacity to create the remote devices(s).",
          "You can only create 3 more remote device(s) in this project."}},
        {"any array by id", [](uint64_t n) { return hasCapacityFor(47, n); },
         {"There is insufficient capacity to create the tag(s).",
          "You can only create 3 more tag(s) in this project."}},
        {"power supplies", &hasCapacityForKinetPowerSupplies,
         // The noun with its article ends in a full stop of its own, as translators have it.
         {"There is insufficient capacity to create the power supplies..",
          "You can only create 3 more power supply(s) in this project."}},
        {"timelines", &hasCapacityForTimelines,
         {"There is insufficient capacity to create the timeline(s).",
          "You can only create 3 more timeline(s) in this project."}},
        {"tags", &hasCapacityForTags,
         {"There is insufficient capacity to create the tag(s).",
          "You can only create 3 more tag(s) in this project."}},
        {"static scenes", &hasCapacityForStaticScenes,
         {"There is insufficient capacity to create the scene(s).",
          "You can only create 3 more scene(s) in this project."}},
        {"scenes", &hasCapacityForScenes,
         {"There is insufficient capacity to create the scene(s).",
          "You can only create 3 more scene(s) in this project."}},
        {"checkCapacity", [](uint64_t n) { return checkCapacity(14, n); },
         {"There is insufficient capacity to create the timeline(s).",
          "You can only create 3 more timeline(s) in this project."}},
    };
    for (const Row& row : rows) {
        boxes.clear();
        // Nothing has been stored, so three places are free: 0 and 3 pass without a box, and 4 is
        // the first count to be refused.
        EXPECT_TRUE(row.check(0)) << row.what;
        EXPECT_TRUE(row.check(3)) << row.what << ": all that is left fits";
        EXPECT_TRUE(boxes.empty()) << row.what;
        EXPECT_FALSE(row.check(4)) << row.what;
        ASSERT_EQ(boxes.size(), 1u) << row.what;
        EXPECT_EQ(boxes.front(), row.box) << row.what;
    }
    boxes.clear();
    // The tag array still has three free places, yet the text says that none can be created: the
    // wording follows the numbers passed in, not the database.
    showCapacityMessage(47, 0, 2);
    const std::vector<Box> full = {{"There is insufficient capacity to create the tag(s).",
                                    "You cannot create any more tag(s) in this project."}};
    EXPECT_EQ(boxes, full);
}

} // namespace
} // namespace capacity_checks_test
