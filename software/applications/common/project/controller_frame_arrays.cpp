/*
 * Walks the project's frame arrays and puts one archive entry per array into the content for a
 * single controller. The early exits count as success and leave the archive untouched. Each array
 * yields a UUID specific to the controller, which names both the entry and its source file and
 * decides between an empty entry and a copy. The first failure or a cancellation ends the walk,
 * and entries added before it are not taken out again here.
 */
#include "project/controller_frame_arrays.h"
#include "io/project_folder_names.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include "archive/typed_access.h"
#include "core/progress_handler.h"
#include "io/file_archive.h"
#include "io/working_folder.h"
#include "output/controller.h"
#include "output/frame_array.h"

namespace controller_frame_arrays_detail {

// The controller kinds that play matrix effects from frame-array files.
bool playsMatrixEffects(uint8_t kind)
{
    return kind == Controller::Hvs || kind == Controller::HvsX || kind == Controller::Kxr || kind == Controller::Vgk
        || kind == Controller::Kdmx3;
}

QString addFailure(const QString& source, const QString& entryName)
{
    // The archive's own error text wins; the missing file is named only when that text is empty.
    // With an empty source the file check is skipped, so the reason can stay blank.
    QString reason = FileArchive::lastErrorText();
    if (reason.isEmpty() && !source.isEmpty() && !QFileInfo::exists(source))
        reason = QCoreApplication::translate("ZelvoProject", "the file does not exist");
    return QCoreApplication::translate("ZelvoProject", "The matrix effect %1 could not be added to the content: %2")
        .arg(entryName, reason);
}

} // namespace controller_frame_arrays_detail

bool saveControllerFrameArrays(const WorkingFolder& project, FileArchive& archive, Archive::ObjectId controllerId,
                               const QSet<QUuid>& heldFiles, ProgressHandler* progress, QString* errorText)
{
    const int32_t count = Archive::objectCount(FrameArray::ARRAY_ID);
    if (count == 0)
        return true;
    const auto controller = Archive::get<Controller>(controllerId);
    if (!controller || !controller_frame_arrays_detail::playsMatrixEffects(controller->kind()))
        return true;

    if (progress) {
        progress->beginStage(uint64_t(count), 0);
        progress->setDetailText(QCoreApplication::translate("QObject", "Saving matrix effects..."));
    }
    // Lives until the function returns, so its destructor runs on the success, failure and cancel
    // paths alike. It is built with a null progress too.
    ProgressStageGuard stage(progress);
    auto frameArrays = Archive::iterate<FrameArray>();
    while (frameArrays.advance()) {
        const QString uuid = frameArrays->fileUuid(int(controllerId)).toString(QUuid::WithBraces);
        const QString entryName = QLatin1String(ProjectFolderNames::frameArraysFolderName) + QStringLiteral("/%1.fa").arg(uuid);
        // Stays empty for a held file, which tells addFailure that there is no source file to look
        // for.
        QString source;
        bool added = false;
        if (heldFiles.contains(frameArrays->fileUuid(int(controllerId)))) {
            added = archive.addEmptyFile(entryName);
        } else {
            source =
                project.folderPath() + QLatin1Char('/') + QLatin1String(ProjectFolderNames::frameArraysFolderName) + QStringLiteral("/%1.ffa").arg(uuid);
            added = archive.addPath(source, entryName);
        }
        if (!added) {
            if (errorText)
                *errorText = controller_frame_arrays_detail::addFailure(source, entryName);
            return false;
        }
        // Checked after the entry is added, so a cancel during the last file still gives false.
        // errorText is left as it was, unlike after a failed add.
        if (progress && progress->isCancelled())
            return false;
        if (progress)
            progress->advance(1);
    }
    return true;
}
