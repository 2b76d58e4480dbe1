/*
 * Adds and removes media clips through a MediaClipUndoData record that serves as both input and
 * result. The record supplies the folder and the wanted position, and receives the clip's id, its
 * stored handle and the position it had or took. createMediaClip goes through addMediaClip with an
 * initialiser, so the clip is filled before it enters the array. Neither of them consults
 * checkMediaCapacity; that check is a separate call.
 */
#include "ru_dev/operations/media_clip_operations.h"

#include <QCoreApplication>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "io/resource_manager.h"
#include "output/media_clip.h"
#include "project/object_folder.h"
#include "ru_dev/commands/command_refusal.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/existing_objects.h"

namespace PellixOperations {
namespace media_clip_operations_detail {

ObjectTag folderEntry(int32_t clipId)
{
    return ObjectTag{0, MediaClip::ARRAY_ID, Archive::ObjectId(clipId)};
}

} // namespace media_clip_operations_detail

// Defined here, where MediaClip is a complete type; the header only declares its name.
MediaClipUndoData::~MediaClipUndoData()
{
    values.clear();
    clip = Archive::ConstObjectPtr<MediaClip>();
}

bool checkMediaCapacity(uint64_t count)
{
    const uint64_t left = capacityLeft(MediaClip::ARRAY_ID);
    if (count <= left)
        return true;
    // The plural form takes an int, so a larger remainder is cut to INT32_MAX for the text. With 2
    // places left and 3 clips asked for, the message says 2; with none left, the other text is
    // used.
    const QString informative =
        left > 0 ? QCoreApplication::translate("PellixOperations",
                                               "You can only add %n more piece(s) of media in this project.", nullptr,
                                               left > uint64_t(INT32_MAX) ? INT32_MAX : int(left))
                 : QCoreApplication::translate("PellixOperations", "The limit has been reached.");
    return refuseWithMessage(
        QCoreApplication::translate("PellixOperations", "There is insufficient capacity to add this media."),
        informative);
}

void addMediaClip(MediaClipUndoData& record, const std::function<void(MediaClip&)>& initialiser)
{
    using namespace media_clip_operations_detail;
    auto clip = Archive::ObjectPtr<MediaClip>::fromNewObject(new MediaClip(), 0, 0);
    if (initialiser)
        initialiser(*clip);
    // Set after the initialiser, so the number holds whatever the initialiser did to the id, and
    // before the add, so the stored clip carries it.
    clip->id.setNumber(UsageTracker::nextMediaClipNumber());
    Archive::ObjectId clipId = Archive::INVALID_OBJECT;
    Archive::add(MediaClip::ARRAY_ID, clipId, clip);
    record.clipId = int32_t(clipId);
    record.clip = clip;
    // The folder comes after the array because its entry is built from the id that the add hands
    // out.
    auto folder = editExisting<ObjectFolder>(uint32_t(record.folderId));
    record.position = folder->addEntry(folderEntry(record.clipId), record.position);
    UsageTracker::setObjectFolder(record.clipId, record.folderId);
}

void createMediaClip(const QString& filePath, const QString& name, ResourceManager* resources,
                     MediaClipUndoData& record)
{
    addMediaClip(record, [&](MediaClip& clip) {
        if (!name.isEmpty())
            clip.id.setName(name);
        // Stays null without a resource table or when the import gives no id. The clip is created
        // all the same with its source path, and removeMediaClip then has no use to give up.
        QUuid uuid;
        if (resources) {
            uuid = resources->importFile(filePath);
            if (!uuid.isNull())
                resources->setResourceUse(uuid, ResourceUsage::MediaClips, true);
        }
        clip.mediaResource = uuid;
        clip.sourcePath = filePath;
    });
}

void removeMediaClip(MediaClipUndoData& record, ResourceManager* resources)
{
    using namespace media_clip_operations_detail;
    auto folder = editExisting<ObjectFolder>(uint32_t(record.folderId));
    record.position = folder->removeEntry(folderEntry(record.clipId));
    UsageTracker::removeObjectFolder(record.clipId);
    // Fetched before the array entry goes, since the removal and the release of the resource both
    // read from this handle. It replaces the handle kept at adding, so the record holds the clip
    // as it stood at removal.
    const auto clip = currentExisting<MediaClip>(uint32_t(record.clipId));
    record.clip = clip;
    Archive::remove(MediaClip::ARRAY_ID, clip);
    if (resources && !clip->mediaResource.isNull())
        resources->setResourceUse(clip->mediaResource, ResourceUsage::MediaClips, false);
}

} // namespace PellixOperations
