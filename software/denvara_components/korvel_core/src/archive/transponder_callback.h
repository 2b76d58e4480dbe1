#pragma once

#include <functional>
#include <utility>

#include "archive/transponder_list.h"

namespace Archive {

// The callback of a transponder. A commit on any thread reads it while it walks the
// transponder's list, under the list's lock; assigning it takes the same lock, so an
// owner may set or change it at any time, also while other threads commit. Before the
// transponder is registered nothing else can see it, so no lock is needed then.
template <class SignalType>
class TransponderCallback
{
public:
    using Function = std::function<void(const SignalType&)>;

    TransponderCallback() = default;
    explicit TransponderCallback(Function function) : m_function(std::move(function)) {}
    TransponderCallback(const TransponderCallback&) = delete;
    TransponderCallback& operator=(const TransponderCallback&) = delete;

    TransponderCallback& operator=(Function function)
    {
        Function previous;
        {
            const Guard guard(m_list);
            previous = std::exchange(m_function, std::move(function));
        }
        // The old function, and whatever it captured, goes outside the lock.
        return *this;
    }

    explicit operator bool() const
    {
        const Guard guard(m_list);
        return static_cast<bool>(m_function);
    }

    // A copy, so that a callback that destroys its transponder keeps its own state.
    Function function() const
    {
        const Guard guard(m_list);
        return m_function;
    }

    // Called by the transponder as it registers: from then on the list's lock guards
    // the function.
    void guardWith(const TransponderList& list) { m_list = &list; }

private:
    class Guard
    {
    public:
        explicit Guard(const TransponderList* list) : m_list(list)
        {
            if (m_list)
                m_list->acquire();
        }
        ~Guard()
        {
            if (m_list)
                m_list->release();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        const TransponderList* m_list;
    };

    const TransponderList* m_list = nullptr;
    Function m_function;
};

} // namespace Archive
