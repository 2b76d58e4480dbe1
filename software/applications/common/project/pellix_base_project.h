#pragma once

#include <cstdint>
#include "io/project_folder_names.h"

#include "io/archive_project.h"
#include "project/project_file_header.h"

// The product family's project: the project file header, the place of the working
// folders, and the renaming of array files stored under older names.
class PellixBaseProject : public ArchiveProject
{
public:
    // How many working folders may exist side by side.
    static constexpr int FOLDER_LIMIT = 6;
    // The sub-folder of a working folder that holds the project database.
    static constexpr const char* DATABASE_FOLDER = ProjectFolderNames::archiveFolderName;

    PellixBaseProject(int8_t projectType, int8_t editionId, bool keepFolder);

    // The header's UUID, which readHeader fills before the folder is chosen.
    QUuid projectUuid() const override { return m_header.projectUuid; }
    // The writable application-local data folder followed by "/projects/".
    QString workingFolderRoot() const override;
    bool writeHeader(QIODevice& device) override;
    int readHeader(QIODevice& device, QString& errorText) override;
    bool afterExtract(const QString& folderPath) override;
    void projectUuidChanged(const QUuid& uuid) override;

    ProjectFileHeader& header() { return m_header; }
    const ProjectFileHeader& header() const { return m_header; }

private:
    ProjectFileHeader m_header;
};
