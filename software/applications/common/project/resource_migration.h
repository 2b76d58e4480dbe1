#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/archive_ids.h"
#include "core/image.h"

// Converts the resources of a project saved before stream version 62 in place: the files
// of the working folder's "layouts" and "media_clips" move into "resources" under new
// UUIDs, the numbered resource keys that objects held become those UUIDs, and old
// background records become BackgroundElement objects. Runs inside the upgrade's edit
// context; nothing in it fails, a resource that cannot be converted stays as it was.
class ResourceMigration
{
public:
    // Stream versions from this one on keep every resource under its UUID.
    static constexpr uint16_t UUID_RESOURCES_VERSION = 62;

    // A background of a layout (array 23) or of the project properties (0/0), as an old
    // stream left it: its resource key and its value.
    struct OldBackground
    {
        Archive::ArrayId targetArray = -1;
        Archive::ObjectId targetObject = Archive::INVALID_OBJECT;
        int32_t resourceKey = -1;
        int32_t value = 0;
    };

    // The old resource keys: key id to the key's text, a path relative to the working
    // folder ("layouts/plan.png") or an absolute path.
    using KeyTable = std::map<int32_t, QString>;

    struct Resolved
    {
        QUuid uuid;
        QString path;
    };

    ResourceMigration(const QString& workingFolder, Archive::DatabaseId databaseId);

    // The whole migration for a project of the stored version; nothing at version 62 or
    // later. keys is the project's ResourceKeys object, absent when it has none.
    void run(uint16_t storedVersion, const std::optional<KeyTable>& keys, const std::vector<OldBackground>& backgrounds,
             const std::map<Archive::ObjectId, int32_t>& clipKeys);

    // Creates "resources" and moves each file of the old folders that some key names into it as
    // "{uuid}.<complete suffix>", entering its keys into the key map.
    void moveOldFiles(const KeyTable& keys);
    // A key's UUID and path: a moved file's UUID and bare file name, or for an absolute
    // path one UUID per distinct path and the path itself; nothing otherwise.
    std::optional<Resolved> resolve(int32_t key, const KeyTable& keys);
    // Adds a BackgroundElement for each resolvable background of a layout or of the
    // project properties and lists it there. Ids of the new elements, in order.
    std::vector<Archive::ObjectId> migrateBackgrounds(const std::vector<OldBackground>& backgrounds, const KeyTable& keys);
    void migrateMediaClips(const std::map<Archive::ObjectId, int32_t>& clipKeys, const KeyTable& keys);

    const std::map<int32_t, QUuid>& keyMap() const { return m_keyMap; }

private:
    QString m_workingFolder;
    Archive::DatabaseId m_databaseId;
    std::map<int32_t, QUuid> m_keyMap;
    std::map<QString, QUuid> m_pathMap;
};

// The mask source of an adjustment, fields in stream order: kind (1 an image the
// adjustment holds, 2 an image file registered as a resource), two parameter bytes, the
// file path, the resource UUID and the mask image.
struct MaskSource
{
    uint8_t kind = 1;
    uint8_t parameterA = 0;
    uint8_t parameterB = 0;
    QString filePath;
    QUuid resourceUuid;
    Image image;
};

// Makes the mask an all-white image held by the adjustment itself, of the given size.
// The image is always a new one: copies of an image share their pixels, and the mask's
// old image may still belong to the stored version of the adjustment.
void resetMaskSource(MaskSource& mask, uint8_t parameterA, uint8_t parameterB, int32_t width, int32_t height);
