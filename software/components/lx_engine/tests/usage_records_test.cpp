/*
 * Checks the usage records as stored objects: that activation creates each at its fixed id, that
 * they start empty, write nothing to a stream, clone independently and are created only where that
 * is allowed. Most tests start from an activated project and read through committedRecord(),
 * changing data within an edit context. Those about missing records use an empty scratch project
 * or remove a record first. The last test covers the removal of serial entries by device.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "scratch_project_database.h"
#include "stream/binary_out_stream.h"
#include "usage_test_support.h"

namespace {

using usage_test::UsageFixture;

class UsageRecordsTest : public UsageFixture
{
};

template <class T>
void expectRecordAt()
{
    const auto record = UsageTracker::committedRecord<T>();
    // The assertion guards the dereferences below. A fatal assertion returns from this helper
    // only, so the caller goes on and reports each missing record with its id.
    ASSERT_TRUE(record) << "record " << T::OBJECT_ID;
    EXPECT_EQ(record->objectId(), T::OBJECT_ID);
    EXPECT_EQ(record->typeNumber(), 52);
}

TEST_F(UsageRecordsTest, ActivationMakesEveryRecordAtItsPlace)
{
    expectRecordAt<AdjustmentUsage>();
    expectRecordAt<CompositionUsage>();
    expectRecordAt<ControllerUsage>();
    expectRecordAt<DaliInterfaceUsage>();
    expectRecordAt<DmxRecordingUsage>();
    expectRecordAt<FixtureUsage>();
    expectRecordAt<FixtureInstanceUsage>();
    expectRecordAt<PixtureUsage>();
    expectRecordAt<FixtureModelUsage>();
    expectRecordAt<FixtureSamplerUsage>();
    expectRecordAt<FontUsage>();
    expectRecordAt<FunctionUsage>();
    expectRecordAt<GroupUsage>();
    expectRecordAt<GuiFeatureUsage>();
    expectRecordAt<InterfaceControlUsage>();
    expectRecordAt<KinetPowerSupplyUsage>();
    expectRecordAt<IoMInstanceUsage>();
    expectRecordAt<IoModuleUsage>();
    expectRecordAt<LayoutUsage>();
    expectRecordAt<MediaClipUsage>();
    expectRecordAt<ObjectFolderUsage>();
    expectRecordAt<PixelMatrixUsage>();
    expectRecordAt<PixtureGroupUsage>();
    expectRecordAt<PlaybackGroupUsage>();
    expectRecordAt<RemoteDeviceUsage>();
    expectRecordAt<SceneUsage>();
    expectRecordAt<SpaceUsage>();
    expectRecordAt<StaticSceneUsage>();
    expectRecordAt<StationUsage>();
    expectRecordAt<TagUsage>();
    expectRecordAt<TextSlotUsage>();
    expectRecordAt<TimelineUsage>();
    expectRecordAt<TriggerUsage>();
    expectRecordAt<TriggerScriptUsage>();
    expectRecordAt<UniverseUsage>();
    expectRecordAt<IntegrationUsage>();
    // Ties the list above to the database: a record that activation creates but the list lacks
    // would push the total past 36.
    EXPECT_EQ(Archive::objectCount(UsageRecordIds::ARRAY), 36);
}

// A capacity counts number 0, which is taken from the start: 100000 means fixture numbers 1 to
// 99999, and 201 means 200 stations. That is also why the used count of an untouched pool is 1.
TEST_F(UsageRecordsTest, NewRecordsStartEmptyWithFullPools)
{
    const auto fixtures = UsageTracker::committedRecord<FixtureUsage>();
    EXPECT_EQ(fixtures->numberPool->capacity(), 100000u);
    EXPECT_EQ(fixtures->numberPool->usedCount(), 1u);
    EXPECT_FALSE(safeBitTest(fixtures->numberPool->freeBits(), 0));
    EXPECT_TRUE(safeBitTest(fixtures->numberPool->freeBits(), 99999));
    EXPECT_TRUE(fixtures->uidMap->empty());
    EXPECT_EQ(UsageTracker::committedRecord<StationUsage>()->numberPool->capacity(), 201u);
    EXPECT_EQ(UsageTracker::committedRecord<DaliInterfaceUsage>()->nextNumber, 1);
    EXPECT_EQ(UsageTracker::committedRecord<MediaClipUsage>()->nextNumber, 1);
    EXPECT_EQ(UsageTracker::committedRecord<IntegrationUsage>()->integrationInForce, 0);
    const auto tags = UsageTracker::committedRecord<TagUsage>();
    for (int32_t slot : tags->weekdaySlots)
        EXPECT_EQ(slot, -1);
    EXPECT_TRUE(UsageTracker::committedRecord<TimelineUsage>()->usersIndex.isEmpty());
}

TEST_F(UsageRecordsTest, ARecordStreamsNothing)
{
    const auto record = UsageTracker::committedRecord<TimelineUsage>();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(1);
    out.setDevice(&buffer);
    record->write(out);
    // Closed before the check, so that output still held by the stream would have reached the
    // buffer by then.
    out.close();
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(UsageRecordsTest, ACloneIsEqualAndIndependent)
{
    inContext([] {
        // Fills the three sorts of state a timeline record holds, the users index, the number pool
        // and a plain map, so that the comparison and the independence check cover each of them.
        UsageTracker::addUsage(14, 3, 16, 9);
        UsageTracker::claimNumber(14, 12, true, -1);
        UsageTracker::editRecord<TimelineUsage>()->ownerScenes.write()[3] = 4;
    });
    const auto source = UsageTracker::committedRecord<TimelineUsage>();
    // clone() returns a raw pointer that the caller has to own. The copy carries no object id and
    // still compares equal, so equality is about the contents alone.
    std::unique_ptr<TimelineUsage> copy(static_cast<TimelineUsage*>(source->clone()));
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    EXPECT_TRUE(*copy == *source);

    // Changes all three parts of the copy. The source must keep its single user 9, find 13 still
    // free and show scene 4; shared state that was not detached on write would show up here.
    copy->usersIndex.insert(3, 16, 10);
    copy->numberPool.write().reserve(13, false);
    copy->ownerScenes.write()[3] = 5;
    EXPECT_FALSE(*copy == *source);
    EXPECT_EQ(source->usersIndex.users(3, 16), UsageIdSet({9}));
    EXPECT_FALSE(safeBitTest(source->numberPool->freeBits(), 12));
    EXPECT_TRUE(safeBitTest(source->numberPool->freeBits(), 13));
    EXPECT_EQ(source->ownerScenes->at(3), 4);
}

// The comparison is by address and not by value, since an equal copy would already be a needless
// change to the project. The address has to stay the same inside the context and after its commit.
TEST_F(UsageRecordsTest, AnExistingRecordIsLeftUntouched)
{
    inContext([] { UsageTracker::addUsage(5, 1, 5, 2); });
    const auto before = UsageTracker::committedRecord<GroupUsage>();
    {
        Archive::EditContext context;
        UsageTracker::getOrCreate<GroupUsage>();
        // Nothing was copied into the context.
        EXPECT_EQ(Archive::getCurrent(37, GroupUsage::OBJECT_ID).get(), before.get());
        context.commit();
    }
    EXPECT_EQ(UsageTracker::committedRecord<GroupUsage>().get(), before.get());
    // Outside any context, an existing record needs none.
    EXPECT_NO_THROW(UsageTracker::getOrCreate<GroupUsage>());
}

TEST(UsageRecordAccess, AMissingRecordNeedsAnEditContext)
{
    const ScratchProjectDatabase scratch;
    const Archive::DatabaseId database = scratch.id();
    try {
        // The database is empty and no context is open, so creating the record must fail with the
        // transaction error. The count below shows that the failure leaves nothing behind.
        UsageTracker::getOrCreate<GroupUsage>(37, GroupUsage::OBJECT_ID, database);
        ADD_FAILURE() << "no error";
    } catch (const Archive::archive_exception& error) {
        EXPECT_EQ(error.code(), Archive::ErrorCode::EditTransactionNotStarted);
    }
    EXPECT_EQ(Archive::objectCount(37, database), 0);
}

// With its record removed, addUsage() must report FindError even though an edit context is open.
// Creating records is left to getOrCreate(); an empty one made here would hide that activation had
// not run.
TEST_F(UsageRecordsTest, MaintenanceBeforeActivationFailsInsteadOfCreating)
{
    Archive::EditContext context;
    Archive::remove(37, Archive::get(37, GroupUsage::OBJECT_ID));
    try {
        UsageTracker::addUsage(5, 1, 5, 2);
        ADD_FAILURE() << "no error";
    } catch (const Archive::archive_exception& error) {
        EXPECT_EQ(error.code(), Archive::ErrorCode::FindError);
    }
}

TEST_F(UsageRecordsTest, RemovingSerialsOfOneDevice)
{
    // Refills the index for each call, removes the serials in a second context and returns the
    // remaining keys as text, prefix character first. The map keeps its keys sorted, so the
    // expected lists are in a fixed order.
    const auto serialsAfter = [this](int32_t device, int32_t index) {
        inContext([] {
            auto& serials = UsageTracker::editRecord<RemoteDeviceUsage>()->serialIndex.write();
            serials.clear();
            serials[{'e', QStringLiteral("A1")}] = {7, 0};
            serials[{'e', QStringLiteral("A2")}] = {7, 2};
            serials[{'e', QStringLiteral("A3")}] = {7, 3};
            serials[{'e', QStringLiteral("B1")}] = {8, 2};
            serials[{'f', QStringLiteral("A1")}] = {7, 4};
        });
        inContext([&] { UsageTracker::removeRemoteDeviceSerials(device, index); });
        std::vector<QString> left;
        for (const auto& [key, value] : *UsageTracker::committedRecord<RemoteDeviceUsage>()->serialIndex)
            left.push_back(QChar(key.first) + key.second);
        return left;
    };
    using Texts = std::vector<QString>;
    // Index -1 removes every entry of device 7, under both prefixes. Index 2 removes only A2: B1
    // has index 2 as well but belongs to device 8. Device 9 has no entries, so all five remain.
    EXPECT_EQ(serialsAfter(7, -1), Texts({QStringLiteral("eB1")}));
    EXPECT_EQ(serialsAfter(7, 2), Texts({QStringLiteral("eA1"), QStringLiteral("eA3"), QStringLiteral("eB1"),
                                         QStringLiteral("fA1")}));
    EXPECT_EQ(serialsAfter(9, -1).size(), 5u);
}

} // namespace
