#pragma once

#include <cstdint>

#include <QtCore/QSharedPointer>
#include <QtCore/QTemporaryDir>

#include "archive/archive_ids.h"

class QFile;

// The receiving end of an override database downloaded from a controller: a private
// temporary folder with the file the download writes into, the archive unpacked there,
// and the database it holds loaded into an object database of its own, which a subclass
// applies. The download is outside input: it is unpacked with the archive's safety
// checks and limits and read through the override database's bounded array table.
class OverrideDatabaseStorage
{
public:
    // Limits of unpacking the download: the database folder holds a header and one file
    // per array.
    static constexpr int64_t MAX_ENTRIES = 256;
    static constexpr int64_t MAX_UNPACKED_BYTES = int64_t(256) << 20;

    OverrideDatabaseStorage();
    virtual ~OverrideDatabaseStorage();

    OverrideDatabaseStorage(const OverrideDatabaseStorage&) = delete;
    OverrideDatabaseStorage& operator=(const OverrideDatabaseStorage&) = delete;

    // The open file that NodeController::downloadOverrideDatabase writes into.
    QSharedPointer<QFile> downloadFile() const { return m_downloadFile; }
    // Unpacks and loads the download and, when that worked, applies it; false on any
    // failure, with nothing loaded.
    bool load();
    // -1 while nothing is loaded.
    Archive::DatabaseId databaseId() const { return m_databaseId; }
    void unload();
    QString folderPath() const { return m_folder.path(); }

protected:
    // Applies the loaded database; its result is the result of load().
    virtual bool apply() = 0;

private:
    QTemporaryDir m_folder;
    QSharedPointer<QFile> m_downloadFile;
    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
};
