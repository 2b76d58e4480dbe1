#pragma once

#include <functional>
#include <set>

#include "appengine/usage_records.h"
#include "appengine/usage_tracker.h"
#include "command_test_support.h"
#include "groups/group.h"
#include "korvel_widgets/commands/archive_command.h"
#include "output/frame_array.h"
#include "programming/timeline.h"
#include "ru_dev/operations/timeline_operations.h"
#include "scratch_project_database.h"

namespace timeline_test {

// A target key: kind byte and 16-bit id, high byte first.
inline FixOrGroupKey target(uint8_t kind, uint16_t id)
{
    return FixOrGroupKey::make(FixOrGroupKey::Kind(kind), id);
}

inline TimelineEl element(int32_t kind, std::set<FixOrGroupKey> targets)
{
    TimelineEl el;
    el.value.setKind(kind);
    el.linkedRows = std::move(targets);
    return el;
}

// Kind 207 (gradient noise) on fixture rows is rendered into a frame array.
constexpr int32_t RENDERED_KIND = 207;
// Kind 14 (named values) is played live and counts GUI feature 38.
constexpr int32_t LIVE_KIND = 14;
constexpr int32_t RECORDED_DMX_KIND = 15;

// A command whose apply and revert are given as callables, so that an operation runs
// through the command runner like any editing command: inside its edit context, with the
// usage index brought up to date before the commit.
class StepCommand : public ArchiveCommand
{
public:
    StepCommand(std::function<void()> apply, std::function<void()> revert)
        : ArchiveCommand(QStringLiteral("Step")), m_apply(std::move(apply)), m_revert(std::move(revert))
    {
    }
    void apply() override { m_apply(); }
    void revert() override { m_revert(); }

private:
    std::function<void()> m_apply;
    std::function<void()> m_revert;
};

// A project with timeline 3 (100 s long) and an empty usage index.
class TimelineTest : public command_test::CommandTest
{
protected:
    static constexpr Archive::ObjectId TIMELINE = 3;

    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([] {
            auto* timeline = new Timeline();
            timeline->setLength(100000);
            addNewObject(TIMELINE, timeline);
        });
    }

    // A group of the space, or of no space for -1; its id.
    static uint16_t addSpaceGroup(int32_t spaceId)
    {
        uint16_t id = 0;
        inContext([&] {
            auto group = Archive::create<Group>();
            if (spaceId >= 0)
                group->makeSpaceGroup(spaceId);
            id = uint16_t(group->objectId());
        });
        return id;
    }

    static int32_t newFrameArray()
    {
        int32_t id = -1;
        inContext([&] { id = int32_t(Archive::create<FrameArray>()->objectId()); });
        return id;
    }

    // Adds the element through the operation, in a committed context of its own.
    static uint32_t addElement(const TimelineEl& el, int32_t start, int32_t frameArrayId = -1,
                               const QString& name = QString(), Archive::ObjectId timelineId = TIMELINE)
    {
        uint32_t id = 0;
        inContext([&] {
            auto timeline = Archive::edit<Timeline>(timelineId);
            TimelineBuilder::Operations builds;
            id = PellixOperations::addTimelineElement(*timeline, el, start, start + 1000, 10, 20, -1, frameArrayId,
                                                      name, builds);
        });
        return id;
    }

    static Archive::ConstObjectPtr<Timeline> timeline() { return Archive::get<Timeline>(TIMELINE); }
    static QUuid frameArrayUuid(int32_t id)
    {
        return Archive::get<FrameArray>(Archive::ObjectId(id))->fileUuid(FrameArray::MAIN_FILE_SLOT);
    }
    static std::map<uint32_t, UsageIdSet> users(const FixOrGroupKey& key)
    {
        return UsageTracker::elementsByTarget(key.value());
    }
    static int32_t featureUses(int32_t feature)
    {
        const auto record = UsageTracker::committedRecord<GuiFeatureUsage>();
        const auto found = record->inUseCounts.find(feature);
        return found == record->inUseCounts.end() ? 0 : found->second;
    }
    static uint32_t timeItem(int32_t time, bool rebuild = false)
    {
        return (rebuild ? 0x50000000u : 0x20000000u) | uint32_t(time);
    }
    static uint32_t elementFrameItem(int32_t frameArrayId, uint32_t elementId)
    {
        return 0x30000000u | uint32_t(frameArrayId) << 16 | elementId;
    }
};

} // namespace timeline_test
