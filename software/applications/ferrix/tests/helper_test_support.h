#pragma once

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtGui/QUndoStack>

#include "archive/typed_access.h"
#include "command_test_support.h"
#include "groups/group.h"
#include "korvel_widgets/commands/archive_command.h"

namespace helper_test {

// Renames a group; undo gives the old name back.
class RenameGroupCommand : public ArchiveCommand
{
public:
    RenameGroupCommand(Archive::ObjectId id, const QString& name)
        : ArchiveCommand(QStringLiteral("Rename group")), m_id(id), m_name(name)
    {
    }

    void apply() override { swap(); }
    void revert() override { swap(); }

private:
    void swap()
    {
        auto group = Archive::edit<Group>(m_id);
        const QString old = group->userId.name();
        group->userId = UserObjectId(group->userId.number(), m_name);
        m_name = old;
    }

    Archive::ObjectId m_id;
    QString m_name;
};

// A project with the groups "a", "b" and "c" and the real undo manager.
class HelperProjectTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        addThreeGroups(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    }

    void rename(Archive::ObjectId id, const QString& name)
    {
        ASSERT_TRUE(undo.push(new RenameGroupCommand(id, name)));
    }

    // The three names, in order.
    std::string names() const
    {
        return (groupName(a) + "," + groupName(b) + "," + groupName(c)).toStdString();
    }

    int baseCount() { return undo.baseStack()->count(); }
};

} // namespace helper_test
