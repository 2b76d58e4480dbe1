#pragma once

#include "commands/zelvo_undo_command.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "stream/bitvector.h"

// Deletes tags of one tag set with their uses. At least two tags of the set must remain.
// When the set's default tag goes, the tag that becomes the default loses its scheduled
// events. The set's schedule is rebuilt.
class DeleteTagsCommand : public ZelvoUndoCommand
{
public:
    DeleteTagsCommand(const bitvector& tags, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

private:
    bitvector m_tags;
    UndoSnapshot m_snapshot;
};

// Deletes tag sets with their tags and everything that refers to them.
class DeleteTagSetCommand : public ZelvoUndoCommand
{
public:
    DeleteTagSetCommand(const bitvector& tagSets, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

private:
    bitvector m_tagSets;
    UndoSnapshot m_snapshot;
};
