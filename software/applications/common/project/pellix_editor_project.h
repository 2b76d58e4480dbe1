#pragma once

#include <memory>

#include "project/pellix_base_project.h"

class LegacyStreamedData;

// The editor's project: when a working folder was last changed, the holder of the data
// that readers of old stream layouts leave for the upgrade, and the data the engine
// hands from loading to activation.
class PellixEditorProject : public PellixBaseProject
{
public:
    // Built by the engine from the project's timelines after loading and consumed by
    // project activation; its maps are the engine's.
    struct InitialisationData
    {
        virtual ~InitialisationData() = default;
    };

    using PellixBaseProject::PellixBaseProject;
    ~PellixEditorProject() override;

    // The modification time of "archive.dolk/.pellix_project"; invalid when it is missing.
    QDateTime lastModified(const QString& folderPath) const override;
    // For a stored project, a fresh legacy-data holder that the descriptor's user data
    // carries to the stream readers.
    void prepareArchiveDescriptor(Archive::LoadParameters& descriptor, bool isNewProject) override;

    void setInitialisationData(std::unique_ptr<InitialisationData> data);
    std::unique_ptr<InitialisationData> takeInitialisationData();
    const std::shared_ptr<LegacyStreamedData>& legacyStreamedData() const { return m_legacyStreamedData; }

private:
    std::unique_ptr<InitialisationData> m_initialisationData;
    std::shared_ptr<LegacyStreamedData> m_legacyStreamedData;
};
