/*
 * Shows a copy of one fixture's RDM UIDs and passes edits on without touching that copy. An added
 * or removed UID therefore appears only once refresh() has read the fixture again. Choosing the
 * same fixture a second time does not re-read it.
 */
#include "models/fixture_rdm_uids_model.h"

#include "archive/typed_access.h"
#include "output/fixture.h"

FixtureRdmUidsModel::FixtureRdmUidsModel(FixtureRdmUidsEditIterface* editor) : m_editor(editor) {}

FixtureRdmUidsModel::~FixtureRdmUidsModel() = default;

int FixtureRdmUidsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_uids.size());
}

QVariant FixtureRdmUidsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return m_uids[size_t(index.row())].toString();
}

void FixtureRdmUidsModel::setFixture(int fixtureId)
{
    if (fixtureId == m_fixtureId)
        return;
    m_fixtureId = fixtureId;
    refresh();
}

void FixtureRdmUidsModel::refresh()
{
    // A negative id means no fixture is chosen and is caught before the conversion to ObjectId.
    const auto fixture = m_fixtureId < 0 ? Archive::ConstObjectPtr<Fixture>()
                                         : Archive::get<Fixture>(Archive::ObjectId(m_fixtureId));
    if (!fixture) {
        if (m_uids.empty())
            return;
        beginResetModel();
        m_uids.clear();
        endResetModel();
        return;
    }
    std::vector<Rdm::DeviceId> uids;
    uids.reserve(fixture->rdmUids.size());
    for (uint64_t uid : fixture->rdmUids)
        uids.push_back(Rdm::DeviceId::fromUint64(uid));
    // A reset makes views lose their selection, so an equal list leaves the model alone.
    if (uids == m_uids)
        return;
    beginResetModel();
    m_uids = std::move(uids);
    endResetModel();
}

void FixtureRdmUidsModel::addUid(const Rdm::DeviceId& uid)
{
    m_editor->addRdmUid(m_fixtureId, uid);
}

void FixtureRdmUidsModel::removeUidAt(int row)
{
    // A row out of range, such as -1 for no current row, is ignored.
    if (row < 0 || row >= int(m_uids.size()))
        return;
    m_editor->removeRdmUid(m_fixtureId, m_uids[size_t(row)]);
}
