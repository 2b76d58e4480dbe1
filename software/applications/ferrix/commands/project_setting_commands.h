#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "commands/zelvo_undo_command.h"
#include "ru_dev/commands/undo_snapshot.h"

class CloudConnection;

// Project-wide settings of the controller, the integrations and the remote-site
// connection. A command that would change nothing is refused silently; every command but
// the ones that swap one value captures its first run and replays it.

// "Configure Remote Site Connection": the project's portal and site are taken from the
// connection, and the project's live connection becomes it.
class SetCloudConnectionCommand : public ZelvoUndoCommand
{
public:
    SetCloudConnectionCommand(std::shared_ptr<CloudConnection> connection, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }
    void afterEdit() override;

private:
    std::shared_ptr<CloudConnection> m_connection;
    UndoSnapshot m_snapshot;
};

// "Set DMX Mirrored": whether the controller's second DMX output repeats its first. While
// it does, the output has no universe of its own: switching mirroring on deletes that
// universe, switching it off creates one. Only what the requested state needs is done, so
// a universe the user deleted or added by hand is never deleted or doubled by accident.
class SetDmxMirroredCommand : public ZelvoUndoCommand
{
public:
    SetDmxMirroredCommand(bool mirrored, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }
    void beforeEdit() override;
    void afterEdit() override;

    // Before a step, the universe that step removes; after the first step that created
    // one, the universe it created (-1 for none).
    int32_t universeToDelete() const { return m_universeToDelete; }
    int32_t universeCreated() const { return m_universeCreated; }

private:
    bool m_mirrored;
    bool m_createUniverse = false;
    int32_t m_universeToDelete = -1;
    int32_t m_universeCreated = -1;
    UndoSnapshot m_snapshot;
};

// "Set Integration Protocol": the one integration the project enables (0 none).
class SetIntegrationProtocolCommand : public ArchiveCommand
{
public:
    explicit SetIntegrationProtocolCommand(int32_t protocol);

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

private:
    int32_t m_protocol;
    UndoSnapshot m_snapshot;
};

// "Configure Simple Ethernet API": the values the caller sets are stored, the others stay.
// Ports below 1024 are refused: those are the system's own.
class ConfigureSimpleEthernetApiCommand : public ZelvoUndoCommand
{
public:
    explicit ConfigureSimpleEthernetApiCommand(const EditingContext& editing);

    void setListenPort(uint16_t port) { m_listenPort = port; }
    void setSendFeedback(bool send) { m_sendFeedback = send; }
    void setFeedbackPort(uint16_t port) { m_feedbackPort = port; }
    // IPv4, the first octet in the high byte.
    void setFeedbackAddress(uint32_t address) { m_feedbackAddress = address; }

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

private:
    std::optional<uint16_t> m_listenPort;
    std::optional<bool> m_sendFeedback;
    std::optional<uint16_t> m_feedbackPort;
    std::optional<uint32_t> m_feedbackAddress;
    UndoSnapshot m_snapshot;
};
