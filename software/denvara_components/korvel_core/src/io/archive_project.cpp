/*
 * Each setter stores the new value before it calls its hook, so an override that reads the project
 * back already sees the change. The hooks do nothing here; a subclass overrides what it needs.
 */
#include "io/archive_project.h"

ArchiveProject::ArchiveProject(bool keepFolder, int folderLimit) : WorkingFolder(keepFolder, folderLimit) {}

void ArchiveProject::setProjectUuid(const QUuid& uuid)
{
    if (uuid == m_projectUuid)
        return;
    m_projectUuid = uuid;
    projectUuidChanged(m_projectUuid);
}

void ArchiveProject::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    modifiedChanged(modified);
}

void ArchiveProject::prepareArchiveDescriptor(Archive::LoadParameters&, bool) {}

void ArchiveProject::modifiedChanged(bool) {}

void ArchiveProject::projectUuidChanged(const QUuid&) {}
