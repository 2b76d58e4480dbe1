#pragma once

#include <cstdint>

#include <QtCore/QFlags>
#include <QtCore/QMetaType>

// The rights of one user account of a controller, as the controller's user table holds
// them in its group mask.
enum class SecurityGroup : uint32_t {
    Status = 1,
    Control = 2,
    Admin = 4,
};
Q_DECLARE_FLAGS(SecurityGroups, SecurityGroup)
Q_DECLARE_OPERATORS_FOR_FLAGS(SecurityGroups)
Q_DECLARE_METATYPE(SecurityGroups)

// Registers SecurityGroups with the meta-type system under its name; safe to call more
// than once.
void registerSecurityGroupsMetaType();
