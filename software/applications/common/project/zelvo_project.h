#pragma once

#include <cstdint>
#include "io/project_folder_names.h"
#include <vector>

#include <QtCore/QSet>

#include "project/pellix_editor_project.h"
#include "project/save_request.h"

class FileArchive;
class MessageHandler;

// This application's project: the question before a lock is broken, the product and
// edition test of the header, the clearing of stale parts of a working folder that an
// earlier run left on disk, and writing the packed content of a project file or of content
// for a controller. Texts are translated in the context "ZelvoProject".
//
// A save either writes everything the project refers to or fails with the reason in
// errorText(): a file that cannot be added ends it, so the save file is not committed and
// the previous project file stays as it was.
class ZelvoProject : public PellixEditorProject
{
public:
    // The folders of an existing working folder that are unpacked afresh on every open;
    // "resources" and "framearrays" stay and are overwritten by what the file holds.
    static constexpr const char* CERTIFICATE_FOLDER = ProjectFolderNames::customCertificateFolderName;

    // editionId: the running edition's id. developerMode: the maker's edition opens the
    // projects of every edition.
    ZelvoProject(int8_t editionId, bool keepFolder, bool developerMode = false);

    // The database and the certificate: an earlier run's copies are never taken on.
    QStringList unpackedAfresh() const override;
    bool confirmBreakLock() override;
    // The base read, then the product and edition test.
    int readHeader(QIODevice& device, QString& errorText) override;

    // One swatch of the colour editor.
    struct ColourSwatch
    {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        uint8_t alpha = 255;
    };

    // The folders that Save As New copies into the new working folder, in this order.
    static constexpr const char* RESOURCES_FOLDER = ProjectFolderNames::resourcesFolderName;
    static constexpr const char* FRAME_ARRAYS_FOLDER = ProjectFolderNames::frameArraysFolderName;

    // The header in front of content for a controller: the database's file UUID, content
    // kind 4, the newest provenance key, the product family's project type and this
    // edition.
    ProjectFileHeader controllerHeader() const;

    // The working folder's save into a project file, beside the writer of the content.
    using WorkingFolder::save;
    // The project file's content: the request of the stored resource usage mask.
    bool saveToDevice(QIODevice& device, int64_t& size, ProgressHandler* progress) override;
    // Writes the header first when one is given (content for a controller).
    bool saveWithHeader(const SaveRequest& request, QIODevice& device, const ProjectFileHeader* header, int64_t& size,
                        ProgressHandler* progress);
    // Writes the archive at the device's position; size receives its block total. A null
    // progress handler stands for one that nobody watches.
    bool save(QIODevice& device, const SaveRequest& request, int64_t& size, ProgressHandler* progress);
    // The target's pre-rendered frame arrays: an empty entry for a file listed as present.
    bool saveMatrixEffects(FileArchive& archive, int32_t targetNumber, const QSet<QUuid>& presentUuids,
                           ProgressHandler* progress);
    bool writeMigrationEntry(FileArchive& archive, const SaveRequest& request);

    // Brings database and working folder up to date before a save to filePath: provenance,
    // replication UUID, file name, colour swatches, resources gathered into the working
    // folder, and the database's changed blocks written. False with the database's
    // message in errorText when an archive error ended it (nothing of the edit stays).
    bool updateProvenance(const QString& filePath, const std::vector<ColourSwatch>& swatches, QString& errorText);
    // The same, reporting the message to the sink of the framework's save.
    bool updateProvenance(const QString& filePath, const std::vector<ColourSwatch>& swatches,
                          MessageHandler& errorSink);
    // Stores the colour editor's swatches in the project, as alpha, red, green, blue words.
    void storeColourSwatches(const std::vector<ColourSwatch>& swatches);
    static std::vector<uint32_t> colourSwatchWords(const std::vector<ColourSwatch>& swatches);
    // Save As New into a new working folder: replaces the target's "resources",
    // "framearrays", "custom_certificate" and "themes" with those of the source. False, with the
    // reason in errorText, when a folder could not be removed or copied, so that the save
    // does not go on without them.
    static bool copyProjectFolders(ZelvoProject& target, const ZelvoProject& source, QString& errorText);
    // The usage bits of the resources that go into the project file.
    uint32_t resourceUsageMask() const;

    // Removes "archive.dolk" and "custom_certificate" from the folder: 0, or 1 with
    // "Failed to remove old cached data" when a removal fails.
    int removeCachedFolders(const QString& folderPath, QString& errorText);

    int8_t editionId() const { return m_editionId; }
    bool provenancePending() const { return m_provenancePending; }
    void setProvenancePending(bool pending) { m_provenancePending = pending; }

private:
    // Adds the cue list of the target (array 100 + targetNumber) as "archive.dolk/cuelist.dolk".
    bool addTargetCueList(FileArchive& archive, int32_t targetNumber);

    int8_t m_editionId;
    bool m_developerMode;
    bool m_provenancePending = false;
};
