/*
 * Handles the project header, the root of the working folders and the renaming of extracted array
 * files. The header member ties these together: readHeader fills it and afterExtract decides by
 * its version, so the header has to be read before the extracted files are adjusted.
 */
#include "project/pellix_base_project.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

PellixBaseProject::PellixBaseProject(int8_t projectType, int8_t editionId, bool keepFolder)
    : ArchiveProject(keepFolder, FOLDER_LIMIT)
{
    m_header.projectType = projectType;
    m_header.editionId = editionId;
}

QString PellixBaseProject::workingFolderRoot() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/projects/");
}

bool PellixBaseProject::writeHeader(QIODevice& device)
{
    return m_header.write(device);
}

int PellixBaseProject::readHeader(QIODevice& device, QString& errorText)
{
    const int result = m_header.read(device, errorText);
    // The too-new case is recognised by its translated text, so context and wording must match
    // what the header reports; otherwise the newer-format mark is not set. Other failures pass
    // through with their own text.
    if (result < 0 && errorText == QCoreApplication::translate("QObject", "File format is too new")) {
        setErrorReason(QCoreApplication::translate("WorkingFolder", "it was saved in a newer format than this version reads"));
        setNewerFormat();
    }
    return result;
}

bool PellixBaseProject::afterExtract(const QString& folderPath)
{
    const QString database = folderPath + QLatin1Char('/') + QLatin1String(DATABASE_FOLDER) + QLatin1Char('/');
    // Both old names lead to this one target. If both files exist in a version 2 project,
    // palette.dolk takes the name first and scene.dolk keeps its own.
    const QString staticScene = database + QStringLiteral("static_scene.dolk");
    // A failed rename (the target exists already) leaves both files as they are.
    if (QFile::exists(database + QStringLiteral("palette.dolk")))
        QFile::rename(database + QStringLiteral("palette.dolk"), staticScene);
    // Newer projects have an array of their own named "scene", which stays.
    if (m_header.version < 3 && QFile::exists(database + QStringLiteral("scene.dolk")))
        QFile::rename(database + QStringLiteral("scene.dolk"), staticScene);
    return true;
}

void PellixBaseProject::projectUuidChanged(const QUuid& uuid)
{
    // projectUuid and writeHeader both work from the header, so the new UUID has to be stored
    // there.
    m_header.projectUuid = uuid;
}
