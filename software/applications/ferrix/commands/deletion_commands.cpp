#include "commands/deletion_commands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "commands/engine_idle_wait.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "framebuilding/timeline_builder.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "naming/object_names.h"
#include "output/media_clip.h"
#include "patch/patch_cache.h"
#include "project/object_folder.h"
#include "project/preset_template_state.h"
#include "ru_dev/operations/fixture_deletion.h"
#include "ru_dev/operations/media_clip_operations.h"
#include "ru_dev/operations/patch_operations.h"
#include "ru_dev/operations/resource_table.h"
#include "ru_dev/operations/timeline_operations.h"

namespace deletion_commands_detail {

constexpr size_t INSTANCE_BITS = 4000;
constexpr size_t SPACE_BITS = 30;

// The first folder that lists the clip; folder 0, where new clips go, when none does.
int32_t folderOfClip(Archive::ObjectId clipId)
{
    const ObjectTag entry{0, MediaClip::ARRAY_ID, clipId};
    for (auto it = Archive::iterateCurrent<ObjectFolder>(); it.advance();)
        if (it->entries.contains(entry))
            return int32_t(it.current().objectId());
    return 0;
}

// Whether a clip other than the given one plays the resource, as the open edit sees it.
bool otherClipUses(const QUuid& resource, Archive::ObjectId clipId)
{
    for (auto it = Archive::iterateCurrent<MediaClip>(); it.advance();)
        if (it.current().objectId() != clipId && it->mediaResource == resource)
            return true;
    return false;
}

} // namespace deletion_commands_detail

// --- Delete fixtures -------------------------------------------------------------------------

DeleteFixturesCommand::DeleteFixturesCommand(const bitvector& fixtures, const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Delete Fixtures"), editing),
      m_fixtures(fixtures),
      m_instances(deletion_commands_detail::INSTANCE_BITS),
      m_spaces(deletion_commands_detail::SPACE_BITS)
{
}

bool DeleteFixturesCommand::prepare()
{
    if (m_fixtures.none())
        return false;
    UsageTracker::addInstancesOfFixtures(m_fixtures, m_instances);
    for (size_t id = m_fixtures.find_first(); id != bitvector::npos; id = m_fixtures.find_next(id)) {
        // The set holds the first 30 spaces, as many as a project can have.
        const int32_t spaceId = UsageTracker::spaceOfFixture(int32_t(id));
        if (spaceId >= 0 && size_t(spaceId) < m_spaces.size())
            m_spaces.set(size_t(spaceId));
    }
    if (ZelvoSelectionManager* selection = editing().selectionManager()) {
        selection->lock();
        selection->selectFixtures(m_fixtures, SelectionManager::Deselect);
        selection->selectFixtureInstances(m_instances, SelectionManager::Deselect);
        selection->unlock();
    }
    return true;
}

void DeleteFixturesCommand::deleteFixtures()
{
    PellixOperations::removePatch(PatchCache::instance()->index().selectFixtures(m_fixtures), m_builds);
    // The held snapshot undoes the deletion; its record is not kept.
    PellixOperations::FixtureDeletion deletion;
    PellixOperations::deleteFixturesAndInstances(deletion, m_fixtures, m_instances, nullptr, m_builds);
    m_instances = bitvector(deletion_commands_detail::INSTANCE_BITS);
    PellixOperations::addSpacesTimelineBuilds(m_spaces, m_builds);
}

void DeleteFixturesCommand::run()
{
    m_snapshot.run(*this, [this] { deleteFixtures(); });
    m_queuedBuilds = m_builds;
    FixtureSamplerCache::onSpacesAndAncestorsChanged(m_spaces, m_queuedBuilds);
}

void DeleteFixturesCommand::afterEdit()
{
    queueTimelineBuilds(m_queuedBuilds);
    m_queuedBuilds.clear();
}

// --- Delete media clips ----------------------------------------------------------------------

DeleteMediaClipsCommand::DeleteMediaClipsCommand(const bitvector& clips, const EditingContext& editing)
    : ZelvoUndoCommand(QCoreApplication::translate("DeleteMediaClipsCommand", "Delete Media"), editing), m_clips(clips)
{
}

bool DeleteMediaClipsCommand::leaveOutClipsInUse()
{
    bitvector inUse(m_clips.size());
    for (size_t id = m_clips.find_first(); id != bitvector::npos; id = m_clips.find_next(id))
        if (!UsageTracker::elementsUsingMediaClip(int32_t(id)).empty())
            inUse.set(id);
    if (inUse.none())
        return true;
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(text());
    if (inUse == m_clips) {
        box.setText(m_clips.count() == 1
                        ? QCoreApplication::translate("DeleteMediaClipsCommand", "%1 is in use and cannot be deleted.")
                              .arg(ObjectNames::mediaClipName(Archive::ObjectId(m_clips.find_first())))
                        : QCoreApplication::translate("DeleteMediaClipsCommand",
                                                      "All of the selected media is in use and cannot be deleted."));
        box.setStandardButtons(QMessageBox::Ok);
        Korvel::execMessageBox(box);
        return false;
    }
    box.setText(QCoreApplication::translate("DeleteMediaClipsCommand",
                                            "Some of the selected media is in use and cannot be deleted.\nDo you want "
                                            "to delete the unused media?"));
    QPushButton* deleteUnused = box.addButton(
        QCoreApplication::translate("DeleteMediaClipsCommand", "Delete unused media"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    Korvel::execMessageBox(box);
    if (box.clickedButton() != deleteUnused)
        return false;
    m_clips -= inUse;
    return true;
}

bool DeleteMediaClipsCommand::prepare()
{
    if (m_clips.none() || !leaveOutClipsInUse())
        return false;
    if (TimelineBuilder::pendingCount() == 0)
        return true;
    // A build may still read one of the clips. Waiting here would run the event loop, and
    // with it other commands, inside this push: the deletion is pushed again once the
    // builder is idle, with the clips the user agreed to, and checked again then.
    // Tied to the state machine, which lives as long as the rest of the editing context.
    const EditingContext context = editing();
    runWhenEngineIdle(context.stateMachine(), [context, clips = m_clips] {
        if (UndoManager* undo = context.undoManager())
            undo->push(new DeleteMediaClipsCommand(clips, context));
    });
    return false;
}

void DeleteMediaClipsCommand::beforeEdit()
{
    if (undoFollows())
        return;
    if (ZelvoSelectionManager* selection = editing().selectionManager())
        selection->selectMediaClips(m_clips, SelectionManager::Deselect);
}

void DeleteMediaClipsCommand::deleteClips()
{
    using namespace deletion_commands_detail;
    Archive::ObjectPtr<Archive::ObjectBase> resourceHolder;
    ResourceManager* resources = PellixOperations::editResourceTable(resourceHolder);
    auto templates = Archive::edit<PresetTemplateState>(PresetTemplateState::OBJECT_ID);
    for (size_t id = m_clips.find_first(); id != bitvector::npos; id = m_clips.find_next(id)) {
        const auto clip = Archive::getCurrent<MediaClip>(Archive::ObjectId(id));
        if (!clip)
            continue;
        PellixOperations::MediaClipUndoData record;
        record.clipId = int32_t(id);
        record.folderId = folderOfClip(Archive::ObjectId(id));
        PellixOperations::removeMediaClip(record, resources);
        // Clips of one file share its template; it goes with the last of them.
        if (templates && !otherClipUses(clip->mediaResource, Archive::ObjectId(id)))
            templates->templateNumbers.erase(clip->mediaResource);
    }
}

void DeleteMediaClipsCommand::run()
{
    m_snapshot.run(*this, [this] { deleteClips(); });
}
