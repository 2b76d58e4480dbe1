#include "ru_dev/commands/command_usage_tracking.h"

#include "appengine/usage_tracker.h"
#include "korvel_widgets/commands/archive_command.h"

void installCommandUsageTracking()
{
    Korvel::beforeCommitHook = [] { UsageTracker::updateChangedObjects(); };
}

void removeCommandUsageTracking()
{
    Korvel::beforeCommitHook = nullptr;
}

ScopedCommandUsageTracking::ScopedCommandUsageTracking() : m_previous(Korvel::beforeCommitHook)
{
    installCommandUsageTracking();
}

ScopedCommandUsageTracking::~ScopedCommandUsageTracking()
{
    Korvel::beforeCommitHook = m_previous;
}
