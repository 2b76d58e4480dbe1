/*
 * Runs the station commands for positions and skin maps through the undo stack and checks the
 * results in the archive and the usage tracker. place() puts stations into the square space that
 * the setup creates, and its returned ids go into the commands as a bit set. state() renders
 * stations and tag index as text, and pushAndCompare() hands that function to the shared check of
 * a command. Commands that must be refused go straight to undo.push, which returns false for them.
 */
#include <gtest/gtest.h>

#include <QtGui/QPolygonF>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "ru_dev/commands/station_commands.h"
#include "ru_dev/operations/space_operations.h"
#include "stations/station.h"
#include "stations/touch_station.h"

namespace station_commands_test {
namespace {

using SkinMap = SetTouchStationTaggedSkinMapCommand::SkinMap;

// Ids are bit positions in a set of 100 bits, so an id has to lie between 0 and 99. The ids 2 and
// 5 give a set with bits 2 and 5 on.
bitvector stationSet(std::initializer_list<int32_t> ids)
{
    bitvector set(100);
    for (const int32_t id : ids)
        set.set(size_t(id));
    return set;
}

// A square space 0-200 and stations placed in it.
class StationCommandsTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([this] { spaceId = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 200, 200)), -1); });
    }

    int32_t place(double x, double y, bool touch = false, const SkinMap& skins = {})
    {
        int32_t id = -1;
        inContext([&] {
            // The result is a Station pointer in both cases, and the flag is what makes the
            // static_cast below valid. Skins passed without the flag are ignored.
            auto* station = touch ? new TouchStation() : new Station();
            station->location = SpaceLocation(Archive::ObjectId(spaceId), QPointF(x, y));
            if (touch)
                static_cast<TouchStation*>(station)->taggedSkins = skins;
            auto handle = Archive::ObjectPtr<Station>::fromNewObject(station, 0, 0);
            Archive::ObjectId stationId = Archive::INVALID_OBJECT;
            // add() fills in stationId, so the id is known from here on and not before.
            Archive::add(Station::ARRAY_ID, stationId, handle);
            UsageTracker::updateStation(*handle);
            id = int32_t(stationId);
        });
        return id;
    }

    // Reads the archive on each call, so a check after an undo sees the stored position and not an
    // older copy.
    static QPointF at(int32_t id) { return Archive::get<Station>(Archive::ObjectId(id))->location.position; }
    static SkinMap skinsOf(int32_t id) { return Archive::get<TouchStation>(Archive::ObjectId(id))->taggedSkins; }

    // The positions and skin maps of every station and the tag index, as text.
    static std::string state()
    {
        QStringList rows;
        for (auto it = Archive::iterate<Station>(); it.advance();) {
            QString skins;
            // A plain station fails the cast and gets a row without skins.
            if (const auto* touch = dynamic_cast<const TouchStation*>(it.current().get()))
                for (const auto& [tag, skin] : touch->taggedSkins)
                    skins += QStringLiteral(" %1:%2").arg(tag).arg(skin);
            rows << QStringLiteral("station %1 at %2,%3%4")
                        .arg(it.current().objectId())
                        .arg(it->location.position.x())
                        .arg(it->location.position.y())
                        .arg(skins);
        }
        // The range covers the tags 1 to 5 used in the skin map test. An undo that restored a map
        // but not the index would show up as a different count.
        for (int32_t tag = 0; tag < 6; ++tag)
            rows << QStringLiteral("tag %1 skins %2").arg(tag).arg(UsageTracker::stationsWithSkinTag(tag).count());
        return rows.join(QLatin1Char('\n')).toStdString();
    }

    void pushAndCompare(StackableCommand* command, const std::function<void()>& checkDone = {})
    {
        pushAndCompareTwice(command, &state, checkDone);
    }

    int32_t spaceId = -1;
};

TEST_F(StationCommandsTest, AMoveStopsAtTheOutlineAndAnImpossibleOneIsRefused)
{
    const int32_t a = place(10, 20);
    const int32_t b = place(50, 60);
    // A nullopt leaves that axis alone. The first station goes from (10, 20) towards (350, 20) and
    // ends at (200, 20), where the space ends.
    auto* command = new SetStationPositionCommand(stationSet({a, b}), 350.0, std::nullopt);
    EXPECT_EQ(command->text(), QStringLiteral("Set Device Position"));
    pushAndCompare(command, [&] {
        EXPECT_EQ(at(a), QPointF(200, 20)) << "y kept, x stopped at the outline";
        EXPECT_EQ(at(b), QPointF(200, 60));
    });
    // The command above is still applied, so the station stands at x = 200. Another 30 to the
    // right would be stopped at once, and a command that moves nothing is refused.
    EXPECT_FALSE(undo.push(new OffsetStationPositionCommand(stationSet({a}), {30, 0})))
        << "on the outline and dragged further out";
    EXPECT_FALSE(undo.push(new SetStationPositionCommand(stationSet({7}), 1.0, 1.0))) << "no such station";
}

TEST_F(StationCommandsTest, APositionEditFollowedByADragOfTheSameStationsIsOneUndoStep)
{
    const int32_t a = place(10, 10);
    const int32_t b = place(20, 10);
    // Starts from an empty stack, so that count() below covers just the commands pushed here.
    stack().clear();
    ASSERT_TRUE(undo.push(new SetStationPositionCommand(stationSet({a, b}), std::nullopt, 40.0)));
    ASSERT_TRUE(undo.push(new OffsetStationPositionCommand(stationSet({a, b}), {5, 1})));
    EXPECT_EQ(stack().count(), 1);
    // The two steps add up: y is set to 40, then the drag adds (5, 1), which takes (10, 10) to
    // (15, 41).
    EXPECT_EQ(at(a), QPointF(15, 41));
    stack().undo();
    EXPECT_EQ(at(a), QPointF(10, 10));
    EXPECT_EQ(at(b), QPointF(20, 10));
    ASSERT_TRUE(undo.push(new OffsetStationPositionCommand(stationSet({a}), {1, 1})));
    ASSERT_TRUE(undo.push(new OffsetStationPositionCommand(stationSet({b}), {1, 1})));
    // The undone step gave way to the new pushes, so the count of 2 is one entry for each of the
    // two drags.
    EXPECT_EQ(stack().count(), 2) << "other stations do not merge";
}

TEST_F(StationCommandsTest, OneSkinMapForSeveralTouchStationsAndUndoRestoresEachOwnMap)
{
    const int32_t first = place(10, 10, true, {{1, 0}});
    const int32_t second = place(20, 20, true, {{2, 3}, {4, 1}});
    const int32_t plain = place(30, 30);
    const SkinMap wanted{{3, 2}, {5, 0}};
    auto* command = new SetTouchStationTaggedSkinMapCommand(stationSet({first, second, plain}), wanted);
    EXPECT_EQ(command->text(), QStringLiteral("Assign Skins to Tags"));
    // One entry for each touch station: three ids go in and two maps come out.
    EXPECT_EQ(command->skins().size(), 2u) << "a plain station has no skins";
    pushAndCompare(command, [&] {
        EXPECT_EQ(skinsOf(first), wanted);
        EXPECT_EQ(skinsOf(second), wanted);
        EXPECT_EQ(UsageTracker::stationsWithSkinTag(3).count(), 2u);
        // Tag 2 was in the old map of the second station alone, so replacing that map has to take
        // the station out of the index for it.
        EXPECT_EQ(UsageTracker::stationsWithSkinTag(2).count(), 0u);
    });
    stack().undo();
    // Two different maps were replaced by one, so the command has to remember a former map for
    // each station.
    EXPECT_EQ(skinsOf(first), (SkinMap{{1, 0}}));
    EXPECT_EQ(skinsOf(second), (SkinMap{{2, 3}, {4, 1}}));
    // A set with just a plain station leaves nothing to assign.
    EXPECT_FALSE(undo.push(new SetTouchStationTaggedSkinMapCommand(stationSet({plain}), wanted)));
}

} // namespace
} // namespace station_commands_test
