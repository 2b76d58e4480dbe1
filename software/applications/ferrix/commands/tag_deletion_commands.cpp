/*
 * Deletes tags, or whole tag sets, together with what depends on them. In both commands prepare
 * checks that the objects still exist, and apply runs the edit inside an UndoSnapshot. revert
 * calls apply again: the first run computes the edit, and later runs swap in the state that the
 * run before replaced.
 */
#include "commands/tag_deletion_commands.h"

#include <QtCore/QCoreApplication>

#include "appengine/usage_bits.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "ru_dev/commands/tag_commands.h"
#include "ru_dev/operations/binding_operations.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/schedule_builder.h"
#include "ru_dev/operations/tag_operations.h"
#include "tags/tag.h"
#include "tags/tag_set.h"

namespace tag_deletion_commands_detail {

// A set keeps at least this many tags.
constexpr int MIN_TAGS_LEFT = 2;

// Whether every id of the set names a committed object of class T.
template <class T>
bool allExist(const bitvector& ids)
{
    // An empty set gives true, so a caller that must not accept one has to test for it, as
    // DeleteTagsCommand::prepare does.
    bool all = true;
    UsageBits::forEachBit(ids, [&](uint32_t id) { all = all && Archive::get<T>(Archive::ObjectId(id)); });
    return all;
}

bool contains(const bitvector& set, Archive::ObjectId id)
{
    // An id beyond the end of the bitvector counts as not contained; the size test keeps test()
    // within range.
    return id < set.size() && set.test(id);
}

} // namespace tag_deletion_commands_detail

using namespace tag_deletion_commands_detail;

// --- Tags ---------------------------------------------------------------------------------

DeleteTagsCommand::DeleteTagsCommand(const bitvector& tags, const EditingContext& editing)
    : ZelvoUndoCommand(QCoreApplication::translate("DeleteTagsCommand", "Delete Tags"), editing), m_tags(tags)
{
}

bool DeleteTagsCommand::prepare()
{
    if (m_tags.none())
        return false;
    if (!allExist<Tag>(m_tags))
        return refuseGoneTag(text());
    // The first tag decides the set for the whole command, so all the tags must come from one set.
    // The none() test above guarantees that there is a first bit.
    const int32_t tagSetId = UsageTracker::tagSetOfTag(int32_t(m_tags.find_first()));
    const auto tagSet = Archive::get<TagSet>(Archive::ObjectId(tagSetId));
    if (tagSetId < 0 || !tagSet)
        return false;
    // Both counts become int before the subtraction, since an unsigned difference would wrap to a
    // huge number instead of going negative. With 5 tags in the set, deleting 3 leaves 2 and
    // passes; deleting 4 leaves 1 and is refused.
    return int(tagSet->tags.size()) - int(m_tags.count()) >= MIN_TAGS_LEFT;
}

void DeleteTagsCommand::apply()
{
    m_snapshot.run(*this, [this] {
        // The set id and the question whether the default goes are settled first, because both are
        // read through tags that the next steps delete.
        const int32_t tagSetId = UsageTracker::tagSetOfTag(int32_t(m_tags.find_first()));
        const auto before = PellixOperations::currentExisting<TagSet>(uint32_t(tagSetId));
        const bool defaultDeleted = contains(m_tags, before->defaultTag());
        UsageBits::forEachBit(m_tags, [](uint32_t tagId) { PellixOperations::deleteTag(Archive::ObjectId(tagId)); });
        PellixOperations::removeTagsFromBindings(m_tags);
        if (defaultDeleted) {
            // The set is fetched again after the deletion, since its default is now another tag,
            // or INVALID_OBJECT, in which case no events are deleted.
            const Archive::ObjectId newDefault =
                PellixOperations::currentExisting<TagSet>(uint32_t(tagSetId))->defaultTag();
            if (newDefault != Archive::INVALID_OBJECT)
                PellixOperations::deleteEventsOfTag(newDefault);
        }
        // The rebuild comes last so that it works from the final tags, bindings and events.
        ScheduleBuilder(Archive::CURRENT_DATABASE).rebuildTagSetSchedule(Archive::ObjectId(tagSetId));
    });
}

// --- Tag sets -----------------------------------------------------------------------------

DeleteTagSetCommand::DeleteTagSetCommand(const bitvector& tagSets, const EditingContext& editing)
    : ZelvoUndoCommand(QCoreApplication::translate("DeleteTagSetCommand", "Delete Tags"), editing),
      m_tagSets(tagSets)
{
}

bool DeleteTagSetCommand::prepare()
{
    // When a set is gone, the result of refuseGoneTagSet becomes the answer of prepare.
    return allExist<TagSet>(m_tagSets) || refuseGoneTagSet(text());
}

void DeleteTagSetCommand::apply()
{
    m_snapshot.run(*this, [this] {
        UsageBits::forEachBit(m_tagSets,
                              [](uint32_t tagSetId) { PellixOperations::deleteTagSet(Archive::ObjectId(tagSetId)); });
    });
}
