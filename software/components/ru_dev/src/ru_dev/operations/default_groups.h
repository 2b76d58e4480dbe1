#pragma once

#include <cstdint>
#include <exception>
#include <map>

#include <QtCore/QString>

#include "archive/object_ptr.h"
#include "groups/group.h"
#include "output/fix_or_group_key.h"
#include "output/fixture_model_key.h"
#include "ru_dev/operations/group_operations.h"
#include "ru_dev/operations/space_operations.h"

class Fixture;

// Groups that the fixture operations make: plain groups, and the default group of every
// fixture type used in the project (inside "All Fixtures", named after the type), which
// holds every fixture of that type. Everything runs inside the calling command's edit
// context and keeps the group number pool and the usage index in step there.
namespace PellixOperations {

struct FixtureDescription;

// What a new group is.
struct GroupDescription
{
    int32_t parentId = Group::ALL_GROUPS;
    // 0 takes the next free group number.
    uint32_t number = 0;
    QString name;
};

// The undo of a group removal: what puts the group back where it was.
struct GroupRemovalEntry
{
    int32_t groupId = -1;
    Archive::ConstObjectPtr<Group> removedGroup;
    // Parent group id to the position the group's key had there (-1 when it was not).
    std::map<uint32_t, int32_t> parentPositions;
    // Trigger action id to the group the action targeted.
    TriggerActionGroups actionTargets;
};

// A new plain group with empty members, appended to its parent. Inside "All Fixtures" it
// has no number; elsewhere it takes the requested number or the next free one.
int32_t createGroup(const GroupDescription& description);
// The same inside "All Groups".
int32_t createGroup(uint32_t number, const QString& name);
// The fixture-type group of the key, new, recorded as the type's default group and named
// "All <type name>".
Archive::ObjectPtr<Group> createDefaultGroup(FixtureModelKey fixtureModelKey);
// The type's default group, made when the project has none yet.
Archive::ObjectPtr<Group> defaultGroupFor(FixtureModelKey fixtureModelKey);

// Adds fixtures to the default group of one fixture type. When it ends, the timelines
// built from the group and from "All Fixtures" are queued: their frame arrays are renewed
// by a scope, rebuilt as they are by an assigner.
class DefaultGroupScope
{
public:
    DefaultGroupScope(FixtureModelKey fixtureModelKey, TimelineBuildMap& builds);
    // Ends the scope unless finish() did; when an exception is passing, the edit is being
    // aborted and nothing is queued.
    ~DefaultGroupScope() noexcept(false);
    DefaultGroupScope(const DefaultGroupScope&) = delete;
    DefaultGroupScope& operator=(const DefaultGroupScope&) = delete;

    // Takes the type's default group, made when missing.
    void setFixtureType(FixtureModelKey fixtureModelKey);
    // Appends the fixture's key (as the open context sees the fixture) and returns it; a
    // missing fixture adds nothing and gives a null key.
    FixOrGroupKey addFixture(Archive::ObjectId fixtureId);
    // An empty removal entry for the group.
    GroupRemovalEntry removalEntry() const;
    int32_t groupId() const { return m_groupId; }
    // Queues the timelines now; later calls do nothing.
    void finish();

protected:
    enum class Ending
    {
        InvalidateFrameArrays,
        QueueTimelineBuilds,
    };
    DefaultGroupScope(FixtureModelKey fixtureModelKey, TimelineBuildMap& builds, Ending ending);

private:
    TimelineBuildMap& m_builds;
    int32_t m_groupId = -1;
    Archive::ObjectPtr<Group> m_group;
    Ending m_ending;
    bool m_finished = false;
    int m_uncaughtExceptions = std::uncaught_exceptions();
};

// The scope for a batch of new fixtures of one description.
class DefaultGroupAssigner : public DefaultGroupScope
{
public:
    DefaultGroupAssigner(const FixtureDescription& description, TimelineBuildMap& builds);

    FixOrGroupKey add(Archive::ObjectId fixtureId) { return addFixture(fixtureId); }
    // The group record of the batch: the group id, an empty handle and empty maps.
    GroupRemovalEntry take() const { return removalEntry(); }
};

// One fixture into its type's default group (made when missing); the group's frame arrays
// and those of "All Fixtures" are renewed.
FixOrGroupKey addFixtureToDefaultGroup(const Fixture& fixture, TimelineBuildMap& builds);
// The same for a fixture being created, with the timelines of both groups queued for
// rebuilding; the key is also left in key.
FixOrGroupKey addToDefaultGroup(const Fixture& fixture, FixOrGroupKey& key, TimelineBuildMap& builds);

// Takes the group out of its parent and out of the project: its number or its fixture-type
// binding is given up, and the trigger actions that targeted it target no group.
GroupRemovalEntry removeGroup(int32_t groupId, int32_t parentId);
// Puts it all back; nothing for an entry without a group.
void restoreGroup(GroupRemovalEntry& entry);
// Exchanges the group targets of the listed actions with the map's values.
void swapActionGroupTargets(TriggerActionGroups& actions);

} // namespace PellixOperations
