/*
 * Checks the order, depth, colours and nesting that SpaceMetaData derives from the stored spaces,
 * and how often it signals a change. A test stores its spaces, which also refreshes the usage
 * index, and calls rebuild once. Later edits go through changeSpaces, which commits them,
 * refreshes the index again and hands the metadata a change list built from the states before and
 * after. Signal spies made after the rebuild count just the announcements of those edits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>

#include "appengine/plan/space_meta_data.h"
#include "appengine/style/zelvo_style.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "scratch_project_database.h"

namespace space_meta_data_test {
namespace {

// Each space gets the same closed 10 by 10 square at its parent's origin, since these tests depend
// on parent, number, colour and type and not on geometry. A parent of -1 makes the top space.
Space* squareSpace(int32_t parent, int32_t number, uint32_t colour, SpaceType type = SpaceType::Dependent)
{
    auto* space = new Space();
    space->location = SpaceLocation(Archive::ObjectId(parent), QPointF(0, 0));
    space->outline = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10), QPointF(0, 0)};
    space->userId.setNumber(number);
    space->colour = colour;
    space->spaceType = uint8_t(type);
    return space;
}

// The project space 0 alone at first; each test adds what it needs and rebuilds.
class SpaceMetaDataTest : public ::testing::Test
{
protected:
    // Only stores the project space. The metadata stays empty until the test calls rebuild, so a
    // test can attach its spies before the first announcement.
    void SetUp() override { addSpaces({{0, squareSpace(-1, 1, 0xFF101010u)}}); }

    struct Added
    {
        Archive::ObjectId id;
        Space* space;
    };
    // Brings the usage index up to date with the stored spaces, in an edit context of its own. It
    // has to follow the commit of the spaces and precede any rebuild or change call on the
    // metadata.
    static void reindex()
    {
        Archive::EditContext usage;
        UsageTracker::activateProject();
        usage.commit();
    }
    static void addSpaces(std::initializer_list<Added> spaces)
    {
        Archive::EditContext context;
        for (const Added& added : spaces)
            addNewObject(added.id, added.space);
        context.commit();
        reindex();
    }
    // Edits stored spaces as one commit and hands the change to the metadata.
    void changeSpaces(const std::vector<Archive::ObjectId>& ids, const std::function<void()>& edit)
    {
        Archive::ArrayChange<Space> change;
        // The old objects are fetched before the edit, because after the commit the archive
        // answers with the new state.
        std::vector<Archive::ConstObjectPtr<Space>> before;
        for (const Archive::ObjectId id : ids)
            before.push_back(Archive::get<Space>(id));
        Archive::EditContext context;
        edit();
        context.commit();
        reindex();
        // An id found before and after counts as changed, one found only before as removed. An id
        // that is new is put in neither list, so a test that adds a space builds its change list
        // itself.
        for (size_t i = 0; i < ids.size(); ++i) {
            const auto after = Archive::get<Space>(ids[i]);
            if (before[i] && after)
                change.changed.emplace_back(before[i], after);
            else if (before[i])
                change.removed.push_back(before[i]);
        }
        metaData.onSpacesChanged(change);
    }

    ScratchProjectDatabase database;
    SpaceMetaData metaData;
};

// The first rebuild announces colours and order once each. The project space has order 0 and depth
// 1, since the depth counts the space itself, and its own colour is not among its parent colours.
TEST_F(SpaceMetaDataTest, ProjectSpaceAlone)
{
    QSignalSpy colours(&metaData, &SpaceMetaData::coloursChanged);
    QSignalSpy order(&metaData, &SpaceMetaData::orderChanged);
    metaData.rebuild();
    EXPECT_EQ(metaData.order(0), 0);
    EXPECT_EQ(metaData.depth(0), 1);
    EXPECT_TRUE(metaData.parentColours(0).empty());
    EXPECT_FALSE(metaData.hasNestedSpaces(0));
    EXPECT_EQ(metaData.colour(0), QColor::fromRgba(0xFF101010u));
    EXPECT_EQ(colours.count(), 1);
    EXPECT_EQ(order.count(), 1);

    // An id without entry answers the defaults.
    EXPECT_EQ(metaData.order(7), SpaceMetaData::NO_ORDER);
    EXPECT_EQ(metaData.depth(7), 0);
    EXPECT_FALSE(metaData.colour(7).isValid());
    EXPECT_TRUE(metaData.parentColours(7).empty());

    metaData.clear();
    EXPECT_EQ(metaData.order(0), SpaceMetaData::NO_ORDER);
    EXPECT_EQ(colours.count(), 1) << "clearing announces nothing";
}

TEST_F(SpaceMetaDataTest, OrderFollowsUserNumbersDepthFirst)
{
    // The ids and the user numbers run in opposite directions here, so an order taken from the ids
    // would fail.
    addSpaces({{1, squareSpace(0, 2, 0xFF2222AAu)}, {2, squareSpace(0, 1, 0xFF22AA22u)}});
    metaData.rebuild();
    EXPECT_EQ(metaData.order(2), 1) << "numbered 1";
    EXPECT_EQ(metaData.order(1), 2);
    EXPECT_EQ(metaData.depth(1), 2);

    QSignalSpy colours(&metaData, &SpaceMetaData::coloursChanged);
    QSignalSpy order(&metaData, &SpaceMetaData::orderChanged);
    // Both numbers are swapped in one commit, which must lead to one orderChanged, not one per
    // space, and to no colour signal.
    changeSpaces({1, 2}, [] {
        Archive::edit<Space>(1)->userId.setNumber(1);
        Archive::edit<Space>(2)->userId.setNumber(2);
    });
    EXPECT_EQ(metaData.order(1), 1);
    EXPECT_EQ(metaData.order(2), 2);
    EXPECT_EQ(order.count(), 1);
    EXPECT_EQ(colours.count(), 0);

    // A space nested in the first comes between the two.
    addSpaces({{3, squareSpace(1, 3, 0xFFAA2222u)}});
    // Built by hand, since changeSpaces does not report additions.
    Archive::ArrayChange<Space> added;
    added.added.push_back(Archive::get<Space>(3));
    metaData.onSpacesChanged(added);
    // Depth first gives 0, 1, 3, 2: space 3 follows its parent 1 and pushes space 2 from order 2
    // to 3, although space 3 has the higher number.
    EXPECT_EQ(metaData.order(3), 2);
    EXPECT_EQ(metaData.order(2), 3);
    EXPECT_EQ(metaData.depth(3), 3);
    EXPECT_TRUE(metaData.hasNestedSpaces(1));
    // The parent colours run from the project space inwards and end with the direct parent; the
    // space's own colour is left out.
    EXPECT_EQ(metaData.parentColours(3),
              (std::vector<QColor>{QColor::fromRgba(0xFF101010u), QColor::fromRgba(0xFF2222AAu)}));

    // A removed space answers the defaults.
    changeSpaces({3}, [] {
        Archive::remove(Space::ARRAY_ID, Archive::ConstObjectPtr<Archive::ObjectBase>(Archive::get<Space>(3)));
    });
    EXPECT_EQ(metaData.order(3), SpaceMetaData::NO_ORDER);
    EXPECT_EQ(metaData.depth(3), 0);
    EXPECT_FALSE(metaData.colour(3).isValid());
    // The removal closes the gap, so space 2 moves back from 3 to 2.
    EXPECT_EQ(metaData.order(2), 2);
}

// A space's colour also appears in the parent colours of the spaces inside it, so an edit of space
// 1 must refresh what space 2 answers.
TEST_F(SpaceMetaDataTest, ColourChangeReachesNestedSpacesOnly)
{
    addSpaces({{1, squareSpace(0, 1, 0xFF2222AAu)}});
    addSpaces({{2, squareSpace(1, 2, 0xFF22AA22u)}});
    metaData.rebuild();
    QSignalSpy colours(&metaData, &SpaceMetaData::coloursChanged);
    QSignalSpy order(&metaData, &SpaceMetaData::orderChanged);
    changeSpaces({1}, [] { Archive::edit<Space>(1)->colour = 0xFFCC8800u; });
    EXPECT_EQ(colours.count(), 1);
    EXPECT_EQ(order.count(), 0);
    EXPECT_EQ(metaData.colour(1), QColor::fromRgba(0xFFCC8800u));
    ASSERT_EQ(metaData.parentColours(2).size(), 2u);
    // Index 0 is the project space and index 1 the direct parent, whose new colour must show.
    EXPECT_EQ(metaData.parentColours(2)[1], QColor::fromRgba(0xFFCC8800u));

    // Nothing that the metadata shows: no announcement.
    changeSpaces({2}, [] { Archive::edit<Space>(2)->outline.push_back(QPointF(1, 1)); });
    EXPECT_EQ(colours.count(), 1);
    EXPECT_EQ(order.count(), 0);
}

// The tree is 0 > 1 > 2 and 0 > 3 > 4 > 5, where 2 is Independent and 5 is IndependentExceptOff.
// Neither type makes its parent count as having nested spaces, so 1 and 4 answer false, while 3
// has the dependent child 4.
TEST_F(SpaceMetaDataTest, OnlyDependentSpacesCountAsNested)
{
    addSpaces({{1, squareSpace(0, 1, 0xFF2222AAu)}});
    addSpaces({{2, squareSpace(1, 2, 0xFF22AA22u, SpaceType::Independent)}});
    addSpaces({{3, squareSpace(0, 3, 0xFF22AA22u)}});
    addSpaces({{4, squareSpace(3, 4, 0xFF22AA22u)}});
    addSpaces({{5, squareSpace(4, 5, 0xFF22AA22u, SpaceType::IndependentExceptOff)}});
    metaData.rebuild();
    EXPECT_FALSE(metaData.hasNestedSpaces(1)) << "its only child plays on its own";
    EXPECT_TRUE(metaData.hasNestedSpaces(3));
    EXPECT_FALSE(metaData.hasNestedSpaces(4));
    EXPECT_TRUE(metaData.hasNestedSpaces(0));
}

TEST_F(SpaceMetaDataTest, TransparentColourIsDrawnInThePaletteStandIn)
{
    addSpaces({{1, squareSpace(0, 1, 0x00000000u)}});
    addSpaces({{2, squareSpace(1, 2, 0xFF22AA22u)}});
    metaData.rebuild();
    EXPECT_EQ(metaData.colour(1), resolvePaletteColour(QColor(Qt::transparent)));
    // Pins down the actual colour, since the line above would also pass if the getter and
    // resolvePaletteColour were wrong in the same way.
    EXPECT_EQ(metaData.colour(1), QApplication::palette().color(QPalette::AlternateBase));
    // The replacement also reaches the parent colours of the space inside, which must not show the
    // transparent value.
    EXPECT_EQ(metaData.parentColours(2).back(), QApplication::palette().color(QPalette::AlternateBase));
}

} // namespace
} // namespace space_meta_data_test
