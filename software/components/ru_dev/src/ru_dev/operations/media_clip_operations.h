#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include <QtCore/QString>

#include "archive/object_ptr.h"

class MediaClip;
class ResourceManager;

// Media clips (array 7): each names a video or image file that the project holds as a
// resource, and sits in an object folder (array 28) that the media browser shows. Inside
// the calling command's edit context.
namespace PellixOperations {

// The base of the undo records that operations fill for their commands.
struct UndoData
{
    virtual ~UndoData() = default;
};

// What puts one clip back: its id and stored version, and where its folder listed it.
struct MediaClipUndoData : UndoData
{
    ~MediaClipUndoData() override;

    int32_t clipId = -1;
    Archive::ConstObjectPtr<MediaClip> clip;
    // The ObjectFolder that holds the clip; the commands choose it.
    int32_t folderId = -1;
    // The clip's place in the folder; -1 appends.
    int32_t position = -1;
    // Left to the commands.
    std::map<uint32_t, uint32_t> values;
};

// Whether n more clips fit; otherwise the user is told in a message box and the answer is
// false.
bool checkMediaCapacity(uint64_t count);

// A new clip, numbered on from the last clip number ever given, added to array 7 and to
// the record's folder at the record's position. The initialiser (when set) fills the clip
// before it is stored. The record receives the clip's id, handle and folder position.
void addMediaClip(MediaClipUndoData& record, const std::function<void(MediaClip&)>& initialiser);
// A clip for the file: registered with the resource table (one resource for equal files)
// when a table is given, named when the name is not empty.
void createMediaClip(const QString& filePath, const QString& name, ResourceManager* resources,
                     MediaClipUndoData& record);
// Takes the record's clip out of its folder (keeping the position it had, -1 when the
// folder did not list it) and out of array 7 (keeping its handle), and gives up its use
// of its resource.
void removeMediaClip(MediaClipUndoData& record, ResourceManager* resources);

} // namespace PellixOperations
