#pragma once

#include <QtCore/QUuid>

#include "archive/archive_ids.h"
#include "core/software_version.h"
#include "io/working_folder.h"

namespace Archive {
struct LoadParameters;
}

// A working folder that holds an object database: the project UUID, the database that
// holds the content, the version of the software that last saved it, the modified flag,
// and the hooks through which subclasses learn of changes.
class ArchiveProject : public WorkingFolder
{
public:
    ArchiveProject(bool keepFolder, int folderLimit);

    QUuid projectUuid() const override { return m_projectUuid; }
    // Calls projectUuidChanged only when the UUID really changes.
    void setProjectUuid(const QUuid& uuid);

    bool isModified() const { return m_modified; }
    // Calls modifiedChanged only when the flag really changes.
    void setModified(bool modified);

    Archive::DatabaseId databaseId() const { return m_databaseId; }
    void setDatabaseId(Archive::DatabaseId databaseId) { m_databaseId = databaseId; }
    // Attaching a database sets the flag directly, without the hook.
    void attachDatabase(Archive::DatabaseId databaseId, bool modified)
    {
        m_databaseId = databaseId;
        m_modified = modified;
    }

    const SoftwareVersion& savedByVersion() const { return m_savedByVersion; }
    void setSavedByVersion(const SoftwareVersion& version) { m_savedByVersion = version; }

    // Called before the database is created from the unpacked folder.
    virtual void prepareArchiveDescriptor(Archive::LoadParameters& descriptor, bool isNewProject);
    virtual void modifiedChanged(bool modified);
    virtual void projectUuidChanged(const QUuid& uuid);

private:
    QUuid m_projectUuid;
    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
    SoftwareVersion m_savedByVersion;
    bool m_modified = false;
};

// The choices of a new project, carried from the new-project flow to its defaults. The
// framework gives the new database and the project the initialiser's UUID; applications
// derive from it to carry their own choices.
class ArchiveProjectInitialiser
{
public:
    ArchiveProjectInitialiser() = default;
    explicit ArchiveProjectInitialiser(const QUuid& uuid) : projectUuid(uuid) {}
    virtual ~ArchiveProjectInitialiser() = default;

    QUuid projectUuid;
};
