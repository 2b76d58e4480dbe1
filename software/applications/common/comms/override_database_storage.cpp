#include "comms/override_database_storage.h"

#include <stdexcept>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include "archive/archive_access.h"
#include "archive/database_files.h"
#include "archive/project_database.h"
#include "io/file_archive.h"
#include "io/project_folder_names.h"
#include "stream/version_exception.h"

namespace override_database_storage_detail {

QString downloadFileName()
{
    return QString::fromLatin1(ProjectFolderNames::archiveFolderName) + QStringLiteral(".temp");
}

} // namespace override_database_storage_detail

OverrideDatabaseStorage::OverrideDatabaseStorage()
    : m_downloadFile(QSharedPointer<QFile>::create(
          m_folder.filePath(override_database_storage_detail::downloadFileName())))
{
    if (m_folder.isValid())
        m_downloadFile->open(QIODevice::WriteOnly);
}

OverrideDatabaseStorage::~OverrideDatabaseStorage()
{
    unload();
    m_downloadFile.reset();
}

bool OverrideDatabaseStorage::load()
{
    using namespace override_database_storage_detail;
    unload();
    if (!m_folder.isValid())
        return false;
    m_downloadFile->flush();
    QFile download(m_folder.filePath(downloadFileName()));
    if (!download.open(QIODevice::ReadOnly))
        return false;
    {
        FileArchive archive;
        archive.setExtractLimits(MAX_ENTRIES, MAX_UNPACKED_BYTES);
        // The download itself lies in the folder the archive unpacks into.
        archive.setReservedNames({downloadFileName()});
        if (!archive.open(FileArchive::Read, &download, FileArchive::TarGzip) || !archive.extractAll(m_folder.path()))
            return false;
    }
    try {
        m_databaseId =
            Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::overrideDatabaseArrayDescriptors());
        Archive::LoadParameters parameters;
        parameters.path = m_folder.filePath(QString::fromLatin1(ProjectFolderNames::archiveFolderName));
        parameters.highestStreamVersion = currentStreamVersion;
        // Only a FixtureOverrides at object 0 of "misc" is taken from the download; what
        // else the controller keeps there is its own and is left aside, not a damaged file.
        parameters.foreignObjectsLeftAside = true;
        Archive::loadDatabase(parameters, m_databaseId);
    } catch (const std::exception&) {
        // Whatever the controller sent that the database or the streams refuse.
        unload();
        return false;
    }
    return apply();
}

void OverrideDatabaseStorage::unload()
{
    if (m_databaseId == Archive::NO_DATABASE)
        return;
    const Archive::DatabaseId id = m_databaseId;
    m_databaseId = Archive::NO_DATABASE;
    Archive::clearDatabase(id);
    Archive::destroyDatabase(id);
}
