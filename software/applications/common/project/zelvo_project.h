#pragma once

#include <cstdint>

#include "project/pellix_editor_project.h"

// This application's project: the question before a lock is broken, the product and
// edition test of the header, and the clearing of stale parts of a working folder that an
// earlier run left on disk. Texts are translated in the context "ZelvoProject".
class ZelvoProject : public PellixEditorProject
{
public:
    // The folders of an existing working folder that are unpacked afresh on every open;
    // "resources" and "framearrays" stay and are overwritten by what the file holds.
    static constexpr const char* CERTIFICATE_FOLDER = "custom_certificate";

    // editionId: the running edition's id. developerMode: the maker's edition opens the
    // projects of every edition.
    ZelvoProject(int8_t editionId, bool keepFolder, bool developerMode = false);

    int prepareExistingFolder(const QString& folderPath, QString& errorText) override;
    bool confirmBreakLock() override;
    // The base read, then the product and edition test.
    int readHeader(QIODevice& device, QString& errorText) override;

    // Removes "archive.dolk" and "custom_certificate" from the folder: 0, or 1 with
    // "Failed to remove old cached data" when a removal fails.
    int removeCachedFolders(const QString& folderPath, QString& errorText);

    int8_t editionId() const { return m_editionId; }
    bool provenancePending() const { return m_provenancePending; }
    void setProvenancePending(bool pending) { m_provenancePending = pending; }

private:
    int8_t m_editionId;
    bool m_developerMode;
    bool m_provenancePending = false;
};
