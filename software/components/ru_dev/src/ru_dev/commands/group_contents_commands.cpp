#include "ru_dev/commands/group_contents_commands.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include "appengine/usage_bits.h"
#include "appengine/usage_tracker.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "framebuilding/timeline_builder.h"
#include "groups/group.h"
#include "output/kinet_power_supply.h"
#include "programming/timeline.h"
#include "ru_dev/commands/command_refusal.h"

namespace group_contents_detail {

constexpr int32_t GROUP_KIND = 5;

bool isEditableGroup(const Group& group)
{
    return group.isPlainGroup() || group.isSpaceGroup();
}

Archive::ObjectPtr<Group> openGroup(int32_t groupId)
{
    auto group = Archive::edit<Group>(Archive::ObjectId(groupId));
    if (!group)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, Archive::ObjectId(groupId), Group::ARRAY_ID);
    return group;
}

// A member group is used by the group that holds it.
void updateGroupKeyUsage(int32_t groupId, const FixOrGroupKey& key, bool add)
{
    if (key.kind() != FixOrGroupKey::Kind::Group)
        return;
    if (add)
        UsageTracker::addUsage(GROUP_KIND, key.objectId(), GROUP_KIND, groupId);
    else
        UsageTracker::removeUsage(GROUP_KIND, key.objectId(), GROUP_KIND, groupId);
}

// The timelines built from the group or from a group that holds it, and the pixel matrix
// of a space group, follow its new members.
void rebuildAfterMembershipChange(const Group& group, int32_t groupId, PellixOperations::TimelineBuildMap& builds)
{
    PellixOperations::rebuildGroupUsersWithAncestors(groupId, builds);
    if (group.isSpaceGroup())
        FixtureSamplerCache::onGroupChanged(groupId, builds);
}

int32_t lastFlagTimeOr1000(const Timeline& timeline)
{
    const auto& byTime = timeline.flags.get<TimelineMarkerIndex::ByTime>();
    return byTime.empty() ? 1000 : byTime.rbegin()->time;
}

} // namespace group_contents_detail

using namespace group_contents_detail;

// --- Insert ---------------------------------------------------------------------------

InsertKeysIntoGroupCommand::InsertKeysIntoGroupCommand(int32_t groupId, std::vector<FixOrGroupKey> keys,
                                                       int32_t position, QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("InsertKeysIntoGroupCommand", "Edit Group Contents"), parent),
      m_groupId(groupId),
      m_keys(std::move(keys)),
      m_position(position)
{
}

bool InsertKeysIntoGroupCommand::prepare()
{
    const auto group = Archive::get<Group>(Archive::ObjectId(m_groupId));
    if (!group || !isEditableGroup(*group))
        return false;
    std::vector<FixOrGroupKey> accepted;
    for (const FixOrGroupKey& key : m_keys) {
        // A key given twice goes in once.
        if (group->canAddKey(key) && std::find(accepted.begin(), accepted.end(), key) == accepted.end())
            accepted.push_back(key);
    }
    m_keys = std::move(accepted);
    return !m_keys.empty();
}

void InsertKeysIntoGroupCommand::apply()
{
    auto group = openGroup(m_groupId);
    int32_t position = m_position;
    for (const FixOrGroupKey& key : m_keys) {
        group->insertKey(key, position);
        if (position >= 0)
            ++position;
        updateGroupKeyUsage(m_groupId, key, true);
    }
    rebuildAfterMembershipChange(*group, m_groupId, m_builds);
}

void InsertKeysIntoGroupCommand::revert()
{
    auto group = openGroup(m_groupId);
    for (const FixOrGroupKey& key : m_keys) {
        group->removeKey(key);
        updateGroupKeyUsage(m_groupId, key, false);
    }
    rebuildAfterMembershipChange(*group, m_groupId, m_builds);
}

void InsertKeysIntoGroupCommand::afterEdit()
{
    TimelineBuilder::queueBuilds(m_builds);
}

// --- Remove ---------------------------------------------------------------------------

RemoveKeysFromGroupCommand::RemoveKeysFromGroupCommand(int32_t groupId, const std::vector<FixOrGroupKey>& keys,
                                                       QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("RemoveKeysFromGroupCommand", "Edit Group Contents"), parent),
      m_groupId(groupId)
{
    const auto group = Archive::get<Group>(Archive::ObjectId(groupId));
    if (!group || !isEditableGroup(*group))
        return;
    for (const FixOrGroupKey& key : keys) {
        const bool taken = std::any_of(m_removed.begin(), m_removed.end(),
                                       [&](const auto& entry) { return entry.first == key; });
        if (group->containsKey(key) && !taken)
            m_removed.emplace_back(key, -1);
    }
}

void RemoveKeysFromGroupCommand::apply()
{
    auto group = openGroup(m_groupId);
    std::vector<int32_t> positions;
    for (const auto& [key, former] : m_removed) {
        positions.push_back(group->removeKey(key));
        updateGroupKeyUsage(m_groupId, key, false);
    }
    rebuildAfterMembershipChange(*group, m_groupId, m_builds);
    // The positions are those of this run's removal; kept only once it is stored.
    whenCommitted([this, positions = std::move(positions)] {
        for (size_t i = 0; i < m_removed.size(); ++i)
            m_removed[i].second = positions[i];
    });
}

void RemoveKeysFromGroupCommand::revert()
{
    auto group = openGroup(m_groupId);
    for (auto it = m_removed.rbegin(); it != m_removed.rend(); ++it) {
        group->insertKey(it->first, it->second);
        updateGroupKeyUsage(m_groupId, it->first, true);
    }
    rebuildAfterMembershipChange(*group, m_groupId, m_builds);
}

void RemoveKeysFromGroupCommand::afterEdit()
{
    TimelineBuilder::queueBuilds(m_builds);
}

// --- Power-supply address -------------------------------------------------------------

SetKinetPowerSupplyAddressCommand::SetKinetPowerSupplyAddressCommand(uint32_t supplyId, uint32_t address)
    : ArchiveCommand(QObject::tr("Set Power Supply Address")), m_supplyId(supplyId), m_address(address)
{
}

bool SetKinetPowerSupplyAddressCommand::hasHostPart(uint32_t address)
{
    if (address == 0)
        return true;
    uint32_t hostMask = 0xFFFFFFFFu;
    if ((address & 0x80000000u) == 0)
        hostMask = 0x00FFFFFFu;
    else if ((address & 0xC0000000u) == 0x80000000u)
        hostMask = 0x0000FFFFu;
    else if ((address & 0xE0000000u) == 0xC0000000u)
        hostMask = 0x000000FFu;
    return (address & hostMask) != 0;
}

bool SetKinetPowerSupplyAddressCommand::prepare()
{
    const QString title = QObject::tr("Set Power Supply Address");
    if (!hasHostPart(m_address))
        return refuseWithTitledMessage(title, QObject::tr("The address must have a non-zero host ID."));
    const auto supply = Archive::get<KinetPowerSupply>(Archive::ObjectId(m_supplyId));
    if (!supply || supply->ipAddress() == m_address)
        return false;
    if (UsageTracker::isKinetPowerSupplyInUse(m_address))
        return refuseWithTitledMessage(
            title, QObject::tr("The address %1 is already used by another power supply in the project.")
                       .arg(KinetPowerSupply::ipAddressText(m_address)));
    return true;
}

void SetKinetPowerSupplyAddressCommand::swap()
{
    auto supply = Archive::edit<KinetPowerSupply>(Archive::ObjectId(m_supplyId));
    if (!supply)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, Archive::ObjectId(m_supplyId),
                                         KinetPowerSupply::ARRAY_ID);
    const uint32_t previous = supply->ipAddress();
    supply->setIpAddress(m_address);
    UsageTracker::updateKinetPowerSupply(int32_t(previous), int32_t(m_supplyId), false);
    UsageTracker::updateKinetPowerSupply(int32_t(m_address), int32_t(m_supplyId), true);
    whenCommitted([this, previous] { m_address = previous; });
}

// --- Timeline length ------------------------------------------------------------------

SetTimelineLengthCommand::SetTimelineLengthCommand(const bitvector& timelines, int32_t length, QUndoCommand* parent)
    : ArchiveCommand(QObject::tr("Set Timeline Length"), parent)
{
    UsageBits::forEachBit(timelines, [&](uint32_t timelineId) { enter(timelineId, length); });
}

SetTimelineLengthCommand::SetTimelineLengthCommand(uint32_t timelineId, int32_t length, QUndoCommand* parent)
    : ArchiveCommand(QObject::tr("Set Timeline Length"), parent)
{
    enter(timelineId, length);
}

void SetTimelineLengthCommand::enter(uint32_t timelineId, int32_t length)
{
    const auto timeline = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    if (!timeline || timeline->getLength() == length || length < lastFlagTimeOr1000(*timeline))
        return;
    m_lengths[timelineId] = length;
}

void SetTimelineLengthCommand::swap()
{
    std::map<uint32_t, int32_t> previous;
    for (const auto& [timelineId, length] : m_lengths) {
        auto timeline = Archive::edit<Timeline>(Archive::ObjectId(timelineId));
        if (!timeline)
            throw Archive::archive_exception(Archive::ErrorCode::FindError, Archive::ObjectId(timelineId),
                                             Timeline::ARRAY_ID);
        previous[timelineId] = PellixOperations::setTimelineLength(*timeline, length);
    }
    whenCommitted([this, previous = std::move(previous)]() mutable { m_lengths = std::move(previous); });
}
