#pragma once

#include <cstdint>
#include "io/project_folder_names.h"
#include <set>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/archive_ids.h"
#include "archive/object_base.h"
#include "io/resource_manager.h"

// The project's resource table (object 27 of the unstored array 37): filled when a project
// is activated, from the files a previous save left in the working folder's "resources"
// and from every project object that refers to a file, with one use per reference. Objects
// whose resource UUID is already in the table with other content are collected as
// conflicts; the object keeps its UUID and the table the file registered first.
//
// It stores nothing: its stream operations do nothing and it answers the plain object
// type number, so a saved project carries no resource data. Copies made by an edit context
// take the whole table with them.
class PellixProjectResourceManager : public Archive::ObjectBase, public ResourceManager
{
public:
    static constexpr Archive::ArrayId ARRAY_ID = 37;
    static constexpr Archive::ObjectId OBJECT_ID = 27;
    // The working folder's sub-folder of resource files.
    static constexpr const char* RESOURCES_FOLDER = ProjectFolderNames::resourcesFolderName;

    struct ConflictEntry
    {
        QString displayName;
        QUuid uuid;
        // The path the object holds.
        QString filePath;
        uint16_t usageBit = 0;

        bool operator==(const ConflictEntry&) const = default;
    };

    PellixProjectResourceManager() = default;

    ObjectBase* clone() const override { return new PellixProjectResourceManager(*this); }

    // Rebuilds the table for a freshly activated project; run once per activation, as a
    // second run would count every use twice.
    void setUp(const QString& workingFolder, Archive::DatabaseId databaseId);
    // Registers the resources of every object with their kind's usage bit and collects
    // the conflicts.
    void indexUsedResources(Archive::DatabaseId databaseId);
    // One use per referring object.
    void countUsage(Archive::DatabaseId databaseId);
    // Keeps folder copies in step when the project's working folder moves.
    void moveWorkingFolder(const QString& newFolder);

    const QString& workingFolder() const { return m_workingFolder; }
    const std::vector<ConflictEntry>& conflicts() const { return m_conflicts; }
    const std::set<QUuid>& conflictingUuids() const { return m_conflictingUuids; }

private:
    QString m_workingFolder;
    std::vector<ConflictEntry> m_conflicts;
    std::set<QUuid> m_conflictingUuids;
};
