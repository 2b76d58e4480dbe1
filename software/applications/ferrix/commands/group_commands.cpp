/*
 * Creates and deletes the groups of a space as undoable steps. For creation, prepare settles the
 * space and checks the limits before anything changes; for deletion, the constructor has already
 * gathered what goes. Both apply methods pass their edit to the snapshot's run, and since revert
 * calls apply as well, undo and redo take the same path. Ids of new objects reach the members only
 * through whenCommitted, and the hooks before and after the edit use them for the selection.
 * Timeline builds gathered on the way are queued last.
 */
#include "commands/group_commands.h"

#include <QtCore/QCoreApplication>

#include "appengine/usage_bits.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "groups/group.h"
#include "output/fixture.h"
#include "ru_dev/commands/command_refusal.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/default_groups.h"
#include "ru_dev/operations/fixture_samplers.h"
#include "ru_dev/operations/fixture_cleanup.h"
#include "ru_dev/operations/space_colours.h"
#include "ru_dev/operations/space_operations.h"
#include "ru_dev/operations/station_operations.h"

namespace group_commands_detail {

constexpr size_t PIXEL_MATRIX_BITS = 1830;
constexpr int32_t GROUP_SOURCE = 5;

QString createText(const char* text)
{
    return QCoreApplication::translate("CreateGroupCommand", text);
}

void selectGroups(const EditingContext& editing, const bitvector& groups, SelectionManager::SelectFlags flags)
{
    if (ZelvoSelectionManager* selection = editing.selectionManager())
        selection->selectGroups(groups, flags);
}

// A negative or too large id gives an empty mask, so a command that has no group yet can pass its
// -1 and nothing is selected or deselected.
bitvector groupBit(int32_t groupId)
{
    bitvector groups(PellixOperations::GROUP_MASK_BITS);
    if (groupId >= 0 && size_t(groupId) < groups.size())
        groups.set(size_t(groupId));
    return groups;
}

// The one space all the fixtures are placed in; -1 when they have none or several.
int32_t commonSpaceOf(const bitvector& fixtures, int32_t fallback)
{
    // This is how an empty group keeps the space it was constructed with. The other constructor
    // leaves the fallback at -1, so an empty selection makes prepare fail.
    if (fixtures.none())
        return fallback;
    // -2 means no fixture has been looked at yet. It must differ from -1, the answer for an
    // unplaced fixture: spaces 3, 3 give 3, spaces 3, 5 give -1, and -1 followed by 3 also gives
    // -1.
    int32_t common = -2;
    for (size_t id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id)) {
        const int32_t space = UsageTracker::spaceOfFixture(int32_t(id));
        if (common != -2 && space != common)
            return -1;
        common = space;
    }
    return common;
}

} // namespace group_commands_detail


// --- Create -------------------------------------------------------------------------------

CreateGroupCommand::CreateGroupCommand(const bitvector& fixtures, const EditingContext& editing,
                                       uint32_t& nextSpaceColour)
    : ZelvoUndoCommand(group_commands_detail::createText("Create Group from Selection"), editing),
      m_nextSpaceColour(&nextSpaceColour),
      m_fixtures(fixtures)
{
}

// Both constructors keep the address of nextSpaceColour, so the counter must outlive the command.
CreateGroupCommand::CreateGroupCommand(int32_t spaceId, const EditingContext& editing, uint32_t& nextSpaceColour)
    // Named in full: in a unity batch another file brings in a constant of the same name.
    : ZelvoUndoCommand(group_commands_detail::createText("Create Empty Group"), editing),
      m_nextSpaceColour(&nextSpaceColour),
      m_fixtures(PellixOperations::FIXTURE_SET_BITS),
      m_spaceId(spaceId)
{
}

bool CreateGroupCommand::prepare()
{
    m_spaceId = group_commands_detail::commonSpaceOf(m_fixtures, m_spaceId);
    // No common space ends the command without a message; only the two capacity limits below are
    // explained to the user.
    if (m_spaceId < 0)
        return false;
    // With 59 groups in the space one more is accepted, with 60 it is refused.
    if (FixtureSamplerCache::groupsOfSpace(m_spaceId).count() >= size_t(MAX_GROUPS_PER_SPACE))
        return refuseWithMessage(
            group_commands_detail::createText("There is insufficient capacity to add any more groups to this space."),
            group_commands_detail::createText("You can only add %1 groups to a space.").arg(MAX_GROUPS_PER_SPACE));
    if (!PellixOperations::hasCapacity(Group::ARRAY_ID, 1))
        return refuseWithMessage(group_commands_detail::createText("There is insufficient capacity to add any more groups."));
    return true;
}

void CreateGroupCommand::create()
{
    const int32_t groupId = PellixOperations::createGroup(0, QString());
    auto group = Archive::edit<Group>(Archive::ObjectId(groupId));
    if (!group)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, Archive::ObjectId(groupId), Group::ARRAY_ID);
    std::vector<FixOrGroupKey> keys;
    // Fixtures that can no longer be fetched are passed over, so the group may hold fewer keys
    // than the set has bits.
    UsageBits::forEachBit(m_fixtures, [&](uint32_t fixtureId) {
        if (const auto fixture = Archive::getCurrent<Fixture>(Archive::ObjectId(fixtureId)))
            keys.push_back(fixture->makeKey());
    });
    group->keys = std::move(keys);
    group->makeSpaceGroup(m_spaceId);
    group->colour = PellixOperations::nextSpaceColour(*m_nextSpaceColour, m_spaceId);

    const uint32_t matrixId = PellixOperations::createSampledPixelMatrix();
    group->setPixelMatrixId(int32_t(matrixId));
    // The sampler goes by the id of its pixel matrix. Deletion relies on this too, using one set
    // of ids for both.
    UsageTracker::setSamplerSource(int32_t(matrixId), SamplerSource{group_commands_detail::GROUP_SOURCE, groupId});
    FixtureSamplerCache::onGroupChanged(groupId, m_builds);
    // The ids are captured by value because the locals are gone when the callback runs. Until then
    // the members stay -1, which the other methods read as no group.
    whenCommitted([this, groupId, matrixId] {
        m_groupId = groupId;
        m_pixelMatrixId = int32_t(matrixId);
    });
}

void CreateGroupCommand::apply()
{
    // A redo brings back a matrix id that was in use before, so what the cache holds for it is
    // dropped before the snapshot runs. On the first run the id is still -1.
    if (state() == Redone && m_pixelMatrixId >= 0)
        FixtureSamplerCache::invalidate(m_pixelMatrixId);
    m_snapshot.run(*this, [this] { create(); });
}

void CreateGroupCommand::beforeEdit()
{
    // The undo takes the group away, so it leaves the selection while its id still names
    // something.
    if (undoFollows())
        group_commands_detail::selectGroups(editing(), group_commands_detail::groupBit(m_groupId),
                                            SelectionManager::Deselect);
}

void CreateGroupCommand::afterEdit()
{
    // Selecting and announcing belong to the first run; a redo does neither. The builds below are
    // queued after every run, undo included.
    if (isFirstRun() && m_groupId >= 0) {
        group_commands_detail::selectGroups(editing(), group_commands_detail::groupBit(m_groupId),
                                            SelectionManager::SelectExclusive);
        announceCreated(Group::ARRAY_ID, Archive::ObjectId(m_groupId));
    }
    queueTimelineBuilds(m_builds);
}

// --- Delete -------------------------------------------------------------------------------

DeleteGroupsCommand::DeleteGroupsCommand(const bitvector& groups, const EditingContext& editing)
    : ZelvoUndoCommand(QCoreApplication::translate("DeleteGroupsCommand", "Delete Groups"), editing),
      m_groups(PellixOperations::GROUP_MASK_BITS),
      m_pixelMatrices(group_commands_detail::PIXEL_MATRIX_BITS)
{
    // The matrix ids are collected now, while the groups can still be read. If no space group is
    // found, m_removals stays empty and prepare returns false.
    UsageBits::forEachBit(groups, [&](uint32_t groupId) {
        const auto group = Archive::get<Group>(Archive::ObjectId(groupId));
        if (!group || !group->isSpaceGroup())
            return;
        PellixOperations::GroupRemoval removal;
        removal.groupId = int32_t(groupId);
        m_removals.push_back(std::move(removal));
        if (groupId < m_groups.size())
            m_groups.set(groupId);
        const int32_t matrixId = group->pixelMatrixId();
        if (matrixId >= 0 && size_t(matrixId) < m_pixelMatrices.size())
            m_pixelMatrices.set(size_t(matrixId));
    });
}

void DeleteGroupsCommand::apply()
{
    m_snapshot.run(*this, [this] {
        // These entries are dropped when the edit ends, since undo does not use them.
        PellixOperations::TimelineUndoEntries timelineUndo;
        PellixOperations::removeGroups(m_removals, timelineUndo, m_builds);
        PellixOperations::deletePixelMatrices(m_pixelMatrices);
        PellixOperations::deleteFixtureSamplers(m_pixelMatrices);
        // A deleted sampler has no source any more.
        UsageBits::forEachBit(m_pixelMatrices,
                              [](uint32_t samplerId) { UsageTracker::setSamplerSource(int32_t(samplerId), {}); });
        PellixOperations::removeGroupsFromStations(m_groups, PellixOperations::touchStationsExcept({}));
        // The snapshot alone undoes and redoes the step from now on.
        whenCommitted([this] { m_removals.clear(); });
    });
}

void DeleteGroupsCommand::beforeEdit()
{
    // Runs ahead of the first deletion and of each redo. After an undo the groups are back but are
    // not selected again.
    if (!undoFollows())
        group_commands_detail::selectGroups(editing(), m_groups, SelectionManager::Deselect);
}

void DeleteGroupsCommand::afterEdit()
{
    queueTimelineBuilds(m_builds);
}
