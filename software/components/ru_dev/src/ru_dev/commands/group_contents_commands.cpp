#include "ru_dev/commands/group_contents_commands.h"

#include <algorithm>

#include <QtCore/QCoreApplication>

#include "appengine/usage_tracker.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "framebuilding/timeline_builder.h"
#include "groups/group.h"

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
