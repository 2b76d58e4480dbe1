#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>

#include "archive/transponder.h"
#include "os/owned_mutex.h"

namespace Archive {

class Database;

// The transponders registered with one array for one kind of signal: a set of
// pointers ordered by address under a recursive lock. The order of delivery is
// therefore the order of addresses and means nothing.
//
// A walk holds the lock throughout, so other threads that register or
// unregister wait for it to end; the walking thread itself may create and
// destroy transponders of this list from inside a notification.
class TransponderList
{
public:
    static constexpr uint64_t EveryTransponder = std::numeric_limits<uint64_t>::max();

    TransponderList() = default;
    TransponderList(const TransponderList&) = delete;
    TransponderList& operator=(const TransponderList&) = delete;

    // A transponder is in the list at most once.
    void registerTransponder(Transponder* transponder);
    void unregisterTransponder(Transponder* transponder);

    // Calls notify of every transponder whose registration serial lies below
    // `registeredBefore`, in address order. A transponder destroyed during the
    // walk, before or after its turn, is simply not called; one registered during
    // it has a serial above any limit taken before the walk. An exception thrown
    // by a transponder is reported and the walk goes on, since the commit that
    // is being announced has happened whatever one receiver makes of it.
    void notify(const Transponder::Signal& signal, uint64_t registeredBefore = EveryTransponder);

    bool isEmpty() const;
    std::size_t size() const;
    bool contains(const Transponder* transponder) const;

    // The serial that the next registration anywhere will get. A delivery notes
    // it as it starts, and passes over everything registered from then on.
    static uint64_t nextRegistrationSerial();

    // The database whose lock order the list's lock joins (checked in builds with
    // KORVEL_DEBUG_CHECKS): receivers run under it and read, so it comes after the
    // notification lock and before the read lock.
    void setDatabase(const Database* database) { m_database = database; }
    // Takes and lets go of the list's lock, which a walk holds throughout; the
    // transponders' callbacks are guarded by it too.
    void acquire() const;
    void release() const { m_mutex.unlock(); }
    bool isHeldByCurrentThread() const { return m_mutex.isHeldByCurrentThread(); }
    // How many threads wait in acquire() for another to let go of the lock.
    uint32_t waitingThreads() const { return m_waiting.load(std::memory_order_relaxed); }

private:
    class Locker
    {
    public:
        explicit Locker(const TransponderList& list) : m_list(list) { m_list.acquire(); }
        ~Locker() { m_list.release(); }
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        const TransponderList& m_list;
    };

    const Database* m_database = nullptr;
    mutable OwnedMutex m_mutex;
    mutable std::atomic<uint32_t> m_waiting{0};
    std::set<Transponder*> m_transponders;
    // Counts registrations and removals, so a walk sees whether its place in the
    // set may have gone and must be found again.
    uint64_t m_changeCount = 0;
};

} // namespace Archive
