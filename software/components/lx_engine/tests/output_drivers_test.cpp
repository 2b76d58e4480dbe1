/*
 * Follows output from a controller's driver set to the receiver of live records. Universes are
 * entered into drivers by kind and key, a flush posts a record for each entry, and a mailbox keeps
 * the newest pending record of each universe until the receiver's deliver() takes it. The receiver
 * and the counters of OutputLive are static state shared by the tests, so counters are compared
 * with an earlier reading and not with zero. The last tests pin down the byte layout of records
 * and masks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "output/patch_record.h"
#include "output_test_support.h"
#include "playback/output_drivers.h"
#include "playback/output_live.h"
#include "playback/output_live_mask.h"

using output_test::ProjectDb;
using output_test::ScopedReceiver;

TEST(OutputDrivers, AddressesOutsideAProtocolAreNotAdded)
{
    // Each address lies just outside what its kind accepts: 32768 is 0x8000, the first number that
    // needs a sixteenth bit. The text names the row when a check fails.
    struct Row
    {
        UniverseAddress address;
        const char* why;
    } rows[] = {
        {UniverseAddress(UniverseAddress::ArtNet, 32768), "Art-Net above 15 bits"},
        {UniverseAddress(UniverseAddress::Sacn, 63999), "sACN above 63998"},
        {UniverseAddress(UniverseAddress::Kinet, 80, 1), "KiNET supply 80"},
        {UniverseAddress(UniverseAddress::Kinet, 3, 0xFFFF), "KiNET port 0xFFFF"},
        {UniverseAddress(UniverseAddress::Dali, 1), "DALI has no driver"},
    };
    for (const Row& row : rows) {
        ProjectDb db;
        const auto controller = db.addController();
        const auto id = db.addUniverse(controller, row.address);
        OutputDrivers set(controller);
        const auto universe = Archive::get<Universe>(id);
        set.create(*universe);
        EXPECT_EQ(set.channels(*universe), nullptr) << row.why;
        // Removing a universe that create() did not enter must do no harm and leave no entry
        // behind.
        set.removeUniverse(*universe);
        EXPECT_EQ(set.channels(*universe), nullptr) << row.why;
    }
}

TEST(OutputDrivers, UniversesSharingAKeyKeepTheEntryUntilBothAreGone)
{
    ProjectDb db;
    const auto controller = db.addController();
    const auto a = Archive::get<Universe>(db.addUniverse(controller, UniverseAddress(UniverseAddress::Sacn, 4)));
    // A second stored universe with the same address as a: two objects, but one key and one shared
    // entry.
    const auto b = Archive::get<Universe>(db.addUniverse(controller, UniverseAddress(UniverseAddress::Sacn, 4)));
    const auto c = Archive::get<Universe>(db.addUniverse(controller, UniverseAddress(UniverseAddress::Sacn, 5)));
    OutputDrivers set(controller);
    set.create(*a);
    set.create(*b);
    set.create(*c);
    // The count is of universes, not of entries: a and b share key 4 and still count as two, and c
    // makes three.
    EXPECT_EQ(set.universeCount(16), 3);
    // Parked through a and read back through b once a is gone, so the level of 50 shows that the
    // entry itself survived and was not built anew.
    set.parkChannel(*a, 0, 50);
    set.removeUniverse(*a);
    ASSERT_NE(set.channels(*b), nullptr); // b still outputs on key 4
    EXPECT_EQ((*set.channels(*b))[0].level(), 50);
    set.removeUniverse(*b);
    EXPECT_EQ(set.channels(*b), nullptr);
    ASSERT_NE(set.driver(16), nullptr);
    set.removeUniverse(*c);
    EXPECT_EQ(set.driver(16), nullptr); // the last universe of a kind takes its driver
    set.create(*c);
    ASSERT_NE(set.channels(*c), nullptr);
    EXPECT_EQ((*set.channels(*c))[0].level(), 0); // a new, empty driver
}

// A flush sends every universe once, in key order, whatever order they came and went in:
// one removed and another added between two flushes (the count unchanged) sends the new
// one and nothing of the old.
TEST(OutputDrivers, AFlushSendsTheUniversesInKeyOrderAfterAddsAndRemovals)
{
    ProjectDb db;
    const auto controller = db.addController();
    const auto universe = [&](uint32_t number) {
        return Archive::get<Universe>(db.addUniverse(controller, UniverseAddress(UniverseAddress::ArtNet, number)));
    };
    const auto u7 = universe(7);
    const auto u2 = universe(2);
    const auto u9 = universe(9);
    const auto u4 = universe(4);
    OutputDrivers set(controller);
    // Entered as 7, 2, 9, 4, so a flush in order of insertion would fail the first check.
    for (const auto& u : {u7, u2, u9, u4})
        set.create(*u);
    ScopedReceiver live;
    const auto flushedKeys = [&] {
        // The receiver collects records over several deliveries; both lists are emptied so that
        // the result holds this flush alone.
        live.receiver.records.clear();
        live.receiver.controllers.clear();
        EXPECT_TRUE(set.flushAll());
        // A flush only posts; the records reach the receiver's list when deliver() runs.
        live.receiver.deliver();
        std::vector<int> keys;
        // The universe number stands high byte first in bytes 66 and 67: 0x00, 0x07 reads as 7.
        for (const LiveOutputRecord& record : live.receiver.records)
            keys.push_back(record.bytes[66] << 8 | record.bytes[67]);
        return keys;
    };
    EXPECT_EQ(flushedKeys(), (std::vector<int>{2, 4, 7, 9}));
    set.removeUniverse(*u7);
    set.create(*universe(5));
    EXPECT_EQ(flushedKeys(), (std::vector<int>{2, 4, 5, 9}));
    set.removeUniverse(*u2);
    set.removeUniverse(*u9);
    set.create(*universe(1));
    EXPECT_EQ(flushedKeys(), (std::vector<int>{1, 4, 5}));
    set.removeUniverse(*u4);
    EXPECT_EQ(flushedKeys(), (std::vector<int>{1, 5}));
}

TEST(OutputDrivers, ParkingOverridesAndUnparkingRestoresTheSource)
{
    OutputChannel channel;
    channel.source = 40;
    // With this flag the source field is itself the level, so no player is needed.
    channel.flags = OutputChannel::SourceIsLevel;
    EXPECT_EQ(channel.level(), 40);
    channel.parkedLevel = 200;
    // The flag is added with OR, so the source stays set underneath while the parked level wins.
    channel.flags |= OutputChannel::Parked;
    EXPECT_EQ(channel.level(), 200);
    // Only the source goes. A level of 200 on an unpatched channel means that level() cannot tell
    // whether a channel is patched.
    channel.clear();
    EXPECT_EQ(channel.level(), 200); // parking survives clearing
    EXPECT_FALSE(channel.patched());
}

TEST(LiveOutput, WithoutReceiverNothingIsPosted)
{
    OutputLive::setReceiver(nullptr);
    // Read first because the count is shared; a refused post must leave it as it is.
    const uint64_t posted = OutputLive::postedCount();
    LiveOutputRecord record;
    OutputLive::initRecord(record, 4, true);
    EXPECT_FALSE(OutputLive::postDmxOutput(1, record));
    EXPECT_EQ(OutputLive::postedCount(), posted);
}

TEST(LiveOutput, RecordsOfOneUniverseAreCoalescedToTheNewest)
{
    ScopedReceiver live;
    LiveOutputRecord record;
    // The two universes alternate and nothing is delivered in between, so each newer record has to
    // find its own universe's pending one past the other's.
    for (uint8_t level = 1; level <= 3; ++level) {
        for (uint16_t universe : {7, 8}) {
            OutputLive::initRecord(record, 4, true);
            OutputLive::put16(record, 66, universe);
            record.bytes[68] = level;
            ASSERT_TRUE(OutputLive::postDmxOutput(2, record));
        }
    }
    live.receiver.deliver();
    EXPECT_EQ(live.receiver.events, 2); // one event per universe
    ASSERT_EQ(live.receiver.records.size(), 2u);
    EXPECT_EQ(live.receiver.records[0].bytes[68], 3);
    EXPECT_EQ(live.receiver.records[1].bytes[68], 3);
}

// A flush posts all its universes under one taking of the mailbox's lock; universes that
// first post in any key order, of two controllers, keep their own slots and their newest record.
TEST(LiveOutput, ABatchPostsEveryUniverseAndCoalescesEachToItsNewest)
{
    ScopedReceiver live;
    const uint64_t posted = OutputLive::postedCount();
    const uint64_t coalesced = OutputLive::coalescedCount();
    LiveOutputRecord record;
    for (uint8_t level = 1; level <= 3; ++level) {
        // Declared inside the loop, so each pass opens a batch of its own, closed again before
        // deliver() runs below.
        OutputLive::DmxPostBatch batch;
        ASSERT_TRUE(batch.isOpen());
        // Universe 3 appears under controllers 5 and 6: the number alone does not identify a slot.
        for (const auto& [controller, universe] : {std::pair{5, 9}, {5, 3}, {6, 3}, {5, 7}}) {
            OutputLive::initRecord(record, 4, true);
            OutputLive::put16(record, 66, static_cast<uint16_t>(universe));
            // Makes the newest byte differ for each pair: in the third pass controller 5 with
            // universe 9 gives 48 + 9 + 5 = 62, and controller 6 with universe 3 gives 57.
            record.bytes[68] = static_cast<uint8_t>(level * 16 + universe + controller);
            ASSERT_TRUE(batch.post(controller, record));
        }
    }
    // Three passes of four posts make 12. The first pass fills four slots, and the other 8 posts
    // each replace a pending record.
    EXPECT_EQ(OutputLive::postedCount() - posted, 12u);
    EXPECT_EQ(OutputLive::coalescedCount() - coalesced, 8u);
    live.receiver.deliver();
    EXPECT_EQ(live.receiver.events, 4);
    ASSERT_EQ(live.receiver.records.size(), 4u);
    std::vector<std::pair<int32_t, int>> got;
    for (size_t i = 0; i < live.receiver.records.size(); ++i) {
        const auto& bytes = live.receiver.records[i].bytes;
        const int universe = bytes[66] << 8 | bytes[67];
        got.emplace_back(live.receiver.controllers[i], universe);
        EXPECT_EQ(bytes[68], 3 * 16 + universe + live.receiver.controllers[i]) << "the newest of " << universe;
    }
    // Sorted because this test does not fix the order of delivery.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, int>>{{5, 3}, {5, 7}, {5, 9}, {6, 3}}));

    OutputLive::setReceiver(nullptr);
    // A batch may be opened without a receiver; it stays closed and refuses posts.
    OutputLive::DmxPostBatch closed;
    EXPECT_FALSE(closed.isOpen());
    EXPECT_FALSE(closed.post(5, record));
}

// A universe posted frame after frame, with the receiver taking every record, runs on the
// records it already has; each record carries only the bytes of its own post.
TEST(LiveOutput, RecordsAreReusedAndCarryNothingOfAnEarlierPost)
{
    ScopedReceiver live;
    LiveOutputRecord full;
    OutputLive::initRecord(full, 4, true);
    OutputLive::put16(full, 66, 9);
    // Sets every byte from 68 on, so anything left in a reused record would show up in the sparse
    // one, which is compared as a whole.
    std::fill(full.bytes.begin() + 68, full.bytes.end(), 0xEE);
    LiveOutputRecord sparse;
    OutputLive::initRecord(sparse, 4, false);
    OutputLive::put16(sparse, 66, 9);
    sparse.bytes[68] = 5;
    // Warm up: the universe gets its records.
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(OutputLive::postDmxOutput(4, full));
        live.receiver.deliver();
    }
    // Taken after the warm-up: from here on, 50 posts must not make a single new record.
    const uint64_t made = OutputLive::recordsMade();
    for (int frame = 0; frame < 50; ++frame) {
        // Even frames post the full record and odd ones the sparse, so each reuse follows a record
        // with different content.
        ASSERT_TRUE(OutputLive::postDmxOutput(4, frame % 2 ? sparse : full));
        live.receiver.deliver();
    }
    EXPECT_EQ(OutputLive::recordsMade(), made);
    // Three warm-up frames and 50 more.
    ASSERT_EQ(live.receiver.records.size(), 53u);
    const LiveOutputRecord& last = live.receiver.records.back(); // frame 49: the sparse one
    EXPECT_EQ(last.bytes, sparse.bytes);
    EXPECT_EQ(live.receiver.records[live.receiver.records.size() - 2].bytes, full.bytes);
}

TEST(LiveOutput, UnregisteringDropsPendingRecordsAndTheReceiverMayGo)
{
    auto receiver = std::make_unique<output_test::RecordingReceiver>();
    OutputLive::setReceiver(receiver.get());
    LiveOutputRecord record;
    OutputLive::initRecord(record, 16, true);
    OutputLive::postDmxOutput(3, record);
    // setReceiver was given a raw pointer, so the receiver is unregistered before it is destroyed
    // below.
    OutputLive::setReceiver(nullptr);
    // The event was queued when the record was posted, so it still arrives but finds nothing to
    // take.
    receiver->deliver();
    EXPECT_EQ(receiver->events, 1);
    EXPECT_TRUE(receiver->records.empty()); // the stale record was dropped
    receiver.reset();                       // pending events die with it
    EXPECT_FALSE(OutputLive::postDmxOutput(3, record));
}

TEST(LiveOutput, InitRecordZeroesOnlyTheKindsLevelArea)
{
    LiveOutputRecord record;
    // A pattern that is neither 0 nor 0xFF tells the bytes initRecord writes from those it leaves
    // alone.
    record.bytes.fill(0x5A);
    OutputLive::initRecord(record, 32, true);
    // The kind is stored high byte first: 32 is 0x00, 0x20.
    EXPECT_EQ(record.bytes[0], 0);
    EXPECT_EQ(record.bytes[1], 32);
    // Bytes 2 to 65 are the channel mask: 64 bytes of 8 bits for 512 channels, all set here.
    for (int i = 2; i < 66; ++i)
        ASSERT_EQ(record.bytes[i], 0xFF) << i;
    // The byte just before the level area keeps its old value, so whoever posts the record must
    // fill in the address bytes.
    EXPECT_EQ(record.bytes[70], 0x5A);
    // For kind 32 the zeroed area is 450 bytes long; byte 521, just past it, is left as it was.
    for (int i = 71; i <= 520; ++i)
        ASSERT_EQ(record.bytes[i], 0) << i;
    EXPECT_EQ(record.bytes[521], 0x5A);
}

TEST(LiveOutputMask, EveryUniverseGetsTheFullMask)
{
    // Negative, small and large ids are treated alike: the mask does not depend on the id.
    for (int32_t id : {-1, 0, 79, 80, 1000}) {
        const bitvector& mask = OutputLiveMask::instance()->maskOf(id);
        EXPECT_EQ(mask.size(), 512u);
        EXPECT_TRUE(mask.all());
    }
    const bitvector& dali = OutputLiveMask::instance()->maskForRemoteDevice(12);
    for (size_t address = 0; address < 64; ++address)
        EXPECT_TRUE(dali.test(address));
}

// A record's mask carries channel n in bit n % 8 of byte n / 8, for a universe's own mask
// and for a 512-channel block of a larger one.
TEST(LiveOutputMask, MaskBytesCarryEachChannelInItsBit)
{
    // firstBit is where the 512-channel block starts in the mask; bytes lists the expected
    // non-zero bytes as index and value.
    struct Case
    {
        size_t maskBits;
        size_t firstBit;
        std::vector<size_t> set;
        std::vector<std::pair<int, uint8_t>> bytes;
    };
    // In the first row channel 9 lands in byte 1 as bit 1, 0x02. In the second the block covers
    // 512 to 1023, so 511 and 1024 leave no trace, while 520 is channel 8 of the block and sets
    // byte 1 to 0x01.
    const Case cases[] = {
        {512, 0, {0, 9, 31, 32, 511}, {{0, 0x01}, {1, 0x02}, {3, 0x80}, {4, 0x01}, {63, 0x80}}},
        {1536, 512, {511, 512, 520, 1023, 1024}, {{0, 0x01}, {1, 0x01}, {63, 0x80}}},
        {1536, 1024, {1535}, {{63, 0x80}}},
    };
    for (const Case& c : cases) {
        bitvector mask(c.maskBits);
        for (size_t bit : c.set)
            mask.set(bit);
        std::array<uint8_t, 64> bytes;
        // The pre-filled pattern shows that all 64 bytes are overwritten, zeros included, and not
        // merely combined with what was there.
        bytes.fill(0xAA);
        OutputLiveMask::copyMaskBytes(mask, bytes.data(), c.firstBit);
        std::array<uint8_t, 64> expected{};
        for (const auto& [at, value] : c.bytes)
            expected[static_cast<size_t>(at)] = value;
        EXPECT_EQ(bytes, expected) << c.maskBits << " bits from " << c.firstBit;
    }
}
