#pragma once

#include <vector>

#include <QtCore/QAbstractListModel>

#include "archive/archive_ids.h"
#include "output/rdm_device_id.h"

// How the RDM UID list of a fixture is edited: the page that owns the model turns each
// call into an undo command and answers whether it was done.
class FixtureRdmUidsEditIterface
{
public:
    virtual ~FixtureRdmUidsEditIterface() = default;
    virtual bool addRdmUid(int fixtureId, const Rdm::DeviceId& uid) = 0;
    virtual bool removeRdmUid(int fixtureId, const Rdm::DeviceId& uid) = 0;
};

// The RDM UIDs assigned to one project fixture, in the fixture's order. A mirror only: it
// changes through setFixture and refresh (always by a model reset), and forwards edits to
// the editing interface. GUI thread only.
class FixtureRdmUidsModel : public QAbstractListModel
{
public:
    explicit FixtureRdmUidsModel(FixtureRdmUidsEditIterface* editor);
    ~FixtureRdmUidsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int fixtureId() const { return m_fixtureId; }
    void setFixture(int fixtureId);
    // Re-reads the fixture's list; resets the model only when it differs from the copy.
    void refresh();
    void addUid(const Rdm::DeviceId& uid);
    void removeUidAt(int row);

private:
    FixtureRdmUidsEditIterface* m_editor;
    int m_fixtureId = -1;
    std::vector<Rdm::DeviceId> m_uids;
};
