#pragma once

#include <functional>

// The usage index follows every command: the runner's before-commit hook runs the usage
// tracker's update over what the step changed, once per run, in the command's own edit
// context, so that the commit stores the objects and the index together and an abort drops
// both. Kinds with a registered footprint are kept this way; kinds kept by explicit
// operations are updated by the commands themselves, never both for one kind.
//
// The application installs it for its lifetime; GUI thread only.
void installCommandUsageTracking();
void removeCommandUsageTracking();

// Installs it for as long as the object lives and then puts back the hook it replaced.
class ScopedCommandUsageTracking
{
public:
    ScopedCommandUsageTracking();
    ~ScopedCommandUsageTracking();
    ScopedCommandUsageTracking(const ScopedCommandUsageTracking&) = delete;
    ScopedCommandUsageTracking& operator=(const ScopedCommandUsageTracking&) = delete;

private:
    std::function<void()> m_previous;
};
