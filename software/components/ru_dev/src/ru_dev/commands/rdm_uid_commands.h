#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "korvel_widgets/commands/archive_command.h"

class FixtureOverrides;

// One fixture and one RDM UID; bind and unbind change the fixture's list and the usage
// index's UID-to-fixture map together.
class RdmUidOfFixtureCommand : public ArchiveCommand
{
protected:
    RdmUidOfFixtureCommand(const QString& title, uint32_t fixtureId, uint64_t uid, QUndoCommand* parent);

    // False as well when the fixture does not exist.
    bool fixtureHoldsUid() const;
    void bind();
    void unbind();

    uint32_t m_fixtureId;
    uint64_t m_uid;
};

// Binds one RDM UID to a fixture. Refused when any fixture of the project already holds
// the UID, so that a UID belongs to at most one fixture.
class AddRdmUidToFixtureCommand : public RdmUidOfFixtureCommand
{
public:
    AddRdmUidToFixtureCommand(uint32_t fixtureId, uint64_t uid, QUndoCommand* parent = nullptr);

    bool prepare() override;
    void apply() override { bind(); }
    void revert() override { unbind(); }
};

// Unbinds one RDM UID from the fixture that holds it.
class RemoveRdmUidFromFixtureCommand : public RdmUidOfFixtureCommand
{
public:
    RemoveRdmUidFromFixtureCommand(uint32_t fixtureId, uint64_t uid, QUndoCommand* parent = nullptr);

    bool prepare() override { return fixtureHoldsUid(); }
    void apply() override { unbind(); }
    void revert() override { bind(); }
};

// Takes over the UIDs a controller stored for the project's fixtures: each UID that no
// fixture holds yet goes to the fixture it was stored for, provided that fixture is still
// the object the entry was made for. A UID stored under several fixtures goes to the
// first of them only.
class ApplyRdmUidOverridesCommand : public ArchiveCommand
{
public:
    using UidMap = std::map<uint32_t, std::vector<uint64_t>>;

    explicit ApplyRdmUidOverridesCommand(const FixtureOverrides& overrides, QUndoCommand* parent = nullptr);

    bool prepare() override { return !m_uids.empty(); }
    void apply() override;
    void revert() override;

    const UidMap& uids() const { return m_uids; }

private:
    UidMap m_uids;
};
