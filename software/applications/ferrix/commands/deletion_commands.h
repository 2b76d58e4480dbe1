#pragma once

#include <vector>

#include "commands/zelvo_undo_command.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "stream/bitvector.h"

// Deletes fixtures with their instances, their patch and everything that addresses them.
// The selection gives them up once, when the command is prepared.
class DeleteFixturesCommand : public ZelvoUndoCommand
{
public:
    DeleteFixturesCommand(const bitvector& fixtures, const EditingContext& editing);

    bool prepare() override;
    void apply() override { run(); }
    void revert() override { run(); }
    void afterEdit() override;

    const bitvector& spaces() const { return m_spaces; }

private:
    void run();
    void deleteFixtures();

    bitvector m_fixtures;
    bitvector m_instances;
    TimelineBuildMap m_builds;
    bitvector m_spaces;
    TimelineBuildMap m_queuedBuilds;
    UndoSnapshot m_snapshot;
};

// Deletes media clips that nothing uses. Clips in use are refused (or, when some of the
// given clips are free, left out once the user agrees). The first deletion waits until
// the frame-array builder is idle, so that no build still reads a clip: while it is busy
// the command is given up and pushed again, as a new command, once the builder is idle;
// nothing runs inside the push that found it busy.
class DeleteMediaClipsCommand : public ZelvoUndoCommand
{
public:
    DeleteMediaClipsCommand(const bitvector& clips, const EditingContext& editing);

    bool prepare() override;
    void apply() override { run(); }
    void revert() override { run(); }
    void beforeEdit() override;

    const bitvector& clips() const { return m_clips; }

private:
    void run();
    void deleteClips();
    // False once the user refused, or when nothing is left to delete.
    bool leaveOutClipsInUse();

    bitvector m_clips;
    UndoSnapshot m_snapshot;
};
