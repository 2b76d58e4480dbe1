#pragma once

#include <QString>

#include "archive/archive_ids.h"
#include "korvel_widgets/commands/archive_command.h"
#include "stream/bitvector.h"

// Switches one tag on a set of objects of one array: every object that carries the tag
// loses it, every other one gains it. Toggling the same tag on the same objects again
// gives back what they carried before, so undo is the very same step as redo.
class ToggleTagCommand : public ArchiveCommand
{
public:
    ToggleTagCommand(const QString& text, int arrayId, const bitvector& objectIds, int tagId,
                     QUndoCommand* parent = nullptr);

    // Refused without a tag or an array (any negative id) or without any object to toggle.
    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

    int arrayId() const { return m_arrayId; }
    const bitvector& objectIds() const { return m_objectIds; }
    int tagId() const { return m_tagId; }

private:
    int m_arrayId;
    bitvector m_objectIds;
    int m_tagId;
};
