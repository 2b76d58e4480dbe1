/*
 * Makes, fills, removes and restores groups while keeping parent keys, group numbers, model
 * bindings and the usage index in step. Fixtures enter their default group through a
 * DefaultGroupScope: it finds or creates the group for the model key, appends fixture keys to it,
 * and on finish() passes the shared TimelineBuildMap on so that affected timelines are queued.
 * removeGroup gathers in a GroupRemovalEntry what restoreGroup later needs to reverse it.
 */
#include "ru_dev/operations/default_groups.h"

#include <QtCore/QObject>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "ru_dev/operations/fixture_operations.h"
#include "ru_dev/operations/frame_array_invalidation.h"
#include "ru_dev/operations/removed_objects.h"
#include "ru_dev/operations/timeline_operations.h"

namespace PellixOperations {
namespace default_groups_detail {

constexpr int32_t GROUP_KIND = 5;
constexpr int32_t ACTION_KIND = 18;

FixOrGroupKey keyOf(int32_t groupId)
{
    return FixOrGroupKey::group(uint16_t(groupId));
}

// Plain groups are the users of the groups among their members in the usage index, as
// activation records them; the built-in roots and type and space groups are not.
void addMemberUse(const Group& parent, int32_t groupId)
{
    if (parent.isPlainGroup())
        UsageTracker::addUsage(GROUP_KIND, groupId, GROUP_KIND, int32_t(parent.objectId()));
}

// Uses the same plain-group test as addMemberUse, so a use that was never recorded is not taken
// away.
void removeMemberUse(const Group& parent, int32_t groupId)
{
    if (parent.isPlainGroup())
        UsageTracker::removeUsage(GROUP_KIND, groupId, GROUP_KIND, int32_t(parent.objectId()));
}

// The member groups of a group, as the usage index keeps them for a plain group.
template <class F>
void forEachMemberGroup(const Group& group, F&& f)
{
    if (!group.isPlainGroup())
        return;
    for (const FixOrGroupKey& key : group.keys)
        if (key.kind() == FixOrGroupKey::Kind::Group)
            f(int32_t(key.objectId()));
}

// A model that the index does not know, or that the archive does not hold, still gives a name,
// with nothing in place of the type name, rather than an error.
QString defaultGroupName(FixtureModelKey fixtureModelKey)
{
    const int32_t typeId = UsageTracker::fixtureModelIdOfKey(fixtureModelKey.value());
    const auto type = typeId == -1 ? Archive::ConstObjectPtr<FixtureModel>()
                                   : Archive::getCurrent<FixtureModel>(Archive::ObjectId(typeId));
    if (!type)
        return QObject::tr("All %1").arg(QString());
    return QObject::tr("All %1").arg(Fixture::defaultName(*type));
}

} // namespace default_groups_detail

int32_t createGroup(const GroupDescription& description)
{
    using namespace default_groups_detail;
    auto group = Archive::ObjectPtr<Group>::fromNewObject(new Group(), 0, 0);
    uint32_t number = 0;
    // The number stays 0 under All Fixtures, whatever the description asks for. Elsewhere 0 means
    // allocate and another value is claimed: 12 under All Groups claims 12, while 12 under All
    // Fixtures is ignored.
    if (description.parentId != Group::ALL_FIXTURES) {
        if (description.number != 0) {
            number = description.number;
            UsageTracker::claimNumber(GROUP_KIND, number, true, -1);
        } else {
            number = UsageTracker::allocateNumber(GROUP_KIND, -1);
        }
    }
    group->userId.setNumber(int32_t(number));
    group->userId.setName(description.name);
    Archive::ObjectId groupId = Archive::INVALID_OBJECT;
    Archive::add(GROUP_KIND, groupId, group);
    // The parent's key needs the id that add has just filled in. Position -1 appends. When the
    // parent does not exist, the group is still stored but no group receives its key.
    if (auto parent = Archive::edit<Group>(Archive::ObjectId(description.parentId))) {
        parent->insertKey(keyOf(int32_t(groupId)), -1);
        addMemberUse(*parent, int32_t(groupId));
    }
    return int32_t(groupId);
}

int32_t createGroup(uint32_t number, const QString& name)
{
    return createGroup(GroupDescription{Group::ALL_GROUPS, number, name});
}

Archive::ObjectPtr<Group> createDefaultGroup(FixtureModelKey fixtureModelKey)
{
    using namespace default_groups_detail;
    const int32_t groupId = createGroup(GroupDescription{Group::ALL_FIXTURES, 0, QString()});
    auto group = Archive::edit<Group>(Archive::ObjectId(groupId));
    group->setFixtureModelKey(fixtureModelKey);
    // Recorded so that the next defaultGroupFor with this key finds the group instead of making a
    // second one.
    UsageTracker::updateModelGroup(fixtureModelKey.value(), groupId);
    group->userId.setName(defaultGroupName(fixtureModelKey));
    return group;
}

Archive::ObjectPtr<Group> defaultGroupFor(FixtureModelKey fixtureModelKey)
{
    const int32_t groupId = UsageTracker::groupForFixtureModel(fixtureModelKey.value());
    if (groupId != -1)
        if (auto group = Archive::edit<Group>(Archive::ObjectId(groupId)))
            return group;
    // Reached when the index has no group for the model, and also when the group it names cannot
    // be opened.
    return createDefaultGroup(fixtureModelKey);
}

DefaultGroupScope::DefaultGroupScope(FixtureModelKey fixtureModelKey, TimelineBuildMap& builds)
    : DefaultGroupScope(fixtureModelKey, builds, Ending::InvalidateFrameArrays)
{
}

DefaultGroupScope::DefaultGroupScope(FixtureModelKey fixtureModelKey, TimelineBuildMap& builds, Ending ending)
    : m_builds(builds), m_ending(ending)
{
    setFixtureType(fixtureModelKey);
}

// Compares with the exception count taken at construction, not with zero. Built at 0 and unwound
// at 1, the scope queues nothing; built and destroyed at 1, inside another exception's cleanup, it
// still finishes. An error thrown by finish() may leave the destructor, which would end the
// program without noexcept(false).
DefaultGroupScope::~DefaultGroupScope() noexcept(false)
{
    if (std::uncaught_exceptions() <= m_uncaughtExceptions)
        finish();
}

// Replaces the handle and the id together: addFixture writes through the handle while finish()
// works from the id, so the two must name the same group.
void DefaultGroupScope::setFixtureType(FixtureModelKey fixtureModelKey)
{
    m_group = defaultGroupFor(fixtureModelKey);
    m_groupId = int32_t(m_group->objectId());
}

FixOrGroupKey DefaultGroupScope::addFixture(Archive::ObjectId fixtureId)
{
    const auto fixture = Archive::getCurrent<Fixture>(fixtureId);
    if (!fixture)
        return FixOrGroupKey();
    const FixOrGroupKey key = fixture->makeKey();
    m_group->insertKey(key, -1);
    return key;
}

GroupRemovalEntry DefaultGroupScope::removalEntry() const
{
    GroupRemovalEntry entry;
    entry.groupId = m_groupId;
    return entry;
}

void DefaultGroupScope::finish()
{
    using namespace default_groups_detail;
    if (m_finished)
        return;
    // Set before the work, so that a finish() that throws part way is not run a second time by the
    // destructor.
    m_finished = true;
    if (m_ending == Ending::InvalidateFrameArrays) {
        invalidateGroupFrameArrays(m_groupId, m_builds);
        return;
    }
    // The default group lies inside All Fixtures, so new keys affect timelines built from either
    // of them and both have to be queued.
    addKeyTimelineBuilds(keyOf(m_groupId), m_builds, false);
    addKeyTimelineBuilds(keyOf(Group::ALL_FIXTURES), m_builds, false);
}

DefaultGroupAssigner::DefaultGroupAssigner(const FixtureDescription& description, TimelineBuildMap& builds)
    : DefaultGroupScope(description.fixtureModelKey, builds, Ending::QueueTimelineBuilds)
{
}

namespace default_groups_detail {

// A fixture whose model is missing gives a default-constructed key instead of failing.
FixtureModelKey typeKeyOf(const Fixture& fixture)
{
    const auto type = Archive::getCurrent<FixtureModel>(fixture.fixtureType);
    return type ? type->spec.key : FixtureModelKey();
}

} // namespace default_groups_detail

FixOrGroupKey addFixtureToDefaultGroup(const Fixture& fixture, TimelineBuildMap& builds)
{
    DefaultGroupScope scope(default_groups_detail::typeKeyOf(fixture), builds);
    // The scope looks the fixture up again by id, so the fixture must already be in the archive
    // when this is called; otherwise the returned key is null.
    const FixOrGroupKey key = scope.addFixture(fixture.objectId());
    scope.finish();
    return key;
}

FixOrGroupKey addToDefaultGroup(const Fixture& fixture, FixOrGroupKey& key, TimelineBuildMap& builds)
{
    FixtureDescription description;
    description.fixtureModelKey = default_groups_detail::typeKeyOf(fixture);
    DefaultGroupAssigner assigner(description, builds);
    key = assigner.add(fixture.objectId());
    assigner.finish();
    return key;
}

// Works from the outside in: the parent's key and its position, then the group itself, its number
// or model binding, the uses of its member groups, and last the actions that target it. If the
// group does not exist, the entry keeps no handle and restoreGroup ignores it.
GroupRemovalEntry removeGroup(int32_t groupId, int32_t parentId)
{
    using namespace default_groups_detail;
    GroupRemovalEntry entry;
    entry.groupId = groupId;
    if (auto parent = Archive::edit<Group>(Archive::ObjectId(parentId))) {
        entry.parentPositions[uint32_t(parentId)] = parent->removeKey(keyOf(groupId));
        removeMemberUse(*parent, groupId);
    } else {
        entry.parentPositions[uint32_t(parentId)] = -1;
    }

    const auto group = Archive::getCurrent<Group>(Archive::ObjectId(groupId));
    if (!group)
        return entry;
    entry.removedGroup = group;
    Archive::remove(GROUP_KIND, group);
    if (group->kind() == GroupKind::FixtureType)
        UsageTracker::removeModelGroup(group->fixtureModelKey().value());
    else
        UsageTracker::releaseNumber(GROUP_KIND, uint32_t(group->userId.number()), -1);
    // The member groups stay in the project; only the record that this group uses them goes, so
    // that they do not keep a user that is gone.
    forEachMemberGroup(*group, [&](int32_t member) {
        UsageTracker::removeUsage(GROUP_KIND, member, GROUP_KIND, groupId);
    });

    // The map goes into the swap with -1 for each action and comes back with the former targets.
    // Action 12 aimed at group 7 goes in as 12 to -1 and comes out as 12 to 7, ready for
    // restoreGroup to swap again.
    for (const uint32_t actionId : UsageTracker::usersOf(GROUP_KIND, groupId, ACTION_KIND))
        entry.actionTargets[actionId] = -1;
    if (!entry.actionTargets.empty())
        swapActionGroupTargets(entry.actionTargets);
    return entry;
}

void restoreGroup(GroupRemovalEntry& entry)
{
    using namespace default_groups_detail;
    if (!entry.removedGroup)
        return;
    const Archive::ConstObjectPtr<Group> group = entry.removedGroup;
    // The group has to exist again before the parent's key and the actions point at it.
    restoreRemoved(group);
    if (group->kind() == GroupKind::FixtureType)
        UsageTracker::updateModelGroup(group->fixtureModelKey().value(), entry.groupId);
    else
        UsageTracker::claimNumber(GROUP_KIND, uint32_t(group->userId.number()), false, -1);
    forEachMemberGroup(*group, [&](int32_t member) {
        UsageTracker::addUsage(GROUP_KIND, member, GROUP_KIND, entry.groupId);
    });
    // With the handle emptied, a second call with the same entry does nothing.
    entry.removedGroup = Archive::ConstObjectPtr<Group>();

    // An entry from removeGroup has exactly one parent, while one from removalEntry() has none and
    // skips this step. The key returns to its recorded position, and -1 appends it.
    if (entry.parentPositions.size() == 1) {
        const auto& [parentId, position] = *entry.parentPositions.begin();
        if (auto parent = Archive::edit<Group>(Archive::ObjectId(parentId))) {
            parent->insertKey(keyOf(entry.groupId), position);
            addMemberUse(*parent, entry.groupId);
        }
    }
    if (!entry.actionTargets.empty())
        swapActionGroupTargets(entry.actionTargets);
}

void swapActionGroupTargets(TriggerActionGroups& actions)
{
    swapTriggerActionGroups(actions);
}

} // namespace PellixOperations
