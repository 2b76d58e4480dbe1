/*
 * Delivers signals to registered transponders under a recursive lock, so a receiver may register
 * or remove transponders from within its own call. Registrations in all lists draw serials from
 * one counter, and a delivery compares them with its limit to leave out newcomers. A change count
 * in each list tells the walk when its iterator may be stale.
 */
#include "archive/transponder_list.h"

#include <atomic>
#include <exception>
#include <string>

#include "archive/database.h"
#include "os/failed_check.h"

namespace Archive {

namespace detail_transponder_list {

std::atomic<uint64_t> registrationCounter{1};

void reportEscapedException(const char* what)
{
    reportError(std::string("Trap: 'exception from a transponder: ") + what + "' is TRUE", __LINE__, __FILE__);
}

} // namespace detail_transponder_list

void TransponderList::acquire() const
{
#ifdef KORVEL_DEBUG_CHECKS
    // A receiver holds this lock and takes the read lock; the other way round deadlocks.
    if (m_database && !m_mutex.isHeldByCurrentThread() && m_database->holdsLock(DatabaseLock::Read))
        fatalError("Logic error: 'transponder list lock taken while holding the read lock' is TRUE", __LINE__,
                   __FILE__);
#endif
    if (m_mutex.tryLock())
        return;
    // Counted only after the try has failed, so waitingThreads() leaves out uncontended calls.
    m_waiting.fetch_add(1, std::memory_order_relaxed);
    m_mutex.lock();
    m_waiting.fetch_sub(1, std::memory_order_relaxed);
}

uint64_t TransponderList::nextRegistrationSerial()
{
    return detail_transponder_list::registrationCounter.load(std::memory_order_acquire);
}

void TransponderList::registerTransponder(Transponder* transponder)
{
    const Locker locker(*this);
    // A repeated registration keeps its first serial, so a delivery already under way still
    // reaches the transponder.
    if (m_transponders.count(transponder))
        return;
    transponder->m_registrationSerial = detail_transponder_list::registrationCounter.fetch_add(1, std::memory_order_acq_rel);
    m_transponders.insert(transponder);
    ++m_changeCount;
}

void TransponderList::unregisterTransponder(Transponder* transponder)
{
    const Locker locker(*this);
    if (m_transponders.erase(transponder) != 0)
        ++m_changeCount;
}

void TransponderList::notify(const Transponder::Signal& signal, uint64_t registeredBefore)
{
    const Locker locker(*this);
    auto it = m_transponders.begin();
    while (it != m_transponders.end()) {
        Transponder* transponder = *it;
        const uint64_t changesBefore = m_changeCount;
        // With a limit of 8, serial 7 is called and serial 8 is passed over. The serial is read
        // before the call, because the transponder may be destroyed during it.
        if (transponder->m_registrationSerial < registeredBefore) {
            try {
                transponder->notify(signal);
            } catch (const std::exception& error) {
                detail_transponder_list::reportEscapedException(error.what());
            } catch (...) {
                detail_transponder_list::reportEscapedException("unknown");
            }
        }
        // The notified transponder, or any other, may have left or joined the set:
        // then the place after it is found again by address, which is only compared.
        if (m_changeCount == changesBefore)
            ++it;
        else
            it = m_transponders.upper_bound(transponder);
    }
}

bool TransponderList::isEmpty() const
{
    const Locker locker(*this);
    return m_transponders.empty();
}

std::size_t TransponderList::size() const
{
    const Locker locker(*this);
    return m_transponders.size();
}

bool TransponderList::contains(const Transponder* transponder) const
{
    const Locker locker(*this);
    // The set's key is a non-const pointer, hence the cast; the lookup compares addresses and does
    // not touch the object.
    return m_transponders.count(const_cast<Transponder*>(transponder)) != 0;
}

} // namespace Archive
