#include "commands/direct_connect_commands.h"

#include <QtCore/QCoreApplication>

#include "appengine/host_address_patterns.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "output/direct_connect_addresses.h"

namespace {

bool isListed(const QString& address)
{
    const auto list = Archive::get<DirectConnectAddresses>(DirectConnectAddresses::OBJECT_ID);
    return list && list->contains(address);
}

void changeList(const QString& address, bool listed)
{
    auto list = Archive::edit<DirectConnectAddresses>(DirectConnectAddresses::OBJECT_ID);
    if (!list)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, DirectConnectAddresses::OBJECT_ID,
                                         Archive::arrayOf<DirectConnectAddresses>());
    if (listed)
        list->add(address);
    else
        list->remove(address);
}

} // namespace

AddDirectConnectAddressCommand::AddDirectConnectAddressCommand(const QString& address, QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("AddDirectConnectAddressCommand", "Add Direct Connect Address"),
                     parent),
      m_address(address)
{
}

bool AddDirectConnectAddressCommand::prepare()
{
    return Archive::get<DirectConnectAddresses>(DirectConnectAddresses::OBJECT_ID) && !isListed(m_address) &&
           hostAddressRegex().match(m_address).hasMatch();
}

void AddDirectConnectAddressCommand::apply()
{
    changeList(m_address, true);
}

void AddDirectConnectAddressCommand::revert()
{
    changeList(m_address, false);
}

RemoveDirectConnectAddressCommand::RemoveDirectConnectAddressCommand(const QString& address, QUndoCommand* parent)
    : ArchiveCommand(
          QCoreApplication::translate("RemoveDirectConnectAddressCommand", "Remove Direct Connect Address"), parent),
      m_address(address)
{
}

bool RemoveDirectConnectAddressCommand::prepare()
{
    return isListed(m_address);
}

void RemoveDirectConnectAddressCommand::apply()
{
    changeList(m_address, false);
}

void RemoveDirectConnectAddressCommand::revert()
{
    changeList(m_address, true);
}
