#pragma once

#include <cstdint>

namespace Archive {

class TransponderList;

// Anything that can be registered with an array to hear of its changes. The
// array's lists call notify with every signal of a commit; each kind of
// transponder picks out what it wants by the signal's type.
class Transponder
{
public:
    // The base of the change signals that the lists hand around.
    class Signal
    {
    public:
        Signal() = default;
        Signal(const Signal&) = default;
        Signal& operator=(const Signal&) = default;
        virtual ~Signal();
    };

    Transponder() = default;
    Transponder(const Transponder&) = delete;
    Transponder& operator=(const Transponder&) = delete;
    virtual ~Transponder();

    virtual void notify(const Signal& signal);

protected:
    // Tells a notify whether the transponder was destroyed while it handed a
    // signal on (a receiver may delete it), so that it touches nothing of itself
    // afterwards. Nested watches pass the news outwards.
    class DestructionWatch
    {
    public:
        explicit DestructionWatch(Transponder& transponder)
            : m_transponder(&transponder)
            , m_outer(transponder.m_destroyedFlag)
        {
            transponder.m_destroyedFlag = &m_destroyed;
        }
        ~DestructionWatch()
        {
            if (m_destroyed) {
                if (m_outer)
                    *m_outer = true;
            } else {
                m_transponder->m_destroyedFlag = m_outer;
            }
        }
        DestructionWatch(const DestructionWatch&) = delete;
        DestructionWatch& operator=(const DestructionWatch&) = delete;

        bool destroyed() const { return m_destroyed; }

    private:
        Transponder* m_transponder;
        bool* m_outer;
        bool m_destroyed = false;
    };

private:
    friend class TransponderList;

    // Set by the list on registration; a delivery passes over transponders
    // registered after it began.
    uint64_t m_registrationSerial = 0;
    bool* m_destroyedFlag = nullptr;
};

} // namespace Archive

using Archive::Transponder;
