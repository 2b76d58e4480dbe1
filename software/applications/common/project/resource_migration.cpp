/*
 * Gives old file-based resources UUIDs and rewrites the objects that named them by number. run()
 * drives one pass: moving the files fills m_keyMap, and the background and clip steps then turn
 * their numbers into a UUID and path through resolve(), which reads that map. Absolute paths go
 * through m_pathMap instead, which outlives the single steps, so a background and a clip naming
 * the same path end up with one UUID. The file moves therefore have to come before the object
 * steps. A resource that doesn't resolve is skipped, and its object keeps what it had.
 */
#include "project/resource_migration.h"

#include <cstring>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "interface/interface_theme.h"
#include "output/background_element.h"
#include "output/layout.h"
#include "output/media_clip.h"
#include "output/output_mask.h"
#include "project/project_properties.h"
#include "project/pellix_project_resource_manager.h"

namespace resource_migration_detail {

using Archive::DatabaseId;

constexpr Archive::ArrayId LayoutArray = 23;
constexpr Archive::ArrayId PropertiesArray = 0;
constexpr Archive::ObjectId PropertiesObject = 0;

// Every key whose text equals the text.
std::set<int32_t> keysWithText(const ResourceMigration::KeyTable& keys, const QString& text)
{
    // Scans the whole table because it is ordered by key id, not by text. Several ids may carry
    // the same text, and the caller needs them together: the file can be moved only once, so they
    // must share its UUID.
    std::set<int32_t> found;
    for (const auto& [key, keyText] : keys) {
        if (keyText == text)
            found.insert(key);
    }
    return found;
}

// The project properties whose default layout backgrounds get the new element; null when
// the database has none.
Archive::ObjectPtr<ProjectProperties> editProperties(DatabaseId databaseId)
{
    return Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID, databaseId);
}

// The clip's resource UUID and path become the resolved ones. A clip that is gone is
// left alone.
void setClipResource(DatabaseId databaseId, Archive::ObjectId clipId, const QUuid& uuid, const QString& path)
{
    auto clip = Archive::edit<MediaClip>(clipId, databaseId);
    if (!clip)
        return;
    clip->mediaResource = uuid;
    clip->sourcePath = path;
}

// Removes the ResourceKeys object (0/12), which the UUIDs now replace.
void removeResourceKeys(DatabaseId databaseId)
{
    const auto keys = Archive::getCurrent<ResourceKeys>(ResourceKeys::OBJECT_ID, databaseId);
    if (keys)
        Archive::remove(ResourceKeys::ARRAY_ID, keys, databaseId);
}

} // namespace resource_migration_detail

ResourceMigration::ResourceMigration(const QString& workingFolder, Archive::DatabaseId databaseId)
    : m_workingFolder(workingFolder), m_databaseId(databaseId)
{
}

void ResourceMigration::run(uint16_t storedVersion, const std::optional<KeyTable>& keys,
                            const std::vector<OldBackground>& backgrounds,
                            const std::map<Archive::ObjectId, int32_t>& clipKeys)
{
    if (storedVersion >= UUID_RESOURCES_VERSION)
        return;
    // Without a ResourceKeys object an empty table stands in: no file matches a key and resolve()
    // finds nothing, so files, backgrounds and clips stay as they are.
    const KeyTable noKeys;
    const KeyTable& table = keys ? *keys : noKeys;
    // Must run first. A relative key such as "layouts/plan.png" resolves only through m_keyMap,
    // which is filled here; resolved earlier, it would be neither mapped nor absolute and its
    // object would be skipped.
    moveOldFiles(table);
    migrateBackgrounds(backgrounds, table);
    migrateMediaClips(clipKeys, table);
    if (keys)
        resource_migration_detail::removeResourceKeys(m_databaseId);
}

void ResourceMigration::moveOldFiles(const KeyTable& keys)
{
    const QString resources =
        m_workingFolder + QLatin1Char('/') + QLatin1String(PellixProjectResourceManager::RESOURCES_FOLDER);
    // QFile::rename creates no folders, so the target has to exist before the first move.
    QDir().mkpath(resources);
    for (const char* oldFolder : {"layouts", "media_clips"}) {
        const QDir folder(m_workingFolder + QLatin1Char('/') + QLatin1String(oldFolder));
        // Hidden files are listed too, since a key may name one. Subfolders are not entered.
        const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
        for (const QFileInfo& file : files) {
            const QString keyText = QLatin1String(oldFolder) + QLatin1Char('/') + file.fileName();
            const std::set<int32_t> found = resource_migration_detail::keysWithText(keys, keyText);
            // A file that no key names stays in its old folder.
            if (found.empty())
                continue;
            const QUuid uuid = QUuid::createUuid();
            QString name = uuid.toString(QUuid::WithBraces);
            // The complete suffix starts at the first dot, so "plan.v2.png" becomes
            // "{uuid}.v2.png". A name without a suffix gets no trailing dot.
            if (!file.completeSuffix().isEmpty())
                name += QLatin1Char('.') + file.completeSuffix();
            // Keys enter the map only after a successful move. If the rename fails they stay
            // unmapped, and resolve() gives nothing for their relative text.
            if (!QFile::rename(file.filePath(), resources + QLatin1Char('/') + name))
                continue;
            for (int32_t key : found)
                m_keyMap[key] = uuid;
        }
    }
}

std::optional<ResourceMigration::Resolved> ResourceMigration::resolve(int32_t key, const KeyTable& keys)
{
    const auto text = keys.find(key);
    const QString keyText = text == keys.end() ? QString() : text->second;
    // A moved file takes precedence over the path test below. For "layouts/plan.png" the last
    // slash is at index 7, so mid(8) yields "plan.png".
    if (const auto moved = m_keyMap.find(key); moved != m_keyMap.end())
        return Resolved{moved->second, keyText.mid(keyText.lastIndexOf(QLatin1Char('/')) + 1)};
    if (keyText.isEmpty() || !QDir::isAbsolutePath(keyText))
        return std::nullopt;
    // The null UUID is only a placeholder for a path seen for the first time; a known path keeps
    // the UUID it has. If keys 4 and 9 both hold the same absolute path, the second lookup returns
    // the first one's UUID.
    auto [entry, added] = m_pathMap.try_emplace(keyText, QUuid());
    if (added)
        entry->second = QUuid::createUuid();
    return Resolved{entry->second, keyText};
}

std::vector<Archive::ObjectId> ResourceMigration::migrateBackgrounds(const std::vector<OldBackground>& backgrounds,
                                                                     const KeyTable& keys)
{
    using namespace resource_migration_detail;
    std::vector<Archive::ObjectId> created;
    for (const OldBackground& background : backgrounds) {
        const bool onLayout = background.targetArray == LayoutArray;
        const bool onProperties =
            background.targetArray == PropertiesArray && background.targetObject == PropertiesObject;
        if (!onLayout && !onProperties)
            continue;
        auto layout = onLayout ? Archive::edit<Layout>(background.targetObject, m_databaseId) : Archive::ObjectPtr<Layout>();
        auto properties = onProperties ? editProperties(m_databaseId) : Archive::ObjectPtr<ProjectProperties>();
        if (!layout && !properties)
            continue;
        // Resolved before the element is created, so a key that leads nowhere leaves no unlisted
        // element behind.
        const auto resolved = resolve(background.resourceKey, keys);
        if (!resolved)
            continue;
        auto element = Archive::ObjectPtr<BackgroundElement>::fromNewObject(new BackgroundElement());
        element->setImageUuid(resolved->uuid);
        // The element's name holds the path of its image file.
        element->setName(resolved->path);
        // Only the low eight bits survive the cast: 300 would be stored as 44.
        element->setExtraByte(uint8_t(background.value));
        element->setScale(10.0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(BackgroundElement::ARRAY_ID, id, element, m_databaseId);
        // Exactly one of the two pointers is set here: the target arrays differ, so both
        // conditions can't hold at once, and a missing target was skipped above.
        LayoutProperties& owner = onLayout ? layout->properties() : properties->layout;
        owner.backgroundElements.push_back(uint32_t(id));
        created.push_back(id);
    }
    return created;
}

void ResourceMigration::migrateMediaClips(const std::map<Archive::ObjectId, int32_t>& clipKeys, const KeyTable& keys)
{
    for (const auto& [clip, key] : clipKeys) {
        if (const auto resolved = resolve(key, keys))
            resource_migration_detail::setClipResource(m_databaseId, clip, resolved->uuid, resolved->path);
    }
}

void resetMaskSource(MaskSource& mask, uint8_t parameterA, uint8_t parameterB, int32_t width, int32_t height)
{
    mask.kind = OutputMask::Generated;
    mask.parameterA = parameterA;
    mask.parameterB = parameterB;
    mask.filePath.clear();
    mask.resourceUuid = QUuid();
    // Has to be worked out before the image is replaced. An image of the requested size passes its
    // format on; a null image or one of another size gives way to FormatGrey8.
    const bool sameSize = !mask.image.isNull() && mask.image.width() == width && mask.image.height() == height;
    mask.image = Image(width, height, sameSize ? mask.image.format() : int32_t(Image::FormatGrey8));
    if (uint8_t* pixels = mask.image.planeData(0))
        std::memset(pixels, 255, size_t(mask.image.planeSize(0)));
}
