#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/object_transponder.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "models/gui_features_manager.h"
#include "project/gui_features.h"

namespace gui_features_manager_test {

using Bits = GuiFeaturesManager::FeatureBits;
constexpr int TAGS = int(GuiFeature::Tags);
constexpr int SCHEDULING = int(GuiFeature::Scheduling);
constexpr int DMX_PROXY = int(GuiFeature::DmxProxy);

// Records the changed bits it is told of.
class RecordingListener : public GuiFeatureListener
{
public:
    RecordingListener(GuiFeaturesManager* manager, std::initializer_list<int> features) : GuiFeatureListener(manager)
    {
        for (int feature : features)
            interest().set(size_t(feature));
    }
    void featuresChanged(const Bits& changed) override { calls.push_back(changed); }
    std::vector<Bits> calls;
};

class GuiFeaturesManagerTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([] { addNewObject(GuiFeatures::OBJECT_ID, new GuiFeatures()); });
        setState(TAGS, GuiFeatures::Auto);
        setState(SCHEDULING, GuiFeatures::Auto);
        setState(DMX_PROXY, GuiFeatures::Auto);
    }

    static void setState(int feature, GuiFeatures::State state)
    {
        inContext([&] { Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(feature, state); });
    }

    static Bits only(std::initializer_list<int> features)
    {
        Bits bits(static_cast<size_t>(GuiFeaturesManager::FEATURE_COUNT));
        for (int feature : features)
            bits.set(size_t(feature));
        return bits;
    }

    GuiFeaturesManager manager;
};

TEST_F(GuiFeaturesManagerTest, EnabledUsedOrNotedFeaturesAreAvailableAndDisabledOnesStayMarked)
{
    setState(TAGS, GuiFeatures::Enabled);
    setState(SCHEDULING, GuiFeatures::Disabled);
    UsageTracker::addGuiFeatureUse(SCHEDULING);
    UsageTracker::noteGuiFeature(int(GuiFeature::Interactions));
    setState(int(GuiFeature::Interactions), GuiFeatures::Auto);
    manager.updateFromProject();

    EXPECT_TRUE(manager.isAvailable(TAGS));
    EXPECT_FALSE(manager.isInUse(TAGS));
    EXPECT_TRUE(manager.isAvailable(SCHEDULING)) << "a disabled feature the project still uses";
    EXPECT_TRUE(manager.isInUse(SCHEDULING));
    EXPECT_TRUE(manager.isDisabled(SCHEDULING));
    EXPECT_TRUE(manager.isAvailable(int(GuiFeature::Interactions))) << "an Auto feature with a noted need";
    EXPECT_FALSE(manager.isAvailable(DMX_PROXY));
    EXPECT_FALSE(manager.isDisabled(TAGS));

    UsageTracker::noteGuiFeature(SCHEDULING);
    UsageTracker::releaseGuiFeatureUse(SCHEDULING);
    manager.updateFromProject();
    EXPECT_FALSE(manager.isAvailable(SCHEDULING)) << "a need noted for a disabled feature counts for nothing";

    manager.reset();
    for (int feature : {TAGS, SCHEDULING, int(GuiFeature::Interactions)}) {
        EXPECT_FALSE(manager.isAvailable(feature));
        EXPECT_FALSE(manager.isDisabled(feature));
    }
    EXPECT_FALSE(manager.isAvailable(-1));
    EXPECT_FALSE(manager.isAvailable(52));
}

TEST_F(GuiFeaturesManagerTest, TheDmxProxyNeedsBothOfItsNeedsNoted)
{
    UsageTracker::noteGuiFeature(53);
    manager.updateFromProject();
    EXPECT_FALSE(manager.isAvailable(DMX_PROXY));
    UsageTracker::noteGuiFeature(54);
    manager.updateFromProject();
    EXPECT_TRUE(manager.isAvailable(DMX_PROXY));
    UsageTracker::noteGuiFeature(DMX_PROXY);
    UsageTracker::unnoteGuiFeature(53);
    manager.updateFromProject();
    EXPECT_FALSE(manager.isAvailable(DMX_PROXY)) << "its own note does not count";
}

TEST_F(GuiFeaturesManagerTest, ListenersHearOnlyChangesToTheirFeatures)
{
    RecordingListener tags(&manager, {TAGS});
    RecordingListener none(&manager, {});
    RecordingListener scheduling(&manager, {SCHEDULING});
    manager.updateFromProject();
    EXPECT_TRUE(tags.calls.empty()) << "nothing changed";

    setState(TAGS, GuiFeatures::Disabled);
    manager.updateFromProject();
    ASSERT_EQ(tags.calls.size(), 1u);
    EXPECT_EQ(tags.calls[0], only({TAGS}));
    EXPECT_TRUE(scheduling.calls.empty());

    // Auto to Enabled for a feature already on offer through a noted need changes no bit.
    UsageTracker::noteGuiFeature(SCHEDULING);
    manager.updateFromProject();
    ASSERT_EQ(scheduling.calls.size(), 1u);
    setState(SCHEDULING, GuiFeatures::Enabled);
    manager.updateFromProject();
    EXPECT_EQ(scheduling.calls.size(), 1u);
    EXPECT_TRUE(none.calls.empty()) << "an empty interest hears nothing";
}

TEST_F(GuiFeaturesManagerTest, ListenerIdsAreReusedLowestFirstAndGrowInBlocks)
{
    auto first = std::make_unique<RecordingListener>(&manager, std::initializer_list<int>{});
    auto second = std::make_unique<RecordingListener>(&manager, std::initializer_list<int>{});
    EXPECT_EQ(first->listenerId(), 0);
    EXPECT_EQ(second->listenerId(), 1);
    first.reset();
    EXPECT_EQ(manager.listenerCount(), 1);
    RecordingListener third(&manager, {});
    EXPECT_EQ(third.listenerId(), 0) << "the lowest free id";

    std::vector<uint16_t> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(manager.addListener({}, nullptr));
    EXPECT_EQ(ids.back(), 41) << "past the first block of 32";
    for (uint16_t id : ids)
        manager.removeListener(id);
    EXPECT_EQ(manager.listenerCount(), 2);
}

TEST_F(GuiFeaturesManagerTest, ChangesOfTheFeaturesOrOfTheirUseRecomputeTheSets)
{
    Archive::ObjectTransponder features(GuiFeatures::ARRAY_ID, GuiFeatures::OBJECT_ID,
                                        [this](const Archive::ObjectChangeSignal& signal) {
                                            manager.onGuiFeaturesChanged(signal);
                                        });
    Archive::ObjectTransponder usage(GuiFeatureUsage::ARRAY_ID, GuiFeatureUsage::OBJECT_ID,
                                     [this](const Archive::ObjectChangeSignal& signal) {
                                         manager.onFeatureUsageChanged(signal);
                                     });
    setState(TAGS, GuiFeatures::Enabled);
    EXPECT_TRUE(manager.isAvailable(TAGS));
    UsageTracker::addGuiFeatureUse(SCHEDULING);
    EXPECT_TRUE(manager.isInUse(SCHEDULING));

    RecordingListener listener(&manager, {TAGS});
    const auto current = Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID);
    manager.onGuiFeaturesChanged(Archive::ObjectChangeSignal(Archive::CURRENT_DATABASE, GuiFeatures::ARRAY_ID,
                                                             GuiFeatures::OBJECT_ID, current, current));
    EXPECT_TRUE(listener.calls.empty()) << "the same object twice is no change";
}

} // namespace gui_features_manager_test
