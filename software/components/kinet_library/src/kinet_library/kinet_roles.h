#pragma once

#include <Qt>

// Item roles of the KiNET models.
namespace KinetRole {
enum : int {
    NameRole = Qt::UserRole + 1,
    PortCountRole = Qt::UserRole + 2,
    ProtocolVersionRole = Qt::UserRole + 3,
    ChromasicRole = Qt::UserRole + 4,
    IpAddressRole = Qt::UserRole + 5,
    SortRole = Qt::UserRole + 6,
};
} // namespace KinetRole
