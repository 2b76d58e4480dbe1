/*
 * Gives the fixture, scene and group renumberings their undo titles and leaves the exchange of
 * numbers to RenumberObjectsCommand. The group command also collects work: during the swap,
 * afterRenumber() adds timeline builds to m_builds for each entry. afterEdit() then queues what
 * was gathered.
 */
#include "ru_dev/commands/renumber_commands.h"

#include <QtCore/QCoreApplication>

#include "ru_dev/commands/space_shape_commands.h"
#include "ru_dev/commands/timeline_build_queue.h"

SetFixtureNumberCommand::SetFixtureNumberCommand(int32_t fixtureId, uint32_t number, QUndoCommand* parent)
    : RenumberObjectsCommand<Fixture>(Archive::ObjectId(fixtureId), number,
                                      QCoreApplication::translate("SetFixtureNumberCommand", "Set Fixture Number"),
                                      parent)
{
}

SetSceneNumberCommand::SetSceneNumberCommand(int32_t sceneId, uint32_t number, QUndoCommand* parent)
    : RenumberObjectsCommand<Scene>(Archive::ObjectId(sceneId), number,
                                    QCoreApplication::translate("SetSceneNumberCommand", "Set Scene Number"), parent)
{
}

SetGroupNumberCommand::SetGroupNumberCommand(int32_t groupId, uint32_t number, QUndoCommand* parent)
    : RenumberObjectsCommand<Group>(Archive::ObjectId(groupId), number,
                                    QCoreApplication::translate("SetGroupNumberCommand", "Set Group Number"), parent)
{
}

void SetGroupNumberCommand::afterRenumber(Archive::ObjectId objectId)
{
    addSpaceGroupRenumberBuilds(int32_t(objectId), m_builds);
}

void SetGroupNumberCommand::afterEdit()
{
    // The command object is reused for undo and redo, so the map has to be emptied, or the next
    // run would queue these builds again.
    queueAndClearTimelineBuilds(m_builds);
}
