/*
 * Holds two pieces of data between loading a project and activating it: a shared holder for what
 * old streams leave behind, and a solely owned package that is handed on by moving it.
 */
#include "project/pellix_editor_project.h"
#include "io/project_folder_names.h"

#include <QtCore/QFileInfo>

#include "archive/legacy_streamed_data.h"
#include "archive/load_parameters.h"

PellixEditorProject::~PellixEditorProject()
{
    m_legacyStreamedData.reset();
    m_initialisationData.reset();
}

QDateTime PellixEditorProject::lastModified(const QString& folderPath) const
{
    const QFileInfo marker(folderPath + QLatin1Char('/') + QLatin1String(DATABASE_FOLDER)
                           + QLatin1Char('/') + QLatin1String(ProjectFolderNames::databaseMarkerFileName));
    return marker.exists() ? marker.lastModified() : QDateTime();
}

void PellixEditorProject::prepareArchiveDescriptor(Archive::LoadParameters& descriptor, bool isNewProject)
{
    if (isNewProject)
        return;
    // Each stored project gets a new holder, which replaces the one from an earlier call; the
    // member keeps it reachable through legacyStreamedData afterwards.
    m_legacyStreamedData = std::make_shared<LegacyStreamedData>();
    descriptor.userData = LegacyStreamedData::toVariant(m_legacyStreamedData);
}

void PellixEditorProject::setInitialisationData(std::unique_ptr<InitialisationData> data)
{
    m_initialisationData = std::move(data);
}

std::unique_ptr<PellixEditorProject::InitialisationData> PellixEditorProject::takeInitialisationData()
{
    // The move leaves the member null, so a second call without new data returns null.
    return std::move(m_initialisationData);
}
