/*
 * Gives tests two kinds of help: reading tar.gz bytes and file contents back for comparison, and a
 * ready project on disk. The archive readers go through libarchive alone, so what they report does
 * not depend on the project's own archive code. The fixture points XDG_DATA_HOME into its
 * temporary folder before it creates the project, then creates, loads, attaches, fills and saves
 * the database in that order. Its end destroys the database first, then the project, and last sets
 * the environment variable again.
 */
#pragma once

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <map>
#include <memory>
#include <string>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include "archive/archive_access.h"
#include "archive/database_files.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "project/project_defaults.h"
#include "project/zelvo_project.h"
#include "stream/version_exception.h"

namespace project_test_support {

// Entry names and contents of a tar.gz, read straight through libarchive; folders have
// names ending in "/".
inline std::map<std::string, QByteArray> archiveEntries(const QByteArray& bytes)
{
    std::map<std::string, QByteArray> entries;
    struct archive* handle = archive_read_new();
    archive_read_support_filter_all(handle);
    archive_read_support_format_all(handle);
    if (archive_read_open_memory(handle, bytes.constData(), size_t(bytes.size())) == ARCHIVE_OK) {
        struct archive_entry* entry = nullptr;
        while (archive_read_next_header(handle, &entry) == ARCHIVE_OK) {
            QByteArray data;
            char buffer[4096];
            la_ssize_t count = 0;
            // A count of 0 marks the end of the entry and a negative one a read error; both end
            // the loop, and the bytes read so far are kept.
            while ((count = archive_read_data(handle, buffer, sizeof buffer)) > 0)
                data.append(buffer, qsizetype(count));
            std::string name = archive_entry_pathname(entry);
            // Folders get exactly one trailing slash: "a" and "a/" are both listed as "a/". An
            // empty name is tested first because back() must not be called on an empty string.
            if (archive_entry_filetype(entry) == AE_IFDIR && (name.empty() || name.back() != '/'))
                name += '/';
            entries[name] = data;
        }
    }
    archive_read_free(handle);
    return entries;
}

// The permission bits of each entry of a tar.gz held in memory, by name.
inline std::map<std::string, unsigned> archiveModes(const QByteArray& bytes)
{
    // Names are taken as stored. A folder stored as "a" is found under "a" here, but under "a/" in
    // archiveEntries.
    std::map<std::string, unsigned> modes;
    struct archive* handle = archive_read_new();
    archive_read_support_filter_all(handle);
    archive_read_support_format_all(handle);
    if (archive_read_open_memory(handle, bytes.constData(), size_t(bytes.size())) == ARCHIVE_OK) {
        struct archive_entry* entry = nullptr;
        while (archive_read_next_header(handle, &entry) == ARCHIVE_OK)
            modes[archive_entry_pathname(entry)] = unsigned(archive_entry_perm(entry));
    }
    archive_read_free(handle);
    return modes;
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so a test that
    // needs the difference must check that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening a file for writing does not create its folders, so missing parents are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT_TRUE works only in functions returning void. It ends this function, while the calling
    // test runs on with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A new project in a working folder below a data folder of the test's own, with its
// database created from the project array table in the folder's "archive.dolk", holding
// the defaults and saved once. The database is the current one.
class ProjectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        m_project = std::make_unique<ZelvoProject>(1, false);
        ASSERT_TRUE(m_project->create(QUuid::createUuid(), QString(), nullptr));

        m_databaseId = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        Archive::setCurrentDatabase(m_databaseId);
        Archive::LoadParameters parameters;
        parameters.path = databaseFolder();
        parameters.highestStreamVersion = currentStreamVersion;
        parameters.loadExisting = false;
        parameters.headerBytes = QByteArray("save record");
        Archive::loadDatabase(parameters, m_databaseId);
        m_project->attachDatabase(m_databaseId, false);
        {
            // The block ends the edit context before the save below, so the save finds the
            // defaults committed.
            Archive::EditContext context(m_databaseId);
            ProjectDefaults::ensureDefaults(m_databaseId);
            context.commit();
        }
        Archive::saveDatabase(m_databaseId, Archive::SaveOption::WriteEverything);
    }

    void TearDown() override
    {
        Archive::destroyDatabase(m_databaseId);
        m_project.reset();
        qputenv("XDG_DATA_HOME", m_previousDataHome);
    }

    QString databaseFolder() const
    {
        return m_project->folderPath() + QLatin1Char('/') + QLatin1String(ZelvoProject::DATABASE_FOLDER);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QByteArray m_previousDataHome;
    std::unique_ptr<ZelvoProject> m_project;
    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
};

} // namespace project_test_support
