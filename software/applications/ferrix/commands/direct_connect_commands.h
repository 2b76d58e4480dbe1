#pragma once

#include <QtCore/QString>

#include "korvel_widgets/commands/archive_command.h"

// The list of addresses the user reaches controllers at directly (array 0, object 13). A
// helper may gather several of these under one parent command, one undo entry.

// Adds an address: a host name or an IPv4 address, optionally with a port. An address
// already listed, or one of another form, is refused.
class AddDirectConnectAddressCommand : public ArchiveCommand
{
public:
    explicit AddDirectConnectAddressCommand(const QString& address, QUndoCommand* parent = nullptr);

    bool prepare() override;
    void apply() override;
    void revert() override;

private:
    QString m_address;
};

// Removes a listed address; an address not in the list is refused.
class RemoveDirectConnectAddressCommand : public ArchiveCommand
{
public:
    explicit RemoveDirectConnectAddressCommand(const QString& address, QUndoCommand* parent = nullptr);

    bool prepare() override;
    void apply() override;
    void revert() override;

private:
    QString m_address;
};
