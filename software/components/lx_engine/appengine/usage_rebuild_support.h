#pragma once

#include <cstdint>

#include "appengine/usage_common.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "os/log_message.h"

// Steps that the files of the index rebuild share. The rebuild reads a project that came
// from a file, so every id or number that lands in a fixed-size set or pool is checked
// first: one that does not fit is logged and left out, never written beyond the set.
namespace UsageTracker::usage_rebuild {

inline constexpr unsigned LOG_CATEGORY = 4;
inline constexpr int LOG_SEVERITY = 2;

// Whether the number lies inside the pool of (kind, scope), which is made when the kind
// makes scoped pools on demand; logs the object when it does not. A kind without a pool
// has nothing to fit.
inline bool numberFits(int32_t kind, uint32_t number, int32_t scope, const char* what, int32_t objectId)
{
    const FreeUserNumbers* pool = numberPool(kind, scope);
    if (!pool || number < pool->capacity())
        return true;
    logMessage(LOG_CATEGORY, LOG_SEVERITY, "Usage index: %s %d has the number %u, beyond the %u numbers of its pool; not claimed\n",
               what, int(objectId), unsigned(number), unsigned(pool->capacity()));
    return false;
}

// claimNumber, for a number that fits its pool.
inline void claimChecked(int32_t kind, uint32_t number, bool moveHint, int32_t scope, const char* what,
                         int32_t objectId)
{
    if (numberFits(kind, number, scope, what, objectId))
        claimNumber(kind, number, moveHint, scope);
}

// Whether id lies inside a fixed-size set of `size` ids; logs the object when it does not.
inline bool idFits(int64_t id, size_t size, const char* what, int32_t objectId)
{
    if (id >= 0 && uint64_t(id) < size)
        return true;
    logMessage(LOG_CATEGORY, LOG_SEVERITY, "Usage index: %s %d names %lld, beyond the %u ids of its set; skipped\n",
               what, int(objectId), static_cast<long long>(id), unsigned(size));
    return false;
}

// Resets a record's single pool (every number free again but 0).
template <class R, class Members>
void resetPool(NumberPool Members::*pool)
{
    auto record = editRecord<R>();
    ((*record).*pool).write().reset();
}

// Runs f(object) for every stored object of class T, in ascending ObjectId order.
template <class T, class F>
void forEachStored(F&& f)
{
    auto it = Archive::iterate<T>();
    while (it.advance())
        f(*it);
}

using usage_common::idOf;

} // namespace UsageTracker::usage_rebuild
