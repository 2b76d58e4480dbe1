#include "comms/security_groups.h"

#include <mutex>

void registerSecurityGroupsMetaType()
{
    static std::once_flag once;
    std::call_once(once, [] { qRegisterMetaType<SecurityGroups>("SecurityGroups"); });
}
