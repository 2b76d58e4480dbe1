#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>

#include "appengine/patch_usage.h"
#include "appengine/usage_tracker.h"
#include "appengine_test_support.h"
#include "output/controller.h"
#include "output/patch_record.h"
#include "output/universe.h"
#include "patch/patch_cache.h"

namespace patch_usage_test {

class PatchUsageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* controller = new Controller();
        controller->setPatchCapacity(1024);
        appengine_test::store(0, controller);
    }

    void setCapacity(uint32_t capacity)
    {
        Archive::EditContext context;
        Archive::edit<Controller>(0)->setPatchCapacity(capacity);
        context.commit();
    }

    ScratchProjectDatabase database;
    PatchUsage usage;
};


TEST_F(PatchUsageTest, RefreshAlwaysAnnouncesAndResetAnnouncesNothingUsed)
{
    QSignalSpy spy(&usage, &PatchUsage::usageChanged);
    usage.refresh();
    usage.refresh();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[1][0].toUInt(), 0u);
    EXPECT_EQ(spy[1][1].toUInt(), 1024u);

    usage.reset();
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy[2][0].toUInt(), 0u);
    EXPECT_EQ(spy[2][1].toUInt(), 0u);
    EXPECT_EQ(usage.total(), 0u);
}

TEST_F(PatchUsageTest, AControllerChangeAnnouncesOnlyANewCapacity)
{
    usage.refresh();
    QSignalSpy spy(&usage, &PatchUsage::usageChanged);

    usage.onControllerChanged();
    EXPECT_EQ(spy.count(), 0);

    setCapacity(512);
    usage.onControllerChanged();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][1].toUInt(), 512u);
}

TEST_F(PatchUsageTest, APatchChangeThatLeavesTheLoadAnnouncesNothing)
{
    usage.refresh();
    QSignalSpy spy(&usage, &PatchUsage::usageChanged);
    usage.onPatchChanged();
    usage.onPatchChanged();
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(PatchUsageTest, WithoutAControllerTheCapacityStays)
{
    usage.refresh();
    {
        Archive::EditContext context;
        Archive::remove(Controller::ARRAY_ID, Archive::get(Controller::ARRAY_ID, 0));
        context.commit();
    }
    QSignalSpy spy(&usage, &PatchUsage::usageChanged);
    usage.onControllerChanged();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(usage.total(), 1024u);
}

// What the controller reports is the capacity, in place of the stored one, of the project it
// was heard for only: a database made current beside it keeps its own, a report of 0 says
// nothing, and closing the project (reset) drops it.
TEST_F(PatchUsageTest, TheControllersReportIsTheCapacityOfItsOwnProjectOnly)
{
    const auto dropReport = qScopeGuard([this] { usage.setReportedCapacity(std::nullopt); });
    usage.refresh();
    QSignalSpy spy(&usage, &PatchUsage::usageChanged);

    usage.setReportedCapacity(16);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][1].toUInt(), 16u);
    EXPECT_EQ(projectPatchCapacity(), 16u);

    setCapacity(512);
    usage.onControllerChanged();
    EXPECT_EQ(spy.count(), 1) << "the stored capacity does not show while the report holds";
    EXPECT_EQ(usage.total(), 16u);
    {
        ScratchProjectDatabase beside;
        auto* other = new Controller();
        other->setPatchCapacity(64);
        appengine_test::store(0, other);
        EXPECT_EQ(projectPatchCapacity(), 64u) << "another database keeps its own";
    }
    EXPECT_EQ(projectPatchCapacity(), 16u);

    usage.setReportedCapacity(0);
    EXPECT_EQ(projectPatchCapacity(), 512u) << "a report of 0 says nothing";
    EXPECT_EQ(usage.total(), 512u);

    usage.setReportedCapacity(16);
    usage.reset();
    EXPECT_EQ(projectPatchCapacity(), 512u) << "closing drops the report";
    usage.refresh();
    EXPECT_EQ(usage.total(), 512u);
}

// Closing a project resets the usage before it stops the IO modules, which waits in a local
// event loop while the project's database still exists: a patch change queued before the
// close is delivered then, and must not bring the closing project's load back.
TEST_F(PatchUsageTest, APatchChangeDeliveredAfterTheResetLeavesNothingOfNothing)
{
    auto* universe = new Universe(0, UniverseAddress(UniverseAddress::Sacn, 1));
    universe->insertPatchRecord(PatchRecord(1, 0, 0, 3));
    appengine_test::store(1, universe);
    {
        Archive::EditContext context;
        UsageTracker::activateProject();
        context.commit();
    }
    usage.refresh();
    ASSERT_EQ(usage.used(), 3u);

    emit PatchCache::instance()->patchChanged({}, {});
    usage.reset();
    QSignalSpy spy(&usage, &PatchUsage::usageChanged);
    QCoreApplication::processEvents();
    usage.onControllerChanged();

    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(usage.used(), 0u);
    EXPECT_EQ(usage.total(), 0u);

    usage.refresh();
    EXPECT_EQ(usage.used(), 3u) << "the next activation follows the patch again";
}

} // namespace patch_usage_test
