#pragma once

#include <QtCore/QStringList>

#include "commands/zelvo_undo_command.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "stream/bitvector.h"

// Turns media files into media clips of the project, in the media browser's top folder,
// each with the next preset-template number of its file. Files that are missing or that the
// media reader cannot open are left out and named to the user in one message; files whose
// content the project already holds for media clips are left out quietly. Nothing left
// means nothing to do.
//
// Files come from anywhere: the media reader opens them as local files only, so a file
// that names other files (a playlist, a concat list) or another protocol is not media.
class ImportMediaClipCommand : public ZelvoUndoCommand
{
public:
    ImportMediaClipCommand(const EditingContext& editing, const QStringList& filePaths);

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }
    void beforeEdit() override;
    void afterEdit() override;

    // After prepare, the files that are imported, in their order.
    const QStringList& filePaths() const { return m_filePaths; }
    const bitvector& createdClips() const { return m_created; }

private:
    void import();

    QStringList m_filePaths;
    bitvector m_created;
    UndoSnapshot m_snapshot;
};
