#include "ru_dev/commands/toggle_tag_command.h"

#include "ru_dev/operations/tag_operations.h"

ToggleTagCommand::ToggleTagCommand(const QString& text, int arrayId, const bitvector& objectIds, int tagId,
                                   QUndoCommand* parent)
    : ArchiveCommand(text, parent), m_arrayId(arrayId), m_objectIds(objectIds), m_tagId(tagId)
{
}

bool ToggleTagCommand::prepare()
{
    // -1 is "none"; no other negative id names anything either, and a tag id taken as
    // unsigned would size the tag bits to billions.
    return m_tagId >= 0 && m_arrayId >= 0 && m_objectIds.any();
}

void ToggleTagCommand::apply()
{
    PellixOperations::toggleTag(Archive::ArrayId(m_arrayId), m_objectIds, Archive::ObjectId(m_tagId));
}
