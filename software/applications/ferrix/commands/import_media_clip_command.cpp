#include "commands/import_media_clip_command.h"

#include <optional>
#include <utility>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include "appengine/zelvo_selection_manager.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "io/resource_manager.h"
#include "media/media_reader.h"
#include "output/media_clip.h"
#include "project/preset_template_state.h"
#include "ru_dev/commands/command_refusal.h"
#include "ru_dev/operations/media_clip_operations.h"
#include "ru_dev/operations/resource_table.h"

namespace import_media_clip_detail {

constexpr size_t MEDIA_CLIP_BITS = 256;
// The project's resource table: object 27 of the unstored array 37.
constexpr Archive::ArrayId RESOURCE_ARRAY = 37;
constexpr Archive::ObjectId RESOURCE_TABLE = 27;
// The media browser's top folder, which new projects hold.
constexpr int32_t MEDIA_FOLDER = 0;

bool isMedia(const QString& path)
{
    MediaReader reader;
    return reader.open(path);
}

// The most files the message names; beyond them it counts the rest.
constexpr int LISTED_REFUSALS = 10;

// One message for every chosen file that is missing or cannot be read as media, so that
// none of them disappears without the user knowing.
void reportRefused(const QStringList& refused)
{
    if (refused.isEmpty())
        return;
    QStringList lines;
    for (const QString& path : refused.mid(0, LISTED_REFUSALS))
        lines << QDir::toNativeSeparators(path);
    if (refused.size() > LISTED_REFUSALS)
        lines << QCoreApplication::translate("ImportMediaClipCommand", "and %n more", nullptr,
                                             int(refused.size() - LISTED_REFUSALS));
    refuseWithTitledMessage(
        QCoreApplication::translate("ImportMediaClipCommand", "Import Media"),
        QCoreApplication::translate("ImportMediaClipCommand", "%n file(s) could not be imported.", nullptr,
                                    int(refused.size())),
        QCoreApplication::translate("ImportMediaClipCommand",
                                    "These files are missing or are not video or image files that can be read:") +
            QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
}

bool alreadyImported(const ResourceManager* resources, const QString& path)
{
    if (!resources)
        return false;
    const QUuid uuid = resources->findByContent(path);
    return !uuid.isNull() && resources->hasUse(uuid, ResourceUsage::MediaClips);
}

} // namespace import_media_clip_detail

ImportMediaClipCommand::ImportMediaClipCommand(const EditingContext& editing, const QStringList& filePaths)
    : ZelvoUndoCommand(QCoreApplication::translate("ImportMediaClipCommand", "Import Media"), editing),
      m_filePaths(filePaths),
      m_created(import_media_clip_detail::MEDIA_CLIP_BITS)
{
}

bool ImportMediaClipCommand::prepare()
{
    using namespace import_media_clip_detail;
    // Without FFmpeg's libraries no file is media: the user learns why, not a list of files.
    const QString unavailable = MediaLibraries::unavailableReason();
    if (!unavailable.isEmpty()) {
        refuseWithTitledMessage(
            QCoreApplication::translate("ImportMediaClipCommand", "Import Media"),
            QCoreApplication::translate("ImportMediaClipCommand", "Media files cannot be read on this computer."),
            QCoreApplication::translate("ImportMediaClipCommand", "The reason: %1.").arg(unavailable) +
                QLatin1Char('\n') +
                QCoreApplication::translate("ImportMediaClipCommand", "None of the %n chosen file(s) was imported.",
                                            nullptr, int(m_filePaths.size())));
        return false;
    }
    const auto holder = Archive::get(RESOURCE_ARRAY, RESOURCE_TABLE);
    const auto* resources = dynamic_cast<const ResourceManager*>(holder.get());
    QStringList kept;
    QStringList refused;
    for (const QString& path : std::as_const(m_filePaths)) {
        if (!QFileInfo::exists(path) || !isMedia(path)) {
            // An empty entry names no file the user chose.
            if (!path.isEmpty())
                refused << path;
            continue;
        }
        // Already in the project: nothing is lost, the clips are there.
        if (alreadyImported(resources, path))
            continue;
        kept << path;
    }
    m_filePaths = kept;
    reportRefused(refused);
    if (m_filePaths.isEmpty())
        return false;
    return PellixOperations::checkMediaCapacity(uint64_t(m_filePaths.size()));
}

void ImportMediaClipCommand::import()
{
    using namespace import_media_clip_detail;
    Archive::ObjectPtr<Archive::ObjectBase> resourceHolder;
    ResourceManager* resources = PellixOperations::editResourceTable(resourceHolder);
    auto templates = Archive::edit<PresetTemplateState>(PresetTemplateState::OBJECT_ID);
    // The next free template number, or -1 once there is none (no template state, or all
    // 16-bit numbers taken).
    int32_t number = -1;
    if (templates) {
        if (const std::optional<uint16_t> next = templates->nextTemplateNumber())
            number = *next;
    }
    bitvector created(MEDIA_CLIP_BITS);
    for (const QString& path : std::as_const(m_filePaths)) {
        PellixOperations::MediaClipUndoData record;
        record.folderId = MEDIA_FOLDER;
        PellixOperations::createMediaClip(path, QString(), resources, record);
        // Clips of one file share its template; an entry already there keeps its number.
        const QUuid resource = record.clip ? record.clip->mediaResource : QUuid();
        if (templates && number >= 0 && !resource.isNull())
            templates->templateNumbers.emplace(resource, uint16_t(number));
        // Numbers are 16 bits wide: past 65535 the clips get none rather than one in use.
        if (number >= 0)
            number = number < UINT16_MAX ? number + 1 : -1;
        if (record.clipId >= 0 && size_t(record.clipId) < created.size())
            created.set(size_t(record.clipId));
    }
    whenCommitted([this, created] { m_created = created; });
}

void ImportMediaClipCommand::apply()
{
    m_snapshot.run(*this, [this] { import(); });
}

void ImportMediaClipCommand::beforeEdit()
{
    if (!undoFollows())
        return;
    if (ZelvoSelectionManager* selection = editing().selectionManager())
        selection->selectMediaClips(m_created, SelectionManager::Deselect);
}

void ImportMediaClipCommand::afterEdit()
{
    if (!isFirstRun())
        return;
    if (ZelvoSelectionManager* selection = editing().selectionManager())
        selection->selectMediaClips(m_created, SelectionManager::SelectExclusive);
    announceCreated(MediaClip::ARRAY_ID, m_created);
}
