/*
 * Checks the list model of a fixture's RDM ids against edits that run as undo commands. The model
 * hands additions and removals to a CommandEditor, which logs the call and pushes a command that
 * changes the fixture. The model's rows follow only when refresh() reads the fixture again, so the
 * test refreshes after each edit before it expects new rows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "fixture_commands_test_support.h"
#include "models/fixture_rdm_uids_model.h"
#include "ru_dev/commands/rdm_uid_commands.h"

namespace fixture_rdm_uids_model_test {

using namespace fixture_commands_test;

// Edits as the UID page does: one undo command per call.
class CommandEditor : public FixtureRdmUidsEditIterface
{
public:
    explicit CommandEditor(UndoManager& undo) : m_undo(undo) {}
    bool addRdmUid(int fixtureId, const Rdm::DeviceId& uid) override
    {
        // Logged before the push, so the log counts what the model asked for even if the command
        // is refused.
        calls.push_back("add " + uid.toString());
        return m_undo.push(new AddRdmUidToFixtureCommand(uint32_t(fixtureId), uid.toUint64()));
    }
    bool removeRdmUid(int fixtureId, const Rdm::DeviceId& uid) override
    {
        calls.push_back("remove " + uid.toString());
        return m_undo.push(new RemoveRdmUidFromFixtureCommand(uint32_t(fixtureId), uid.toUint64()));
    }
    std::vector<QString> calls;

private:
    UndoManager& m_undo;
};

class FixtureRdmUidsModelTest : public FixtureCommandsContextTest
{
protected:
    QStringList rows() const
    {
        QStringList result;
        for (int row = 0; row < model.rowCount(); ++row)
            result.append(model.index(row, 0).data().toString());
        return result;
    }

    // The order of these members matters: the model takes the editor's address and the tester the
    // model's. Destruction runs backwards, so neither outlives what it points to.
    CommandEditor editor{undo};
    FixtureRdmUidsModel model{&editor};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(FixtureRdmUidsModelTest, MirrorsTheFixtureThroughCommandsAndRefresh)
{
    const Archive::ObjectId spot = addPatchedFixture(spotType, 1, 1);
    EXPECT_EQ(Rdm::DeviceId::fromUint64(Rdm::DeviceId{0x12ab, 3, 0x1234}.toUint64()), (Rdm::DeviceId{0x12ab, 3, 0x1234}));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setFixture(int(spot));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(reset.count(), 0) << "the same empty list";

    model.addUid(Rdm::DeviceId{0x4f52, 0, 0x12ab});
    model.addUid(Rdm::DeviceId{0x4f52, 2, 0x12ac});
    EXPECT_EQ(model.rowCount(), 0) << "the list changes only on refresh";
    model.setFixture(int(spot));
    EXPECT_EQ(model.rowCount(), 0) << "the current fixture again reads nothing";
    model.refresh();
    EXPECT_EQ(reset.count(), 1);
    // The middle number of an id is written last and left out when it is 0: {0x4f52, 2, 0x12ac}
    // gives "4f52:000012ac:2", while {0x4f52, 0, 0x12ab} has no suffix.
    EXPECT_EQ(rows(), QStringList({QStringLiteral("4f52:000012ab"), QStringLiteral("4f52:000012ac:2")}));
    model.refresh();
    EXPECT_EQ(reset.count(), 1) << "an unchanged list does not reset";
    EXPECT_FALSE(model.index(0, 0).data(Qt::EditRole).isValid());

    // rowCount() is one past the last row. The log must stay at the two additions, so neither this
    // call nor -1 may reach the editor.
    model.removeUidAt(model.rowCount());
    model.removeUidAt(-1);
    EXPECT_EQ(editor.calls.size(), 2u) << "rows outside the list do nothing";
    model.removeUidAt(0);
    ASSERT_EQ(editor.calls.size(), 3u);
    EXPECT_EQ(editor.calls.back(), QStringLiteral("remove 4f52:000012ab"));
    model.refresh();
    EXPECT_EQ(rows(), QStringList({QStringLiteral("4f52:000012ac:2")}));

    // Undoes the last command, the removal, so the refresh finds both ids again.
    undo.baseStack()->undo();
    model.refresh();
    EXPECT_EQ(model.rowCount(), 2);

    inContext([&] { Archive::remove(Fixture::ARRAY_ID, Archive::get<Fixture>(spot)); });
    model.refresh();
    EXPECT_EQ(model.rowCount(), 0) << "a deleted fixture empties the list";
}

} // namespace fixture_rdm_uids_model_test
